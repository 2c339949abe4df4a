// vellumex-cli as a process: outputs that never collide (two runs into one folder at once, names
// decided for the whole run, the manifest of --skip-existing, inputs never replaced), one --null
// record per input, refusals of what is no regular file, and write errors on standard output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "test_files.h"
#include "app/run/batch_run.h"
#include "app/run/ovkcore_engine.h"
#include "app/run/texts.h"
#include "fakes.h"

namespace {

using vx::test::Quote;
using vx::test::ReadFile;
using vx::test::WriteFile;


namespace fs = std::filesystem;

// A small ASCII DXF drawing with one text.
std::string Drawing(const std::string& text) {
  return "  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  8\n0\n 10\n0.0\n 20\n0.0\n 40\n1.0\n  1\n" + text +
         "\n  0\nENDSEC\n  0\nEOF\n";
}

int ExitStatus(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

class CliOutputs : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vx_outputs_XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  struct Result {
    int status = -1;
    std::string out, err;
  };
  // The program in the test folder, with `args` quoted; standard output and error are kept.
  Result run(const std::vector<std::string>& args, const std::string& out_to = "") {
    std::string command = "cd " + Quote(dir_.string()) + " && LC_ALL=C " + Quote(VX_CLI_PROGRAM);
    for (const std::string& a : args) command += " " + Quote(a);
    command += " >" + (out_to.empty() ? Quote((dir_ / ".stdout").string()) : out_to) + " 2>" +
               Quote((dir_ / ".stderr").string()) + " </dev/null";
    Result r;
    r.status = ExitStatus(std::system(command.c_str()));
    r.out = ReadFile(dir_ / ".stdout");
    r.err = ReadFile(dir_ / ".stderr");
    return r;
  }

  fs::path dir_;
};

// Two programs write into one folder at once, each 200 drawings whose outputs have the names of
// the other's: every drawing's text is in its output, or the run that could not write it exits 1
// and names the drawing. Nothing is replaced, nothing is lost without a word, no part file stays.
TEST_F(CliOutputs, TwoRunsIntoOneFolderNeverReplaceEachOther) {
  constexpr int kInputs = 200;
  const int rounds = std::getenv("VX_COLLISION_ROUNDS") ? std::atoi(std::getenv("VX_COLLISION_ROUNDS")) : 20;
  fs::create_directories(dir_ / "A");
  fs::create_directories(dir_ / "B");
  for (int i = 0; i < kInputs; ++i) {
    WriteFile(dir_ / "A" / ("x" + std::to_string(i) + ".dxf"), Drawing("A" + std::to_string(i) + "A"));
    WriteFile(dir_ / "B" / ("x" + std::to_string(i) + ".dwg"), Drawing("B" + std::to_string(i) + "B"));
  }
  for (const char* mode : {"--overwrite=never", "--skip-existing"}) {
    for (int round = 0; round < rounds; ++round) {
      SCOPED_TRACE(std::string(mode) + " round " + std::to_string(round));
      fs::remove_all(dir_ / "out");
      fs::create_directories(dir_ / "out");
      std::string both;
      for (const char* side : {"A", "B"}) {
        both += "( " + Quote(VX_CLI_PROGRAM) + " -q -j 1 " + mode + " -o out " + side + " >/dev/null 2>" + side +
                ".err; echo $? >" + side + ".rc ) & ";
      }
      ASSERT_EQ(ExitStatus(std::system(("cd " + Quote(dir_.string()) + " && { " + both + "wait; }").c_str())), 0);
      const std::string a_err = ReadFile(dir_ / "A.err"), b_err = ReadFile(dir_ / "B.err");
      const int a_rc = std::atoi(ReadFile(dir_ / "A.rc").c_str()), b_rc = std::atoi(ReadFile(dir_ / "B.rc").c_str());
      int lost = 0;
      for (int i = 0; i < kInputs; ++i) {
        const std::string n = std::to_string(i);
        const std::string text = ReadFile(dir_ / "out" / ("x" + n + ".txt"));
        const bool a = text.find("A" + n + "A") != std::string::npos, b = text.find("B" + n + "B") != std::string::npos;
        ASSERT_TRUE(a != b) << "x" << n << ".txt holds one drawing's text: '" << text << "'";
        // The other drawing's text is nowhere: its run said so and failed.
        const std::string& loser_err = a ? b_err : a_err;
        const int loser_rc = a ? b_rc : a_rc;
        EXPECT_EQ(loser_rc, 1);
        const std::string loser = a ? "B/x" + n + ".dwg" : "A/x" + n + ".dxf";
        if (loser_err.find(loser + ":") == std::string::npos) ++lost;
      }
      EXPECT_EQ(lost, 0) << "drawings whose text was not written without a word\n" << a_err << b_err;
      for (const auto& e : fs::directory_iterator(dir_ / "out")) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name.size() > 4 && (name.substr(name.size() - 4) == ".txt" || name == ".vellumex-manifest.jsonl"))
            << "left over: " << name;
      }
    }
  }
}

