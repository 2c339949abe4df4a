// ASCII reader: lines, group-code lines and their recognition, line ends, over-long lines.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "dxf/pair.h"
#include "tests/dxf/dxf_test_util.h"

namespace vx::dxf::test {
namespace {

using vx::test::DxfForm;
using vx::test::DxfWriter;

// One TEXT whose group-code lines are written by hand.
std::string text_with_code_line(const std::string& code_line) {
  return "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nTEXT\r\n100\r\nAcDbText\r\n" + code_line +
         "\r\nvalue\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
}

TEST(AsciiReader, GroupCodeLineRecognition) {
  struct Case {
    const char* line;
    int code;
    const char* text;
  } cases[] = {
      {"  1", 0, "value"},     // leading spaces are removed
      {"1", 0, "value"},
      {"1 ", 3003, ""},        // a trailing space: not recognised, its value is skipped
      {"01", 3003, ""},
      {"-5", 3003, ""},
      {"1072", 3002, ""},      // above 1071 ends the call even where the code is of no interest
      {"99999999999", 3002, ""},
  };
  for (const Case& c : cases) {
    for (const DxfVariant* v : {&kOvkDxf14, &kOvkDxf15}) {
      Result r = extract(*v, text_with_code_line(c.line));
      EXPECT_EQ(r.code, c.code) << c.line << " " << v->log_name;
      EXPECT_EQ(r.text, c.text) << c.line;
    }
  }
}

TEST(AsciiReader, LineFeedAloneEndsLinesInBothVariants) {
  DxfWriter w(DxfForm::ascii_lf);
  w.section("ENTITIES").text("lf only", 0, 0).endsec().eof();
  for (const DxfVariant* v : {&kOvkDxf14, &kOvkDxf15}) {
    Result r = extract(*v, w.bytes());
    EXPECT_EQ(r.code, 0) << v->log_name;
    EXPECT_EQ(r.text, "lf only");
  }
}

TEST(AsciiReader, LoneCarriageReturnIsDropped) {
  std::string d = text_with_code_line("  1");
  d.replace(d.find("value"), 5, "val\rue");
  EXPECT_EQ(extract(kOvkDxf14, d).text, "value");
}

TEST(AsciiReader, LongValueReachesHandlersAsFirst1024Bytes) {
  std::string long_value(2000, 'x');
  long_value[1023] = 'E';
  long_value[1024] = 'Z';
  Result r = extract(kOvkDxf14, entities_of().text(long_value, 0, 0).endsec().eof().bytes());
  EXPECT_EQ(r.code, 0);
  ASSERT_EQ(r.text.size(), 1024u);
  EXPECT_EQ(r.text.back(), 'E');
}

TEST(AsciiReader, LeadByteBeforeLineEndJoinsTheCarriageReturnUnderGbk) {
  // "\xB0" ends the value: under the GBK rule it pairs with the CR, the LF alone then ends the line.
  // Values of every length up to 20 put the lead byte at every place of the line scan's 16-byte step.
  const std::string letters = "abcdefghijklmnopqrst";
  for (size_t length = 0; length <= letters.size(); ++length) {
    const std::string value = letters.substr(0, length) + "\xB0";
    std::string d = entities_of().text(value, 0, 0).text("next", 0, -10).endsec().eof().bytes();
    Result r = extract(kOvkDxf14, d, OVK_LANG_SIMPLIFIED_CHINESE);
    EXPECT_EQ(r.code, 0) << length;
    // The Western rule reads the same file with both texts intact.
    Result western = extract(kOvkDxf14, d, OVK_LANG_WESTERN);
    EXPECT_EQ(western.text, letters.substr(0, length) + "\xC2\xB0\nnext") << length;
    // Under GBK the CR became part of the value; the line still ended at the LF.
    EXPECT_NE(r.text.find("\r\nnext"), std::string::npos) << length << " " << r.text;
  }
}

// A lone CR or a NUL is found at every place in a value, also where the value straddles the end
// of the reader's 64 KiB buffer (where the line is assembled byte by byte), and a high byte of a
// one-byte page is kept.
TEST(AsciiReader, StopBytesFoundAtEveryPlaceOfAValue) {
  const std::string value = "0123456789abcdefghij";
  // A comment line of the length that puts the value's start `shift` bytes before the buffer end.
  const std::string head = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nTEXT\r\n100\r\nAcDbText\r\n999\r\n";
  const std::string before_value = "\r\n  1\r\n";
  const std::string tail = "\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  for (size_t shift : {size_t{0}, size_t{3}, size_t{8}, size_t{13}, size_t{70000}}) {
    const size_t padding = shift >= 70000 ? 10 : 65536 - head.size() - before_value.size() - shift;
    for (size_t at = 0; at < value.size(); ++at) {
      std::string with_cr = value, with_nul = value;
      with_cr.insert(at, 1, '\r');
      with_nul.insert(at, 1, '\0');
      const std::string prefix = head + std::string(padding, 'c') + before_value;
      EXPECT_EQ(extract(kOvkDxf15, prefix + with_cr + tail).text, value) << shift << " " << at;
      EXPECT_EQ(extract(kOvkDxf15, prefix + with_nul + tail).text, value.substr(0, at)) << shift << " " << at;
      std::string high = value;
      high[at] = '\xB0';
      Result r = extract(kOvkDxf14, prefix + high + tail, OVK_LANG_WESTERN);
      EXPECT_EQ(r.text, value.substr(0, at) + "\xC2\xB0" + value.substr(at + 1)) << shift << " " << at;
    }
  }
}

// A file that ends without its end marker is cut: damaged, with the text read up to its end.
TEST(AsciiReader, FileWithoutEofMarkerIsDamagedWithItsText) {
  for (const DxfVariant* v : {&kOvkDxf14, &kOvkDxf15}) {
    Result r = extract(*v, entities_of().text("kept", 0, 0).endsec().bytes());
    EXPECT_EQ(r.code, OVK_ERR_INVALID_DRAWING);
    EXPECT_EQ(r.text, "kept");
  }
}

TEST(AsciiReader, DrawingWithoutSectionsHasNoText) {
  EXPECT_EQ(extract(kOvkDxf14, "  0\r\nEOF\r\n").code, OVK_ERR_NO_TEXT);
  EXPECT_EQ(extract(kOvkDxf15, "").code, OVK_ERR_INVALID_DRAWING);
}

TEST(AsciiReader, StructureMarkersOutOfPlaceAreInvalid) {
  DxfWriter mtext_marker;
  mtext_marker.section("BLOCKS").block("B").str(0, "LINE").str(100, "AcDbMText").endblk().endsec().eof();
  DxfWriter endblk_value;
  endblk_value.section("BLOCKS").block("B").str(0, "LINE").str(2, "ENDBLK").endblk().endsec().eof();
  DxfWriter layer_without_table;
  layer_without_table.section("TABLES").str(2, "LAYER").endsec().eof();
  for (const DxfWriter* w : {&mtext_marker, &endblk_value, &layer_without_table}) {
    EXPECT_EQ(extract(kOvkDxf14, w->bytes()).code, OVK_ERR_INVALID_DRAWING);
  }
}

// Coordinates are read like the C library reads them; the short path for plain decimals must give
// the very same double as the full parser for every spelling.
TEST(AsciiReader, NumbersReadAsTheFullParserReadsThem) {
  std::vector<std::string> spellings = {"0", "-0", "-0.0", "1.", ".5", "-.5", "  12.5", "+3.25", "1e3", "1.5E-2",
                                        "12.5abc", "1.2.3", "-", ".", "", "inf", "nan", "0.1", "0.3",
                                        "9007199254740991", "9007199254740993", "123456789.123456789",
                                        "0.0000000000000000000001", "0.00000000000000000000001", "-1234.5678"};
  uint64_t state = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 20000; ++i) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    const double v = static_cast<double>(static_cast<int64_t>(state % 2000000000000) - 1000000000000) / 1e4;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(state % 17), v);
    spellings.push_back(buffer);
  }
  for (const std::string& text : spellings) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && text[i] == '+') ++i;
    double expected = 0;
    if (std::from_chars(text.data() + i, text.data() + text.size(), expected).ec != std::errc()) expected = 0;
    const double got = parse_real(text);
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got) == 0 || (std::isnan(got) && std::isnan(expected)), true)
        << text << ": " << got << " against " << expected;
  }
}

}  // namespace
}  // namespace vx::dxf::test
