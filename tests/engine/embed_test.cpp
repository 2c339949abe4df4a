// Embedded drawings through the engine (OvkEmbedTextToFile, OvkEmbedTextToStream,
// OvkEmbedTempName) against the stand-in DWG plug-ins, on compound documents made by the test writer.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/ovkcore.h"
#include "engine/vellumex.hpp"
#include "tests/engine/scratch_dir.hpp"
#include "tests/support/cfb_writer.h"

namespace {

// Only the version and the little-endian code page at 0x13 and 0x14 are set, with no header block
// at 0x28. memcpy copies six bytes, so the version must have at least six.
std::vector<uint8_t> dwg_head(const char* version, uint16_t code_page) {
  std::vector<uint8_t> h(0x100, 0);
  std::memcpy(h.data(), version, 6);
  h[0x13] = static_cast<uint8_t>(code_page & 0xff);
  h[0x14] = static_cast<uint8_t>(code_page >> 8);
  return h;
}

// Collects every OleErr that the engine passes to record_error, and holds the value record_error
// returns to the engine.
struct Reported {
  std::vector<OleErr> errors;
  // With 1 a failure stands; with 0 the callback waives it and the request returns 0, as
  // OtherDocumentsAreNotRead shows.
  int answer = 1;
};
// record_error is a plain function with no context argument, so it reaches the fixture's Reported
// through this pointer. It dereferences the pointer unchecked, so only requests made inside an
// EngineEmbed test may call it.
thread_local Reported* g_reported = nullptr;

// Copies the record, so the engine's OleErr need not outlive the call.
int record_error(OleErr* err) {
  g_reported->errors.push_back(*err);
  return g_reported->answer;
}

class EngineEmbed : public ::testing::Test {
 protected:
  // SetUp points the pointer at this fixture's Reported, and TearDown clears it along with the
  // plug-in folder variable.
  void SetUp() override {
    setenv("VELLUMEX_PLUGIN_DIR", VX_FAKE_DIR, 1);
    g_reported = &reported;
  }
  void TearDown() override {
    unsetenv("VELLUMEX_PLUGIN_DIR");
    g_reported = nullptr;
  }

  // A compound document with the given streams, opened as a storage.
  OvkStorage* storage(const std::string& name, const std::vector<vx::test::CfbStreamSpec>& streams) {
    const std::string path = dir.path(name);
    // Writes the compound document to disk and then opens it. Failures use EXPECT because ASSERT
    // cannot be used in a function that returns a value, so callers check the pointer themselves
    // and close it with OvkStgClose.
    EXPECT_TRUE(vx::test::write_cfb_file(path, vx::test::write_cfb(streams).bytes));
    OvkStorage* s = OvkStgOpen(path.c_str());
    EXPECT_NE(s, nullptr);
    return s;
  }

  vx::test::ScratchDir dir;
  Reported reported;
};

}  // namespace

TEST_F(EngineEmbed, DrawingInContentsIsAppendedToTheOpenFile) {
  OvkStorage* stg = storage("ole.bin", {{"Contents", dwg_head("AC1018", 38), ""}});
  ASSERT_NE(stg, nullptr);
  const std::string out_path = dir.path("out.txt");
  // "wb+" truncates the file and leaves it open for reading and writing; the engine writes at the
  // current position, after the prefix.
  OvkFile* out = OvkFileOpen(out_path.c_str(), "wb+");
  ASSERT_NE(out, nullptr);
  const std::string before = "drawing text;";
  OvkFileWrite(before.data(), 1, before.size(), out);

  vx::Options options;
  options.language("Korean");
  EmbedContext context{};
  std::snprintf(context.path, sizeof(context.path), "%s", out_path.c_str());
  // The context carries the bytes already written, 13 for "drawing text;", and the plug-in reports
  // the value it received as written=13.
  context.written = static_cast<int32_t>(before.size());
  // The handle stays the caller's. The engine returns with it open, and the suffix written next
  // lands right after the embedded text.
  EXPECT_EQ(OvkEmbedTextToFile(stg, out, &options.raw(), &context, record_error), 0);
  const std::string after = ";more";
  OvkFileWrite(after.data(), 1, after.size(), out);
  OvkFileClose(out);
  OvkStgClose(stg);

  // The drawing's own code page (ANSI_932) wins over the caller's language; one level deeper.
  const std::string expected_embedded = "embedded OvkDwg15 lang=2000 utf8=0000 charset=UTF-8 level=1 written=13";
  EXPECT_EQ(vx::test::ScratchDir::read(out_path), before + expected_embedded + after);
  // The total grows by the embedded text: 13 plus the length of expected_embedded.
  EXPECT_EQ(context.written, static_cast<int32_t>(before.size() + expected_embedded.size()));
  // The callback is called once even on success, with code 0 and the level the request ran at, one
  // deeper than the context's 0.
  ASSERT_EQ(reported.errors.size(), 1u);
  EXPECT_EQ(reported.errors[0].code, 0);
  EXPECT_EQ(reported.errors[0].level, 1);
  // The temporary file the plug-in wrote into is gone.
  EXPECT_TRUE(dir.temp_listing().empty());
}

