#pragma once
// The language code handed to the plug-ins: which charset the drawing's 8-bit text is in. A code
// page declared by the drawing wins; otherwise the caller's language name decides.
#include <cstdint>
#include <string_view>

#include "common/contract.h"

namespace vx::engine {

// Language of a DWG header code page number (the index stored at byte 0x13 of the file header),
// or 0 when the number declares no usable code page.
uint16_t language_of_dwg_code_page(uint16_t code_page);
// Language of a DXF $DWGCODEPAGE value ("ANSI_932", "ansi_1252", ...), or 0 for an empty value.
uint16_t language_of_dxf_code_page(std::string_view name);
// Language of an ExtractOptions language name ("Japanese", ...); Western for anything else.
uint16_t language_of_option(const ExtractOptions& options);

}  // namespace vx::engine
