// The 2004-format container: descrambled header block -> page map -> page table -> section map ->
// the five section images. The input is read once; each page is decoded straight into its place in
// the section image.
#include "dwg/container/r2004_container.h"

#include <cstring>
#include <string_view>

#include "common/contract.h"
#include "dwg/container/file_image.h"

namespace vx::dwg {

namespace {

using container::allocate;
using container::inside;
using container::read_le32;

constexpr uint64_t kHeaderBlockOffset = 0x80;
constexpr size_t kHeaderBlockSize = 0x80;
constexpr uint64_t kPageMapBias = 0x100;
constexpr uint64_t kDataPageHeader = 0x20;
constexpr uint64_t kSystemPageHeader = 0x14;
constexpr uint64_t kFirstPageData = 0x120;
constexpr uint64_t kMaxPageSize = 0x7400;
constexpr uint32_t kPageNumberLimit = 0x800;
constexpr uint64_t kSecurityFlagsOffset = 0x18;
constexpr uint8_t kDataEncrypted = 0x01;

constexpr std::string_view kSectionNames[kSectionCount] = {
    "AcDb:Header", "AcDb:AuxHeader", "AcDb:Classes", "AcDb:Handles", "AcDb:AcDbObjects",
};

// Most bytes one compressed page of `compressed` bytes can sensibly decode to; a longer claim in a
// size field is refused before anything is allocated.
uint64_t page_output_bound(uint64_t compressed) {
  return compressed * container::kMaxExpansion + container::kExpansionSlack;
}

// The 128 bytes at 0x80, XORed with the published sequence of a linear congruential generator.
void descramble_header(const uint8_t* scrambled, uint8_t* block) {
  uint32_t state = 1;
  for (size_t i = 0; i < kHeaderBlockSize; ++i) {
    state = state * 214013u + 2531011u;
    block[i] = static_cast<uint8_t>(scrambled[i] ^ ((state >> 16) & 0xFF));
  }
}

// A system page (page map or section map) at `start`: 0x14-byte header, then compressed data whose
// last three bytes end the stream and are not decoded. The buffer gets 4 spare bytes, zero unless
// the stream runs on into them.
Status load_system_page(const FileImage& file, uint64_t start, ByteBuffer& buffer) {
  if (!inside(start, kSystemPageHeader, file.size())) return OVK_ERR_INVALID_DRAWING;
  const uint8_t* page = file.data() + start;
  const uint64_t decompressed = load_le32(page + 0x04);
  const uint32_t compressed = load_le32(page + 0x08);
  const uint64_t data = compressed - 3u;  // wraps for sizes below 3: refused below
  if (compressed < 3 || !inside(start + kSystemPageHeader, data, file.size())) return OVK_ERR_INVALID_DRAWING;
  if (decompressed > page_output_bound(data)) return OVK_ERR_INVALID_DRAWING;
  if (!allocate(buffer, static_cast<size_t>(decompressed) + 4)) return OVK_ERR_NO_MEMORY;
  const size_t written = decompress_r2004(page + kSystemPageHeader, static_cast<size_t>(data), buffer.data(), buffer.size());
  // A page that decodes to less than its stated size is damaged; only the spare bytes may stay unset.
  if (written < decompressed) return OVK_ERR_INVALID_DRAWING;
  container::zero_unwritten(buffer.data(), written, buffer.size());
  return OVK_OK;
}

// Page number -> file offset of the page's data (its start + 0x20). 0 marks a number no entry set.
Status build_page_table(const ByteBuffer& page_map, uint64_t decompressed, std::vector<uint64_t>& table) {
  const uint64_t entries = decompressed / 8;
  try {
    table.assign(static_cast<size_t>(entries < kPageNumberLimit ? entries : kPageNumberLimit), 0);
  } catch (const std::bad_alloc&) {
    return OVK_ERR_NO_MEMORY;
  }
  uint64_t running = kFirstPageData;
  for (uint64_t e = 0; e < entries; ++e) {
    const int32_t number = static_cast<int32_t>(load_le32(page_map.data() + e * 8));
    const int32_t size = static_cast<int32_t>(load_le32(page_map.data() + e * 8 + 4));
    if (number >= 0 && static_cast<uint32_t>(number) < kPageNumberLimit) {
      if (static_cast<size_t>(number) >= table.size()) table.resize(static_cast<size_t>(number) + 1, 0);
      table[static_cast<size_t>(number)] = running;
    }
    if (size >= 0) running += static_cast<uint64_t>(size);
  }
  return OVK_OK;
}

struct Container {
  const FileImage& file;
  const std::vector<uint64_t>& pages;
  const ByteBuffer& section_map;
};

// The section map: a 20-byte head, then one description per section, each a 0x60-byte record
// (section size, page count, largest page size, two words, section id, encryption flag, 64-byte
// name) followed by its page list of 16 bytes a page (number, data size, offset in the section).
constexpr uint64_t kMapHead = 0x14;
constexpr uint64_t kDescriptionSize = 0x60;
constexpr uint64_t kDescriptionName = 0x20;
constexpr uint64_t kNameField = 64;
constexpr uint64_t kPageEntrySize = 16;

// Offset of the description of the section called `name`, found by walking the descriptions from
// the first one, or -1 when no description has that name or the walk leaves the map. The name
// bytes are matched as a whole field: a name that only appears inside another record (in a page
// list, or as the tail of a longer name) is never taken for the section.
int64_t find_description(const ByteBuffer& map, size_t map_length, std::string_view name) {
  uint64_t at = kMapHead;
  while (inside(at, kDescriptionSize, map_length)) {
    const uint8_t* field = map.data() + at + kDescriptionName;
    const uint64_t page_count = load_le32(map.data() + at + 8);
    if (std::memcmp(field, name.data(), name.size()) == 0 && (name.size() == kNameField || field[name.size()] == 0))
      return static_cast<int64_t>(at);
    if (page_count > (map_length - at - kDescriptionSize) / kPageEntrySize) return -1;
    at += kDescriptionSize + page_count * kPageEntrySize;
  }
  return -1;
}

// Finds the section's description and decodes its pages into a fresh image.
Status load_named_section(const Container& c, SectionIndex index, SectionImage& image) {
  const std::string_view name = kSectionNames[index];
  // The buffer holds 4 spare bytes after the decoded map; the walk stays inside the map itself.
  const int64_t found = find_description(c.section_map, c.section_map.size() - 4, name);
  if (found < 0) return OVK_ERR_INVALID_DRAWING;
  const uint64_t o = static_cast<uint64_t>(found) + kDescriptionName;
  const uint64_t size = load_le32(c.section_map.data() + o - 0x20);
  const uint64_t count = load_le32(c.section_map.data() + o - 0x18);

  // Every page but the last gives exactly kMaxPageSize bytes; the pages needed must be listed and
  // each must be able to produce its share, so the size is checked before it is allocated.
  if (size > container::max_decoded_size(c.file.size())) return OVK_ERR_INVALID_DRAWING;
  const uint64_t needed = (size + kMaxPageSize - 1) / kMaxPageSize;
  if (needed > count) return OVK_ERR_INVALID_DRAWING;
  for (uint64_t i = 0; i < needed; ++i) {
    uint32_t number = 0;
    uint32_t data_size = 0;
    if (!read_le32(c.section_map, o + 0x40 + 16 * i, number) || !read_le32(c.section_map, o + 0x44 + 16 * i, data_size))
      return OVK_ERR_INVALID_DRAWING;
    if (number >= c.pages.size() || c.pages[number] == 0) return OVK_ERR_INVALID_DRAWING;
    if (!inside(c.pages[number], data_size, c.file.size())) return OVK_ERR_INVALID_DRAWING;
  }

  if (!allocate(image.bytes, static_cast<size_t>(size))) return OVK_ERR_NO_MEMORY;
  uint8_t* out = image.bytes.data();
  uint64_t remaining = size;
  for (uint64_t i = 0; i < needed; ++i) {
    const uint32_t number = load_le32(c.section_map.data() + o + 0x40 + 16 * i);
    const uint32_t data_size = load_le32(c.section_map.data() + o + 0x44 + 16 * i);
    const uint64_t chunk = remaining < kMaxPageSize ? remaining : kMaxPageSize;
    const size_t written = decompress_r2004(c.file.data() + c.pages[number], data_size, out, static_cast<size_t>(chunk));
    if (written < chunk) return OVK_ERR_INVALID_DRAWING;  // a short page: damage, not zeros
    out += chunk;
    remaining -= chunk;
  }
  return OVK_OK;
}

}  // namespace

Status load_r2004_sections(Source& source, SectionImages& images) {
  uint8_t start[26];
  if (source.read_at(0, start, sizeof start) != sizeof start) return OVK_ERR_CANT_READ;
  // A drawing saved with a password keeps its pages encrypted: refuse it before reading further.
  if ((start[kSecurityFlagsOffset] & kDataEncrypted) != 0) return OVK_ERR_CANT_READ;

  FileImage file;
  if (Status s = read_file_image(source, file); s.failed()) return s;
  if (!inside(kHeaderBlockOffset, kHeaderBlockSize, file.size())) return OVK_ERR_INVALID_DRAWING;
  uint8_t block[kHeaderBlockSize];
  descramble_header(file.data() + kHeaderBlockOffset, block);

  ByteBuffer page_map;
  if (Status s = load_system_page(file, uint64_t{load_le32(block + 0x54)} + kPageMapBias, page_map); s.failed())
    return s;
  std::vector<uint64_t> pages;
  if (Status s = build_page_table(page_map, page_map.size() - 4, pages); s.failed()) return s;
  page_map = {};

  const uint32_t map_page = load_le32(block + 0x5C);
  if (map_page >= pages.size() || pages[map_page] == 0) return OVK_ERR_INVALID_DRAWING;
  ByteBuffer section_map;
  if (Status s = load_system_page(file, pages[map_page] - kDataPageHeader, section_map); s.failed()) return s;

  const Container c{file, pages, section_map};
  for (int i = 0; i < kSectionCount; ++i) {
    const auto index = static_cast<SectionIndex>(i);
    if (Status s = load_named_section(c, index, images[index]); s.failed()) return s;
  }
  return OVK_OK;
}

}  // namespace vx::dwg
