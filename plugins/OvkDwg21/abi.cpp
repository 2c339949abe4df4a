// OvkDwg21: 2007 drawings through their container, with UTF-16 text (no 2010 drawings).
#include "plugins/dwg_entry_points.h"

namespace {
constexpr vx::dwg::DwgVariant kVariant = {
    .name = "OvkDwg21",
    .plugins = vx::dwg::kOvkDwg21,
    .engine_word = "dwg2007",
    .stores_count_back = true,
};
}  // namespace

VX_DWG_PLUGIN_ENTRY_POINTS(kVariant)
VX_DWG_PLUGIN_TEXT5_ENTRY_POINT(kVariant)