// The console program and the window program's batch run into one folder at once: every drawing's
// text is in its output, or the run that could not write it says so (exit 1 naming the drawing; a
// row that is not "converted").
TEST_F(CliOutputs, AConsoleRunAndTheWindowsRunIntoOneFolder) {
  constexpr int kInputs = 200;
  const int rounds = std::getenv("VX_COLLISION_ROUNDS") ? std::atoi(std::getenv("VX_COLLISION_ROUNDS")) : 20;
  fs::create_directories(dir_ / "A");
  fs::create_directories(dir_ / "B");
  for (int i = 0; i < kInputs; ++i) {
    WriteFile(dir_ / "A" / ("x" + std::to_string(i) + ".dxf"), Drawing("A" + std::to_string(i) + "A"));
    WriteFile(dir_ / "B" / ("x" + std::to_string(i) + ".dwg"), Drawing("B" + std::to_string(i) + "B"));
  }
  vx::app::OvkcoreEngine engine;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all(dir_ / "out");
    fs::create_directories(dir_ / "out");
    vx::app::test::TestHost window;
    window.run_settings.folder_choice = vx::app::FolderChoice::specified;
    window.run_settings.output_folder = (dir_ / "out").string();
    window.answers = {vx::app::MessageAnswer::no_to_all};  // the window never replaces what is there
    for (int i = 0; i < kInputs; ++i) window.add((dir_ / "B").string() + "/", "x" + std::to_string(i) + ".dwg");
    int console_rc = -1;
    std::thread console([&] {
      console_rc = ExitStatus(std::system(("cd " + Quote(dir_.string()) + " && " + Quote(VX_CLI_PROGRAM) +
                                           " -q -j 1 --overwrite=never -o out A >/dev/null 2>A.err")
                                              .c_str()));
    });
    vx::app::BatchRun batch(window, engine);
    batch.setDiagnostics(nullptr);
    batch.setParallel(2);
    batch.run();
    console.join();
    const std::string console_err = ReadFile(dir_ / "A.err");
    for (int i = 0; i < kInputs; ++i) {
      const std::string n = std::to_string(i);
      const std::string text = ReadFile(dir_ / "out" / ("x" + n + ".txt"));
      const bool a = text.find("A" + n + "A") != std::string::npos, b = text.find("B" + n + "B") != std::string::npos;
      ASSERT_TRUE(a != b) << "x" << n << ".txt holds one drawing's text: '" << text << "'";
      if (a) {
        EXPECT_NE(window.entries[static_cast<size_t>(i)].state, vx::app::kTextSuccess) << "row " << n;
      } else {
        EXPECT_EQ(console_rc, 1);
        EXPECT_NE(console_err.find("A/x" + n + ".dxf:"), std::string::npos) << console_err;
      }
    }
  }
}

