#pragma once
// One-byte charsets decoded through a table of their 256 code points. The C library's decoders for
// these pages cost about a hundred instructions a byte; a table lookup costs one. The table is read
// from iconv itself, once per thread and charset, so both ways give the same code points. Pages
// whose decoder combines characters (a letter and a following accent become one code point) are
// left to iconv.
#include <string>

namespace vx::runtime {

struct ByteTable {
  static constexpr char32_t kNotACharacter = 0xFFFFFFFF;  // iconv refuses the byte
  char32_t code_point[256];
  bool ascii_as_is = false;  // bytes below 0x80 are their own code points (most pages)
};

// The table of a one-byte charset by its iconv name, or nullptr when it cannot be used.
const ByteTable* byte_table_for(const std::string& iconv_name);

}  // namespace vx::runtime
