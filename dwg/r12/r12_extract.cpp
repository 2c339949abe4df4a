/*
 * Reads a pre-R13 drawing and either writes its texts or fills its date properties. Both entry
 * points go through load, which checks the six-byte version mark, loads the drawing and reads its
 * header. extract_r12 takes the code page from the header, builds a cleaning closure that reuses
 * one scratch buffer, and passes each text to the writer through extract_r12_text.
 * read_r12_properties zeroes the record, then fills the creation, update and editing times when
 * the header has dates.
 */
#include "dwg/r12/r12_extract.h"

#include <cstring>
#include <string>
#include <vector>

#include "dwg/properties/properties.h"
#include "dwg/r12/r12_reader.h"
#include "dwg/text/text_clean.h"

namespace vx::dwg::r12 {
namespace {

// Capacity passed for each time text of the property record.
constexpr size_t kTimeField = 256;

// The version check runs before the drawing is loaded, so a file of another version returns the
// unsupported-version status; fewer than six readable bytes is a read failure.
Status load(Source& source, std::vector<uint8_t>& file, Header& header) {
  uint8_t first[6] = {};
  if (source.read_at(0, first, sizeof first) != sizeof first) return OVK_ERR_CANT_READ;
  if (!find_version(first)) return OVK_ERR_UNSUPPORTED_VERSION;
  if (Status s = load_drawing(source, file); s.failed()) return s;
  return read_header(file, header);
}

}  // namespace

Status extract_r12(DwgContext& ctx) {
  std::vector<uint8_t> file;
  Header header;
  if (Status s = load(*ctx.source, file, header); s.failed()) return s;

  // The drawing's own code page wins over the language the caller named. This layout keeps the
  // page index in its header, not at the byte where later files keep it.
  ctx.code_page = &drawing_code_page(code_page_of_dwg_index(header.code_page), ctx.language);
  ctx.language = ctx.code_page->language;
  ctx.writer.set_text_form(TextForm::kCodePage, *ctx.code_page);
  TextCleaner cleaner = ctx.text_cleaner();
  cleaner.form = TextForm::kCodePage;
  std::vector<uint8_t> scratch;
  // Attribute and definition values are cleaned in attribute mode, every other role as plain text;
  // the cleaner works on the scratch copy, and the result is copied back out.
  auto clean = [&](std::string_view raw, TextRole role, std::string& out, bool& wide) {
    scratch.assign(raw.begin(), raw.end());
    const bool attribute = role == TextRole::attribute_value || role == TextRole::definition_value;
    const TextMode mode = attribute ? TextMode::kAttribute : TextMode::kText;
    const Status cleaned = cleaner.clean(scratch, mode, false, &wide);
    out.assign(scratch.begin(), scratch.end());
    return cleaned;
  };

  ctx.writer.restart();
  ctx.log_text("Start Write Text File\n");
  const bool include_hidden = (ctx.flags & OVK_FLAG_INCLUDE_HIDDEN) != 0;
  const Status written = extract_r12_text(
      file, header, clean, [&](const StoredText& text) { return ctx.writer.write(text, ctx.sink); }, include_hidden);
  if (written.failed()) return written;
  ctx.log_text("Write Text File Completed \n");
  ctx.log_text("GetDwgText Completed!\n");
  return OVK_OK;
}

Status read_r12_properties(Source& source, const ExtractOptions* options, const SourceInfo* /*info*/,
                           PropertyRecord* record, OvkLog log) {
  const uint32_t flags = options->flags;
  const bool logging = (flags & OVK_FLAG_LOG) && log > 0;
  if (logging) OvkLogWrite(flags, log, "OvkDwg12 Begin Extracting Property\r\n", 0);
  // Zeroed first, so the fields stay empty when loading fails or the header has no dates.
  std::memset(record, 0, sizeof *record);
  std::vector<uint8_t> file;
  Header header;
  Status s = load(source, file, header);
  // The dates are (day, ms) pairs: creation, update, then total editing time. Each store runs only
  // after the previous one succeeds, so the first failure is returned.
  if (s.ok() && header.has_dates) {
    const uint32_t* d = header.dates;
    s = store_dwg_time_text(format_dwg_date(d[0], d[1]), options, record->created, kTimeField);
    if (s.ok())
      s = store_dwg_time_text(format_dwg_date(d[2], d[3]), options, record->texts_15444[OVK_PROP_MODIFIED_INDEX],
                              kTimeField);
    if (s.ok()) s = store_dwg_time_text(format_dwg_editing_time(d[4], d[5]), options, record->editing_time, kTimeField);
  }
  if (s.ok() && logging) OvkLogWrite(flags, log, "OvkDwg12 Completed Extracting Property\r\n", 0);
  return s;
}

}  // namespace vx::dwg::r12
