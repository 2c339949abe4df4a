#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <optional>
#include <utility>

#include <string>
#include <thread>
#include <vector>

#include "tests/runtime/conversion_helper.h"

namespace {

using vx::test::convert;
using vx::test::ConversionRequest;
using vx::test::hex;
using vx::test::unhex;

const std::string kNihonCp932 = unhex("93fa967b");  // two Kanji, "Japan"
const std::string kNihonUtf8 = unhex("e697a5e69cac");

struct TargetCase {
  const char* target;
  uint32_t byte_order;
  const char* expected_hex;
};

// Japanese text from a drawing (code page 932) into every Japanese-capable and Unicode target.
TEST(Conversion, JapaneseTextReachesEveryTargetAndComesBack) {
  const TargetCase cases[] = {
      {"UTF-8", 0, "e697a5e69cac"},
      {"UTF-16", 0, "e5652c67"},
      {"UTF-16", 1, "65e5672c"},
      {"ISO-10646-UCS-2", 0, "e5652c67"},
      {"ISO-10646-UCS-2", 1, "65e5672c"},
      {"ISO-10646-UCS-4", 0, "e56500002c670000"},
      {"ISO-10646-UCS-4", 1, "000065e50000672c"},
      {"WINDOWS31J", 0, "93fa967b"},
      {"Shift_JIS", 0, "93fa967b"},
      {"Shift_JIS-2004", 0, "93fa967b"},
      {"EUC-JP", 0, "c6fccbdc"},
      {"EUC-JP-FIX", 0, "c6fccbdc"},
      {"EUC-JIS-2004", 0, "c6fccbdc"},
      {"ISO-2022-JP", 0, "1b2442467c4b5c1b2842"},
      {"ISO-2022-JP-2004", 0, "1b2442467c4b5c1b2842"},
      {"GB18030", 0, "c8d5b1be"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + (c.byte_order ? " big-endian" : " little-endian"));
    const auto out = convert({.source_charset = "WINDOWS31J", .target_charset = c.target, .input = kNihonCp932,
                              .byte_order = c.byte_order});
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(hex(*out), c.expected_hex);
    // Back to code page 932. 16/32-bit sources are read little-endian, so only those round trip.
    if (c.byte_order == 0) {
      const auto back = convert({.source_charset = c.target, .target_charset = "WINDOWS31J", .input = *out});
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(hex(*back), hex(kNihonCp932));
    }
  }
}

TEST(Conversion, ChineseAndKoreanTextRoundTrips) {
  struct Case {
    const char* charset;
    const char* text_hex;
    const char* utf8_hex;
  };
  const Case cases[] = {
      {"ChineseGBK", "d6d0cec4", "e4b8ade69687"},
      {"GB18030", "d6d0cec481308638", "e4b8ade69687c380"},  // the last is a four-byte character
      {"ChineseBIG5", "a4a4a4e5", "e4b8ade69687"},
      {"KoreanKSC", "c7d1b1b9", "ed959ceab5ad"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset);
    const auto utf8 = convert({.source_charset = c.charset, .target_charset = "UTF-8", .input = unhex(c.text_hex)});
    ASSERT_TRUE(utf8.has_value());
    EXPECT_EQ(hex(*utf8), c.utf8_hex);
    const auto back = convert({.source_charset = "UTF-8", .target_charset = c.charset, .input = *utf8});
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(hex(*back), c.text_hex);
  }
}

TEST(Conversion, ByteOrderMarkOnlyAtStartOfOutputAndOnlyForUnicodeForms) {
  struct Case {
    const char* target;
    uint32_t byte_order;
    const char* first_hex;  // with the start-of-output request
    const char* later_hex;  // without it
  };
  const Case cases[] = {
      {"UTF-16", 0, "fffe4100", "4100"},
      {"UTF-16", 1, "feff0041", "0041"},
      {"ISO-10646-UCS-2", 0, "fffe4100", "4100"},
      {"ISO-10646-UCS-2", 1, "feff0041", "0041"},
      {"ISO-10646-UCS-4", 0, "fffe000041000000", "41000000"},
      {"ISO-10646-UCS-4", 1, "0000feff00000041", "00000041"},
      {"UTF-8", 0, "41", "41"},
      {"UTF-8", 1, "41", "41"},
      {"ISO-8859-1", 0, "41", "41"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + (c.byte_order ? " big-endian" : " little-endian"));
    for (uint32_t start : {1u, 0u}) {
      const auto out = convert({.source_charset = "ISO-8859-1", .target_charset = c.target, .input = "A",
                                .byte_order = c.byte_order, .start_of_output = start});
      ASSERT_TRUE(out.has_value());
      EXPECT_EQ(hex(*out), start ? c.first_hex : c.later_hex);
    }
  }
}

TEST(Conversion, CharactersTheTargetCannotHoldBecomeQuestionMarks) {
  struct Case {
    const char* source;
    const char* target;
    const char* input_hex;
    uint16_t replacement;
    const char* expected_hex;
  };
  const Case cases[] = {
      {"WINDOWS31J", "ISO-8859-1", "41" "93fa967b" "42", '?', "413f3f42"},
      {"WINDOWS31J", "ISO-8859-1", "93fa", 0, "3f"},
      {"ChineseGBK", "ISO-8859-1", "d6d0", '?', "3f"},
      {"UTF-8", "ISO-10646-UCS-2", "f09f9880", 0, "3f00"},   // outside the 16-bit range
      {"WINDOWS31J", "EUC-JP", "8740", 0, "3f"},             // circled one: a Windows extension
      {"WINDOWS31J", "EUC-JP-FIX", "8740", 0, "ada1"},       // ... which the Windows-compatible form keeps
      {"WINDOWS31J", "ISO-2022-JP", "41" "8740" "93fa", 0, "413f1b2442467c1b2842"},
      {"KoreanKSC", "ChineseBIG5", "c7d1", 0, "3f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " -> " + c.target + " " + c.input_hex);
    const auto out = convert({.source_charset = c.source, .target_charset = c.target, .input = unhex(c.input_hex),
                              .replacement = c.replacement});
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(hex(*out), c.expected_hex);
  }
}

TEST(Conversion, InvalidSourceBytesAreReplacedNotFatal) {
  // 0xFF is no code page 932 byte; 0x93 0x20 is a lead byte followed by something that cannot end it.
  auto out = convert({.source_charset = "WINDOWS31J", .target_charset = "UTF-8", .input = unhex("41ff42"), .prepare = false});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, "A?B");
  out = convert({.source_charset = "UTF-8", .target_charset = "UTF-16", .input = unhex("41c3"), .prepare = false});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(hex(*out), "41003f00");
  // A lone surrogate in UTF-16 source text is one replacement, not two.
  out = convert({.source_charset = "UTF-16", .target_charset = "UTF-8", .input = unhex("3dd84100")});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, "?A");
}

