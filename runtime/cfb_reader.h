#pragma once
// Reader of OLE2 compound documents (the container of embedded objects), over the whole file held
// in memory. Only what a caller needs to reach a stream of the root storage is read: header, FAT
// (with its DIFAT), directory, and for small streams the mini FAT and mini stream. Every chain and
// tree walk visits each sector or entry at most once, so a cycle is an error and not a hang, and
// every sector number and size is checked against the file before it is used.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vx::runtime {

// Where the bytes of one stream lie in the document: runs of `piece_size` bytes at the given
// offsets (the last run may be used only in part).
struct CfbStreamLayout {
  std::vector<size_t> pieces;
  size_t piece_size = 0;
  uint64_t size = 0;
};

class CfbDocument {
 public:
  // Largest document read into memory.
  static constexpr size_t kMaxBytes = size_t{1} << 30;

  // Checks the header and loads the FAT and the directory; null when the document is broken.
  static std::shared_ptr<const CfbDocument> parse(std::vector<uint8_t> bytes);

  // Finds a stream among the children of the root storage; the name is UTF-8 and compared
  // without regard to ASCII case. False when there is none or its chain is broken.
  bool find_root_stream(std::string_view name, CfbStreamLayout* out) const;

  // Copies up to count bytes of a stream from position; returns the number copied.
  size_t read(const CfbStreamLayout& layout, uint64_t position, void* buffer, size_t count) const;

 private:
  CfbDocument() = default;
  const uint8_t* entry(uint32_t index) const;
  bool chain(const std::vector<uint32_t>& table, uint32_t limit, uint32_t start, uint64_t wanted,
             std::vector<uint32_t>* out) const;
  bool layout_of(const uint8_t* entry, CfbStreamLayout* out) const;
  size_t sector_offset(uint32_t sector) const { return static_cast<size_t>(sector + 1) << shift_; }

  bool whole_sector(uint32_t sector) const;
  bool whole_sectors(const std::vector<uint32_t>& sectors) const;
  bool inside_file(const CfbStreamLayout& layout) const;

  std::vector<uint8_t> bytes_;       // the file, padded with zeros to whole sectors
  size_t file_size_ = 0;             // bytes really in the file
  unsigned shift_ = 9;               // sector size 1 << shift_
  uint32_t major_version_ = 3;
  uint32_t sector_count_ = 0;        // sectors after the header
  std::vector<uint32_t> fat_;
  std::vector<uint32_t> directory_;  // directory sectors in order
  uint32_t minifat_start_ = 0;
};

}  // namespace vx::runtime
