// R13/R14 drawings made by the fixture writer, through the OvkDwg14 variant of the call flow: the
// file layout and object map, the R13/R14 object framing and handle walks, and what the one object
// layer makes of them (the rules themselves are pinned for every version in object_layer_test).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/contract.h"
#include "dwg/base/file_locators.h"
#include "dwg/base/source.h"
#include "dwg/driver.h"
#include "dwg/r14/r14_variant.h"
#include "tests/support/dwg_r14_writer.h"

namespace {

using vx::dwg::MemorySource;
using namespace vx::test;

constexpr uint32_t kLayer = 0x10;
constexpr uint32_t kFrozenLayer = 0x11;

struct Result {
  int code = 0;
  std::vector<std::string> texts;
};

int collect(void* context, const void* data, size_t length) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), length);
  return 0;
}

// The texts a source gives through the plug-in's stream path, one per separator.
Result run_source(vx::dwg::Source& source, uint32_t flags = 0) {
  constexpr char kSeparator = '\x1F';
  ExtractOptions options{};
  std::strcpy(options.target_charset, "UTF-8");
  options.flags = flags | OVK_FLAG_SEPARATOR;
  options.separator = kSeparator;
  SourceInfo info{};
  info.language_code = OVK_LANG_WESTERN;
  std::string out;
  OvkOutStream stream{collect, &out};
  Result r;
  r.code = vx::dwg::extract_to_stream(vx::dwg::r14::kOvkDwg14Variant, source, &stream, &options, &info, nullptr, nullptr);
  if (r.code == OVK_ERR_NO_TEXT) r.code = 0;
  size_t start = 0;
  for (size_t end; (end = out.find(kSeparator, start)) != std::string::npos; start = end + 1)
    r.texts.push_back(out.substr(start, end - start));
  return r;
}

Result run(const std::vector<uint8_t>& file, uint32_t flags = 0) {
  MemorySource source(file.data(), file.size());
  return run_source(source, flags);
}

R14Text text_at(uint32_t handle, double x, double y, const std::string& s, uint32_t layer = kLayer) {
  R14Text t;
  t.head.handle = handle;
  t.x = x;
  t.y = y;
  t.text = s;
  t.handles = {{3, 0}, {5, layer}};
  return t;
}

// A model-space text owned by a block: entity mode 0, the block as owner.
R14Text block_text(uint32_t handle, uint32_t block, double x, double y, const std::string& s,
                   uint32_t layer = kLayer) {
  R14Text t = text_at(handle, x, y, s, layer);
  t.head.entity_mode = kR14Owned;
  t.handles = {{4, block}, {3, 0}, {5, layer}};
  return t;
}

void add_layers(R14FileWriter& w) {
  w.add_object(kLayer, r14_layer(kLayer, "0", false));
  w.add_object(kFrozenLayer, r14_layer(kFrozenLayer, "FROZEN", true));
}

R14Insert insert_of(uint32_t handle, uint32_t block, double x, double y, double sx = 1, double sy = 1) {
  R14Insert i;
  i.head.handle = handle;
  i.x = x;
  i.y = y;
  i.sx = sx;
  i.sy = sy;
  i.handles = {{3, 0}, {5, kLayer}, {5, block}};
  return i;
}

// A named block: header, BLOCK, members, ENDBLK.
struct BlockDef {
  uint32_t header, block, endblk;
  double bx = 0, by = 0;
};

void add_block(R14FileWriter& w, const BlockDef& d, const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& members,
               uint32_t first, uint32_t last, const std::string& name = "PART") {
  R14BlockHeader h;
  h.handle = d.header;
  h.name = name + std::string(1, '\0');
  h.anonymous = name.starts_with("*");
  h.bx = d.bx;
  h.by = d.by;
  h.block_entity = d.block;
  h.endblk_entity = d.endblk;
  h.first_entity = first;
  h.last_entity = last;
  w.add_object(d.header, r14_block_header(h));
  w.add_object(d.block, r14_block_boundary(4, d.block));
  for (const auto& [handle, body] : members) w.add_object(handle, body);
  w.add_object(d.endblk, r14_block_boundary(5, d.endblk));
}

TEST(R14Reader, ReadsEveryMapEntryTheLastIncluded) {
  // A map with a single entry: the text it names is read (the last entry is decoded too).
  R14FileWriter w;
  w.add_object(0x20, r14_text(text_at(0x20, 0, 0, "only")));
  Result r = run(w.build());
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.texts, (std::vector<std::string>{"only"}));
}