TEST(Conversion, TextPrepareDropsADanglingLeadByte) {
  struct Case {
    const char* charset;
    const char* input_hex;
    int multibyte;
    int expected;
  };
  const Case cases[] = {
      {"WINDOWS31J", "4193fa93", 1, 3},
      {"WINDOWS31J", "4193fa93", 0, 4},  // single-byte reading keeps every byte
      {"WINDOWS31J", "41b1", 1, 2},      // half-width katakana is a whole character
      {"ChineseGBK", "41d6d0d6", 1, 3},
      {"GB18030", "4181308638", 1, 5},
      {"GB18030", "41813086", 1, 1},
      {"KoreanKSC", "c7d1b1", 1, 2},
      {"UTF-16", "410042", 0, 2},
      {"ISO-8859-1", "41e9ff", 1, 3},
      {"UTF-8", "41e697", 0, 3},        // left for the conversion to replace
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " " + c.input_hex);
    const std::string input = unhex(c.input_hex);
    std::string out(input.size(), '\0');
    const int placed = OvkTextPrepare(out.data(), input.data(), static_cast<int>(input.size()),
                                      OvkCharsetCode(c.charset), c.multibyte);
    EXPECT_EQ(placed, c.expected);
    EXPECT_EQ(out.substr(0, static_cast<size_t>(placed)), input.substr(0, static_cast<size_t>(placed)));
  }
  EXPECT_EQ(OvkTextPrepare(nullptr, "A", 1, 0, 0), 0);
}

