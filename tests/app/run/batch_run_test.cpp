/*
 * Tests the batch conversion run against a scripted host and a fake engine, plus the option,
 * line-end and background-thread helpers around it. The fixture writes drawings into a fresh temp
 * folder, lists them as host rows and registers their format with the engine. It then builds a
 * BatchRun, sets its clock, diagnostics and parallelism before `run()`, and reads the counts
 * afterwards. Each test then checks several things: which sources and output paths reached the
 * engine, what ended up on disk, the row states and reasons the host received, the message boxes,
 * and the summary. Part files are expected to be renamed onto the target or removed, so none may
 * be left behind.
 */
#include "app/run/batch_run.h"
#include "app/run/text_file_ends.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/run/ini_file.h"
#include "app/run/safe_output.h"
#include "app/run/texts.h"
#include "fakes.h"

namespace vx::app {
namespace {

namespace fs = std::filesystem;
using test::FakeEngine;
using test::ReadFile;
using test::TempDir;
using test::TestHost;
using test::WriteFile;

// tm_year counts from 1900 and tm_mon from zero, so 2021 - 1900 = 121 and month index 2 both feed
// the "20210303_090507" stamp that the time-stamp tests expect in file names.
std::tm FixedTime() {
  std::tm t{};
  t.tm_year = 2021 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 3;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  return t;
}

// Every test gets its own temp folder, engine and host. SetUp fixes the text language to English
// so that the summary, warning and closing strings compare against English literals.
class BatchRunTest : public ::testing::Test {
 protected:
  void SetUp() override { SetTextLanguage(kLangEnglish); }
  // Creates drawings in the temp folder and lists them.
  void addDrawing(const std::string& name) {
    // dir.str() ends with a separator, which is why the tests build paths as dir.str() + name. The
    // engine recognises a drawing by its file name through `formats`, and host.add lists it as a
    // new row.
    WriteFile(dir.path() / name, "drawing");
    engine.formats[name] = "AutoCAD 2000 DXF";
    host.add(dir.str(), name);
  }
  // The fixed clock makes time-stamped names predictable, and null diagnostics keep the run from
  // writing log lines. The counts are copied out because `batch` dies at the end of this method.
  void run() {
    BatchRun batch(host, engine);
    batch.setClock(FixedTime);
    batch.setDiagnostics(nullptr);
    batch.run();
    succeeded = batch.succeeded();
    failed = batch.failed();
  }

