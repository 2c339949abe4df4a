// Document properties of DWG drawings. "AC1018", "AC1021" and "AC1024" drawings keep a summary
// information block at the file offset stored at 0x20; "AC1015" drawings keep their dates among
// the header variables and their texts in a summary block of their own.
#include "dwg/properties/properties.h"

#include <cstring>

#include "common/property_slots.h"
#include "dwg/properties/properties_text.h"
#include "dwg/sources.h"

namespace vx::dwg {

namespace {

constexpr int64_t kSummaryPointer = 0x20;
constexpr uint32_t kSummaryMinimumOffset = 120;
constexpr size_t kMaxUtf16TextBytes = 257;
constexpr size_t kMax8BitTextBytes = 256;
constexpr size_t kTextField = 1028;
constexpr size_t kTimeField = 256;

// Sequential little-endian reads from the source; a short read is remembered.
class Reader {
 public:
  Reader(Source& source, int64_t offset) : source_(source), offset_(offset) {}
  bool bytes(void* out, size_t n) {
    if (n == 0) return true;
    if (source_.read_at(offset_, out, n) != n) return false;
    offset_ += static_cast<int64_t>(n);
    return true;
  }
  bool u16(uint32_t& value) {
    uint8_t b[2];
    if (!bytes(b, 2)) return false;
    value = b[0] | (uint32_t{b[1]} << 8);
    return true;
  }
  bool u32(uint32_t& value) {
    uint8_t b[4];
    if (!bytes(b, 4)) return false;
    value = b[0] | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    return true;
  }

