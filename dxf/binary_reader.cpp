/*
 * Decodes binary DXF pairs from a pull source: fill loads up to 64 KiB through the caller's
 * ReadFn, read_byte and read_bytes serve bytes from that buffer, and run picks the code width from
 * the first bytes, then loops reading a code, choosing its value layout with value_kind and
 * decoding little-endian fields into a Pair for the sink. The loop ends when the sink says it is
 * finished, when the limit ticker returns nonzero, when on_pair returns nonzero, or when input
 * runs out. Once a read returns zero, at_end_ keeps fill from calling ReadFn again.
 */
#include "dxf/binary_reader.h"

#include <bit>
#include <cstring>
#include <string>

#include "common/contract.h"
#include "common/limit_tick.h"

namespace vx::dxf {
namespace {

constexpr size_t kBufferSize = 1 << 16;
// Any code above this is refused as an invalid drawing, rather than being decoded with a value of
// guessed width.
constexpr int kHighestCode = 1071;

bool in(int code, int lo, int hi) { return code >= lo && code <= hi; }

// Takes the n bytes low byte first: for n = 2, bytes 0A 00 give 10, and FF FF give 65535, which
// callers narrow to int16 as -1.
uint64_t little_endian(const char* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(p[i])) << (8 * i);
  return v;
}

}  // namespace

ValueKind value_kind(int code) {
  // 101 is the "Embedded Object" marker of 2013-format drawings (the ACDSDATA section, column data
  // of multi-line text): a string, as AutoCAD writes it.
  if (in(code, 0, 9) || in(code, 100, 102) || code == 105 || in(code, 300, 309) || in(code, 320, 369) ||
      in(code, 390, 399) || in(code, 410, 419) || in(code, 430, 439) || in(code, 470, 481) || in(code, 999, 1003) ||
      in(code, 1005, 1009))
    return ValueKind::string;
  if (in(code, 310, 319) || code == 1004) return ValueKind::chunk;
  if (in(code, 60, 79) || in(code, 170, 179) || in(code, 270, 289) || in(code, 370, 389) || in(code, 400, 409) ||
      in(code, 1060, 1070))
    return ValueKind::int16;
  if (in(code, 90, 99) || code == 1071 || in(code, 420, 429) || in(code, 440, 459)) return ValueKind::int32;
  if (in(code, 160, 169)) return ValueKind::int64;
  if (in(code, 290, 299)) return ValueKind::boolean;
  if (in(code, 10, 59) || in(code, 110, 149) || in(code, 210, 239) || in(code, 460, 469) || in(code, 1010, 1059))
    return ValueKind::real;
  // Codes outside every listed range, for example 150 or 250, are read as two bytes, the same as
  // int16.
  return ValueKind::two_bytes;
}

BinaryReader::BinaryReader(ReadFn read, void* context)
    : read_(read), context_(context), buffer_(new char[kBufferSize]) {}

// Resetting position_ lets read_byte and read_bytes resume at the start of the new block.
bool BinaryReader::fill() {
  if (at_end_) return false;
  valid_ = read_(context_, buffer_.get(), kBufferSize);
  position_ = 0;
  if (valid_ == 0) at_end_ = true;
  return valid_ > 0;
}

size_t BinaryReader::read_bytes(char* out, size_t n) {
  size_t done = 0;
  while (done < n) {
    // A total below n means the file ended; callers treat a short pair as a cut drawing.
    if (position_ == valid_ && !fill()) break;
    size_t take = std::min(n - done, valid_ - position_);
    std::memcpy(out + done, buffer_.get() + position_, take);
    position_ += take;
    done += take;
  }
  return done;
}

int BinaryReader::read_byte() {
  if (position_ == valid_ && !fill()) return -1;
  return static_cast<uint8_t>(buffer_[position_++]);
}

