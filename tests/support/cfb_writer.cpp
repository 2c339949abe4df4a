/*
 * Builds a Compound File Binary image in memory from a list of named streams, optionally placed in
 * sub-storages. write_cfb first lays out the directory entries, then sizes the FAT and DIFAT,
 * assigns sectors in a fixed order (FAT, DIFAT, directory, mini FAT, mini stream, then large
 * stream data), and fills the FAT chains, stream bytes, directory, DIFAT and header. The returned
 * CfbImage keeps the sector numbers and per-stream starts, and its helpers put_u32, set_fat,
 * set_minifat and entry_offset locate fields through them. write_cfb_file writes the finished
 * bytes out.
 */
#include "tests/support/cfb_writer.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace vx::test {
namespace {

constexpr uint32_t kNoStream = 0xFFFFFFFFu;
constexpr uint32_t kMiniCutoff = 4096;
constexpr uint32_t kMiniSector = 64;
constexpr uint32_t kHeaderDifat = 109;

// Rounds up, e.g. ceil_div(100, 64) is 2; a result over 32 bits is truncated.
uint32_t ceil_div(uint64_t a, uint64_t b) { return static_cast<uint32_t>((a + b - 1) / b); }

struct DirEntry {
  std::string name;
  // Stores the numbers written into the entry's type byte.
  uint8_t type = 0;  // 1 storage, 2 stream, 5 root
  uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
  uint32_t start = 0;
  uint64_t size = 0;
};

}  // namespace

