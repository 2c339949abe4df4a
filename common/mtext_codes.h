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
  kStack,      // stacked text: the code goes, the two parts stay on one line (see stack_split)
  kUnicode,    // "\U+XXXX": the character with that value
  kBigFont,    // "\M+nXXXX": a two-byte character of a big font's code page, resolved by the cleaner's big-font step
};

// What an argument holds, which decides where it ends (`argument_end` is the one place of that rule).
enum class MTextArgument : uint8_t {
  kNone,
  // A value ("\H2.5;", "\H2x;", "\C1;", "\Q15;"): an optional sign, digits with at most one decimal
  // point, and after a digit the "x" of a relative factor. It ends at the first unit that cannot
  // belong to it; a ';' right after it goes with it. Other writers leave the ';' out ("{\C1red}"),
  // which the CAD program accepts: the text after the value stays text.
  kNumber,
  // Names and settings ("\fArial|b1;", "\pxi-3,l4t4;"): up to the next ';' (which goes with them),
  // or to the end of the text when no ';' follows.
  kList,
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

// Index just after the argument that starts at `from` (the unit after the code letter).
template <class Units>
size_t argument_end(const Units& text, size_t from, size_t size, MTextArgument argument) {
  if (argument != MTextArgument::kNumber) {
    for (size_t i = from; i < size; ++i)
      if (text[i] == ';') return i + 1;
    return size;
  }
  size_t i = from;
  if (i < size && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false, point = false;
  for (; i < size; ++i) {
    const auto u = text[i];
    if (u >= '0' && u <= '9') {
      digits = true;
    } else if ((u == '.' || u == ',') && !point && i + 1 < size && text[i + 1] >= '0' && text[i + 1] <= '9') {
      point = true;  // a decimal point (or comma) belongs to the value only with a digit after it
    } else {
      break;
    }
  }
  if (digits && i < size && (text[i] == 'x' || text[i] == 'X')) ++i;
  if (i < size && text[i] == ';') ++i;
  return i;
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

inline constexpr uint32_t kStackEnd = ';';

// Where a stack ("\S" up to its ';', or to the end of the text) splits, and what the split shows as.
// A stack shows its two parts on one line, and the split between them as:
// - '/' for a fraction, with a bar ("\S1/2;") or without one ("\S1#2;"): "1/2";
// - '/' for a tolerance stack ('^') of two limits ("\S350.1^349.85;"): "350.1/349.85";
// - ' ' for a tolerance stack whose parts are signed deviations, which are no fraction
//   ("\S+0.1^-0.05;"): "+0.1 -0.05";
// - nothing when one part of a tolerance stack is empty (a superscript "\S2^;" or subscript "\S^2;").
// Only the first '/', '#' or '^' splits; later ones show as they are written.
struct MTextStackSplit {
  size_t at = SIZE_MAX;  // index of the split unit; SIZE_MAX when the stack has none
  size_t length = 0;     // units the split takes
  uint32_t shown = 0;    // what the split shows as; 0: nothing
};

// `from` indexes the first unit of the stack (after stack_start). `caret_space`: a space right after
// a '^' belongs to it (DXF files write a caret as "^ "). `pair_lead(unit)`: the unit starts a
// two-unit character (code-page bytes), whose second unit is never a separator.
template <class Units, class PairLead>
MTextStackSplit stack_split(const Units& text, size_t from, size_t size, bool caret_space, PairLead pair_lead) {
  MTextStackSplit split;
  size_t end = from;
  while (end < size && text[end] != kStackEnd) {
    if ((text[end] == '\\' || pair_lead(text[end])) && end + 1 < size) {  // an escaped unit never splits
      end += 2;
      continue;
    }
    const auto u = text[end];
    if (split.at == SIZE_MAX && (u == '/' || u == '#' || u == '^')) {
      split.at = end;
      split.length = u == '^' && caret_space && end + 1 < size && text[end + 1] == ' ' ? 2 : 1;
      end += split.length;
      continue;
    }
    ++end;
  }
  if (split.at == SIZE_MAX) return split;
  if (text[split.at] != '^') {
    split.shown = '/';
    return split;
  }
  // The first unit of each part that is not a space (SIZE_MAX for an empty part).
  auto first = [&](size_t b, size_t e) {
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    return b < e ? b : SIZE_MAX;
  };
  const size_t upper = first(from, split.at);
  const size_t lower = first(split.at + split.length, end);
  if (upper == SIZE_MAX || lower == SIZE_MAX) return split;
  const auto signed_part = [&](size_t k) { return text[k] == '+' || text[k] == '-'; };
  split.shown = signed_part(upper) || signed_part(lower) ? ' ' : '/';
  return split;
}

template <class Units>
MTextStackSplit stack_split(const Units& text, size_t from, size_t size, bool caret_space) {
  return stack_split(text, from, size, caret_space, [](auto) { return false; });
}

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
