#pragma once
// The OvkDwg14 variant of the DWG call flow: R13/R14 drawings through the one object layer, any
// file read as an R14 drawing (the plug-in makes no version test), the property reader of the R13
// header, and the word "dwg" in error records.
#include "dwg/r14/r14_properties.h"
#include "dwg/variant.h"

namespace vx::dwg::r14 {

inline constexpr DwgVariant kOvkDwg14Variant = {
    .name = "OvkDwg14",
    .plugins = kOvkDwg14,
    .engine_word = "dwg",
    .stores_count_back = false,
    .any_file_as = &kDwgVersions[1],
    .log_line_end = "\n",
    .read_properties = &read_r14_properties,
};

}  // namespace vx::dwg::r14
