// The formatting codes of multi-line text, run through both text cleaners from one list: the DWG
// cleaner in its UTF-16 and its 8-bit form, and the DXF reader (which cleans when it collects and
// splits lines when it writes). A drawing must give the same text whatever its format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dwg/text/text_clean.h"
#include "tests/dxf/dxf_test_util.h"

namespace {

using vx::dwg::TextCleaner;
using vx::dwg::TextForm;
using vx::dwg::TextMode;

void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string utf16_to_utf8(const std::vector<uint8_t>& bytes) {
  std::string out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) append_utf8(out, bytes[i] | (bytes[i + 1] << 8));
  return out;
}

// The inputs are ASCII, so the 8-bit cleaner's result is ASCII and Latin-1 (code page 1252 without
// its 0x80-0x9F letters, which no case makes) unless it turned to UTF-16 for a character 1252 lacks.
std::string dwg_clean(const std::string& in, TextMode mode, TextForm form) {
  TextCleaner cleaner;
  cleaner.form = form;
  std::vector<uint8_t> bytes;
  if (form == TextForm::kUtf16) {
    for (char c : in) bytes.insert(bytes.end(), {static_cast<uint8_t>(c), 0});
  } else {
    bytes.assign(in.begin(), in.end());
  }
  bool wide = false;
  EXPECT_TRUE(cleaner.clean(bytes, mode, false, &wide).ok());
  if (form == TextForm::kUtf16 || wide) return utf16_to_utf8(bytes);
  std::string out;
  for (uint8_t b : bytes) append_utf8(out, b);
  return out;
}

// One MTEXT or TEXT entity in a drawing of the newer DXF reader (which resolves "\M+" escapes, as
// the DWG cleaner does by default). The DXF file writes a caret as "^ ".
std::string dxf_clean(const std::string& in, bool mtext) {
  std::string value;
  for (char c : in) {
    value.push_back(c);
    if (c == '^') value.push_back(' ');
  }
  vx::test::DxfWriter w;
  w.section("ENTITIES");
  if (mtext) w.mtext({value}, 0, 0);
  else w.text(value, 0, 0);
  vx::dxf::test::Result r = vx::dxf::test::extract(vx::dxf::kOvkDxf15, w.endsec().eof().bytes());
  EXPECT_EQ(r.code, 0);
  return r.text;
}

struct Case {
  const char* in;
  const char* out;  // UTF-8; a paragraph break is CR LF
  bool mtext = true;
};

