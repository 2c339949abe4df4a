// vellumex-cli run as a process on drawings of the shared corpus.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "test_files.h"
#include "tests/support/unwritable_folder.h"

namespace {

using vx::test::Quote;
using vx::test::ReadFile;
using vx::test::WriteFile;

namespace fs = std::filesystem;

const fs::path kCorpus = VX_CORPUS_DIR;

class CliProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "corpus not found at " << kCorpus;
    std::string pattern = (fs::temp_directory_path() / "vx_cli_XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  struct Result {
    int status = -1;
    std::string out, err;
  };

  // Runs the program with the given arguments (and text on standard input) in the C locale unless
  // `locale` says otherwise; `environment`: more NAME=value words before the program.
  Result run(const std::vector<std::string>& args, const std::string& input = "", const std::string& locale = "C",
             const std::string& environment = "") {
    WriteFile(dir_ / ".stdin", input);
    std::string command = "LC_ALL=" + locale + " " + environment + " " + Quote(VX_CLI_PROGRAM);
    for (const std::string& a : args) command += " " + Quote(a);
    command += " <" + Quote((dir_ / ".stdin").string()) + " >" + Quote((dir_ / ".stdout").string()) + " 2>" +
               Quote((dir_ / ".stderr").string());
    Result r;
    int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(dir_ / ".stdout");
    r.err = ReadFile(dir_ / ".stderr");
    fs::remove(dir_ / ".stdin");
    fs::remove(dir_ / ".stdout");
    fs::remove(dir_ / ".stderr");
    return r;
  }

  fs::path corpus(const std::string& relative) {
    fs::path p = kCorpus / relative;
    if (!fs::exists(p)) ADD_FAILURE() << "missing corpus drawing " << p;
    return p;
  }
  // A copy of a corpus drawing in the test folder, so that output beside it lands there.
  fs::path copy(const std::string& relative, const std::string& name) {
    fs::path target = dir_ / name;
    fs::copy_file(corpus(relative), target, fs::copy_options::overwrite_existing);
    return target;
  }

  // Whether JSON lines follow the schema (checked with python3-jsonschema when it is installed).
  void ExpectSchema(const std::string& jsonl) {
    if (std::system("/usr/bin/python3 -c 'import jsonschema' 2>/dev/null") != 0) return;
    const fs::path lines = dir_ / "lines.jsonl";
    WriteFile(lines, jsonl);
    const std::string checker = "/usr/bin/python3 -c 'import json, sys, jsonschema\n"
                                "schema = json.load(open(sys.argv[1]))\n"
                                "v = jsonschema.Draft202012Validator(schema)\n"
                                "bad = [e.message for line in open(sys.argv[2]) for e in v.iter_errors(json.loads(line))]\n"
                                "print(bad[:3]); sys.exit(1 if bad else 0)' " +
                                Quote(VX_SCHEMA) + " " + Quote(lines.string());
    EXPECT_EQ(std::system(checker.c_str()), 0);
  }

  fs::path dir_;
};

constexpr const char* kSampleText = "Hello this is a single line text";

TEST_F(CliProcess, ConvertsDrawingsOfEachKindIntoTheOutputFolder) {
  const char* drawings[] = {"acadsharp/sample_AC1015_ascii.dxf", "acadsharp/sample_AC1015_binary.dxf",
                            "acadsharp/sample_AC1015.dwg"};
  std::vector<std::string> args = {"-o", dir_.string()};
  for (const char* d : drawings) args.push_back(corpus(d).string());
  Result r = run(args);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  for (const char* name : {"sample_AC1015_ascii.txt", "sample_AC1015_binary.txt", "sample_AC1015.txt"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(dir_ / name));
    EXPECT_NE(ReadFile(dir_ / name).find(kSampleText), std::string::npos);
  }
  EXPECT_NE(r.out.find("Converted: 3, without text: 0, failed: 0, skipped: 0, not reached: 0"), std::string::npos)
      << r.out;
}

