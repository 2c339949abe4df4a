#pragma once
// The variant of OvkDwg32: 2013 and 2018 drawings, through the 2004-format container and the object
// layout of 2010 drawings with what the two later formats add, with UTF-16 text.
#include "dwg/driver.h"

namespace vx::dwg {

inline constexpr DwgVariant kOvkDwg32Variant = {
    .name = "OvkDwg32",
    .plugins = kOvkDwg32,
    .engine_word = "dwg2007",
    .stores_count_back = true,
};

}  // namespace vx::dwg
