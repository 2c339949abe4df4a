// OLE objects embedded in a 2000-format drawing: a compound document whose "Contents" stream holds
// another drawing is extracted through the engine into the same output, before the drawing's texts.
#include <gtest/gtest.h>

#include <filesystem>

#include "dwg_fixtures.h"
#include "plugins/engine_embed_host.h"
#include "tests/support/cfb_writer.h"
#include "tests/support/unwritable_folder.h"

using namespace vx::test::dwgfx;

namespace {

// The plug-ins' host: the engine detects the embedded drawing and calls OvkDwg15 on it.
const vx::plugins::EngineEmbedHost kEngine;

// An OLE2FRAME whose data are the given compound document.
std::vector<uint8_t> ole_frame(uint32_t handle, double x, double y, const std::vector<uint8_t>& document) {
  vx::test::ObjectWriter o(15, vx::dwg::kTypeOle2Frame);
  o.entity_prefix(handle);
  auto& d = o.data();
  d.bl(1);
  d.bl(2);
  d.bl(static_cast<uint32_t>(document.size()));
  d.rc(0);
  d.rc(0);
  d.rd2(x, y);
  for (int i = 0; i < 110; ++i) d.rc(0);
  d.raw(document);
  o.handles().h(5, 0x10);
  return o.finish();
}

std::vector<uint8_t> embedded_document(const std::string& text) {
  std::vector<uint8_t> inner = r2000_file({{0x20, vx::test::dwgfx::text(15, 0x20, 0, 0, text)}});
  return vx::test::write_cfb({{"Contents", inner, ""}}).bytes;
}

Objects drawing_with_ole(const std::vector<uint8_t>& document) {
  return {{0x20, text(15, 0x20, 0, 100, "outer")}, {0x30, ole_frame(0x30, 0, 0, document)}};
}

TEST(DwgOle, EmbeddedDrawingComesFirst) {
  std::string big(6000, 'e');  // the frame must hold more than 4 KB of data
  ExtractOptions o = utf8_options(OVK_FLAG_SEPARATOR | OVK_FLAG_EMBED_EXTRACT);
  Result r = run_file_bytes(r2000_file(drawing_with_ole(embedded_document("inner " + big))), o, OVK_LANG_WESTERN, &kEngine);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.text, "inner " + big + "|outer|");
}

TEST(DwgOle, NeedsNoTemporaryFolder) {
  // The document is opened where it lies in the drawing: a temporary folder nobody can write
  // changes nothing.
  std::string pattern = (std::filesystem::temp_directory_path() / "vx_dwg_ole_XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  {
    const vx::test::UnwritableFolder unwritable(pattern);
    const vx::test::ScopedTmpdir tmpdir(unwritable.path());
    ExtractOptions o = utf8_options(OVK_FLAG_SEPARATOR | OVK_FLAG_EMBED_EXTRACT);
    o.placement = 0;
    const std::string big(6000, 'e');
    Result r = run_file_bytes(r2000_file(drawing_with_ole(embedded_document("inner " + big))), o, OVK_LANG_WESTERN,
                              &kEngine);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text, "inner " + big + "|outer|");
  }
  std::filesystem::remove_all(pattern);
}

TEST(DwgOle, FlagsDecideWhatHappens) {
  std::vector<uint8_t> big_doc = embedded_document("inner " + std::string(6000, 'e'));
  std::vector<uint8_t> small_doc = embedded_document("tiny");
  struct Case {
    const char* name;
    const std::vector<uint8_t>* doc;
    uint32_t flags;
    int rc;
    std::string text;
  } cases[] = {
      {"not extracted without the flag", &big_doc, 0, 0, "outer|"},
      {"refused", &big_doc, OVK_FLAG_EMBED_REFUSE, OVK_ERR_OLE_OUT_OF_LIMIT, ""},
      {"small frame skipped though refused", &small_doc, OVK_FLAG_EMBED_REFUSE, 0, "outer|"},
      {"small frame skipped", &small_doc, OVK_FLAG_EMBED_EXTRACT, 0, "outer|"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ExtractOptions o = utf8_options(OVK_FLAG_SEPARATOR | k.flags);
    Result r = run_file_bytes(r2000_file(drawing_with_ole(*k.doc)), o, OVK_LANG_WESTERN, &kEngine);
    EXPECT_EQ(r.rc, k.rc);
    EXPECT_EQ(r.text, k.text);
  }
}

TEST(DwgOle, FailedEmbeddedObjectStopsUnlessIgnored) {
  // A compound document without "Contents": the engine cannot read it.
  std::vector<uint8_t> doc = vx::test::write_cfb({{"Other", std::vector<uint8_t>(6000, 1), ""}}).bytes;
  ExtractOptions stop = utf8_options(OVK_FLAG_SEPARATOR | OVK_FLAG_EMBED_EXTRACT);
  Result a = run_file_bytes(r2000_file(drawing_with_ole(doc)), stop, OVK_LANG_WESTERN, &kEngine);
  EXPECT_NE(a.rc, 0);
  EXPECT_EQ(a.text, "");
  ExtractOptions go_on = utf8_options(OVK_FLAG_SEPARATOR | OVK_FLAG_EMBED_EXTRACT | OVK_FLAG_EMBED_IGNORE_FAIL);
  Result b = run_file_bytes(r2000_file(drawing_with_ole(doc)), go_on, OVK_LANG_WESTERN, &kEngine);
  EXPECT_EQ(b.rc, 0);
  EXPECT_EQ(b.text, "outer|");
}

}  // namespace