void CfbImage::put_u32(size_t offset, uint32_t value) {
  // Little-endian; at() throws rather than writing past the buffer.
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

void CfbImage::put_u64(size_t offset, uint64_t value) {
  for (int i = 0; i < 8; ++i) bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

void CfbImage::set_fat(uint32_t sector, uint32_t next) {
  const uint32_t per = sector_size / 4;
  // With 512-byte sectors one FAT sector holds 128 entries, so sector 130's entry is slot 2 of
  // fat_sectors[1].
  put_u32(sector_offset(fat_sectors.at(sector / per)) + (sector % per) * 4, next);
}

void CfbImage::set_minifat(uint32_t mini_sector, uint32_t next) {
  const uint32_t per = sector_size / 4;
  // The mini FAT sectors are consecutive from minifat_start, so no lookup table is needed.
  put_u32(sector_offset(minifat_start + mini_sector / per) + (mini_sector % per) * 4, next);
}

size_t CfbImage::entry_offset(uint32_t entry) const {
  const uint32_t per = sector_size / 128;
  // Entries are 128 bytes, four per 512-byte sector.
  return sector_offset(directory_start + entry / per) + (entry % per) * 128;
}

CfbImage write_cfb(const std::vector<CfbStreamSpec>& streams, const CfbOptions& options) {
  CfbImage image;
  // Any size other than 4096 becomes 512.
  const uint32_t s = options.sector_size == 4096 ? 4096 : 512;
  const uint32_t per_fat = s / 4;
  image.sector_size = s;

  // Directory: root, then sub-storages in order of first use, then streams.
  std::vector<DirEntry> entries(1);
  entries[0].name = "Root Entry";
  entries[0].type = 5;
  std::vector<std::string> storages;
  for (const auto& st : streams)
    if (!st.storage.empty() && std::find(storages.begin(), storages.end(), st.storage) == storages.end())
      storages.push_back(st.storage);
  for (const auto& name : storages) {
    DirEntry e;
    e.name = name;
    e.type = 1;
    entries.push_back(e);
  }
  for (const auto& st : streams) {
    DirEntry e;
    e.name = st.name;
    e.type = 2;
    e.size = st.data.size();
    image.stream_entry.push_back(static_cast<uint32_t>(entries.size()));
    entries.push_back(e);
  }
  // Chain the children of each parent through right siblings.
  auto parent_of = [&](size_t entry) -> uint32_t {
    // Entries 1 to storages.size() are storages, which always hang under the root; streams follow
    // in the given order.
    if (entry >= 1 && entry <= storages.size()) return 0;
    const auto& st = streams[entry - 1 - storages.size()];
    if (st.storage.empty()) return 0;
    // A storage's entry index is its position in storages plus one, since the root is entry 0.
    return static_cast<uint32_t>(1 + (std::find(storages.begin(), storages.end(), st.storage) - storages.begin()));
  };
  std::vector<uint32_t> last_child(entries.size(), kNoStream);
  for (size_t i = 1; i < entries.size(); ++i) {
    const uint32_t parent = parent_of(i);
    // Each parent's first child goes in its child link and every later one in the previous
    // sibling's right link, so the siblings form a chain with no left links.
    if (last_child[parent] == kNoStream)
      entries[parent].child = static_cast<uint32_t>(i);
    else
      entries[last_child[parent]].right = static_cast<uint32_t>(i);
    last_child[parent] = static_cast<uint32_t>(i);
  }

  // Mini stream for small streams, regular sectors for the rest.
  uint32_t mini_sectors = 0;
  uint32_t big_sectors = 0;
  for (const auto& st : streams) {
    // Streams under 4096 bytes go into 64-byte mini sectors, e.g. a 100-byte stream takes 2.
    if (st.data.size() < kMiniCutoff) {
      image.stream_in_mini.push_back(true);
      mini_sectors += ceil_div(st.data.size(), kMiniSector);
    } else {
      image.stream_in_mini.push_back(false);
      big_sectors += ceil_div(st.data.size(), s);
    }
  }
  const uint32_t dir_sectors = ceil_div(entries.size(), s / 128);
  const uint32_t minifat_sectors = ceil_div(mini_sectors, per_fat);
  const uint32_t ministream_sectors = ceil_div(static_cast<uint64_t>(mini_sectors) * kMiniSector, s);
  const uint32_t data_sectors = dir_sectors + minifat_sectors + ministream_sectors + big_sectors;
  uint32_t fat = std::max(1u, options.min_fat_sectors);
  uint32_t difat = 0;
  // The FAT must also cover its own sectors and the DIFAT's, so the sizes grow until they cover
  // themselves. With 512-byte sectors and 200 data sectors: fat 1 needs ceil(201/128) = 2, then
  // fat 2 needs ceil(202/128) = 2, and the loop stops.
  for (;;) {
    const uint32_t need_fat = std::max(ceil_div(data_sectors + fat + difat, per_fat), options.min_fat_sectors);
    // The header lists 109 FAT sectors; each DIFAT sector lists per_fat - 1 more, its last slot
    // linking to the next.
    const uint32_t need_difat = need_fat > kHeaderDifat ? ceil_div(need_fat - kHeaderDifat, per_fat - 1) : 0;
    if (need_fat <= fat && need_difat <= difat) break;
    fat = std::max(fat, need_fat);
    difat = std::max(difat, need_difat);
  }
  const uint32_t total = fat + difat + data_sectors;
  // One sector more than counted, for the header written at the start of the buffer.
  image.bytes.assign(static_cast<size_t>(total + 1) * s, 0);

  uint32_t next = 0;
  for (uint32_t i = 0; i < fat; ++i) image.fat_sectors.push_back(next++);
  for (uint32_t i = 0; i < difat; ++i) image.difat_sectors.push_back(next++);
  image.directory_start = next;
  next += dir_sectors;
  if (minifat_sectors > 0) image.minifat_start = next;
  next += minifat_sectors;
  if (ministream_sectors > 0) image.ministream_start = next;
  next += ministream_sectors;

  // FAT: everything free, then the special sectors and one consecutive chain per run of sectors.
  for (uint32_t sector = 0; sector < fat * per_fat; ++sector) image.set_fat(sector, kCfbFree);
  // FAT and DIFAT sectors are marked with their special values rather than chained.
  for (uint32_t sector : image.fat_sectors) image.set_fat(sector, kCfbFatSector);
  for (uint32_t sector : image.difat_sectors) image.set_fat(sector, kCfbDifatSector);
  auto chain = [&](uint32_t first, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) image.set_fat(first + i, i + 1 < count ? first + i + 1 : kCfbEndOfChain);
  };
  chain(image.directory_start, dir_sectors);
  if (minifat_sectors > 0) chain(image.minifat_start, minifat_sectors);
  if (ministream_sectors > 0) chain(image.ministream_start, ministream_sectors);

  // Stream data and mini FAT.
  if (minifat_sectors > 0)
    for (uint32_t m = 0; m < minifat_sectors * per_fat; ++m) image.set_minifat(m, kCfbFree);
  uint32_t next_mini = 0;
  for (size_t i = 0; i < streams.size(); ++i) {
    const auto& data = streams[i].data;
    DirEntry& e = entries[image.stream_entry[i]];
    // An empty stream owns no sectors and starts at end-of-chain.
    if (data.empty()) {
      e.start = kCfbEndOfChain;
      image.stream_start.push_back(kCfbEndOfChain);
      continue;
    }
    if (image.stream_in_mini[i]) {
      const uint32_t count = ceil_div(data.size(), kMiniSector);
      e.start = next_mini;
      image.stream_start.push_back(next_mini);
      for (uint32_t k = 0; k < count; ++k)
        image.set_minifat(next_mini + k, k + 1 < count ? next_mini + k + 1 : kCfbEndOfChain);
      // The mini stream's sectors are consecutive, so mini sector n lies n * 64 bytes after its
      // start.
      const size_t at = image.sector_offset(image.ministream_start) + static_cast<size_t>(next_mini) * kMiniSector;
      std::memcpy(image.bytes.data() + at, data.data(), data.size());
      next_mini += count;
    } else {
      const uint32_t count = ceil_div(data.size(), s);
      e.start = next;
      image.stream_start.push_back(next);
      chain(next, count);
      // Large streams take consecutive sectors after the mini stream; the last sector's unused
      // tail stays zero.
      std::memcpy(image.bytes.data() + image.sector_offset(next), data.data(), data.size());
      next += count;
    }
  }
  // The root entry points at the mini stream, and its size is the whole mini stream in bytes.
  entries[0].start = ministream_sectors > 0 ? image.ministream_start : kCfbEndOfChain;
  entries[0].size = static_cast<uint64_t>(mini_sectors) * kMiniSector;

  // Directory entries; unused slots keep the "no stream" links.
  for (uint32_t i = 0; i < dir_sectors * (s / 128); ++i) {
    const size_t at = image.entry_offset(i);
    image.put_u32(at + 68, kNoStream);
    image.put_u32(at + 72, kNoStream);
    image.put_u32(at + 76, kNoStream);
    if (i >= entries.size()) continue;
    const DirEntry& e = entries[i];
    const size_t chars = std::min<size_t>(e.name.size(), 31);
    // Only the low byte of each name character is set; the high byte stays zero.
    for (size_t c = 0; c < chars; ++c) image.bytes[at + 2 * c] = static_cast<uint8_t>(e.name[c]);
    // Name length in bytes with the terminator: "Root Entry" has 10 characters, giving 22.
    image.bytes[at + 64] = static_cast<uint8_t>((chars + 1) * 2);
    image.bytes[at + 66] = e.type;
    image.bytes[at + 67] = 1;  // black
    image.put_u32(at + 68, e.left);
    image.put_u32(at + 72, e.right);
    image.put_u32(at + 76, e.child);
    image.put_u32(at + 116, e.start);
    image.put_u64(at + 120, e.size);
  }

  // DIFAT: 109 entries in the header, the rest in DIFAT sectors, each ending with the next one.
  for (uint32_t i = 0; i < kHeaderDifat; ++i)
    image.put_u32(76 + 4 * i, i < fat ? image.fat_sectors[i] : kCfbFree);
  for (uint32_t d = 0; d < difat; ++d) {
    const size_t at = image.sector_offset(image.difat_sectors[d]);
    for (uint32_t k = 0; k + 1 < per_fat; ++k) {
      const uint32_t index = kHeaderDifat + d * (per_fat - 1) + k;
      image.put_u32(at + 4 * k, index < fat ? image.fat_sectors[index] : kCfbFree);
    }
    // Each DIFAT sector's last slot names the next DIFAT sector, the last one holding
    // end-of-chain.
    image.put_u32(at + 4 * (per_fat - 1), d + 1 < difat ? image.difat_sectors[d + 1] : kCfbEndOfChain);
  }

  // Header.
  static const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(image.bytes.data(), kSignature, 8);
  image.bytes[24] = 0x3E;
  // The major version and the sector shift (9 for 512, 12 for 4096) follow the sector size; the
  // mini sector shift 6 gives 64-byte mini sectors.
  image.bytes[26] = s == 4096 ? 4 : 3;
  image.bytes[28] = 0xFE;
  image.bytes[29] = 0xFF;
  image.bytes[30] = s == 4096 ? 12 : 9;
  image.bytes[32] = 6;
  // The directory sector count is written only for 4096-byte sectors and is 0 otherwise.
  image.put_u32(40, s == 4096 ? dir_sectors : 0);
  image.put_u32(44, fat);
  image.put_u32(48, image.directory_start);
  image.put_u32(56, kMiniCutoff);
  image.put_u32(60, image.minifat_start);
  image.put_u32(64, minifat_sectors);
  image.put_u32(68, difat > 0 ? image.difat_sectors[0] : kCfbEndOfChain);
  image.put_u32(72, difat);
  return image;
}

bool write_cfb_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The result reports whether everything was written and flushed.
  return static_cast<bool>(out.flush());
}

}  // namespace vx::test
