#pragma once
// Text relations on UTF-8 strings: "same" (equal without regard to case), the case-sensitive order
// of UTF-16 code units, and the natural order people expect of file names.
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
// Natural order of UTF-16 texts: without regard to case, runs of digits by their value ("x2" before
// "x10", "x02" beside "x2"); texts that are the same that way are ordered by their code units, so
// that the order is total.
std::strong_ordering NaturalCompare(std::u16string_view a, std::u16string_view b);

}  // namespace vx::app
