#pragma once
// The one hand-off of an embedded compound document (an OLE object of the 2000-to-2018 and of the
// R13/R14 object layers): it is opened where it lies in memory, the call's embedding host extracts
// its text into the same output at this point, and the output's byte count moves on by what the
// host wrote.
#include <cstdint>
#include <span>

#include "dwg/base/status.h"
#include "dwg/dwg_context.h"

namespace vx::dwg {

// OK, or 22 (no compound document), 4000 without a host, or the host's code unless the request
// ignores failed embedded objects.
Status hand_off_document(DwgContext& ctx, std::span<const uint8_t> document);

}  // namespace vx::dwg