int BinaryReader::run(PairSink& sink) {
  // Tell the two code widths apart by the first pair: 0 "SECTION" with a one-byte code starts
  // with a zero byte and 'S'; a two-byte code starts with two zero bytes.
  bool one_byte_codes = false;
  // A fresh reader has valid_ == position_ == 0, so this loads the first block. With fewer than
  // two bytes the test below fails and two-byte codes are assumed.
  if (position_ == valid_) fill();
  // For example, 0 "SECTION" is 00 'S' with one-byte codes and 00 00 'S' with two-byte codes.
  if (valid_ - position_ >= 2 && buffer_[position_] == 0 && buffer_[position_ + 1] == 'S') one_byte_codes = true;

  std::string text;
  text.reserve(kBinaryStringKept);
  char fixed[8];
  LimitTick limit;
  for (;;) {
    if (sink.finished()) return OVK_OK;
    if (int reached = limit()) return reached;
    // The file ending between two pairs is told to the sink, which knows whether it saw the end
    // marker; a file that ends inside a pair is cut.
    int code;
    if (one_byte_codes) {
      int b = read_byte();
      if (b < 0) {
        sink.physical_end();
        return OVK_OK;
      }
      // Byte 255 escapes to a two-byte code: FF E8 03 gives 1000.
      if (b == 255) {
        if (read_bytes(fixed, 2) < 2) return OVK_ERR_INVALID_DRAWING;
        code = static_cast<int>(little_endian(fixed, 2));
      } else {
        code = b;
      }
    } else {
      const size_t got = read_bytes(fixed, 2);
      // Zero bytes means a clean end between pairs. One byte means the file was cut inside a code.
      if (got == 0) {
        sink.physical_end();
        return OVK_OK;
      }
      if (got < 2) return OVK_ERR_INVALID_DRAWING;
      code = static_cast<int>(little_endian(fixed, 2));
    }
    if (code > kHighestCode) return OVK_ERR_INVALID_DRAWING;

    Pair pair;
    pair.code = code;
    switch (value_kind(code)) {
      case ValueKind::string: {
        text.clear();
        for (;;) {
          int b = read_byte();
          if (b <= 0) break;  // NUL or end of file
          // A longer string is still read through to its NUL, so the stream stays in step, but
          // only the first kBinaryStringKept bytes are kept.
          if (text.size() < kBinaryStringKept) text.push_back(static_cast<char>(b));
        }
        pair.value = text;
        break;
      }
      case ValueKind::chunk: {
        // The chunk length is a single byte, so a chunk holds at most 255 bytes. The text buffer
        // is reused for it.
        int n = read_byte();
        if (n < 0) return OVK_ERR_INVALID_DRAWING;
        text.resize(static_cast<size_t>(n));
        if (read_bytes(text.data(), text.size()) < text.size()) return OVK_ERR_INVALID_DRAWING;
        pair.value = text;
        break;
      }
      case ValueKind::int16:
      case ValueKind::two_bytes:
        if (read_bytes(fixed, 2) < 2) return OVK_ERR_INVALID_DRAWING;
        // The int16_t cast sign-extends, so 0xFFFF becomes -1.
        pair.integer = static_cast<int16_t>(little_endian(fixed, 2));
        break;
      case ValueKind::int32:
        if (read_bytes(fixed, 4) < 4) return OVK_ERR_INVALID_DRAWING;
        pair.integer = static_cast<int32_t>(little_endian(fixed, 4));
        break;
      case ValueKind::int64:
        if (read_bytes(fixed, 8) < 8) return OVK_ERR_INVALID_DRAWING;
        pair.integer = static_cast<int32_t>(little_endian(fixed, 4));
        break;
      case ValueKind::boolean: {
        int b = read_byte();
        if (b < 0) return OVK_ERR_INVALID_DRAWING;
        pair.integer = b;
        break;
      }
      case ValueKind::real:
        if (read_bytes(fixed, 8) < 8) return OVK_ERR_INVALID_DRAWING;
        // The 64 bits taken in file order are reinterpreted as a double.
        pair.real = std::bit_cast<double>(little_endian(fixed, 8));
        break;
    }
    // A nonzero sink result ends the run with that code.
    if (int result = sink.on_pair(pair)) return result;
  }
}

}  // namespace vx::dxf
