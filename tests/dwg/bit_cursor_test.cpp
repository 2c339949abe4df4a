/*
 * Checks BitCursor, which reads bit-aligned codes from a byte buffer, and the modular-number
 * readers beside it. Each test builds a stream with BitWriter or by hand, wraps it in a Buffer,
 * and reads it back. The expected values and bit positions show how many bits each code takes. The
 * tests cover every lead alignment, skips that advance exactly as reads do, seeking, the byte
 * order of handles, long handle counters, doubles patched over a default, the sticky overrun flag,
 * and bulk reads that must agree with byte-by-byte reads.
 */
#include "dwg/objects/bit_cursor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/dwg_writer.h"

using vx::dwg::BitCursor;
using vx::test::BitWriter;

namespace {

// Appends three zero bytes to whatever was written. The cursor's size is passed apart from the
// padded length, so a test can set a limit below the bytes actually held.
struct Buffer {
  std::vector<uint8_t> bytes;
  explicit Buffer(std::vector<uint8_t> b) : bytes(std::move(b)) { bytes.resize(bytes.size() + 3, 0); }
  BitCursor cursor(uint32_t size) const { return BitCursor(bytes.data(), bytes.size(), size); }
};

// For each lead from 0 to 7, lead bits are written and then skipped, so every code starts at a
// different offset within its byte.
TEST(BitCursor, ReadsEveryCodeAtAnyAlignment) {
  for (int lead = 0; lead < 8; ++lead) {
    SCOPED_TRACE(lead);
    BitWriter w;
    // Only the low lead bits of 0x55 are written; with lead 0 nothing comes before the first code.
    w.bits(0x55, lead);
    w.b(1);
    w.bb(2);
    w.rc(0xA5);
    w.rs(0x1234);
    w.rl(0xDEADBEEF);
    w.rd(3.25);
    // The values 0, 256, 200 and 0x1234 pick different BS forms, so both the short forms and the
    // full 16-bit form are read back.
    w.bs(0);
    w.bs(256);
    w.bs(200);
    w.bs(0x1234);
    w.bl(0);
    w.bl(77);
    w.bl(0x12345678);
    w.bd(1.0);
    w.bd(0.0);
    w.bd(-2.5);
    // A code-5 handle whose value needs two bytes, so the reader must report counter 2.
    w.h(5, 0x012C);
    w.bb(2);
    w.rc(0x30);  // OT prefix 2: 16 bits
    // The bytes 0x30 then 0x02 must read back as 0x0230, so OT takes its low byte first.
    w.rc(0x02);
    Buffer buf(w.take());
    BitCursor c = buf.cursor(static_cast<uint32_t>(buf.bytes.size()));
    // Consumes the lead bits one at a time so the cursor sits just where the codes begin.
    for (int i = 0; i < lead; ++i) c.read_b();
    EXPECT_EQ(c.read_b(), 1u);
    EXPECT_EQ(c.read_bb(), 2u);
    EXPECT_EQ(c.read_rc(), 0xA5);
    EXPECT_EQ(c.read_rs(), 0x1234);
    EXPECT_EQ(c.read_rl(), 0xDEADBEEFu);
    EXPECT_EQ(c.read_rd(), 3.25);
    EXPECT_EQ(c.read_bs(), 0);
    EXPECT_EQ(c.read_bs(), 256);
    EXPECT_EQ(c.read_bs(), 200);
    EXPECT_EQ(c.read_bs(), 0x1234);
    EXPECT_EQ(c.read_bl(), 0u);
    EXPECT_EQ(c.read_bl(), 77u);
    EXPECT_EQ(c.read_bl(), 0x12345678u);
    EXPECT_EQ(c.read_bd(), 1.0);
    EXPECT_EQ(c.read_bd(), 0.0);
    EXPECT_EQ(c.read_bd(), -2.5);
    auto h = c.read_handle();
    EXPECT_EQ(h.code, 5);
    EXPECT_EQ(h.counter, 2);
    EXPECT_EQ(h.value, 0x012Cu);
    EXPECT_EQ(c.read_ot(), 0x0230);
  }
}

// Prefix 3 means 256 for BS and 0 for BL and BD. Each of these three codes must take only its 2
// prefix bits.
TEST(BitCursor, PrefixThreeConsumesOnlyThePrefix) {
  BitWriter w;
  w.bb(3);
  w.bb(3);
  w.bb(3);
  w.rc(0x81);
  Buffer buf(w.take());
  BitCursor c = buf.cursor(8);
  EXPECT_EQ(c.read_bs(), 256);
  EXPECT_EQ(c.read_bl(), 0u);
  EXPECT_EQ(c.read_bd(), 0.0);
  // Three 2-bit prefixes leave the cursor at bit 6, which shows that no payload was read.
  EXPECT_EQ(c.bit_position(), 6u);
  // This byte starts at bit 6, so the read has to join the end of byte 0 with the start of byte 1.
  EXPECT_EQ(c.read_rc(), 0x81);
}

// Every skip must move the cursor as far as the matching read would, so the sum on the last line
// is the expected bit position.
TEST(BitCursor, SkipsMatchReads) {
  BitWriter w;
  w.b(1);
  w.bs(0x4321);
  w.bs(7);
  w.bl(0x11223344);
  w.bl(9);
  w.bd(12.5);
  w.bd(1.0);
  w.h(3, 0x11223344);
  w.h_counter(4, 9, 0);
  w.rc(0x5A);
  Buffer buf(w.take());
  BitCursor c = buf.cursor(100);
  c.read_b();
  c.skip_bs();
  c.skip_bs();
  c.skip_bl();
  c.skip_bl();
  c.skip_bd();
  c.skip_bd();
  c.skip_handle();
  // A counter of 9 or more: only the code/counter byte is taken by the skip.
  c.skip_handle();
  uint64_t after = c.bit_position();
  EXPECT_EQ(c.read_rc(), 0);  // first of the nine zero bytes
  // The bits read and skipped, in order: 1 bit, BS 16-bit (2+16) and 8-bit (2+8), BL 32-bit (2+32)
  // and 8-bit (2+8), BD full (2+64) and 1.0 (prefix only), a 4-byte handle (8+32), then the 8-bit
  // code/counter byte.
  EXPECT_EQ(after, 1u + 18 + 10 + 34 + 10 + 66 + 2 + 40 + 8);
}

// seek_bit places the cursor at any absolute bit, and the next read starts from there whatever was
// read before.
TEST(BitCursor, ReadAfterSeekToByteBoundaryTakesThatByte) {
  Buffer buf({0x11, 0x22, 0x33, 0x44});
  BitCursor c = buf.cursor(4);
  c.read_rl();
  c.seek_bit(8);
  EXPECT_EQ(c.read_rc(), 0x22);
  c.seek_bit(16);
  EXPECT_EQ(c.read_bb(), 0u);  // 0x33 = 0011 0011
  // Bits are taken from the most significant end: 0x33 gives 00 first, then 11, which is 3.
  EXPECT_EQ(c.read_bb(), 3u);
  c.seek_bit(4);
  // From bit 4 the byte is made of the low nibble of 0x11 and the high nibble of 0x22, which gives
  // 0x12.
  EXPECT_EQ(c.read_rc(), 0x12);
}

TEST(BitCursor, HandleIsBigEndianAndBsLittleEndian) {
  // 0x52 is code 5 with counter 2. The value bytes 0x01 0x2C must come out as 0x012C, so handle
  // bytes are high byte first.
  Buffer buf({0x52, 0x01, 0x2C});
  BitCursor c = buf.cursor(3);
  auto h = c.read_handle();
  EXPECT_EQ(h.value, 0x012Cu);
  BitWriter w;
  w.bb(0);
  w.rc(0x2C);
  // Prefix 0 followed by 0x2C, 0x01 gives the same 0x012C, so BS takes its low byte first.
  w.rc(0x01);
  Buffer b2(w.take());
  BitCursor c2 = b2.cursor(3);
  EXPECT_EQ(c2.read_bs(), 0x012C);
}

TEST(BitCursor, LongHandleCounters) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t size;
    bool lenient;
    uint32_t value;
    uint64_t bits_after;
  } cases[] = {
      // First a one-byte handle 0x07, then a counter-6 handle whose bytes fit: the last four bytes count.
      {"fits", {0x31, 0x07, 0x46, 1, 2, 3, 4, 5, 6}, 9, false, 0x03040506, 72},
      {"past the end keeps the previous value", {0x31, 0x07, 0x46, 1, 2}, 5, false, 0x07, 24},
      {"lenient code 6 takes nothing", {0x31, 0x07, 0x66, 1, 2, 3, 4, 5, 6}, 9, true, 0x07, 24},
      {"lenient code 5 reads", {0x31, 0x07, 0x56, 1, 2, 3, 4, 5, 6}, 9, true, 0x03040506, 72},
  };
  // Each case first reads a code-3 handle of one byte (0x07). The second handle, 0x46, 0x66 or
  // 0x56, has counter 6. When its six bytes fit, only the last four (3, 4, 5, 6) are kept, and the
  // cursor ends at byte 9, which is bit 72. When they do not fit, or when the lenient read meets
  // code 6, the value returned is still 0x07. Only the code/counter byte is taken, which leaves
  // the cursor at bit 24.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Buffer buf(k.bytes);
    BitCursor c = buf.cursor(k.size);
    c.read_handle();
    auto h = k.lenient ? c.read_handle_lenient() : c.read_handle();
    EXPECT_EQ(h.value, k.value);
    EXPECT_EQ(c.bit_position(), k.bits_after);
  }
}

