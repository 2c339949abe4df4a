// The real plug-ins reached through the engine from its default plug-in folder: failure codes and
// log lines arrive unchanged, and no request leaves an output it should not, or a temporary file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "common/ovkcore.h"
#include "tests/engine/scratch_dir.hpp"
#include "tests/plugins/plugin_table.hpp"

using vx::test::ScratchDir;

namespace {

bool built(const char* name) {
  return std::filesystem::exists(std::string(VX_PLUGIN_BUILD_DIR) + "/lib" + name + ".so");
}

ExtractOptions options_with(uint32_t flags) {
  ExtractOptions o;
  std::memset(&o, 0, sizeof(o));
  std::snprintf(o.target_charset, sizeof(o.target_charset), "UTF-8");
  std::snprintf(o.language, sizeof(o.language), "English");
  o.flags = OVK_FLAG_FORM1 | flags;
  return o;
}

class EngineRoute : public ::testing::Test {
 protected:
  void SetUp() override { unsetenv("VELLUMEX_PLUGIN_DIR"); }
  ScratchDir dir;
};

}  // namespace

// A missing source is answered by the engine itself (21, not_found); one the system does not let us
// open goes to the plug-in its name suggests, which reports 22 with its own log line; an empty one
// is damaged.
TEST_F(EngineRoute, MissingUnreadableAndEmptySourcesThroughTheEngine) {
  struct Case {
    const char* plugin;  // the plug-in the engine hands the request to
    const char* file;
    const char* bytes;   // null: no such file
    bool locked;         // no permission to read it
    int code;
    const char* word;
    const char* start_line;
  };
  const Case cases[] = {
      {nullptr, "gone.dxf", nullptr, false, OVK_ERR_FILE_NOT_FOUND, nullptr, nullptr},
      {nullptr, "gone.dwg", nullptr, false, OVK_ERR_FILE_NOT_FOUND, nullptr, nullptr},
      {"OvkDxf15", "locked.dxf", "0\nSECTION\n", true, OVK_ERR_CANT_OPEN, "dxf",
       "\nLib OvkDxf15 export function:GETTEXT() start!"},
      {"OvkDwg15", "locked.dwg", "AC1015", true, OVK_ERR_CANT_OPEN, "dwg", "Begin Extracting Text From:"},
      {nullptr, "empty.dxf", "", false, OVK_ERR_INVALID_DRAWING, nullptr, nullptr},
      {nullptr, "empty.dwg", "", false, OVK_ERR_INVALID_DRAWING, nullptr, nullptr},
  };
  const ExtractOptions options = options_with(OVK_FLAG_LOG);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.plugin != nullptr && !built(c.plugin)) continue;
    if (c.locked && ::geteuid() == 0) continue;  // nothing is locked for root
    const std::string source = c.bytes != nullptr ? dir.write(c.file, c.bytes) : dir.path(c.file);
    if (c.locked) ::chmod(source.c_str(), 0);
    const std::string output = source + ".txt";
    EXPECT_EQ(GetText_V4(source.c_str(), output.c_str(), &options, nullptr), c.code);
    EXPECT_FALSE(std::filesystem::exists(output));
    if (c.word != nullptr) {
      char log[OVK_PATH_MAX];
      ASSERT_EQ(OvkLogName(output.c_str(), c.word, log), 0);
      EXPECT_NE(ScratchDir::read(log).find(c.start_line), std::string::npos);
      std::filesystem::remove(log);
    }
  }
  EXPECT_TRUE(dir.temp_listing().empty());
}

// Every drawing of the corpus through GetText_V4 and GetTextStream_V4: the plug-in is found, a
// success leaves a non-empty output, a failure none (a size-limit stop aside), and no
// temporary file is left. Says nothing about the text itself; the readers' tests do.
TEST_F(EngineRoute, CorpusDrawingsEndCleanly) {
  const std::filesystem::path corpus = std::filesystem::path(VX_SHARED_DIR) / "corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "corpus not found at " << corpus;
  const ExtractOptions options = options_with(0);
  int tried = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    FormatInfo info{};
    if (DetectFormat(entry.path().c_str(), &info) != 0) continue;
    SCOPED_TRACE(entry.path().string() + " (" + info.name + ")");
    const std::string output = dir.path("out.txt");
    const int code = GetText_V4(entry.path().c_str(), output.c_str(), &options, nullptr);
    if (code == OVK_ERR_PLUGIN_MISSING) continue;  // that plug-in is not built
    ++tried;
    EXPECT_NE(code, OVK_ERR_ENTRY_MISSING);
    if (code == OVK_OK) {
      EXPECT_GT(std::filesystem::file_size(output), 0u);
    } else if (code != OVK_ERR_LENGTH_OVER) {
      EXPECT_FALSE(std::filesystem::exists(output)) << "code " << code;
    }
    std::string text;
    OvkOutStream stream{[](void* c, const void* d, size_t n) {
                          static_cast<std::string*>(c)->append(static_cast<const char*>(d), n);
                          return 0;
                        },
                        &text};
    const int stream_code = GetTextStream_V4(entry.path().c_str(), &stream, &options, nullptr);
    EXPECT_EQ(stream_code, code);
    if (stream_code == OVK_OK && code == OVK_OK) {
      EXPECT_EQ(text, ScratchDir::read(output));
    }
    std::filesystem::remove(output);
    EXPECT_TRUE(dir.temp_listing().empty());
  }
  if (tried == 0) GTEST_SKIP() << "no plug-in is built";
}
