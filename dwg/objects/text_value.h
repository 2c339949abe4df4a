#pragma once
// Reads one text value of a DWG object at the cursor: TV (a BS byte count and code-page bytes) or
// TU (a BS character count and UTF-16LE characters), then cleans it.
#include <cstdint>
#include <vector>

#include "dwg/base/status.h"
#include "dwg/objects/bit_cursor.h"
#include "dwg/text/text_clean.h"
#include "dwg/versions.h"

namespace vx::dwg {

// How a value's bytes are taken. R13/R14 values end at their first zero byte; 2000 and 2004 values
// at three zero bytes, with a length escape; from 2007 on values are UTF-16LE characters.
enum class TextRule : uint8_t { kFirstZero, kThreeZeros, kUtf16 };

constexpr TextRule text_rule(DwgVersion v) {
  return r13_line(v) ? TextRule::kFirstZero : v >= DwgVersion::kR2007 ? TextRule::kUtf16 : TextRule::kThreeZeros;
}

// Reads and cleans one value into `out` (emptied first). OK or the cleaning's failure.
// `became_utf16`: see TextCleaner::clean.
Status read_text_value(BitCursor& cursor, TextRule rule, const TextCleaner& cleaner, TextMode mode,
                       std::vector<uint8_t>& out, bool* became_utf16 = nullptr);

// The raw bytes of one value (no cleaning); `stopped_early` tells whether three zero bytes ended it.
void read_raw_text(BitCursor& cursor, TextRule rule, std::vector<uint8_t>& out, bool& stopped_early);

}  // namespace vx::dwg