// read_dd patches the default double. With prefix 1, 32 bits replace the low half. With prefix 2,
// 48 bits replace all but the top 16 bits. Prefix 0 returns the default unchanged, and prefix 3
// reads a full double.
TEST(BitCursor, DoubleWithDefault) {
  double def = 2.5;
  uint64_t bits;
  std::memcpy(&bits, &def, 8);
  BitWriter w;
  w.bb(1);
  // Prefix 1 followed by a raw 32-bit value written by hand, to check that it lands in the low 32
  // bits of the default's bit pattern.
  w.rl(0x11223344);
  w.dd(2, 7.0);
  w.dd(0, 0);
  w.dd(3, -1.5);
  Buffer buf(w.take());
  BitCursor c = buf.cursor(64);
  double v1 = c.read_dd(def);
  uint64_t got;
  std::memcpy(&got, &v1, 8);
  EXPECT_EQ(got, (bits & 0xFFFFFFFF00000000ull) | 0x11223344ull);
  uint64_t before = c.bit_position();
  double v2 = c.read_dd(def);
  EXPECT_EQ(c.bit_position() - before, 50u);  // prefix and 48 bits
  uint64_t want7;
  double seven = 7.0;
  std::memcpy(&want7, &seven, 8);
  std::memcpy(&got, &v2, 8);
  EXPECT_EQ(got, (bits & 0xFFFF000000000000ull) | (want7 & 0x0000FFFFFFFFFFFFull));
  EXPECT_EQ(c.read_dd(def), 2.5);
  EXPECT_EQ(c.read_dd(def), -1.5);
}

