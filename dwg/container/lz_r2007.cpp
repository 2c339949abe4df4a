// Decoder of the LZ format of 2007-format pages and the byte order of its literal runs. Every read
// is checked against the source end and every write against the destination end.
#include <cstring>

#include "dwg/container/r2007_container.h"

namespace vx::dwg {

namespace {

// For a remainder of r bytes (1 to 31) after the 32-byte blocks, row r gives the source position of
// each destination byte.
constexpr uint8_t kTailOrder[32][31] = {
    {},
    {0},
    {1, 0},
    {2, 1, 0},
    {0, 1, 2, 3},
    {4, 0, 1, 2, 3},
    {5, 1, 2, 3, 4, 0},
    {6, 5, 1, 2, 3, 4, 0},
    {0, 1, 2, 3, 4, 5, 6, 7},
    {8, 0, 1, 2, 3, 4, 5, 6, 7},
    {9, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {10, 9, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7},
    {12, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7},
    {13, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {14, 13, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {9, 10, 11, 12, 13, 14, 15, 16, 8, 0, 1, 2, 3, 4, 5, 6, 7},
    {17, 9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {18, 17, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {21, 20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {22, 21, 20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {25, 17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {26, 25, 17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {28, 24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {29, 28, 24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6,
     7},
    {30, 26, 27, 28, 29, 18, 19, 20, 21, 22, 23, 24, 25, 10, 11, 12, 13, 14, 15, 16, 17, 2, 3, 4, 5, 6, 7, 8, 9,
     1, 0},
};

// Reading past the end yields 0 and clears `ok` instead of failing at once, so a caller reads a
// whole instruction and then checks `ok` once.
struct Input {
  const uint8_t* at;
  const uint8_t* end;
  bool ok = true;

  bool empty() const { return at == end; }
  uint32_t byte() {
    if (at == end) {
      ok = false;
      return 0;
    }
    return *at++;
  }
};

// A distance shorter than the length overlaps the bytes being written, so the byte-by-byte loop
// repeats the pattern: distance 2, length 5 after "ab" writes "ababa". `memcpy` is used only when
// the ranges cannot overlap.
inline void back_copy(uint8_t* out, size_t distance, size_t length) {
  if (distance == 0) {  // refers to the byte being written: nothing to repeat
    std::memset(out, 0, length);
    return;
  }
  const uint8_t* from = out - distance;
  if (distance >= length) {
    std::memcpy(out, from, length);
    return;
  }
  for (size_t i = 0; i < length; ++i) out[i] = from[i];
}

}  // namespace

// Each full 32-byte block is written as its four 8-byte groups in reverse order (source bytes
// 24..31 first). A remainder of n bytes uses row n of kTailOrder, and n = 0 writes nothing. The
// caller must ensure both ranges hold n bytes.
void copy_literal_r2007(uint8_t* destination, const uint8_t* source, size_t n) {
  while (n >= 32) {
    std::memcpy(destination, source + 24, 8);
    std::memcpy(destination + 8, source + 16, 8);
    std::memcpy(destination + 16, source + 8, 8);
    std::memcpy(destination + 24, source, 8);
    destination += 32;
    source += 32;
    n -= 32;
  }
  const uint8_t* order = kTailOrder[n];
  for (size_t k = 0; k < n; ++k) destination[k] = source[order[k]];
}

// Returns the number of bytes written. Decoding stops at the first instruction that is cut off,
// overruns the destination or reaches before its start; the rest of the destination is left as it
// was.
size_t decompress_r2007(const uint8_t* source, size_t source_length, uint8_t* destination,
                       size_t destination_length) {
  if (source == nullptr || destination == nullptr || source_length == 0) return 0;
  Input in{source, source + source_length};
  uint8_t* out = destination;
  const size_t out_size = destination_length;
  auto written = [&] { return static_cast<size_t>(out - destination); };

  // When the first opcode's high nibble is 2, two bytes are skipped and the low 3 bits of the
  // third give the first literal count; otherwise the count comes from the opcode at 591.
  uint32_t op = in.byte();
  size_t literal = 0;
  if ((op & 0xF0) == 0x20) {
    in.byte();
    in.byte();
    literal = in.byte() & 7;
    if (!in.ok) return 0;
  }

  for (;;) {
    // Literal run.
    if (in.empty()) break;
    if (literal == 0) {
      // The count is op + 8, and 0x17 (op 0x0F) means it is extended: the next byte is added, and
      // if that byte is 0xFF, 16-bit words are added while each is 0xFFFF. For example, op 0x0F
      // followed by byte 0x05 gives 0x1C = 28 bytes.
      literal = op + 8;
      if (literal == 0x17) {
        const uint32_t b = in.byte();
        literal += b;
        if (b == 0xFF) {
          uint32_t w;
          do {
            const uint32_t lo = in.byte();
            const uint32_t hi = in.byte();
            w = lo | (hi << 8);
            literal += w;
          } while (w == 0xFFFF && in.ok);
        }
        if (!in.ok) break;
      }
    }
    // Both bounds are checked before the copy, so copy_literal_r2007 never leaves either buffer;
    // `written()` never exceeds `out_size`, so the subtraction cannot wrap.
    if (literal > out_size - written()) break;
    if (literal > static_cast<size_t>(in.end - in.at)) break;
    copy_literal_r2007(out, in.at, literal);
    in.at += literal;
    out += literal;
    if (in.empty()) break;
    op = in.byte();

    // Back copies, until one is followed by a literal run.
    for (;;) {
      size_t length = 0;
      size_t distance = 0;
      uint32_t carrier = 0;
      // The high nibble selects the form of the back copy, and the low 3 bits of the carrier byte
      // give the literal run that follows it. For example, op 0x15, b0 0x10, b1 0x08 gives length
      // 8, distance 256 + 16 + 1 = 273, and no literal run.
      switch (op >> 4) {
        case 0: {
          const uint32_t b0 = in.byte();
          const uint32_t b1 = in.byte();
          length = (op & 0x0F) + 0x13 + (b1 >= 0x80 ? 0x10 : 0);
          distance = ((b1 & 0x78) << 5) + b0 + 1;
          carrier = b1;
          break;
        }
        case 1: {
          const uint32_t b0 = in.byte();
          const uint32_t b1 = in.byte();
          length = (op & 0x0F) + 3;
          distance = ((b1 & 0xF8) << 5) + b0 + 1;
          carrier = b1;
          break;
        }
        case 2: {
          const uint32_t b0 = in.byte();
          const uint32_t b1 = in.byte();
          const uint32_t b2 = in.byte();
          if ((op & 0x08) == 0) {
            length = (op & 7) + (b2 & 0xF8);
            // This form adds no 1, so a distance of 0 can reach back_copy, which then writes
            // zeros.
            distance = b0 + (b1 << 8);
            carrier = b2;
          } else {
            const uint32_t b3 = in.byte();
            length = (op & 7) + (b2 << 3) + ((b3 & 0xF8) << 8) + 0x100;
            distance = b0 + (b1 << 8) + 1;
            carrier = b3;
          }
          break;
        }
        default: {
          const uint32_t b0 = in.byte();
          length = op >> 4;
          distance = (op & 0x0F) + ((b0 & 0xF8) << 1) + 1;
          carrier = b0;
          break;
        }
      }
      // All bytes of the instruction are read before `ok` is checked; the bytes written so far are
      // kept.
      if (!in.ok) return written();
      if (length > out_size - written()) return written();
      if (distance > written()) return written();  // reaches before the start
      back_copy(out, distance, length);
      out += length;

      literal = carrier & 7;
      if (literal != 0) break;  // a literal run of that many bytes follows
      if (in.empty()) return written();
      op = in.byte();
      if (op < 0x10) break;  // a literal run whose count comes from op
      // An opcode of 0xF0 or above is cut to its low nibble, so the switch decodes it as the first
      // form.
      if (op >= 0xF0) op &= 0x0F;
    }
  }
  return written();
}

}  // namespace vx::dwg
