#pragma once
// The paged container of "AC1018" and "AC1024" drawings: a scrambled header block names a page map
// and a section map; each section is a list of compressed pages. load_r2004_sections reads the whole
// input once and leaves the five sections as contiguous images.
#include <cstddef>
#include <cstdint>

#include "dwg/base/section_images.h"
#include "dwg/base/source.h"
#include "dwg/base/status.h"

namespace vx::dwg {

// Returns OK, or: 25 the input cannot be read (also: a drawing protected by a password, whose data
// pages are encrypted), 3000 the input length is unknown, 12 an allocation failed, 3002 the
// container is damaged (a page, map or section outside the file or missing). Sections are found
// by walking the section map's descriptions.
Status load_r2004_sections(Source& source, SectionImages& images);

// Decodes one compressed stream of the 2004 format. Never reads past source + source_length nor
// writes past destination + destination_length; returns the number of bytes written.
[[nodiscard]] size_t decompress_r2004(const uint8_t* source, size_t source_length, uint8_t* destination,
                       size_t destination_length);

}  // namespace vx::dwg
