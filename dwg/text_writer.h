#pragma once
// Converts stored drawing texts to the caller's charset and writes them to the output file or the
// caller's stream, with the optional separator, the size limit and the running byte count.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/code_page.h"
#include "common/contract.h"
#include "common/ovkbase.h"

namespace vx::dwg {

// Where text goes and how much has gone there. `written` counts every byte of this output, the text
// of embedded objects included; `carried_in` is the count an EmbedContext brought into the call.
struct OutputSink {
  OvkFile* file = nullptr;
  OvkOutStream* stream = nullptr;
  int64_t written = 0;
  int64_t carried_in = 0;
};

// How stored texts are encoded: UTF-16 little-endian (2007 format on) or 8-bit code-page bytes.
enum class TextForm { kUtf16, kCodePage };


// Runs the runtime's converter once: `length` bytes of `text` from source_charset to the target
// charset of the options. The result is left in `out`. 0 or 3000.
int convert_text(const ExtractOptions* options, const uint8_t* text, size_t length, const char* source_charset,
                 bool multibyte, bool start_of_output, std::vector<char>& out);

class TextWriter {
 public:
  // Prepares the separator (flag 0x2000000) and chooses the diameter sign for the target charset.
  // `page`: the page of 8-bit drawing text. 0 or 3000.
  int init(const ExtractOptions* options, TextForm form, const CodePage& page);
  // The page of 8-bit drawing text, once the drawing has told it.
  void set_code_page(const CodePage& page);
  // The code unit written for the diameter sign: the first of its fallbacks the target holds.
  uint16_t diameter_sign() const { return diameter_; }
  // The next conversion is the first of the output (it may carry a byte-order mark).
  void restart() { started_ = false; }
  // Converts and writes one stored text. 0, 24, 3000 or 3005 (after writing the part that fits).
  // `force_utf16`: this text is UTF-16LE although the drawing's texts are code-page bytes.
  int write_text(const uint8_t* text, size_t length, OutputSink& sink, bool force_utf16 = false);
  const std::vector<char>& separator() const { return separator_; }

 private:
  const ExtractOptions* options_ = nullptr;
  TextForm form_ = TextForm::kUtf16;
  const char* source_charset_ = "UTF-16LE";
  bool multibyte_ = false;
  bool started_ = false;
  uint16_t diameter_ = 0x2300;
  std::vector<char> separator_;
  std::vector<char> converted_;
};

// Writes bytes to the sink's file or stream; 0 or 24.
int write_bytes(OutputSink& sink, const char* data, size_t length);

}  // namespace vx::dwg
