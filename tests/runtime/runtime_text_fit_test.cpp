#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/runtime/conversion_helper.h"

namespace {

using vx::test::convert;
using vx::test::unhex;

ExtractOptions options_for(const char* target, uint32_t byte_order = 0) {
  ExtractOptions options{};
  std::strncpy(options.target_charset, target, sizeof(options.target_charset) - 1);
  options.byte_order = byte_order;
  return options;
}

int fit(const std::string& text, int room, const char* target, uint32_t byte_order = 0) {
  const ExtractOptions options = options_for(target, byte_order);
  return OvkTextFit(text.data(), static_cast<int>(text.size()), room, &options);
}

TEST(TextFit, CutsOnlyBetweenCharacters) {
  struct Case {
    const char* target;
    uint32_t byte_order;
    const char* text_hex;
    int room;
    int expected;
  };
  const Case cases[] = {
      {"UTF-8", 0, "41e697a5e69cac", 3, 1},
      {"UTF-8", 0, "41e697a5e69cac", 4, 4},
      {"UTF-8", 0, "41e697a5e69cac", 6, 4},
      {"UTF-8", 0, "f09f9880", 3, 0},
      {"UTF-16", 0, "41003dd800de", 4, 2},  // "A" and a surrogate pair, little-endian
      {"UTF-16", 0, "41003dd800de", 5, 2},
      {"UTF-16", 0, "41003dd800de", 3, 2},
      {"UTF-16", 1, "0041d83dde00", 4, 2},  // the same, big-endian
      {"UTF-16", 1, "0041d83dde00", 5, 2},
      {"UTF-16", 1, "004100420043", 5, 4},
      {"ISO-10646-UCS-2", 0, "410042004300", 5, 4},
      {"ISO-10646-UCS-4", 1, "000000410000004200000043", 11, 8},
      {"WINDOWS31J", 0, "4193fa967b", 2, 1},
      {"WINDOWS31J", 0, "4193fa967b", 4, 3},
      {"Shift_JIS", 0, "b193fa", 2, 1},     // half-width katakana is one byte
      {"Shift_JIS-2004", 0, "93fa41", 1, 0},
      {"ChineseGBK", 0, "d6d041cec4", 4, 3},
      {"ChineseBIG5", 0, "a4a4a4e5", 3, 2},
      {"KoreanKSC", 0, "c7d1b1b9", 1, 0},
      {"GB18030", 0, "4181308638d6d0", 4, 1},
      {"GB18030", 0, "4181308638d6d0", 6, 5},
      {"EUC-JP", 0, "418fa2af41", 3, 1},    // a three-byte JIS X 0212 character
      {"EUC-JP", 0, "418ea4c6fc", 2, 1},
      {"EUC-JP-FIX", 0, "c6fccbdc", 3, 2},
      {"EUC-JIS-2004", 0, "c6fccbdc", 3, 2},
      {"ISO-8859-1", 0, "414243", 2, 2},
      {"UTF-8", 0, "4142", 0, 0},
      {"UTF-8", 0, "4142", 5, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + c.text_hex + " room " + std::to_string(c.room));
    EXPECT_EQ(fit(unhex(c.text_hex), c.room, c.target, c.byte_order), c.expected);
  }
}

// ISO-2022-JP: "A", Kanji in JIS X 0208, back to ASCII, "B". A cut inside the Kanji run would leave
// the file in the Kanji state, so the cut falls back to the last point in ASCII.
TEST(TextFit, Iso2022JapaneseCutsOnlyWhereTheStateIsAscii) {
  const std::string text = unhex("41" "1b2442" "467c4b5c" "1b2842" "42");
  for (const char* target : {"ISO-2022-JP", "ISO-2022-JP-2004"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(fit(text, 1, target), 1);
    EXPECT_EQ(fit(text, 6, target), 1);
    EXPECT_EQ(fit(text, 10, target), 1);
    EXPECT_EQ(fit(text, 11, target), 11);
    EXPECT_EQ(fit(text, 12, target), 12);
    EXPECT_EQ(fit(unhex("1b2442467c1b2842"), 7, target), 0);
  }
}

// Whatever the room, the fitted prefix converts back without a replacement character: no character
// of any target was cut.
TEST(TextFit, EveryPrefixItKeepsIsWholeText) {
  const std::string source = unhex("41" "93fa" "967b" "42" "8ca7" "b1" "43");  // A, two Kanji, B, Kanji, half-width ka, C
  const char* targets[] = {"UTF-8", "UTF-16", "ISO-10646-UCS-2", "ISO-10646-UCS-4", "ChineseGBK", "GB18030",
                           "ChineseBIG5", "EUC-JP", "EUC-JP-FIX", "WINDOWS31J", "ISO-2022-JP", "Shift_JIS",
                           "Shift_JIS-2004", "ISO-2022-JP-2004", "EUC-JIS-2004", "ISO-8859-1", "KoreanKSC"};
  for (const char* target : targets) {
    SCOPED_TRACE(target);
    const auto converted = convert({.source_charset = "WINDOWS31J", .target_charset = target, .input = source});
    ASSERT_TRUE(converted.has_value());
    const auto whole = convert({.source_charset = target, .target_charset = "UTF-8", .input = *converted});
    ASSERT_TRUE(whole.has_value());
    for (int room = 0; room <= static_cast<int>(converted->size()); ++room) {
      const int n = fit(*converted, room, target);
      ASSERT_GE(n, 0);
      ASSERT_LE(n, room);
      const std::string prefix = converted->substr(0, static_cast<size_t>(n));
      const auto back = convert({.source_charset = target, .target_charset = "UTF-8", .input = prefix, .prepare = false});
      ASSERT_TRUE(back.has_value()) << "room " << room;
      EXPECT_EQ(whole->compare(0, back->size(), *back), 0) << "room " << room;
      if (std::string(target).rfind("ISO-2022", 0) == 0 && prefix.find('\x1b') != std::string::npos) {
        EXPECT_EQ(prefix.substr(prefix.rfind('\x1b'), 3), "\x1b(B") << "room " << room;
      }
    }
  }
}

TEST(TextFit, PlainIconvNamesFallBackToDecoding) {
  // EUC-TW has no table entry; 0x8E 0xA2 starts a four-byte character of plane 2.
  const std::string text = unhex("418ea2a1a142");
  EXPECT_EQ(fit(text, 1, "EUC-TW"), 1);
  EXPECT_EQ(fit(text, 4, "EUC-TW"), 1);
  EXPECT_EQ(fit(text, 5, "EUC-TW"), 5);
  EXPECT_EQ(fit("abc", 2, "CP1252"), 2);
  EXPECT_EQ(OvkTextFit(nullptr, 3, 2, nullptr), 0);
  EXPECT_EQ(OvkTextFit("abc", 3, -1, nullptr), 0);
}

}  // namespace
