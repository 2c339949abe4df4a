#pragma once
// The two text relations of the list's sort: "same" (equal without regard to case) and the
// case-sensitive order of UTF-16 code units, on UTF-8 strings.
#include <compare>
#include <string>
#include <string_view>

namespace vx::app {

// The UTF-16 code units of a UTF-8 string (invalid bytes become U+FFFD).
std::u16string ToUtf16(std::string_view utf8);
// UTF-8 of UTF-16 code units (a lone surrogate becomes U+FFFD).
std::string FromUtf16(std::u16string_view utf16);
// Simple case folding (ASCII, Latin-1, Greek, Cyrillic, full-width Latin) of UTF-16 code units.
std::u16string FoldCase(std::u16string_view text);

bool SameText(std::string_view a, std::string_view b);
std::strong_ordering CompareCodeUnits(std::string_view a, std::string_view b);

}  // namespace vx::app
