#pragma once
// OLE objects embedded in an R13/R14 drawing: the compound document goes to a temporary file and
// the engine extracts its text into the same output, at the moment the object is met.
#include "dwg/dwg_context.h"
#include "dwg/r14/r14_objects.h"

namespace vx::dwg::r14 {

// 0, or 22 (temporary file or storage), 24 (short write), or the engine's code unless ignored.
int extract_embedded(DwgContext& ctx, const EmbeddedObject& object);

}  // namespace vx::dwg::r14