 private:
  Source& source_;
  int64_t offset_;
};

struct SummaryText {
  bool utf16;
  const char* charset;
  bool multibyte;
};

// Reads one text of the summary block; with `out`, converts it to the caller's charset there.
Status read_text(Reader& reader, const SummaryText& kind, const ExtractOptions* options, std::string* out) {
  uint32_t count = 0;
  if (!reader.u16(count)) return OVK_ERR_CANT_READ;
  const size_t length = kind.utf16 ? 2 * size_t{count} : count;
  if (length > (kind.utf16 ? kMaxUtf16TextBytes : kMax8BitTextBytes)) return OVK_ERR_NO_TEXT;
  uint8_t bytes[kMaxUtf16TextBytes + 1];
  if (!reader.bytes(bytes, length)) return OVK_ERR_CANT_READ;
  if (out == nullptr) return OVK_OK;
  // The stored count includes the terminator; it is not part of the text.
  size_t used = length;
  if (kind.utf16) {
    while (used >= 2 && bytes[used - 2] == 0 && bytes[used - 1] == 0) used -= 2;
  } else {
    while (used >= 1 && bytes[used - 1] == 0) used -= 1;
  }
  if (properties::convert(kind.charset, kind.multibyte, bytes, used, options, *out).failed()) return OVK_ERR_OTHER;
  return OVK_OK;
}

// The custom properties after the dates: a 16-bit count, then a name and a value text for each.
// Every pair is read (its failures count), the first ones are kept while the record has room.
Status read_custom_properties(Reader& reader, const SummaryText& kind, const ExtractOptions* options,
                              PropertyRecord* record) {
  uint32_t count = 0;
  if (!reader.u16(count)) return OVK_ERR_CANT_READ;
  CustomPropertySlots slots(*record);
  const bool utf8 = is_utf8_charset(options->target_charset, sizeof options->target_charset);
  std::string name, value;
  for (uint32_t i = 0; i < count; ++i) {
    const bool keep = slots.size() < kCustomPropertyCapacity;
    if (Status s = read_text(reader, kind, options, keep ? &name : nullptr); s.failed()) return s;
    if (Status s = read_text(reader, kind, options, keep ? &value : nullptr); s.failed()) return s;
    if (keep) slots.add(name, value, utf8);
  }
  return OVK_OK;
}

Status read_summary(Source& source, bool utf16, const ExtractOptions* options, const SourceInfo* info,
                    PropertyRecord* record) {
  Reader head(source, kSummaryPointer);
  uint32_t offset = 0;
  if (!head.u32(offset)) return OVK_ERR_CANT_READ;
  if (offset < kSummaryMinimumOffset) return OVK_ERR_NO_TEXT;

  SummaryText kind{utf16, "UTF-16", false};
  if (!utf16) {
    const CodePage& page = header_code_page(source, info ? info->language_code : 0);
    kind.charset = page.charset;
    kind.multibyte = page.multibyte();
  }

  Reader reader(source, offset);
  std::string converted;
  char* const fields[] = {record->title,    record->subject, record->author, record->keywords,
                          record->comments, record->manager};
  const bool utf8 = is_utf8_charset(options->target_charset, sizeof options->target_charset);
  for (char* field : fields) {
    if (Status s = read_text(reader, kind, options, &converted); s.failed()) return s;
    properties::store(converted, field, kTextField, utf8);
  }
  if (Status s = read_text(reader, kind, options, &converted); s.failed()) return s;
  put_property_text(converted, record->revision, sizeof record->revision, utf8);
  if (Status s = read_text(reader, kind, options, nullptr); s.failed()) return s;  // hyperlink base

  // The editing time, then the creation and update dates in universal time, as the header keeps them.
  uint32_t days = 0, ms = 0;
  if (!reader.u32(days) || !reader.u32(ms)) return OVK_ERR_CANT_READ;
  if (Status s = store_dwg_time_text(format_dwg_editing_time(days, ms), options, record->editing_time, kTimeField);
      s.failed())
    return s;
  if (!reader.u32(days) || !reader.u32(ms)) return OVK_ERR_CANT_READ;
  if (Status s = store_dwg_time_text(format_dwg_date(days, ms), options, record->created, kTimeField); s.failed())
    return s;
  if (!reader.u32(days) || !reader.u32(ms)) return OVK_ERR_CANT_READ;
  if (Status s = store_dwg_time_text(format_dwg_date(days, ms), options,
                                     record->texts_15444[OVK_PROP_MODIFIED_INDEX], kTimeField);
      s.failed())
    return s;
  return read_custom_properties(reader, kind, options, record);
}

void log_line(const PropertyLog& log, const char* text) {
  if (log.log != 0 && (log.flags & OVK_FLAG_LOG) != 0) OvkLogWrite(log.flags, log.log, text, 0);
}

}  // namespace

Status read_dwg_properties(Source& source, const ExtractOptions* options, const SourceInfo* info,
                           PropertyRecord* record, const DwgVariant& variant, PropertyLog log) {
  if (record == nullptr || options == nullptr) return OVK_ERR_OTHER;
  log_line(log, (std::string(variant.name) + " Begin Extracting Property \r\n").c_str());
  std::memset(record, 0, sizeof *record);

  uint8_t first[7];
  if (source.read_at(0, first, sizeof first) != sizeof first) return OVK_ERR_CANT_READ;
  const VersionRow* row = dwg_version_of(first);
  if (row == nullptr || (row->property_plugins & variant.plugins) == 0) return OVK_ERR_UNSUPPORTED_VERSION;

  Status read;
  switch (row->properties) {
    case PropertyLayout::kR2000Header: read = properties::read_r2000_properties(source, options, info, record); break;
    case PropertyLayout::kSummary8Bit: read = read_summary(source, false, options, info, record); break;
    case PropertyLayout::kSummaryUtf16: read = read_summary(source, true, options, info, record); break;
    case PropertyLayout::kR13Header: return OVK_ERR_UNSUPPORTED_VERSION;  // the R13/R14 reader's own
  }
  if (read.failed()) return read;
  log_line(log, (std::string(variant.name) + " Completed Extracting Property\r\n").c_str());
  return OVK_OK;
}

}  // namespace vx::dwg
