#pragma once
// The container of "AC1021" drawings: pages that are compressed and Reed-Solomon coded (only
// de-interleaved here; parity is dropped), with a coded file header, page map and section map.
// load_r2007_sections leaves "AcDb:Classes", "AcDb:Handles" and "AcDb:AcDbObjects" as images; the
// header and aux header images stay empty.
#include <cstddef>
#include <cstdint>

#include "dwg/base/section_images.h"
#include "dwg/base/source.h"
#include "dwg/base/status.h"

namespace vx::dwg {

// Returns OK, or: 25 the input cannot be read or the drawing is protected (security flags at 0x18),
// 3000 the input length is unknown, 12 an allocation failed, 3002 the container is damaged. Sections
// are found by walking the section map's descriptions.
Status load_r2007_sections(Source& source, SectionImages& images);

// Decodes one compressed stream of the 2007 format. Never reads past the source nor writes past
// the destination; returns the number of bytes written.
[[nodiscard]] size_t decompress_r2007(const uint8_t* source, size_t source_length, uint8_t* destination,
                       size_t destination_length);

// Copies n literal bytes in the order the 2007 format stores them (32-byte blocks as four 8-byte
// groups in reverse order, a fixed permutation for the rest).
void copy_literal_r2007(uint8_t* destination, const uint8_t* source, size_t n);

// Takes `codewords` interleaved codewords of 255 bytes from `coded` (byte j of codeword i at
// i + j * codewords) and appends the first `data_bytes` of each to `output`, `length` bytes in all.
// Returns false (and writes nothing) when a byte it would take lies outside coded_length, or length
// exceeds codewords * data_bytes.
bool rs_deinterleave(const uint8_t* coded, size_t coded_length, uint8_t* output, size_t codewords, size_t length,
                    size_t data_bytes);

}  // namespace vx::dwg
