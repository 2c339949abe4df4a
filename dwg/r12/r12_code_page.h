#pragma once
// The charset of a pre-R13 drawing's 8-bit text from the code-page index of its header. The one
// place that turns the index into what the text converter takes (a language code today).
#include <cstdint>

namespace vx::dwg::r12 {

// The language code for a code-page index of the DWG code page table, or 0 when the index
// declares nothing (0, or a number outside the table).
uint16_t language_of_code_page(uint16_t index);

}  // namespace vx::dwg::r12