// Every unit ends in the initial shift state, so units written one after another stay readable.
TEST(Conversion, Iso2022JapaneseEndsEveryUnitInTheInitialState) {
  for (const char* target : {"ISO-2022-JP", "ISO-2022-JP-2004"}) {
    SCOPED_TRACE(target);
    std::string file;
    for (const std::string& unit : {kNihonCp932, std::string("A"), kNihonCp932 + "\r\n", kNihonCp932}) {
      const auto out = convert({.source_charset = "WINDOWS31J", .target_charset = target, .input = unit});
      ASSERT_TRUE(out.has_value());
      if (out->find('\x1b') != std::string::npos) {
        const size_t last_escape = out->rfind('\x1b');
        EXPECT_EQ(out->substr(last_escape, 3), "\x1b(B");
      }
      file += *out;
    }
    const auto back = convert({.source_charset = target, .target_charset = "UTF-8", .input = file});
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, kNihonUtf8 + "A" + kNihonUtf8 + "\r\n" + kNihonUtf8);
  }
}

// A converter kept for many units gives each what a converter of its own gives it: the mark only
// on the run that starts the output, every unit of a stateful target closed, and after a run that
// failed for want of room the next one is right again.
TEST(Conversion, KeptConverterGivesWhatOneConverterPerUnitGives) {
  struct Case {
    const char* source;
    const char* target;
    uint32_t byte_order;
    std::vector<std::string> units;
  };
  const std::string nihon_utf16 = unhex("e5652c67");
  const Case cases[] = {
      {"WINDOWS31J", "ISO-2022-JP", 0, {kNihonCp932, "A", kNihonCp932 + "\r\n", "B\x93"}},
      {"WINDOWS31J", "UTF-16", 1, {kNihonCp932, "A", kNihonCp932}},
      {"CP1252", "UTF-8", 0, {"caf\xE9", "x", "\x80"}},
      {"CP1252", "UTF-7", 0, {"caf\xE9", "x+y", "\xE9"}},
      {"UTF-16LE", "ISO-10646-UCS-4", 1, {nihon_utf16, std::string("A\0", 2), nihon_utf16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " to " + c.target);
    OvkTargetDesc target{};
    target.byte_order = c.byte_order;
    target.one_a = 1;
    target.one_b = 1;
    target.encoding_form = 1;
    OvkSourceDesc source{};
    source.one = 1;
    OvkConverter kept{};
    ASSERT_EQ(OvkConvOpen(&kept, &target, c.target), 0);
    ASSERT_EQ(OvkConvSource(&kept, &source, c.source), 0);
    const int code = OvkCharsetCode(c.source);
    auto run_kept = [&](const std::string& unit, bool start, int capacity, std::string& out) {
      std::string input(unit.size() + 16, '\0');
      const int placed = OvkTextPrepare(input.data(), unit.data(), static_cast<int>(unit.size()), code, 1);
      out.assign(static_cast<size_t>(capacity), '\0');
      kept.input = input.data();
      kept.input_position = 0;
      kept.input_length = placed;
      kept.output = out.data();
      kept.output_capacity = capacity;
      const int rc = OvkConvRunKeep(&kept, start ? 1 : 0);
      out.resize(rc == 0 ? static_cast<size_t>(kept.output_length) : 0);
      return rc;
    };
    for (size_t i = 0; i < c.units.size(); ++i) {
      SCOPED_TRACE(i);
      const std::string& unit = c.units[i];
      const auto fresh = convert({.source_charset = c.source, .target_charset = c.target, .input = unit,
                                  .byte_order = c.byte_order, .start_of_output = i == 0 ? 1u : 0u});
      ASSERT_TRUE(fresh.has_value());
      std::string out;
      if (i == 1) {
        EXPECT_NE(run_kept(c.units[0], false, 1, out), 0);  // no room: fails, the converter stays
        EXPECT_NE(kept.impl, nullptr);
      }
      ASSERT_EQ(run_kept(unit, i == 0, 6 * static_cast<int>(unit.size() + 1) + 16, out), 0);
      EXPECT_EQ(hex(out), hex(*fresh));
    }
    OvkConvClose(&kept);
    EXPECT_EQ(kept.impl, nullptr);
  }
}

TEST(Conversion, UnknownCharsetNamesFail) {
  OvkTargetDesc target{};
  OvkSourceDesc source{};
  OvkConverter converter{};
  EXPECT_NE(OvkConvOpen(&converter, &target, "NoSuchCharset"), 0);
  EXPECT_EQ(converter.impl, nullptr);
  OvkConvClose(&converter);
  EXPECT_NE(OvkConvOpen(&converter, &target, ""), 0);
  EXPECT_NE(OvkConvOpen(&converter, &target, nullptr), 0);
  ASSERT_EQ(OvkConvOpen(&converter, &target, "UTF-8"), 0);
  EXPECT_NE(OvkConvSource(&converter, &source, "NoSuchCharset"), 0);
  OvkConvClose(&converter);
  EXPECT_EQ(converter.impl, nullptr);
  EXPECT_NE(OvkConvRun(&converter), 0);  // nothing opened
  EXPECT_EQ(OvkCharsetCode("NoSuchCharset"), -1);
  EXPECT_EQ(OvkCharsetCode(nullptr), -1);
  EXPECT_GE(OvkCharsetCode("KoreanKSC"), 0);
  EXPECT_GE(OvkCharsetCode("CP1252"), 0);  // plain iconv names are welcome
  const auto plain = convert({.source_charset = "CP1252", .target_charset = "UTF-8", .input = "\x80"});
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(hex(*plain), "e282ac");
}

TEST(Conversion, OutputNeverPassesTheCapacity) {
  // Four Kanji need 12 bytes of UTF-8; 11 bytes of room is a failure, not a short write.
  const std::string text = kNihonCp932 + kNihonCp932;
  EXPECT_FALSE(convert({.source_charset = "WINDOWS31J", .target_charset = "UTF-8", .input = text, .capacity = 11}).has_value());
  EXPECT_EQ(convert({.source_charset = "WINDOWS31J", .target_charset = "UTF-8", .input = text, .capacity = 12}),
            kNihonUtf8 + kNihonUtf8);
  // The final escape back to ASCII needs room too.
  EXPECT_FALSE(convert({.source_charset = "WINDOWS31J", .target_charset = "ISO-2022-JP", .input = kNihonCp932, .capacity = 8}).has_value());
  EXPECT_FALSE(convert({.source_charset = "ISO-8859-1", .target_charset = "UTF-16", .input = "A", .start_of_output = 1, .capacity = 3}).has_value());
  // A one-byte page's ASCII runs are copied at once, up to the capacity and not past it.
  EXPECT_FALSE(convert({.source_charset = "CP1252", .target_charset = "UTF-8", .input = "abcdef", .capacity = 5}).has_value());
  EXPECT_FALSE(convert({.source_charset = "CP1252", .target_charset = "UTF-8", .input = "abc\xE9", .capacity = 4}).has_value());
  EXPECT_EQ(convert({.source_charset = "CP1252", .target_charset = "UTF-8", .input = "abc\xE9z", .capacity = 6}), "abc\xC3\xA9z");
  // Empty input converts to nothing (or just the mark).
  EXPECT_EQ(convert({.source_charset = "WINDOWS31J", .target_charset = "UTF-8", .input = ""}), std::string());
}

TEST(Conversion, LongUnitsPassThroughInPieces) {
  std::string text;
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    text += kNihonCp932 + "\xff";
    expected += kNihonUtf8 + "?";
  }
  EXPECT_EQ(convert({.source_charset = "WINDOWS31J", .target_charset = "UTF-8", .input = text, .prepare = false}), expected);
}

