#pragma once
// Converts stored drawing texts to the caller's charset and writes them to the output file or the
// caller's stream, with the optional separator, the size limit and the running byte count.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/code_page.h"
#include "common/contract.h"
#include "common/ovkbase.h"
#include "common/text_items.h"
#include "dwg/base/status.h"
#include "dwg/text/text_converter.h"

namespace vx::dwg {

// Where text goes and how much has gone there. `written` counts every byte of this output, the text
// of embedded objects included; `carried_in` is the count an EmbedContext brought into the call.
struct OutputSink {
  OvkFile* file = nullptr;
  OvkOutStream* stream = nullptr;
  int64_t written = 0;
  int64_t carried_in = 0;
  // The structured channel (null when the caller asked for plain text only), and the number of
  // items it has been given.
  const OvkItemSink* items = nullptr;
  uint32_t item_count = 0;
};

// What a written text is, for the structured channel. Strings are stored drawing text (UTF-16LE or
// code-page bytes, as `utf16` says), converted like the text itself.
struct ItemFacts {
  uint32_t kind = OVK_ITEM_OTHER;
  bool has_point = false;
  double x = 0, y = 0, z = 0;
  const uint8_t* tag = nullptr;
  size_t tag_length = 0;
  bool tag_utf16 = false;
  const uint8_t* block = nullptr;
  size_t block_length = 0;
  bool block_utf16 = false;
  // The layout: model space, or a stored name (a paper-space layout's); neither: unknown.
  bool layout_model = false;
  const uint8_t* layout = nullptr;
  size_t layout_length = 0;
  bool layout_utf16 = false;
  uint32_t hidden = OVK_HIDDEN_NONE;  // why the drawing does not show the text (OVK_HIDDEN_*)
};

// How stored texts are encoded: UTF-16 little-endian (2007 format on) or 8-bit code-page bytes.
enum class TextForm { kUtf16, kCodePage };

// A text as a reader hands it over for writing: its stored bytes (`wide`: UTF-16LE although the
// drawing's texts are code-page bytes) and what it is.
struct StoredText {
  std::string_view bytes;
  bool wide = false;
  ItemFacts facts;
};

class TextWriter {
 public:
  // Prepares the separator (flag 0x2000000) and chooses the diameter sign for the target charset,
  // once per call. OK or 3000.
  Status init(const ExtractOptions* options);
  // How the drawing stores its texts, once its version and code page are known: UTF-16LE, or 8-bit
  // text of `page`.
  void set_text_form(TextForm form, const CodePage& page);
  // The code unit written for the diameter sign: the first of its fallbacks the target holds.
  uint16_t diameter_sign() const { return diameter_; }
  // The next conversion is the first of the output (it may carry a byte-order mark).
  void restart() { started_ = false; }
  // Converts and writes one stored text. OK, 24, 3000 or 3005 (after writing the part that fits).
  // `force_utf16`: this text is UTF-16LE although the drawing's texts are code-page bytes.
  // `facts`: what the text is; with a structured channel in the sink the text also goes there.
  Status write_text(const uint8_t* text, size_t length, OutputSink& sink, bool force_utf16 = false,
                    const ItemFacts* facts = nullptr);
  // The same for a reader's text; its facts go to the structured channel when the sink has one.
  Status write(const StoredText& text, OutputSink& sink) {
    return write_text(reinterpret_cast<const uint8_t*>(text.bytes.data()), text.bytes.size(), sink, text.wide,
                      sink.items != nullptr ? &text.facts : nullptr);
  }
  const std::vector<char>& separator() const { return separator_; }

 private:
  const ExtractOptions* options_ = nullptr;
  TextForm form_ = TextForm::kUtf16;
  const char* source_charset_ = "UTF-16LE";
  bool multibyte_ = false;
  bool started_ = false;
  uint16_t diameter_ = 0x2300;
  // Hands the converted text (converted_, without separator) and its facts to the sink's items.
  Status emit_item(OutputSink& sink, const ItemFacts& facts);
  // Converts a stored name or tag for the structured channel ("" when absent or unconvertible).
  void convert_name(const uint8_t* stored, size_t length, bool utf16, std::vector<char>& out);
  // Converts stored text (UTF-16LE or the drawing's page) with the converter kept for its form.
  Status convert(const uint8_t* text, size_t length, bool utf16, bool start_of_output, std::vector<char>& out);

  // One converter per source form, opened at its first text and kept for the call.
  KeptConverter wide_converter_;
  KeptConverter page_converter_;
  std::vector<char> separator_;
  std::vector<char> converted_;
  std::vector<char> tag_, block_, layout_;
  std::vector<char> model_name_;  // "Model" in the target charset, converted once
  bool model_name_ready_ = false;
};

// Writes bytes to the sink's file or stream; OK or 24.
Status write_bytes(OutputSink& sink, const char* data, size_t length);

}  // namespace vx::dwg
