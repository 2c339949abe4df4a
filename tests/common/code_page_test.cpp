// The code-page table: DWG header indices and $DWGCODEPAGE names to pages, the spellings other
// writers use, names and indices that select nothing, and a converter for every page.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/code_page.h"
#include "common/text_signs.h"
#include "tests/runtime/conversion_helper.h"
#include "tests/support/code_page_samples.h"

namespace {

using vx::code_page_of_dwg_index;
using vx::code_page_of_dxf_name;
using vx::code_page_of_language;
using vx::CodePage;

// Walks every index from 0 to 0xFFFF, so values past the table's end must also name nothing, and
// each page found must carry the very index it was looked up by.
TEST(CodePageTable, EveryIndexOfThePublishedTableButTwoNamesAPage) {
  std::set<uint16_t> seen;
  for (uint32_t index = 0; index < 0x10000; ++index) {
    const CodePage* page = code_page_of_dwg_index(index);
    const bool named = index >= 1 && index <= 44 && index != 43;  // 0 undefined, 43 UTF-16
    EXPECT_EQ(page != nullptr, named) << index;
    if (page == nullptr) continue;
    EXPECT_EQ(page->dwg_index, index);
    EXPECT_TRUE(seen.insert(page->dwg_index).second);
    // Every name of the table reads back as its own page.
    EXPECT_EQ(code_page_of_dxf_name(page->name), page) << page->name;
  }
  // Indices 1 to 44 less 43 leave 43 named pages, so the set of indices seen must hold exactly 43
  // entries.
  EXPECT_EQ(seen.size(), 43u);
}

// Each sample ties a page name, its DWG index and its native charset; lookup by index and lookup
// by name must return the same table entry, compared by pointer.
TEST(CodePageTable, IndicesAndNamesOfTheSamplePages) {
  for (const vx::test::CodePageSample& s : vx::test::kCodePageSamples) {
    SCOPED_TRACE(s.page);
    const CodePage* by_index = code_page_of_dwg_index(s.dwg_index);
    ASSERT_NE(by_index, nullptr);
    EXPECT_STREQ(by_index->name, s.page);
    EXPECT_EQ(code_page_of_dxf_name(s.page), by_index);
    EXPECT_STREQ(by_index->charset, s.native);
  }
}

// Windows pages resolve to the CPnnnn charset whether reached by name, by index 30 or by the
// western language, while the ISO spelling keeps its own ISO charset name instead of becoming
// CP1252.
TEST(CodePageTable, WindowsPagesAreWindowsPages) {
  EXPECT_STREQ(code_page_of_dxf_name("ANSI_1252")->charset, "CP1252");
  EXPECT_STREQ(code_page_of_dwg_index(30)->charset, "CP1252");
  EXPECT_STREQ(code_page_of_language(OVK_LANG_WESTERN).charset, "CP1252");
  EXPECT_STREQ(code_page_of_dxf_name("ISO8859-1")->charset, "ISO-8859-1");
}

// Names match case-insensitively, with surrounding blanks and a trailing CR trimmed, '-' or
// nothing in place of '_', and CP, WINDOWS-, IBM and ISO- prefixes or bare numbers as aliases; for
// example "  ANSI_1253 \r" selects ANSI_1253 and "437" selects DOS437.
TEST(CodePageTable, SpellingsOfOtherWriters) {
  struct Case {
    const char* value;
    const char* page;
  } cases[] = {
      {"ansi_1251", "ANSI_1251"},     {"  ANSI_1253 \r", "ANSI_1253"}, {"ANSI-1254", "ANSI_1254"},
      {"CP1255", "ANSI_1255"},        {"cp874", "ANSI_874"},           {"WINDOWS-1256", "ANSI_1256"},
      {"1257", "ANSI_1257"},          {"CP866", "DOS866"},             {"dos437", "DOS437"},
      {"IBM850", "DOS850"},           {"iso8859-7", "ISO8859-7"},      {"ISO-8859-9", "ISO8859-9"},
      {"ISO_8859-5", "ISO8859-5"},    {"8859-2", "ISO8859-2"},         {"mac-roman", "MACINTOSH"},
      {"MacRoman", "MACINTOSH"},      {"CP932", "ANSI_932"},           {"DOS932", "DOS932"},
      {"CP949", "ANSI_949"},          {"ksc5601", "KSC5601"},          {"gb2312", "GB2312"},
      {"Big5", "BIG5"},               {"johab", "JOHAB"},              {"ascii", "ASCII"},
      {"US-ASCII", "ASCII"},          {"437", "DOS437"},
  };
  for (const Case& c : cases) {
    const CodePage* page = code_page_of_dxf_name(c.value);
    ASSERT_NE(page, nullptr) << c.value;
    EXPECT_STREQ(page->name, c.page) << c.value;
  }
}

// Malformed prefixes, near-miss numbers, Unicode and stateful encodings, suffixes such as
// //TRANSLIT and non-name bytes must all return null rather than the nearest page.
TEST(CodePageTable, UnknownMisspelledAndHostileNamesSelectNothing) {
  const char* values[] = {
      "", "   ", "ANSI_", "ANSI_9999", "ANSI_125", "ANSI_12511", "ANSI_1252x", "ANSI 1252", "DOS", "DOS999",
      "ISO8859-10", "ISO8859-0", "ISO8859-", "ANSI_1200", "UTF-8", "UTF-7", "UTF-16", "ISO-2022-JP", "EBCDIC-US",
      "CP1252//TRANSLIT", "CP1251//IGNORE", "../../etc/passwd", "%s%s%n", "ANSI_-1252", "+1252", "0x4E4",
      "ANSI_1252\x01", "\xC0\xC1", "CP0", "65001", "ANSI_65001",
  };
  for (const char* v : values) EXPECT_EQ(code_page_of_dxf_name(v), nullptr) << v;
  // A 10000-character name, far longer than any name in the table, must return null.
  const std::string long_name(10000, '1');
  EXPECT_EQ(code_page_of_dxf_name(long_name), nullptr);
  // The view's length of 14 covers the embedded zero and the trailing junk, so the lookup must
  // compare the whole view; read as a C string it would select ANSI_1251.
  EXPECT_EQ(code_page_of_dxf_name(std::string_view("ANSI_1251\0junk", 14)), nullptr);
}

// With no declared page, drawing_code_page takes the charset from the language code; language 0
// and the unknown code 7777 both fall back to CP1252.
TEST(CodePageTable, MissingPagesFallBackToTheLanguage) {
  EXPECT_STREQ(vx::drawing_code_page(nullptr, OVK_LANG_WESTERN).charset, "CP1252");
  EXPECT_STREQ(vx::drawing_code_page(nullptr, OVK_LANG_JAPANESE).charset, "WINDOWS31J");
  EXPECT_STREQ(vx::drawing_code_page(nullptr, OVK_LANG_SIMPLIFIED_CHINESE).charset, "ChineseGBK");
  EXPECT_STREQ(vx::drawing_code_page(nullptr, OVK_LANG_TRADITIONAL_CHINESE).charset, "ChineseBIG5");
  EXPECT_STREQ(vx::drawing_code_page(nullptr, OVK_LANG_KOREAN).charset, "KoreanKSC");
  EXPECT_STREQ(vx::drawing_code_page(nullptr, 0).charset, "CP1252");
  EXPECT_STREQ(vx::drawing_code_page(nullptr, 7777).charset, "CP1252");
  // A declared page wins over the language.
  EXPECT_STREQ(vx::drawing_code_page(code_page_of_dwg_index(29), OVK_LANG_JAPANESE).charset, "CP1251");
}

// Every page of the table must be known to OvkCharsetCode and must give "Plan A-1" back byte for
// byte when converted into UTF-8.
TEST(CodePageTable, TheRuntimeConvertsEveryPage) {
  for (const CodePage& page : vx::kCodePages) {
    SCOPED_TRACE(page.name);
    EXPECT_NE(OvkCharsetCode(page.charset), -1);
    vx::test::ConversionRequest r;
    r.source_charset = page.charset;
    r.target_charset = "UTF-8";
    r.input = "Plan A-1";
    auto out = vx::test::convert(r);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, "Plan A-1");
  }
  // The samples then check non-ASCII text both ways: the page's bytes into UTF-8, then UTF-8 back
  // out under the native charset name, which must restore the original bytes exactly.
  for (const vx::test::CodePageSample& s : vx::test::kCodePageSamples) {
    SCOPED_TRACE(s.page);
    vx::test::ConversionRequest r;
    r.source_charset = code_page_of_dxf_name(s.page)->charset;
    r.target_charset = "UTF-8";
    r.input = s.bytes;
    auto out = vx::test::convert(r);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, s.utf8);
    // And back into the page itself, as an output charset.
    r.source_charset = "UTF-8";
    r.target_charset = s.native;
    r.input = s.utf8;
    out = vx::test::convert(r);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, s.bytes);
  }
}