TEST(Conversion, ThreadsConvertAtTheSameTime) {
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      const char* targets[] = {"UTF-8", "ISO-2022-JP", "EUC-JP", "UTF-16"};
      const auto expected = convert({.source_charset = "WINDOWS31J", .target_charset = targets[t], .input = kNihonCp932});
      for (int i = 0; i < 500; ++i) {
        const auto out = convert({.source_charset = "WINDOWS31J", .target_charset = targets[t], .input = kNihonCp932});
        if (!out || out != expected) ++failures[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(CharsetDefault, NamesHostUtf16ForSelectorTwoAndCodePage932Otherwise) {
  char buffer[33];
  ASSERT_EQ(OvkCharsetDefault(2, buffer, sizeof(buffer)), 0);
  const uint16_t probe = 1;
  EXPECT_STREQ(buffer, *reinterpret_cast<const unsigned char*>(&probe) == 1 ? "UTF-16LE" : "UTF-16BE");
  for (int selector : {0, 1, 3, 99}) {
    ASSERT_EQ(OvkCharsetDefault(selector, buffer, sizeof(buffer)), 0);
    EXPECT_STREQ(buffer, "WINDOWS31J");
  }
  EXPECT_NE(OvkCharsetDefault(3, buffer, 10), 0);
  EXPECT_NE(OvkCharsetDefault(3, nullptr, 33), 0);
  // A code unit staged in host order converts with that name.
  const char16_t unit = u'\u65e5';
  std::string staged(reinterpret_cast<const char*>(&unit), 2);
  ASSERT_EQ(OvkCharsetDefault(2, buffer, sizeof(buffer)), 0);
  EXPECT_EQ(convert({.source_charset = buffer, .target_charset = "WINDOWS31J", .input = staged}), unhex("93fa"));
}

}  // namespace

namespace {

// What iconv itself makes of each byte of a one-byte page, written as UTF-8; '?' for a byte it
// refuses. The runtime decodes these pages through a table of its own and must agree.
std::string iconv_reference(const char* charset, const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", charset);
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << charset;
  std::string out;
  for (char byte : bytes) {
    char in_byte = byte, buffer[8];
    char *in = &in_byte, *at = buffer;
    size_t left = 1, room = sizeof buffer;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &left, &at, &room) == static_cast<size_t>(-1)) out.push_back('?');
    else out.append(buffer, static_cast<size_t>(at - buffer));
  }
  iconv_close(cd);
  return out;
}

}  // namespace