TEST_F(CliProcess, AnUnwritableTemporaryFolderStopsNoDrawing) {
  // Drawings are read without temporary files; standard input, which is kept in one, is refused
  // with a message that names the folder.
  const vx::test::UnwritableFolder unwritable(dir_);
  const std::string tmpdir = "TMPDIR=" + Quote(unwritable.path());
  const std::vector<std::string> args = {
      "--stdout", corpus("acadsharp/sample_AC1015_ascii.dxf").string(),
      corpus("acadsharp/sample_AC1015_binary.dxf").string(), corpus("acadsharp/sample_AC1015.dwg").string(),
      corpus("acadsharp/sample_AC1032.dwg").string()};
  const Result usual = run(args);
  const Result r = run(args, "", "C", tmpdir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, usual.out);
  EXPECT_NE(r.out.find(kSampleText), std::string::npos);

  Result piped = run({"--stdout", "-"}, ReadFile(corpus("acadsharp/sample_AC1015_ascii.dxf")), "C", tmpdir);
  EXPECT_NE(piped.status, 0);
  EXPECT_NE(piped.err.find("standard input cannot be kept in the temporary folder " + unwritable.path() + ":"),
            std::string::npos)
      << piped.err;
}

TEST_F(CliProcess, OutputBesideTheDrawingAndTheOverwriteAnswers) {
  fs::path drawing = copy("acadsharp/sample_AC1015_ascii.dxf", "plan.dxf");
  fs::path output = dir_ / "plan.txt";
  Result first = run({drawing.string()});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string text = ReadFile(output);
  ASSERT_NE(text.find(kSampleText), std::string::npos);

  WriteFile(output, "kept");
  Result never = run({"--overwrite=never", drawing.string()});
  EXPECT_EQ(never.status, 1);
  EXPECT_EQ(ReadFile(output), "kept");
  EXPECT_NE(never.err.find(output.string() + " exists (not overwritten"), std::string::npos) << never.err;

  Result no = run({"--overwrite=ask", drawing.string()}, "n\n");
  EXPECT_EQ(no.status, 1);
  EXPECT_EQ(ReadFile(output), "kept");

  Result yes = run({"--overwrite=ask", drawing.string()}, "y\n");
  EXPECT_EQ(yes.status, 0) << yes.err;
  EXPECT_EQ(ReadFile(output), text);

  WriteFile(output, "kept");
  Result always = run({"--overwrite", drawing.string()});
  EXPECT_EQ(always.status, 0);
  EXPECT_EQ(ReadFile(output), text);

  // With a time stamp the plain name is left alone and no question is asked.
  Result stamped = run({"-t", drawing.string()});
  EXPECT_EQ(stamped.status, 0) << stamped.err;
  int stamped_files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) {
    if (std::regex_match(e.path().filename().string(), std::regex("plan_[0-9]{8}_[0-9]{6}\\.txt"))) ++stamped_files;
  }
  EXPECT_EQ(stamped_files, 1);
}

