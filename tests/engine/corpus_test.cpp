// DetectFormat over the drawings of the shared corpus: every drawing that a plug-in reads gets
// its format name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/ovkcore.h"
#include "engine/vellumex.hpp"
#include "tests/support/cfb_writer.h"
#include "tests/support/dxf_writer.h"

namespace fs = std::filesystem;

namespace {

// Checks the engine against the shared corpus of drawings. DetectFormat must give each listed
// drawing its exact format name, and every drawing file an accepted name. The structured item
// channel must join back into the plain text. A combined text, items and properties request must
// equal the three separate requests. Known texts must carry their kind, tag, block and layout, and
// describe must give version and code page. Copies with a patched security byte, and a DXF
// wrapping a DWG in an OLE frame, cover encryption and embedding. Every test skips when the corpus
// directory is absent; temporary files carry the process id so parallel runs do not collide.
const fs::path kCorpus = fs::path(VX_SHARED_DIR) / "corpus";

// These names are compared with STREQ against FormatInfo::name, so they must match byte for byte.
// Several versions share one name: AC1015 and AC1018 DWG both map to the 2000 name, while the
// AC1018 ASCII DXF has its own "AutoCAD 2004 DXF".
constexpr const char* kDwg2000 = "AutoCAD 2000/2002/2004/2005/2006 DWG";
constexpr const char* kDwg2010 = "AutoCAD 2010 DWG";
constexpr const char* kDwg2013 = "AutoCAD 2013 DWG";
constexpr const char* kDwg2018 = "AutoCAD 2018 DWG";
constexpr const char* kDxf2000 = "AutoCAD 2000 DXF";
constexpr const char* kDxf2000Bin = "AutoCAD 2000 DXF BIN";
constexpr const char* kDxfR12 = "AutoCAD GX-5/R12 DXF";
constexpr const char* kDxfR12Bin = "AutoCAD GX-5/R12 DXF BIN";

// One row of the DetectFormat table; path is relative to kCorpus.
struct Expected {
  const char* path;
  const char* name;  // null: DetectFormat must fail
};

// The last row names a file that is not expected to exist, so DetectFormat must fail on it and
// leave the name empty.
const Expected kExpected[] = {
    {"libredwg/example_r13.dwg", "AutoCAD R13/LT95 DWG"},
    {"libredwg/example_r14.dwg", "AutoCAD R14/LT97 DWG"},
    {"libredwg/r14/v.dwg", "AutoCAD R14/LT97 DWG"},
    {"acadsharp/sample_AC1014.dwg", "AutoCAD R14/LT97 DWG"},
    {"acadsharp/sample_AC1015.dwg", kDwg2000},
    {"libredwg/example_2000.dwg", kDwg2000},
    {"libredwg/2000/Text.dwg", kDwg2000},
    {"synth-dwg/cp_ANSI_932_R2000.dwg", kDwg2000},
    {"synth-dwg/ver_R2000_AC1015.dwg", kDwg2000},
    {"acadsharp/sample_AC1018.dwg", kDwg2000},
    {"libredwg/example_2004.dwg", kDwg2000},
    {"libredwg/2004/Text.dwg", kDwg2000},
    {"acadsharp/sample_AC1021.dwg", kDwg2010},
    {"libredwg/example_2007.dwg", kDwg2010},
    {"libredwg/2007/Text.dwg", kDwg2010},
    {"acadsharp/sample_AC1024.dwg", kDwg2010},
    {"libredwg/example_2010.dwg", kDwg2010},
    {"libredwg/2010/Text.dwg", kDwg2010},
    {"acadsharp/sample_AC1027.dwg", kDwg2013},
    {"acadsharp/sample_AC1032.dwg", kDwg2018},
    {"libredwg/example_2013.dwg", kDwg2013},
    {"libredwg/example_2018.dwg", kDwg2018},
    {"acadsharp/sample_AC1009_ascii.dxf", kDxfR12},
    {"libredwg/example_r12.dxf", kDxfR12},
    {"synth/cp_ANSI_936_R12.dxf", kDxfR12},
    {"libredwg/example_r14.dxf", "AutoCAD R14/LT97 DXF"},
    {"acadsharp/sample_AC1015_ascii.dxf", kDxf2000},
    {"acadsharp/sample_AC1018_ascii.dxf", "AutoCAD 2004 DXF"},
    {"acadsharp/sample_AC1021_ascii.dxf", "AutoCAD 2007 DXF"},
    {"acadsharp/sample_AC1024_ascii.dxf", "AutoCAD 2010 DXF"},
    {"acadsharp/sample_AC1032_ascii.dxf", "AutoCAD 2018 DXF"},
    {"libredwg/example_2000.dxf", kDxf2000},
    {"libredwg/example_2007.dxf", "AutoCAD 2007 DXF"},
    {"ezdxf/text.dxf", "AutoCAD 2018 DXF"},
    {"synth/ver_R2018_AC1032.dxf", "AutoCAD 2018 DXF"},
    {"acadsharp/sample_AC1009_binary.dxf", kDxfR12Bin},
    {"ezdxf/bin_dxf_r12.dxf", kDxfR12Bin},
    {"synth/cp_ANSI_936_R12_bin.dxf", kDxfR12Bin},
    {"ezdxf/bin_dxf_r13.dxf", "AutoCAD R13/LT95 DXF BIN"},
    {"ezdxf/bin_dxf_r14.dxf", "AutoCAD R14/LT97 DXF BIN"},
    {"ezdxf/bin_dxf_r2000.dxf", kDxf2000Bin},
    {"acadsharp/sample_AC1015_binary.dxf", kDxf2000Bin},
    {"acadsharp/sample_AC1021_binary.dxf", "AutoCAD 2007 DXF BIN"},
    {"acadsharp/sample_AC1024_binary.dxf", "AutoCAD 2010 DXF BIN"},
    {"libredwg/example_2000.dxfb", kDxf2000Bin},
    {"synth/ver_R2018_AC1032_bin.dxf", "AutoCAD 2018 DXF BIN"},
    {"libredwg/r11/entities-2d.dwg", "AutoCAD R12 DWG"},
    {"libredwg/r10/entities.dwg", "AutoCAD R10 DWG"},
    {"libredwg/r2.10/entities.dwg", "AutoCAD R2.x DWG"},
    {"synth/README-does-not-exist.dxf", nullptr},
};

// The format names that the batch program lists.
const std::set<std::string> kAcceptedNames = {
    "AutoCAD R14/LT97 DXF", "AutoCAD R14/LT97 DXF BIN", "AutoCAD R14/LT97 DWG",
    "AutoCAD 2000 DXF", "AutoCAD 2000 DXF BIN", "AutoCAD 2000/2002/2004/2005/2006 DWG",
    "AutoCAD 2004 DXF", "AutoCAD 2004 DXF BIN", "AutoCAD 2007 DXF", "AutoCAD 2007 DXF BIN",
    "AutoCAD 2010 DXF", "AutoCAD 2010 DXF BIN", "AutoCAD 2013 DXF", "AutoCAD 2013 DXF BIN",
    "AutoCAD 2018 DXF", "AutoCAD 2018 DXF BIN",
    "AutoCAD 2010 DWG", "AutoCAD 2013 DWG", "AutoCAD 2018 DWG",
    "AutoCAD R13/LT95 DWG", "AutoCAD R13/LT95 DXF", "AutoCAD R13/LT95 DXF BIN",
    "AutoCAD GX-III DWG", "AutoCAD GX-III DXF", "AutoCAD GX-III DXF BIN",
    "AutoCAD GX-5/R12 DWG", "AutoCAD GX-5/R12 DXF", "AutoCAD GX-5/R12 DXF BIN",
    "AutoCAD R12 DWG", "AutoCAD R10 DWG", "AutoCAD R9 DWG", "AutoCAD R2.x DWG", "AutoCAD R1.x DWG",
};

}  // namespace

