#pragma once
// A small compound-document (OLE2) writer for tests: lays out streams of the root storage (and of
// sub-storages) with a FAT, optional DIFAT, directory, mini FAT and mini stream, and tells where it
// put everything, so that a test can break a chain or a size on purpose.
#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

inline constexpr uint32_t kCfbFree = 0xFFFFFFFFu;
inline constexpr uint32_t kCfbEndOfChain = 0xFFFFFFFEu;
inline constexpr uint32_t kCfbFatSector = 0xFFFFFFFDu;
inline constexpr uint32_t kCfbDifatSector = 0xFFFFFFFCu;

struct CfbStreamSpec {
  std::string name;               // ASCII; stored as UTF-16
  std::vector<uint8_t> data;
  std::string storage;            // empty: a stream of the root storage; else of that sub-storage
};

struct CfbOptions {
  uint32_t sector_size = 512;     // 512 (version 3) or 4096 (version 4)
  uint32_t min_fat_sectors = 0;   // pad the FAT with free sectors, e.g. beyond 109 to need a DIFAT
};

// Where the writer placed things; sector numbers as in the FAT. Every chain is laid out in
// consecutive sectors; the children of a storage are chained through their right siblings.
struct CfbImage {
  std::vector<uint8_t> bytes;
  uint32_t sector_size = 512;
  std::vector<uint32_t> fat_sectors;
  std::vector<uint32_t> difat_sectors;
  uint32_t directory_start = kCfbEndOfChain;
  uint32_t minifat_start = kCfbEndOfChain;
  uint32_t ministream_start = kCfbEndOfChain;
  std::vector<uint32_t> stream_start;  // per input stream: first sector, or first mini sector
  std::vector<bool> stream_in_mini;    // per input stream
  std::vector<uint32_t> stream_entry;  // per input stream: its directory entry number

  // Byte offset of a sector in the file.
  size_t sector_offset(uint32_t sector) const { return static_cast<size_t>(sector + 1) * sector_size; }
  // Rewrites one FAT entry (the next sector after `sector`).
  void set_fat(uint32_t sector, uint32_t next);
  // Rewrites one mini FAT entry (the mini stream is laid out in consecutive mini FAT sectors).
  void set_minifat(uint32_t mini_sector, uint32_t next);
  // Byte offset of a directory entry (the directory is laid out in consecutive sectors).
  size_t entry_offset(uint32_t entry) const;
  void put_u32(size_t offset, uint32_t value);
  void put_u64(size_t offset, uint64_t value);
};

CfbImage write_cfb(const std::vector<CfbStreamSpec>& streams, const CfbOptions& options = {});

// Writes bytes to a file; true on success.
bool write_cfb_file(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace vx::test