TEST_F(CliProcess, FailedFilesLeaveNoOutputAndSetTheStatus) {
  fs::path good = copy("acadsharp/sample_AC1015.dwg", "good.dwg");
  // A drawing cut short: the version string is intact, the rest is missing.
  std::string bytes = ReadFile(good);
  WriteFile(dir_ / "cut.dwg", bytes.substr(0, 1500));
  WriteFile(dir_ / "notes.dwg", "just some words\n");
  Result r = run({"--overwrite", (dir_ / "cut.dwg").string(), good.string(), (dir_ / "notes.dwg").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(fs::exists(dir_ / "good.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "cut.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "notes.txt"));
  EXPECT_NE(r.err.find("notes.dwg"), std::string::npos) << r.err;
  Result missing = run({(dir_ / "absent.dxf").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos);
}

TEST_F(CliProcess, StdoutModeWritesWhatTheFileModeWrites) {
  fs::path drawing = copy("acadsharp/sample_AC1015_ascii.dxf", "plan.dxf");
  Result file = run({drawing.string()});
  ASSERT_EQ(file.status, 0) << file.err;
  Result text = run({"--stdout", drawing.string()});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out, ReadFile(dir_ / "plan.txt"));
  Result sjis = run({"--stdout", "--charset", "UTF-16", "--byte-order", "little", drawing.string()});
  EXPECT_EQ(sjis.status, 0) << sjis.err;
  EXPECT_GT(sjis.out.size(), text.out.size());
  Result usage = run({"--stdout"});
  EXPECT_EQ(usage.status, 2);
}

TEST_F(CliProcess, PropertiesAsLinesAndJson) {
  fs::path dwg = corpus("acadsharp/sample_AC1018.dwg");
  fs::path dxf = corpus("acadsharp/sample_AC1018_ascii.dxf");
  Result lines = run({"--properties", dwg.string(), dxf.string()});
  EXPECT_EQ(lines.status, 0) << lines.err;
  EXPECT_EQ(lines.out.rfind("file: " + dwg.string() + "\n", 0), 0u) << lines.out;
  EXPECT_NE(lines.out.find("\nfile: " + dxf.string() + "\n"), std::string::npos);
  for (const char* field : {"title: ", "author: ", "created: ", "modified: ", "editing_time: "}) {
    EXPECT_NE(lines.out.find(std::string("\n") + field), std::string::npos) << field;
  }
  // One field set for both, dates in ISO 8601.
  EXPECT_TRUE(std::regex_search(lines.out, std::regex("\ncreated: [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}\n"))) << lines.out;
  EXPECT_TRUE(std::regex_search(lines.out, std::regex("\nediting_time: P[0-9DTHMS]+\n"))) << lines.out;
  Result json = run({"--properties", "--json", dwg.string()});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out.rfind("{\"record\": \"drawing\", \"path\": ", 0), 0u) << json.out;
  EXPECT_NE(json.out.find("\"editing_time\": \"P"), std::string::npos) << json.out;
  // A drawing with a revision and custom properties (in the header and in the summary record).
  fs::path custom = corpus("synth/ver_R2018_AC1032.dxf");
  Result with_custom = run({"--properties", "--json", custom.string()});
  EXPECT_EQ(with_custom.status, 0) << with_custom.err;
  EXPECT_NE(with_custom.out.find("\"revision\": \"7\""), std::string::npos) << with_custom.out;
  EXPECT_NE(with_custom.out.find("\"custom\": {\"Project\": \"Synth-Project-42\", \"Client\": \"ACME Synthetic\"}"),
            std::string::npos)
      << with_custom.out;
  Result custom_lines = run({"--properties", custom.string()});
  EXPECT_NE(custom_lines.out.find("\nrevision: 7\n"), std::string::npos) << custom_lines.out;
  EXPECT_NE(custom_lines.out.find("\ncustom: Client = ACME Synthetic\n"), std::string::npos) << custom_lines.out;
  Result bad = run({"--properties", (dir_ / "absent.dwg").string()});
  EXPECT_EQ(bad.status, 1);
}

TEST_F(CliProcess, OneDrawingHasOneCreationDateInEveryFormat) {
  // One drawing saved in every version. From the 2000 format on, DWG keeps only the universal
  // time and DXF both times: all give the universal one. R12 DXF and R14 DWG keep only the local
  // time, one hour later here.
  const std::pair<const char*, const char*> drawings[] = {
      {"acadsharp/sample_AC1015.dwg", "2022-02-21T10:23:03"},
      {"acadsharp/sample_AC1018.dwg", "2022-02-21T10:23:03"},
      {"acadsharp/sample_AC1021.dwg", "2022-02-21T10:23:03"},
      {"acadsharp/sample_AC1024.dwg", "2022-02-21T10:23:03"},
      {"acadsharp/sample_AC1027.dwg", "2022-02-21T10:23:03"},
      {"acadsharp/sample_AC1032.dwg", "2022-02-21T10:23:03"},
      {"acadsharp/sample_AC1015_ascii.dxf", "2022-02-21T10:23:03"},
      {"acadsharp/sample_AC1018_binary.dxf", "2022-02-21T10:23:03"},
      {"acadsharp/sample_AC1032_ascii.dxf", "2022-02-21T10:23:03"},
      {"acadsharp/sample_AC1014.dwg", "2022-02-21T11:23:03"},
      {"acadsharp/sample_AC1009_ascii.dxf", "2022-02-21T11:23:03"},
  };
  for (const auto& [path, created] : drawings) {
    Result r = run({"--properties", corpus(path).string()});
    EXPECT_EQ(r.status, 0) << path << r.err;
    EXPECT_NE(r.out.find(std::string("\ncreated: ") + created + "\n"), std::string::npos) << path << "\n" << r.out;
  }
}

TEST_F(CliProcess, TextsFollowTheLocale) {
  fs::path drawing = copy("acadsharp/sample_AC1015_ascii.dxf", "plan.dxf");
  Result ja = run({"-o", dir_.string() + "/", drawing.string()}, "", "ja_JP.UTF-8");
  EXPECT_EQ(ja.status, 0) << ja.err;
  EXPECT_NE(ja.out.find("変換: 1、"), std::string::npos) << ja.out;
  // Messages of the engine's codes in the language's words.
  WriteFile(dir_ / "words.dwg", "no drawing\n");
  Result zh = run({"--stdout", (dir_ / "words.dwg").string()}, "", "zh_CN.UTF-8");
  EXPECT_EQ(zh.status, 1);
  EXPECT_NE(zh.err.find("words.dwg: "), std::string::npos) << zh.err;
  EXPECT_EQ(zh.err.find("CantDetectFile"), std::string::npos) << zh.err;
  Result de = run({"--version"}, "", "de_DE.UTF-8");
  EXPECT_EQ(de.status, 0);
  EXPECT_EQ(de.out.rfind("vellumex-cli ", 0), 0u);
}

// The whole corpus as JSON lines: every line follows the schema (checked with python3-jsonschema
// when it is installed), and title blocks come out as attribute tags with their values.
TEST_F(CliProcess, JsonLinesOfTheCorpusFollowTheSchemaAndCarryTitleBlockTags) {
  Result r = run({"--json", "--hash", "-r", kCorpus.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  ExpectSchema(r.out);
  // Tag and value of title-block attributes, in drawings of both sources.
  for (const char* expected : {"\"kind\": \"attribute\", \"text\": \"17\", \"tag\": \"ATTINFO\"",
                               "\"kind\": \"attribute\", \"text\": \"valoro\", \"tag\": \"ETIKEDO\""}) {
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected;
  }
}

// Texts the drawing hides come only with --hidden, where the drawing would place them, their items
// marked with the reason; without it the lines carry no visibility at all. The same in DWG and DXF.
TEST_F(CliProcess, HiddenTextsOnlyOnRequest) {
  for (const char* drawing : {"synth-dwg/ver_R2000_AC1015.dwg", "synth/ver_R2000_AC1015.dxf"}) {
    SCOPED_TRACE(drawing);
    const std::string path = corpus(drawing).string();
    const Result shown = run({"--json", path});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out.find("\"visible\""), std::string::npos);
    EXPECT_EQ(shown.out.find("PN-4711"), std::string::npos);
    EXPECT_EQ(shown.out.find("Frozen layer TEXT"), std::string::npos);

    const Result all = run({"--json", "--hidden", path});
    EXPECT_EQ(all.status, 0) << all.err;
    ExpectSchema(all.out);
    for (const char* item : {"\"kind\": \"attribute\", \"text\": \"PN-4711\", \"tag\": \"PARTNO\"",
                             "\"kind\": \"attdef\", \"text\": \"PN-0000\", \"tag\": \"PARTNO\"",
                             "\"kind\": \"text\", \"text\": \"Frozen layer TEXT\""}) {
      const size_t at = all.out.find(item);
      ASSERT_NE(at, std::string::npos) << item;
      const std::string rest = all.out.substr(at, all.out.find('}', at) - at);
      EXPECT_NE(rest.find("\"visible\": false, \"hidden\": \""), std::string::npos) << rest;
    }
    EXPECT_NE(all.out.find("\"visible\": false, \"hidden\": \"invisible_attribute\""), std::string::npos);
    EXPECT_NE(all.out.find("\"visible\": false, \"hidden\": \"frozen_layer\""), std::string::npos);
    EXPECT_NE(all.out.find("\"visible\": false, \"hidden\": \"definition_in_block\""), std::string::npos);
    // The shown part of the line keeps its items as they were.
    EXPECT_NE(all.out.find("\"text\": \"Alice Example\", \"tag\": \"DRAWNBY\""), std::string::npos);

    // The plain text: the hidden texts in reading order among the shown ones.
    const Result text = run({"--stdout", "--hidden", path});
    EXPECT_EQ(text.status, 0) << text.err;
    const size_t alice = text.out.find("Alice Example"), part = text.out.find("PN-4711"),
                 frozen = text.out.find("Frozen layer TEXT"), dimension = text.out.find("Overall 30 mm");
    EXPECT_TRUE(alice < part && part < frozen && frozen < dimension) << text.out;
    EXPECT_EQ(run({"--stdout", path}).out.find("PN-4711"), std::string::npos);
  }
}

// Size, time and hash of each input, to find duplicates and to resume by: those of the file, the
// hash only when asked, no time for standard input, nulls for an input that cannot be opened.
TEST_F(CliProcess, JsonRecordsCarryTheFilesSizeTimeAndHash) {
  const fs::path drawing = copy("acadsharp/sample_AC1015.dwg", "plan.dwg");
  const std::string sums = Quote((dir_ / "sums").string());
  ASSERT_EQ(std::system(("sha256sum " + Quote(drawing.string()) + " >" + sums).c_str()), 0);
  const std::string sha = ReadFile(dir_ / "sums").substr(0, 64);
  fs::last_write_time(drawing, fs::file_time_type::clock::from_sys(std::chrono::sys_days{std::chrono::year{2021} / 3 / 4} +
                                                                   std::chrono::hours{5} + std::chrono::seconds{6}));
  const std::string size = std::to_string(fs::file_size(drawing));
  const std::string missing = (dir_ / "missing.dwg").string();

  Result plain = run({"--json", drawing.string(), missing});
  EXPECT_NE(plain.out.find("\"path\": \"" + drawing.string() + "\", \"size\": " + size + ", \"mtime\": \"2021-03-04T05:00:06Z\", \"format\": \""),
            std::string::npos)
      << plain.out.substr(0, 300);
  EXPECT_EQ(plain.out.find("sha256"), std::string::npos);
  EXPECT_NE(plain.out.find("missing.dwg\", \"size\": null, \"mtime\": null, \"format\": null"), std::string::npos);

  Result hashed = run({"--json", "--hash", drawing.string(), missing});
  EXPECT_NE(hashed.out.find("Z\", \"sha256\": \"" + sha + "\", \"format\": \""), std::string::npos);
  EXPECT_NE(hashed.out.find("\"mtime\": null, \"sha256\": null, \"format\": null"), std::string::npos);

  Result input = run({"--json", "--hash", "-"}, ReadFile(drawing));
  EXPECT_NE(input.out.find("{\"record\": \"drawing\", \"path\": \"-\", \"size\": " + size +
                           ", \"mtime\": null, \"sha256\": \"" + sha + "\", \"format\": \""),
            std::string::npos)
      << input.out.substr(0, 300);
  EXPECT_EQ(run({"--stdout", "--hash", drawing.string()}).status, 2);
}

// What pipelines meet: a closed pipe ends the program quietly, a full disk is an error.
TEST_F(CliProcess, ClosedPipesAndFullDisks) {
  const std::string program = Quote(VX_CLI_PROGRAM);
  const std::string drawing = Quote(corpus("acadsharp/sample_AC1015.dwg").string());
  const std::string err = Quote((dir_ / "err").string());
  const std::string pipe = "bash -c 'set -o pipefail; " + program + " --stdout -r " + Quote(kCorpus.string()) +
                           " 2>" + err + " | head -c 10 >/dev/null'";
  int raw = std::system(pipe.c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 141);
  EXPECT_EQ(ReadFile(dir_ / "err"), "");
  if (fs::exists("/dev/full")) {
    raw = std::system((program + " --stdout " + drawing + " >/dev/full 2>" + err).c_str());
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_NE(ReadFile(dir_ / "err").find("cannot be written"), std::string::npos);
  }
}

}  // namespace
