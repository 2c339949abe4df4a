// The pre-R13 layout: versions and header, every table, the common head of entity records with its
// optional fields, entity lists with jumps, and damaged or cut files.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "dwg/r12/r12_header.h"
#include "dwg/r12/r12_tables.h"
#include "tests/dwg/r12/r12_fixtures.h"

namespace {

using namespace vx::test;
using namespace vx::dwg::r12;

// Copies entry names in table order, so a whole table can be compared with one expectation.
std::vector<std::string> names(const std::vector<TableEntry>& entries) {
  std::vector<std::string> out;
  for (const TableEntry& e : entries) out.emplace_back(e.name);
  return out;
}

// One layer "0" and one text "HELLO" at (1, 2). The head is a parameter so tests can vary the
// optional head fields of that single record.
Bytes one_text(const std::string& version, const R12Head& head = {}) {
  R12Drawing d(version);
  d.add_layer("0");
  d.model(d.text(head, 1, 2, "HELLO"));
  return d.build();
}

TEST(R12Header, EveryVersionOfTheLayoutIsRead) {
  for (const char* version :
       {"AC1.2", "AC1.40", "AC1.50", "AC2.10", "AC2.21", "AC2.22", "AC1001", "AC1002", "AC1003", "AC1004", "AC1006",
        "AC1009"}) {
    SCOPED_TRACE(version);
    // Each listed version must read with code 0 and yield exactly the one text.
    const R12Result r = read_r12(one_text(version));
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.texts, std::vector<std::string>{"HELLO"});
  }
  // The R13 marker and the two unknown markers must be rejected as unsupported versions rather
  // than read as damaged.
  for (const char* version : {"AC1012", "AC1.1", "AC1010"}) {
    SCOPED_TRACE(version);
    EXPECT_EQ(read_r12(one_text(version)).code, OVK_ERR_UNSUPPORTED_VERSION);
  }
}

TEST(R12Header, SectionPointersCodePageAndDates) {
  R12Drawing d("AC1009");
  // Page 38 is written into the header and must come back unchanged in h.code_page.
  d.code_page = 38;
  d.model(d.text({}, 0, 0, "A"));
  d.add_block("B");
  d.blocks(d.block_begin({}, 0, 0, "B"));
  d.blocks(d.block_end());
  d.extra(d.text({}, 0, 0, "E"));
  const Bytes file = d.build();
  Header h;
  ASSERT_TRUE(read_header(file, h).ok());
  EXPECT_EQ(h.version->text, "AC1009");
  EXPECT_EQ(h.entities.start, d.model_start());
  EXPECT_EQ(h.entities.size, d.model_size());
  EXPECT_EQ(h.blocks.size, d.blocks_size());
  // The extra section is written last, so its end must be the file's end.
  EXPECT_EQ(h.extra.start + h.extra.size, file.size());
  EXPECT_EQ(h.code_page, 38);
  ASSERT_TRUE(h.has_dates);
  EXPECT_EQ(h.dates[0], 2459714u);
  EXPECT_EQ(h.dates[5], 7200000u);

  // The first releases have no dates; R10 has no code page.
  ASSERT_TRUE(read_header(one_text("AC2.10"), h).ok());
  EXPECT_FALSE(h.has_dates);
  ASSERT_TRUE(read_header(one_text("AC1006"), h).ok());
  EXPECT_TRUE(h.has_dates);
  EXPECT_EQ(h.code_page, 0);
}

TEST(R12Header, SectionsOutsideTheFileAreDamage) {
  const Bytes good = one_text("AC1009");
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  };
  // The offsets follow the case names: 0x14 holds the entity start, 0x18 its end, 0x20 the blocks
  // and 0x28 the extra section. Each value puts a section outside the file, inside the file
  // header, or ends it before it starts.
  const Case cases[] = {
      {"entities end before start", 0x18, 0x10},
      {"entities end past the file", 0x18, 0x7FFFFFFF},
      {"entities start inside the file header", 0x14, 0x20},
      {"blocks past the file", 0x20, 0x40FFFFFF},
      {"extra larger than the file", 0x28, 0x80FFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = good;
    // Little-endian 32-bit write, the same as set32 in the first-release tests.
    for (int i = 0; i < 4; ++i) file[c.at + static_cast<size_t>(i)] = static_cast<uint8_t>(c.value >> (8 * i));
    Header h;
    EXPECT_EQ(read_header(file, h).code(), OVK_ERR_INVALID_DRAWING);
  }
}

