// OvkDwg14: drawings of the R13 and R14 line, read with their own object layouts and text selection.
// Any file is read with that layout; there is no version test.
#include "plugins/dwg_entry_points.h"
#include "dwg/r14/r14_variant.h"

namespace {
const vx::dwg::DwgVariant& kVariant = vx::dwg::r14::kOvkDwg14Variant;
}  // namespace

VX_DWG_PLUGIN_ENTRY_POINTS(kVariant)
