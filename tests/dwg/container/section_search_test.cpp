// Finding a section description by its name in a decoded section map.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dwg/container/section_search.h"

namespace {

using vx::dwg::find_section_name;
using vx::dwg::NameSearch;

// Fills the map with 0x01, a byte none of these names contains, then copies each text to its
// offset; each placement must end within the length.
std::vector<uint8_t> map_with(size_t length, std::initializer_list<std::pair<size_t, std::string>> placed) {
  std::vector<uint8_t> map(length, 0x01);
  for (const auto& [at, text] : placed) std::memcpy(map.data() + at, text.data(), text.size());
  return map;
}

// Returns the offset of the chosen match, or -1 when none is taken.
int64_t find(const std::vector<uint8_t>& map, const std::string& name, NameSearch search) {
  return find_section_name(map.data(), map.size(), reinterpret_cast<const uint8_t*>(name.data()), name.size(), search);
}

// In these cases, with kSkipQuoted a match at p beyond 64 is skipped when the byte at p-16+i or
// p-48+i equals name[i]; "D" at 54 is name[2] for p=100 (52+2), but "D" at 52 faces name[0] 'A'.
TEST(FindSectionName, AppliesTheQuotedNameRuleOnlyBeyond64Bytes) {
  const std::string name = "AcDb:Classes";
  struct Case {
    const char* what;
    std::vector<uint8_t> map;
    NameSearch search;
    int64_t expected;
  };
  // A 12-byte name at 88 is not tried in a 100-byte map but is found in 101 bytes, so a start p is
  // tried only while p+12 < length.
  const Case cases[] = {
      {"a match in the first 64 bytes is taken even when quoted", map_with(200, {{20, "AcDb"}, {36, name}}),
       NameSearch::kSkipQuoted, 36},
      {"a clean match beyond 64 bytes is taken", map_with(200, {{100, name}}), NameSearch::kSkipQuoted, 100},
      {"a match with the name's bytes 16 before is skipped for a later one",
       map_with(300, {{84, "Ac"}, {100, name}, {200, name}}), NameSearch::kSkipQuoted, 200},
      {"a match with one of the name's bytes 48 before (same place) is skipped",
       map_with(300, {{54, "D"}, {100, name}, {200, name}}), NameSearch::kSkipQuoted, 200},
      {"a name byte elsewhere before the match does not count", map_with(300, {{52, "D"}, {100, name}}),
       NameSearch::kSkipQuoted, 100},
      {"the older readers take the first full match", map_with(300, {{84, "Ac"}, {100, name}, {200, name}}),
       NameSearch::kFirstMatch, 100},
      {"a name at the very last start offset is not tried", map_with(100, {{100 - 12, name}}),
       NameSearch::kFirstMatch, -1},
      {"one byte before the end is tried", map_with(101, {{100 - 12, name}}), NameSearch::kFirstMatch, 88},
      {"no match gives -1", map_with(300, {{100, "AcDb:Handles"}}), NameSearch::kSkipQuoted, -1},
      {"a map not longer than the name gives -1", map_with(12, {{0, name}}), NameSearch::kFirstMatch, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(find(c.map, name, c.search), c.expected) << c.what;
}

TEST(FindSectionName, Utf16NamesAreNotSkippedForTheZerosBeforeThem) {
  // A 2007 description: zero-filled numbers right before the UTF-16 name.
  std::string name;
  for (char ch : std::string("AcDb:Handles")) name += {ch, '\0'};
  // The zero fill matches the name's zero high bytes 16 and 48 before 160, yet that match is still
  // taken.
  std::vector<uint8_t> map(400, 0);
  std::memcpy(map.data() + 160, name.data(), name.size());
  EXPECT_EQ(find(map, name, NameSearch::kSkipQuoted), 160);
  // The character bytes still count.
  map[160 - 16] = 'A';
  // 'A' now sits at 144 (160-16), matching the name's first byte, so the copy at 300 is the one
  // found.
  std::memcpy(map.data() + 300, name.data(), name.size());
  EXPECT_EQ(find(map, name, NameSearch::kSkipQuoted), 300);
}

}  // namespace
