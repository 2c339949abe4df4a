#pragma once
// The output channel of the DXF plug-ins: every byte that reaches the output passes here. It
// converts a unit of drawing text from the drawing's charset to the target charset of the options,
// enforces the size limit, counts the bytes and writes them to the output file or stream.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/code_page.h"
#include "common/contract.h"
#include "common/ovkbase.h"

namespace vx::dxf {

enum class SourceForm : uint8_t {
  drawing,     // bytes in the drawing's charset
  code_units,  // UTF-16 code units in host order
  plain,       // ASCII text of the channel itself (line breaks, separators), in the language's page
};

// Receives the converted bytes of captured text (TextChannel::capture).
class CaptureSink {
 public:
  virtual ~CaptureSink() = default;
  virtual void captured(uint64_t owner, const char* data, size_t length) = 0;
};

class TextChannel {
 public:
  static constexpr uint64_t kNoOwner = UINT64_MAX;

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

  // While a sink is set, the converted bytes of what is emitted for an owner (capture_owner) also go
  // to the sink, with that owner; what is emitted with kNoOwner is only written. Each emitted unit
  // is converted as a unit of its own, as it would be alone; where the channel batches, the units
  // wait in the batch as pieces, are converted in one run of the converter (OvkConvRunPieces) and
  // reach the sink and the output when the batch is flushed.
  void capture(CaptureSink* sink) { capture_ = sink; }
  void capture_owner(uint64_t owner) { owner_ = owner; }
  // The first owner whose bytes wait in the batch, kNoOwner when none wait: the captured texts of
  // the owners before it are complete.
  uint64_t waiting_owner() const { return first_waiting_owner_; }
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
  // Adds a unit to the batch as a piece of its own (captured texts).
  int add_piece(std::string_view bytes, SourceForm form);
  // Looks up the drawing's charset code and form for the page in use.
  void note_drawing_charset();
  // Prepares drawing text into the end of pending_.
  void prepare_drawing_text(std::string_view bytes);
  int flush_pieces(const char* from, uint32_t multibyte);
  // Opens `converter` from `from` to the target, with the start-of-output mark on the first
  // conversion of the call.
  bool open_converter(OvkConverter& converter, const char* from, uint32_t multibyte);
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
  CaptureSink* capture_ = nullptr;
  uint64_t owner_ = kNoOwner;
  // The pieces waiting in pending_ (captured texts): where each ends, whose it is, where its
  // converted bytes end.
  std::vector<int32_t> piece_ends_;
  std::vector<uint64_t> piece_owners_;
  std::vector<int32_t> output_ends_;
  uint64_t first_waiting_owner_ = kNoOwner;
};

}  // namespace vx::dxf
