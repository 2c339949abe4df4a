#pragma once
// The signs that drawing text names by code (C++ only): "%%c", "%%d", "%%p" and the symbols of the
// GDT font ("\Fgdt;" followed by a letter), as UTF-16 code units. One table for the DXF and the DWG
// readers, so that a drawing gives the same signs whatever its format.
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

// The symbol that the GDT font draws for a letter: full-width letters for the letters that stand
// for themselves, the diameter sign for "n", the geta mark for anything else.
constexpr uint16_t gdt_sign(uint32_t letter) {
  switch (letter) {
    case 'l': return 0xFF2C;
    case 'm': return 0xFF2D;
    case 'n': return kDiameterSign;
    case 'p': return 0xFF30;
    case 's': return 0xFF33;
    default: return 0x3013;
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
