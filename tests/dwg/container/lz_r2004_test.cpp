// The 2004-format decompressor: every instruction form, the long counts, pattern copies, and what
// happens at the ends of the source and the destination.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dwg/container/r2004_container.h"
#include "tests/support/dwg_container_writer.h"

namespace {

using vx::dwg::decompress_r2004;
using vx::test::Bytes;

// Joins the parts in order, so a stream can be written as opcodes mixed with literal data.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes repeat(uint8_t b, size_t n) { return Bytes(n, b); }

// destination is the size given to the decoder. written is the count it must return, which can be
// less than destination when decoding stops early.
struct Case {
  const char* name;
  Bytes stream;
  size_t destination;
  Bytes expected;  // the whole destination after decoding (zero-filled before)
  size_t written;
};

// Extends the expected output with the zeros the destination was filled with, for cases where
// decoding stops early.
Bytes padded(Bytes b, size_t n) {
  b.resize(n, 0);
  return b;
}

std::vector<Case> cases() {
  std::vector<Case> c;
  c.push_back({"short literal run (opcode + 3 bytes)", cat({{0x01}, text("abcd")}), 4, text("abcd"), 4});
  c.push_back({"longest one-byte literal run", cat({{0x0F}, repeat('q', 18)}), 18, repeat('q', 18), 18});
  // A long count starts at 0x12, adds 255 for each zero byte, then adds the first nonzero byte:
  // 0x12 + 255 + 5 = 278.
  c.push_back({"literal run with a long count 0x00 0x05 gives 278 bytes", cat({{0x00, 0x00, 0x05}, repeat('z', 278)}),
               278, repeat('z', 278), 278});
  // With no zero bytes, the count is 0x12 + 1 = 0x13.
  c.push_back({"literal run with a long count of one byte", cat({{0x00, 0x01}, repeat('y', 0x13)}), 0x13,
               repeat('y', 0x13), 0x13});
  // 0x60: length 5, distance ((0 << 2) | 0) + 1 = 1, no trailing literals.
  c.push_back({"back copy D=1 L=5 repeats the byte", cat({{0x01}, text("abcA"), {0x60, 0x00}}), 9, text("abcAAAAAA"), 9});
  // 0x53: length 4, distance ((1 << 2) | 0) + 1 = 5, then 3 trailing literals.
  c.push_back({"short back copy with trailing literals", cat({{0x02}, text("hello"), {0x53, 0x01}, text("xyz")}), 12,
               text("hellohellxyz"), 12});
  // 0x22: length 4, word (1 << 2) | 2: distance 2, two trailing literals.
  c.push_back({"0x21-0x3F back copy with a word distance", cat({{0x01}, text("abcd"), {0x22, 0x06, 0x00}, text("!?")}),
               10, text("abcdcdcd!?"), 10});
  // 0x20 with long count 0x00 0x03: length 0x21 + 255 + 3, distance 1.
  c.push_back({"0x20 back copy with a long count before the word",
               cat({{0x01}, text("abcd"), {0x20, 0x00, 0x03, 0x00, 0x00}}), 4 + 0x21 + 258,
               cat({text("abcd"), repeat('d', 0x21 + 258)}), 4 + 0x21 + 258});
  // 0x12: length 4, distance (0 >> 2) + 0x4000.
  c.push_back({"0x11-0x1F back copy reaches 0x4000 back",
               cat({{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x2E},  // 64 zero bytes after the opcode: 64 * 255 + 0x2E + 0x12 = 0x4000
                    text("WXYZ"), repeat('.', 0x4000 - 4), {0x12, 0x00, 0x00}}),
               0x4004, cat({text("WXYZ"), repeat('.', 0x4000 - 4), text("WXYZ")}), 0x4004});
  // 0x18 has bit 0x08 set: same distance rule, length 8 + 2.
  c.push_back({"bit 0x08 of 0x10-0x1F does not change the distance",
               cat({{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x2E},
                    text("0123456789"), repeat('-', 0x4000 - 10), {0x18, 0x00, 0x00}}),
               0x400A, cat({text("0123456789"), repeat('-', 0x4000 - 10), text("0123456789")}), 0x400A});
  // 0x10 with long count 0x02: length 9 + 2.
  c.push_back({"0x10 back copy with a long count",
               cat({{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x2E},
                    text("abcdefghijk"), repeat('-', 0x4000 - 11), {0x10, 0x02, 0x00, 0x00}}),
               0x400B, cat({text("abcdefghijk"), repeat('-', 0x4000 - 11), text("abcdefghijk")}), 0x400B});
  // Only 3 of the 5 copied bytes fit in 7, so written is 7. The literal run that follows is never
  // reached.
  c.push_back({"a copy passing the destination end is cut there and decoding stops",
               cat({{0x01}, text("abcd"), {0x60, 0x00, 0x01}, text("zzzz")}), 7, text("abcdddd"), 7});
  // 0x63 0x00 is a length-5, distance-1 copy with 3 trailing literals, and it does not fit after
  // the 4 bytes already written. Nothing of it is written, so written stays 4 and the rest of the
  // buffer stays zero.
  c.push_back({"trailing literals that do not fit end decoding before the copy",
               cat({{0x01}, text("abcd"), {0x63, 0x00}, text("xyz")}), 6, padded(text("abcd"), 6), 4});
  // The second byte 4 gives distance (4 << 2) + 1 = 17, which is more than the 4 bytes written so
  // far.
  c.push_back({"a back copy reaching before the start writes nothing", cat({{0x01}, text("abcd"), {0x60, 0x04}}), 9,
               padded(text("abcd"), 9), 4});
  // 0x05 asks for 8 literals, but only 3 bytes are left in the source. Those 3 are copied and the
  // count returned is 3.
  c.push_back({"a literal run longer than the source copies what is there", cat({{0x05}, text("abc")}), 8,
               padded(text("abc"), 8), 3});
  // The 0x22 form needs two more bytes after the opcode and only one is there, so the copy is
  // dropped.
  c.push_back({"an instruction cut off inside its word writes nothing", cat({{0x01}, text("abcd"), {0x22, 0x06}}), 10,
               padded(text("abcd"), 10), 4});
  // Only zero bytes follow the opcode, so the count never ends before the source does.
  c.push_back({"a long count that runs off the source writes nothing", {0x00, 0x00, 0x00}, 4, Bytes(4, 0), 0});
  // The 4 literals fill the destination, so the decoder stops before reading the 0x11 opcode.
  c.push_back({"the end-of-stream opcode after a full destination is not decoded",
               cat({{0x01}, text("abcd"), {0x11, 0x00, 0x00}}), 4, text("abcd"), 4});
  // With no room, not even the literal run is copied, and 0 is returned.
  c.push_back({"an empty destination reads nothing", cat({{0x01}, text("abcd")}), 0, Bytes(), 0});
  return c;
}

TEST(DecompressR2004, DecodesEveryInstructionForm) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // The destination starts zeroed, so checking the whole buffer also shows that nothing was
    // written beyond the written count.
    Bytes out(c.destination, 0);
    const size_t written = decompress_r2004(c.stream.data(), c.stream.size(), out.data(), out.size());
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(DecompressR2004, NeverWritesPastTheDestination) {
  // A guard area after the destination must stay untouched whatever the stream says.
  const Bytes stream = cat({{0x00, 0x00, 0x00, 0x10}, repeat('a', 0x12 + 255 * 3 + 0x10), {0x20, 0x00, 0x00, 0x40, 0x00}});
  for (size_t room : {0u, 1u, 7u, 100u, 1000u, 5000u}) {
    // 16 guard bytes of 0xCC follow the room, and the decoder is told only about the room.
    Bytes out(room + 16, 0xCC);
    const size_t written = decompress_r2004(stream.data(), stream.size(), out.data(), room);
    EXPECT_LE(written, room);
    for (size_t i = room; i < out.size(); ++i) ASSERT_EQ(out[i], 0xCC) << "room " << room << " byte " << i;
  }
}

TEST(DecompressR2004, LiteralCompressorRoundTrips) {
  // 18 is the longest one-byte literal run and 19 the first that needs a long count. 273 = 0x12 +
  // 255 is the largest count one long-count byte can give, and 274 needs a zero byte. Likewise,
  // 529 is the first count that needs two zero bytes.
  for (size_t n : {1u, 3u, 4u, 18u, 19u, 273u, 274u, 529u, 0x1000u, 0x7400u}) {
    Bytes data(n);
    // i * 31 + 7 taken modulo 256 gives bytes that vary from each position to the next.
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
    // lz2004_literals encodes the data as literal runs only, so this checks the literal counts
    // across these sizes.
    const Bytes stream = vx::test::lz2004_literals(data);
    Bytes out(n, 0);
    EXPECT_EQ(decompress_r2004(stream.data(), stream.size(), out.data(), out.size()), n);
    EXPECT_EQ(out, data) << n;
  }
}

}  // namespace
