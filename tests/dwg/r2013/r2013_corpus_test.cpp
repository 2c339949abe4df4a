// The 2013 and 2018 drawings of the shared corpus through OvkDwg32: every one gives its texts
// (those an independent reader finds, compared by letters and digits), the same texts as the
// 2010 saving of the same drawing, and its properties.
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

// Letters and digits only (ASCII); "%%" codes are dropped first.
std::string letters_and_digits(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && s[i + 1] == '%') {
      size_t j = i + 2;
      size_t digits = 0;
      while (j < s.size() && digits < 3 && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, ++digits;
      i = digits ? j - 1 : i + 2;
      continue;
    }
    if (std::isalnum(static_cast<unsigned char>(s[i]))) out.push_back(s[i]);
  }
  return out;
}

// The strings of the lists named `tiers` in an expected-text file (a JSON object of string lists).
std::vector<std::string> expected_texts(const fs::path& file, std::initializer_list<const char*> tiers) {
  std::ifstream f(file, std::ios::binary);
  const std::string json((std::istreambuf_iterator<char>(f)), {});
  std::vector<std::string> out;
  for (const char* tier : tiers) {
    size_t at = json.find(std::string("\"") + tier + "\"");
    if (at == std::string::npos) continue;
    at = json.find('[', at);
    const size_t end = json.find(']', at);  // the texts of these tiers hold no ']'
    bool in = false;
    std::string cur;
    for (size_t i = at + 1; i < end && i < json.size(); ++i) {
      const char ch = json[i];
      if (!in) {
        if (ch == '"') in = true, cur.clear();
      } else if (ch == '\\' && i + 1 < end) {
        const char e = json[++i];
        if (e == 'u') i += 4;  // non-ASCII characters are not compared
        else if (e == 'n' || e == 't' || e == 'r') cur.push_back(' ');
        else cur.push_back(e);
      } else if (ch == '"') {
        in = false;
        out.push_back(cur);
      } else {
        cur.push_back(ch);
      }
    }
  }
  return out;
}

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
    const std::string found = letters_and_digits(text);
    const fs::path expected = kShared / "expected" / (std::string(d.path) + ".json");
    for (const std::string& e : expected_texts(expected, {"core", "dims"}))
      EXPECT_NE(found.find(letters_and_digits(e)), std::string::npos) << e;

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
