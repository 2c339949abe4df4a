#pragma once
// Reader of the bit-coded fields of DWG objects and of the classes section: values are packed most
// significant bit first without regard to byte boundaries; wider raw numbers are little-endian.
// The cursor never reads outside its buffer: a read past the end yields zero bits and is remembered
// (`overran`) until the cursor is reset.
#include <cstddef>
#include <cstdint>

namespace vx::dwg {

// A handle reference: 4-bit code, 4-bit counter (number of value bytes) and the 32-bit value.
struct HandleRef {
  uint8_t code = 0;
  uint8_t counter = 0;
  uint32_t value = 0;
};

// The handle a reference points at, with the relative codes resolved against the handle of the
// object that holds it.
inline uint32_t absolute_handle(const HandleRef& h, uint32_t own) {
  switch (h.code) {
    case 0x6: return own + 1;
    case 0x8: return own - 1;
    case 0xA: return own + h.value;
    case 0xC: return own - h.value;
    default: return h.value;
  }
}

class BitCursor {
 public:
  BitCursor() = default;
  // data/length: the bytes the cursor may read (an object's work buffer); size: the object's declared
  // size in bytes, against which the long-handle and text-length guards compare the consumed count.
  BitCursor(const uint8_t* data, size_t length, uint32_t size) { reset(data, length, size); }
  void reset(const uint8_t* data, size_t length, uint32_t size);

  uint32_t read_b() { return take_bits(1); }
  uint32_t read_bb() { return take_bits(2); }
  uint8_t read_rc();
  uint16_t read_rs();
  uint32_t read_rl();
  double read_rd();
  void read_2rd(double& x, double& y) {
    x = read_rd();
    y = read_rd();
  }
  uint16_t read_bs();
  uint32_t read_bl();
  double read_bd();
  void read_3bd(double& x, double& y, double& z) {
    x = read_bd();
    y = read_bd();
    z = read_bd();
  }
  double read_dd(double default_value);
  void skip_bs();
  void skip_bl();
  void skip_bd();
  HandleRef read_handle();
  HandleRef read_handle_lenient();
  void skip_handle();
  uint16_t read_ot();
  // Reads n whole bytes at the current bit alignment into out, as n read_rc calls would.
  void read_bytes(uint8_t* out, size_t n);
  // Passes over n whole bytes at the current bit alignment.
  void skip_bytes(uint64_t n);
  // Positions the cursor at bit b of the buffer.
  void seek_bit(uint64_t b);

  // True once a read has gone past the end of the buffer (its bits read as zeros); stays set until
  // the next reset, so that a decoder's result is checked once, after the whole object.
  bool overran() const { return overran_; }

  // Bit position: next * 8 - pending count.
  uint64_t bit_position() const { return next_ * 8 - pending_count_; }
  uint64_t consumed() const { return consumed_; }
  void set_consumed(uint64_t c) { consumed_ = c; }
  uint32_t size() const { return size_; }
  const uint8_t* data() const { return data_; }
  size_t length() const { return length_; }
  // The raw byte at an index of the buffer, 0 beyond it.
  uint8_t byte_at(uint64_t index) const { return index < length_ ? data_[index] : 0; }
  // The index of the next byte that has not been fetched.
  uint64_t next_index() const { return next_; }
  int pending_count() const { return pending_count_; }

 private:
  uint8_t fetch() {
    ++consumed_;
    if (next_ >= length_) {
      overran_ = true;
      ++next_;
      return 0;
    }
    return data_[next_++];
  }
  uint32_t take_bits(int n);  // n in 1..8
  HandleRef handle_impl(int mode);

  const uint8_t* data_ = nullptr;
  size_t length_ = 0;
  uint64_t next_ = 0;
  uint8_t pending_ = 0;
  int pending_count_ = 0;
  uint64_t consumed_ = 0;
  uint32_t size_ = 0;
  uint32_t last_handle_value_ = 0;
  bool overran_ = false;
};

// Byte-aligned variable-length numbers over a byte array. Each advances `index` past the bytes used;
// bytes beyond `length` read as zero (which ends any number), so the index moves at most one byte
// past the end.
struct ModularResult {
  uint32_t value = 0;
  int bytes = 0;  // bytes (MC/UMC) or 16-bit words (MS) used
};
ModularResult read_ms(const uint8_t* data, size_t length, size_t& index);
ModularResult read_umc(const uint8_t* data, size_t length, size_t& index);
// Signed modular char; the value is returned in two's complement in `value`.
ModularResult read_mc(const uint8_t* data, size_t length, size_t& index);
inline int32_t as_signed(uint32_t v) { return static_cast<int32_t>(v); }

}  // namespace vx::dwg
