// Properties of "AC1015" drawings: the dates among the header variables and the texts of the
// summary block whose position is stored at 0x6C.
#include <cstring>
#include <vector>

#include "dwg/bit_cursor.h"
#include "dwg/properties.h"
#include "dwg/properties_text.h"
#include "dwg/sources.h"

namespace vx::dwg::properties {

namespace {

constexpr int64_t kHeaderSeeker = 0x1A;
constexpr int64_t kSummaryBlockPointer = 0x6C;
constexpr uint32_t kNoSummaryBlock = 0xFFFFFFFF;
constexpr size_t kMarkerFirst = 11;
constexpr size_t kMarkerTries = 11;  // the first position and the ten after it
constexpr uint32_t kMarker = 15;
constexpr size_t kTextField = 1028;
constexpr size_t kTimeField = 256;

bool read_u32(Source& source, int64_t offset, uint32_t& value) {
  uint8_t b[4];
  if (source.read_at(offset, b, 4) != 4) return false;
  value = b[0] | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
  return true;
}

void skip_tv(BitCursor& cursor) { cursor.skip_bytes(cursor.read_bs()); }

// Walks the header variables up to the dates and stores creation, modification and editing time.
// The fixed walk of common menu-name lengths misplaces the dates of drawings whose menu name is
// longer; the published layout reads the name's real length.
int read_header_dates(Source& source, const ExtractOptions* options, PropertyRecord* record) {
  uint32_t seeker = 0;
  if (!read_u32(source, kHeaderSeeker, seeker)) return OVK_ERR_CANT_READ;
  const int64_t data_at = int64_t{seeker} + 16;
  uint32_t size = 0;
  if (!read_u32(source, data_at, size)) return OVK_ERR_CANT_READ;
  const int64_t file_size = source.size();
  if (file_size >= 0 && size > static_cast<uint64_t>(file_size)) return OVK_ERR_CANT_READ;
  std::vector<uint8_t> header;
  try {
    header.assign(size_t{size} + 8, 0);  // zero slack: reads past the end yield zero bits
  } catch (const std::bad_alloc&) {
    return OVK_ERR_NO_MEMORY;
  }
  if (size != 0 && source.read_at(data_at + 4, header.data(), size) != size) return OVK_ERR_CANT_READ;

  // The variables before the dates, in the published 2000-format order: four unit ratios and
  // names, two numbers, the current viewport handle, 20 flags, 27 short numbers, 21 doubles and
  // the menu name, whose length varies from drawing to drawing.
  BitCursor cursor(header.data(), header.size(), size);
  for (int i = 0; i < 4; ++i) cursor.skip_bd();
  for (int i = 0; i < 4; ++i) skip_tv(cursor);
  for (int i = 0; i < 2; ++i) cursor.skip_bl();
  cursor.skip_handle();
  for (int i = 0; i < 20; ++i) cursor.read_b();
  for (int i = 0; i < 27; ++i) cursor.skip_bs();
  for (int i = 0; i < 21; ++i) cursor.skip_bd();
  skip_tv(cursor);

  std::memset(record, 0, sizeof *record);
  uint32_t day = cursor.read_bl();
  uint32_t ms = cursor.read_bl();
  if (int rc = store_dwg_time_text(format_dwg_date(day, ms), options, record->created, kTimeField)) return rc;
  day = cursor.read_bl();
  ms = cursor.read_bl();
  if (int rc = store_dwg_time_text(format_dwg_date(day, ms), options,
                                   record->texts_15444[OVK_PROP_MODIFIED_INDEX], kTimeField))
    return rc;
  day = cursor.read_bl();
  ms = cursor.read_bl();
  return store_dwg_time_text(format_dwg_editing_time(day, ms), options, record->editing_time, kTimeField);
}

// The summary block: a 16-bit length and that many bytes, with the texts after a marker value 15.
int read_summary_block(Source& source, const ExtractOptions* options, const SourceInfo* info,
                       PropertyRecord* record) {
  uint32_t position = 0;
  if (!read_u32(source, kSummaryBlockPointer, position)) return OVK_ERR_CANT_READ;
  const int64_t file_size = source.size();
  // No block, or a position outside the file (some writers leave that field unset): nothing more.
  if (position == kNoSummaryBlock || (file_size >= 0 && int64_t{position} + 2 > file_size)) return OVK_OK;
  uint8_t length_bytes[2];
  if (source.read_at(position, length_bytes, 2) != 2) return OVK_ERR_CANT_READ;
  const size_t length = length_bytes[0] | (size_t{length_bytes[1]} << 8);
  std::vector<uint8_t> block(length);
  if (length != 0 && source.read_at(int64_t{position} + 2, block.data(), length) != length)
    return OVK_ERR_CANT_READ;

  auto u16_at = [&](size_t at, uint32_t& value) {
    if (at > block.size() || block.size() - at < 2) return false;
    value = block[at] | (uint32_t{block[at + 1]} << 8);
    return true;
  };
  size_t at = 0;
  bool found = false;
  for (size_t i = 0; i < kMarkerTries && !found; ++i) {
    uint32_t value = 0;
    if (u16_at(kMarkerFirst + i, value) && value == kMarker) {
      at = kMarkerFirst + i;
      found = true;
    }
  }
  if (!found) return OVK_ERR_OTHER;

  const CodePage& page = header_code_page(source, info ? info->language_code : 0);
  const char* charset = page.charset;
  const bool multibyte = page.multibyte();
  char* const fields[] = {record->title,    record->subject,  record->author,
                          record->comments, record->keywords, record->text_11304};
  at += 20;
  for (size_t i = 0; i < std::size(fields); ++i) {
    if (i != 0) at += 2;
    uint32_t n = 0;
    if (!u16_at(at, n)) return OVK_ERR_INVALID_DRAWING;
    at += 3;  // the length and one byte
    if (n > block.size() || at > block.size() - n) return OVK_ERR_INVALID_DRAWING;
    if (n != 0) {
      std::string converted;
      if (convert(charset, multibyte, block.data() + at, n, options, converted) != OVK_OK) return OVK_ERR_OTHER;
      store(converted, fields[i], kTextField);
    } else if (i + 1 == std::size(fields)) {
      break;
    }
    at += n;
  }
  return OVK_OK;
}

}  // namespace

int read_r2000_properties(Source& source, const ExtractOptions* options, const SourceInfo* info,
                          PropertyRecord* record) {
  if (int rc = read_header_dates(source, options, record); rc != OVK_OK) return rc;
  return read_summary_block(source, options, info, record);
}

}  // namespace vx::dwg::properties
