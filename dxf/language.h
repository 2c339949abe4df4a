#pragma once
// Two-byte character rules of a drawing's 8-bit text, by its language code.
#include <cstdint>

#include "common/contract.h"

namespace vx::dxf {

enum class ByteRule : uint8_t {
  single,        // every byte is one character
  any_trail,     // a byte >= 0x80 starts a pair, any next byte completes it (GBK, Big5, KSC)
  shift_jis,     // 0x81-0x9F, 0xE0-0xFC start a pair; 0x40-0xFC except 0x7F completes it
  both_high,     // both bytes >= 0x80 (the 2000-era ASCII line reader)
};

inline ByteRule byte_rule_for(uint16_t language) {
  switch (language) {
    case OVK_LANG_SIMPLIFIED_CHINESE:
    case OVK_LANG_TRADITIONAL_CHINESE:
    case OVK_LANG_KOREAN:
      return ByteRule::any_trail;
    case OVK_LANG_JAPANESE:
      return ByteRule::shift_jis;
    default:
      return ByteRule::single;
  }
}

inline bool starts_pair(ByteRule rule, uint8_t b) {
  switch (rule) {
    case ByteRule::any_trail:
    case ByteRule::both_high:
      return b >= 0x80;
    case ByteRule::shift_jis:
      return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    default:
      return false;
  }
}

inline bool completes_pair(ByteRule rule, uint8_t b) {
  switch (rule) {
    case ByteRule::any_trail:
      return true;
    case ByteRule::both_high:
      return b >= 0x80;
    case ByteRule::shift_jis:
      return b >= 0x40 && b <= 0xFC && b != 0x7F;
    default:
      return false;
  }
}

}  // namespace vx::dxf
