// The DWG entry points' call flow: results, output files that stay or go, the storage entry points
// with their callback, and the plug-ins' exports.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/plugin_abi.h"
#include "dwg/driver.h"
#include "dwg_fixtures.h"
#include "tests/support/cfb_writer.h"

using namespace vx::test::dwgfx;
namespace fs = std::filesystem;

namespace {

// The two variants differ in the engine name (the third field, which the storage callback reports
// as "dwg2004" below) and in their last flag; the call flow tested here does not depend on either.
constexpr vx::dwg::DwgVariant kDwg15Like{"OvkDwg15", vx::dwg::kOvkDwg15, "dwg2004", false};
constexpr vx::dwg::DwgVariant kCountingBack{"OvkDwg15", vx::dwg::kOvkDwg15, "dwg2007", true};

class DwgDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    // One directory per process and test name keeps parallel runs and separate tests from sharing
    // files, and TearDown removes it with everything in it.
    dir_ = fs::temp_directory_path() / ("vx_dwg_driver_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The output stream is a temporary, so it is flushed and closed at the end of this statement,
  // before the returned path is used.
  std::string put(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string p = (dir_ / name).string();
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return p;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // A file that cannot be opened reads as an empty string.
  static std::string read(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  fs::path dir_;
};

// "hello" stands above "world" (y 1 against y 0), so the top-to-bottom reading order writes
// "hello" first.
std::vector<uint8_t> hello_file() {
  return r2000_file({{0x20, text(15, 0x20, 0, 1, "hello")}, {0x21, text(15, 0x21, 0, 0, "world")}});
}

TEST_F(DwgDriver, FileRequestResults) {
  std::vector<uint8_t> good = hello_file();
  std::vector<uint8_t> wrong_version = good;
  // Only the version string changes; every other byte is still a valid drawing.
  std::memcpy(wrong_version.data(), "AC1014", 6);
  std::vector<uint8_t> no_zero = good;
  // Byte 6 follows the six-character version string; any nonzero value there should make the
  // drawing invalid.
  no_zero[6] = 1;
  std::vector<uint8_t> bad_map = good;
  {
    // The little-endian 32-bit word at 0x2C is read as the map's file offset, so the damage lands
    // in the map and the header stays intact.
    uint32_t map = bad_map[0x2C] | (bad_map[0x2D] << 8) | (bad_map[0x2E] << 16) | (bad_map[0x2F] << 24);
    bad_map[map + 3] = 0x7F;  // the first location offset becomes -63
  }
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool exists;
    int rc;
    bool file_stays;
    std::string text;
  } cases[] = {
      {"texts", good, true, 0, true, "hello|world|"},
      {"no texts", r2000_file({{0x20, text(15, 0x20, 0, 0, "")}}), true, OVK_ERR_NO_TEXT, false, ""},
      // Bytes that end early are the drawing's fault (damaged); only a source that cannot be opened
      // is the system's.
      {"empty file", {}, true, OVK_ERR_INVALID_DRAWING, false, ""},
      {"missing source", {}, false, OVK_ERR_CANT_OPEN, false, ""},
      {"other version", wrong_version, true, OVK_ERR_UNSUPPORTED_VERSION, false, ""},
      {"version without its zero", no_zero, true, OVK_ERR_INVALID_DRAWING, false, ""},
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 60), true, OVK_ERR_INVALID_DRAWING, false, ""},
      {"cut before the objects end", std::vector<uint8_t>(good.begin(), good.end() - 40), true,
       OVK_ERR_INVALID_DRAWING, false, ""},
      {"map offset out of range", bad_map, true, OVK_ERR_INVALID_DRAWING, false, ""},
  };
  // Each case reuses in.dwg and out.txt, and out.txt is removed at the end of each pass, so the
  // existence check never sees an earlier case's file; every failing case expects no output to
  // remain.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    std::string src = k.exists ? put("in.dwg", k.bytes) : path("absent.dwg");
    std::string out = path("out.txt");
    ExtractOptions o = utf8_options();
    SourceInfo info{};
    info.language_code = OVK_LANG_WESTERN;
    // utf8_options() sets OVK_FLAG_SEPARATOR with '|', so each text is followed by '|'; that gives
    // "hello|world|" for the good file.
    EXPECT_EQ(vx::dwg::get_text_file(kDwg15Like, src.c_str(), out.c_str(), &o, &info, nullptr, nullptr), k.rc);
    EXPECT_EQ(fs::exists(out), k.file_stays);
    if (k.file_stays) {
      EXPECT_EQ(read(out), k.text);
    }
    fs::remove(out);
  }
}

