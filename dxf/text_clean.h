#pragma once
// Cleaning of a collected text: the formatting codes of multi-line text are removed or translated
// (the table of common/mtext_codes.h, shared with the DWG cleaner; paragraph breaks stay as "\P"
// for the output stage, which splits lines there), "%%" signs are replaced, escaped characters are
// resolved (an escaped backslash becomes a code mark, so that it never starts a code later).
#include <cstdint>
#include <string>
#include <string_view>

#include "dxf/language.h"

namespace vx::dxf {

class TextChannel;

struct CleanContext {
  ByteRule rule = ByteRule::single;
  bool text_entity = false;        // a TEXT entity: backslash runs kept, "%%nnn" resolved
  bool braces = false;             // MTEXT, TOLERANCE: unescaped '{' '}' removed
  bool tolerance = false;          // "%%v" removed
  bool keep_format_codes = false;  // attribute definitions keep \A \C \H \T \W \f \F as written
  bool big_font_escapes = false;   // "M+nXXXX" sequences become characters
  uint16_t diameter = 0x2300;      // code unit of the "%%c" sign
};

// Cleans `in` into `out`. Code 0, or 3000 when a big-font character cannot be converted.
int clean_text(std::string_view in, const CleanContext& context, TextChannel& channel, std::string& out);

// Replaces "M+nXXXX" (n 1..5) by the character it names; code 0 or 3000.
int resolve_big_font_escapes(std::string& text, TextChannel& channel);

}  // namespace vx::dxf
