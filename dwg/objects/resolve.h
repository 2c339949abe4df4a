#pragma once
// Block resolution and reading order: decides which collected texts are written, how often and at
// which position (block texts once per placing reference, attribute values with their reference,
// dimension texts from the dimension's block, table cells from the table's block), leaves out what
// the drawing does not show (texts on frozen layers, invisible attribute values, attribute
// definitions inside placed blocks), sorts them top to bottom and left to right, and writes them.
// One resolver for every version from R13 to 2018.
#include "dwg/base/status.h"
#include "dwg/dwg_context.h"

namespace vx::dwg {

// OK, or the text writer's first failure (24, 3000, 3005).
Status resolve_and_write(DwgContext& ctx);

// Largest number of placed texts for a drawing of the given size: a guard against references that
// multiply a few bytes of input into an unbounded output list.
size_t max_output_entries(int64_t source_size);

}  // namespace vx::dwg
