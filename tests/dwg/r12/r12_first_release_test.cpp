// The first releases ("AC1.2", "AC1.40"): the header and the entity run it names, records of every
// kind without a stored length, temporary records, block definitions among the model entities placed
// by name, and damaged or cut files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text_items.h"
#include "dwg/r12/r12_header.h"
#include "dwg/r12/r12_tables.h"
#include "tests/dwg/r12/r12_fixtures.h"

namespace {

using namespace vx::test;
using namespace vx::dwg::r12;
using Texts = std::vector<std::string>;

void set32(Bytes& file, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

class FirstRelease : public ::testing::TestWithParam<const char*> {
 protected:
  R12Drawing d{GetParam()};
  size_t header_end() const { return d.model_start(); }
};

TEST_P(FirstRelease, EveryKindAndABlockPlacedByName) {
  const Bytes file = first_release_every_kind(GetParam());
  const R12Result r = read_r12(file);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.texts, (Texts{"TITLE", "IN DOOR", "NOTE"}));
  const std::string text = std::to_string(OVK_ITEM_TEXT) + " ";
  EXPECT_EQ(r.facts, (Texts{text, text + "DOOR", text}));
  EXPECT_EQ(extract_r12_utf8(file).text, "TITLE\nIN DOOR\nNOTE\n");
}

TEST_P(FirstRelease, TheHeaderNamesOneEntityRun) {
  d.model(d.text({}, 0, 0, "A"));
  const uint16_t b = d.add_block("B");
  d.blocks(d.block_begin({}, 0, 0, "B"));
  d.blocks(d.block_end());
  const Bytes file = d.build();
  Header h;
  ASSERT_TRUE(read_header(file, h).ok());
  EXPECT_EQ(h.version->release, Release::r1x);
  EXPECT_EQ(h.entities.start, header_end());
  EXPECT_EQ(h.entities.start + h.entities.size, file.size());
  EXPECT_EQ(h.blocks.start, h.entities.start);
  EXPECT_EQ(h.blocks.size, h.entities.size);
  EXPECT_EQ(h.extra.size, 0u);
  EXPECT_EQ(h.code_page, 0);
  EXPECT_FALSE(h.has_dates);
  std::vector<TableEntry> entries;
  ASSERT_TRUE(read_table(file, h, kBlockTable, entries).ok());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[b].name, "B");
  EXPECT_EQ(entries[b].address, d.model_size() - 4 - (2 + 1 + 16) - 4);  // the BLOCK record, in the run
  for (TableKind kind : {kLayerTable, kStyleTable, kViewTable}) {
    ASSERT_TRUE(read_table(file, h, kind, entries).ok());
    EXPECT_TRUE(entries.empty());
  }
  // Bytes after the end the header names (padding of an old transfer) are not read.
  Bytes padded = file;
  padded.insert(padded.end(), 128, 0x1A);
  EXPECT_EQ(read_r12(padded).texts, Texts{"A"});
}

TEST_P(FirstRelease, BlocksAreFoundByName) {
  const uint16_t late = d.add_block("LATE");
  d.model(d.insert({}, late, 0, 40));  // placed before its definition
  d.blocks(d.block_begin({}, 0, 0, "LATE"));
  d.blocks(d.text({}, 0, 0, "DEFINED LATER"));
  d.blocks(d.block_end());
  // A name defined twice: the last definition is the block.
  d.add_block("TWICE");
  d.blocks(d.block_begin({}, 0, 0, "TWICE"));
  d.blocks(d.text({}, 0, 0, "OLD"));
  d.blocks(d.block_end());
  const uint16_t twice = d.add_block("TWICE");
  d.blocks(d.block_begin({}, 0, 0, "TWICE"));
  d.blocks(d.text({}, 0, 0, "NEW"));
  d.blocks(d.block_end());
  d.model(d.insert({}, twice, 0, 30));
  // A block that places itself is followed once.
  const uint16_t self = d.add_block("SELF");
  d.blocks(d.block_begin({}, 0, 0, "SELF"));
  d.blocks(d.insert({}, self, 0, 5));
  d.blocks(d.text({}, 0, 0, "ONCE"));
  d.blocks(d.block_end());
  d.model(d.insert({}, self, 0, 20));
  // A name no definition has places nothing.
  d.model(d.insert({}, d.add_block("MISSING"), 0, 10));
  d.model(d.text({}, 0, 0, "MODEL"));
  const R12Result r = read_r12(d.build());
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.texts, (Texts{"DEFINED LATER", "NEW", "ONCE", "MODEL"}));
}

TEST_P(FirstRelease, DamagedHeadersAndRecordsAreInvalidDrawings) {
  d.model(d.text({}, 0, 0, "FIRST"));
  d.model(d.text({}, 0, -1, "SECOND"));
  const Bytes good = d.build();
  const size_t first = header_end();
  struct Case {
    const char* what;
    size_t at;
    int bytes;  // 1 or 4
    uint32_t value;
  };
  const Case cases[] = {
      {"end past the file", 0x24, 4, static_cast<uint32_t>(good.size() + 1)},
      {"end inside the header", 0x24, 4, static_cast<uint32_t>(first - 1)},
      {"end far away", 0x24, 4, 0xFFFFFFFF},
      {"a kind these releases do not have", first, 1, 15},
      {"a jump, which these releases do not have", first, 1, 18},
      {"the most negative kind", first, 1, 0x80},
      {"a text longer than the run", first + 4 + 32, 1, 0xF0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = good;
    if (c.bytes == 4) set32(file, c.at, c.value);
    else file[c.at] = static_cast<uint8_t>(c.value);
    EXPECT_EQ(read_r12(file).code, OVK_ERR_INVALID_DRAWING);
    EXPECT_EQ(extract_r12_utf8(file).code, OVK_ERR_INVALID_DRAWING);
  }
}

// Cut at every length: the header then names an end past the file. With the end moved to the cut
// as well (a writer that stopped early), the run ends at a record boundary or inside a record.
TEST_P(FirstRelease, CutAtEveryLength) {
  const Bytes file = first_release_every_kind(GetParam());
  ASSERT_EQ(extract_r12_utf8(file).code, 0);
  for (size_t n = 0; n < file.size(); ++n) {
    Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    const int code = extract_r12_utf8(cut).code;
    ASSERT_TRUE(code == OVK_ERR_CANT_READ || code == OVK_ERR_INVALID_DRAWING) << "length " << n << " code " << code;
    if (n < header_end()) continue;
    set32(cut, 0x24, static_cast<uint32_t>(n));
    const int ended = extract_r12_utf8(cut).code;
    ASSERT_TRUE(ended == OVK_OK || ended == OVK_ERR_NO_TEXT || ended == OVK_ERR_INVALID_DRAWING)
        << "length " << n << " code " << ended;
  }
}

INSTANTIATE_TEST_SUITE_P(Releases, FirstRelease, ::testing::Values("AC1.2", "AC1.40"));

}  // namespace
