#pragma once
// Cleaning of drawing text values: formatting codes of multi-line text are removed or translated,
// "%%" special-character codes become characters, the GDT font's symbols and "M+" multi-byte escapes
// are converted, and paragraph breaks become CR LF. Works on UTF-16 text (2007 format on) and on
// 8-bit code-page text (older formats), whose two-byte characters are never read as codes.
#include <cstdint>
#include <vector>

#include "dwg/text_writer.h"

namespace vx::dwg {

enum class TextMode { kText, kMText, kAttribute };

struct TextCleaner {
  TextForm form = TextForm::kUtf16;
  uint16_t language = OVK_LANG_WESTERN;
  bool multibyte_escapes = true;  // run the "M+" stage

  // Cleans `text` in place (UTF-16LE bytes or code-page bytes, no terminator). `stopped_early`: the
  // value ended at three zero bytes, so whatever follows a later '@' is debris and is cut. 0 or 3000.
  // Code-page text that gains a character its code page cannot hold (a "\U+" code, a symbol) comes
  // back as UTF-16LE with `became_utf16` set, so that the character is not lost.
  int clean(std::vector<uint8_t>& text, TextMode mode, bool stopped_early, bool* became_utf16 = nullptr) const;
};

}  // namespace vx::dwg
