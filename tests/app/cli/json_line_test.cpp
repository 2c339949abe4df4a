// The pieces of the JSON line: strings escaped straight into the line give what the round trip
// through UTF-16 gave (invalid bytes as U+FFFD), numbers keep the digits of "%.17g", the text
// kept in blocks never splits a character, and a record written through a sink in chunks is the
// record written whole, also when a failure interrupts it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/cli/json_record.h"
#include "app/cli/json_text.h"
#include "app/cli/properties_output.h"
#include "app/cli/text_blocks.h"
#include "app/run/text_compare.h"

namespace vx::cli {
namespace {

// The escaping of every JSON string before the line was streamed.
std::string RoundTripString(const std::string& text) {
  const std::string clean = app::FromUtf16(app::ToUtf16(text));
  std::string out = "\"";
  for (char c : clean) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned char>(c));
          out += buffer;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

TEST(JsonLine, StringsAreEscapedAsTheRoundTripThroughUtf16EscapedThem) {
  const std::vector<std::string> cases = {
      "",
      "plain ASCII",
      "quote \" backslash \\ tab \t cr \r lf \n bell \x07 nul " + std::string(1, '\0') + " end",
      "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",  // valid 2-, 3- and 4-byte characters
      "\xC3",                                             // a lead byte at the end
      "a\xC3" "b",                                        // a lead byte before ASCII
      "\x80\xBF",                                         // lone continuation bytes
      "\xC0\xA2 \xC1\x9C \xE0\x80\x8A",                   // overlong forms of '"', '\\' and LF
      "\xED\xA0\x80",                                     // a lone surrogate
      "\xED\xA0\xBD\xED\xB8\x80",                         // a surrogate pair in 3-byte forms
      "\xF4\x90\x80\x80 \xF8\x88\x80\x80\x80 \xFF\xFE",   // beyond U+10FFFF, 5-byte lead, FF FE
      "\xE2\x82",                                         // a cut 3-byte character
      "x\xE2\x82\xACy\xE2\x82",                           // valid then cut
  };
  for (const std::string& text : cases) {
    std::string out;
    AppendJsonString(out, text);
    EXPECT_EQ(out, RoundTripString(text)) << text;
    EXPECT_EQ(JsonString(text), RoundTripString(text)) << text;
  }
}

TEST(JsonLine, ItemTextsLoseTheCrOfCrLfOnly) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {"a\r\nb", "\"a\\nb\""},
      {"a\rb\r", "\"a\\rb\\r\""},
      {"a\r\r\nb", "\"a\\r\\nb\""},
      {"\xC0\x8D\n", "\"\\r\\n\""},  // an overlong CR is no CR of the drawing's line ends
  };
  for (const auto& c : cases) {
    std::string out;
    AppendJsonString(out, c.text, true);
    EXPECT_EQ(out, c.expected) << c.text;
  }
}

TEST(JsonLine, NumbersKeepTheDigitsOfPrintf17g) {
  const double cases[] = {0.0,      -0.0,   1.0,     -1.0,     30.0,    -5.0,     0.1,    1.0 / 3.0,
                          147.589772910276, 123456789012345678.0, 9007199254740991.0, 9007199254740992.0,
                          -9007199254740993.0, 1e16,  1e17,  1e-5,   1e-300, 5e-324, 1.7976931348623157e308,
                          2.5e-7,   -12345.678};
  for (double value : cases) {
    char expected[40];
    std::snprintf(expected, sizeof expected, "%.17g", value);
    std::string out;
    AppendJsonNumber(out, value);
    EXPECT_EQ(out, expected) << expected;
  }
  for (double value : {std::numeric_limits<double>::infinity(), std::nan("")}) {
    std::string out;
    AppendJsonNumber(out, value);
    EXPECT_EQ(out, "null");
  }
}

// Text written in pieces of any size: the blocks give the text back, each cut before an ASCII byte.
TEST(JsonLine, TextBlocksKeepTheTextAndCutBeforeAsciiBytes) {
  std::string text;
  for (int i = 0; i < 1000000; ++i) text += (i % 7 == 0) ? "\xE2\x82\xAC" : (i % 5 == 0 ? "\r\n" : "ab");
  TextBlocks blocks({1, false}, false);
  OvkOutStream stream = blocks.stream();
  for (size_t at = 0; at < text.size();) {
    const size_t n = std::min<size_t>(text.size() - at, 1 + at % 65536);
    ASSERT_EQ(stream.write(stream.context, text.data() + at, n), 0);
    at += n;
  }
  blocks.finish();
  const std::vector<std::string_view> pieces = blocks.pieces();
  ASSERT_GT(pieces.size(), 1u);
  std::string joined;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(static_cast<unsigned char>(pieces[i][0]), 0x80);
    }
    joined += pieces[i];
  }
  std::string expected;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) expected += text[i];
  EXPECT_EQ(joined, expected + "\n");
  EXPECT_EQ(blocks.total(), text.size());
}

