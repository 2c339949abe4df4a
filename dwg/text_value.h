#pragma once
// Reads one text value of a DWG object at the cursor: TV (a BS byte count and code-page bytes) or
// TU (a BS character count and UTF-16LE characters), then cleans it.
#include <cstdint>
#include <vector>

#include "dwg/bit_cursor.h"
#include "dwg/text_clean.h"

namespace vx::dwg {

// Reads and cleans one value into `out` (emptied first). 0, 12 or 3000.
// `became_utf16`: see TextCleaner::clean.
int read_text_value(BitCursor& cursor, const TextCleaner& cleaner, TextMode mode, std::vector<uint8_t>& out,
                    bool* became_utf16 = nullptr);

// The raw bytes of one value (no cleaning); `stopped_early` tells whether three zero bytes ended it.
void read_raw_text(BitCursor& cursor, bool utf16, std::vector<uint8_t>& out, bool& stopped_early);

}  // namespace vx::dwg
