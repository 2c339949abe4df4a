// The 2007-format decompressor and its literal byte order, and the de-interleaving of coded areas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dwg/container/r2007_container.h"
#include "tests/support/dwg_container_writer.h"

namespace {

using vx::dwg::copy_literal_r2007;
using vx::dwg::decompress_r2007;
using vx::dwg::rs_deinterleave;
using vx::test::Bytes;

// Checks the 2007-format literal copy, the LZ decompressor and the de-interleaving of coded areas
// against inputs built here and by the test writer's encoders. The helpers assemble byte vectors.
// Literal sources hold their own indices, so every output byte names the source position it came
// from. Each decompressor case gives a stream, a destination capacity and the exact bytes
// expected. Every test fills its output with 0xEE beyond the expected end to catch writes past it.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes repeat(uint8_t b, size_t n) { return Bytes(n, b); }
// Byte i holds i (wrapping past 255), so a copied byte shows which source position it was taken
// from.
Bytes counting(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i);
  return b;
}

// 33 bytes are one full 32-byte block plus a 1-byte tail. The block comes out as its four 8-byte
// groups from last to first (24..31, 16..23, 8..15, 0..7), each group keeping its inner order. The
// single tail byte 32 stays in place.
TEST(CopyLiteralR2007, BlocksOf32TakeTheirGroupsInReverseOrder) {
  const Bytes source = counting(33);
  Bytes out(33, 0xEE);
  copy_literal_r2007(out.data(), source.data(), 33);
  Bytes expected;
  for (int group : {24, 16, 8, 0})
    for (int i = 0; i < 8; ++i) expected.push_back(static_cast<uint8_t>(group + i));
  expected.push_back(32);
  EXPECT_EQ(out, expected);
}