TEST(R14Reader, MapLayoutsGiveTheSameTexts) {
  struct Case {
    const char* name;
    size_t pairs_per_section;
    size_t gap;
  };
  const Case cases[] = {
      {"one section, objects back to back", 1000, 0},
      {"a section per pair (handles and offsets restart)", 1, 0},
      {"gaps between objects (reached by position)", 2, 37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    R14FileWriter w;
    w.set_pairs_per_section(c.pairs_per_section);
    w.set_object_gap(c.gap);
    add_layers(w);
    // Handles far apart need multi-byte handle offsets in the map.
    w.add_object(0x30, r14_text(text_at(0x30, 0, 30, "first")));
    w.add_object(0x1234, r14_text(text_at(0x1234, 0, 20, "second")));
    w.add_object(0x3FFFF, r14_text(text_at(0x3FFFF, 0, 10, "third")));
    Result r = run(w.build());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.texts, (std::vector<std::string>{"first", "second", "third"}));
  }
}

// A source that is not in memory (as a file is not) and counts what is asked of it.
class CountingSource final : public vx::dwg::Source {
 public:
  explicit CountingSource(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }
  size_t read_at(int64_t offset, void* buffer, size_t count) override {
    ++reads;
    if (cut_after_reads > 0 && reads > cut_after_reads) return 0;
    if (offset < 0 || static_cast<size_t>(offset) >= bytes_.size()) return 0;
    const size_t n = std::min(count, bytes_.size() - static_cast<size_t>(offset));
    std::memcpy(buffer, bytes_.data() + offset, n);
    bytes_read += n;
    return n;
  }
  int reads = 0;
  size_t bytes_read = 0;
  int cut_after_reads = 0;  // reads after this many find nothing (0: never), as of a file cut short

 private:
  const std::vector<uint8_t>& bytes_;
};

TEST(R14Reader, ReadsTheFileOnceHoweverManyObjectsItHolds) {
  // Objects spread over several map sections, with gaps between them: still a read for each part of
  // the file, each byte about once.
  R14FileWriter w;
  w.set_pairs_per_section(7);
  w.set_object_gap(13);
  add_layers(w);
  std::vector<std::string> expected;
  for (uint32_t i = 0; i < 200; ++i) {
    expected.push_back("text " + std::to_string(i));
    w.add_object(0x100 + i, r14_text(text_at(0x100 + i, 0, 1000.0 - i, expected.back())));
  }
  const std::vector<uint8_t> file = w.build();
  CountingSource source(file);
  Result r = run_source(source);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.texts, expected);
  // The version and code page from the first bytes, then the locators, the map and the objects (one
  // window: they are fewer than its 256 KiB; the drawing has no class section).
  EXPECT_EQ(source.reads, 4);
  EXPECT_LE(source.bytes_read, file.size() + 0x15 + vx::dwg::kFileLocatorBytes);
}

