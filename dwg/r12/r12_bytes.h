#pragma once
// A little-endian byte cursor over a bounded view. Reads past the end fail once and stay failed
// (later reads give 0 and move nothing), so a decoder reads its fields in a row and checks once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace vx::dwg::r12 {

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes, size_t pos = 0) : bytes_(bytes), pos_(pos) {
    if (pos_ > bytes_.size()) fail();
  }

  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  size_t left() const { return ok_ ? bytes_.size() - pos_ : 0; }

  uint8_t u8() { return take(1) ? bytes_[pos_ - 1] : 0; }
  uint16_t u16() {
    if (!take(2)) return 0;
    return static_cast<uint16_t>(bytes_[pos_ - 2] | (bytes_[pos_ - 1] << 8));
  }
  uint32_t u32() {
    if (!take(4)) return 0;
    const uint8_t* p = bytes_.data() + pos_ - 4;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
  }
  double f64() {
    if (!take(8)) return 0.0;
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes_[pos_ - 8 + static_cast<size_t>(i)];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  void skip(size_t n) { take(n); }
  // `n` bytes as a view into the buffer (empty when they are not all there).
  std::string_view bytes(size_t n) {
    if (!take(n)) return {};
    return {reinterpret_cast<const char*>(bytes_.data() + pos_ - n), n};
  }
  // A string stored as a 16-bit length and that many bytes.
  std::string_view counted() { return bytes(u16()); }

 private:
  bool take(size_t n) {
    if (!ok_ || n > bytes_.size() - pos_) {
      fail();
      return false;
    }
    pos_ += n;
    return true;
  }
  void fail() {
    ok_ = false;
    pos_ = bytes_.size() < pos_ ? bytes_.size() : pos_;
  }

  std::span<const uint8_t> bytes_;
  size_t pos_;
  bool ok_ = true;
};

}  // namespace vx::dwg::r12
