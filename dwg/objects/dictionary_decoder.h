#pragma once
// DICTIONARY objects, as far as the object layer needs them: the handle of one named entry. A
// dictionary holds its entry count, its entry names (texts, in the string stream from the 2007
// format on) and, in its handle stream after its owner, reactors and own extension dictionary, one
// handle per entry in the names' order.
#include <cstdint>
#include <string_view>

#include "dwg/dwg_context.h"
#include "dwg/objects/decoders.h"

namespace vx::dwg {

// The handle of the entry named `name` (ASCII) of the DICTIONARY framed in the cursor, from the
// 2000 format on; 0 when the object is no dictionary, has no such entry, or ends before the
// entry's name or handle.
uint32_t dictionary_entry(DwgContext& ctx, FramedObject& obj, std::string_view name);

}  // namespace vx::dwg
