#pragma once
// The R13/R14 file layout around the objects: the file header with its section locators, and the
// object map that lists every object's handle and absolute file offset.
#include <cstdint>
#include <span>
#include <vector>

#include "dwg/r14/r14_tables.h"
#include "dwg/base/file_locators.h"
#include "dwg/base/source.h"

namespace vx::dwg::r14 {

using Locators = FileLocators;

// Takes the locators from the first 75 bytes; 0, or 25 when the file is shorter. No version test is made.
int read_locators(std::span<const uint8_t> file, Locators& out);
// The same from a source, reading only those 75 bytes (the properties need no more of the file).
int read_locators(Source& source, Locators& out);

struct MapOptions {
  bool loop_guard = false;  // stop after 131071 sections and pairs together
};

// Decodes the object map at the map's seeker from the whole file. 0, 25 (a section beyond the file's
// end), 3002 (an object offset beyond the map's seeker), 3006 (loop guard passed inside a section).
int read_object_map(std::span<const uint8_t> file, const Locators& loc, const MapOptions& options,
                    std::vector<ObjectMapEntry>& map);

}  // namespace vx::dwg::r14