TEST(R12Tables, EveryTableOfEachRelease) {
  struct Case {
    const char* version;
    int tables;
  };
  // Table counts per release: AC1009 has 10, AC1006 has 7, AC1004 and AC2.10 have 5. Tables 0 and
  // 1 are filled by add_block and add_layer, so the inner loop starts at 2.
  for (const Case& c : {Case{"AC1009", 10}, Case{"AC1006", 7}, Case{"AC1004", 5}, Case{"AC2.10", 5}}) {
    SCOPED_TRACE(c.version);
    R12Drawing d(c.version);
    d.add_block("DOOR", 0x02);
    d.add_block("*D1", 0x01);
    d.add_layer("0");
    // "WALLS" gets the frozen flag and colour -3, both checked on entries[1] below.
    d.add_layer("WALLS", 0x01, -3);
    for (int t = 2; t < c.tables; ++t) {
      d.add_entry(t, "ENTRY" + std::to_string(t), 0x40);
      d.add_entry(t, "SECOND" + std::to_string(t));
    }
    const Bytes file = d.build();
    Header h;
    ASSERT_TRUE(read_header(file, h).ok());
    std::vector<TableEntry> entries;
    ASSERT_TRUE(read_table(file, h, kBlockTable, entries).ok());
    EXPECT_EQ(names(entries), (std::vector<std::string>{"DOOR", "*D1"}));
    EXPECT_EQ(entries[1].flags & kBlockAnonymous, kBlockAnonymous);
    EXPECT_EQ(entries[0].address, 0x40000000u);
    ASSERT_TRUE(read_table(file, h, kLayerTable, entries).ok());
    EXPECT_EQ(names(entries), (std::vector<std::string>{"0", "WALLS"}));
    EXPECT_EQ(entries[1].flags & kLayerFrozen, kLayerFrozen);
    EXPECT_EQ(entries[1].color, -3);
    // Every kind is read even past the release's count. Those tables must read successfully with
    // no entries rather than fail.
    for (int t = 2; t < kTableKinds; ++t) {
      SCOPED_TRACE(t);
      ASSERT_TRUE(read_table(file, h, static_cast<TableKind>(t), entries).ok());
      if (t < c.tables) {
        EXPECT_EQ(names(entries), (std::vector<std::string>{"ENTRY" + std::to_string(t), "SECOND" + std::to_string(t)}));
        EXPECT_EQ(entries[0].flags, 0x40);
      } else {
        EXPECT_TRUE(entries.empty());
      }
    }
  }
}

TEST(R12Tables, EntriesTooShortOrOutsideTheFileAreDamage) {
  R12Drawing d("AC1009");
  d.add_layer("0");
  d.add_layer("1");
  const Bytes good = d.build();
  Header h;
  ASSERT_TRUE(read_header(good, h).ok());
  std::vector<TableEntry> entries;
  {
    Bytes file = good;
    // Together with 0x37, this is the little-endian layer entry size.
    file[0x36] = 30;  // layer entries of 30 bytes cannot hold flag, name and colour
    file[0x37] = 0;
    // The header still parses, because the entry size and count are checked only when the table
    // itself is read.
    ASSERT_TRUE(read_header(file, h).ok());
    EXPECT_EQ(read_table(file, h, kLayerTable, entries).code(), OVK_ERR_INVALID_DRAWING);
  }
  {
    Bytes file = good;
    file[0x38] = 0xFF;  // 65535 entries run past the end
    file[0x39] = 0xFF;
    ASSERT_TRUE(read_header(file, h).ok());
    EXPECT_EQ(read_table(file, h, kLayerTable, entries).code(), OVK_ERR_INVALID_DRAWING);
    // The whole read fails too, since extraction reads the layer table.
    EXPECT_EQ(read_r12(file).code, OVK_ERR_INVALID_DRAWING);
  }
}

// Each optional field of the common head, alone and together, in R11 and in the older layout.
TEST(R12EntityHead, OptionalFieldsAnnouncedByTheFlags) {
  struct Case {
    const char* what;
    R12Head head;
  };
  R12Head all;
  all.color = 3;
  all.linetype = 2;
  all.flat = true;
  all.elevation = 5;
  all.thickness = true;
  all.handle = "\x01\x2A";
  // Built with an explicit length of 5 because the data starts with a zero byte, which would end a
  // plain string literal.
  all.eed = std::string("\x00\x05\x01\x02\x03", 5);
  all.viewport = true;
  R12Head eed_first = all;
  eed_first.eed_after_extra_flags = true;
  R12Head color, linetype, flat, thickness, handle, viewport;
  color.color = 1;
  linetype.linetype = 300;
  flat.flat = true;
  flat.elevation = 2.5;
  thickness.thickness = true;
  handle.handle = "\x0F\x10\x11";
  viewport.viewport = true;
  const Case cases[] = {{"colour", color},       {"linetype", linetype},  {"elevation", flat},
                        {"thickness", thickness}, {"handle", handle},     {"viewport", viewport},
                        {"all of them", all},     {"extended data after the extra flags", eed_first}};
  for (const char* version : {"AC1009", "AC1006", "AC2.10"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(version) + ": " + c.what);
      // Viewport and extended data exist only from R11 on, so those heads are tested only with
      // AC1009.
      if (std::string(version) != "AC1009" && (c.head.viewport || !c.head.eed.empty())) continue;  // R11 on
      R12Head h = c.head;
      // Older versions take no linetype index above 255, so the case with 300 is written with 7
      // there instead.
      if (std::string(version) != "AC1009" && h.linetype > 255) h.linetype = 7;
      const R12Result r = read_r12(one_text(version, h));
      EXPECT_EQ(r.code, 0);
      EXPECT_EQ(r.texts, std::vector<std::string>{"HELLO"});
    }
  }
}

