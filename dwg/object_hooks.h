#pragma once
// The parts of an object that are not plain fields, shared by the object layers of R13 to 2018:
// named hooks the decoders call at their place in the layout.
#include <cstdint>

#include "dwg/bit_cursor.h"

namespace vx::dwg {

// How an object's extended data ended: at their end marker, at the end of the object, or at a size
// that cannot fit in what is left (the rest of the common data is then not to be trusted).
enum class ExtendedDataEnd { kMarker, kObjectEnd, kDamaged };

// Passes over the extended data at the cursor: groups of a BS size, an application handle and that
// many bytes, up to a size coded as 0 by its prefix. R13/R14 objects (`r13_line`) also end them with
// the prefix coded as 256, and their end is measured in bits rather than in bytes fetched.
ExtendedDataEnd pass_extended_data(BitCursor& c, bool r13_line);

}  // namespace vx::dwg