// Reads beyond the size return zero and set a flag. Later reads, huge skips and far seeks keep
// returning zero, and the flag stays set until reset.
TEST(BitCursor, ReadsPastTheBufferYieldZeroAndAreRemembered) {
  std::vector<uint8_t> one = {0xFF};
  BitCursor c(one.data(), one.size(), 1);
  EXPECT_EQ(c.read_rc(), 0xFF);
  EXPECT_FALSE(c.overran());
  // One byte is available and four are asked for, so the result is 0 rather than a partial value.
  EXPECT_EQ(c.read_rl(), 0u);
  EXPECT_TRUE(c.overran());
  EXPECT_EQ(c.read_rd(), 0.0);
  c.skip_bytes(1u << 30);
  EXPECT_EQ(c.read_bs(), 0);
  c.seek_bit(uint64_t{1} << 40);
  EXPECT_EQ(c.read_handle().value, 0u);
  // A cursor over no bytes returns zero from its first read.
  BitCursor empty(nullptr, 0, 0);
  EXPECT_EQ(empty.read_bl(), 0u);
  c.seek_bit(0);
  EXPECT_TRUE(c.overran());  // only a reset clears it
  c.reset(one.data(), one.size(), 1);
  EXPECT_FALSE(c.overran());
}

// Worked cases: UMC 0x81 0x41 is 1 + (0x41 << 7) = 8321. As MC, the last byte's 0x40 bit is the
// sign, so 1 + (1 << 7) gives -129. MS 0x8001 0x0002 gives 1 + (2 << 15) = 0x10001, with the high
// bit of each word saying that another word follows.
TEST(ModularNumbers, DecodeTheirForms) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int kind;  // 0 MS, 1 UMC, 2 MC
    int64_t value;
    size_t used;
  } cases[] = {
      {"MS one word", {0x34, 0x12}, 0, 0x1234, 2},
      {"MS two words", {0x01, 0x80, 0x02, 0x00}, 0, 0x10001, 4},
      {"UMC two bytes", {0x81, 0x41}, 1, 8321, 2},
      {"UMC one byte", {0x7F}, 1, 127, 1},
      {"MC negative", {0x81, 0x41}, 2, -129, 2},
      {"MC one byte negative", {0x41}, 2, -1, 1},
      {"MC positive", {0x85, 0x01}, 2, 133, 2},
      {"UMC runs off the end", {0x80, 0x80}, 1, 0, 3},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    size_t index = 0;
    vx::dwg::ModularResult r;
    if (k.kind == 0) r = vx::dwg::read_ms(k.bytes.data(), k.bytes.size(), index);
    else if (k.kind == 1) r = vx::dwg::read_umc(k.bytes.data(), k.bytes.size(), index);
    else r = vx::dwg::read_mc(k.bytes.data(), k.bytes.size(), index);
    // MC values are compared after as_signed. The other forms are compared as unsigned 32-bit
    // values.
    if (k.kind == 2) EXPECT_EQ(vx::dwg::as_signed(r.value), k.value);
    else EXPECT_EQ(r.value, static_cast<uint32_t>(k.value));
    EXPECT_EQ(index, k.used);
  }
}