// percent_sign treats 'c' and 'C' alike and gives 0 for a letter without a sign; numeric_sign
// gives a sign only for 127 to 129, so 126 and 130 give 0.
TEST(SignTable, PercentCodesAndGdtLetters) {
  EXPECT_EQ(vx::percent_sign('c'), vx::kDiameterSign);
  EXPECT_EQ(vx::percent_sign('C'), vx::kDiameterSign);
  EXPECT_EQ(vx::percent_sign('d'), 0x00B0);
  EXPECT_EQ(vx::percent_sign('P'), 0x00B1);
  EXPECT_EQ(vx::percent_sign('u'), 0);
  EXPECT_EQ(vx::numeric_sign(127), 0x00B0);
  EXPECT_EQ(vx::numeric_sign(128), 0x00B1);
  EXPECT_EQ(vx::numeric_sign(129), vx::kDiameterSign);
  EXPECT_EQ(vx::numeric_sign(126), 0);
  EXPECT_EQ(vx::numeric_sign(130), 0);
  // Capital letters are drawn as letters by the GDT font; no other unit has a sign.
  EXPECT_EQ(vx::gdt_sign('F'), 'F');
  // A digit is not a GDT letter, so gdt_sign returns the fixed value 0x3013 for it instead of the
  // digit itself.
  EXPECT_EQ(vx::gdt_sign('5'), 0x3013);
  // choose_diameter_sign is passed a predicate that says which code points can be shown; when both
  // 0x03C6 and 0x2205 are accepted it picks 0x03C6, and when nothing is accepted it falls back to
  // kDiameterSign.
  EXPECT_EQ(vx::choose_diameter_sign([](uint16_t u) { return u == 0x03C6 || u == 0x2205; }), 0x03C6);
  EXPECT_EQ(vx::choose_diameter_sign([](uint16_t) { return false; }), vx::kDiameterSign);
}

