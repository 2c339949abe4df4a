// The output rules of the console program: one line-end convention and a final line end on the
// output's code units, whatever pieces the text arrives in; dates and durations in ISO 8601; the
// property fields of every reader in one set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/cli/line_ends.h"
#include "app/cli/properties_output.h"
#include "app/cli/sha256.h"
#include "common/property_slots.h"
#include "engine/document_properties.hpp"

namespace vx::cli {
namespace {

std::string Utf16(const std::string& ascii, bool big_endian) {
  std::string out;
  for (char c : ascii) {
    out += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
  }
  return out;
}

TEST(CliOutput, LineEndsOnCodeUnitsAcrossPieces) {
  struct Case {
    UnitForm form;
    bool crlf;
    std::vector<std::string> pieces;
    std::string expected;
  };
  const std::string bom_le("\xFF\xFE", 2);
  const Case cases[] = {
      {{1, false}, false, {"a\r\nb"}, "a\nb\n"},
      {{1, false}, false, {"a\r", "\nb\n"}, "a\nb\n"},  // CR LF cut between pieces
      {{1, false}, true, {"a\nb\r\nc"}, "a\r\nb\r\nc\r\n"},
      {{1, false}, false, {"a\rb"}, "a\rb\n"},  // a CR of its own stays
      {{1, false}, false, {""}, ""},            // no text, no line end
      {{1, false}, false, {"a\n", "b"}, "a\nb\n"},     // pieces without CR pass as they are
      {{1, false}, false, {"a\nb\n", ""}, "a\nb\n"},  // a text that ends its last line gets no other
      {{2, false}, false, {bom_le + Utf16("a\r\nb", false)}, bom_le + Utf16("a\nb\n", false)},
      {{2, false}, false, {bom_le}, bom_le},  // a byte-order mark alone is no text
      {{2, true}, true, {Utf16("a", true).substr(0, 1), Utf16("a", true).substr(1) + Utf16("\nb", true)},
       Utf16("a\r\nb\r\n", true)},  // a unit cut between pieces
      {{4, false}, false, {std::string("a\0\0\0\r\0\0\0\n\0\0\0", 12)}, std::string("a\0\0\0\n\0\0\0", 8)},
      // A line feed unit whose bytes differ from "\n" in the other order is not a line end.
      {{2, false}, false, {std::string("\0\n", 2)}, std::string("\0\n\n\0", 4)},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    LineEnds ends(c.form, c.crlf);
    std::string out;
    for (const std::string& p : c.pieces) ends.put(p.data(), p.size(), out);
    ends.finish(out);
    EXPECT_EQ(out, c.expected);
  }
  EXPECT_EQ(UnitFormOf("utf-16le", true).size, 2u);
  EXPECT_FALSE(UnitFormOf("UTF-16LE", true).big_endian);
  EXPECT_TRUE(UnitFormOf("UTF-16BE", false).big_endian);
  EXPECT_EQ(UnitFormOf("ISO-10646-UCS-4", false).size, 4u);
  EXPECT_EQ(UnitFormOf("Shift_JIS", true).size, 1u);
}

TEST(CliOutput, DatesAndDurationsInIso8601) {
  const std::pair<const char*, const char*> dates[] = {
      {"02/21/2022 11:23:03", "2022-02-21T11:23:03"},
      {"2022/02/21 11:23:03", "2022-02-21T11:23:03"},
      {"2022-2-21 10:23:3 ", "2022-02-21T10:23:03"},  // DWG dates are shown as stored
      {"2021-12-31 24:0:0 ", "2022-01-01T00:00:00"},  // on over the turn of the year
      {"", ""},
      {"13 months 2 days", ""},
  };
  for (const auto& [shown, iso] : dates) EXPECT_EQ(vx::iso_date(shown), iso) << shown;
  const std::pair<const char*, const char*> durations[] = {
      {"9 hours 39 minutes ", "PT9H39M"},
      {"9 hours,39 minutes", "PT9H39M"},
      {"1 days 2 hours 3 minutes 4 seconds", "P1DT2H3M4S"},
      {"0 minutes", "PT0S"},
      {"", ""},
      {"3 fortnights", ""},
  };
  for (const auto& [shown, iso] : durations) EXPECT_EQ(vx::iso_duration(shown), iso) << shown;
}

TEST(CliOutput, RevisionCustomPropertiesAndLastSavedByOfEveryReader) {
  struct Case {
    const char* what;
    void (*fill)(PropertyRecord&);
    const char* saved_by;
  };
  const Case cases[] = {
      {"DXF", [](PropertyRecord& r) { std::strcpy(r.last_saved_by, "dxf"); }, "dxf"},
      {"DWG 2004 on", [](PropertyRecord& r) { std::strcpy(r.manager, "summary"); }, "summary"},
      {"DWG 2000", [](PropertyRecord& r) { std::strcpy(r.text_11304, "r2000"); }, "r2000"},
  };
  for (const Case& c : cases) {
    PropertyRecord record{};
    c.fill(record);
    std::strcpy(record.revision, "7");
    CustomPropertySlots slots(record);
    slots.add("Client", "ACME\nWest", true);
    slots.add("Job", "", true);
    const std::string lines = PropertyLines("a.dwg", record);
    EXPECT_NE(lines.find(std::string("\nlast_saved_by: ") + c.saved_by + "\nrevision: 7\n"), std::string::npos)
        << c.what << "\n" << lines;
    EXPECT_NE(lines.find("editing_time: \ncustom: Client = ACME\\nWest\ncustom: Job = \n"), std::string::npos)
        << c.what << "\n" << lines;
    const std::string json = PropertiesJson(record);
    EXPECT_NE(json.find("\"revision\": \"7\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"custom\": {\"Client\": \"ACME\\nWest\", \"Job\": \"\"}}"), std::string::npos) << json;
  }
}

TEST(CliOutput, Sha256OfTheStandardsExamplesInPiecesOfAnySize) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 56 bytes: the length needs a block of its own
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [message, digest] : cases) {
    for (size_t piece : {size_t{1}, size_t{63}, size_t{64}, size_t{1000}}) {
      if (message.size() > 1000 && piece == 1) continue;
      Sha256 sha;
      for (size_t at = 0; at < message.size(); at += piece) sha.add(message.data() + at, std::min(piece, message.size() - at));
      EXPECT_EQ(sha.hex(), digest) << message.size() << " bytes in pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace vx::cli
