// OvkDwg12: drawings older than R13 ("AC1.2" to "AC1009", R1.2 to R11/R12), read with their own
// file layout: header with section pointers, tables, entity lists.
#include "plugins/dwg_entry_points.h"
#include "dwg/r12/r12_variant.h"

namespace {
const vx::dwg::DwgVariant& kVariant = vx::dwg::r12::kOvkDwg12Variant;
}  // namespace

VX_DWG_PLUGIN_ENTRY_POINTS(kVariant)
