// Properties of "AC1015" drawings: the dates among the header variables and the texts of the
// summary record, whose position is stored at 0x6C or, where that field is unset, found through
// the object map.
#include <cstring>
#include <span>
#include <vector>

#include "common/property_slots.h"
#include "dwg/objects/bit_cursor.h"
#include "dwg/properties/properties.h"
#include "dwg/properties/properties_text.h"
#include "dwg/sources.h"
#include "dwg/properties/summary_record.h"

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
Status read_header_dates(Source& source, const ExtractOptions* options, PropertyRecord* record) {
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

  // From the 2000 format on the header keeps its dates in universal time only.
  std::memset(record, 0, sizeof *record);
  uint32_t day = cursor.read_bl();
  uint32_t ms = cursor.read_bl();
  if (Status s = store_dwg_time_text(format_dwg_date(day, ms), options, record->created, kTimeField); s.failed())
    return s;
  day = cursor.read_bl();
  ms = cursor.read_bl();
  if (Status s = store_dwg_time_text(format_dwg_date(day, ms), options,
                                     record->texts_15444[OVK_PROP_MODIFIED_INDEX], kTimeField);
      s.failed())
    return s;
  day = cursor.read_bl();
  ms = cursor.read_bl();
  return store_dwg_time_text(format_dwg_editing_time(day, ms), options, record->editing_time, kTimeField);
}

// How the texts of the record are converted.
struct XrecordText {
  const char* charset;
  bool multibyte;
  const ExtractOptions* options;
  bool utf8_target;
};

// The record's items after the cookie, each a 16-bit group code and a value: texts (codes 1 to
// 9 and 300 to 309) are a 16-bit length, one byte and the text; numbers have the size their code
// gives. Codes 2, 3, 4, 6, 7 and 8 are the summary texts, 9 the revision number, 300 to 309 custom
// properties as "name=value". An item of another kind ends the walk; a text that runs past the
// record is damage (3002, with what was read so far kept).
Status read_record_items(std::span<const uint8_t> items, const XrecordText& text, PropertyRecord* record) {
  CustomPropertySlots slots(*record);
  std::string name, value;
  size_t at = 0;
  auto u16_at = [&](size_t where, uint32_t& v) {
    if (where > items.size() || items.size() - where < 2) return false;
    v = items[where] | (uint32_t{items[where + 1]} << 8);
    return true;
  };
  auto convert_text = [&](const uint8_t* bytes, size_t n, std::string& out) {
    return convert(text.charset, text.multibyte, bytes, n, text.options, out).ok();
  };
  uint32_t code = 0;
  while (u16_at(at, code)) {
    at += 2;
    size_t size = 0;
    if ((code >= 1 && code <= 9) || (code >= 300 && code <= 309)) {
      uint32_t n = 0;
      if (!u16_at(at, n) || items.size() - at < 3 + size_t{n}) return OVK_ERR_INVALID_DRAWING;
      const uint8_t* bytes = items.data() + at + 3;
      char* summary = code == 2   ? record->title
                      : code == 3 ? record->subject
                      : code == 4 ? record->author
                      : code == 6 ? record->comments
                      : code == 7 ? record->keywords
                      : code == 8 ? record->text_11304
                                  : nullptr;
      if (summary != nullptr) {
        if (!convert_text(bytes, n, value)) return OVK_ERR_OTHER;
        store(value, summary, kTextField, text.utf8_target);
      } else if (code == 9) {
        if (!convert_text(bytes, n, value)) return OVK_ERR_OTHER;
        put_property_text(value, record->revision, sizeof record->revision, text.utf8_target);
      } else if (code >= 300) {
        // The byte '=' is never part of a longer character in the one- and two-byte pages.
        const uint8_t* equals = static_cast<const uint8_t*>(std::memchr(bytes, '=', n));
        if (equals != nullptr && equals != bytes) {
          const size_t name_size = static_cast<size_t>(equals - bytes);
          if (!convert_text(bytes, name_size, name) || !convert_text(equals + 1, n - name_size - 1, value))
            return OVK_ERR_OTHER;
          slots.add(name, value, text.utf8_target);
        }
      }
      size = 3 + size_t{n};
    } else if (code >= 10 && code <= 59) {
      size = code < 20 ? 24 : 8;  // a point, or a real
    } else if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 279)) {
      size = 2;
    } else if (code >= 90 && code <= 99) {
      size = 4;
    } else if (code >= 280 && code <= 289) {
      size = 1;
    } else {
      break;
    }
    if (items.size() - at < size) break;
    at += size;
  }
  return OVK_OK;
}

// The summary block whose position the file header gives at 0x6C: a 16-bit length and that many
// bytes, with the texts after a marker value 15 (the length of the cookie text). `block` stays
// empty when the header names no block or one outside the file (some writers leave that field
// unset). Returns OK, 25 or 3000 (no marker).
Status read_named_block(Source& source, std::vector<uint8_t>& block, size_t& marker_at) {
  uint32_t position = 0;
  if (!read_u32(source, kSummaryBlockPointer, position)) return OVK_ERR_CANT_READ;
  const int64_t file_size = source.size();
  if (position == kNoSummaryBlock || (file_size >= 0 && int64_t{position} + 2 > file_size)) return OVK_OK;
  uint8_t length_bytes[2];
  if (source.read_at(position, length_bytes, 2) != 2) return OVK_ERR_CANT_READ;
  const size_t length = length_bytes[0] | (size_t{length_bytes[1]} << 8);
  block.resize(length);
  if (length != 0 && source.read_at(int64_t{position} + 2, block.data(), length) != length)
    return OVK_ERR_CANT_READ;
  for (size_t i = 0; i < kMarkerTries; ++i) {
    const size_t at = kMarkerFirst + i;
    if (at + 2 <= block.size() && (block[at] | (uint32_t{block[at + 1]} << 8)) == kMarker) {
      marker_at = at;
      return OVK_OK;
    }
  }
  return OVK_ERR_OTHER;
}

}  // namespace

Status read_summary_record(Source& source, const ExtractOptions* options, const SourceInfo* info,
                           PropertyRecord* record, bool header_may_name_it) {
  std::vector<uint8_t> block;
  size_t at = 0;
  if (header_may_name_it) {
    if (Status s = read_named_block(source, block, at); s.failed()) return s;
  }
  if (block.empty()) {
    if (Status s = find_summary_record(source, block, at); s.failed()) return s;
    if (block.empty()) return OVK_OK;
  }
  const CodePage& page = header_code_page(source, info ? info->language_code : 0);
  const XrecordText text{page.charset, page.multibyte(), options,
                         is_utf8_charset(options->target_charset, sizeof options->target_charset)};
  // The items after the cookie: its length, one byte and its 15 bytes.
  const size_t after_cookie = at + 3 + kMarker;
  if (after_cookie > block.size()) return OVK_ERR_INVALID_DRAWING;
  return read_record_items(std::span<const uint8_t>(block).subspan(after_cookie), text, record);
}

Status read_r2000_properties(Source& source, const ExtractOptions* options, const SourceInfo* info,
                             PropertyRecord* record) {
  if (Status s = read_header_dates(source, options, record); s.failed()) return s;
  return read_summary_record(source, options, info, record, true);
}

}  // namespace vx::dwg::properties
