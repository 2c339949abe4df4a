/*
 * Implements the cursor's reads around a pending byte that holds the unread low bits of the last
 * fetched byte. Bit fields come from the top of that byte, and every byte taken passes through
 * fetch, which counts consumed bytes and yields zeros past the buffer. Raw numbers are built
 * little-endian from read_rc, and the compressed types choose their payload by a 2-bit prefix. The
 * free functions decode byte-aligned modular numbers.
 */
#include "dwg/objects/bit_cursor.h"

#include <algorithm>
#include <cstring>

namespace vx::dwg {

void BitCursor::reset(const uint8_t* data, size_t length, uint32_t size) {
  data_ = data;
  // A null buffer gets length zero, so fetch reports an overrun instead of dereferencing it.
  length_ = data ? length : 0;
  next_ = 0;
  pending_ = 0;
  pending_count_ = 0;
  consumed_ = 0;
  size_ = size;
  last_handle_value_ = 0;
  overran_ = false;
}

// Example: with the 3 pending bits 101 and n = 5, two bits come from a new byte 11xxxxxx, giving
// 10111 and leaving that byte's low 6 bits pending.
uint32_t BitCursor::take_bits(int n) {
  if (pending_count_ >= n) {
    int rest = pending_count_ - n;
    uint32_t result = static_cast<uint32_t>(pending_ >> rest);
    pending_count_ = rest;
    pending_ &= static_cast<uint8_t>((1u << rest) - 1u);
    return result;
  }
  int need = n - pending_count_;
  uint8_t b = fetch();
  uint32_t result = (static_cast<uint32_t>(pending_) << need) | (static_cast<uint32_t>(b) >> (8 - need));
  pending_count_ = 8 - need;
  pending_ = static_cast<uint8_t>(b & ((1u << pending_count_) - 1u));
  return result;
}

uint8_t BitCursor::read_rc() {
  // A whole byte keeps the alignment: the pending bits move up and the fetched byte fills in.
  uint8_t b = fetch();
  uint32_t result = (static_cast<uint32_t>(pending_) << (8 - pending_count_)) | (static_cast<uint32_t>(b) >> pending_count_);
  pending_ = static_cast<uint8_t>(b & ((1u << pending_count_) - 1u));
  return static_cast<uint8_t>(result);
}

uint16_t BitCursor::read_rs() {
  uint32_t lo = read_rc();
  uint32_t hi = read_rc();
  return static_cast<uint16_t>(lo | (hi << 8));
}

uint32_t BitCursor::read_rl() {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(read_rc()) << (8 * i);
  return v;
}

double BitCursor::read_rd() {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(read_rc()) << (8 * i);
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

uint16_t BitCursor::read_bs() {
  switch (read_bb()) {
    case 0: return read_rs();
    case 1: return read_rc();
    // Prefixes 2 and 3 carry no payload; they stand for 0 and 256.
    case 2: return 0;
    default: return 256;
  }
}

uint32_t BitCursor::read_bl() {
  switch (read_bb()) {
    case 0: return read_rl();
    case 1: return read_rc();
    default: return 0;
  }
}

double BitCursor::read_bd() {
  switch (read_bb()) {
    case 0: return read_rd();
    case 1: return 1.0;
    default: return 0.0;
  }
}

double BitCursor::read_dd(double default_value) {
  uint64_t bits;
  std::memcpy(&bits, &default_value, sizeof bits);
  auto set_byte = [&bits](int i, uint8_t v) {
    bits = (bits & ~(0xFFull << (8 * i))) | (static_cast<uint64_t>(v) << (8 * i));
  };
  // The default's bytes are patched in little-endian order: prefix 1 replaces bytes 0 to 3, and
  // prefix 2 reads bytes 4 and 5, then 0 to 3.
  switch (read_bb()) {
    case 0: return default_value;
    case 1:
      for (int i = 0; i < 4; ++i) set_byte(i, read_rc());
      break;
    case 2:
      set_byte(4, read_rc());
      set_byte(5, read_rc());
      for (int i = 0; i < 4; ++i) set_byte(i, read_rc());
      break;
    default: return read_rd();
  }
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

void BitCursor::read_bytes(uint8_t* out, size_t n) {
  // The bytes that lie in the buffer are taken from it at once; those past its end read as zeros
  // one by one (and mark the overrun).
  const size_t inside = next_ < length_ ? static_cast<size_t>(std::min<uint64_t>(n, length_ - next_)) : 0;
  const uint8_t* from = data_ + next_;
  // When unaligned, each output byte joins the previous byte's kept low bits with the next byte's
  // top bits.
  if (pending_count_ == 0) {
    if (inside != 0) std::memcpy(out, from, inside);
  } else {
    const int keep = pending_count_;
    const uint32_t mask = (1u << keep) - 1u;
    uint32_t before = pending_;
    for (size_t k = 0; k < inside; ++k) {
      const uint32_t b = from[k];
      out[k] = static_cast<uint8_t>((before << (8 - keep)) | (b >> keep));
      before = b & mask;
    }
    pending_ = static_cast<uint8_t>(before);
  }
  next_ += inside;
  consumed_ += inside;
  for (size_t k = inside; k < n; ++k) out[k] = read_rc();
}

void BitCursor::skip_bytes(uint64_t n) {
  if (n == 0) return;
  // Only the last byte passed over matters: it supplies the new pending bits.
  next_ += n - 1;
  consumed_ += n - 1;
  uint8_t b = fetch();
  pending_ = static_cast<uint8_t>(b & ((1u << pending_count_) - 1u));
}

void BitCursor::skip_bs() {
  switch (read_bb()) {
    case 0: skip_bytes(2); break;
    case 1: skip_bytes(1); break;
    default: break;
  }
}

void BitCursor::skip_bl() {
  switch (read_bb()) {
    case 0: skip_bytes(4); break;
    case 1: skip_bytes(1); break;
    default: break;
  }
}

void BitCursor::skip_bd() {
  if (read_bb() == 0) skip_bytes(8);
}

// mode 0: strict, 1: lenient (codes 6..8 with long counters take nothing more).
HandleRef BitCursor::handle_impl(int mode) {
  HandleRef h;
  uint8_t first = read_rc();
  h.code = static_cast<uint8_t>(first >> 4);
  h.counter = static_cast<uint8_t>(first & 0x0F);
  // Counters up to 4 give a big-endian value; a longer counter that would pass the declared size
  // takes no more bytes and repeats the previous handle's value.
  if (h.counter == 0) {
    h.value = 0;
  } else if (h.counter <= 4) {
    uint32_t v = 0;
    for (int i = 0; i < h.counter; ++i) v = (v << 8) | read_rc();
    h.value = v;
  } else {
    bool lenient_stop = mode == 1 && (h.code == 6 || h.code == 7 || h.code == 8);
    if (!lenient_stop && consumed_ + h.counter <= size_) {
      uint32_t v = 0;
      for (int i = 0; i < h.counter; ++i) v = (v << 8) | read_rc();  // the last four bytes remain
      h.value = v;
    } else {
      h.value = last_handle_value_;
    }
  }
  last_handle_value_ = h.value;
  return h;
}

HandleRef BitCursor::read_handle() { return handle_impl(0); }
HandleRef BitCursor::read_handle_lenient() { return handle_impl(1); }

void BitCursor::skip_handle() {
  uint8_t first = read_rc();
  // Counters above 8 pass over nothing beyond the code byte.
  int counter = first & 0x0F;
  if (counter >= 1 && counter <= 8) skip_bytes(static_cast<uint64_t>(counter));
}

uint16_t BitCursor::read_ot() {
  switch (read_bb()) {
    case 0: return read_rc();
    // Example: prefix 1 with the byte 0x02 yields 0x1F2; prefixes 2 and 3 read a raw short.
    case 1: return static_cast<uint16_t>(read_rc() + 0x1F0);
    default: return read_rs();
  }
}

void BitCursor::seek_bit(uint64_t b) {
  // Example: bit 13 leaves byte 1's low 3 bits pending, and bit 16 leaves all of byte 2. Consumed
  // becomes the byte index, and past the buffer the bits are zero without setting overran.
  uint64_t byte = b / 8;
  next_ = byte + 1;
  pending_count_ = 8 - static_cast<int>(b % 8);
  uint8_t v = byte < length_ ? data_[byte] : 0;
  pending_ = static_cast<uint8_t>(v & ((1u << pending_count_) - 1u));
  consumed_ = byte;
}

namespace {
inline uint8_t byte_or_zero(const uint8_t* data, size_t length, size_t index) {
  return index < length ? data[index] : 0;
}
}  // namespace

// These are little-endian 16-bit words whose top bit asks for one more, and at most two are read.
// Example: 0x8001 then 0x0002 give (2 << 15) | 1 = 65537.
ModularResult read_ms(const uint8_t* data, size_t length, size_t& index) {
  ModularResult r;
  uint32_t w1 = byte_or_zero(data, length, index) | (byte_or_zero(data, length, index + 1) << 8);
  index += 2;
  r.bytes = 1;
  if (!(w1 & 0x8000)) {
    r.value = w1;
    return r;
  }
  uint32_t w2 = byte_or_zero(data, length, index) | (byte_or_zero(data, length, index + 1) << 8);
  index += 2;
  r.bytes = 2;
  r.value = ((w2 & 0x7FFF) << 15) | (w1 & 0x7FFF);
  return r;
}

// Seven bits are taken per byte, lowest group first, while the top bit is set, and bits beyond 32
// are dropped. Example: 0x81 0x01 give 129.
ModularResult read_umc(const uint8_t* data, size_t length, size_t& index) {
  ModularResult r;
  int shift = 0;
  for (;;) {
    uint8_t b = byte_or_zero(data, length, index);
    ++index;
    ++r.bytes;
    if (shift < 32) r.value |= static_cast<uint32_t>(b & 0x7F) << shift;
    shift += 7;
    if (!(b & 0x80) || index > length) break;
  }
  return r;
}

// The last byte holds six value bits and the sign bit 0x40, and a negative value comes back
// negated in two's complement. Example: 0x81 0x41 give 129 negated, which is -129.
ModularResult read_mc(const uint8_t* data, size_t length, size_t& index) {
  ModularResult r;
  uint32_t value = 0;
  int shift = 0;
  for (;;) {
    uint8_t b = byte_or_zero(data, length, index);
    ++index;
    ++r.bytes;
    if (!(b & 0x80) || index > length) {
      bool negative = (b & 0x40) != 0;
      if (shift < 32) value |= static_cast<uint32_t>(b & 0x3F) << shift;
      r.value = negative ? (0u - value) : value;
      break;
    }
    if (shift < 32) value |= static_cast<uint32_t>(b & 0x7F) << shift;
    shift += 7;
  }
  return r;
}

}  // namespace vx::dwg
