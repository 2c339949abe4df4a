#pragma once
// The code page a DXF drawing declares: the value of $DWGCODEPAGE in its HEADER section. It is
// looked up before the drawing is read, so that every 8-bit text (the property texts too) is read
// in that page wherever the variable stands in the header.
#include "common/code_page.h"
#include "dxf/ascii_reader.h"

namespace vx::dxf {

// Reads pairs from the start of the drawing (binary: right after the sentinel) to the end of its
// first section at most. The page of the declared name, or null when the drawing declares none or
// one that the code-page table does not know; the name itself never leaves this function.
const CodePage* scan_declared_code_page(AsciiReader::ReadFn read, void* context, bool binary);

}  // namespace vx::dxf
