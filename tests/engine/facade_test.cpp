// The defaults of the library interfaces: what a C caller gets from OvkInitOptions and from a
// record it only zeroed, how vx::Options keeps its separator while flags are added, and the
// document properties of vx::properties() in the field set of the JSON output. Through the real
// DXF plug-ins, on a small R12 drawing; what the drawing hides, given on request with its reason.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "common/ovkcore.h"
#include "engine/vellumex.hpp"
#include "scratch_dir.hpp"

namespace {

// Two texts, a creation date (1 January 2000, midnight) and 12 hours of editing.
const char kDrawing[] =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n"
    "  9\n$TDCREATE\n 40\n2451545.0\n  9\n$TDINDWG\n 40\n0.5\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nTEXT\n  8\n0\n 10\n0.0\n 20\n20.0\n 30\n0.0\n 40\n2.0\n  1\nalpha\n"
    "  0\nTEXT\n  8\n0\n 10\n0.0\n 20\n10.0\n 30\n0.0\n 40\n2.0\n  1\nbeta\n"
    "  0\nENDSEC\n  0\nEOF\n";

std::string text_with(const std::string& path, const ExtractOptions& options) {
  std::string text;
  OvkOutStream stream{[](void* to, const void* data, size_t length) {
                        static_cast<std::string*>(to)->append(static_cast<const char*>(data), length);
                        return 0;
                      },
                      &text};
  EXPECT_EQ(GetTextStream_V4(path.c_str(), &stream, &options, nullptr), 0);
  return text;
}

class Facade : public ::testing::Test {
 protected:
  vx::test::ScratchDir dir;
  std::string drawing = dir.write("two.dxf", kDrawing);
};

TEST_F(Facade, CallersOfTheCInterfaceGetALineFeedFromTheDefaults) {
  ExtractOptions defaults;
  std::memset(&defaults, 0xAB, sizeof defaults);  // every field is set, none left over
  OvkInitOptions(&defaults);
  EXPECT_STREQ(defaults.target_charset, "UTF-8");
  EXPECT_STREQ(defaults.language, "English");
  EXPECT_EQ(text_with(drawing, defaults).find("alpha\nbeta"), 0u);

  // A record that is only zeroed asks for nothing between the texts.
  ExtractOptions zeroed;
  std::memset(&zeroed, 0, sizeof zeroed);
  std::strcpy(zeroed.target_charset, "UTF-8");
  EXPECT_EQ(text_with(drawing, zeroed).find("alphabeta"), 0u);
}

TEST_F(Facade, OptionsKeepTheirSeparatorUntilTheCallerSetsOne) {
  const struct {
    const char* what;
    vx::Options options;
    const char* starts;
  } cases[] = {
      {"default", vx::Options(), "alpha\nbeta"},
      {"flags added", vx::Options().flags(OVK_FLAG_FORM1 | OVK_FLAG_LOOP_GUARD), "alpha\nbeta"},
      {"another separator", vx::Options().separator('|').flags(OVK_FLAG_LOOP_GUARD), "alpha|beta"},
      {"flags replaced", vx::Options().set_flags(OVK_FLAG_FORM1), "alphabeta"},
      {"no separator", vx::Options().no_separator(), "alphabeta"},
  };
  for (const auto& c : cases) {
    const vx::Text text = vx::extract_text(drawing, c.options);
    ASSERT_FALSE(text.error) << c.what << ": " << text.error.code;
    EXPECT_EQ(text.text.rfind(c.starts, 0), 0u) << c.what << ": " << text.text;
  }
  EXPECT_NE(vx::Options().raw().flags & OVK_FLAG_SEPARATOR, 0u);
}

TEST_F(Facade, PropertiesComeInTheFieldsOfTheJsonOutput) {
  const vx::PropertySet found = vx::properties(drawing);
  ASSERT_TRUE(found) << found.error.code;
  EXPECT_EQ(found.fields.created, "2000-01-01T00:00:00");
  EXPECT_EQ(found.fields.editing_time, "PT12H");
  EXPECT_EQ(found.fields.title, "");
  EXPECT_TRUE(found.fields.custom.empty());
  const auto fields = found.fields.fields();
  ASSERT_EQ(fields.size(), 10u);
  EXPECT_STREQ(fields.front().first, "title");
  EXPECT_STREQ(fields[5].first, "last_saved_by");
  EXPECT_STREQ(fields.back().first, "editing_time");

  const vx::PropertySet missing = vx::properties(dir.path("absent.dxf"));
  EXPECT_EQ(missing.error.code, OVK_ERR_FILE_NOT_FOUND);
  EXPECT_EQ(missing.fields.created, "");
}

}  // namespace

