// Every plug-in, loaded with dlopen: exactly its entry points are exported, and the failure paths
// of the contract end with the right code and leave no output, log or temporary file behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "common/ovkbase.h"
#include "common/plugin_abi.h"
#include "tests/engine/scratch_dir.hpp"
#include "tests/plugins/plugin_table.hpp"

using vx::test::LoadedPlugin;
using vx::test::PluginSpec;
using vx::test::ScratchDir;

namespace {

// Names that the linker adds to every shared library's symbol table.
const std::set<std::string> kLinkerSymbols = {"_init", "_fini", "_edata", "_end", "__bss_start"};

// Defined dynamic symbols of a shared library, read with nm.
std::set<std::string> exported_symbols(const std::string& path, bool& ok) {
  // Runs nm through a pipe that pclose shuts when the pointer leaves scope; ok is false only when
  // popen fails, so a missing nm shows up as an empty set, which the caller also treats as
  // unavailable.
  std::set<std::string> names;
  const std::string command = "nm -D --defined-only '" + path + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ok = pipe != nullptr;
  if (!ok) return names;
  char line[4096];
  while (std::fgets(line, sizeof(line), pipe.get()) != nullptr) {
    char address[64], type[8], name[3000];
    // Each defined symbol prints as address, type letter and name; a line without all three is
    // skipped, and the linker's own names are left out so only the library's chosen exports
    // remain.
    if (std::sscanf(line, "%63s %7s %2999s", address, type, name) != 3) continue;
    if (kLinkerSymbols.count(name) == 0) names.insert(name);
  }
  return names;
}

// Zeroed first so unused fields hold nothing stale; FORM1 is always set and the given flags are
// added, e.g. options_with(OVK_FLAG_LOG) yields FORM1 | LOG.
ExtractOptions options_with(uint32_t flags) {
  ExtractOptions o;
  std::memset(&o, 0, sizeof(o));
  std::snprintf(o.target_charset, sizeof(o.target_charset), "UTF-8");
  std::snprintf(o.language, sizeof(o.language), "English");
  o.flags = OVK_FLAG_FORM1 | flags;
  return o;
}

std::string log_path(const std::string& path, const char* word) {
  char buffer[OVK_PATH_MAX];
  // An empty string on failure makes the caller's exists check fail with an empty path in its
  // message.
  return OvkLogName(path.c_str(), word, buffer) == 0 ? std::string(buffer) : std::string();
}

struct Collected {
  std::string text;
  // Appends each chunk the plug-in hands over and returns 0, so every write is accepted.
  static int write(void* context, const void* data, size_t length) {
    static_cast<Collected*>(context)->text.append(static_cast<const char*>(data), length);
    return 0;
  }
};

}  // namespace

namespace vx::test {
// Names the plug-in in test output instead of dumping the record's bytes.
inline void PrintTo(const PluginSpec& spec, std::ostream* os) { *os << spec.name; }
}  // namespace vx::test

namespace {

class PluginContract : public ::testing::TestWithParam<PluginSpec> {
 protected:
  // dir is constructed before SetUp runs, so TMPDIR already points at the private tmp folder for
  // every call the plug-in makes; a plug-in that is not built skips the test instead of failing
  // it.
  void SetUp() override {
    const PluginSpec& spec = GetParam();
    if (!std::filesystem::exists(vx::test::plugin_file(spec)))
      GTEST_SKIP() << spec.name << " is not built (" << vx::test::plugin_file(spec) << ")";
    plugin = std::make_unique<LoadedPlugin>(vx::test::plugin_file(spec));
    ASSERT_TRUE(plugin->ok()) << dlerror();
    get_text = plugin->get<GetTextWithErrCallbackFn>("GetTextWithErrCallback");
    get_stream = plugin->get<GetTextStreamWithErrCallbackFn>("GetTextStreamWithErrCallback");
    get_property = plugin->get<GetPropertyFn>("GetProperty");
    ASSERT_TRUE(get_text && get_stream && get_property);
    // The source description is all zeros except the language.
    std::memset(&info, 0, sizeof(info));
    info.language_code = OVK_LANG_WESTERN;
  }

