// Decoder of the LZ format of 2004-format pages. Every read is checked against the source end and
// every write against the destination end; a back copy never reaches before the destination start.
#include <cstring>

#include "dwg/container/r2004_container.h"

namespace vx::dwg {

namespace {

struct Input {
  const uint8_t* at;
  const uint8_t* end;
  bool ok = true;

  uint32_t byte() {
    if (at == end) {
      ok = false;
      return 0;
    }
    return *at++;
  }
  uint32_t word() {
    const uint32_t lo = byte();
    const uint32_t hi = byte();
    return lo | (hi << 8);
  }
  // A zero byte adds 255 and continues; the first non-zero byte ends the count.
  size_t long_count() {
    size_t count = 0;
    while (at != end && *at == 0) {
      count += 255;
      ++at;
    }
    return count + byte();
  }
};

// Copies length bytes that start distance bytes back; overlapping copies repeat the pattern.
inline void back_copy(uint8_t* out, size_t distance, size_t length) {
  const uint8_t* from = out - distance;
  if (distance >= length) {
    std::memcpy(out, from, length);
    return;
  }
  if (distance == 1) {
    std::memset(out, *from, length);
    return;
  }
  for (size_t i = 0; i < length; ++i) out[i] = from[i];
}

}  // namespace

size_t decompress_r2004(const uint8_t* source, size_t source_length, uint8_t* destination,
                       size_t destination_length) {
  if (source == nullptr || destination == nullptr) return 0;
  Input in{source, source + source_length};
  uint8_t* out = destination;
  uint8_t* const out_end = destination + destination_length;

  while (out != out_end && in.at != in.end) {
    const uint32_t op = in.byte();
    size_t length = 0;
    size_t distance = 0;  // 0: literal run
    size_t trailing = 0;
    if (op < 0x10) {
      length = op == 0 ? 0x12 + in.long_count() : op + 3;
    } else if (op < 0x20) {
      length = op == 0x10 ? 9 + in.long_count() : (op & 0x0F) + 2;
      const uint32_t w = in.word();
      distance = (w >> 2) + 0x4000;
      trailing = w & 3;
    } else if (op < 0x40) {
      length = op == 0x20 ? 0x21 + in.long_count() : (op & 0x1F) + 2;
      const uint32_t w = in.word();
      distance = (w >> 2) + 1;
      trailing = w & 3;
    } else {
      length = (op >> 4) - 1;
      const uint32_t b = in.byte();
      distance = ((b << 2) | ((op >> 2) & 3)) + 1;
      trailing = op & 3;
    }
    if (!in.ok) break;  // the instruction itself was cut off

    const size_t room = static_cast<size_t>(out_end - out);
    if (room < trailing) break;  // not even the trailing literals fit
    if (room < length + trailing) length = room - trailing;

    if (distance == 0) {
      const size_t available = static_cast<size_t>(in.end - in.at);
      if (length > available) {
        std::memcpy(out, in.at, available);
        out += available;
        break;
      }
      std::memcpy(out, in.at, length);
      in.at += length;
      out += length;
    } else {
      if (distance > static_cast<size_t>(out - destination)) break;  // reaches before the start
      back_copy(out, distance, length);
      out += length;
    }
    if (trailing != 0) {
      const size_t available = static_cast<size_t>(in.end - in.at);
      const size_t take = trailing < available ? trailing : available;
      std::memcpy(out, in.at, take);
      in.at += take;
      out += take;
      if (take < trailing) break;
    }
  }
  return static_cast<size_t>(out - destination);
}

}  // namespace vx::dwg