// For each n = 32 * blocks + r, the r tail bytes after the whole blocks are checked against the
// writer's permutation for r, offset by the tail start. With blocks 0 the tail is the whole input.
// The 4 extra bytes must keep 0xEE.
TEST(CopyLiteralR2007, EveryTailLengthFollowsItsPermutation) {
  for (size_t blocks : {0u, 1u, 2u}) {
    for (size_t r = 0; r < 32; ++r) {
      const size_t n = 32 * blocks + r;
      const Bytes source = counting(n);
      Bytes out(n + 4, 0xEE);
      copy_literal_r2007(out.data(), source.data(), n);
      for (size_t k = 0; k < r; ++k)
        EXPECT_EQ(out[32 * blocks + k], 32 * blocks + vx::test::r2007_literal_order(r, k)) << "r " << r << " k " << k;
      for (size_t i = n; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "wrote past " << n;
    }
  }
}

// destination is the capacity handed to the decompressor, and expected.size() must equal its
// return value.
struct Case {
  const char* name;
  Bytes stream;
  size_t destination;
  Bytes expected;  // bytes written
};

std::vector<Case> cases() {
  // A literal run of 8 bytes (opcode 0x00: 0 + 8); a tail of 8 keeps its order.
  const Bytes start = cat({{0x00}, text("ABCDEFGH")});
  std::vector<Case> c;
  // 0x41 >> 4 gives 4 bytes. Because "GHGH" repeats the last two literals, the copy starts 2 bytes
  // back and overlaps what it writes.
  c.push_back({"form 3-15: length op >> 4, distance from op and the byte",
               cat({start, {0x41, 0x00}}), 12, text("ABCDEFGHGHGH")});
  // The 22 copied bytes are all 'H', so this copy starts 1 byte back. Destination 34 is 12 + 22.
  c.push_back({"after a carrier with low bits 0, 0xF3 is form 0 with low nibble 3",
               cat({start, {0x41, 0x00, 0xF3, 0x00, 0x00}}), 34, cat({text("ABCDEFGHGHGH"), repeat('H', 22)})});
  // 0x23 is 35 bytes, and their "GH" pattern means a copy from 2 back. Destination 8 + 0x23 is
  // exactly that size.
  c.push_back({"form 0 with the high bit of its second byte adds 0x10 to the length",
               cat({start, {0x00, 0x01, 0x80}}), 8 + 0x23, cat({text("ABCDEFGH"),
                                                                 text("GHGHGHGHGHGHGHGHGHGHGHGHGHGHGHGHGHG")})});
  // Length 0x12 & 0x0F = 2, plus 3, gives 5. "ABCDE" is copied from the start, 8 bytes back.
  c.push_back({"form 1: length (op & 0x0F) + 3, distance from two bytes", cat({start, {0x12, 0x07, 0x00}}), 13,
               text("ABCDEFGHABCDE")});
  // The bytes after 0x22 are b0 = 0x03, b1 = 0x00, b2 = 0x08. Length is (0x22 & 7) + (0x08 & 0xF8)
  // = 2 + 8 = 10 and distance is 3. That repeats "FGH" for 10 bytes, which with the 8 literals
  // makes destination 18.
  c.push_back({"form 2 without bit 0x08: length (op & 7) + (b2 & 0xF8), distance b0 + (b1 << 8)",
               cat({start, {0x22, 0x03, 0x00, 0x08}}), 18, text("ABCDEFGHFGHFGHFGHF")});
  // The 257 bytes of 'H' mean distance 1, and this form reads four bytes after the opcode.
  c.push_back({"form 2 with bit 0x08: a long copy", cat({start, {0x29, 0x00, 0x00, 0x00, 0x00}}), 8 + 257,
               cat({text("ABCDEFGH"), repeat('H', 257)})});
  // Carrier 0x03: a literal run of 3 bytes follows, stored in the order 2, 1, 0.
  c.push_back({"a carrier with low bits set starts a literal run of that many bytes",
               cat({start, {0x41, 0x03}, text("zyx")}), 15, text("ABCDEFGHGHGHxyz")});
  // 0x00 announces 8 literals here as at the start, and an 8-byte run keeps its stored order.
  c.push_back({"after a carrier with low bits 0 a byte below 0x10 is a literal count",
               cat({start, {0x41, 0x00, 0x00}, text("12345678")}), 20, text("ABCDEFGHGHGH12345678")});
  // A first opcode 0x20-0x2F skips two bytes and takes the literal count from the third.
  c.push_back({"a first opcode 0x20-0x2F takes its literal count from the fourth byte",
               cat({{0x21, 0xAA, 0xBB, 0x05}, {'b', 'c', 'd', 'e', 'a'}}), 5, text("abcde")});
  // This is the stream of the 0xF3 case, but its 22-byte copy would end at 34, past 20. Decoding
  // stops after the 12 bytes already written, and none beyond 20 are touched.
  c.push_back({"a back copy passing the destination end ends decoding, earlier bytes stay",
               cat({start, {0x41, 0x00, 0xF3, 0x00, 0x00}}), 20, text("ABCDEFGHGHGH")});
  // The 8-byte run does not fit in 7 bytes, so 0 is returned.
  c.push_back({"a literal run longer than the destination is not copied", start, 7, Bytes()});
  // 0x00 announces 8 literals but only 3 follow.
  c.push_back({"a literal run longer than the source is not copied", cat({{0x00}, text("ABC")}), 8, Bytes()});
  // 0xF8 gives a distance reaching before the output start, so only the first literal run counts.
  c.push_back({"a back copy reaching before the start writes nothing", cat({start, {0x41, 0xF8}}), 12, text("ABCDEFGH")});
  // The long form needs four bytes after 0x29 (see the 0x29 case above), and only one follows.
  c.push_back({"an instruction cut off writes nothing", cat({start, {0x29, 0x00}}), 300, text("ABCDEFGH")});
  c.push_back({"an empty source writes nothing", Bytes(), 8, Bytes()});
  return c;
}

TEST(DecompressR2007, DecodesEveryInstructionForm) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // The 8 bytes past the destination act as guards checked at the end of each case.
    Bytes out(c.destination + 8, 0xEE);
    const size_t written = decompress_r2007(c.stream.data(), c.stream.size(), out.data(), c.destination);
    ASSERT_EQ(written, c.expected.size());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<ptrdiff_t>(written)), c.expected);
    for (size_t i = c.destination; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << "wrote past the destination";
  }
}

