#pragma once
// The parts of an object that are not plain fields, shared by the object layers of R13 to 2018:
// named hooks the decoders call at their place in the layout.
#include <cstdint>

#include "dwg/objects/bit_cursor.h"

namespace vx::dwg {

// How an object's extended data ended: at their end marker, at the end of the object, or at a size
// that cannot fit in what is left (the rest of the common data is then not to be trusted).
enum class ExtendedDataEnd { kMarker, kObjectEnd, kDamaged };

// Passes over the extended data at the cursor: groups of a BS size, an application handle and that
// many bytes, up to a size coded as 0 by its prefix. R13/R14 objects (`r13_line`) also end them with
// the prefix coded as 256, and their end is measured in bits rather than in bytes fetched. Inline:
// it runs for every object.
inline ExtendedDataEnd pass_extended_data(BitCursor& c, bool r13_line) {
  const uint64_t size = c.size();
  for (;;) {
    const bool at_end = r13_line ? c.bit_position() >= size * 8 : c.consumed() >= size;
    if (at_end) return ExtendedDataEnd::kObjectEnd;
    const uint32_t prefix = c.read_bb();
    if (prefix == 2 || (prefix == 3 && r13_line)) return ExtendedDataEnd::kMarker;
    const uint32_t bytes = prefix == 0 ? c.read_rs() : prefix == 1 ? c.read_rc() : 256;
    c.skip_handle();  // the application
    if (bytes == 0) continue;
    const uint64_t left = size > c.consumed() ? size - c.consumed() : 0;
    if (bytes >= left) return ExtendedDataEnd::kDamaged;
    c.skip_bytes(bytes);
  }
}

}  // namespace vx::dwg