const Case kCases[] = {
    // Every code of the table.
    {"a\\Pb", "a\r\nb"},
    {"\\pxi-3,l4t4;item", "item"},
    {"{\\fArial|b1|i0;Bold} x", "Bold x"},
    {"\\FSimplex;x", "x"},
    {"\\H2.5;x \\H0.7x;y", "x y"},
    {"\\W0.8;w", "w"},
    {"\\Q15;slanted \\Kstrike\\k", "slanted strike"},
    {"\\T1.5;tracked", "tracked"},
    {"\\A1;aligned", "aligned"},
    {"\\C1;red \\c16711680;true", "red true"},
    {"\\Lunder\\l \\Oover\\o", "under over"},
    {"\\S1/2; \\S 3#4; \\S1^2;", "1/2 3/4 1/2"},
    {"\\S1/2/3;x", "1/2/3x"},
    {"a\\~b", "a b"},
    {"caf\\U+00E9 \\U+00e9", "caf\xC3\xA9 \xC3\xA9"},
    {"x\\M+5B0A1y", "x\xE5\x95\x8Ay"},  // GBK B0A1, U+554A
    // The GDT font: a letter after the switch is a sign; a switch without one is a font code.
    {"{\\Fgdt;n}10 {\\Fgdt;p}", "\xE2\x8C\x80" "10 \xE2\x93\x85"},
    {"\\Fgdt;5", "5"},
    // Codes in braces, nested.
    {"{\\C1;red} text", "red text"},
    {"{\\L{\\C2;nested}}\\P{\\H2;b}", "nested\r\nb"},
    // Escaped backslash and braces: text, never a code.
    {"a\\\\b", "a\\b"},
    {"\\{x\\}", "{x}"},
    {"\\\\P \\\\L", "\\P \\L"},
    {"\\\\\\Pn", "\\\r\nn"},
    {"\\x", "x"},
    // Codes at the very end of the text.
    {"ab\\", "ab\\"},
    {"ab\\P", "ab"},
    {"ab\\P\\P", "ab\r\n"},
    {"\\Pab", "\r\nab"},
    {"ab\\L", "ab"},
    {"ab\\S", "ab"},
    {"ab\\U+00", "abU+00"},
    {"ab\\U+0000", "ab"},
    // A value argument ends where its value does; a list argument without ';' runs to the end of
    // the text.
    {"ab\\Hxyz", "abxyz"},
    {"ab\\fArial", "ab"},
    {"\\S1/2", "1/2"},
    // Value arguments without their ';' (other writers leave it out, the CAD program accepts it):
    // the value ends at the first unit that cannot belong to it, and a ';' right after it goes too.
    {"{\\C1red text}", "red text"},
    {"{\\C1;red} {\\C1red} {\\c16711680red}", "red red red"},
    {"\\H2.5x;a \\H2.5xb \\H2xc \\H.5d", "a b c d"},
    {"\\W0.8wide \\T1.5tracked \\A1aligned", "wide tracked aligned"},
    {"\\Q15slanted \\Q-15.5;back", "slanted back"},
    {"\\Q15;\\Kstruck\\k", "struck"},
    {"\\H2,5;comma", "comma"},
    {"\\H2.;dot", ".;dot"},
    {"invidunt ut {\\C5labore} et dolore; magna", "invidunt ut labore et dolore; magna"},
    {"a\\C1", "a"},
    {"a\\H", "a"},
    {"\\H;x", "x"},
    // Stacks: one line, the split shown by the rule of stack_split.
    {"\\S350.1^349.85;", "350.1/349.85"},
    {"\\S1/2;", "1/2"},
    {"\\S1#2;", "1/2"},
    {"\\S+0.1^-0.05;", "+0.1 -0.05"},
    {"\\S +0.1^-0.05;", "+0.1 -0.05"},
    {"\\S0^-0.2;", "0 -0.2"},
    {"x\\S2^;y", "x2y"},
    {"x\\S^2;y", "x2y"},
    {"\\S1/2^3;", "1/2^3"},
    {"\\S1^2/3;", "1/2/3"},
    {"{\\H0.7x;\\S350.1^349.85;}mm", "350.1/349.85mm"},
    {"\\S1\\/2#3;", "1/2/3"},
    // The GDT font: every letter has its sign; a capital letter is the letter itself.
    {"{\\Fgdt;a}{\\Fgdt;b}{\\Fgdt;c}{\\Fgdt;d}{\\Fgdt;e}", "\u2220\u22A5\u23E5\u2313\u25CB"},
    {"{\\Fgdt;f}{\\Fgdt;g}{\\Fgdt;h}{\\Fgdt;i}{\\Fgdt;j}", "\u2225\u232D\u2197\u232F\u2316"},
    {"{\\Fgdt;k}{\\Fgdt;l}{\\Fgdt;m}{\\Fgdt;o}{\\Fgdt;p}", "\u2312\u24C1\u24C2\u25A1\u24C5"},
    {"{\\Fgdt;q}{\\Fgdt;r}{\\Fgdt;s}{\\Fgdt;t}{\\Fgdt;u}", "\u2104\u25CE\u24C8\u2330\u23E4"},
    {"{\\Fgdt;v}{\\Fgdt;w}{\\Fgdt;x}{\\Fgdt;y}{\\Fgdt;z}", "\u2334\u2335\u21A7\u2332\u2333"},
    {"{\\Fgdt;j}{\\Fgdt;n}0.1{\\Fgdt;m}A", "\u2316\u23000.1\u24C2A"},
    {"{\\Fgdt;F}", "F"},
    // "%%nnn" in single-line text: 127 to 129 are the signs of the older standard fonts.
    {"90%%127 %%1280.1 %%12920", "90\u00B0 \u00B10.1 \u230020", false},
    {"%%65%%066%%5%%200", "AB??", false},
    // Single-line text keeps its braces and backslash pairs.
    {"{x} a\\\\b", "{x} a\\\\b", false},
    {"a\\Lb", "ab", false},
};

TEST(MTextCodes, BothCleanersGiveTheSameText) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    const TextMode mode = c.mtext ? TextMode::kMText : TextMode::kText;
    EXPECT_EQ(dwg_clean(c.in, mode, TextForm::kUtf16), c.out) << "DWG, UTF-16";
    EXPECT_EQ(dwg_clean(c.in, mode, TextForm::kCodePage), c.out) << "DWG, 8-bit";
    EXPECT_EQ(dxf_clean(c.in, c.mtext), c.out) << "DXF";
  }
}

}  // namespace