  // Declared before plugin, so the library is closed before the folder is removed and TMPDIR
  // restored.
  ScratchDir dir;
  std::unique_ptr<LoadedPlugin> plugin;
  GetTextWithErrCallbackFn get_text = nullptr;
  GetTextStreamWithErrCallbackFn get_stream = nullptr;
  GetPropertyFn get_property = nullptr;
  SourceInfo info;
};

}  // namespace

TEST_P(PluginContract, ExportsExactlyItsEntryPoints) {
  bool ok = false;
  const std::set<std::string> names = exported_symbols(vx::test::plugin_file(GetParam()), ok);
  if (!ok || names.empty()) GTEST_SKIP() << "nm is not available";
  const std::set<std::string> expected = vx::test::expected_exports(GetParam());
  std::string extra, missing;
  // Every extra name is counted but only the first five are listed, to keep the message short.
  size_t extra_count = 0;
  for (const std::string& name : names)
    if (expected.count(name) == 0 && ++extra_count <= 5) extra += " " + name;
  for (const std::string& name : expected)
    if (names.count(name) == 0) missing += " " + name;
  EXPECT_EQ(extra_count, 0u) << "exported beside the entry points (first 5):" << extra;
  EXPECT_EQ(missing, "") << "entry points not exported";
  // The nm listing alone does not show that the loader resolves the names, so each is also looked
  // up with dlsym.
  for (const std::string& name : vx::test::expected_exports(GetParam()))
    EXPECT_NE(plugin->get<void*>(name.c_str()), nullptr) << name;
}

TEST_P(PluginContract, MissingSourceLogsTheStartLineAndLeavesNoOutput) {
  const PluginSpec& spec = GetParam();
  const ExtractOptions options = options_with(OVK_FLAG_LOG);
  const std::string source = dir.path("missing.drawing");
  const std::string output = dir.path("missing.txt");

  // A request to a file names its log after the output path.
  EXPECT_EQ(get_text(source.c_str(), output.c_str(), &options, &info, nullptr), spec.missing_code);
  EXPECT_FALSE(std::filesystem::exists(output));
  const std::string file_log = log_path(output, spec.log_word);
  ASSERT_TRUE(std::filesystem::exists(file_log)) << file_log;
  EXPECT_NE(ScratchDir::read(file_log).find(spec.start_line), std::string::npos) << ScratchDir::read(file_log);
  std::filesystem::remove(file_log);

  // Stream requests name their log after the source.
  Collected collected;
  OvkOutStream stream{Collected::write, &collected};
  EXPECT_EQ(get_stream(source.c_str(), &stream, &options, &info, nullptr), spec.missing_code);
  EXPECT_EQ(collected.text, "");
  const std::string stream_log = log_path(source, spec.log_word);
  ASSERT_TRUE(std::filesystem::exists(stream_log)) << stream_log;
  EXPECT_NE(ScratchDir::read(stream_log).find(spec.start_line), std::string::npos);
  std::filesystem::remove(stream_log);

  // Both logs were removed above, so any name left here is an output or other file the plug-in
  // wrote.
  EXPECT_TRUE(dir.listing().empty());
  EXPECT_TRUE(dir.temp_listing().empty());
}

