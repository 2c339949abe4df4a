#include "runtime/cfb_reader.h"

#include <algorithm>
#include <cstring>

namespace vx::runtime {
namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr uint32_t kNoStream = 0xFFFFFFFFu;
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFAu;
constexpr size_t kHeaderSize = 512;
constexpr uint32_t kHeaderDifatEntries = 109;
constexpr size_t kEntrySize = 128;
constexpr uint64_t kMiniCutoff = 4096;
constexpr unsigned kMiniShift = 6;
constexpr uint8_t kTypeStream = 2;
constexpr uint8_t kTypeRoot = 5;

uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint64_t u64(const uint8_t* p) { return static_cast<uint64_t>(u32(p)) | static_cast<uint64_t>(u32(p + 4)) << 32; }

// UTF-8 to UTF-16 code units; bytes that are not UTF-8 stand for themselves.
std::vector<uint16_t> utf16_units(std::string_view name) {
  std::vector<uint16_t> units;
  for (size_t i = 0; i < name.size();) {
    const auto b = static_cast<unsigned char>(name[i]);
    uint32_t cp = b;
    size_t len = 1;
    if (b >= 0xC0 && b < 0xE0) len = 2, cp = b & 0x1F;
    else if (b >= 0xE0 && b < 0xF0) len = 3, cp = b & 0x0F;
    else if (b >= 0xF0 && b < 0xF5) len = 4, cp = b & 0x07;
    bool ok = len == 1 || i + len <= name.size();
    for (size_t k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(name[i + k]);
      ok = (c & 0xC0) == 0x80;
      cp = cp << 6 | (c & 0x3F);
    }
    if (!ok) len = 1, cp = b;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      units.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(static_cast<uint16_t>(cp));
    }
    i += len;
  }
  return units;
}

uint16_t fold(uint16_t unit) { return unit >= 'a' && unit <= 'z' ? static_cast<uint16_t>(unit - 32) : unit; }

// Directory names are UTF-16 with their length in bytes, the terminating NUL included.
bool name_matches(const uint8_t* entry, const std::vector<uint16_t>& wanted) {
  const uint16_t bytes = u16(entry + 64);
  if (bytes < 2 || bytes > 64 || bytes % 2 != 0) return false;
  const size_t units = bytes / 2 - 1;
  if (units != wanted.size()) return false;
  for (size_t i = 0; i < units; ++i)
    if (fold(u16(entry + 2 * i)) != fold(wanted[i])) return false;
  return true;
}

}  // namespace

