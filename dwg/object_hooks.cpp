/*
 * Walks an object's extended data group by group, stopping at the end marker, at the object's end,
 * or at a group too large for the bytes that remain.
 */
#include "dwg/object_hooks.h"

namespace vx::dwg {

ExtendedDataEnd pass_extended_data(BitCursor& c, bool r13_line) {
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
    // A group that would fill all the remaining bytes also counts as damaged.
    if (bytes >= left) return ExtendedDataEnd::kDamaged;
    c.skip_bytes(bytes);
  }
}

}  // namespace vx::dwg