TEST(DecompressR2007, LongLiteralCountsRoundTrip) {
  // 0x0F 0x00: 0x17 bytes; 0x0F 0xFF 0x02 0x00: 0x17 + 0xFF + 2 bytes; longer ones chain 0xFFFF words.
  struct Length {
    size_t n;
    Bytes head;
  };
  // Counts up to 0x16 fit the opcode itself (n - 8). From 0x17 the opcode is 0x0F and a second
  // byte adds 0..0xFE. A second byte of 0xFF is followed by little-endian 16-bit words, where
  // 0xFFFF adds 0xFFFF and continues and any other word adds itself and ends. For example, 0x0F
  // 0xFF 0x02 0x00 is 0x17 + 0xFF + 2.
  const Length lengths[] = {
      {8, {0x00}}, {0x16, {0x0E}}, {0x17, {0x0F, 0x00}}, {0x17 + 0xFE, {0x0F, 0xFE}},
      {0x17 + 0xFF + 2, {0x0F, 0xFF, 0x02, 0x00}}, {0x17 + 0xFF + 0xFFFF + 1, {0x0F, 0xFF, 0xFF, 0xFF, 0x01, 0x00}},
  };
  for (const Length& l : lengths) {
    Bytes data(l.n);
    // Bytes of i * 13 + 5 differ from their neighbours, so a wrong literal permutation changes the
    // output.
    for (size_t i = 0; i < l.n; ++i) data[i] = static_cast<uint8_t>(i * 13 + 5);
    const Bytes stream = vx::test::lz2007_literals(data);
    // Only the head of the encoding is checked; the rest is checked by the round trip.
    ASSERT_TRUE(std::equal(l.head.begin(), l.head.end(), stream.begin())) << l.n;
    Bytes out(l.n, 0);
    EXPECT_EQ(decompress_r2007(stream.data(), stream.size(), out.data(), out.size()), l.n);
    EXPECT_EQ(out, data) << l.n;
  }
}

TEST(RsDeinterleave, TakesTheDataBytesOfEachCodeword) {
  // k is the number of data bytes per codeword. Lengths cover one byte, the edges around one
  // codeword and the full capacity.
  for (size_t k : {239u, 251u}) {
    for (size_t codewords : {1u, 3u, 7u}) {
      for (size_t length : {size_t{1}, k - 1, k, k + 1, codewords * k}) {
        // For one codeword, k + 1 exceeds the capacity and is skipped; the refusal is tested
        // below.
        if (length > codewords * k) continue;
        Bytes data(length);
        for (size_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(i * 7 + codewords);
        const Bytes coded = vx::test::rs_interleave(data, codewords, k);
        Bytes out(length + 4, 0xEE);
        ASSERT_TRUE(rs_deinterleave(coded.data(), coded.size(), out.data(), codewords, length, k));
        EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<ptrdiff_t>(length)), data);
        // The byte right after length must keep its guard value.
        EXPECT_EQ(out[length], 0xEE);
      }
    }
  }
}

// With 3 codewords of 239 data bytes, 717 bytes is the full capacity.
TEST(RsDeinterleave, RefusesAreasTooShortOrLengthsTooLong) {
  const Bytes coded(3 * 255, 1);
  Bytes out(3 * 239 + 1, 0);
  // The last byte taken for 717 bytes is byte 238 of codeword 2: offset 2 + 238 * 3.
  EXPECT_TRUE(rs_deinterleave(coded.data(), 2 + 238 * 3 + 1, out.data(), 3, 717, 239));
  // One byte short of reaching byte 238 of codeword 2 is refused.
  EXPECT_FALSE(rs_deinterleave(coded.data(), 2 + 238 * 3, out.data(), 3, 717, 239));
  // 718 exceeds 3 * 239.
  EXPECT_FALSE(rs_deinterleave(coded.data(), coded.size(), out.data(), 3, 718, 239));
  // Zero codewords is refused even for one byte, while a zero length with codewords succeeds.
  EXPECT_FALSE(rs_deinterleave(coded.data(), coded.size(), out.data(), 0, 1, 239));
  EXPECT_TRUE(rs_deinterleave(coded.data(), coded.size(), out.data(), 3, 0, 239));
}

}  // namespace
