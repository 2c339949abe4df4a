// The text writer keeps one converter per source form for the whole call: what it writes must be
// what converting every text on its own gives (the byte-order mark once, at the very start, whichever
// form the first text has; each text of a stateful target closed; a text that converts to nothing
// written without its separator), and the structured channel gets each text and name converted.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/code_page.h"
#include "dwg/text/text_writer.h"

namespace {

using vx::dwg::OutputSink;
using vx::dwg::TextForm;
using vx::dwg::TextWriter;

int collect(void* context, const void* data, size_t length) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), length);
  return 0;
}

int collect_item(void* context, const OvkTextItem* item) {
  auto* items = static_cast<std::vector<std::string>*>(context);
  items->push_back(std::string(item->text, item->text_length) + "|" + std::string(item->tag, item->tag_length));
  return 0;
}

struct Stored {
  std::string bytes;
  bool wide;
};

std::string convert_alone(const ExtractOptions& options, const Stored& t, bool start) {
  std::vector<char> out;
  const char* from = t.wide ? "UTF-16LE" : vx::code_page_of_language(OVK_LANG_JAPANESE).charset;
  EXPECT_TRUE(vx::dwg::convert_text(&options, reinterpret_cast<const uint8_t*>(t.bytes.data()), t.bytes.size(), from,
                                    !t.wide, start, out)
                  .ok());
  return std::string(out.begin(), out.end());
}

TEST(TextWriter, KeptConvertersWriteWhatEachTextAloneGives) {
  const Stored texts[] = {
      {std::string("A\0", 2), true},      // a UTF-16 text in a code-page drawing starts the output
      {"\x93\xfa\x96\x7b", false},        // two Kanji of code page 932
      {"\x93", false},                    // a lone lead byte: nothing to write, no separator
      {"B\\C", false},                    // a backslash, the yen sign of some Japanese tables
      {std::string("\xe5\x65\0", 3), true},
  };
  for (const char* target : {"UTF-16", "ISO-2022-JP", "UTF-8", "ISO-8859-1"}) {
    SCOPED_TRACE(target);
    ExtractOptions options{};
    std::snprintf(options.target_charset, sizeof options.target_charset, "%s", target);
    options.byte_order = 1;
    options.flags = OVK_FLAG_SEPARATOR;
    options.separator = '\n';

    std::string expected;
    bool started = false;
    std::vector<std::string> expected_items;
    for (const Stored& t : texts) {
      const std::string alone = convert_alone(options, t, !started);
      if (alone.empty()) continue;
      started = true;
      expected_items.push_back(alone + "|" + convert_alone(options, {"\x93\xfa", false}, false));
      expected += alone + convert_alone(options, {"\n", false}, false);
    }

    std::string written;
    std::vector<std::string> items;
    OvkOutStream stream{collect, &written};
    const OvkItemSink sink_items{collect_item, &items};
    OutputSink sink;
    sink.stream = &stream;
    sink.items = &sink_items;
    TextWriter writer;
    ASSERT_TRUE(writer.init(&options).ok());
    writer.set_text_form(TextForm::kCodePage, vx::code_page_of_language(OVK_LANG_JAPANESE));
    const uint8_t tag[] = {0x93, 0xfa};
    for (const Stored& t : texts) {
      vx::dwg::StoredText stored{t.bytes, t.wide, {}};
      stored.facts.tag = tag;
      stored.facts.tag_length = sizeof tag;
      ASSERT_TRUE(writer.write(stored, sink).ok());
    }
    EXPECT_EQ(written, expected);
    EXPECT_EQ(items, expected_items);
    EXPECT_EQ(sink.written, static_cast<int64_t>(expected.size()));
  }
}

}  // namespace
