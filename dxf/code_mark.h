#pragma once
// Drawing text is kept as bytes of the drawing's charset. Characters that a text names by their
// Unicode value (escapes such as "\U+00E9", the "%%c" signs, big-font "M+" sequences) are kept
// beside those bytes as code marks: a NUL byte followed by the UTF-16 code unit, low byte first.
// Drawing strings never hold a NUL byte (both readers end a value there), so a mark cannot be
// mistaken for drawing text. The output channel converts marked code units from UTF-16, so the
// character comes out right in any target charset.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/text_signs.h"

namespace vx::dxf {

inline constexpr char kCodeMark = '\0';
inline constexpr size_t kCodeMarkSize = 3;

inline void append_code_mark(std::string& text, uint16_t unit) {
  text.push_back(kCodeMark);
  text.push_back(static_cast<char>(unit & 0xFF));
  text.push_back(static_cast<char>(unit >> 8));
}

// Length of the mark at text[i] (which holds kCodeMark); a cut-off mark counts as what is left.
inline size_t code_mark_length(std::string_view text, size_t i) {
  return text.size() - i < kCodeMarkSize ? text.size() - i : kCodeMarkSize;
}

inline uint16_t code_mark_unit(std::string_view text, size_t i) {
  return static_cast<uint16_t>(static_cast<uint8_t>(text[i + 1]) | (static_cast<uint8_t>(text[i + 2]) << 8));
}

// The signs of "%%c", "%%d", "%%p" and the GDT font, shared with the DWG readers. The output
// channel writes the diameter sign as the first of its fallbacks that the target charset holds.
using vx::kDegreeSign;
using vx::kDiameterFallbacks;
using vx::kDiameterSign;
using vx::kPlusMinusSign;

}  // namespace vx::dxf