// Every byte of the one-byte drawing pages, as one unit, into UTF-8 and UTF-16 (the two encoders),
// against iconv byte by byte; the Vietnamese and Hebrew pages, whose decoders join a letter and
// its accent or point, keep going through iconv and so compose.
TEST(Conversion, OneBytePagesGiveWhatIconvGivesForEveryByte) {
  std::string all_bytes;
  for (int b = 1; b < 256; ++b) all_bytes.push_back(static_cast<char>(b));
  for (const char* charset : {"CP1252", "CP1251", "CP1253", "CP874", "CP437", "CP866", "ISO-8859-7",
                              "ISO-8859-8", "MACINTOSH"}) {
    SCOPED_TRACE(charset);
    const std::string expected = iconv_reference(charset, all_bytes);
    auto utf8 = convert({.source_charset = charset, .target_charset = "UTF-8", .input = all_bytes, .prepare = false});
    ASSERT_TRUE(utf8.has_value());
    EXPECT_EQ(*utf8, expected);
    auto utf16 = convert({.source_charset = charset, .target_charset = "UTF-16LE", .input = all_bytes, .prepare = false});
    auto back = utf16 ? convert({.source_charset = "UTF-16LE", .target_charset = "UTF-8", .input = *utf16, .prepare = false})
                      : std::nullopt;
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, expected);
  }
  auto composed = convert({.source_charset = "CP1258", .target_charset = "UTF-8", .input = "a\xEC", .prepare = false});
  ASSERT_TRUE(composed.has_value());
  EXPECT_EQ(*composed, "\xC3\xA1");  // a and a combining acute: U+00E1, one character
  composed = convert({.source_charset = "CP1255", .target_charset = "UTF-8", .input = "\xE0\xC8", .prepare = false});
  ASSERT_TRUE(composed.has_value());
  EXPECT_EQ(*composed, "\xEF\xAC\xAF");  // alef and qamats: U+FB2F, one character
}

