#pragma once
// The signs that drawing text names by code (C++ only): "%%c", "%%d", "%%p", the signs of "%%nnn"
// and the symbols of the GDT font ("\Fgdt;" followed by a letter), as UTF-16 code units. One table
// for the DXF and the DWG readers, so that a drawing gives the same signs whatever its format.
#include <cstdint>

namespace vx {

inline constexpr uint16_t kDegreeSign = 0x00B0;     // %%d
inline constexpr uint16_t kPlusMinusSign = 0x00B1;  // %%p
inline constexpr uint16_t kDiameterSign = 0x2300;   // %%c, and the GDT font's "n"
// The diameter sign is written as the first of these that the target charset holds: the diameter
// sign itself, O with stroke, phi, empty set (a Latin-1 target gets the O with stroke, Shift_JIS
// the phi).
inline constexpr uint16_t kDiameterFallbacks[] = {0x2300, 0x00D8, 0x03C6, 0x2205};

// The sign of the letter after "%%" (c, d, p in either case); 0 for any other letter.
constexpr uint16_t percent_sign(uint32_t letter) {
  switch (letter) {
    case 'c': case 'C': return kDiameterSign;
    case 'd': case 'D': return kDegreeSign;
    case 'p': case 'P': return kPlusMinusSign;
    default: return 0;
  }
}

// The symbol that the GDT font ("\Fgdt;", gdt.shx) draws for a letter, as its shape file describes
// each shape (the font's shape file gdt.shp, shapes 97 to 122 for "a" to "z"). Its capital letters are drawn as
// the letters themselves. The geta mark stands for a unit the font has no sign for.
constexpr uint16_t gdt_sign(uint32_t letter) {
  switch (letter) {
    case 'a': return 0x2220;         // angularity
    case 'b': return 0x22A5;         // perpendicularity
    case 'c': return 0x23E5;         // flatness
    case 'd': return 0x2313;         // profile of a surface
    case 'e': return 0x25CB;         // circularity
    case 'f': return 0x2225;         // parallelism
    case 'g': return 0x232D;         // cylindricity
    case 'h': return 0x2197;         // circular runout
    case 'i': return 0x232F;         // symmetry
    case 'j': return 0x2316;         // position
    case 'k': return 0x2312;         // profile of a line
    case 'l': return 0x24C1;         // least material condition
    case 'm': return 0x24C2;         // maximum material condition
    case 'n': return kDiameterSign;  // diameter
    case 'o': return 0x25A1;         // square
    case 'p': return 0x24C5;         // projected tolerance zone
    case 'q': return 0x2104;         // centre line
    case 'r': return 0x25CE;         // concentricity
    case 's': return 0x24C8;         // regardless of feature size
    case 't': return 0x2330;         // total runout
    case 'u': return 0x23E4;         // straightness
    case 'v': return 0x2334;         // counterbore or spotface
    case 'w': return 0x2335;         // countersink
    case 'x': return 0x21A7;         // depth
    case 'y': return 0x2332;         // conical taper
    case 'z': return 0x2333;         // slope
    default:
      if (letter >= 'A' && letter <= 'Z') return static_cast<uint16_t>(letter);
      return 0x3013;                 // geta mark
  }
}

// The sign of "%%nnn" (nnn the decimal number of a character of the text's font) where the number
// names a sign rather than a character of the code page: the standard text fonts of the older
// releases draw the degree, plus-minus and diameter signs as their characters 127, 128 and 129 (the
// ones "%%d", "%%p" and "%%c" stand for). 0 for every other number.
constexpr uint16_t numeric_sign(uint32_t number) {
  switch (number) {
    case 127: return kDegreeSign;
    case 128: return kPlusMinusSign;
    case 129: return kDiameterSign;
    default: return 0;
  }
}

// The diameter sign for a target charset: `holds(unit)` tells whether the target can hold a code
// unit. Falls back to the diameter sign itself (the converter then writes its replacement).
template <class Holds>
uint16_t choose_diameter_sign(Holds holds) {
  for (uint16_t candidate : kDiameterFallbacks)
    if (holds(candidate)) return candidate;
  return kDiameterSign;
}

}  // namespace vx
