#pragma once
// Little-endian reads from a byte span at a position that moves on. A read that does not fit sets
// the reader's failure, which stays (`ok`), and gives zero: a caller reads a record and checks once.
#include <cstddef>
#include <cstdint>
#include <span>

namespace vx::dwg {

inline uint32_t load_le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes, uint64_t position = 0) : bytes_(bytes), position_(position) {}

  uint8_t u8() { return fits(1) ? bytes_[position_++] : 0; }
  uint16_t u16() {
    if (!fits(2)) return 0;
    const uint16_t v = static_cast<uint16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
    position_ += 2;
    return v;
  }
  uint32_t u32() {
    if (!fits(4)) return 0;
    const uint32_t v = load_le32(bytes_.data() + position_);
    position_ += 4;
    return v;
  }
  // The next n bytes, or an empty span (and failure) when they are not all there.
  std::span<const uint8_t> take(uint64_t n) {
    if (!fits(n)) return {};
    auto part = bytes_.subspan(static_cast<size_t>(position_), static_cast<size_t>(n));
    position_ += n;
    return part;
  }
  void seek(uint64_t position) { position_ = position; }
  uint64_t position() const { return position_; }
  bool ok() const { return ok_; }

 private:
  bool fits(uint64_t n) {
    if (ok_ && position_ <= bytes_.size() && n <= bytes_.size() - position_) return true;
    ok_ = false;
    return false;
  }

  std::span<const uint8_t> bytes_;
  uint64_t position_;
  bool ok_ = true;
};

}  // namespace vx::dwg
