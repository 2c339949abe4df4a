// One classification for every interface: the C entry points (text to a file, to a stream, with
// items) and the C++ interface give the same code, and so the same status word, for the same file:
// drawings of every format and version cut at several places, empty files, a version string
// followed by junk, missing and unreadable files, and files that are no regular files (refused at
// once, never read). The real plug-ins read them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/ovkcore.h"
#include "common/result_words.h"
#include "engine/vellumex.hpp"
#include "tests/engine/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kCorpus = fs::path(VX_SHARED_DIR) / "corpus";

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What reaches a stream: nothing, the text read before the damage, or either (the cut may fall
// before or after the first text).
enum class Text { none, some, any };

struct Case {
  std::string label;
  std::string path;
  int code;
  Text text = Text::none;
};

int stream_code(const std::string& path, std::string& text) {
  ExtractOptions options = vx::Options().raw();
  OvkOutStream stream{[](void* context, const void* data, size_t length) {
                        static_cast<std::string*>(context)->append(static_cast<const char*>(data), length);
                        return 0;
                      },
                      &text};
  return GetTextStream_V4(path.c_str(), &stream, &options, nullptr);
}

class Classification : public ::testing::Test {
 protected:
  vx::test::ScratchDir dir;

  // Cuts of corpus drawings: ASCII DXF before its entities, inside them and just before the end
  // marker; binary DXF and DWG of every version at a tenth and a half, and near their end.
  void add_cuts(std::vector<Case>& cases) {
    const char* dxf_ascii[] = {"acadsharp/sample_AC1009_ascii.dxf", "acadsharp/sample_AC1015_ascii.dxf"};
    for (const char* name : dxf_ascii) {
      const std::string whole = read_all(kCorpus / name);
      ASSERT_FALSE(whole.empty()) << name;
      const size_t entities = whole.find("ENTITIES");
      const size_t end = whole.rfind("EOF");
      ASSERT_NE(entities, std::string::npos);
      const size_t inside = entities + (end - entities) / 2;
      for (size_t cut : {entities, inside, end}) {
        const std::string file = "cut" + std::to_string(cut) + "_" + fs::path(name).filename().string();
        cases.push_back({file, dir.write(file, whole.substr(0, cut)), OVK_ERR_INVALID_DRAWING,
                         cut == entities ? Text::any : Text::some});
      }
    }
    const char* others[] = {"acadsharp/sample_AC1009_binary.dxf", "acadsharp/sample_AC1015_binary.dxf",
                            "libredwg/r2.10/entities.dwg",        "libredwg/example_r13.dwg",
                            "libredwg/example_r14.dwg",           "acadsharp/sample_AC1015.dwg",
                            "acadsharp/sample_AC1018.dwg",        "acadsharp/sample_AC1021.dwg",
                            "acadsharp/sample_AC1024.dwg",        "acadsharp/sample_AC1027.dwg",
                            "acadsharp/sample_AC1032.dwg"};
    for (const char* name : others) {
      const std::string whole = read_all(kCorpus / name);
      ASSERT_FALSE(whole.empty()) << name;
      // A binary DXF drawing ends with the pair 0 "EOF": cut into it; a DWG drawing near its end.
      const bool dxf = fs::path(name).extension() == ".dxf";
      for (size_t cut : {whole.size() / 10, whole.size() / 2, dxf ? whole.size() - 5 : whole.size() / 10 * 9}) {
        const std::string file = "cut" + std::to_string(cut) + "_" + fs::path(name).filename().string();
        cases.push_back({file, dir.write(file, whole.substr(0, cut)), OVK_ERR_INVALID_DRAWING,
                         dxf ? Text::any : Text::none});
      }
    }
  }
};

TEST_F(Classification, EveryInterfaceGivesOneCodeForOneFile) {
  if (!fs::exists(kCorpus)) GTEST_SKIP() << "corpus not present";
  std::vector<Case> cases;
  add_cuts(cases);
  cases.push_back({"empty dwg", dir.write("empty.dwg", ""), OVK_ERR_INVALID_DRAWING});
  cases.push_back({"empty dxf", dir.write("empty.dxf", ""), OVK_ERR_INVALID_DRAWING});
  // A version string and then bytes that are no header: damaged, never "encrypted".
  for (const char* version : {"AC1015", "AC1018", "AC1021", "AC1024", "AC1032", "AC1014", "AC1009"}) {
    std::string junk(4096, '\xff');
    junk.replace(0, 6, version);
    cases.push_back({std::string("junk after ") + version, dir.write(std::string("junk") + version + ".dwg", junk),
                     OVK_ERR_INVALID_DRAWING});
  }
  cases.push_back({"missing dwg", dir.path("gone.dwg"), OVK_ERR_FILE_NOT_FOUND});
  cases.push_back({"missing dxf", dir.path("gone.dxf"), OVK_ERR_FILE_NOT_FOUND});
  cases.push_back({"missing folder", dir.path("no/such.dwg"), OVK_ERR_FILE_NOT_FOUND});
  fs::create_directory(dir.path("folder.dwg"));
  cases.push_back({"folder named like a drawing", dir.path("folder.dwg"), OVK_ERR_NOT_A_FILE});
  ASSERT_EQ(::mkfifo(dir.path("pipe.dxf").c_str(), 0600), 0);
  cases.push_back({"pipe without a writer", dir.path("pipe.dxf"), OVK_ERR_NOT_A_FILE});
  cases.push_back({"device", "/dev/zero", OVK_ERR_NOT_A_FILE});
  if (::geteuid() != 0) {
    const std::string locked = dir.write("locked.dwg", read_all(kCorpus / "acadsharp/sample_AC1015.dwg"));
    ::chmod(locked.c_str(), 0);
    cases.push_back({"unreadable", locked, OVK_ERR_CANT_OPEN});
  }

  const std::string output = dir.path("out.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto start = std::chrono::steady_clock::now();
    std::string text;
    EXPECT_EQ(stream_code(c.path, text), c.code);
    if (c.text != Text::any) {
      EXPECT_EQ(!text.empty(), c.text == Text::some) << "only a damaged drawing's partial text goes to the stream";
    }
    ExtractOptions options = vx::Options().raw();
    EXPECT_EQ(GetText_V4(c.path.c_str(), output.c_str(), &options, nullptr), c.code);
    EXPECT_FALSE(fs::exists(output)) << "a failed drawing leaves no output";
    const vx::Items items = vx::extract_items(c.path);
    EXPECT_EQ(items.error.code, c.code);
    const vx::Text cpp = vx::extract_text(c.path);
    EXPECT_EQ(cpp.error.code, c.code);
    EXPECT_STREQ(vx::status_word(cpp.error.status()), vx::status_word(vx::status_of_code(c.code)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "nothing waits";
  }
}

// A path with a NUL inside would name another file: the C++ interface refuses it as an argument.
TEST(ClassificationPaths, ANulInAPathIsRefused) {
  const std::string path("shed.dxf\0.anything/../../x.dwg", 30);
  EXPECT_THROW(vx::extract_text(path), std::invalid_argument);
  EXPECT_THROW(vx::extract_items(path), std::invalid_argument);
  EXPECT_THROW(vx::describe(path), std::invalid_argument);
  EXPECT_THROW(vx::detect_format(path), std::invalid_argument);
  EXPECT_THROW(vx::read_properties(path), std::invalid_argument);
  EXPECT_THROW(vx::extract_to_file("a.dxf", std::string("out\0.txt", 8)), std::invalid_argument);
}

TEST(ClassificationWords, StatusOfEachKindOfFailure) {
  const struct {
    int code;
    const char* status;
  } cases[] = {
      {OVK_ERR_FILE_NOT_FOUND, "not_found"}, {OVK_ERR_CANT_OPEN, "io_error"},   {OVK_ERR_CANT_READ, "io_error"},
      {OVK_ERR_NOT_A_FILE, "unsupported"},   {OVK_ERR_INVALID_DRAWING, "damaged"}, {OVK_ERR_NO_TEXT, "no_text"},
      {OVK_ERR_ENCRYPTED, "encrypted"},
  };
  for (const auto& c : cases) EXPECT_STREQ(OvkStatusWord(OvkStatusOfCode(c.code)), c.status) << c.code;
  EXPECT_TRUE(vx::is_partial(OVK_ERR_INVALID_DRAWING, true));
  EXPECT_FALSE(vx::is_partial(OVK_ERR_INVALID_DRAWING, false));
  EXPECT_FALSE(vx::is_partial(OVK_ERR_CANT_READ, true));
}

}  // namespace