TEST(R14Reader, ObjectsReadThroughTheWindowAsFromMemory) {
  // The objects of a file are read through a window that moves on through it; a map that goes back
  // and forth in the file has the file read whole instead. Either way the texts are those read
  // from the same bytes in memory, and the file is read a bounded number of times.
  struct Case {
    const char* name;
    bool descending;    // handles added in descending order: the map runs back through the file
    size_t gap;         // bytes between objects
    int most_reads;     // besides the one of the version and code page
  };
  const Case cases[] = {
      {"one window", false, 13, 3},
      {"the window moves on (about 800 KiB of objects)", false, 4000, 6},
      {"the map runs back through the file", true, 13, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    R14FileWriter w;
    w.set_object_gap(c.gap);
    add_layers(w);
    for (uint32_t i = 0; i < 200; ++i) {
      const uint32_t handle = c.descending ? 0x400 - i : 0x100 + i;
      w.add_object(handle, r14_text(text_at(handle, 0, 1000.0 - i, "text " + std::to_string(i))));
    }
    const std::vector<uint8_t> file = w.build();
    CountingSource source(file);
    const Result from_source = run_source(source);
    const Result from_memory = run(file);
    EXPECT_EQ(from_source.code, 0);
    EXPECT_EQ(from_source.texts.size(), 200u);
    EXPECT_EQ(from_source.texts, from_memory.texts);
    EXPECT_LE(source.reads, 1 + c.most_reads);
    EXPECT_LE(source.bytes_read, 2 * file.size());
  }
}

TEST(R14Reader, FileThatShrinksWhileItsObjectsAreReadIsAReadError) {
  // The objects are read after the map: a file cut short by then ends the request with 25.
  R14FileWriter w;
  w.set_object_gap(4000);
  add_layers(w);
  for (uint32_t i = 0; i < 200; ++i) w.add_object(0x100 + i, r14_text(text_at(0x100 + i, 0, 0, "t")));
  const std::vector<uint8_t> file = w.build();
  CountingSource source(file);
  source.cut_after_reads = 3;  // the first bytes, the locators and the map are read whole
  EXPECT_EQ(run_source(source).code, OVK_ERR_CANT_READ);
}

TEST(R14Reader, StructuralDamageEndsWithItsCode) {
  R14FileWriter w;
  w.add_object(0x20, r14_text(text_at(0x20, 0, 0, "x")));
  std::vector<uint8_t> good = w.build();

  {
    SCOPED_TRACE("an object offset beyond the map");
    R14FileWriter b;
    b.add_object(0x20, r14_text(text_at(0x20, 0, 0, "x")));
    b.set_offset_bias(1 << 20);
    EXPECT_EQ(run(b.build()).code, OVK_ERR_INVALID_DRAWING);
  }
  {
    SCOPED_TRACE("file shorter than its header");
    std::vector<uint8_t> cut(good.begin(), good.begin() + 60);
    EXPECT_EQ(run(cut).code, OVK_ERR_CANT_READ);
  }
  {
    SCOPED_TRACE("an empty map");
    R14FileWriter e;
    Result r = run(e.build());
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.texts.empty());
  }
  {
    SCOPED_TRACE("a map that names one large object thousands of times");
    R14FileWriter m;
    m.add_object(0x20, r14_ole2frame(0x20, std::vector<uint8_t>(60000, 0x11), 500));
    m.set_repeat_first(5000);
    EXPECT_EQ(run(m.build()).code, OVK_ERR_INVALID_DRAWING);
  }
  {
    SCOPED_TRACE("a map that names one object more often than the loop guard allows");
    R14FileWriter m;
    m.add_object(0x20, r14_text(text_at(0x20, 0, 0, "x")));
    m.set_repeat_first(140000);
    m.set_pairs_per_section(30000);
    std::vector<uint8_t> bytes = m.build();
    EXPECT_EQ(run(bytes, OVK_FLAG_LOOP_GUARD).code, OVK_ERR_INVALID_DRAWING);
    EXPECT_EQ(run(bytes).code, OVK_ERR_INVALID_DRAWING);
  }
  // Cut at every length: each ends with a code of its own, never a crash or a hang.
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    int code = run(cut).code;
    EXPECT_TRUE(code == 0 || code == OVK_ERR_CANT_READ || code == OVK_ERR_INVALID_DRAWING) << n << ": " << code;
  }
}

TEST(R14Reader, TypeForms) {
  struct Case {
    const char* name;
    bool full16;
  };
  for (const Case& c : {Case{"shortest BS", false}, Case{"16-bit BS of 44, then the real type", true}}) {
    SCOPED_TRACE(c.name);
    R14FileWriter w;
    R14Text t = text_at(0x20, 0, 0, "typed");
    t.head.type_prefix = c.full16 ? 0 : 0xFF;
    w.add_object(0x20, r14_text(t));
    EXPECT_EQ(run(w.build()).texts, (std::vector<std::string>{"typed"}));
  }
}

TEST(R14Reader, GraphicsAreSkippedNotFatal) {
  // An entity that carries a graphics image is read past its image.
  R14FileWriter w;
  R14Text t = text_at(0x20, 0, 0, "after graphics");
  t.head.graphics = std::vector<uint8_t>(40, 0x5A);
  w.add_object(0x20, r14_text(t));
  w.add_object(0x21, r14_text(text_at(0x21, 0, -1, "next")));
  Result r = run(w.build());
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.texts, (std::vector<std::string>{"after graphics", "next"}));
}

// A block "PART" with base point (10, 20) holding one text at (12, 25), placed twice: once at
// (100, 100) and once at (0, 0) scaled by 2. Like every later version, the texts move by the
// insertion point only.
std::vector<uint8_t> block_placed_twice(uint32_t text_layer) {
  R14FileWriter w;
  add_layers(w);
  BlockDef d{0x40, 0x41, 0x43, 10, 20};
  add_block(w, d, {{0x42, r14_text(block_text(0x42, 0x40, 12, 25, "in block", text_layer))}}, 0x42, 0x42);
  w.add_object(0x50, r14_insert(insert_of(0x50, 0x40, 100, 100)));
  w.add_object(0x51, r14_insert(insert_of(0x51, 0x40, 0, 0, 2, 2)));
  w.add_object(0x52, r14_text(text_at(0x52, 50, 50, "loose")));
  return w.build();
}