// The letters of the GDT font (gdt.shx) and the sign of each, as the font's shape file (
// gdt.shp, shapes 97 to 122) names the shape it draws.
TEST(SignTable, EveryGdtLetterHasTheSignOfItsShape) {
  struct Row {
    char letter;
    uint16_t sign;
    const char* shape;
  };
  // Lists the 26 lowercase letters a to z; the shape name only labels a failure through
  // SCOPED_TRACE.
  const Row kGdt[] = {
      {'a', 0x2220, "angularity"},       {'b', 0x22A5, "perpendicularity"},
      {'c', 0x23E5, "flatness"},         {'d', 0x2313, "profile of a surface"},
      {'e', 0x25CB, "circularity"},      {'f', 0x2225, "parallelism"},
      {'g', 0x232D, "cylindricity"},     {'h', 0x2197, "circular runout"},
      {'i', 0x232F, "symmetry"},         {'j', 0x2316, "position"},
      {'k', 0x2312, "profile of a line"}, {'l', 0x24C1, "least material condition"},
      {'m', 0x24C2, "maximum material condition"}, {'n', 0x2300, "diameter"},
      {'o', 0x25A1, "square"},           {'p', 0x24C5, "projected tolerance zone"},
      {'q', 0x2104, "centre line"},      {'r', 0x25CE, "concentricity"},
      {'s', 0x24C8, "regardless of feature size"}, {'t', 0x2330, "total runout"},
      {'u', 0x23E4, "straightness"},     {'v', 0x2334, "counterbore"},
      {'w', 0x2335, "countersink"},      {'x', 0x21A7, "depth"},
      {'y', 0x2332, "conical taper"},    {'z', 0x2333, "slope"},
  };
  for (const Row& row : kGdt) {
    SCOPED_TRACE(row.shape);
    // The cast to uint8_t stops a char from being sign-extended before gdt_sign receives it,
    // although every letter here is ASCII.
    EXPECT_EQ(vx::gdt_sign(static_cast<uint8_t>(row.letter)), row.sign) << row.letter;
  }
}

}  // namespace