// A sink that takes every chunk, and can be made to fail from the Nth offer on.
class CollectingSink final : public JsonLineSink {
 public:
  explicit CollectingSink(int fail_from = -1) : fail_from_(fail_from) {}
  int offer(std::string& line, bool complete) override {
    if (fail_from_ >= 0 && offers_ >= fail_from_) return -1;
    ++offers_;
    taken += line;
    line.clear();
    completed = completed || complete;
    return 0;
  }
  std::string taken;
  bool completed = false;

 private:
  int fail_from_;
  int offers_ = 0;
};

// An item whose text is `text` (which must outlive it).
OvkTextItem Item(uint32_t order, const std::string& text) {
  OvkTextItem item{};
  item.struct_size = sizeof item;
  item.kind = OVK_ITEM_TEXT;
  item.order = order;
  item.flags = OVK_ITEM_HAS_POINT;
  item.x = order * 0.5;
  item.y = -1.0 * order;
  item.text = text.c_str();
  item.text_length = static_cast<uint32_t>(text.size());
  item.tag = item.block = "";
  item.layout = "Model";
  item.layout_length = 5;
  return item;
}

DrawingInfo Info() {
  DrawingInfo info{};
  info.struct_size = sizeof info;
  std::strcpy(info.format, "AutoCAD 2000 DXF");
  std::strcpy(info.version, "AC1015");
  std::strcpy(info.codepage, "ANSI_1252");
  return info;
}

// Enough items and text that the line passes the sink in many chunks.
TEST(JsonLine, ALineWrittenThroughASinkIsTheLineWrittenWhole) {
  const std::string text(300000, 'x');
  JsonRecord whole("a.dxf");
  CollectingSink sink;
  JsonRecord streamed("a.dxf", &sink);
  whole.begin(Info());
  streamed.begin(Info());
  for (uint32_t i = 0; i < 5000; ++i) {
    const std::string item_text = "text " + std::to_string(i) + " \xC3\xA9\r\n";
    const OvkTextItem item = Item(i, item_text);
    ASSERT_EQ(JsonRecord::AddItem(&whole, &item), 0);
    ASSERT_EQ(JsonRecord::AddItem(&streamed, &item), 0);
  }
  EXPECT_GT(sink.taken.size(), 0u);  // items went out before the tail
  ASSERT_EQ(whole.end(0, "", text, nullptr), 0);
  ASSERT_EQ(streamed.end(0, "", text, nullptr), 0);
  EXPECT_TRUE(sink.completed);
  EXPECT_EQ(sink.taken + streamed.line(), whole.line());
  EXPECT_EQ(whole.line().find('\n'), whole.line().size() - 1);
}

// A failure after part of the line went out still ends it as one line, with the failure's code
// and without properties; a failure of the sink itself reaches the item callback.
TEST(JsonLine, AnInterruptedLineEndsWellFormed) {
  CollectingSink sink;
  JsonRecord record("b.dxf", &sink);
  record.begin(Info());
  const std::string long_text(70000, 'y');
  const OvkTextItem item = Item(0, long_text);
  ASSERT_EQ(JsonRecord::AddItem(&record, &item), 0);
  ASSERT_FALSE(sink.taken.empty());
  ASSERT_EQ(record.end_after_failure(OVK_ERR_NO_MEMORY, "not enough memory"), 0);
  EXPECT_TRUE(sink.completed);
  const std::string line = sink.taken + record.line();
  EXPECT_NE(line.find("}], \"text\": \"\", \"status\": \""), std::string::npos);
  EXPECT_NE(line.find("\"code\": 12, "), std::string::npos);
  EXPECT_NE(line.find("\"message\": \"not enough memory\", \"properties\": null}\n"), std::string::npos);
  EXPECT_EQ(line.find('\n'), line.size() - 1);

  CollectingSink failing(0);
  JsonRecord refused("c.dxf", &failing);
  refused.begin(Info());
  const std::string big_text(70000, 'z');
  const OvkTextItem big = Item(0, big_text);
  EXPECT_EQ(JsonRecord::AddItem(&refused, &big), -1);
}

}  // namespace
}  // namespace vx::cli