  TempDir dir;
  FakeEngine engine;
  TestHost host;
  int succeeded = 0;
  int failed = 0;
};

// True when the engine was handed a part file beside `target` instead of the target itself.
bool IsPartFor(const std::string& handed, const fs::path& target) {
  // Same folder, a part-file name, and a prefix of "." + target name + ".". For plan.txt the
  // prefix is ".plan.txt.", which matches a name such as
  // ".plan.txt.0123456789abcdef.vellumex-part".
  const fs::path p(handed);
  return p.parent_path() == target.parent_path() && IsPartFileName(p.filename().string()) &&
         p.filename().string().rfind("." + target.filename().string() + ".", 0) == 0;
}

// Part files left in a folder.
int PartFiles(const fs::path& folder) {
  // Looks only at the folder's direct entries, so nested folders are not counted.
  int n = 0;
  for (const auto& e : fs::directory_iterator(folder)) n += IsPartFileName(e.path().filename().string()) ? 1 : 0;
  return n;
}

TEST_F(BatchRunTest, ConvertsEveryRowBesideTheDrawingAndEndsTheRun) {
  // "a.b.dxf" becoming "a.b.txt" shows that only the last extension is replaced.
  addDrawing("plan.dwg");
  addDrawing("a.b.dxf");
  TempDir settings_dir;
  // The settings file lives in its own temp folder so the LineStatus check reads only what this
  // run wrote.
  host.run_settings.settings_file = settings_dir.str() + "setting.ini";
  run();

  ASSERT_EQ(engine.outputs.size(), 2u);
  // The engine writes into a part file beside the target and never into the target itself. The
  // later checks show that the part file became plan.txt.
  EXPECT_TRUE(IsPartFor(engine.outputs[0], dir.path() / "plan.txt")) << engine.outputs[0];
  EXPECT_TRUE(IsPartFor(engine.outputs[1], dir.path() / "a.b.txt")) << engine.outputs[1];
  EXPECT_EQ(ReadFile(dir.path() / "plan.txt"), "text of " + dir.str() + "plan.dwg\n");
  EXPECT_EQ(ReadFile(dir.path() / "a.b.txt"), "text of " + dir.str() + "a.b.dxf\n");
  EXPECT_EQ(PartFiles(dir.path()), 0);
  EXPECT_EQ(host.finalStates(), (std::vector<int>{kTextSuccess, kTextSuccess}));
  EXPECT_EQ(host.entries[0].output, dir.str() + "plan.txt");
  // Each row goes converting, then its result.
  EXPECT_EQ(host.state_log.front(), (std::pair<int, int>{0, kTextConverting}));
  // The warning for output beside the drawing: once per run.
  EXPECT_EQ(host.count(kTextBesideWarning), 1);
  EXPECT_EQ(host.messages.size(), 1u) << "no other box";
  // End: running cleared before the host's part, which gets the counts; LineStatus written.
  EXPECT_EQ(host.end_runs, 1);
  EXPECT_FALSE(host.running_at_end);
  EXPECT_EQ(host.summary.converted, 2);
  EXPECT_TRUE(host.summary.all_converted());
  // The run writes "False" under MoreSet/LineStatus when it ends.
  EXPECT_EQ(ReadProfileString(host.run_settings.settings_file, "MoreSet", "LineStatus"), "False");
  EXPECT_EQ(succeeded, 2);
  EXPECT_EQ(failed, 0);
}

TEST_F(BatchRunTest, CancelFinishesTheCurrentFileAndMarksTheRestNotReached) {
  for (const char* name : {"a.dxf", "b.dxf", "c.dxf", "d.dxf"}) addDrawing(name);
  // The user clicks cancel while row 1 is being converted.
  engine.during_get_text = [&](const std::string& source) {
    if (source == dir.str() + "b.dxf") host.running = false;
  };
  run();
  EXPECT_EQ(engine.sources.size(), 2u);
  EXPECT_EQ(host.finalStates(), (std::vector<int>{kTextSuccess, kTextSuccess, kTextNotReached, kTextNotReached}));
  EXPECT_FALSE(fs::exists(dir.path() / "c.txt"));
  EXPECT_EQ(host.end_runs, 1);
  EXPECT_EQ(host.summary.converted, 2);
  EXPECT_EQ(host.summary.not_reached, 2);
  EXPECT_FALSE(host.summary.all_converted());
  // The rows keep their states after the run.
  EXPECT_EQ(host.entries[0].state, kTextSuccess);
  EXPECT_EQ(host.entries[3].state, kTextNotReached);
}

TEST_F(BatchRunTest, TimeStampAsksNothingWhenOnlyThePlainNameExists) {
  // With time stamps on, the stamped name is free even though plan.txt exists, so no question is
  // asked and the older file is untouched.
  addDrawing("plan.dwg");
  WriteFile(dir.path() / "plan.txt", "older output");
  host.run_settings.add_time = true;
  run();
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(ReadFile(dir.path() / "plan.txt"), "older output");
  EXPECT_TRUE(fs::exists(dir.path() / "plan_20210303_090507.txt"));
  EXPECT_EQ(host.finalStates(), std::vector<int>{kTextSuccess});
}

// Two drawings of one base name get two outputs, named for the whole run before the first
// conversion, with the console program's rule: no question, nothing replaced, with or without time
// stamp, one conversion at a time or two.
TEST_F(BatchRunTest, TwoDrawingsOfOneBaseNameGiveTwoTexts) {
  struct Case {
    bool add_time;
    const char* first;
    const char* second;
  };
  // Four combinations: one or two conversions at a time, each with and without time stamp.
  for (unsigned parallel : {1u, 2u})
  for (const Case& c : {Case{false, "a.txt", "a.dxf.txt"},
                        Case{true, "a_20210303_090507.txt", "a.dxf_20210303_090507.txt"}}) {
    SCOPED_TRACE(std::string(c.first) + " parallel " + std::to_string(parallel));
    TempDir local;
    FakeEngine eng;
    TestHost h;
    // The list order does not decide the names: the paths do.
    for (const char* name : {"a.dxf", "a.dwg"}) {
      WriteFile(local.path() / name, "drawing");
      eng.formats[name] = "AutoCAD 2000 DXF";
      h.add(local.str(), name);
    }
    h.run_settings.add_time = c.add_time;
    BatchRun batch(h, eng);
    batch.setDiagnostics(nullptr);
    batch.setParallel(parallel);
    batch.setClock(FixedTime);
    batch.run();
    EXPECT_EQ(h.count(kTextOverwriteQuestion), 0);
    EXPECT_EQ(h.finalStates(), (std::vector<int>{kTextSuccess, kTextSuccess}));
    EXPECT_EQ(ReadFile(local.path() / c.first), "text of " + local.str() + "a.dwg\n");
    EXPECT_EQ(ReadFile(local.path() / c.second), "text of " + local.str() + "a.dxf\n");
  }
}

TEST_F(BatchRunTest, YesToAllAndNoToAllAnswerTheRestOfTheRun) {
  struct Case {
    MessageAnswer answer;
    int state;
    bool replaced;
  };
  for (const Case& c : {Case{MessageAnswer::yes_to_all, kTextSuccess, true},
                        Case{MessageAnswer::no_to_all, kTextSkipped, false}}) {
    SCOPED_TRACE(c.replaced);
    TempDir local;
    FakeEngine eng;
    TestHost h;
    for (const char* name : {"a.dwg", "b.dwg", "c.dwg"}) {
      WriteFile(local.path() / name, "drawing");
      // std::string(name, 1) keeps the first character, so each drawing x.dwg gets an older x.txt
      // that forces the question.
      WriteFile(local.path() / (std::string(name, 1) + ".txt"), "older");
      eng.formats[name] = "AutoCAD 2000 DXF";
      h.add(local.str(), name);
    }
    h.answers = {c.answer};
    BatchRun batch(h, eng);
    batch.setDiagnostics(nullptr);
    batch.run();
    // The first row's yes_to_all or no_to_all answers rows 2 and 3 as well, so only one question
    // is counted.
    EXPECT_EQ(h.count(kTextOverwriteQuestion), 1) << "asked once";
    EXPECT_EQ(h.finalStates(), (std::vector<int>(3, c.state)));
    for (const char* txt : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(ReadFile(local.path() / txt) != "older", c.replaced);
    EXPECT_EQ(h.summary.converted + h.summary.skipped, 3);
    // The answer lasts for one run only.
    h.answers = {MessageAnswer::cancel};
    h.running = true;
    batch.run();
    EXPECT_EQ(h.count(kTextOverwriteQuestion), 4);
  }
}

TEST_F(BatchRunTest, FailuresGoToTheRowsWithoutABoxAndLeaveNoOutput) {
  // Five rows in a fixed order so that finalStates and entries[i] line up with bad, odd, cut,
  // good, blank.
  addDrawing("bad.dwg");
  addDrawing("odd.dwg");
  addDrawing("cut.dwg");
  addDrawing("good.dwg");
  addDrawing("blank.dwg");
  engine.codes["bad.dwg"] = OVK_ERR_INVALID_DRAWING;
  engine.codes["odd.dwg"] = 17;  // a code without a message
  engine.codes["cut.dwg"] = OVK_ERR_LENGTH_OVER;
  engine.codes["blank.dwg"] = OVK_ERR_NO_TEXT;
  host.run_settings.add_time = true;  // no warning box either
  run();
  EXPECT_EQ(host.finalStates(),
            (std::vector<int>{kTextFailed, kTextFailed, kTextFailed, kTextSuccess, kTextNoText}));
  EXPECT_TRUE(host.messages.empty()) << "no box for a single file";
  EXPECT_EQ(host.entries[0].reason, 144);  // "Invalid AutoCAD file!"
  EXPECT_EQ(host.entries[1].reason, kTextOtherError);
  EXPECT_EQ(host.entries[2].reason, 321);  // "FileLengthOver"
  // A drawing without text is not a failure and carries no reason.
  EXPECT_EQ(host.entries[4].reason, 0);
  int outputs = 0;
  // Counts every .txt in the folder: only good.dwg may leave one, since failed and textless
  // conversions leave none.
  for (const auto& e : fs::directory_iterator(dir.path())) outputs += e.path().extension() == ".txt" ? 1 : 0;
  EXPECT_EQ(outputs, 1) << "only the good drawing's text";
  EXPECT_EQ(PartFiles(dir.path()), 0);
  EXPECT_EQ(engine.sources.size(), 5u) << "the run goes on after a failure";
  EXPECT_EQ(failed, 3);
  EXPECT_EQ(succeeded, 1);
  EXPECT_EQ(host.summary.no_text, 1);
  // The long line keeps zero counts, while the short form and closing message drop them.
  EXPECT_EQ(SummaryLine(host.summary), "Converted: 1, without text: 1, failed: 3, skipped: 0, not reached: 0");
  EXPECT_EQ(SummaryShort(host.summary), "1 converted, 1 without text, 3 failed");
  EXPECT_EQ(ClosingMessage(host.summary),
            "Not every file was converted.\n1 converted, 1 without text, 3 failed") << "zero counts are left out";
}

TEST_F(BatchRunTest, AFailedConversionKeepsTheOlderGoodOutput) {
  addDrawing("plan.dwg");
  addDrawing("blank.dwg");
  WriteFile(dir.path() / "plan.txt", "older good text");
  WriteFile(dir.path() / "blank.txt", "older text of blank");
  engine.codes["plan.dwg"] = OVK_ERR_INVALID_DRAWING;  // the fake writes a partial output first
  engine.codes["blank.dwg"] = OVK_ERR_NO_TEXT;
  // yes_to_all allows replacing, so the older files survive only because failed and textless
  // conversions never replace their target.
  host.answers = {MessageAnswer::yes_to_all};
  run();
  EXPECT_EQ(host.finalStates(), (std::vector<int>{kTextFailed, kTextNoText}));
  EXPECT_EQ(ReadFile(dir.path() / "plan.txt"), "older good text");
  EXPECT_EQ(ReadFile(dir.path() / "blank.txt"), "older text of blank");
  EXPECT_EQ(PartFiles(dir.path()), 0);
}

TEST_F(BatchRunTest, ConvertedOutputGetsTheModeOfANewFile) {
  addDrawing("plan.dwg");
  run();
  struct stat st;
  ASSERT_EQ(::stat((dir.path() / "plan.txt").c_str(), &st), 0);
  // umask can only be read by setting it, so the old mask is put straight back. With a mask of
  // 022, the expected mode is 0666 & ~022 = 0644.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(BatchRunTest, PartFilesOfAKilledRunAreRemovedByTheNextRunInThatFolder) {
  addDrawing("plan.dwg");
  // Left by a run that was killed: nobody holds them.
  WriteFile(dir.path() / ".plan.txt.0123456789abcdef.vellumex-part", "half");
  WriteFile(dir.path() / ".other.txt.fedcba9876543210.vellumex-part", "half");
  // Not ours: names of other programs, or one that only looks similar.
  WriteFile(dir.path() / ".plan.txt.swp", "editor");
  WriteFile(dir.path() / "notes.vellumex-part", "not a part file");
  // Held by a living writer (another run in this folder).
  PartFile held;
  ASSERT_EQ(held.create(dir.str() + "busy.txt"), 0);
  // As in the failure test, time stamps keep the beside warning box out of the run.
  host.run_settings.add_time = true;
  run();
  EXPECT_FALSE(fs::exists(dir.path() / ".plan.txt.0123456789abcdef.vellumex-part"));
  EXPECT_FALSE(fs::exists(dir.path() / ".other.txt.fedcba9876543210.vellumex-part"));
  EXPECT_TRUE(fs::exists(dir.path() / ".plan.txt.swp"));
  EXPECT_TRUE(fs::exists(dir.path() / "notes.vellumex-part"));
  EXPECT_TRUE(fs::exists(held.path()));
}

TEST_F(BatchRunTest, ARunOfChosenRowsLeavesTheOthersAlone) {
  addDrawing("a.dwg");
  addDrawing("b.dwg");
  addDrawing("c.dwg");
  // Row 0 is already marked done. With rows = {1}, only the second row (index 1) is converted, and
  // rows outside the choice keep the states they had.
  host.entries[0].state = kTextSuccess;
  host.run_settings.rows = {1};
  host.run_settings.add_time = true;
  run();
  EXPECT_EQ(engine.sources, std::vector<std::string>{dir.str() + "b.dwg"});
  EXPECT_EQ(host.entries[0].state, kTextSuccess);
  EXPECT_EQ(host.entries[1].state, kTextSuccess);
  EXPECT_EQ(host.entries[2].state, kTextWaiting);
  // The summary counts only the chosen row, hence 1 and the success message.
  EXPECT_EQ(host.summary.total(), 1);
  EXPECT_EQ(ClosingMessage(host.summary), "Success! All files were converted (1).");
}

TEST_F(BatchRunTest, BesideWarningComesOnceAndSaysWhatHappens) {
  for (const char* name : {"a.dwg", "b.dwg", "c.dwg"}) addDrawing(name);
  run();
  EXPECT_EQ(host.count(kTextBesideWarning), 1);
  const std::string warning = LoadText(kTextBesideWarning);
  // The warning text is checked in the English language set up by SetUp.
  EXPECT_EQ(warning.find("Date"), std::string::npos) << "no date is added";
  EXPECT_NE(warning.find("folder of each drawing"), std::string::npos);
}

TEST_F(BatchRunTest, OutputFolderSettingAndOptionsRecord) {
  addDrawing("plan.dwg");
  TempDir out;
  host.run_settings.folder_choice = FolderChoice::specified;
  // The folder is given without a trailing separator, yet the part file still lands inside it,
  // beside out/plan.txt.
  host.run_settings.output_folder = out.path().string();  // no trailing slash: the run adds one
  host.run_settings.charset = "UTF-16";
  host.run_settings.language_group = 0;
  host.run_settings.little_endian = true;
  run();
  ASSERT_EQ(engine.outputs.size(), 1u);
  EXPECT_TRUE(IsPartFor(engine.outputs[0], out.path() / "plan.txt")) << engine.outputs[0];
  EXPECT_TRUE(fs::exists(out.path() / "plan.txt"));
  EXPECT_EQ(host.count(kTextBesideWarning), 0);
  ASSERT_EQ(engine.options.size(), 1u);
  const ExtractOptions& o = engine.options[0];
  EXPECT_STREQ(o.target_charset, "UTF-16");
  // Language group 0 maps to Japanese, and little_endian gives byte order 0.
  EXPECT_STREQ(o.language, "Japanese");
  EXPECT_EQ(o.byte_order, 0u);
  EXPECT_EQ(o.flags, 8u | OVK_FLAG_SEPARATOR);
  EXPECT_EQ(o.placement, 0);
  // 0x80000000 is 2^31 bytes.
  EXPECT_EQ(o.size_limit, 0x80000000u);
  EXPECT_EQ(o.separator, '\n');
}

TEST_F(BatchRunTest, EmptyOutputFolderFailsInsteadOfWritingToTheWorkingDirectory) {
  addDrawing("plan.dwg");
  host.run_settings.folder_choice = FolderChoice::specified;
  // An empty specified folder fails the row before the engine is called, with its own reason and
  // no box.
  host.run_settings.output_folder = "";
  run();
  EXPECT_TRUE(engine.sources.empty());
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.finalStates(), std::vector<int>{kTextFailed});
  EXPECT_EQ(host.entries[0].reason, kTextOutputPathEmpty);
}

TEST(MakeExtractOptions, LanguageNameAndByteOrderFollowTheSettings) {
  struct Case {
    int group;
    bool little;
    const char* language;
    uint32_t byte_order;
  };
  // Groups 1 to 5 each name a language. Groups 0 and 9 both fall back to Japanese, and byte order
  // is 1 unless little_endian is set.
  for (const Case& c : {Case{1, false, "Simplified Chinese", 1}, Case{2, false, "Traditional Chinese", 1},
                        Case{3, false, "Japanese", 1}, Case{4, false, "English", 1}, Case{5, false, "Korean", 1},
                        Case{0, true, "Japanese", 0}, Case{9, false, "Japanese", 1}}) {
    RunSettings s;
    s.language_group = c.group;
    s.little_endian = c.little;
    ExtractOptions o = MakeExtractOptions(s);
    EXPECT_STREQ(o.language, c.language) << c.group;
    EXPECT_EQ(o.byte_order, c.byte_order) << c.group;
  }
}

// A drawing named like its own output gets another name; a drawing at the output's name that is
// not in the run is never replaced either.
TEST_F(BatchRunTest, AnOutputNeverReplacesADrawing) {
  // The drawing is itself notes.txt, so its output takes the name notes.txt.txt and the drawing
  // stays as it was.
  addDrawing("notes.txt");
  run();
  EXPECT_EQ(ReadFile(dir.path() / "notes.txt"), "drawing");
  EXPECT_EQ(ReadFile(dir.path() / "notes.txt.txt"), "text of " + dir.str() + "notes.txt\n");
  EXPECT_EQ(host.finalStates(), std::vector<int>{kTextSuccess});

  TempDir local;
  FakeEngine eng;
  TestHost h;
  WriteFile(local.path() / "b.dxf", "drawing");
  WriteFile(local.path() / "b.txt", "a drawing named b.txt");
  // The engine recognises b.txt as a drawing, so even yes_to_all cannot let b.dxf's output replace
  // it. The row fails with kTextOutputIsDrawing instead.
  eng.formats["b.dxf"] = eng.formats["b.txt"] = "AutoCAD 2000 DXF";
  h.add(local.str(), "b.dxf");
  h.answers = {MessageAnswer::yes_to_all};
  BatchRun batch(h, eng);
  batch.setDiagnostics(nullptr);
  batch.run();
  EXPECT_EQ(ReadFile(local.path() / "b.txt"), "a drawing named b.txt");
  EXPECT_EQ(h.finalStates(), std::vector<int>{kTextFailed});
  EXPECT_EQ(h.entries[0].reason, kTextOutputIsDrawing);
}

TEST_F(BatchRunTest, LongPathsReachTheEngineWhole) {
  fs::path deep = dir.path();
  // Six folders of 40 characters each add 240 characters to the path, so it is checked to reach
  // the engine longer than 200 and unchanged.
  for (int i = 0; i < 6; ++i) deep /= std::string(40, static_cast<char>('a' + i));
  fs::create_directories(deep);
  WriteFile(deep / "plan.dwg", "drawing");
  engine.formats["plan.dwg"] = "AutoCAD 2000 DXF";
  host.add(deep.string(), "plan.dwg");
  run();
  ASSERT_EQ(engine.sources.size(), 1u);
  EXPECT_GT(engine.sources[0].size(), 200u);
  EXPECT_EQ(engine.sources[0], (deep / "plan.dwg").string());
  EXPECT_TRUE(fs::exists(deep / "plan.txt"));
}

TEST_F(BatchRunTest, HostFailureShowsOtherErrorAndStillEndsTheRun) {
  addDrawing("plan.dwg");
  // The host throws while the rows are handled. The run still shows one box, clears running,
  // counts the row as failed and ends once.
  host.throw_in_entry = true;
  run();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, kTextOtherError);
  EXPECT_EQ(host.messages[0].caption, kTextWrong);
  EXPECT_EQ(host.end_runs, 1);
  EXPECT_FALSE(host.running);
  EXPECT_EQ(host.summary.failed, 1);
  EXPECT_FALSE(host.summary.all_converted());
}

TEST_F(BatchRunTest, DiagnosticLinesAndErrorCallback) {
  addDrawing("ole.dwg");
  // The fake engine hands the run's error callback to this lambda.
  engine.call_back = [](ErrCallback cb) {
    OleErr failed{};
    failed.level = 2;
    std::snprintf(failed.engine, sizeof failed.engine, "dwg2007");
    failed.code = 4003;
    OleErr fine = failed;
    fine.code = 0;
    // The callback's answers, encoded in the returned code for the test.
    return cb(&failed) * 10 + cb(&fine);
  };
  std::FILE* diag = std::tmpfile();
  ASSERT_NE(diag, nullptr);
  BatchRun batch(host, engine);
  batch.setDiagnostics(diag);
  batch.run();
  std::rewind(diag);
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, diag)) text += buffer;
  std::fclose(diag);
  EXPECT_EQ(text,
            "This OleErr is level 2\nThis OleErr's code is 4003\nThis OleErr's Engine is dwg2007\n"
            "This OleErr is level 2\nThis OleErr's code is 0\nThis OleErr's Engine is dwg2007\n"
            "Elapsed time = 0 seconds\n");
  // 10: the failure stands (1), the success report does not (0).
  EXPECT_EQ(host.finalStates(), std::vector<int>{kTextFailed});
}