// A frozen layer's text and an invisible attribute: kept out by default, given on request through
// the engine with their reasons; an item record of an older engine (shorter, without `hidden`) still
// says the text is hidden, without a reason.
TEST(FacadeHidden, HiddenTextsComeOnlyOnRequestWithTheirReason) {
  const char kHiding[] =
      "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n  0\nLAYER\n  2\nICE\n 70\n1\n  0\nENDTAB\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nB\n 70\n0\n 10\n0.0\n 20\n0.0\n  0\nENDBLK\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nENTITIES\n"
      "  0\nTEXT\n  8\n0\n 10\n0.0\n 20\n30.0\n 40\n2.0\n  1\nshown\n"
      "  0\nTEXT\n  8\nICE\n 10\n0.0\n 20\n20.0\n 40\n2.0\n  1\nfrozen\n"
      "  0\nINSERT\n  8\n0\n 66\n1\n  2\nB\n 10\n0.0\n 20\n0.0\n"
      "  0\nATTRIB\n  8\n0\n 10\n0.0\n 20\n10.0\n 40\n2.0\n  1\nPN-4711\n  2\nPARTNO\n 70\n1\n"
      "  0\nSEQEND\n  8\n0\n  0\nENDSEC\n  0\nEOF\n";
  vx::test::ScratchDir dir;
  const std::string path = dir.write("hiding.dxf", kHiding);

  vx::Options options;
  const vx::Items shown = vx::extract_items(path, options);
  ASSERT_FALSE(shown.error) << shown.error.code;
  EXPECT_EQ(shown.text, "shown");
  ASSERT_EQ(shown.items.size(), 1u);
  EXPECT_TRUE(shown.items[0].visible);

  const vx::Items all = vx::extract_items(path, options.include_hidden(true));
  ASSERT_FALSE(all.error) << all.error.code;
  EXPECT_EQ(all.text, "shown\nfrozen\nPN-4711");
  ASSERT_EQ(all.items.size(), 3u);
  EXPECT_TRUE(all.items[0].visible);
  EXPECT_EQ(all.items[0].hidden, vx::HiddenReason::none);
  EXPECT_FALSE(all.items[1].visible);
  EXPECT_STREQ(vx::hidden_word(all.items[1].hidden), "frozen_layer");
  EXPECT_FALSE(all.items[2].visible);
  EXPECT_STREQ(vx::hidden_word(all.items[2].hidden), "invisible_attribute");
  EXPECT_EQ(all.items[2].tag, "PARTNO");
  EXPECT_EQ(options.include_hidden(false).raw().flags & OVK_FLAG_INCLUDE_HIDDEN, 0u);

  OvkTextItem older{};
  older.struct_size = offsetof(OvkTextItem, hidden);
  older.flags = OVK_ITEM_HIDDEN;
  older.hidden = OVK_HIDDEN_FROZEN_LAYER;  // beyond its record: not read
  const vx::Item item = vx::Item::from(older);
  EXPECT_FALSE(item.visible);
  EXPECT_EQ(item.hidden, vx::HiddenReason::none);
}