TEST(EngineCorpus, DetectFormatNamesEachDrawing) {
  if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "corpus not found at " << kCorpus;
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.path);
    // Zero-initialized, so the empty-name check on failure holds even when DetectFormat writes
    // nothing into info.
    FormatInfo info{};
    const int code = DetectFormat((kCorpus / e.path).c_str(), &info);
    if (e.name != nullptr) {
      EXPECT_EQ(code, 0);
      EXPECT_STREQ(info.name, e.name);
      // None of these corpus drawings is saved with a password, so each must report unprotected.
      EXPECT_EQ(info.is_protected, 0);
    } else {
      EXPECT_NE(code, 0);
      EXPECT_STREQ(info.name, "");
    }
  }
}

// Every drawing file of the corpus (by extension) is listed under one of the program's names;
// every other file is refused.
TEST(EngineCorpus, EveryDrawingGetsAnAcceptedName) {
  if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "corpus not found at " << kCorpus;
  int drawings = 0;
  // Walks every regular file, not only those in kExpected, so a drawing added to the corpus is
  // checked without a table entry.
  for (const auto& entry : fs::recursive_directory_iterator(kCorpus)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    SCOPED_TRACE(entry.path().string());
    FormatInfo info{};
    const int code = DetectFormat(entry.path().c_str(), &info);
    // The extension comparison is case-sensitive: a file named ".DWG" counts as a non-drawing and
    // must then fail detection.
    const bool drawing = ext == ".dwg" || ext == ".dxf" || ext == ".dxfb";
    if (drawing) {
      ++drawings;
      EXPECT_EQ(code, 0);
      // A name outside the batch program's list fails here even when detection returns 0.
      EXPECT_EQ(kAcceptedNames.count(info.name), 1u) << info.name;
    } else {
      EXPECT_NE(code, 0);
    }
  }
  // Without this count, an empty corpus directory would pass the loop vacuously.
  EXPECT_GT(drawings, 0);
}

