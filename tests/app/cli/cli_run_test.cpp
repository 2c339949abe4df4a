// The console program on a scripted engine: overwrite answers, exit status, messages, the stream and
// property modes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app/cli/cli_main.h"
#include "app/run/texts.h"
#include "fakes.h"

namespace vx::cli {
namespace {

using app::test::FakeEngine;
using app::test::ReadFile;
using app::test::TempDir;
using app::test::WriteFile;

std::string Drain(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buffer[512];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  return text;
}

struct Result {
  int status;
  std::string out, err;
};

Result RunCliWith(FakeEngine& engine, std::vector<std::string> args, const std::string& answers = "") {
  ::setenv("LC_ALL", "C", 1);
  args.insert(args.begin(), "vellumex-cli");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  ConsoleStreams io;
  io.out = std::tmpfile();
  io.err = std::tmpfile();
  io.answers = std::tmpfile();
  std::fputs(answers.c_str(), io.answers);
  std::rewind(io.answers);
  Result r;
  r.status = RunCli(static_cast<int>(argv.size()), argv.data(), engine, io);
  r.out = Drain(io.out);
  r.err = Drain(io.err);
  std::fclose(io.out);
  std::fclose(io.err);
  std::fclose(io.answers);
  return r;
}

TEST(CliRun, OverwriteAnswers) {
  struct Case {
    std::vector<std::string> options;
    const char* answers;
    int status;
    bool replaced;
  };
  const Case cases[] = {
      {{"--overwrite", "never"}, "", 1, false},
      {{"--overwrite", "always"}, "", 0, true},
      {{"--overwrite", "ask"}, "y\n", 0, true},
      {{"--overwrite", "ask"}, "n\n", 1, false},
      {{"--overwrite", "ask"}, "", 1, false},  // no answer
      {{"--overwrite", "ask"}, "a\n", 0, true},  // yes to all
      {{"--overwrite", "ask"}, "s\n", 1, false},  // skip all
      {{}, "y\n", 1, false},                   // answers not from a terminal: never
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options) + c.answers);
    TempDir dir;
    FakeEngine engine;
    engine.formats["a.dxf"] = "AutoCAD 2000 DXF";
    WriteFile(dir.path() / "a.dxf", "drawing");
    WriteFile(dir.path() / "a.txt", "old");
    std::vector<std::string> args = c.options;
    args.push_back(dir.str() + "a.dxf");
    Result r = RunCliWith(engine, args, c.answers);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(ReadFile(dir.path() / "a.txt") != "old", c.replaced);
    if (!c.replaced) {
      EXPECT_NE(r.err.find("Output position have the same file"), std::string::npos) << r.err;
    }
  }
}

TEST(CliRun, ExitStatusIsZeroOnlyWhenEveryDrawingSucceeded) {
  TempDir dir;
  FakeEngine engine;
  for (const char* name : {"good.dxf", "bad.dwg", "notes.txt"}) WriteFile(dir.path() / name, "x");
  engine.formats = {{"good.dxf", "AutoCAD 2000 DXF"}, {"bad.dwg", "AutoCAD 2010 DWG"}};
  engine.codes["bad.dwg"] = OVK_ERR_INVALID_DRAWING;

  Result ok = RunCliWith(engine, {dir.str() + "good.dxf"});
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_NE(ok.out.find("[1/1] " + dir.str() + "good.dxf: Success!"), std::string::npos) << ok.out;
  EXPECT_NE(ok.out.find("Converted: 1, without text: 0, failed: 0, skipped: 0, not reached: 0"), std::string::npos)
      << ok.out;

  Result mixed = RunCliWith(engine, {"--overwrite", "always", dir.str() + "good.dxf", dir.str() + "bad.dwg"});
  EXPECT_EQ(mixed.status, 1);
  EXPECT_NE(mixed.err.find(dir.str() + "bad.dwg: Wrong: Invalid AutoCAD file!"), std::string::npos) << mixed.err;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "bad.txt"));
  EXPECT_NE(mixed.out.find("Converted: 1, without text: 0, failed: 1"), std::string::npos) << mixed.out;
  EXPECT_NE(mixed.out.find(dir.str() + "bad.dwg: Failed!: Invalid AutoCAD file!"), std::string::npos) << mixed.out;

  // A drawing without text was read: not a failure, and no file is written for it.
  engine.codes["good.dxf"] = OVK_ERR_NO_TEXT;
  std::filesystem::remove(dir.path() / "good.txt");
  Result blank = RunCliWith(engine, {dir.str() + "good.dxf"});
  EXPECT_EQ(blank.status, 0) << blank.err;
  EXPECT_NE(blank.out.find("good.dxf: No text"), std::string::npos) << blank.out;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "good.txt"));
  engine.codes.erase("good.dxf");

  Result refused = RunCliWith(engine, {"--overwrite", "always", dir.str() + "notes.txt", dir.str() + "good.dxf"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("notes.txt: Invalid folder! Only No Encryption AutoCAD file can be accepted."),
            std::string::npos)
      << refused.err;

  Result missing = RunCliWith(engine, {dir.str() + "gone.dwg"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read '" + dir.str() + "gone.dwg': No such file or directory"),
            std::string::npos)
      << missing.err;
  Result bad_folder = RunCliWith(engine, {"-o", dir.str() + "nowhere", dir.str() + "good.dxf"});
  EXPECT_EQ(bad_folder.status, 2);
  Result usage = RunCliWith(engine, {});
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("--help"), std::string::npos);
}

