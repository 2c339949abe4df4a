// OvkDwg24: 2007 drawings through their container and 2010 drawings through the 2004-format
// container, with UTF-16 text.
#include "dwg/plugin_exports.h"
#include "dwg/properties_versions.h"

namespace {
constexpr vx::dwg::DwgVariant kVariant = {
    .reads_ac1015 = false,
    .reads_ac1018 = false,
    .reads_ac1021 = true,
    .reads_ac1024 = true,
    .engine_word = "dwg2007",
    .section_search_first_match = false,
    .stores_count_back = true,
    .property_versions = vx::dwg::kPropertyVersionsAC1021 | vx::dwg::kPropertyVersionsAC1024,
};
}  // namespace

VX_DWG_PLUGIN_ENTRY_POINTS(kVariant)
VX_DWG_PLUGIN_TEXT5_ENTRY_POINT(kVariant)