// The structured channel carries the same texts as the plain output, in the same order, through
// every reader: joined with the item separator they are the plain text. Attributes carry their tags.
TEST(EngineCorpus, TextItemsAreThePlainTextInPieces) {
  if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "corpus not found at " << kCorpus;
  int drawings = 0, tagged = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kCorpus)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".dwg" && ext != ".dxf" && ext != ".dxfb")) continue;
    SCOPED_TRACE(entry.path().string());
    const vx::Items items = vx::extract_items(entry.path().string());
    const vx::Text text = vx::extract_text(entry.path().string());
    // Both interfaces must agree on the code before their texts are compared.
    EXPECT_EQ(items.error.code, text.error.code);
    EXPECT_EQ(items.text, text.text);
    std::string joined;
    for (size_t i = 0; i < items.items.size(); ++i) {
      const vx::Item& item = items.items[i];
      // order must equal the item's index, so items arrive numbered from 0 without gaps.
      EXPECT_EQ(item.order, i);
      EXPECT_FALSE(item.text.empty());
      EXPECT_TRUE(item.has_point);
      if (item.kind == vx::ItemKind::attribute && !item.tag.empty()) ++tagged;
      // Items are joined with '\n': two items "a" and "b" give "a\nb", three bytes.
      joined += (i ? "\n" : "") + item.text;
    }
    // DWG readers end the last text with the separator too, DXF readers do not.
    if (!joined.empty() && text.text.size() == joined.size() + 1) joined += "\n";
    EXPECT_EQ(joined, text.text);
    ++drawings;
  }
  EXPECT_GT(drawings, 0);
  // At least one attribute somewhere in the corpus must carry its tag, or the tag path goes
  // untested.
  EXPECT_GT(tagged, 0);
}