TEST(R14Reader, BlockPlacedTwiceWritesItsTextTwiceAndHidesItAtItsPlace) {
  Result r = run(block_placed_twice(kLayer));
  EXPECT_EQ(r.code, 0);
  // (100 + 12, 100 + 25) first, then the loose text at y 50, then (12, 25).
  EXPECT_EQ(r.texts, (std::vector<std::string>{"in block", "loose", "in block"}));
}

TEST(R14Reader, ReferenceWithReactorsIsPlacedToo) {
  // A model-space reference whose handle stream opens with a reactor instead of its dictionary.
  R14FileWriter w;
  add_layers(w);
  BlockDef d{0x40, 0x41, 0x43};
  add_block(w, d, {{0x42, r14_text(block_text(0x42, 0x40, 0, 0, "in block"))}}, 0x42, 0x42);
  R14Insert i = insert_of(0x50, 0x40, 0, 0);
  i.head.reactors = 1;
  i.handles = {{4, 0x99}, {3, 0}, {5, kLayer}, {5, 0x40}};
  w.add_object(0x50, r14_insert(i));
  EXPECT_EQ(run(w.build()).texts, (std::vector<std::string>{"in block"}));
}

// A reference to an anonymous block (a dynamic block's "*U") places its texts like any other.
TEST(R14Reader, AnonymousBlockOfAReferenceIsPlaced) {
  R14FileWriter w;
  add_layers(w);
  BlockDef d{0x40, 0x41, 0x43};
  add_block(w, d, {{0x42, r14_text(block_text(0x42, 0x40, 0, 0, "in dynamic block"))}}, 0x42, 0x42, "*U3");
  w.add_object(0x50, r14_insert(insert_of(0x50, 0x40, 0, 0)));
  w.add_object(0x51, r14_insert(insert_of(0x51, 0x40, 0, -10)));
  EXPECT_EQ(run(w.build()).texts, (std::vector<std::string>{"in dynamic block", "in dynamic block"}));
}

// The handles a reference's own flags say are present come before its block: a linetype, the
// previous and next entity, reactors; the block's handle may take any length, and the attribute
// handles may follow it.
TEST(R14Reader, ReferenceHandlesAsTheFlagsSay) {
  struct Case {
    const char* name;
    bool linetype, links, attributes;
    uint32_t reactors, block;
  } cases[] = {
      {"plain", false, false, false, 0, 0x40},
      {"linetype handle", true, false, false, 0, 0x40},
      {"linked", false, true, false, 0, 0x40},
      {"linked, with attributes", false, true, true, 0, 0x40},
      {"linetype, reactors, long block handle", true, false, false, 2, 0x12345},
      {"everything, long block handle", true, true, true, 1, 0x12345},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    R14FileWriter w;
    add_layers(w);
    BlockDef d{c.block, c.block + 1, c.block + 3};
    add_block(w, d, {{c.block + 2, r14_text(block_text(c.block + 2, c.block, 0, 0, "in block"))}}, c.block + 2,
              c.block + 2);
    R14Insert i = insert_of(0x50, c.block, 0, 0);
    i.head.reactors = c.reactors;
    i.head.linetype_by_layer = !c.linetype;
    i.head.no_links = !c.links;
    i.has_attributes = c.attributes;
    i.handles.clear();
    for (uint32_t r = 0; r < c.reactors; ++r) i.handles.push_back({4, 0x90 + r});
    i.handles.push_back({3, 0});
    i.handles.push_back({5, kLayer});
    if (c.linetype) i.handles.push_back({5, 0x15});
    if (c.links) i.handles.insert(i.handles.end(), {{4, 0x4F}, {4, 0x51}});
    i.handles.push_back({5, c.block});
    if (c.attributes) i.handles.insert(i.handles.end(), {{4, 0x60}, {4, 0x61}, {3, 0x62}});
    w.add_object(0x50, r14_insert(i));
    EXPECT_EQ(run(w.build()).texts, (std::vector<std::string>{"in block"}));
  }
}

TEST(R14Reader, FrozenLayerTextsAreNeverWritten) {
  R14FileWriter w;
  add_layers(w);
  w.add_object(0x20, r14_text(text_at(0x20, 0, 0, "hidden", kFrozenLayer)));
  w.add_object(0x21, r14_text(text_at(0x21, 0, 0, "shown")));
  EXPECT_EQ(run(w.build()).texts, (std::vector<std::string>{"shown"}));
}

