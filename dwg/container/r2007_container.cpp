// The 2007-format container: coded header -> page map -> page table -> section map -> the images of
// the classes, object map and objects sections. Coded areas are de-interleaved straight from the
// file image; each page is decoded once into its place in the section image.
#include "dwg/container/r2007_container.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/contract.h"
#include "dwg/container/file_image.h"

namespace vx::dwg {

namespace {

using container::allocate;
using container::inside;

constexpr uint64_t kSecurityFlagsOffset = 0x18;
constexpr uint64_t kCodedHeaderOffset = 0x80;
constexpr uint64_t kCodedHeaderSize = 0x400;
constexpr size_t kHeaderCodewords = 3;
constexpr size_t kSystemDataBytes = 239;
constexpr size_t kPageDataBytes = 251;
constexpr size_t kCodewordBytes = 255;
constexpr size_t kHeaderDataLength = 717;
constexpr size_t kHeaderCompressedAt = 0x20;
constexpr size_t kFileHeaderSize = 0x110;
constexpr uint64_t kPagesStart = 0x480;
// Largest decoded size a data page may claim. Writers cut sections into pages of at most 0xF800
// bytes (the objects section); twice that leaves room for any writer without trusting the field.
constexpr uint64_t kMaxDataPage = 0x1F000;

struct PageRecord {
  uint32_t id;
  uint64_t offset;  // from kPagesStart
  uint32_t size;
};

struct WantedSection {
  SectionIndex index;
  const char* name;  // ASCII; stored in the map as UTF-16LE
};

constexpr WantedSection kSections[] = {
    {kSectionHandles, "AcDb:Handles"},
    {kSectionClasses, "AcDb:Classes"},
    {kSectionObjects, "AcDb:AcDbObjects"},
};

uint64_t round_up8(uint64_t n) { return (n + 7) & ~uint64_t{7}; }

// A system map (page map or section map): coded area at `start` with correction factor `factor`,
// de-interleaved and decompressed into `out` of `decompressed` bytes.
Status load_system_map(const FileImage& file, uint64_t start, uint64_t compressed, uint64_t decompressed,
                       uint64_t factor, ByteBuffer& out) {
  const uint64_t coded_length = round_up8(compressed) * factor;
  if (compressed == 0 || coded_length > file.size()) return OVK_ERR_INVALID_DRAWING;
  const uint64_t codewords = (coded_length + kSystemDataBytes - 1) / kSystemDataBytes;
  if (!inside(start, 0, file.size())) return OVK_ERR_INVALID_DRAWING;
  if (decompressed > container::max_decoded_size(file.size())) return OVK_ERR_INVALID_DRAWING;
  ByteBuffer data;
  if (!allocate(data, static_cast<size_t>(coded_length))) return OVK_ERR_NO_MEMORY;
  if (!rs_deinterleave(file.data() + start, file.size() - start, data.data(), codewords, coded_length,
                      kSystemDataBytes))
    return OVK_ERR_INVALID_DRAWING;
  if (compressed > coded_length) return OVK_ERR_INVALID_DRAWING;
  if (!allocate(out, static_cast<size_t>(decompressed))) return OVK_ERR_NO_MEMORY;
  const size_t written = decompress_r2007(data.data(), static_cast<size_t>(compressed), out.data(), out.size());
  if (written < out.size()) return OVK_ERR_INVALID_DRAWING;  // a short page: damage, not zeros
  return OVK_OK;
}

// Page id -> {offset from kPagesStart, size}, sorted by id; a later entry with the same id wins.
Status build_page_table(const ByteBuffer& page_map, std::vector<PageRecord>& table) {
  const size_t entries = page_map.size() / 16;
  try {
    table.reserve(entries);
  } catch (const std::bad_alloc&) {
    return OVK_ERR_NO_MEMORY;
  }
  uint64_t running = 0;
  for (size_t e = 0; e < entries; ++e) {
    const uint8_t* entry = page_map.data() + e * 16;
    const uint32_t size = load_le32(entry);
    uint32_t id = load_le32(entry + 8);
    const uint32_t high = load_le32(entry + 12);
    // Negative ids (in either half) are filed under the negated low half.
    if (static_cast<int32_t>(high) < 0 || static_cast<int32_t>(id) < 0) id = 0u - id;
    table.push_back({id, running, size});
    running += size;
  }
  std::stable_sort(table.begin(), table.end(), [](const PageRecord& a, const PageRecord& b) { return a.id < b.id; });
  return OVK_OK;
}

const PageRecord* find_page(const std::vector<PageRecord>& table, uint64_t id) {
  if (id > UINT32_MAX) return nullptr;
  auto it = std::upper_bound(table.begin(), table.end(), id,
                             [](uint64_t value, const PageRecord& r) { return value < r.id; });
  if (it == table.begin() || (it - 1)->id != id) return nullptr;
  return &*(it - 1);
}

struct PageRef {
  const PageRecord* page;
  uint64_t decompressed;
  uint64_t compressed;
};

// The section map is a list of descriptions, each eight 8-byte fields (data size, largest size,
// encryption, hash code, name length in bytes, unknown, encoding, page count), the UTF-16LE name of
// that length (its terminator included), then one 56-byte record per page.
constexpr uint64_t kDescriptionFields = 64;
constexpr uint64_t kNameLengthField = 32;
constexpr uint64_t kPageCountField = 56;
constexpr uint64_t kPageRecordSize = 56;

// One 8-byte little-endian field.
uint64_t field64(const uint8_t* p) { return load_le32(p) | (uint64_t{load_le32(p + 4)} << 32); }

// A name field equal to the ASCII name as UTF-16LE, followed by nothing but zeros (the terminator).
bool name_matches(const uint8_t* field, uint64_t length, const char* name) {
  const size_t chars = std::strlen(name);
  if (length < 2 * chars) return false;
  for (size_t i = 0; i < chars; ++i) {
    if (field[2 * i] != static_cast<uint8_t>(name[i]) || field[2 * i + 1] != 0) return false;
  }
  for (uint64_t i = 2 * chars; i < length; ++i) {
    if (field[i] != 0) return false;
  }
  return true;
}

struct Description {
  uint64_t pages_at;  // offset in the map of the first page record
  uint64_t page_count;
};

// Walks the descriptions from the start of the map to the first one of the given name. False when
// there is none, or when a description before it runs past the map (the rest cannot be placed).
bool find_description(const ByteBuffer& map, const char* name, Description& found) {
  const uint64_t end = map.size();
  uint64_t at = 0;
  while (inside(at, kDescriptionFields, end)) {
    const uint64_t name_length = field64(map.data() + at + kNameLengthField);
    const uint64_t page_count = field64(map.data() + at + kPageCountField);
    const uint64_t name_at = at + kDescriptionFields;
    if (name_length > end - name_at) return false;
    const uint64_t pages_at = name_at + name_length;
    if (page_count > (end - pages_at) / kPageRecordSize) return false;
    if (name_matches(map.data() + name_at, name_length, name)) {
      found = {pages_at, page_count};
      return true;
    }
    at = pages_at + page_count * kPageRecordSize;
  }
  return false;
}

Status load_section(const FileImage& file, const std::vector<PageRecord>& table, const ByteBuffer& map,
                    const WantedSection& wanted, ByteBuffer& scratch, SectionImage& image) {
  Description description;
  if (!find_description(map, wanted.name, description)) return OVK_ERR_INVALID_DRAWING;
  const uint64_t count = description.page_count;

  std::vector<PageRef> refs;
  try {
    refs.reserve(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return OVK_ERR_NO_MEMORY;
  }
  uint64_t total = 0;
  for (uint64_t i = 0; i < count; ++i) {
    // A page record: offset, size, page id, decoded size, coded size, checksum, CRC.
    const uint8_t* entry = map.data() + description.pages_at + kPageRecordSize * i;
    const PageRecord* page = find_page(table, field64(entry + 16));
    const uint64_t decompressed = load_le32(entry + 24);
    const uint64_t compressed = load_le32(entry + 32);
    if (page == nullptr || decompressed > kMaxDataPage) return OVK_ERR_INVALID_DRAWING;
    if (!inside(kPagesStart + page->offset, 0, file.size())) return OVK_ERR_INVALID_DRAWING;
    refs.push_back({page, decompressed, compressed});
    total += decompressed;
  }
  if (total > container::max_decoded_size(file.size())) return OVK_ERR_INVALID_DRAWING;
  if (!allocate(image.bytes, static_cast<size_t>(total))) return OVK_ERR_NO_MEMORY;

  uint8_t* out = image.bytes.data();
  for (const PageRef& ref : refs) {
    if (ref.decompressed == 0) continue;  // a page that adds nothing to the image
    const uint64_t start = kPagesStart + ref.page->offset;
    const uint64_t coded = round_up8(ref.compressed);
    const uint64_t codewords = (coded + kPageDataBytes - 1) / kPageDataBytes;
    const uint64_t data_length = codewords * kPageDataBytes;
    if (codewords * kCodewordBytes > file.size() - start) return OVK_ERR_INVALID_DRAWING;
    if (scratch.size() < data_length) {
      if (!allocate(scratch, static_cast<size_t>(data_length))) return OVK_ERR_NO_MEMORY;
    }
    if (!rs_deinterleave(file.data() + start, file.size() - start, scratch.data(), codewords, data_length,
                        kPageDataBytes))
      return OVK_ERR_INVALID_DRAWING;
    if (ref.decompressed == ref.compressed) {
      std::memcpy(out, scratch.data(), static_cast<size_t>(ref.decompressed));
    } else {
      const size_t written =
          decompress_r2007(scratch.data(), static_cast<size_t>(ref.compressed), out, static_cast<size_t>(ref.decompressed));
      if (written < ref.decompressed) return OVK_ERR_INVALID_DRAWING;  // a short page: damage, not zeros
    }
    out += ref.decompressed;
  }
  return OVK_OK;
}

}  // namespace

Status load_r2007_sections(Source& source, SectionImages& images) {
  uint8_t flags = 0;
  if (source.read_at(kSecurityFlagsOffset, &flags, 1) != 1 || flags != 0) return OVK_ERR_CANT_READ;

  FileImage file;
  if (Status s = read_file_image(source, file); s.failed()) return s;
  if (!inside(kCodedHeaderOffset, kCodedHeaderSize, file.size())) return OVK_ERR_INVALID_DRAWING;

  uint8_t header_data[kHeaderDataLength];
  if (!rs_deinterleave(file.data() + kCodedHeaderOffset, kCodedHeaderSize, header_data, kHeaderCodewords,
                      kHeaderDataLength, kSystemDataBytes))
    return OVK_ERR_INVALID_DRAWING;
  const int32_t header_compressed = static_cast<int32_t>(load_le32(header_data + 0x18));
  if (header_compressed <= 0 ||
      static_cast<size_t>(header_compressed) > kHeaderDataLength - kHeaderCompressedAt)
    return OVK_ERR_INVALID_DRAWING;
  uint8_t header[kFileHeaderSize];
  if (decompress_r2007(header_data + kHeaderCompressedAt, static_cast<size_t>(header_compressed), header, sizeof header) <
      sizeof header)
    return OVK_ERR_INVALID_DRAWING;

  ByteBuffer page_map;
  if (Status s = load_system_map(file, kPagesStart + load_le32(header + 0x38), load_le32(header + 0x50), load_le32(header + 0x58),
                                 load_le32(header + 0x18), page_map);
      s.failed())
    return s;
  std::vector<PageRecord> table;
  if (Status s = build_page_table(page_map, table); s.failed()) return s;
  page_map = {};

  const PageRecord* map_page = find_page(table, load_le32(header + 0xC0));
  if (map_page == nullptr) return OVK_ERR_INVALID_DRAWING;
  ByteBuffer section_map;
  if (Status s = load_system_map(file, kPagesStart + map_page->offset, load_le32(header + 0xB0), load_le32(header + 0xC8),
                                 load_le32(header + 0xD8), section_map);
      s.failed())
    return s;

  ByteBuffer scratch;
  for (const WantedSection& wanted : kSections) {
    if (Status s = load_section(file, table, section_map, wanted, scratch, images[wanted.index]); s.failed())
      return s;
  }
  return OVK_OK;
}

}  // namespace vx::dwg