TEST_F(DwgDriver, SizeLimitKeepsWhatWasWritten) {
  std::string src = put("in.dwg", hello_file());
  std::string out = path("out.txt");
  // With only OVK_FLAG_SIZE_LIMIT set, no separator is written: "hello" (5) plus "wo" (2) fills
  // the limit of 7, and the call reports OVK_ERR_LENGTH_OVER but keeps those bytes.
  ExtractOptions o = utf8_options(OVK_FLAG_SIZE_LIMIT);
  o.size_limit = 7;
  SourceInfo info{};
  EXPECT_EQ(vx::dwg::get_text_file(kDwg15Like, src.c_str(), out.c_str(), &o, &info, nullptr, nullptr),
            OVK_ERR_LENGTH_OVER);
  EXPECT_EQ(read(out), "hellowo");
  // A limit of 0: nothing fits, so no file stays.
  o.size_limit = 0;
  EXPECT_EQ(vx::dwg::get_text_file(kDwg15Like, src.c_str(), out.c_str(), &o, &info, nullptr, nullptr),
            OVK_ERR_LENGTH_OVER);
  EXPECT_FALSE(fs::exists(out));
}

// Extracts with a file size limit of 4 bytes and ends the process with the call's code (98 when the
// output file stayed).
[[noreturn]] void extract_under_a_size_limit(const std::string& src, const std::string& out) {
  // When SIGXFSZ is ignored, a write past RLIMIT_FSIZE fails with an error instead of killing the
  // child, so the driver gets to report it.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = 4;
  // Exit code 99 marks a failed setup, which differs from any code the extraction can give.
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(99);
  ExtractOptions o = utf8_options();
  SourceInfo info{};
  int rc = vx::dwg::get_text_file(kDwg15Like, src.c_str(), out.c_str(), &o, &info, nullptr, nullptr);
  // _Exit skips destructors and atexit handlers, so the exit code is exactly 98 or the call's
  // result.
  std::_Exit(fs::exists(out) ? 98 : rc);
}

TEST_F(DwgDriver, TextTheCloseCannotWriteIsAFailure) {
  // The texts wait in the stream's buffer until the close; the size limit makes that last write fail.
  // The call must not report success with a cut file (in a child: the limit is per process).
  std::string src = put("in.dwg", hello_file());
  std::string out = path("out.txt");
  // The 12 bytes of "hello|world|" are more than the 4-byte limit allows.
  EXPECT_EXIT(extract_under_a_size_limit(src, out), ::testing::ExitedWithCode(OVK_ERR_CANT_WRITE), "");
}

TEST_F(DwgDriver, EmbeddedLevelContinuesAndStoresTheCount) {
  std::string src = put("in.dwg", hello_file());
  std::string out = path("out.txt");
  ExtractOptions o = utf8_options(OVK_FLAG_EMBED_CONTINUE);
  SourceInfo info{};
  EmbedContext embed{};
  embed.written = 100;
  // embed.written starts at 100 and the call adds the 10 bytes of "helloworld" (no separator
  // flag), giving 110.
  EXPECT_EQ(vx::dwg::get_text_file(kCountingBack, src.c_str(), out.c_str(), &o, &info, &embed, nullptr), 0);
  EXPECT_EQ(embed.written, 110);
  EXPECT_EQ(read(out), "helloworld");
}

TEST_F(DwgDriver, StreamRequest) {
  std::string src = put("in.dwg", hello_file());
  std::string text;
  // collect appends each chunk to text; the same stream is used again for the empty drawing below.
  OvkOutStream stream{collect, &text};
  ExtractOptions o = utf8_options();
  SourceInfo info{};
  EXPECT_EQ(vx::dwg::get_text_stream(kDwg15Like, src.c_str(), &stream, &o, &info, nullptr), 0);
  EXPECT_EQ(text, "hello|world|");
  // A drawing with no objects has nothing to write, so the stream call reports OVK_ERR_NO_TEXT.
  std::string empty_src = put("none.dwg", r2000_file({}));
  EXPECT_EQ(vx::dwg::get_text_stream(kDwg15Like, empty_src.c_str(), &stream, &o, &info, nullptr), OVK_ERR_NO_TEXT);
}

// The members are static so record can be passed as a plain function pointer; it keeps a copy of
// each report and returns answer to the driver.
struct CallbackLog {
  static inline std::vector<OleErr> seen;
  static inline int answer = 1;
  static int record(OleErr* e) {
    seen.push_back(*e);
    return answer;
  }
};