// Text, items and properties in one request are what the three requests give one by one: the same
// codes, the same text and items, the same property record (the DXF readers take the properties
// from the pairs of the text's reading, the DWG readers read them after the text).
TEST(EngineCorpus, OneRequestGivesWhatTextItemsAndPropertiesGiveApart) {
  if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "corpus not found at " << kCorpus;
  // Collects the stream bytes and a one-line summary per item (order, kind, text, layout), so two
  // runs can be compared as strings.
  struct Collected {
    std::string text;
    std::vector<std::string> items;
    static int write(void* context, const void* data, size_t length) {
      static_cast<Collected*>(context)->text.append(static_cast<const char*>(data), length);
      return 0;
    }
    static int item(void* context, const OvkTextItem* item) {
      auto* self = static_cast<Collected*>(context);
      self->items.push_back(std::to_string(item->order) + " " + std::to_string(item->kind) + " " +
                            std::string(item->text, item->text_length) + " " + std::string(item->layout, item->layout_length));
      return 0;
    }
  };
  // Default options from OvkInitOptions serve all three requests alike, so differences can only
  // come from the entry points.
  ExtractOptions options;
  OvkInitOptions(&options);
  int drawings = 0, with_properties = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kCorpus)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".dwg" && ext != ".dxf" && ext != ".dxfb")) continue;
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    Collected apart, together;
    OvkOutStream apart_stream{&Collected::write, &apart}, together_stream{&Collected::write, &together};
    const OvkItemSink apart_items{&Collected::item, &apart}, together_items{&Collected::item, &together};
    const int text_code = GetTextItems_V4(path.c_str(), &apart_stream, &apart_items, &options, nullptr);
    PropertyRecord alone{}, joined{};
    const int property_code = GetProperty_V4(path.c_str(), &options, &alone);
    // Starts at -1, so a combined call that never sets the property code cannot match a real code
    // by chance.
    int joined_property_code = -1;
    const int code = GetTextItemsAndProperties_V4(path.c_str(), &together_stream, &together_items, &options, nullptr,
                                                  &joined, &joined_property_code);
    EXPECT_EQ(code, text_code);
    EXPECT_EQ(together.text, apart.text);
    EXPECT_EQ(together.items, apart.items);
    // Properties are compared only when the text read succeeded or found no text. On any other
    // failure the combined call must report that same failure for the properties.
    if (code == OVK_OK || code == OVK_ERR_NO_TEXT) {
      EXPECT_EQ(joined_property_code, property_code);
      if (property_code == OVK_OK) {
        // Compares the whole record byte for byte; both records are value-initialized above.
        EXPECT_EQ(std::memcmp(&joined, &alone, sizeof joined), 0);
        ++with_properties;
      }
    } else {
      EXPECT_EQ(joined_property_code, code);
    }
    ++drawings;
  }
  EXPECT_GT(drawings, 0);
  EXPECT_GT(with_properties, 0);

  // A drawing whose properties alone are encrypted gives its text, and 3001 for its properties.
  const fs::path locked = fs::temp_directory_path() / ("vx_props_locked_" + std::to_string(::getpid()) + ".dwg");
  // Works on a copy so the corpus file stays unmodified for the other tests.
  fs::copy_file(kCorpus / "acadsharp/sample_AC1018.dwg", locked, fs::copy_options::overwrite_existing);
  {
    std::fstream patch(locked, std::ios::in | std::ios::out | std::ios::binary);
    patch.seekp(0x18);
    patch.put('\x02');  // the security flags: properties encrypted
  }
  Collected collected;
  OvkOutStream stream{&Collected::write, &collected};
  const OvkItemSink items{&Collected::item, &collected};
  PropertyRecord record{};
  int property_code = -1;
  // The combined request must still give the text and items and succeed, while only its property
  // code reports encryption.
  EXPECT_EQ(GetTextItemsAndProperties_V4(locked.c_str(), &stream, &items, &options, nullptr, &record, &property_code),
            OVK_OK);
  EXPECT_EQ(property_code, OVK_ERR_ENCRYPTED);
  EXPECT_FALSE(collected.items.empty());
  fs::remove(locked);
}

