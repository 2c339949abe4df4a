#pragma once
// Cleaning of drawing text values: formatting codes of multi-line text are removed or translated
// (the table of common/mtext_codes.h, shared with the DXF cleaner), "%%" special-character codes
// become characters, the GDT font's symbols and "M+" multi-byte escapes
// are converted, and paragraph breaks become CR LF. Works on UTF-16 text (2007 format on) and on
// 8-bit code-page text (older formats), whose two-byte characters are never read as codes.
#include <cstdint>
#include <vector>

#include "dwg/base/status.h"
#include "dwg/text/text_writer.h"

namespace vx::dwg {

enum class TextMode { kText, kMText, kAttribute };

struct TextCleaner {
  TextForm form = TextForm::kUtf16;
  uint16_t language = OVK_LANG_WESTERN;  // two-byte character rules of 8-bit text
  const CodePage* page = nullptr;        // page of 8-bit text; null: the page of `language`
  bool multibyte_escapes = true;         // run the "M+" stage
  uint16_t diameter = 0x2300;            // code unit written for the diameter sign (TextWriter::diameter_sign)

  // Cleans `text` in place (UTF-16LE bytes or code-page bytes, no terminator). `stopped_early`: the
  // value ended at three zero bytes, so whatever follows a later '@' is debris and is cut. OK or 3000.
  // Code-page text that gains a character its code page cannot hold (a "\U+" code, a symbol) comes
  // back as UTF-16LE with `became_utf16` set, so that the character is not lost.
  Status clean(std::vector<uint8_t>& text, TextMode mode, bool stopped_early, bool* became_utf16 = nullptr) const;
};

}  // namespace vx::dwg
