#pragma once
// The formatting codes of multi-line text (C++ only): what the character after an unescaped
// backslash starts, and how far the code runs. One table for the DXF and the DWG text cleaners, so
// that a drawing gives the same text whatever its format. The cleaners walk their own kind of units
// (bytes of a code page with its two-byte characters, UTF-16 units); the scans here take any indexable
// sequence of integer units and never read past its end.
#include <cstddef>
#include <cstdint>

namespace vx {

enum class MTextCodeKind : uint8_t {
  kLiteral,    // not a code: the escaped character stands for itself ("\\", "\{", "\}", "\x")
  kArgument,   // formatting with an argument (font, height, colour...): removed with the argument
  kSwitch,     // formatting without an argument (underline, overline, strike-through on or off): removed
  kLineBreak,  // paragraph break
  kSpace,      // non-breaking space: a space
  kStack,      // stacked text: the code goes, the argument stays with its separator shown (see stack_separator)
  kUnicode,    // "\U+XXXX": the character with that value
  kBigFont,    // "\M+nXXXX": a two-byte character of a big font's code page, resolved by the cleaner's big-font step
};

// What an argument holds. Both kinds end at the next ';' (which goes with them), or at the end of the
// text when no ';' follows: `argument_end` is the one place that rule lives.
enum class MTextArgument : uint8_t {
  kNone,
  kNumber,  // a value ("\H2.5;", "\H2x;", "\C1;", "\Q15;")
  kList,    // names and settings ("\fArial|b1;", "\pxi-3,l4t4;", the numbers of a stack)
};

struct MTextCode {
  MTextCodeKind kind = MTextCodeKind::kLiteral;
  MTextArgument argument = MTextArgument::kNone;
};

// The code started by `letter` after an unescaped backslash.
constexpr MTextCode mtext_code(uint32_t letter) {
  using K = MTextCodeKind;
  using A = MTextArgument;
  switch (letter) {
    case 'P': return {K::kLineBreak, A::kNone};
    case 'f': case 'F':   // font
    case 'p':             // paragraph indents, tabs, alignment
      return {K::kArgument, A::kList};
    case 'H': case 'W':   // height, width factor
    case 'Q': case 'T':   // obliquing angle, tracking
    case 'A':             // vertical alignment
    case 'C': case 'c':   // colour by number, true colour
      return {K::kArgument, A::kNumber};
    case 'L': case 'l':   // underline on, off
    case 'O': case 'o':   // overline
    case 'K': case 'k':   // strike-through
      return {K::kSwitch, A::kNone};
    case '~': return {K::kSpace, A::kNone};
    case 'S': return {K::kStack, A::kList};
    case 'U': return {K::kUnicode, A::kNone};
    case 'M': return {K::kBigFont, A::kNone};
    default: return {K::kLiteral, A::kNone};
  }
}

// Index just after the argument that starts at `from` (the unit after the code letter): after its
// terminating ';', or `size` when none follows.
template <class Units>
size_t argument_end(const Units& text, size_t from, size_t size, MTextArgument /*argument*/) {
  for (size_t i = from; i < size; ++i)
    if (text[i] == ';') return i + 1;
  return size;
}

inline constexpr size_t kGdtSwitchLength = 5;  // "gdt;" and the letter after it

// The font switch "\Fgdt;" (the GDT symbol font): `from` indexes the unit after the 'F'. Only a
// switch with a letter after it is one: the letter is drawn as a sign (gdt_sign of text_signs.h);
// without one the switch is an ordinary font code.
template <class Units>
bool gdt_switch_at(const Units& text, size_t from, size_t size) {
  if (from > size || size - from < kGdtSwitchLength) return false;
  if (text[from] != 'g' || text[from + 1] != 'd' || text[from + 2] != 't' || text[from + 3] != ';') return false;
  const auto letter = text[from + 4];
  return (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
}

// Spaces and tabs right after "\S" belong to the code.
template <class Units>
size_t stack_start(const Units& text, size_t from, size_t size) {
  while (from < size && (text[from] == ' ' || text[from] == '\t')) ++from;
  return from;
}

// Inside a stack (up to its ';'): what a unit shows as. The first '/' or '#' (fraction with or
// without a bar) is shown as '/', and `split` records that it came; every other unit, the '^' of a
// tolerance stack included, shows as it is. 0: the unit is not a separator.
constexpr uint32_t stack_separator(uint32_t unit, bool& split) {
  if ((unit == '/' || unit == '#') && !split) {
    split = true;
    return '/';
  }
  return 0;
}

inline constexpr uint32_t kStackEnd = ';';

inline constexpr size_t kUnicodeEscapeLength = 5;  // "+XXXX"

// "\U+XXXX": the value of the four hexadecimal digits at `from` (the unit after the 'U'), or -1
// when the '+' or a digit is missing.
template <class Units>
int32_t unicode_escape(const Units& text, size_t from, size_t size) {
  if (from > size || size - from < kUnicodeEscapeLength || text[from] != '+') return -1;
  int32_t value = 0;
  for (size_t k = 1; k <= 4; ++k) {
    const auto u = text[from + k];
    int32_t digit = -1;
    if (u >= '0' && u <= '9') digit = static_cast<int32_t>(u - '0');
    else if (u >= 'A' && u <= 'F') digit = static_cast<int32_t>(u - 'A' + 10);
    else if (u >= 'a' && u <= 'f') digit = static_cast<int32_t>(u - 'a' + 10);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace vx