// Known texts of each reader family with what the structured channel says of them: their kind,
// the block whose placement shows them and the layout they stand on.
TEST(EngineCorpus, TextItemsNameKindBlockAndLayout) {
  if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "corpus not found at " << kCorpus;
  struct Case {
    const char* path;
    const char* text;
    vx::ItemKind kind;
    const char* tag;
    const char* block;
    const char* layout;
  };
  using K = vx::ItemKind;
  // Block names differ between reader families for the same table (DXF "*T9", DWG "*T"), so each
  // row states what its own reader gives.
  const Case cases[] = {
      // ASCII and binary DXF: paper space named by its LAYOUT object, attributes with their insert's block.
      {"synth/ver_R2000_AC1015.dxf", "Paperspace TEXT on Layout1", K::text, "", "", "Layout1"},
      {"synth/ver_R2000_AC1015_bin.dxf", "Paperspace TEXT on Layout1", K::text, "", "", "Layout1"},
      {"synth/ver_R2000_AC1015_bin.dxf", "Block TEXT inside TITLEBLK", K::text, "", "TITLEBLK", "Model"},
      {"synth/ver_R2000_AC1015_bin.dxf", "Alice Example", K::attribute, "DRAWNBY", "TITLEBLK", "Model"},
      {"acadsharp/sample_AC1015_ascii.dxf", "353,38", K::dimension, "", "", "Model"},
      {"acadsharp/sample_AC1015_ascii.dxf", "Table sample", K::table_cell, "", "*T9", "Model"},
      {"acadsharp/sample_AC1009_ascii.dxf", "17", K::attribute, "ATTINFO", "MYBLOCK", "Model"},
      // DWG 2000 to 2018.
      {"synth-dwg/ver_R2000_AC1015.dwg", "Paperspace TEXT on Layout1", K::text, "", "", "Layout1"},
      {"synth-dwg/ver_R2000_AC1015.dwg", "Alice Example", K::attribute, "DRAWNBY", "TITLEBLK", "Model"},
      {"acadsharp/sample_AC1021.dwg", "Table sample", K::table_cell, "", "*T", "Model"},
      {"libredwg/example_2018.dwg", "test", K::table_cell, "", "*T", "Model"},
      {"libredwg/example_2018.dwg", "valoro de la teksto en bloko", K::attribute, "ETIKEDO", "bloko", "Model"},
      {"acadsharp/sample_AC1024.dwg", "353,38", K::dimension, "", "", "Model"},
      // R13 and R14.
      {"acadsharp/sample_AC1014.dwg", "17", K::attribute, "ATTINFO", "MYBLOCK", "Model"},
      {"acadsharp/sample_AC1014.dwg", "353,38", K::dimension, "", "", "Model"},
      {"libredwg/example_r13.dwg", "1504,68", K::dimension, "", "", "Model"},
      {"libredwg/example_r14.dwg", "valoro", K::attribute, "ETIKEDO", "BLOKO", "Model"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + ": " + c.text);
    const vx::Items items = vx::extract_items((kCorpus / c.path).string());
    EXPECT_EQ(items.error.code, 0);
    const vx::Item* found = nullptr;
    for (const vx::Item& item : items.items)
      if (item.text == c.text && item.kind == c.kind) found = found != nullptr ? found : &item;
    // ASSERT returns from the whole test body, so a missing text stops the remaining cases too.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->tag, c.tag);
    EXPECT_EQ(found->block, c.block);
    EXPECT_EQ(found->layout, c.layout);
  }
}

TEST(EngineCorpus, DescriptionsNameVersionAndCodePage) {
  if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "corpus not found at " << kCorpus;
  struct Case {
    const char* path;
    const char* version;
    const char* codepage;
    vx::Status status;  // of a code the engine gives for that file
  };
  // Each row pairs a drawing with the version string and code page name describe must report for
  // it.
  const Case cases[] = {
      {"acadsharp/sample_AC1015.dwg", "AC1015", "ANSI_1252", vx::Status::ok},
      {"acadsharp/sample_AC1021.dwg", "AC1021", "UTF-16", vx::Status::ok},
      {"acadsharp/sample_AC1024_ascii.dxf", "AC1024", "UTF-8", vx::Status::ok},
      {"synth/cp_ANSI_936_R12.dxf", "AC1009", "ANSI_936", vx::Status::ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const vx::Description d = vx::describe((kCorpus / c.path).string());
    EXPECT_EQ(d.error.code, 0);
    EXPECT_EQ(d.version, c.version);
    EXPECT_EQ(d.codepage, c.codepage);
    EXPECT_EQ(d.error.status(), c.status);
  }
  // A corpus file that is not a drawing: its status is the broad unsupported, while its word is
  // the more specific "not_a_drawing".
  const vx::Description none = vx::describe((kCorpus / "README.md").string());
  EXPECT_EQ(none.error.status(), vx::Status::unsupported);
  EXPECT_STREQ(none.error.word(), "not_a_drawing");
  EXPECT_EQ(vx::describe((kCorpus / "gone.dwg").string()).error.status(), vx::Status::not_found);
}

// A drawing saved with a password: when its data are encrypted, a text request ends with 3001;
// when only its properties are, its text comes out as without the flag and its properties end
// with 3001 (never bytes read as if they were plain).
TEST(EngineCorpus, EncryptedDataAndEncryptedPropertiesDiffer) {
  const fs::path original = kCorpus / "acadsharp/sample_AC1018.dwg";
  if (!fs::exists(original)) GTEST_SKIP() << "corpus not found at " << kCorpus;
  const vx::Text plain = vx::extract_text(original.string());
  ASSERT_TRUE(plain) << plain.error.code;
  const fs::path dir = fs::temp_directory_path() / ("vx-encrypted-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const struct {
    uint8_t flags;
    int code;
    int properties_code;
  } cases[] = {{1, OVK_ERR_ENCRYPTED, OVK_OK}, {3, OVK_ERR_ENCRYPTED, OVK_ERR_ENCRYPTED}, {2, OVK_OK, OVK_ERR_ENCRYPTED}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flags));
    const fs::path copy = dir / "locked.dwg";
    // Overwritten in each round, so every case patches a fresh copy of the unpatched original.
    fs::copy_file(original, copy, fs::copy_options::overwrite_existing);
    {
      std::fstream f(copy, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(0x18);
      f.put(static_cast<char>(c.flags));
    }
    // Every nonzero flag value in the table marks the drawing protected, whatever part it locks.
    EXPECT_TRUE(vx::detect_format(copy.string()).is_protected);
    const vx::Text text = vx::extract_text(copy.string());
    EXPECT_EQ(text.error.code, c.code);
    // When the text is readable despite the flag, it must equal the unpatched text exactly, not
    // bytes decoded as if plain.
    if (c.code == OVK_OK) {
      EXPECT_EQ(text.text, plain.text);
    }
    EXPECT_EQ(vx::read_properties(copy.string()).error.code, c.properties_code);
  }
  fs::remove_all(dir);
}

