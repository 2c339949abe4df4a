#pragma once
// Charset names as the plug-ins and the batch program spell them, mapped to iconv encodings of the
// C library, with the character layout that text fitting needs.
#include <string>

namespace vx::runtime {

// How the bytes of an encoding group into characters.
enum class CharFamily {
  single_byte,  // one byte per character
  utf8,
  utf16,        // 2-byte units, surrogate pairs
  ucs2,         // 2-byte units
  ucs4,         // 4-byte units
  shift_jis,    // lead 0x81-0x9F or 0xE0-0xFC, then one byte
  double_byte,  // lead 0x81-0xFE, then one byte (GBK, Big5, UHC)
  gb18030,      // as double_byte, or four bytes when the second is a digit
  euc_jp,       // 0x8E two bytes, 0x8F three bytes, 0xA1-0xFE two bytes
  iso2022,      // 7-bit with escape sequences and a shift state
  other,        // anything iconv knows; boundaries are found by decoding
};

struct Charset {
  std::string iconv_name;   // what iconv_open is given
  CharFamily family = CharFamily::other;
  bool byte_order_mark = false;  // the form starts with a byte-order mark on request
  bool big_endian = false;       // 16/32-bit forms: the byte order in use
  int code = -1;                 // the small code of OvkCharsetCode
};

// Code given to names that are not in the table but that iconv knows.
inline constexpr int kPlainCharsetCode = 255;

// Resolves a charset name for output in the given byte order (16/32-bit forms only). Table names
// compare without regard to case; other names are handed to iconv as they are and must open.
bool resolve_target_charset(const char* name, bool big_endian, Charset* out);
// Source text of drawings: 16/32-bit forms are read little-endian, as drawings store them.
bool resolve_source_charset(const char* name, Charset* out);
// The family of a charset code (table index or kPlainCharsetCode); `other` for unknown codes.
CharFamily family_of_code(int code);

// The pivot between source and target: 32-bit code points, little-endian.
inline constexpr const char* kPivot = "UCS-4LE";

}  // namespace vx::runtime
