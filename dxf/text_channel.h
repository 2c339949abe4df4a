#pragma once
// The output channel of the DXF plug-ins: every byte that reaches the output passes here. It
// converts a unit of drawing text from the drawing's charset to the target charset of the options,
// enforces the size limit, counts the bytes and writes them to the output file or stream.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/code_page.h"
#include "common/contract.h"
#include "common/ovkbase.h"

namespace vx::dxf {

enum class SourceForm : uint8_t {
  drawing,     // bytes in the drawing's charset
  code_units,  // UTF-16 code units in host order
  plain,       // ASCII text of the channel itself (line breaks, separators), in the language's page
};

class TextChannel {
 public:
  // `language`: the LanguageCode of the request; the drawing's text is read in the page of that
  // language until set_code_page names the drawing's own page.
  TextChannel(const ExtractOptions* options, uint16_t language, bool utf8_source);

  // The page the drawing's 8-bit text is in (see common/code_page.h).
  void set_code_page(const CodePage& page) { page_ = &page; }
  const CodePage& code_page() const { return *page_; }
  // The charset the texts are converted to.
  const char* target_charset() const { return target_; }

  void set_file(OvkFile* file) { file_ = file; }
  void set_stream(OvkOutStream* stream) { stream_ = stream; }
  // Conversions that are not output (properties) never ask for a start-of-output mark.
  void mark_started() { started_ = true; }

  // Bytes written so far; texts still waiting in the batch (see flush) are not counted yet.
  int32_t written() const { return written_; }
  void set_written(int32_t written) { written_ = written; }

  int emit_line_break();
  int emit_separator();
  // Drawing text that may hold code marks (see code_mark.h); written run by run.
  int emit_text(std::string_view text);
  // Converts and writes the texts that wait in the batch. The emit calls gather consecutive
  // drawing texts, with the line breaks and separators between them, into one conversion and
  // one write; whoever emits must flush before the output is used or counted. 0, 24 or 3000.
  int flush();

  // While set, the converted bytes of everything emitted are also appended to `into` (null: stop).
  void capture(std::string* into) { capture_ = into; }
  // Converts a name or tag of the drawing to the target charset, never with a start-of-output mark;
  // 0 or 3000.
  int convert_name(std::string_view bytes, std::string& out);

  // Converts bytes to the target charset into `out`; 0 or 3000.
  int convert(std::string_view bytes, SourceForm form, std::string& out);
  // Converts between two named charsets, without start-of-output mark (code-page escapes).
  int convert_between(std::string_view bytes, const char* from, bool from_multibyte, const char* to,
                      std::string& out);

 private:
  int emit_converted(std::string_view bytes, SourceForm form);
  bool joins_batch(std::string_view bytes, SourceForm form) const;
  int add_to_batch(std::string_view bytes, SourceForm form);
  // Prepares and converts one unit into converted_; the converted length, or -1.
  int64_t convert_unit(std::string_view bytes, SourceForm form);
  // Converts `length` prepared bytes from `from` into converted_; the converted length, or -1.
  int64_t convert_prepared(const char* input, size_t length, const char* from, uint32_t multibyte);
  int write_out(const char* data, int32_t length);
  void source_charset(SourceForm form, char* name, uint32_t* multibyte) const;
  uint32_t encoding_form() const;
  uint16_t diameter_unit();

  const ExtractOptions* options_;
  const CodePage* page_;
  const CodePage* language_page_;
  bool utf8_source_;
  bool started_ = false;
  int32_t written_ = 0;
  OvkFile* file_ = nullptr;
  OvkOutStream* stream_ = nullptr;
  char target_[36] = {};
  uint16_t diameter_ = 0;  // the diameter sign chosen for the target charset, 0 until needed
  std::string input_;      // prepared input of one conversion
  std::string converted_;  // output of the last conversion; grows, never shrinks
  bool batching_ = false;  // texts may wait in pending_ (no size limit, a stateless target)
  std::string pending_;    // prepared drawing-charset bytes waiting for one conversion
  bool pending_ends_plain_ = true;  // the last bytes added were a line break or separator
  const CodePage* prepared_page_ = nullptr;  // the page drawing_code_ was looked up for
  int drawing_code_ = -1;                    // OvkCharsetCode of the drawing's charset
  uint32_t drawing_multibyte_ = 0;           // the drawing's charset has two-byte characters
  std::string* capture_ = nullptr;
};

}  // namespace vx::dxf