std::shared_ptr<const CfbDocument> CfbDocument::parse(std::vector<uint8_t> bytes) {
  if (bytes.size() < kHeaderSize || bytes.size() > kMaxBytes) return nullptr;
  const uint8_t* h = bytes.data();
  if (std::memcmp(h, kSignature, sizeof(kSignature)) != 0 || u16(h + 28) != 0xFFFE) return nullptr;
  const unsigned shift = u16(h + 30);
  if ((shift != 9 && shift != 12) || u16(h + 32) != kMiniShift) return nullptr;
  const size_t sector_size = size_t{1} << shift;

  std::shared_ptr<CfbDocument> doc(new CfbDocument());
  doc->shift_ = shift;
  doc->major_version_ = u16(h + 26);
  // Whole sectors after the header; a short last sector is padded with zeros.
  if (bytes.size() <= sector_size) return nullptr;
  const size_t sectors = (bytes.size() - sector_size + sector_size - 1) / sector_size;
  if (sectors >= kMaxRegularSector) return nullptr;
  doc->sector_count_ = static_cast<uint32_t>(sectors);
  doc->file_size_ = bytes.size();
  doc->bytes_ = std::move(bytes);
  doc->bytes_.resize((sectors + 1) * sector_size, 0);
  h = doc->bytes_.data();

  // FAT sectors: the first 109 are listed in the header, the rest in the DIFAT chain, whose
  // sectors each end with the number of the next one.
  const uint32_t fat_sectors = u32(h + 44);
  if (fat_sectors == 0 || fat_sectors > doc->sector_count_) return nullptr;
  std::vector<uint32_t> fat_list;
  fat_list.reserve(fat_sectors);
  for (uint32_t i = 0; i < kHeaderDifatEntries && fat_list.size() < fat_sectors; ++i)
    fat_list.push_back(u32(h + 76 + 4 * i));
  const uint32_t per_sector = static_cast<uint32_t>(sector_size / 4);
  if (fat_list.size() < fat_sectors) {
    std::vector<bool> seen(doc->sector_count_, false);
    uint32_t difat = u32(h + 68);
    while (fat_list.size() < fat_sectors) {
      if (difat >= doc->sector_count_ || seen[difat] || !doc->whole_sector(difat)) return nullptr;
      seen[difat] = true;
      const uint8_t* p = h + doc->sector_offset(difat);
      for (uint32_t k = 0; k + 1 < per_sector && fat_list.size() < fat_sectors; ++k) fat_list.push_back(u32(p + 4 * k));
      difat = u32(p + 4 * (per_sector - 1));
    }
  }
  doc->fat_.reserve(static_cast<size_t>(fat_sectors) * per_sector);
  for (uint32_t sector : fat_list) {
    if (sector >= doc->sector_count_ || !doc->whole_sector(sector)) return nullptr;
    const uint8_t* p = h + doc->sector_offset(sector);
    for (uint32_t k = 0; k < per_sector; ++k) doc->fat_.push_back(u32(p + 4 * k));
  }

  // Directory: a chain of unknown length that must hold the root entry.
  if (!doc->chain(doc->fat_, doc->sector_count_, u32(h + 48), UINT64_MAX, &doc->directory_) ||
      !doc->whole_sectors(doc->directory_))
    return nullptr;
  const uint8_t* root = doc->entry(0);
  if (root == nullptr || root[66] != kTypeRoot) return nullptr;
  doc->minifat_start_ = u32(h + 60);
  return doc;
}

const uint8_t* CfbDocument::entry(uint32_t index) const {
  const size_t per_sector = (size_t{1} << shift_) / kEntrySize;
  const size_t sector = index / per_sector;
  if (sector >= directory_.size()) return nullptr;
  return bytes_.data() + sector_offset(directory_[sector]) + (index % per_sector) * kEntrySize;
}

// Follows a chain from start through table. `limit` bounds valid sector numbers; `wanted` is the
// number of sectors needed (UINT64_MAX: up to the end-of-chain mark). Each sector may occur once.
bool CfbDocument::chain(const std::vector<uint32_t>& table, uint32_t limit, uint32_t start, uint64_t wanted,
                        std::vector<uint32_t>* out) const {
  out->clear();
  if (wanted == 0) return true;
  if (wanted != UINT64_MAX && wanted > limit) return false;
  std::vector<bool> seen(limit, false);
  uint32_t sector = start;
  while (sector != kEndOfChain) {
    if (sector >= limit || sector >= table.size() || seen[sector]) return false;
    seen[sector] = true;
    out->push_back(sector);
    if (out->size() == wanted) return true;
    sector = table[sector];
  }
  return wanted == UINT64_MAX && !out->empty();
}