TEST(CliRun, FoldersAreScannedAndSubfoldersOnlyOnRequest) {
  TempDir dir;
  TempDir out;
  FakeEngine engine;
  std::filesystem::create_directories(dir.path() / "sub");
  for (const char* name : {"a.dxf", "b.dwg", "sub/c.dxf", "readme.txt"}) WriteFile(dir.path() / name, "x");
  engine.formats = {{"a.dxf", "AutoCAD 2000 DXF"}, {"b.dwg", "AutoCAD 2010 DWG"}, {"c.dxf", "AutoCAD R14/LT97 DXF"}};
  Result flat = RunCliWith(engine, {"-q", "-o", out.str(), dir.path().string()});
  EXPECT_EQ(flat.status, 0) << flat.err;
  EXPECT_TRUE(flat.out.empty()) << "quiet";
  EXPECT_TRUE(std::filesystem::exists(out.path() / "a.txt"));
  EXPECT_TRUE(std::filesystem::exists(out.path() / "b.txt"));
  EXPECT_FALSE(std::filesystem::exists(out.path() / "c.txt"));
  Result deep = RunCliWith(engine, {"-q", "-r", "--overwrite", "always", "-o", out.str(), dir.path().string()});
  EXPECT_EQ(deep.status, 0) << deep.err;
  EXPECT_TRUE(std::filesystem::exists(out.path() / "c.txt"));
  TempDir empty;
  Result none = RunCliWith(engine, {empty.path().string()});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no drawings"), std::string::npos);
}

TEST(CliRun, StdoutAndPropertyModes) {
  TempDir dir;
  FakeEngine engine;
  WriteFile(dir.path() / "a.dxf", "x");
  engine.formats["a.dxf"] = "AutoCAD 2000 DXF";
  Result text = RunCliWith(engine, {"--stdout", "--charset", "Shift_JIS", dir.str() + "a.dxf"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out, "text of " + dir.str() + "a.dxf\n");
  ASSERT_EQ(engine.options.size(), 1u);
  EXPECT_STREQ(engine.options[0].target_charset, "Shift_JIS");
  EXPECT_STREQ(engine.options[0].language, "Japanese");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.txt"));

  // Reports of embedded objects never mix with the text on standard output.
  engine.call_back = [](ErrCallback cb) {
    OleErr err{};
    err.code = OVK_ERR_OLE_INVALID_FILE;
    cb(&err);
    return 0;
  };
  Result quiet = RunCliWith(engine, {"--stdout", dir.str() + "a.dxf"});
  EXPECT_EQ(quiet.out, "text of " + dir.str() + "a.dxf\n");
  Result verbose = RunCliWith(engine, {"--stdout", "-v", dir.str() + "a.dxf"});
  EXPECT_EQ(verbose.out, "text of " + dir.str() + "a.dxf\n");
  EXPECT_NE(verbose.err.find("This OleErr's code is 4003\n"), std::string::npos) << verbose.err;
  engine.call_back = nullptr;

  engine.title = "Plan \"B\"\nsecond line";
  Result lines = RunCliWith(engine, {"--properties", dir.str() + "a.dxf"});
  EXPECT_EQ(lines.status, 0) << lines.err;
  EXPECT_EQ(lines.out.substr(0, lines.out.find('\n')), "file: " + dir.str() + "a.dxf");
  EXPECT_NE(lines.out.find("\ntitle: Plan \"B\"\\nsecond line\n"), std::string::npos) << lines.out;
  EXPECT_NE(lines.out.find("\nauthor: \n"), std::string::npos);
  EXPECT_STREQ(engine.options.back().target_charset, "UTF-8");

  Result json = RunCliWith(engine, {"--properties", "--json", dir.str() + "a.dxf", dir.str() + "a.dxf"});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out.front(), '[');
  EXPECT_NE(json.out.find("\"title\": \"Plan \\\"B\\\"\\nsecond line\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("},\n  {"), std::string::npos) << json.out;

  engine.codes["a.dxf"] = OVK_ERR_NO_TEXT;
  Result empty = RunCliWith(engine, {"--stdout", dir.str() + "a.dxf"});
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.err.find("NoTextStringFound"), std::string::npos) << empty.err;
}

}  // namespace
}  // namespace vx::cli
