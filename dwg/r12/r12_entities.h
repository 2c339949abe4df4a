#pragma once
// One entity record of a pre-R13 drawing: its common head (kind, flags, length, layer index,
// option bits and the optional fields that the flags announce) and the fields of the kinds that
// carry or place text. Each record is decoded on its own bounded view, so a decoder never reads
// past its record.
#include <cstdint>
#include <span>
#include <string_view>

#include "dwg/r12/r12_header.h"

namespace vx::dwg::r12 {

enum EntityKind : uint8_t {
  kLine = 1,
  kPoint = 2,
  kText = 7,
  kBlockBegin = 12,
  kBlockEnd = 13,
  kInsert = 14,
  kAttDef = 15,
  kAttrib = 16,
  kSeqEnd = 17,
  kJump = 18,
  kLine3d = 21,
  kFace3d = 22,
  kDimension = 23,
};

// The byte after the kind: which optional head fields follow, and whether the entity is followed
// by its sub-entities (attributes of an insert, vertices of a polyline) up to a SEQEND.
inline constexpr uint8_t kHasColor = 0x01;
inline constexpr uint8_t kHasLinetype = 0x02;
inline constexpr uint8_t kFlat = 0x04;  // an elevation in the head; for 3D kinds: points without z
inline constexpr uint8_t kHasThickness = 0x08;
inline constexpr uint8_t kHasHandle = 0x20;
inline constexpr uint8_t kHasExtraFlags = 0x40;
inline constexpr uint8_t kHasFollowers = 0x80;
// The extra flag byte (R11): extended entity data, a paper-space viewport number.
inline constexpr uint8_t kExtraHasEed = 0x02;
inline constexpr uint8_t kExtraHasViewport = 0x04;
// The top bit of the kind marks an erased entity, which is passed over.
inline constexpr uint8_t kErased = 0x80;

// The smallest record: kind, flags, length, layer and option bits (R11 adds a CRC).
inline constexpr size_t kHeadSize = 8;
// A jump record: kind, flags, length and the address where the list goes on.
inline constexpr size_t kJumpSize = 8;

struct EntityHead {
  uint8_t kind = 0;  // without the erased bit
  bool erased = false;
  uint8_t flags = 0;
  uint16_t size = 0;  // the whole record, head and CRC included
  uint16_t layer = 0;
  uint16_t options = 0;  // which optional fields follow the kind's fixed ones
  double elevation = 0;
};

// The first bytes of a record, enough to walk past it. False when fewer than four bytes remain or
// (first releases, whose records store no length) the record's kind or length cannot be known.
bool peek_record(const Header& header, std::span<const uint8_t> from, EntityHead& head);
// Smallest length a record of this head may have in this drawing.
size_t minimum_size(const Header& header, const EntityHead& head);
// Bytes of the linetype index in entity heads: two in R11, one before.
size_t header_linetype_size(const Header& header);

struct TextFields {
  double x = 0, y = 0;
  std::string_view value;  // TEXT: the text; ATTRIB: the value; ATTDEF: the default value
  std::string_view tag;    // ATTRIB, ATTDEF
  uint8_t attribute_flags = 0;
};
inline constexpr uint8_t kAttributeInvisible = 0x01;
inline constexpr uint8_t kAttributeConstant = 0x02;

struct InsertFields {
  uint16_t block = 0;
  std::string_view block_name;  // the first releases name the block instead (a view into the file)
  double x = 0, y = 0;
  double scale_x = 1, scale_y = 1, rotation = 0;
};

// Decoders of one whole record (`record` holds exactly head.size bytes). Each returns false when
// the record is too short for its fields.
bool read_text_record(std::span<const uint8_t> record, const Header& header, EntityHead& head, TextFields& out);
bool read_insert_record(std::span<const uint8_t> record, const Header& header, EntityHead& head, InsertFields& out);
bool read_block_begin_record(std::span<const uint8_t> record, const Header& header, EntityHead& head, double& base_x,
                        double& base_y);
bool read_dimension_record(std::span<const uint8_t> record, const Header& header, EntityHead& head, uint16_t& block);
bool read_jump_record(std::span<const uint8_t> record, uint32_t& address);

}  // namespace vx::dwg::r12
