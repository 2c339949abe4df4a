#pragma once
// The entity records of the first releases ("AC1.2", "AC1.40"). A record is a four-byte head (kind,
// a flag byte, the layer number, a byte this reader does not use) and the kind's fields; no length
// is stored, so the length follows from the kind and, for the kinds that carry a name or a text,
// from that string's count. The block definitions stand in the same run as the model entities,
// each from its BLOCK record (which names it) to its ENDBLK, and inserts name the block they place.
// A temporary entity (drawn and taken away again) has the negated kind and the same fields.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "dwg/r12/r12_entities.h"
#include "dwg/r12/r12_tables.h"

namespace vx::dwg::r12 {

inline constexpr size_t kFirstReleaseHeadSize = 4;

// The head of the record at the start of `from` with the record's whole length. False when fewer than
// four bytes remain, the kind is not one of these releases, the string count cannot be read or the
// length does not fit the head's 16-bit field.
bool peek_first_release_record(std::span<const uint8_t> from, EntityHead& head);

// Decoders of one whole record (`record` holds exactly head.size bytes); false when it is too short.
bool read_first_release_text(std::span<const uint8_t> record, TextFields& out);
bool read_first_release_insert(std::span<const uint8_t> record, InsertFields& out);
bool read_first_release_block_begin(std::span<const uint8_t> record, std::string_view& name, double& base_x,
                                    double& base_y);

// The block table these releases do not store: one entry per BLOCK record of the entity run, in file
// order, with the record's offset in the run as its address. OK, or 3002 when a record is unknown or
// overruns the run.
Status list_first_release_blocks(std::span<const uint8_t> file, const Header& header, std::vector<TableEntry>& out);

}  // namespace vx::dwg::r12
