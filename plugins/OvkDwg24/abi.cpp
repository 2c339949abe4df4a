// OvkDwg24: 2007 drawings through their container and 2010 drawings through the 2004-format
// container, with UTF-16 text.
#include "plugins/dwg_entry_points.h"

namespace {
constexpr vx::dwg::DwgVariant kVariant = {
    .name = "OvkDwg24",
    .plugins = vx::dwg::kOvkDwg24,
    .engine_word = "dwg2007",
    .stores_count_back = true,
};
}  // namespace

VX_DWG_PLUGIN_ENTRY_POINTS(kVariant)
VX_DWG_PLUGIN_TEXT5_ENTRY_POINT(kVariant)
