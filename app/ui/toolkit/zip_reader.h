#pragma once
// Reads the members of a zip archive held in memory: the skin archives of the window program.
// Only what those archives need: the central directory, stored and deflated members. Every size
// and offset is checked against the buffer, so a damaged archive yields "not found", never a read
// outside the buffer or an allocation larger than the declared (and capped) member size.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vx::ui {

class ZipReader {
 public:
  // Largest member the reader inflates; skin files are a few kilobytes.
  static constexpr std::size_t kMaxMemberSize = 16u << 20;

  // Indexes the central directory; an archive that cannot be indexed gives an empty reader.
  explicit ZipReader(std::span<const uint8_t> archive);

  bool valid() const { return valid_; }
  const std::vector<std::string>& names() const { return names_; }
  // The bytes of the member with this exact name (folder separators '/'), or nothing.
  std::optional<std::vector<uint8_t>> read(const std::string& name) const;

 private:
  struct Member {
    uint16_t method;
    uint32_t compressed_size;
    uint32_t size;
    uint32_t local_offset;
  };
  std::span<const uint8_t> data_;
  std::vector<std::string> names_;
  std::vector<Member> members_;
  bool valid_ = false;
};

}  // namespace vx::ui
