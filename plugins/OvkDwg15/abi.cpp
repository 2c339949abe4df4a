// OvkDwg15: 2000-format drawings read from the file and 2004-format drawings through their
// container, both with 8-bit text.
#include "dwg/plugin_exports.h"
#include "dwg/properties_versions.h"

namespace {
constexpr vx::dwg::DwgVariant kVariant = {
    .reads_ac1015 = true,
    .reads_ac1018 = true,
    .reads_ac1021 = false,
    .reads_ac1024 = false,
    .engine_word = "dwg2004",
    .section_search_first_match = true,
    .stores_count_back = false,
    .property_versions = vx::dwg::kPropertyVersionsAC1015 | vx::dwg::kPropertyVersionsAC1018,
};
}  // namespace

VX_DWG_PLUGIN_ENTRY_POINTS(kVariant)
