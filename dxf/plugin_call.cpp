// The call flow of the DXF plug-ins: log, source and output are opened, the
// drawing is read and its text written, and everything is closed again on every path. A failed or
// empty output file does not survive the call.
#include <cstring>
#include <optional>
#include <new>
#include <string>

#include "common/contract.h"
#include "common/ovkbase.h"
#include "dxf/ascii_reader.h"
#include "dxf/binary_reader.h"
#include "dxf/code_page_scan.h"
#include "dxf/code_mark.h"
#include "dxf/embedded_ole.h"
#include "dxf/output_stage.h"
#include "dxf/pair_tee.h"
#include "dxf/plugin_entry.h"
#include "dxf/properties.h"
#include "dxf/section_walk.h"
#include "dxf/text_channel.h"

namespace vx::dxf {
namespace {

struct TextCall {
  const DxfVariant& variant;
  const char* source_path;
  const char* output_path;  // null in stream requests
  OvkOutStream* stream;     // null in file requests
  const ExtractOptions* options;
  const SourceInfo* info;
  ErrCallback callback;
  const EmbedHost* host;               // where embedded documents go
  const OvkItemSink* items = nullptr;  // the structured channel, when asked for
  PropertyRecord* properties = nullptr;  // filled from the same reading, when asked for
  int* property_code = nullptr;          // with `properties`: their code
};

class Log {
 public:
  Log(uint32_t flags, const char* path) : flags_(flags) {
    char name[OVK_PATH_MAX] = {};
    if ((flags & OVK_FLAG_LOG) && path != nullptr && OvkLogName(path, "dxf", name) == 0) log_ = OvkLogOpen(flags, name);
  }
  ~Log() {
    if (log_ != 0) OvkLogClose(flags_, log_);
  }
  void write(const char* text) const {
    if (log_ != 0) OvkLogWrite(flags_, log_, text, 0);
  }
  void start(const DxfVariant& variant, const char* function) const {
    if (log_ == 0) return;
    std::string line = std::string("\nLib ") + variant.log_name + " export function:" + function + " start!";
    write(line.c_str());
  }
  OvkLog handle() const { return log_; }

