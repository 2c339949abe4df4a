// OvkDwg15: 2000-format drawings read from the file and 2004-format drawings through their
// container, both with 8-bit text.
#include "plugins/dwg_entry_points.h"

namespace {
constexpr vx::dwg::DwgVariant kVariant = {
    .name = "OvkDwg15",
    .plugins = vx::dwg::kOvkDwg15,
    .engine_word = "dwg2004",
    .stores_count_back = false,
};
}  // namespace

VX_DWG_PLUGIN_ENTRY_POINTS(kVariant)