TEST(ModularNumbers, WriterRoundTrip) {
  // 63/64 and 127/128 sit where an MC needs another byte, because the sign takes 0x40 of the last
  // byte. The round trip must also leave the index at the end of the encoding. UMC is tried only
  // for the values that are not negative.
  for (int32_t v : {0, 1, 63, 64, -64, 127, 128, 8321, -129, 1 << 20, -(1 << 25)}) {
    std::vector<uint8_t> b;
    vx::test::put_mc(b, v);
    size_t i = 0;
    EXPECT_EQ(vx::dwg::as_signed(vx::dwg::read_mc(b.data(), b.size(), i).value), v);
    EXPECT_EQ(i, b.size());
    if (v >= 0) {
      b.clear();
      vx::test::put_umc(b, static_cast<uint32_t>(v));
      i = 0;
      EXPECT_EQ(vx::dwg::read_umc(b.data(), b.size(), i).value, static_cast<uint32_t>(v));
    }
  }
}

}  // namespace

// A bulk read gives what byte-by-byte reads give at every alignment, in the buffer and past its
// end, and leaves the cursor where they leave it (position, count, overrun).
TEST(BitCursor, ReadBytesMatchesReadRc) {
  const std::vector<uint8_t> data = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x0F, 0xA5};
  // Starts 0 to 15 cover every bit alignment over two bytes. The 12-byte read always passes the
  // 10-byte size, and some 8-byte reads do too, so the overrun path is compared as well.
  for (uint64_t start = 0; start < 16; ++start) {
    for (size_t n : {size_t{0}, size_t{1}, size_t{3}, size_t{8}, size_t{12}}) {
      SCOPED_TRACE(testing::Message() << "bit " << start << ", " << n << " bytes");
      BitCursor one(data.data(), data.size(), 10), bulk(data.data(), data.size(), 10);
      one.seek_bit(start);
      bulk.seek_bit(start);
      // got is filled with 0xEE so that any byte read_bytes leaves unwritten shows up as a
      // mismatch.
      std::vector<uint8_t> expected(n), got(n, 0xEE);
      for (uint8_t& b : expected) b = one.read_rc();
      bulk.read_bytes(got.data(), n);
      EXPECT_EQ(got, expected);
      EXPECT_EQ(bulk.bit_position(), one.bit_position());
      EXPECT_EQ(bulk.consumed(), one.consumed());
      EXPECT_EQ(bulk.overran(), one.overran());
      // The pending bits after the bulk read must be the same, so the next code read also has to
      // agree.
      EXPECT_EQ(bulk.read_bs(), one.read_bs());  // the pending bits carry on alike
    }
  }
}