TEST_P(PluginContract, WithoutTheLogFlagNoFileAppears) {
  const PluginSpec& spec = GetParam();
  const ExtractOptions options = options_with(0);
  const std::string folder_as_source = dir.files().string();
  const std::string source = dir.path("missing.drawing");
  const std::string output = dir.path("out.txt");
  EXPECT_EQ(get_text(source.c_str(), output.c_str(), &options, &info, nullptr), spec.missing_code);
  // A folder never opens as a source.
  EXPECT_EQ(get_text(folder_as_source.c_str(), output.c_str(), &options, &info, nullptr), spec.missing_code);
  Collected collected;
  OvkOutStream stream{Collected::write, &collected};
  EXPECT_EQ(get_stream(source.c_str(), &stream, &options, &info, nullptr), spec.missing_code);
  PropertyRecord record;
  // GetProperty is checked only for a nonzero code, since the table gives no code for it.
  EXPECT_NE(get_property(source.c_str(), &options, &record, &info), 0);
  // With the log flag clear, neither the failed requests nor the folder-as-source request may
  // leave any file, log included.
  EXPECT_TRUE(dir.listing().empty());
  EXPECT_TRUE(dir.temp_listing().empty());
}

TEST_P(PluginContract, EmptySourceFailsWithoutOutput) {
  const std::string source = dir.write("empty.drawing", "");
  const std::string output = dir.path("empty.txt");
  // The same empty source is tried without and with logging; the first round must create nothing,
  // the second only its logs.
  for (uint32_t flags : {0u, static_cast<uint32_t>(OVK_FLAG_LOG)}) {
    SCOPED_TRACE(flags);
    const ExtractOptions options = options_with(flags);
    EXPECT_EQ(get_text(source.c_str(), output.c_str(), &options, &info, nullptr), GetParam().empty_code);
    EXPECT_FALSE(std::filesystem::exists(output));
    Collected collected;
    OvkOutStream stream{Collected::write, &collected};
    EXPECT_EQ(get_stream(source.c_str(), &stream, &options, &info, nullptr), GetParam().empty_code);
    EXPECT_EQ(collected.text, "");
    // Checked each round, so a temporary file from either flag setting is caught.
    EXPECT_TRUE(dir.temp_listing().empty());
  }
  // Only the source and the logs of the logged round are left.
  std::set<std::string> expected = {"empty.drawing"};
  // Log names are the same in both rounds, so the logged round adds at most one log for the file
  // request and one for the stream request.
  for (const auto& p : {log_path(output, GetParam().log_word), log_path(source, GetParam().log_word)})
    expected.insert(std::filesystem::path(p).filename().string());
  EXPECT_EQ(dir.listing(), expected);
}

TEST_P(PluginContract, StorageEntryPointsRefuseAMissingStorage) {
  // Only DWG plug-ins export the GetText2 entry points, as expected_exports records.
  if (!GetParam().dwg) GTEST_SKIP() << "DXF plug-ins have no storage entry points";
  auto to_file = plugin->get<GetText2WithErrCallbackFn>("GetText2WithErrCallback");
  auto to_stream = plugin->get<GetText2StreamWithErrCallbackFn>("GetText2StreamWithErrCallback");
  ASSERT_TRUE(to_file && to_stream);
  const ExtractOptions options = options_with(0);
  EmbedContext context;
  std::memset(&context, 0, sizeof(context));
  Collected collected;
  OvkOutStream stream{Collected::write, &collected};
  EXPECT_EQ(to_stream(nullptr, &stream, &options, &info, &context, nullptr), OVK_ERR_CANT_OPEN);
  const std::string output = dir.path("out.txt");
  // A real open output file is passed so the refusal can be tied to the null storage alone.
  OvkFile* out = OvkFileOpen(output.c_str(), "wb+");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(to_file(nullptr, out, &options, &info, &context, nullptr), OVK_ERR_CANT_OPEN);
  OvkFileClose(out);
  EXPECT_TRUE(dir.temp_listing().empty());
}

// One test instance per row of kPlugins, named after the plug-in so that a failure names it.
INSTANTIATE_TEST_SUITE_P(AllPlugins, PluginContract, ::testing::ValuesIn(vx::test::kPlugins),
                         [](const ::testing::TestParamInfo<PluginSpec>& p) { return std::string(p.param.name); });
