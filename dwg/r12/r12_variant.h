#pragma once
// The OvkDwg12 variant of the DWG call flow: drawings older than R13, with their own text path and
// property reader, and the word "dwg" in error records.
#include "dwg/r12/r12_extract.h"
#include "dwg/variant.h"

namespace vx::dwg::r12 {

inline constexpr DwgVariant kOvkDwg12Variant = {
    .name = "OvkDwg12",
    .plugins = 0,
    .engine_word = "dwg",
    .stores_count_back = false,
    .extract = &extract_r12,
    .read_properties = &read_r12_properties,
};

}  // namespace vx::dwg::r12
