/*
 * Finds the summary XRECORD of a drawing by loading its sections in the 2000 layout, reading the
 * object map and checking each mapped object's type and bytes for the cookie item. The first
 * object that matches is copied whole, with the cookie length's position inside it. Only an
 * allocation failure is reported; any other failure ends with an empty record and OK.
 */
#include "dwg/properties/summary_record.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "dwg/dwg_context.h"
#include "dwg/objects/object_reader.h"

namespace vx::dwg::properties {

namespace {

// XRECORD has a fixed type number in some writers' files and a class number (500 on) in others.
constexpr uint32_t kXrecordType = 79;
// Every type from 500 on is accepted, so any class object holding the cookie bytes matches.
constexpr uint32_t kFirstClassType = 500;
// The record's first item: group code 1, the text's length 15, one byte, the text.
constexpr std::string_view kCookie = "DWGPROPS COOKIE";
constexpr uint8_t kCookieItem[] = {1, 0, static_cast<uint8_t>(kCookie.size()), 0};

// The position of the cookie's length within an object's bytes, or npos.
size_t cookie_marker(const uint8_t* data, size_t size) {
  // A full item is 4 + 1 + 15 = 20 bytes; objects shorter than that are never searched.
  const size_t item = sizeof kCookieItem + 1 + kCookie.size();
  for (size_t at = 0; size >= item && at <= size - item; ++at) {
    // Searches only the span where a whole item still fits, looking for the item's first byte.
    const uint8_t* found = static_cast<const uint8_t*>(std::memchr(data + at, kCookieItem[0], size - item + 1 - at));
    if (found == nullptr) break;
    at = static_cast<size_t>(found - data);
    // The single byte between the four-byte prefix and the text is not compared.
    if (std::memcmp(found, kCookieItem, sizeof kCookieItem) == 0 &&
        std::memcmp(found + sizeof kCookieItem + 1, kCookie.data(), kCookie.size()) == 0)
      return at + 2;
  }
  return std::string_view::npos;
}

}  // namespace

Status find_summary_record(Source& source, std::vector<uint8_t>& record, size_t& marker_at) {
  record.clear();
  DwgContext ctx;
  ctx.source = &source;
  // The 2000 layout is set whatever the file's real version.
  ctx.set_format(version_row(DwgVersion::kR2000));
  FileImage image;
  const Status loaded = load_file_sections(ctx, image);
  if (loaded.is(OVK_ERR_NO_MEMORY)) return loaded;
  const FileLocators& l = ctx.locators;
  // A map position past the image, like a failed load, means no record.
  if (loaded.failed() || l.map_seeker > image.size()) return OVK_OK;
  try {
    if (read_object_map(ctx, {image.data() + l.map_seeker, image.size() - l.map_seeker}, l.map_seeker).failed())
      return OVK_OK;
  } catch (const std::bad_alloc&) {
    return OVK_ERR_NO_MEMORY;
  }
  BitCursor cursor;
  // Objects are tried in map order and the first match is returned.
  for (const MapEntry& e : ctx.map) {
    if (e.offset >= image.size()) continue;
    size_t index = e.offset;
    const uint64_t size = read_ms(image.data(), image.size(), index).value;
    // Written as a subtraction so a huge size cannot overflow the bound check.
    if (index > image.size() || size > image.size() - index) continue;
    const uint8_t* data = image.data() + index;
    cursor.reset(data, static_cast<size_t>(size), static_cast<uint32_t>(size));
    const uint32_t type = cursor.read_bs();
    if (type != kXrecordType && type < kFirstClassType) continue;
    // The cookie is searched over the whole object, type bytes included.
    const size_t marker = cookie_marker(data, static_cast<size_t>(size));
    if (marker == std::string_view::npos) continue;
    record.assign(data, data + size);
    marker_at = marker;
    return OVK_OK;
  }
  return OVK_OK;
}

}  // namespace vx::dwg::properties
