// OvkDwg32: 2013 and 2018 drawings, both through the 2004-format container and the object layout of
// 2010 drawings with what the two later formats add, with UTF-16 text.
#include "plugins/dwg_entry_points.h"
#include "plugins/OvkDwg32/dwg32_variant.h"

namespace {
constexpr const vx::dwg::DwgVariant& kVariant = vx::dwg::kOvkDwg32Variant;
}  // namespace

VX_DWG_PLUGIN_ENTRY_POINTS(kVariant)
VX_DWG_PLUGIN_TEXT5_ENTRY_POINT(kVariant)
