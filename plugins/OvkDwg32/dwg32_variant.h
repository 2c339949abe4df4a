#pragma once
// The variant of OvkDwg32: 2013 and 2018 drawings, through the 2004-format container and the object
// layout of 2010 drawings with what the two later formats add, with UTF-16 text.
#include "dwg/driver.h"
#include "dwg/properties_versions.h"

namespace vx::dwg {

inline constexpr DwgVariant kOvkDwg32Variant = {
    .reads_ac1015 = false,
    .reads_ac1018 = false,
    .reads_ac1021 = false,
    .reads_ac1024 = false,
    .engine_word = "dwg2007",
    .section_search_first_match = false,
    .stores_count_back = true,
    .property_versions = kPropertyVersionsAC1027 | kPropertyVersionsAC1032,
    .reads_ac1027 = true,
    .reads_ac1032 = true,
};

}  // namespace vx::dwg