TEST(R14Reader, ReadingOrderTopToBottomThenLeftToRight) {
  R14FileWriter w;
  w.add_object(0x20, r14_text(text_at(0x20, 5, 0, "bottom right")));
  w.add_object(0x21, r14_text(text_at(0x21, -5, 0, "bottom left")));
  w.add_object(0x22, r14_text(text_at(0x22, 0, 9, "top")));
  R14Text m = text_at(0x23, 0, 4, "middle");
  w.add_object(0x23, r14_mtext(m));
  EXPECT_EQ(run(w.build()).texts, (std::vector<std::string>{"top", "middle", "bottom left", "bottom right"}));
}

TEST(R14Reader, NestedBlocksAreExpandedAndCyclesStop) {
  // OUTER holds a text and a reference to INNER; INNER holds a text and a reference back to OUTER.
  R14FileWriter w;
  add_layers(w);
  BlockDef outer{0x40, 0x41, 0x45};
  BlockDef inner{0x60, 0x61, 0x65};
  R14Insert to_inner = insert_of(0x43, 0x60, 1, -10);
  to_inner.head.entity_mode = kR14Owned;
  to_inner.handles = {{4, 0x40}, {3, 0}, {5, kLayer}, {5, 0x60}};
  R14Insert to_outer = insert_of(0x63, 0x40, 0, 0);
  to_outer.head.entity_mode = kR14Owned;
  to_outer.handles = {{4, 0x60}, {3, 0}, {5, kLayer}, {5, 0x40}};
  add_block(w, outer, {{0x42, r14_text(block_text(0x42, 0x40, 0, 0, "outer"))}, {0x43, r14_insert(to_inner)}}, 0x42,
            0x43, "OUTER");
  add_block(w, inner, {{0x62, r14_text(block_text(0x62, 0x60, 0, 0, "inner"))}, {0x63, r14_insert(to_outer)}}, 0x62,
            0x63, "INNER");
  w.add_object(0x70, r14_insert(insert_of(0x70, 0x40, 0, 100)));
  Result r = run(w.build());
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.texts, (std::vector<std::string>{"outer", "inner"}));
}

TEST(R14Reader, DimensionTextComesFromItsBlock) {
  R14FileWriter w;
  add_layers(w);
  R14BlockHeader h;
  h.handle = 0x80;
  h.name = std::string("*D1") + '\0';
  h.anonymous = true;
  h.block_entity = 0x81;
  h.endblk_entity = 0x83;
  h.first_entity = 0x82;
  h.last_entity = 0x82;
  w.add_object(0x80, r14_block_header(h));
  R14Text t = block_text(0x82, 0x80, 5, 5, "12.5");
  w.add_object(0x82, r14_mtext(t));
  R14Dimension d;
  d.head.handle = 0x90;
  d.mid_x = 5;
  d.mid_y = 5;
  d.layer = kLayer;
  d.block = 0x80;
  w.add_object(0x90, r14_dimension(d));
  w.add_object(0x95, r14_dimstyle(0x95, {0x90}));

  // An anonymous block that no dimension uses keeps its text to itself.
  R14BlockHeader u = h;
  u.handle = 0xA0;
  u.name = std::string("*D2") + '\0';
  u.first_entity = u.last_entity = 0xA2;
  w.add_object(0xA0, r14_block_header(u));
  w.add_object(0xA2, r14_mtext(block_text(0xA2, 0xA0, 5, 5, "unused")));
  Result r = run(w.build());
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.texts, (std::vector<std::string>{"12.5"}));
}

TEST(R14Reader, EmbeddedObjectRules) {
  // A large OLE2FRAME refuses the drawing with 4005 under the refusal flag; a large object of another
  // type (a light polyline, a class object) is no embedded document.
  std::vector<uint8_t> data(6000, 0x11);
  struct Case {
    const char* name;
    uint32_t type;
    size_t size;
    int want;
  };
  const Case cases[] = {
      {"OLE2FRAME above 4 KB", 74, 6000, OVK_ERR_OLE_OUT_OF_LIMIT},
      {"OLE2FRAME of 4 KB or less", 74, 3000, 0},
      {"type 75 above 4 KB", 75, 6000, 0},
      {"class object above 4 KB", 500, 6000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    R14FileWriter w;
    w.add_object(0x20, r14_ole2frame(0x20, std::vector<uint8_t>(c.size, 0x11), c.type));
    w.add_object(0x21, r14_text(text_at(0x21, 0, 0, "text")));
    EXPECT_EQ(run(w.build(), OVK_FLAG_EMBED_REFUSE).code, c.want);
  }
}

}  // namespace
