#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dwg/text/text_clean.h"
#include "dwg/objects/text_value.h"
#include "tests/support/dwg_writer.h"

using vx::dwg::TextCleaner;
using vx::dwg::TextForm;
using vx::dwg::TextMode;

namespace {

std::vector<uint8_t> u16_bytes(const std::u16string& s) {
  std::vector<uint8_t> b;
  for (char16_t c : s) {
    b.push_back(static_cast<uint8_t>(c));
    b.push_back(static_cast<uint8_t>(c >> 8));
  }
  return b;
}

std::u16string from_bytes(const std::vector<uint8_t>& b) {
  std::u16string s;
  for (size_t i = 0; i + 1 < b.size(); i += 2) s.push_back(static_cast<char16_t>(b[i] | (b[i + 1] << 8)));
  return s;
}

std::u16string clean16(const std::u16string& in, TextMode mode) {
  TextCleaner c;
  c.form = TextForm::kUtf16;
  c.multibyte_escapes = false;
  auto bytes = u16_bytes(in);
  EXPECT_TRUE(c.clean(bytes, mode, false).ok());
  return from_bytes(bytes);
}

std::string clean8(const std::string& in, TextMode mode, uint16_t language = OVK_LANG_WESTERN) {
  TextCleaner c;
  c.form = TextForm::kCodePage;
  c.language = language;
  c.multibyte_escapes = false;
  std::vector<uint8_t> bytes(in.begin(), in.end());
  EXPECT_TRUE(c.clean(bytes, mode, false).ok());
  return std::string(bytes.begin(), bytes.end());
}

TEST(TextClean, Utf16Cases) {
  struct Case {
    const char* name;
    std::u16string in;
    TextMode mode;
    std::u16string out;
  } cases[] = {
      {"mtext font switch and paragraph", u"{\\fArial|b0;Hello}\\PWorld", TextMode::kMText, u"Hello\r\nWorld"},
      {"diameter code then digits", u"%%c50", TextMode::kText, u"\u230050"},
      {"decimal code in text", u"%%065", TextMode::kText, u"A"},
      {"decimal code in mtext stays", u"%%065", TextMode::kMText, u"%%065"},
      {"decimal zero gives nothing", u"a%%000b", TextMode::kText, u"ab"},
      {"decimal out of range", u"%%200", TextMode::kText, u"?"},
      {"degree and plus-minus any case", u"90%%D %%p1", TextMode::kText, u"90\u00B0 \u00B11"},
      {"percent", u"5%%%", TextMode::kText, u"5%"},
      {"underline switches removed", u"%%uA%%O", TextMode::kText, u"A"},
      {"other code in text keeps third", u"%%zq", TextMode::kText, u"zq"},
      {"other code in mtext unchanged", u"%%zq", TextMode::kMText, u"%%zq"},
      {"v removed in attributes", u"a%%vb", TextMode::kAttribute, u"ab"},
      {"unicode escape", u"caf\\U+00E9", TextMode::kMText, u"caf\u00E9"},
      {"gdt symbol", u"{\\Fgdt;n}", TextMode::kMText, u"\u2300"},
      {"gdt position sign", u"\\Fgdt;j", TextMode::kMText, u"\u2316"},
      {"single-line text keeps its braces", u"{x}", TextMode::kText, u"{x}"},
      {"escaped brace stays", u"\\{a", TextMode::kMText, u"{a"},
      {"stacked text", u"\\S1#2;x", TextMode::kMText, u"1/2x"},
      {"tolerance stack of two limits", u"\\S 1^2;", TextMode::kMText, u"1/2"},
      {"height and width codes", u"\\H2.5;\\W0.8;ab", TextMode::kMText, u"ab"},
      {"a value ends where its number does", u"ab\\Hxyz", TextMode::kMText, u"abxyz"},
      {"overline code removed", u"\\Oab\\o", TextMode::kMText, u"ab"},
      {"escaped backslash pair", u"a\\\\b", TextMode::kMText, u"a\\b"},
      {"lowercase paragraph", u"a\\pxi1;b", TextMode::kMText, u"ab"},
      {"other escape drops backslash", u"\\Mx", TextMode::kMText, u"Mx"},
      {"empty", u"", TextMode::kMText, u""},
      {"trailing backslash", u"ab\\", TextMode::kMText, u"ab\\"},
      {"format codes only", u"{\\fArial;}", TextMode::kMText, u""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(clean16(k.in, k.mode), k.out);
  }
}

TEST(TextClean, EightBitKeepsTwoByteCharacters) {
  // 0x95 0x5C is one Shift_JIS character whose second byte is a backslash: never a code.
  EXPECT_EQ(clean8("\x95\x5CP", TextMode::kMText, OVK_LANG_JAPANESE), "\x95\x5CP");
  // A lead byte with an impossible trail byte goes with it.
  EXPECT_EQ(clean8("a\x95\x20" "b", TextMode::kMText, OVK_LANG_JAPANESE), "ab");
  // Chinese: any byte of 0x80 and above pairs with the next one.
  EXPECT_EQ(clean8("\xB0\\P", TextMode::kMText, OVK_LANG_SIMPLIFIED_CHINESE), "\xB0\\P");
  // Western text: every byte is a character, so the paragraph code after an accented letter works.
  EXPECT_EQ(clean8("caf\xE9\\Px", TextMode::kMText, OVK_LANG_WESTERN), "caf\xE9\r\nx");
  EXPECT_EQ(clean8("%%065", TextMode::kText), "A");
}

TEST(TextClean, SignsOfTheSharedTable) {
  // The diameter sign is the one the writer chose for the target; the GDT font's letters are the
  // same full-width letters in both text forms. A sign the drawing's page lacks turns the 8-bit
  // text into UTF-16 so that it is not lost.
  TextCleaner c;
  c.form = TextForm::kUtf16;
  c.diameter = 0x00D8;
  auto bytes = u16_bytes(u"%%c5 {\\Fgdt;n}{\\Fgdt;p}");
  ASSERT_TRUE(c.clean(bytes, TextMode::kMText, false).ok());
  EXPECT_EQ(from_bytes(bytes), u"\u00D85 \u00D8\u24C5");
  TextCleaner c8;
  c8.form = TextForm::kCodePage;
  c8.diameter = 0x00D8;
  std::vector<uint8_t> b8 = {'%', '%', 'c', '5', ' ', '%', '%', 'd'};
  bool wide = true;
  ASSERT_TRUE(c8.clean(b8, TextMode::kText, false, &wide).ok());
  EXPECT_FALSE(wide);
  EXPECT_EQ(std::string(b8.begin(), b8.end()), "\xD8" "5 \xB0");  // code page 1252
  b8 = {'{', '\\', 'F', 'g', 'd', 't', ';', 'p', '}', 'x'};
  ASSERT_TRUE(c8.clean(b8, TextMode::kMText, false, &wide).ok());
  EXPECT_TRUE(wide);
  EXPECT_EQ(from_bytes(b8), u"\u24C5x");
}

// Text that needs no cleaning comes back as it is, whatever its form; text one sign away from a
// code still takes the full walk.
TEST(TextClean, PlainTextStaysAndNearMissesAreCleaned) {
  struct Case {
    const char* in;
    TextMode mode;
    const char* out;
  };
  const Case cases[] = {
      {"Label 12 of row 0, column 12", TextMode::kText, "Label 12 of row 0, column 12"},
      {"50% + 3 M (x@y)", TextMode::kMText, "50% + 3 M (x@y)"},
      {"%", TextMode::kText, "%"},
      {"M", TextMode::kText, "M"},
      {"100%%", TextMode::kText, "100%%"},
      {"90%%d", TextMode::kText, "90\xB0"},
      {"a\\Pb", TextMode::kMText, "a\r\nb"},
      {"{x}", TextMode::kMText, "x"},
      {"{x}", TextMode::kText, "{x}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(clean8(c.in, c.mode), c.out);
    std::u16string in16, out16;
    for (const char* p = c.in; *p; ++p) in16.push_back(static_cast<uint8_t>(*p));
    for (const char* p = c.out; *p; ++p) out16.push_back(static_cast<uint8_t>(*p));
    EXPECT_EQ(clean16(in16, c.mode), out16);
  }
  // Bytes from 0x80 on stay in a one-byte page; UTF-16 units beyond ASCII stay.
  EXPECT_EQ(clean8("caf\xE9 50%", TextMode::kText), "caf\xE9 50%");
  EXPECT_EQ(clean16(u"\u65E5\u672C 12", TextMode::kText), u"\u65E5\u672C 12");
  // "M+" escapes are decoded where the cleaner runs that stage.
  TextCleaner escapes;
  escapes.form = TextForm::kUtf16;
  std::vector<uint8_t> escaped = u16_bytes(u"M+193FA");
  ASSERT_TRUE(escapes.clean(escaped, TextMode::kText, false).ok());
  EXPECT_EQ(from_bytes(escaped), u"\u65E5");
  // A value that stopped early loses what follows its '@'.
  std::vector<uint8_t> debris = {'a', 'b', '@', 'c'};
  TextCleaner plain;
  plain.form = TextForm::kCodePage;
  ASSERT_TRUE(plain.clean(debris, TextMode::kText, true).ok());
  EXPECT_EQ(std::string(debris.begin(), debris.end()), "ab");
}

TEST(TextValue, ReadsTvAndTu) {
  vx::test::BitWriter w;
  w.b(1);
  w.tv("Hi%%d");
  w.tu(u"\u3042b");
  std::vector<uint8_t> buf = w.take();
  uint32_t size = static_cast<uint32_t>(buf.size());
  buf.resize(buf.size() + 3, 0);
  vx::dwg::BitCursor c(buf.data(), buf.size(), size);
  c.read_b();
  std::vector<uint8_t> out;
  bool early = false;
  vx::dwg::read_raw_text(c, vx::dwg::TextRule::kThreeZeros, out, early);
  EXPECT_EQ(std::string(out.begin(), out.end()), "Hi%%d");
  vx::dwg::read_raw_text(c, vx::dwg::TextRule::kUtf16, out, early);
  EXPECT_EQ(from_bytes(out), u"\u3042b");
  EXPECT_FALSE(early);
}

TEST(TextValue, StopsAtThreeZeroBytesAndCutsAtAt) {
  vx::test::BitWriter w;
  w.bs(12);
  for (char ch : std::string("ab@c")) w.rc(static_cast<uint8_t>(ch));
  w.raw({0, 0, 0, 'x', 'y', 'z', 'w', 'v'});
  std::vector<uint8_t> buf = w.take();
  uint32_t size = static_cast<uint32_t>(buf.size());
  buf.resize(buf.size() + 3, 0);
  vx::dwg::BitCursor c(buf.data(), buf.size(), size);
  TextCleaner cl;
  cl.form = TextForm::kCodePage;
  std::vector<uint8_t> out;
  ASSERT_TRUE(vx::dwg::read_text_value(c, vx::dwg::TextRule::kThreeZeros, cl, TextMode::kText, out).ok());
  EXPECT_EQ(std::string(out.begin(), out.end()), "ab");
}

TEST(TextValue, LengthPastTheObject) {
  // Declared length 200 in a 6-byte object whose byte before the text is not 1: empty.
  vx::test::BitWriter w;
  w.rc(7);
  w.bs(200);
  w.raw({'a', 'b'});
  std::vector<uint8_t> buf = w.take();
  buf.resize(buf.size() + 3, 0);
  vx::dwg::BitCursor c(buf.data(), buf.size(), 6);
  c.read_rc();
  std::vector<uint8_t> out;
  bool early;
  vx::dwg::read_raw_text(c, vx::dwg::TextRule::kThreeZeros, out, early);
  EXPECT_TRUE(out.empty());
  // A huge TU length never reads outside the buffer.
  vx::test::BitWriter w2;
  w2.bs_prefix(0, 0xFFFF);
  std::vector<uint8_t> b2 = w2.take();
  vx::dwg::BitCursor c2(b2.data(), b2.size(), 0xFFFFFF);
  vx::dwg::read_raw_text(c2, vx::dwg::TextRule::kUtf16, out, early);
  EXPECT_LE(out.size(), 4u);
}

// R13/R14 values end at their first zero byte (some writers count the terminating zero); the
// cursor still passes the whole count. A count beyond the object gives no text.
TEST(TextValue, FirstZeroRuleOfR13AndR14) {
  struct Case {
    const char* name;
    uint32_t count;
    std::vector<uint8_t> bytes;
    std::string want;
  } cases[] = {
      {"with its terminating zero", 4, {'a', 'b', 0, 'z'}, "ab"},
      {"without", 2, {'a', 'b'}, "ab"},
      {"three zeros are no end", 5, {'a', 'b', 'c', 'd', 'e'}, "abcde"},
      {"a count beyond the object", 200, {'a', 'b'}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vx::test::BitWriter w;
    w.bs(c.count);
    w.raw(c.bytes);
    w.rc(0x5A);  // what follows the value
    std::vector<uint8_t> buf = w.take();
    vx::dwg::BitCursor cursor(buf.data(), buf.size(), static_cast<uint32_t>(buf.size()));
    std::vector<uint8_t> out;
    bool early = false;
    vx::dwg::read_raw_text(cursor, vx::dwg::TextRule::kFirstZero, out, early);
    EXPECT_EQ(std::string(out.begin(), out.end()), c.want);
    if (c.count <= c.bytes.size()) {
      EXPECT_EQ(cursor.read_rc(), 0x5A);
    }
  }
}

}  // namespace