// A jump sends the list into the extra section and a second jump brings it back, so "APPENDED" is
// read before "AFTER". The erased text, line and point add nothing.
TEST(R12Lists, JumpsErasedEntitiesAndOtherKinds) {
  R12Drawing d("AC1009");
  d.add_layer("0");
  R12Head erased;
  erased.erased = true;
  d.model(d.line({}, 0, 0, 1, 1));
  d.model(d.text(erased, 0, 9, "ERASED"));
  d.model(d.point({}, 5, 5));
  // The list goes on in the extra section and comes back after the jump.
  d.model(d.jump(R12Drawing::kInExtra));
  // This is an offset inside the model run. Adding model_start turns it into the file address that
  // the return jump needs.
  const uint32_t back = d.model_size();
  d.model(d.text({}, 0, 1, "AFTER"));
  d.extra(d.text({}, 0, 3, "APPENDED"));
  Bytes file;
  {
    // The return jump is added to a copy, so d stays unchanged.
    R12Drawing probe = d;
    probe.extra(probe.jump(probe.model_start() + back));
    file = probe.build();
  }
  const R12Result r = read_r12(file);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.texts, (std::vector<std::string>{"APPENDED", "AFTER"}));
}

TEST(R12Lists, DamagedListsEndWithACode) {
  R12Drawing d("AC1009");
  d.add_layer("0");
  d.model(d.text({}, 0, 0, "A"));
  const uint32_t loop_at = d.model_size();
  {
    R12Drawing looping = d;
    // A jump to its own address must end with INVALID_DRAWING instead of looping forever.
    looping.model(looping.jump(looping.model_start() + loop_at));  // a jump to itself
    EXPECT_EQ(read_r12(looping.build()).code, OVK_ERR_INVALID_DRAWING);
  }
  {
    R12Drawing nowhere = d;
    nowhere.model(nowhere.jump(0x10));  // into the file header
    EXPECT_EQ(read_r12(nowhere.build()).code, OVK_ERR_INVALID_DRAWING);
  }
  {
    Bytes file = d.build();
    // Bytes +2 and +3 of the first record hold its 16-bit length; 3 is smaller than the head.
    file[d.model_start() + 2] = 3;  // a record shorter than its head
    file[d.model_start() + 3] = 0;
    EXPECT_EQ(read_r12(file).code, OVK_ERR_INVALID_DRAWING);
    // Only the low byte changes, giving a length of 0xF0 = 240, more than the model section holds.
    file[d.model_start() + 2] = 0xF0;  // a record longer than its section
    EXPECT_EQ(read_r12(file).code, OVK_ERR_INVALID_DRAWING);
  }
  {
    // A text whose length runs past its record is passed over; the list goes on.
    R12Drawing d2("AC1009");
    d2.add_layer("0");
    d2.model(d2.text({}, 0, 0, "CUT"));
    d2.model(d2.text({}, 0, -1, "NEXT"));
    Bytes file = d2.build();
    // The patched byte makes "CUT" claim 200 bytes. Only that text is dropped; the code stays 0
    // and "NEXT" still reads.
    file[d2.model_start() + 8 + 24] = 200;
    const R12Result r = read_r12(file);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.texts, std::vector<std::string>{"NEXT"});
  }
}

// A drawing cut at every length: the full file reads, every shorter one ends with a clear code.
TEST(R12Damage, CutAtEveryLength) {
  for (const char* version : {"AC1009", "AC1006", "AC2.10"}) {
    SCOPED_TRACE(version);
    R12Drawing d(version);
    d.add_layer("0");
    const uint16_t block = d.add_block("TAG");
    d.blocks(d.block_begin({}, 0, 0, "TAG"));
    d.blocks(d.text({}, 1, 1, "INNER"));
    d.blocks(d.block_end());
    R12Head with_attributes;
    // The followers flag 0x80 makes the insert own the attribute records after it, up to the
    // seqend.
    with_attributes.followers = 0x80;
    d.model(d.insert(with_attributes, block, 10, 10));
    d.model(d.attrib({}, 10, 9, "VALUE", "T"));
    d.model(d.seqend());
    d.model(d.jump(R12Drawing::kInExtra));
    d.extra(d.text({}, 0, 0, "LAST"));
    const Bytes file = d.build();
    const R12Output whole = extract_r12_utf8(file);
    ASSERT_EQ(whole.code, 0);
    EXPECT_EQ(whole.text, "INNER\nVALUE\nLAST\n");
    // Every proper prefix, from 0 bytes to one short of the full file, must fail with one of the
    // two codes, never succeed or crash.
    for (size_t n = 0; n < file.size(); ++n) {
      const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
      const int code = extract_r12_utf8(cut).code;
      ASSERT_TRUE(code == OVK_ERR_CANT_READ || code == OVK_ERR_INVALID_DRAWING) << "length " << n << " code " << code;
    }
  }
}

}  // namespace