namespace {

// OvkConvRunPieces over `pieces`: the whole output and where each piece's output ends.
std::optional<std::pair<std::string, std::vector<int32_t>>> convert_pieces(const std::string& from, const std::string& to,
                                                                           const std::vector<std::string>& pieces,
                                                                           uint32_t start_of_output) {
  OvkTargetDesc target{};
  target.start_of_output = start_of_output;
  target.one_a = target.one_b = target.encoding_form = 1;
  OvkSourceDesc source{};
  source.one = 1;
  std::strncpy(source.charset, from.c_str(), sizeof(source.charset) - 1);
  OvkConverter converter{};
  if (OvkConvOpen(&converter, &target, to.c_str()) != 0 || OvkConvSource(&converter, &source, from.c_str()) != 0) {
    OvkConvClose(&converter);
    return std::nullopt;
  }
  std::string input;
  std::vector<int32_t> ends, output_ends(pieces.size());
  for (const std::string& piece : pieces) {
    input += piece;
    ends.push_back(static_cast<int32_t>(input.size()));
  }
  std::string output(6 * input.size() + 22 * pieces.size() + 16, '\0');
  converter.input = input.data();
  converter.input_length = static_cast<int32_t>(input.size());
  converter.output = output.data();
  converter.output_capacity = static_cast<int32_t>(output.size());
  if (OvkConvRunPieces(&converter, ends.data(), static_cast<int32_t>(ends.size()), output_ends.data()) != 0) {
    OvkConvClose(&converter);
    return std::nullopt;
  }
  EXPECT_EQ(converter.impl, nullptr);
  return std::make_pair(output.substr(0, static_cast<size_t>(converter.output_length)), output_ends);
}

}  // namespace

// One converter run over pieces gives each piece what a run of its own gives it: no character
// joins two pieces, a shifting target ends each piece in its initial state, invalid bytes are
// replaced per piece, the byte-order mark belongs to the first piece.
TEST(Conversion, PiecesConvertAsRunsOfTheirOwn) {
  struct Case {
    const char* from;
    const char* to;
    std::vector<std::string> pieces;
  };
  const std::string lead = kNihonCp932.substr(0, 1);
  const Case cases[] = {
      {"CP1252", "UTF-8", {"Caf\xE9", "\r\n", "", "\x80 100", "plain"}},
      {"UTF-8", "UTF-8", {"\xC3", "\xA9", "ok \xE2\x82\xAC", "\xFF"}},        // a character split by pieces stays split
      {"WINDOWS31J", "UTF-8", {kNihonCp932 + lead, lead + "A", kNihonCp932}},  // lead bytes cut by the piece's end
      {"WINDOWS31J", "ISO-2022-JP", {kNihonCp932, "A", kNihonCp932 + "B", ""}},
      {"CP1252", "UTF-16", {"ab", "\xE9", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    for (uint32_t start : {0u, 1u}) {
      std::string expected;
      std::vector<int32_t> expected_ends;
      for (size_t i = 0; i < c.pieces.size(); ++i) {
        ConversionRequest request{.source_charset = c.from, .target_charset = c.to, .input = c.pieces[i]};
        request.prepare = false;
        request.start_of_output = i == 0 ? start : 0;
        request.capacity = 6 * static_cast<int>(c.pieces[i].size()) + 22;
        const auto one = convert(request);
        ASSERT_TRUE(one.has_value());
        expected += *one;
        expected_ends.push_back(static_cast<int32_t>(expected.size()));
      }
      const auto together = convert_pieces(c.from, c.to, c.pieces, start);
      ASSERT_TRUE(together.has_value());
      EXPECT_EQ(hex(together->first), hex(expected));
      EXPECT_EQ(together->second, expected_ends);
    }
  }
}

TEST(Conversion, PiecesMustCoverTheInputInOrder) {
  OvkTargetDesc target{};
  target.one_a = target.one_b = target.encoding_form = 1;
  OvkSourceDesc source{};
  source.one = 1;
  std::strcpy(source.charset, "CP1252");
  const std::string input = "abcdef";
  char output[64];
  int32_t output_ends[3];
  const std::vector<std::vector<int32_t>> bad = {{4, 2, 6}, {2, 4}, {2, 4, 7}, {-1, 6}};
  for (const std::vector<int32_t>& ends : bad) {
    OvkConverter converter{};
    ASSERT_EQ(OvkConvOpen(&converter, &target, "UTF-8"), 0);
    ASSERT_EQ(OvkConvSource(&converter, &source, "CP1252"), 0);
    converter.input = input.data();
    converter.input_length = static_cast<int32_t>(input.size());
    converter.output = output;
    converter.output_capacity = sizeof output;
    EXPECT_NE(OvkConvRunPieces(&converter, ends.data(), static_cast<int32_t>(ends.size()), output_ends), 0);
    OvkConvClose(&converter);
    EXPECT_EQ(converter.impl, nullptr);
  }
}