// A drawing embedded as an object gives its text as one item of the kind "embedded", numbered in
// the order the texts reach the caller, and the text items still match the plain text.
TEST(EngineCorpus, EmbeddedDrawingIsOneItem) {
  std::ifstream in(kCorpus / "synth-dwg/ver_R2000_AC1015.dwg", std::ios::binary);
  if (!in) GTEST_SKIP() << "corpus not found at " << kCorpus;
  const std::string dwg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Wraps the DWG bytes as the "Contents" stream of a compound document, which becomes the OLE
  // object's data.
  const vx::test::CfbImage document = vx::test::write_cfb({{"Contents", std::vector<uint8_t>(dwg.begin(), dwg.end()), ""}});
  const std::string object(document.bytes.begin(), document.bytes.end());
  vx::test::DxfWriter w(vx::test::DxfForm::ascii_crlf);
  w.section("ENTITIES").text("above", 0, 10);
  // Builds an OLE2FRAME entity between the texts "above" and "below", in the subclass order the
  // frame's pairs take.
  w.str(0, "OLE2FRAME").str(100, "AcDbEntity").str(8, "0").str(100, "AcDbOle2Frame").int16(70, 2);
  // Group 90 carries the size of the document that follows in the binary chunks.
  w.str(3, "Object").point(10, 0, 0).point(11, 1, 1).int16(71, 2).int16(72, 0).int32(90, static_cast<int32_t>(object.size()));
  w.chunk(310, std::string(127, '\x01'));  // the frame's own first chunk, not part of the document
  // The document goes out in 310 chunks of at most 127 bytes: a 300-byte object becomes chunks of
  // 127, 127 and 46.
  for (size_t i = 0; i < object.size(); i += 127) w.chunk(310, object.substr(i, 127));
  w.str(1, "OLE");
  w.text("below", 0, 0).endsec().eof();
  const fs::path path = fs::temp_directory_path() / ("vx-embedded-" + std::to_string(::getpid()) + ".dxf");
  std::ofstream(path, std::ios::binary) << w.bytes();

  vx::Options options;
  // OR's the embedding flag onto the default flags, leaving the other defaults unchanged.
  options.flags(options.raw().flags | OVK_FLAG_EMBED_EXTRACT);
  const vx::Items got = vx::extract_items(path.string(), options);
  fs::remove(path);
  ASSERT_TRUE(got) << got.error.code;
  // Exactly three items: the embedded drawing's whole text as one item, then the two plain texts.
  ASSERT_EQ(got.items.size(), 3u);
  // The embedded item comes first although its frame stands between "above" and "below" in the
  // file; items follow the order the texts reach the caller.
  EXPECT_EQ(got.items[0].kind, vx::ItemKind::embedded);
  EXPECT_NE(got.items[0].text.find("Version test AC1015"), std::string::npos) << got.items[0].text;
  EXPECT_EQ(got.items[1].text, "above");
  EXPECT_EQ(got.items[2].text, "below");
  for (uint32_t i = 0; i < got.items.size(); ++i) EXPECT_EQ(got.items[i].order, i);
  // The plain output begins with the embedded text, which matches the item order.
  EXPECT_EQ(got.text.find(got.items[0].text), 0u);
}