TEST_F(DwgDriver, StorageEntryPointsReportToTheCallback) {
  std::string with = path("with.cfb"), without = path("without.cfb");
  // with.cfb holds the drawing in a "Contents" stream; without.cfb has only an unrelated "Other"
  // stream.
  ASSERT_TRUE(vx::test::write_cfb_file(with, vx::test::write_cfb({{"Contents", hello_file(), ""}}).bytes));
  ASSERT_TRUE(vx::test::write_cfb_file(without, vx::test::write_cfb({{"Other", {1, 2, 3}, ""}}).bytes));
  ExtractOptions o = utf8_options();
  SourceInfo info{};
  EmbedContext embed{};
  embed.level = 3;
  std::string text;
  OvkOutStream stream{collect, &text};

  OvkStorage* stg = OvkStgOpen(with.c_str());
  ASSERT_NE(stg, nullptr);
  CallbackLog::seen.clear();
  CallbackLog::answer = 1;
  // A successful call still reports once to the callback, with the level taken from embed, the
  // engine from the variant and code 0.
  EXPECT_EQ(vx::dwg::get_text_storage(kDwg15Like, stg, nullptr, &stream, &o, &info, &embed, CallbackLog::record), 0);
  OvkStgClose(stg);
  EXPECT_EQ(text, "hello|world|");
  // embed starts at zero, so written equals the 12 bytes of "hello|world|".
  EXPECT_EQ(embed.written, 12);
  ASSERT_EQ(CallbackLog::seen.size(), 1u);
  EXPECT_EQ(CallbackLog::seen[0].level, 3);
  EXPECT_STREQ(CallbackLog::seen[0].engine, "dwg2004");
  EXPECT_EQ(CallbackLog::seen[0].code, 0);

  stg = OvkStgOpen(without.c_str());
  ASSERT_NE(stg, nullptr);
  CallbackLog::seen.clear();
  // With the callback answering 1, the missing drawing stream is returned as
  // OVK_ERR_OLE_INVALID_FILE.
  EXPECT_EQ(vx::dwg::get_text_storage(kDwg15Like, stg, nullptr, &stream, &o, &info, &embed, CallbackLog::record),
            OVK_ERR_OLE_INVALID_FILE);
  CallbackLog::answer = 0;  // the callback lets the failure pass
  EXPECT_EQ(vx::dwg::get_text_storage(kDwg15Like, stg, nullptr, &stream, &o, &info, &embed, CallbackLog::record), 0);
  OvkStgClose(stg);
  // Each of the two failing calls reported exactly once.
  ASSERT_EQ(CallbackLog::seen.size(), 2u);
  EXPECT_EQ(CallbackLog::seen[1].code, OVK_ERR_OLE_INVALID_FILE);
  // A null storage gives OVK_ERR_CANT_OPEN even without a callback.
  EXPECT_EQ(vx::dwg::get_text_storage(kDwg15Like, nullptr, nullptr, &stream, &o, &info, &embed, nullptr),
            OVK_ERR_CANT_OPEN);
}

TEST(DwgPlugins, ExportTheirEntryPoints) {
  struct Case {
    const char* path;
    bool text5;
  } cases[] = {{VX_OVKDWG15_PATH, false}, {VX_OVKDWG24_PATH, true}, {VX_OVKDWG21_PATH, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.path);
    // RTLD_NOW makes unresolved symbols fail at load time, where dlerror can show them, instead of
    // at the first call.
    void* h = dlopen(k.path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    for (const char* name : {"GetTextWithErrCallback", "GetTextStreamWithErrCallback", "GetProperty",
                             "GetText2WithErrCallback", "GetText2StreamWithErrCallback"})
      EXPECT_NE(dlsym(h, name), nullptr) << name;
    EXPECT_EQ(dlsym(h, "GetText5WithErrCallback") != nullptr, k.text5);
    dlclose(h);
  }
}

TEST_F(DwgDriver, PluginsTakeOnlyTheirVersions) {
  std::string src = put("in.dwg", hello_file());
  std::string out = path("out.txt");
  ExtractOptions o = utf8_options();
  SourceInfo info{};
  struct Case {
    const char* path;
    int rc;
  } cases[] = {{VX_OVKDWG15_PATH, 0}, {VX_OVKDWG24_PATH, -1}, {VX_OVKDWG21_PATH, -1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.path);
    void* h = dlopen(k.path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr);
    auto fn = reinterpret_cast<GetTextWithErrCallbackFn>(dlsym(h, "GetTextWithErrCallback"));
    EXPECT_EQ(fn(src.c_str(), out.c_str(), &o, &info, nullptr), k.rc);
    EXPECT_EQ(fs::exists(out), k.rc == 0);
    fs::remove(out);
    dlclose(h);
  }
}

}  // namespace
