#include "dxf/proxy_graphics.h"

#include <cstring>

namespace vx::dxf {
namespace {

// Primitive type numbers of the text primitives.
constexpr uint32_t kText = 10;         // start, normal, direction, height, width, oblique, string
constexpr uint32_t kText2 = 11;        // start, normal, direction, string, length, raw, height, ...
constexpr uint32_t kUnicodeText = 36;  // as kText, with a UTF-16 string
constexpr uint32_t kUnicodeText2 = 38; // as kText2, with a UTF-16 string

constexpr size_t kHeaderSize = 8;      // the data's size and primitive count
constexpr size_t kPrimitiveHead = 8;   // a primitive's size and type

// Little-endian reads from one primitive's bytes; a read past the end fails and the failure sticks.
class Fields {
 public:
  explicit Fields(std::span<const uint8_t> bytes) : b_(bytes) {}
  bool ok() const { return ok_; }

  uint32_t u32() {
    uint8_t v[4] = {};
    take(v, 4);
    return static_cast<uint32_t>(v[0]) | static_cast<uint32_t>(v[1]) << 8 | static_cast<uint32_t>(v[2]) << 16 |
           static_cast<uint32_t>(v[3]) << 24;
  }
  double real() {
    uint8_t v[8] = {};
    take(v, 8);
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | v[i];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  // A NUL-terminated 8-bit string, padded to a multiple of 4 bytes.
  std::string narrow() {
    std::string s;
    size_t i = pos_;
    while (i < b_.size() && b_[i] != 0) s.push_back(static_cast<char>(b_[i++]));
    if (i >= b_.size()) return fail(), std::string();
    skip_padded(i + 1 - pos_);
    return s;
  }
  // A NUL-terminated UTF-16 string, padded to a multiple of 4 bytes; characters other than
  // printable ASCII become "\U+XXXX".
  std::string wide() {
    std::string s;
    size_t i = pos_;
    for (;; i += 2) {
      if (i > b_.size() || b_.size() - i < 2) return fail(), std::string();
      const uint16_t unit = static_cast<uint16_t>(b_[i] | b_[i + 1] << 8);
      if (unit == 0) break;
      if (unit >= 0x20 && unit < 0x7F && unit != '\\') {
        s.push_back(static_cast<char>(unit));
      } else {
        static constexpr char kHex[] = "0123456789ABCDEF";
        s += "\\U+";
        for (int shift = 12; shift >= 0; shift -= 4) s.push_back(kHex[(unit >> shift) & 0xF]);
      }
    }
    skip_padded(i + 2 - pos_);
    return s;
  }
  void skip(size_t n) {
    if (!ok_ || n > b_.size() - pos_) return fail();
    pos_ += n;
  }

 private:
  void take(uint8_t* out, size_t n) {
    if (!ok_ || n > b_.size() - pos_) return fail();
    std::memcpy(out, b_.data() + pos_, n);
    pos_ += n;
  }
  void skip_padded(size_t n) {
    const size_t padded = (n + 3) / 4 * 4;
    // The last string of a primitive may end without its padding.
    pos_ += padded <= b_.size() - pos_ ? padded : b_.size() - pos_;
  }
  void fail() { ok_ = false; }

  std::span<const uint8_t> b_;
  size_t pos_ = 0;
  bool ok_ = true;
};

bool read_text(uint32_t type, std::span<const uint8_t> body, ProxyText& t) {
  Fields f(body);
  t.x = f.real(), t.y = f.real(), t.z = f.real();
  f.skip(3 * 8);  // normal
  t.dx = f.real(), t.dy = f.real();
  f.skip(8);
  const bool unicode = type == kUnicodeText || type == kUnicodeText2;
  if (type == kText || type == kUnicodeText) {
    t.height = f.real();
    f.skip(2 * 8);  // width factor, oblique angle
    t.text = unicode ? f.wide() : f.narrow();
  } else {
    t.text = unicode ? f.wide() : f.narrow();
    f.skip(2 * 4);  // length, raw
    t.height = f.real();
  }
  return f.ok();
}

}  // namespace

std::vector<ProxyText> proxy_graphics_texts(std::span<const uint8_t> data, size_t max_texts) {
  std::vector<ProxyText> texts;
  if (data.size() < kHeaderSize) return texts;
  // Primitives follow the header back to back, each at least its own head long, so the walk ends.
  size_t at = kHeaderSize;
  while (data.size() - at >= kPrimitiveHead && texts.size() < max_texts) {
    Fields head(data.subspan(at, kPrimitiveHead));
    const uint32_t size = head.u32(), type = head.u32();
    if (size < kPrimitiveHead || size > data.size() - at) break;
    if (type == kText || type == kText2 || type == kUnicodeText || type == kUnicodeText2) {
      ProxyText t;
      if (read_text(type, data.subspan(at + kPrimitiveHead, size - kPrimitiveHead), t)) texts.push_back(std::move(t));
    }
    at += size;
  }
  return texts;
}

}  // namespace vx::dxf
