// The 2013 and 2018 drawings of the shared corpus through OvkDwg32: every one gives the same texts as
// the 2010 saving of the same drawing, and its properties (the expected texts of every version are
// judged in tests/dwg/corpus_test.cpp).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "plugin_call.h"

namespace fs = std::filesystem;
using vx::test::r2013fx::Plugin;

namespace {

const fs::path kShared = VX_SHARED_DIR;

struct Drawing {
  const char* path;
  const char* saved_2010;  // the same drawing saved in the 2010 format
};
const Drawing kDrawings[] = {
    {"acadsharp/sample_AC1027.dwg", "acadsharp/sample_AC1024.dwg"},
    {"acadsharp/sample_AC1032.dwg", "acadsharp/sample_AC1024.dwg"},
    {"libredwg/example_2013.dwg", "libredwg/example_2010.dwg"},
    {"libredwg/example_2018.dwg", "libredwg/example_2010.dwg"},
};

}  // namespace

TEST(OvkDwg32Corpus, EveryDrawingGivesItsTextsAndProperties) {
  if (!fs::is_directory(kShared / "corpus")) GTEST_SKIP() << "corpus not found at " << kShared;
  Plugin plugin32(VX_OVKDWG32_PATH);
  Plugin plugin24(VX_OVKDWG24_PATH);
  ASSERT_TRUE(plugin32.ok());
  ASSERT_TRUE(plugin24.ok());
  for (const Drawing& d : kDrawings) {
    SCOPED_TRACE(d.path);
    const fs::path src = kShared / "corpus" / d.path;
    if (!fs::exists(src)) continue;
    std::string text;
    ASSERT_EQ(plugin32.stream(src.string(), text), 0);
    // The 2010 saving of the same drawing gives the same texts in the same order.
    std::string text_2010;
    if (plugin24.stream((kShared / "corpus" / d.saved_2010).string(), text_2010) == 0) {
      EXPECT_EQ(text, text_2010);
    }

    PropertyRecord record{};
    EXPECT_EQ(plugin32.properties(src.string(), record), 0);
    EXPECT_NE(record.created[0], '\0');
    EXPECT_NE(record.editing_time[0], '\0');
  }
}

TEST(OvkDwg32Corpus, TheMultiLineAttributeOf2018IsRead) {
  // The 2018 saving keeps this attribute's text only in its embedded multi-line text.
  const fs::path src = kShared / "corpus" / "acadsharp/sample_AC1032.dwg";
  if (!fs::exists(src)) GTEST_SKIP() << "corpus drawing not found: " << src;
  Plugin plugin(VX_OVKDWG32_PATH);
  ASSERT_TRUE(plugin.ok());
  std::string text;
  ASSERT_EQ(plugin.stream(src.string(), text), 0);
  EXPECT_NE(text.find("my multi line text for the attrrib"), std::string::npos);
}