TEST_F(EngineEmbed, ContinueFlagWritesStraightIntoTheCallersFile) {
  OvkStorage* stg = storage("ole.bin", {{"Contents", dwg_head("AC1024", 0), ""}});
  const std::string out_path = dir.path("out.txt");
  OvkFile* out = OvkFileOpen(out_path.c_str(), "wb+");
  vx::Options options;
  // With the continue flag and no callback, the plug-in's text goes straight into the caller's
  // file and no temporary file is left; the level goes from 2 to 3.
  options.flags(OVK_FLAG_EMBED_CONTINUE).language("Japanese");
  EmbedContext context{};
  context.level = 2;
  EXPECT_EQ(OvkEmbedTextToFile(stg, out, &options.raw(), &context, nullptr), 0);
  OvkFileClose(out);
  OvkStgClose(stg);
  EXPECT_EQ(vx::test::ScratchDir::read(out_path), "embedded OvkDwg24 lang=2000 utf8=0000 charset=UTF-8 level=3 written=0");
  EXPECT_TRUE(dir.temp_listing().empty());
}

TEST_F(EngineEmbed, StreamRequestsStoreTheNewTotal) {
  OvkStorage* stg = storage("ole.bin", {{"Contents", dwg_head("AC1014", 30), ""}});
  std::string collected;
  // A captureless lambda converts to the stream's function pointer, and the collected string is
  // passed through the context pointer.
  OvkOutStream stream{[](void* c, const void* d, size_t n) {
                        static_cast<std::string*>(c)->append(static_cast<const char*>(d), n);
                        return 0;
                      },
                      &collected};
  vx::Options options;
  EmbedContext context{};
  // The plug-in sees the 100 bytes already counted, and afterwards the context holds 100 plus the
  // bytes it sent.
  context.written = 100;
  EXPECT_EQ(OvkEmbedTextToStream(stg, &stream, &options.raw(), &context, nullptr), 0);
  OvkStgClose(stg);
  EXPECT_EQ(collected, "embedded OvkDwg14 lang=1000 utf8=0000 charset=UTF-8 level=1 written=100");
  EXPECT_EQ(context.written, static_cast<int32_t>(100 + collected.size()));
}