TEST_F(BatchRunTest, RunThreadRunsInTheBackgroundAndEnds) {
  addDrawing("plan.dwg");
  SetUiLanguage(kUiJapanese);
  std::atomic<int> thread_language{0};
  // Records the text language seen inside the background thread's conversion.
  engine.during_get_text = [&](const std::string&) { thread_language = TextLanguage(); };
  StartRunThread(host, engine);
  // Polls for at most 500 × 10 ms = 5 s for the run to end.
  for (int i = 0; i < 500 && host.end_runs == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The UI language is reset before the assertions, so a failed ASSERT cannot leave Japanese set
  // for later tests.
  SetUiLanguage(kUiNone);
  ASSERT_EQ(host.end_runs, 1);
  // SetUp chose English text, yet the thread converts in Japanese, so the thread takes its
  // language from the UI setting.
  EXPECT_EQ(thread_language, kLangJapanese);
  EXPECT_TRUE(fs::exists(dir.path() / "plan.txt"));
}

// Two conversions at a time: both are in the engine at once, and the rows still end in their order
// with their own results.
TEST_F(BatchRunTest, TwoConversionsRunAtOnceAndRowsEndInOrder) {
  for (const char* name : {"a.dxf", "b.dxf", "c.dxf", "d.dxf", "e.dxf"}) addDrawing(name);
  engine.codes["c.dxf"] = OVK_ERR_INVALID_DRAWING;
  engine.codes["d.dxf"] = OVK_ERR_NO_TEXT;
  std::mutex mutex;
  std::condition_variable changed;
  int inside = 0, most = 0;
  // `inside` counts conversions currently in the engine, and `most` keeps the highest count seen;
  // a value of 2 proves that two conversions overlapped.
  engine.during_get_text = [&](const std::string&) {
    std::unique_lock lock(mutex);
    most = std::max(most, ++inside);
    changed.notify_all();
    // Each conversion waits (a while at most) for a second one to join it.
    changed.wait_for(lock, std::chrono::seconds(2), [&] { return inside >= 2; });
    --inside;
  };
  BatchRun batch(host, engine);
  batch.setClock(FixedTime);
  batch.setDiagnostics(nullptr);
  batch.setParallel(2);
  batch.run();
  EXPECT_EQ(most, 2);
  EXPECT_EQ(host.finalStates(),
            (std::vector<int>{kTextSuccess, kTextSuccess, kTextFailed, kTextNoText, kTextSuccess}));
  // Final states reached the host row by row, in order.
  std::vector<int> ended_rows;
  // The state log holds (row, state) pairs. Dropping the converting entries leaves the final
  // states, which must arrive in row order even though the conversions overlapped.
  for (const auto& [row, state] : host.state_log)
    if (state != kTextConverting) ended_rows.push_back(row);
  EXPECT_EQ(ended_rows, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(PartFiles(dir.path()), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "c.txt"));
  EXPECT_EQ(host.summary.converted, 3);
}

// The overwrite question is asked through the host with the text file and the drawing it would
// take the text of.
TEST_F(BatchRunTest, TheOverwriteQuestionNamesTheTextFileAndItsDrawing) {
  // Overrides askReplace to record what it was asked and answer cancel, so plan.txt must stay as
  // it was.
  struct NamingHost : TestHost {
    std::vector<std::pair<std::string, std::string>> asked;
    MessageAnswer askReplace(const std::string& output, const std::string& drawing) override {
      asked.emplace_back(output, drawing);
      return MessageAnswer::cancel;
    }
  };
  TempDir local;
  FakeEngine eng;
  NamingHost h;
  WriteFile(local.path() / "plan.dwg", "drawing");
  WriteFile(local.path() / "plan.txt", "older");
  eng.formats["plan.dwg"] = "AutoCAD 2000 DXF";
  h.add(local.str(), "plan.dwg");
  BatchRun batch(h, eng);
  batch.setDiagnostics(nullptr);
  batch.run();
  ASSERT_EQ(h.asked.size(), 1u);
  EXPECT_EQ(h.asked[0].first, local.str() + "plan.txt");
  EXPECT_EQ(h.asked[0].second, local.str() + "plan.dwg");
  EXPECT_EQ(h.count(kTextOverwriteQuestion), 0) << "asked once, by the host's own question";
  EXPECT_EQ(ReadFile(local.path() / "plan.txt"), "older");
}

// Text files end every line with LF and end with a line end, in every code-unit width.
TEST(TextFileEnds, LfLineEndsAndAFinalLineEnd) {
  // Turns ASCII into UTF-16 code units: big-endian puts the zero byte first. For example, "a"
  // gives "\0a" big-endian and "a\0" little-endian.
  auto u16 = [](const std::string& ascii, bool big) {
    std::string out;
    for (char c : ascii) {
      if (big) out.push_back('\0');
      out.push_back(c);
      if (!big) out.push_back('\0');
    }
    return out;
  };
  struct Case {
    const char* what;
    std::string in, out;
    std::size_t unit;
    bool big;
  };
  // Each case lists the input, the expected output, the code-unit width in bytes and whether the
  // text is big-endian.
  const Case cases[] = {
      {"CR LF of a multi-line text", "a\r\nb\nc", "a\nb\nc\n", 1, false},
      {"already right", "a\nb\n", "a\nb\n", 1, false},
      {"a CR of its own stays", "a\rb", "a\rb\n", 1, false},
      {"no text, no line end", "", "", 1, false},
      {"UTF-16LE", u16("a\r\nb", false), u16("a\nb\n", false), 2, false},
      {"UTF-16BE with its byte-order mark", "\xFE\xFF" + u16("a\r\nb", true), "\xFE\xFF" + u16("a\nb\n", true), 2, true},
      {"a byte-order mark alone", "\xFF\xFE", "\xFF\xFE", 2, false},
      {"UCS-4", std::string("a\0\0\0\r\0\0\0\n\0\0\0", 12), std::string("a\0\0\0\n\0\0\0", 8), 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WithLfLineEnds(c.in, c.unit, c.big), c.out);
  }
  // Charsets other than the UTF-16 and UCS-4 names count as one-byte units.
  EXPECT_EQ(CodeUnitSize("UTF-16"), 2u);
  EXPECT_EQ(CodeUnitSize("iso-10646-ucs-4"), 4u);
  EXPECT_EQ(CodeUnitSize("Shift_JIS"), 1u);

  // A run's files: the engine's CR LF become LF and the last line gets its end.
  struct CrLfEngine : FakeEngine {
    // Replaces the fake's output with CR LF and no final line end, so the run's own line-end pass
    // is what produces the LF-only text checked below.
    int getText(const char*, const char* output_path, const ExtractOptions*, ErrCallback) override {
      WriteFile(output_path, "first line\r\nsecond line");
      return 0;
    }
  };
  TempDir local;
  CrLfEngine eng;
  TestHost h;
  WriteFile(local.path() / "plan.dxf", "drawing");
  eng.formats["plan.dxf"] = "AutoCAD 2000 DXF";
  h.add(local.str(), "plan.dxf");
  h.run_settings.folder_choice = FolderChoice::specified;
  h.run_settings.output_folder = local.str();
  BatchRun batch(h, eng);
  batch.setDiagnostics(nullptr);
  batch.run();
  EXPECT_EQ(ReadFile(local.path() / "plan.txt"), "first line\nsecond line\n");
}

}  // namespace
}  // namespace vx::app
