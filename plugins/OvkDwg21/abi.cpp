// OvkDwg21: 2007 drawings through their container, with UTF-16 text (no 2010 drawings).
#include "dwg/plugin_exports.h"
#include "dwg/properties_versions.h"

namespace {
constexpr vx::dwg::DwgVariant kVariant = {
    .reads_ac1015 = false,
    .reads_ac1018 = false,
    .reads_ac1021 = true,
    .reads_ac1024 = false,
    .engine_word = "dwg2007",
    .section_search_first_match = true,
    .stores_count_back = true,
    .property_versions = vx::dwg::kPropertyVersionsAC1021,
};
}  // namespace

VX_DWG_PLUGIN_ENTRY_POINTS(kVariant)
VX_DWG_PLUGIN_TEXT5_ENTRY_POINT(kVariant)
