#include <cstring>
#include <vector>

#include "dwg/objects/bit_cursor.h"
#include "dwg/properties/properties.h"
#include "dwg/properties/properties_text.h"
#include "dwg/r14/r14_file.h"
#include "dwg/r14/r14_properties.h"

namespace vx::dwg::r14 {
namespace {

constexpr size_t kTimeField = 256;

void skip_tv(BitCursor& c) {
  uint32_t n = c.read_bs();
  c.skip_bytes(n);
}

// The header variables up to the three dates: creation and last update (in the local time of the
// machine that saved the drawing: the format keeps no universal time) and total editing time.
Status read_dates(Source& source, uint32_t dates[6]) {
  const Result<FileLocators> found = read_locators(source);
  if (!found.ok()) return OVK_ERR_INVALID_DRAWING;
  const FileLocators& loc = found.value();
  const int64_t start = static_cast<int64_t>(loc.header_seeker) + 16;  // after the start sentinel
  uint8_t size_bytes[4];
  if (source.read_at(start, size_bytes, 4) != 4) return OVK_ERR_INVALID_DRAWING;
  uint32_t size = static_cast<uint32_t>(size_bytes[0]) | (static_cast<uint32_t>(size_bytes[1]) << 8) |
                  (static_cast<uint32_t>(size_bytes[2]) << 16) | (static_cast<uint32_t>(size_bytes[3]) << 24);
  const int64_t file_size = source.size();
  if (file_size >= 0 && static_cast<uint64_t>(start) + 4 + size > static_cast<uint64_t>(file_size)) return OVK_ERR_INVALID_DRAWING;
  std::vector<uint8_t> data(static_cast<size_t>(size) + 8, 0);
  if (source.read_at(start + 4, data.data(), size) != size) return OVK_ERR_INVALID_DRAWING;
  BitCursor c(data.data(), data.size(), size);
  for (int i = 0; i < 4; ++i) c.skip_bd();
  for (int i = 0; i < 4; ++i) skip_tv(c);
  c.skip_bl();
  c.skip_bl();
  c.skip_bs();
  c.skip_handle();               // current viewport
  for (int i = 0; i < 26; ++i) c.read_b();  // drawing mode switches
  for (int i = 0; i < 31; ++i) c.skip_bs();
  for (int i = 0; i < 21; ++i) c.skip_bd();
  skip_tv(c);  // menu name
  for (int i = 0; i < 6; ++i) dates[i] = c.read_bl();
  if (c.consumed() > size) return OVK_ERR_INVALID_DRAWING;  // the dates lie beyond the section
  return OVK_OK;
}

}  // namespace

Status read_r14_properties(Source& source, const ExtractOptions* options, const SourceInfo* info,
                           PropertyRecord* record, OvkLog log) {
  const uint32_t flags = options->flags;
  if ((flags & OVK_FLAG_LOG) && log > 0) OvkLogWrite(flags, log, "OvkDwg14 Begin Extracting Property\r\n", 0);
  std::memset(record, 0, sizeof *record);
  uint32_t d[6] = {};
  Status s = read_dates(source, d);
  if (s.ok()) s = store_dwg_time_text(format_dwg_date(d[0], d[1]), options, record->created, kTimeField);
  if (s.ok())
    s = store_dwg_time_text(format_dwg_date(d[2], d[3]), options, record->texts_15444[OVK_PROP_MODIFIED_INDEX],
                            kTimeField);
  if (s.ok()) s = store_dwg_time_text(format_dwg_editing_time(d[4], d[5]), options, record->editing_time, kTimeField);
  // The summary texts, revision number and custom properties, when the drawing has a summary record.
  if (s.ok()) s = properties::read_summary_record(source, options, info, record, false);
  if (s.ok() && (flags & OVK_FLAG_LOG) && log > 0)
    OvkLogWrite(flags, log, "OvkDwg14 Completed Extracting Property\r\n", 0);
  return s;
}

}  // namespace vx::dwg::r14