bool CfbDocument::layout_of(const uint8_t* e, CfbStreamLayout* out) const {
  const size_t sector_size = size_t{1} << shift_;
  // Version 3 documents may leave garbage in the high half of the size.
  const uint64_t size = major_version_ == 3 ? u32(e + 120) : u64(e + 120);
  if (size > bytes_.size()) return false;
  out->size = size;
  out->pieces.clear();
  const uint32_t start = u32(e + 116);
  std::vector<uint32_t> sectors;
  if (size >= kMiniCutoff) {
    if (!chain(fat_, sector_count_, start, (size + sector_size - 1) / sector_size, &sectors)) return false;
    out->piece_size = sector_size;
    for (uint32_t s : sectors) out->pieces.push_back(sector_offset(s));
    return inside_file(*out);
  }
  // A small stream lives in 64-byte pieces of the mini stream, which is itself the root entry's
  // chain of regular sectors.
  out->piece_size = size_t{1} << kMiniShift;
  if (size == 0) return true;
  const uint8_t* root = entry(0);
  const uint64_t mini_size = major_version_ == 3 ? u32(root + 120) : u64(root + 120);
  if (mini_size > bytes_.size()) return false;
  std::vector<uint32_t> mini_sectors;
  if (!chain(fat_, sector_count_, u32(root + 116), (mini_size + sector_size - 1) / sector_size, &mini_sectors))
    return false;
  std::vector<uint32_t> minifat_sectors;
  if (!chain(fat_, sector_count_, minifat_start_, UINT64_MAX, &minifat_sectors) || !whole_sectors(minifat_sectors))
    return false;
  std::vector<uint32_t> minifat;
  minifat.reserve(minifat_sectors.size() * (sector_size / 4));
  for (uint32_t s : minifat_sectors) {
    const uint8_t* p = bytes_.data() + sector_offset(s);
    for (size_t k = 0; k < sector_size / 4; ++k) minifat.push_back(u32(p + 4 * k));
  }
  const auto mini_limit = static_cast<uint32_t>(mini_size >> kMiniShift);
  if (!chain(minifat, mini_limit, start, (size + out->piece_size - 1) / out->piece_size, &sectors)) return false;
  for (uint32_t m : sectors) {
    const size_t at = static_cast<size_t>(m) << kMiniShift;
    out->pieces.push_back(sector_offset(mini_sectors[at >> shift_]) + (at & (sector_size - 1)));
  }
  return inside_file(*out);
}

// Structures (FAT, DIFAT, directory, mini FAT) must be present in whole sectors.
bool CfbDocument::whole_sector(uint32_t sector) const {
  return sector_offset(sector) + (size_t{1} << shift_) <= file_size_;
}

bool CfbDocument::whole_sectors(const std::vector<uint32_t>& sectors) const {
  for (uint32_t s : sectors)
    if (!whole_sector(s)) return false;
  return true;
}

// A stream's bytes must all be in the file; only the unused tail of its last sector may be missing.
bool CfbDocument::inside_file(const CfbStreamLayout& layout) const {
  for (size_t i = 0; i < layout.pieces.size(); ++i) {
    const uint64_t before = static_cast<uint64_t>(i) * layout.piece_size;
    const uint64_t used = std::min<uint64_t>(layout.piece_size, layout.size - before);
    if (layout.pieces[i] + used > file_size_) return false;
  }
  return true;
}

bool CfbDocument::find_root_stream(std::string_view name, CfbStreamLayout* out) const {
  const std::vector<uint16_t> wanted = utf16_units(name);
  const size_t entry_count = directory_.size() * ((size_t{1} << shift_) / kEntrySize);
  // The children of a storage form a binary tree through the left and right links; walk all of
  // it instead of trusting its order, each entry once.
  std::vector<bool> seen(entry_count, false);
  std::vector<uint32_t> pending{u32(entry(0) + 76)};
  while (!pending.empty()) {
    const uint32_t index = pending.back();
    pending.pop_back();
    if (index == kNoStream || index >= entry_count || seen[index]) continue;
    seen[index] = true;
    const uint8_t* e = entry(index);
    if (e[66] == kTypeStream && name_matches(e, wanted)) return layout_of(e, out);
    pending.push_back(u32(e + 68));
    pending.push_back(u32(e + 72));
  }
  return false;
}

size_t CfbDocument::read(const CfbStreamLayout& layout, uint64_t position, void* buffer, size_t count) const {
  if (position >= layout.size || layout.piece_size == 0) return 0;
  count = static_cast<size_t>(std::min<uint64_t>(count, layout.size - position));
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    const uint64_t at = position + done;
    const size_t piece = static_cast<size_t>(at / layout.piece_size);
    const size_t offset = static_cast<size_t>(at % layout.piece_size);
    if (piece >= layout.pieces.size()) break;
    const size_t n = std::min(count - done, layout.piece_size - offset);
    std::memcpy(out + done, bytes_.data() + layout.pieces[piece] + offset, n);
    done += n;
  }
  return done;
}

}  // namespace vx::runtime
