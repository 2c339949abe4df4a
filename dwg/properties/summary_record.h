#pragma once
// The summary record of "AC1015" drawings (an XRECORD whose first item is the text
// "DWGPROPS COOKIE") found through the object map, for drawings whose file header does not give
// its position.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dwg/base/source.h"
#include "dwg/base/status.h"

namespace vx::dwg::properties {

// Fills `record` with the bytes of the record's object and `marker_at` with the position of the
// cookie's length within them; `record` stays empty when the drawing has none (or its sections
// cannot be read, which the text request reports, not this one). Returns OK or 12 (allocation).
Status find_summary_record(Source& source, std::vector<uint8_t>& record, size_t& marker_at);

}  // namespace vx::dwg::properties