// Names are decided before the first conversion and kept by the manifest from run to run: a new
// drawing of the same base name gets a name of its own, the unchanged drawing is left alone, a
// changed one is converted again into its own output.
TEST_F(CliOutputs, SkipExistingDecidesByTheInputNotByTheName) {
  fs::create_directories(dir_ / "inc");
  fs::create_directories(dir_ / "out");
  fs::create_directories(dir_ / "out2");
  WriteFile(dir_ / "inc/plan.dxf", Drawing("from the dxf"));
  WriteFile(dir_ / "inc/blank.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n");
  Result first = run({"-o", "out", "inc"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(ReadFile(dir_ / "out/plan.txt").find("from the dxf"), std::string::npos);
  ASSERT_TRUE(fs::exists(dir_ / "out/.vellumex-manifest.jsonl"));

  WriteFile(dir_ / "inc/plan.dwg", Drawing("from the dwg"));
  Result second = run({"--skip-existing", "-o", "out", "inc"});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.out.find("Converted: 1, without text: 0, failed: 0, skipped: 2"), std::string::npos) << second.out;
  EXPECT_NE(ReadFile(dir_ / "out/plan.txt").find("from the dxf"), std::string::npos);
  EXPECT_NE(ReadFile(dir_ / "out/plan.dwg.txt").find("from the dwg"), std::string::npos);

  WriteFile(dir_ / "inc/plan.dxf", Drawing("the dxf changed"));
  Result third = run({"--skip-existing", "-o", "out", "inc"});
  EXPECT_EQ(third.status, 0) << third.err;
  EXPECT_NE(third.out.find("Converted: 1, without text: 0, failed: 0, skipped: 2"), std::string::npos) << third.out;
  EXPECT_NE(ReadFile(dir_ / "out/plan.txt").find("the dxf changed"), std::string::npos);
  const std::string manifest = ReadFile(dir_ / "out/.vellumex-manifest.jsonl");
  for (const char* word : {"plan.dxf", "plan.dwg", "\"status\": \"no_text\"", "fnv1a64:"})
    EXPECT_NE(manifest.find(word), std::string::npos) << word << "\n" << manifest;

  // --manifest keeps it elsewhere.
  Result elsewhere = run({"--skip-existing", "--manifest", "list.jsonl", "-o", "out2", "inc"});
  EXPECT_EQ(elsewhere.status, 0) << elsewhere.err;
  EXPECT_TRUE(fs::exists(dir_ / "list.jsonl"));
  EXPECT_FALSE(fs::exists(dir_ / "out2/.vellumex-manifest.jsonl"));
}

// No output replaces a drawing: not a drawing named like a text file given by name, not one that a
// folder scan recognises by its content, whatever --overwrite says.
TEST_F(CliOutputs, AnOutputNeverReplacesADrawing) {
  WriteFile(dir_ / "plan.txt", Drawing("I am plan.txt"));
  Result named = run({"--overwrite", "plan.txt"});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(ReadFile(dir_ / "plan.txt"), Drawing("I am plan.txt"));
  EXPECT_NE(ReadFile(dir_ / "plan.txt.txt").find("I am plan.txt"), std::string::npos);

  fs::create_directories(dir_ / "f");
  WriteFile(dir_ / "f/a.dxf", Drawing("from a.dxf"));
  WriteFile(dir_ / "f/a.txt", Drawing("from a.txt"));
  Result folder = run({"--overwrite", "f"});
  EXPECT_EQ(folder.status, 0) << folder.err;
  EXPECT_EQ(ReadFile(dir_ / "f/a.txt"), Drawing("from a.txt"));
  EXPECT_NE(ReadFile(dir_ / "f/a.dxf.txt").find("from a.dxf"), std::string::npos);

  // A drawing that is there under the output name, not an input of this run, is refused.
  WriteFile(dir_ / "b.dxf", Drawing("from b.dxf"));
  WriteFile(dir_ / "b.txt", Drawing("a drawing named b.txt"));
  Result other = run({"--overwrite", "b.dxf"});
  EXPECT_EQ(other.status, 1);
  EXPECT_EQ(ReadFile(dir_ / "b.txt"), Drawing("a drawing named b.txt"));
  EXPECT_NE(other.err.find("b.txt is a drawing"), std::string::npos) << other.err;
}

// --null writes one record per input in input order, an empty one for a drawing that gave no text
// or failed, so that the Nth record is the Nth input's.
TEST_F(CliOutputs, NullRecordsPairWithTheInputs) {
  WriteFile(dir_ / "one.dxf", Drawing("first"));
  WriteFile(dir_ / "cut.dxf", Drawing("cut").substr(0, 60));
  WriteFile(dir_ / "blank.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n");
  WriteFile(dir_ / "three.dxf", Drawing("last"));
  Result r = run({"--stdout", "--null", "one.dxf", "missing.dxf", "cut.dxf", "blank.dxf", "three.dxf"});
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> records;
  for (size_t at = 0; at < r.out.size();) {
    const size_t end = r.out.find('\0', at);
    ASSERT_NE(end, std::string::npos) << "every record ends with NUL";
    records.push_back(r.out.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0], "first\n");
  EXPECT_EQ(records[1], "");
  EXPECT_EQ(records[2], "");
  EXPECT_EQ(records[3], "");
  EXPECT_EQ(records[4], "last\n");
}

// A damaged drawing's partial text is written only with --keep-partial, and the drawing still
// counts as failed.
TEST_F(CliOutputs, PartialTextOnlyWhenAskedFor) {
  const std::string whole = Drawing("kept text");
  WriteFile(dir_ / "cut.dxf", whole.substr(0, whole.rfind("EOF")));
  Result plain = run({"cut.dxf"});
  EXPECT_EQ(plain.status, 1);
  EXPECT_FALSE(fs::exists(dir_ / "cut.txt"));
  Result kept = run({"--keep-partial", "cut.dxf"});
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(ReadFile(dir_ / "cut.txt"), "kept text\n");
  EXPECT_NE(kept.err.find("cut.dxf: the drawing is damaged (the text read before the damage is in cut.txt)"),
            std::string::npos) << kept.err;
  EXPECT_EQ(run({"--stdout", "cut.dxf"}).out, "");
  EXPECT_EQ(run({"--stdout", "--keep-partial", "cut.dxf"}).out, "kept text\n");
  EXPECT_NE(run({"--json", "cut.dxf"}).out.find("\"partial\": true"), std::string::npos);
}

// --timeout and --max-memory end one drawing with the status "limit" and its own code; the run goes
// on with the next drawing, and the partial text is kept only when asked for.
TEST_F(CliOutputs, LimitsEndOneDrawingAndTheRunGoesOn) {
  // A million texts take seconds to read even in an optimised build; the small drawing takes
  // milliseconds even under a sanitizer.
  std::string large = "  0\nSECTION\n  2\nENTITIES\n";
  for (int i = 0; i < 1000000; ++i)
    large += "  0\nTEXT\n  8\n0\n 10\n0.0\n 20\n" + std::to_string(i) + ".0\n 40\n1.0\n  1\nline " + std::to_string(i) + "\n";
  WriteFile(dir_ / "large.dxf", large + "  0\nENDSEC\n  0\nEOF\n");
  WriteFile(dir_ / "small.dxf", Drawing("small text"));

  const struct {
    std::vector<std::string> limit;
    const char* line;
  } cases[] = {
      {{"--timeout", "0.5"}, "\"status\": \"limit\", \"code\": 2003, \"code_name\": \"time_limit\""},
      {{"--max-memory=1"}, "\"status\": \"limit\", \"code\": 2006, \"code_name\": \"memory_limit\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit[0]);
    std::vector<std::string> args{"--json", "-j1"};
    args.insert(args.end(), c.limit.begin(), c.limit.end());
    Result json = run([&] { auto a = args; a.insert(a.end(), {"large.dxf", "small.dxf"}); return a; }());
    EXPECT_EQ(json.status, 1);
    const size_t cut = json.out.find('\n');
    ASSERT_NE(cut, std::string::npos) << json.out.substr(0, 300);
    EXPECT_NE(json.out.substr(0, cut).find(c.line), std::string::npos) << json.out.substr(0, 300);
    EXPECT_NE(json.out.find("small.dxf\", \"size\""), std::string::npos);
    EXPECT_NE(json.out.substr(cut).find("\"status\": \"ok\""), std::string::npos);

    std::vector<std::string> files = c.limit;
    files.insert(files.end(), {"-q", "large.dxf", "small.dxf"});
    Result plain = run(files);
    EXPECT_EQ(plain.status, 1);
    EXPECT_NE(plain.err.find("large.dxf: "), std::string::npos) << plain.err;
    EXPECT_FALSE(fs::exists(dir_ / "large.txt"));
    EXPECT_EQ(ReadFile(dir_ / "small.txt"), "small text\n");
    fs::remove(dir_ / "small.txt");
  }
  EXPECT_EQ(run({"--timeout", "0", "small.dxf"}).status, 2);
  EXPECT_EQ(run({"--max-memory", "lots", "small.dxf"}).status, 2);
}

// What is no regular file is refused at once and by name; nothing waits on a pipe.
TEST_F(CliOutputs, NoRegularFileIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo((dir_ / "pipe.dxf").c_str(), 0600), 0);
  fs::create_directories(dir_ / "folder.dwg");
  for (const std::string& path : {std::string("pipe.dxf"), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    for (const char* mode : {"--json", "--stdout", "-q"}) {
      const auto start = std::chrono::steady_clock::now();
      Result r = run({mode, path});
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find(path + ": not a regular file"), std::string::npos) << r.err;
      if (std::string(mode) == "--json") {
        EXPECT_NE(r.out.find("\"code\": 2005"), std::string::npos) << r.out;
      }
    }
  }
  Result missing = run({"--json", "gone.dwg"});
  EXPECT_NE(missing.out.find("\"status\": \"not_found\", \"code\": 21"), std::string::npos) << missing.out;
}

// A failed write on standard output is an error with one message, whatever was asked.
TEST_F(CliOutputs, WriteErrorsOnStandardOutput) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteFile(dir_ / "one.dxf", Drawing("first"));
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-V"}, {"--list-charsets"}, {"--stdout", "one.dxf"}, {"--json", "one.dxf"}, {"one.dxf"}}) {
    SCOPED_TRACE(args[0]);
    Result r = run(args, "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("standard output cannot be written: No space left on device"), std::string::npos) << r.err;
  }
}

}  // namespace
