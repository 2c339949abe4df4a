#pragma once
// OLE objects embedded in a drawing (OLE2FRAME): their compound document goes to a temporary file
// and the call's embedding host extracts its text into the same output, right away.
#include "dwg/base/status.h"
#include "dwg/objects/decoders.h"
#include "dwg/dwg_context.h"

namespace vx::dwg {

Status decode_ole_frame(DwgContext& ctx, FramedObject& o);

}  // namespace vx::dwg
