#pragma once
// The OvkDwg14 variant of the DWG call flow: no version test, its own text path and property reader,
// and the word "dwg" in error records.
#include "dwg/r14/r14_extract.h"
#include "dwg/variant.h"

namespace vx::dwg::r14 {

inline constexpr DwgVariant kOvkDwg14Variant = {
    .name = "OvkDwg14",
    .plugins = kOvkDwg14,
    .engine_word = "dwg",
    .stores_count_back = false,
    .extract = &extract_r14,
    .read_properties = &read_r14_properties,
};

}  // namespace vx::dwg::r14