 private:
  uint32_t flags_;
  OvkLog log_ = 0;
};

// Closes a file, logging the outcome; a failure sets 3000 unless a code is already set.
void close_logged(OvkFile*& file, const Log& log, const char* closed, const char* failed, int& code) {
  if (file == nullptr) return;
  if (OvkFileClose(file) == 0) {
    log.write(closed);
  } else {
    log.write(failed);
    if (code == OVK_OK) code = OVK_ERR_OTHER;
  }
  file = nullptr;
}

// Drawings of 2007 and later store their strings in UTF-8; the engine marks them.
bool utf8_drawing(const SourceInfo* info) { return info->utf8_mark == OVK_UTF8_MARK; }

// Where the drawing's groups start: after the sentinel of a binary drawing.
FileCursor start_of_groups(const DxfVariant& variant, OvkFile* source) {
  return FileCursor{source, variant.binary ? static_cast<int64_t>(kBinarySentinelSize) : 0};
}

// The page of the drawing's 8-bit text: the one its header declares, else that of the caller's
// language.
const CodePage& find_code_page(const DxfVariant& variant, OvkFile* source, const SourceInfo* info) {
  FileCursor cursor = start_of_groups(variant, source);
  const CodePage* declared = scan_declared_code_page(AsciiReader::read_file, &cursor, variant.binary);
  return drawing_code_page(declared, info->language_code);
}

int read_and_write(const TextCall& call, OvkFile* source, OvkFile* output, TextChannel& channel, const Log& log) {
  const DxfVariant& v = call.variant;
  // The two-byte character rules follow the page of the drawing's text.
  const uint16_t language = channel.code_page().language;
  const bool utf8 = utf8_drawing(call.info);

  OleTarget target;
  target.options = call.options;
  target.callback = call.callback;
  target.output = output;
  target.stream = call.stream;
  target.output_path = call.output_path;
  target.log = log.handle();
  target.channel = &channel;
  target.host = call.host;
  OleCollector ole(target, !v.binary);

  WalkRules rules;
  rules.ascii = !v.binary;
  rules.newer_rules = v.newer_rules;
  // UTF-8 text never hides ASCII bytes inside a character, so it is walked byte by byte.
  rules.clean.rule = utf8 ? ByteRule::single : byte_rule_for(language);
  rules.clean.big_font_escapes = v.newer_rules;
  rules.clean.diameter = kDiameterSign;
  rules.items = call.items != nullptr;
  TextWalker walker(rules, channel, ole);

  // The properties, when asked for, are read from the same pairs by a walker of their own with a
  // channel of its own (its conversions are no output).
  std::optional<TextChannel> property_channel;
  std::optional<PropertyWalker> property_walker;
  std::optional<PairTee> tee;
  if (call.properties != nullptr) {
    property_channel.emplace(call.options, call.info->language_code, utf8);
    property_channel->mark_started();
    property_channel->set_code_page(channel.code_page());
    property_walker.emplace(v, call.info->language_code, *property_channel, *call.properties);
    tee.emplace(walker, *property_walker, !v.binary);
  }
  PairSink& sink = tee ? static_cast<PairSink&>(*tee) : static_cast<PairSink&>(walker);

  int code;
  FileCursor cursor = start_of_groups(v, source);
  if (v.binary) {
    BinaryReader reader(AsciiReader::read_file, &cursor);
    code = reader.run(sink);
  } else {
    AsciiReaderOptions options;
    options.rule = v.newer_rules || utf8 ? ByteRule::both_high : byte_rule_for(language);
    options.flags = call.options->flags;
    options.log = log.handle();
    options.log_row_numbers = v.log_row_numbers;
    AsciiReader reader(AsciiReader::read_file, &cursor, options);
    code = reader.run(sink);
  }
  if (tee) *call.property_code = tee->second_code() != OVK_OK ? tee->second_code() : code;
  // A drawing that ends before its end marker, or whose structure breaks, is damaged; the texts
  // read up to there still go out (a stream's reader gets them as the partial text, a file request
  // removes its output), and the call ends with 3002.
  if (code == OVK_OK && !walker.complete()) code = OVK_ERR_INVALID_DRAWING;
  if (code != OVK_OK && code != OVK_ERR_INVALID_DRAWING) return code;

  OutputRules out;
  out.newer_rules = v.newer_rules;
  out.items = call.items != nullptr;
  out.rule = rules.clean.rule;
  out.has_size_limit = (call.options->flags & OVK_FLAG_SIZE_LIMIT) != 0;
  out.include_hidden = (call.options->flags & OVK_FLAG_INCLUDE_HIDDEN) != 0;
  out.size_limit = call.options->size_limit;
  std::vector<uint32_t> order = select_and_order(walker.collection(), out);
  const int written = write_texts(walker.collection(), order, out, channel, call.items);
  return written != OVK_OK ? written : code;
}

int run_text_call(const TextCall& call) {
  const ExtractOptions* o = call.options;
  const bool file_request = call.stream == nullptr;
  Log log(o->flags, file_request ? call.output_path : call.source_path);
  log.start(call.variant, "GETTEXT()");

  int code = OVK_OK;
  if (call.properties != nullptr) {
    std::memset(call.properties, 0, sizeof *call.properties);
    *call.property_code = OVK_ERR_OTHER;
  }
  OvkFile* source = OvkFileOpen(call.source_path, "rb");
  if (source == nullptr) {
    code = OVK_ERR_CANT_OPEN;
  } else {
    log.write("\nopened Appfile!");
  }
  OvkFile* output = nullptr;
  if (code == OVK_OK && file_request) {
    output = OvkFileOpen(call.output_path, "wb+");
    if (output == nullptr) code = OVK_ERR_CANT_CREATE;
    else log.write("\nopened Txtfile!");
  }
  TextChannel channel(o, call.info->language_code, utf8_drawing(call.info));
  if (file_request) channel.set_file(output);
  else channel.set_stream(call.stream);
  if (code == OVK_OK) {
    try {
      channel.set_code_page(find_code_page(call.variant, source, call.info));
      code = read_and_write(call, source, output, channel, log);
    } catch (const std::bad_alloc&) {
      code = OVK_ERR_NO_MEMORY;
    } catch (...) {
      code = OVK_ERR_OTHER;
    }
  }

  const bool had_output = output != nullptr;
  close_logged(output, log, "\nclosed Txtfile!", "\ncan't close Txtfile!", code);
  close_logged(source, log, "\nclosed Appfile!", "\ncan't close Appfile!", code);

  const bool wrote = channel.written() > 0;
  if (had_output && ((code != OVK_OK && code != OVK_ERR_LENGTH_OVER) || !wrote)) OvkFileDelete(call.output_path);
  if (code == OVK_OK) {
    if (!wrote) code = OVK_ERR_NO_TEXT;
    else log.write("\nGETTEXT() operate successful!");
  }
  return code;
}

}  // namespace

int get_text_to_file(const DxfVariant& variant, const char* source, const char* output, const ExtractOptions* options,
                     const SourceInfo* info, ErrCallback callback, const EmbedHost* host) noexcept {
  return run_text_call(TextCall{variant, source, output, nullptr, options, info, callback, host});
}

int get_text_to_stream(const DxfVariant& variant, const char* source, OvkOutStream* stream,
                       const ExtractOptions* options, const SourceInfo* info, ErrCallback callback,
                       const EmbedHost* host) noexcept {
  return run_text_call(TextCall{variant, source, nullptr, stream, options, info, callback, host});
}

int get_text_items(const DxfVariant& variant, const char* source, OvkOutStream* stream, const OvkItemSink* items,
                   const ExtractOptions* options, const SourceInfo* info, ErrCallback callback,
                   const EmbedHost* host) noexcept {
  return run_text_call(TextCall{variant, source, nullptr, stream, options, info, callback, host, items});
}

int get_text_items_and_property(const DxfVariant& variant, const char* source, OvkOutStream* stream,
                                const OvkItemSink* items, const ExtractOptions* options, const SourceInfo* info,
                                ErrCallback callback, const EmbedHost* host, PropertyRecord* record,
                                int* property_code) noexcept {
  TextCall call{variant, source, nullptr, stream, options, info, callback, host, items};
  call.properties = record;
  call.property_code = property_code;
  return run_text_call(call);
}

int get_property(const DxfVariant& variant, const char* source_path, const ExtractOptions* options,
                 PropertyRecord* record, const SourceInfo* info) noexcept {
  std::memset(record, 0, sizeof *record);
  Log log(options->flags, source_path);
  log.start(variant, "GETTEXT()");
  OvkFile* source = OvkFileOpen(source_path, "rb");
  if (source == nullptr) return OVK_ERR_CANT_OPEN;
  log.write("\nopened Appfile!");
  int code = OVK_OK;
  try {
    TextChannel channel(options, info->language_code, utf8_drawing(info));
    channel.mark_started();
    channel.set_code_page(find_code_page(variant, source, info));
    PropertyWalker walker(variant, info->language_code, channel, *record);
    FileCursor cursor = start_of_groups(variant, source);
    if (variant.binary) {
      BinaryReader reader(AsciiReader::read_file, &cursor);
      code = reader.run(walker);
    } else {
      AsciiReaderOptions ro;
      ro.rule = variant.newer_rules || utf8_drawing(info) ? ByteRule::both_high
                                                          : byte_rule_for(channel.code_page().language);
      ro.flags = options->flags;
      ro.log = log.handle();
      ro.log_row_numbers = variant.log_row_numbers;
      AsciiReader reader(AsciiReader::read_file, &cursor, ro);
      code = reader.run(walker);
    }
  } catch (const std::bad_alloc&) {
    code = OVK_ERR_NO_MEMORY;
  } catch (...) {
    code = OVK_ERR_OTHER;
  }
  close_logged(source, log, "\nclosed Appfile!", "\ncan't close Appfile!", code);
  if (code == OVK_OK) log.write("\nGETPROPERTY() operate successful!");
  return code;
}

}  // namespace vx::dxf