TEST_F(EngineEmbed, OtherDocumentsAreNotRead) {
  struct Case {
    const char* name;
    std::vector<vx::test::CfbStreamSpec> streams;
  };
  // Four ways a storage can lack a readable drawing: no Contents stream, Contents that are not a
  // DWG, a version outside the read range, and an empty stream. Each gives OLE_UNKNOWN.
  const Case cases[] = {
      {"no Contents stream", {{"WordDocument", std::vector<uint8_t>(600, 'w'), ""}}},
      {"Contents not a drawing", {{"Contents", std::vector<uint8_t>(64, 'x'), ""}}},
      {"DWG version not read", {{"Contents", dwg_head("AC1040", 30), ""}}},
      {"empty Contents", {{"Contents", {}, ""}}},
  };
  vx::Options options;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OvkStorage* stg = storage("doc.bin", c.streams);
    ASSERT_NE(stg, nullptr);
    const std::string out_path = dir.path("out.txt");
    OvkFile* out = OvkFileOpen(out_path.c_str(), "wb+");
    // The Reported record is shared by the whole loop, so it is reset for each case.
    reported.errors.clear();
    reported.answer = 1;
    EmbedContext context{};
    EXPECT_EQ(OvkEmbedTextToFile(stg, out, &options.raw(), &context, record_error), OVK_ERR_OLE_UNKNOWN);
    ASSERT_EQ(reported.errors.size(), 1u);
    EXPECT_EQ(reported.errors[0].code, OVK_ERR_OLE_UNKNOWN);
    EXPECT_EQ(reported.errors[0].level, 1);
    // A callback that waives the failure makes it a success.
    reported.answer = 0;
    std::string collected;
    OvkOutStream stream{[](void*, const void*, size_t) { return 0; }, nullptr};
    EXPECT_EQ(OvkEmbedTextToStream(stg, &stream, &options.raw(), &context, record_error), 0);
    EXPECT_EQ(OvkEmbedTextToStream(stg, &stream, &options.raw(), &context, nullptr), OVK_ERR_OLE_UNKNOWN);
    OvkFileClose(out);
    // The storage is closed before the next case rewrites doc.bin under the same name.
    OvkStgClose(stg);
    // A failing request writes nothing into the caller's file.
    EXPECT_EQ(vx::test::ScratchDir::read(out_path), "");
  }
  EXPECT_TRUE(dir.temp_listing().empty());
}

TEST_F(EngineEmbed, MissingHandlesAndMissingPlugin) {
  vx::Options options;
  EmbedContext context{};
  OvkOutStream stream{[](void*, const void*, size_t) { return 0; }, nullptr};
  // A null storage gives CANT_OPEN for both the file request and the stream request.
  EXPECT_EQ(OvkEmbedTextToFile(nullptr, nullptr, &options.raw(), &context, nullptr), OVK_ERR_CANT_OPEN);
  EXPECT_EQ(OvkEmbedTextToStream(nullptr, &stream, &options.raw(), &context, nullptr), OVK_ERR_CANT_OPEN);

  OvkStorage* stg = storage("ole.bin", {{"Contents", dwg_head("AC1015", 30), ""}});
  // The folder changes after the storage is opened, so the plug-in is looked up when the request
  // runs.
  setenv("VELLUMEX_PLUGIN_DIR", VX_FAKE_NONE_DIR, 1);
  EXPECT_EQ(OvkEmbedTextToStream(stg, &stream, &options.raw(), &context, nullptr), OVK_ERR_PLUGIN_MISSING);
  OvkStgClose(stg);
}

TEST_F(EngineEmbed, TempNameIsFreshAndPrivate) {
  char a[OVK_PATH_MAX], b[OVK_PATH_MAX];
  EmbedContext context{};
  // Two names, one asked for with a context and one with none, must differ, lie in the scratch
  // folder's temporary folder and give the group no rights.
  ASSERT_EQ(OvkEmbedTempName(&context, a), 0);
  ASSERT_EQ(OvkEmbedTempName(nullptr, b), 0);
  EXPECT_STRNE(a, b);
  EXPECT_EQ(std::filesystem::path(a).parent_path(), dir.temp());
  EXPECT_EQ(std::filesystem::status(a).permissions() & std::filesystem::perms::group_all,
            std::filesystem::perms::none);
  // Names asked for outside an engine request belong to the caller, who deletes them.
  EXPECT_EQ(dir.temp_listing().size(), 2u);
  std::filesystem::remove(a);
  std::filesystem::remove(b);
  // A null buffer for the name is refused with CANT_OPEN.
  EXPECT_EQ(OvkEmbedTempName(&context, nullptr), OVK_ERR_CANT_OPEN);
}
