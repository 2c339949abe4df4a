#pragma once
// The state of one DWG extraction call, in two parts: the call's own and the object pass's.
// Everything here belongs to the call and is released when it ends; nothing is shared between calls.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/code_page.h"
#include "common/contract.h"
#include "common/embed_host.h"
#include "common/ovkbase.h"
#include "dwg/base/file_locators.h"
#include "dwg/objects/bit_cursor.h"
#include "dwg/objects/class_scan.h"
#include "dwg/objects/records.h"
#include "dwg/base/section_images.h"
#include "dwg/base/source.h"
#include "dwg/text/text_clean.h"
#include "dwg/text/text_writer.h"
#include "dwg/variant.h"
#include "dwg/versions.h"

namespace vx::dwg {

// What belongs to the call: the request, the drawing's source and version, the output and its
// count, the log, the embedding level and its host, the text writer. Set up by the driver.
struct CallState {
  const DwgVariant* variant = nullptr;
  const ExtractOptions* options = nullptr;
  uint32_t flags = 0;
  uint16_t language = 0;
  // The page of the drawing's 8-bit text (R13 to 2004 formats): the file header's, else the
  // language's. Set when the extraction starts.
  const CodePage* code_page = nullptr;
  ErrCallback callback = nullptr;

  Source* source = nullptr;
  const VersionRow* format = nullptr;  // the drawing's row of the version table
  DwgVersion version = DwgVersion::kR2000;

  OutputSink sink;
  bool stream_mode = false;
  std::string output_path;
  EmbedContext* embed = nullptr;  // the caller's, or own_embed
  EmbedContext own_embed{};
  OvkLog log = 0;
  const EmbedHost* embed_host = nullptr;  // where embedded documents go (the plug-in's engine binding)
  int embedded_count = 0;
  TextWriter writer;
};

// What the object pass builds from the drawing and block resolution consumes: section images,
// locators, classes, object map, the collected tables, the object under decoding and its cursor.
// Released as a whole when the call ends.
struct ObjectPassState {
  SectionImages images;
  FileLocators locators;  // where the sections of a 2000-format drawing lie
  ClassScan classes;
  ObjectMap map;
  DrawingTables tables;

  std::vector<uint8_t> work;  // the object under decoding, with zeroed slack behind it
  // The buffers an object's text values are read and cleaned in, kept from object to object so
  // that reading a text allocates nothing once they have grown (see ObjectTexts).
  std::vector<uint8_t> text_values[8];
  BitCursor cursor;
};

// The state of one DWG extraction call. Everything here belongs to the call and is released when
// it ends; nothing is shared between calls.
struct DwgContext : CallState, ObjectPassState {
  void set_format(const VersionRow& row) {
    format = &row;
    version = row.version;
  }
  bool utf16() const { return format != nullptr && format->utf16_text; }
  const CodePage& text_page() const { return code_page != nullptr ? *code_page : code_page_of_language(language); }
  // A cleaner for the drawing's text values: their form, their page, the signs of the target.
  TextCleaner text_cleaner() const {
    TextCleaner c;
    c.form = utf16() ? TextForm::kUtf16 : TextForm::kCodePage;
    c.page = &text_page();
    c.language = c.page->language;
    c.diameter = writer.diameter_sign();
    c.multibyte_escapes = !r13_line(version);  // "\M+" escapes stay as written in R13/R14 text
    return c;
  }
  bool log_on() const { return (flags & OVK_FLAG_LOG) != 0 && log > 0; }
  void log_text(const char* text, int value = 0) const {
    if (log_on()) OvkLogWrite(flags, log, text, value);
  }
  // A log line of the extraction stages, ended as the plug-in ends them.
  void log_line(std::string_view text) const {
    if (!log_on()) return;
    std::string line(text);
    line += variant->log_line_end;
    OvkLogWrite(flags, log, line.c_str(), 0);
  }
  bool loop_guard() const { return (flags & OVK_FLAG_LOOP_GUARD) != 0; }
  // Releases what the object pass built.
  void end_object_pass() { static_cast<ObjectPassState&>(*this) = ObjectPassState{}; }
};

}  // namespace vx::dwg
