#include "app/run/batch_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "app/run/ini_file.h"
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

class BatchRunTest : public ::testing::Test {
 protected:
  void SetUp() override { SetTextLanguage(kLangEnglish); }
  // Creates drawings in the temp folder and lists them.
  void addDrawing(const std::string& name) {
    WriteFile(dir.path() / name, "drawing");
    engine.formats[name] = "AutoCAD 2000 DXF";
    host.add(dir.str(), name);
  }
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

TEST_F(BatchRunTest, ConvertsEveryRowBesideTheDrawingAndEndsTheRun) {
  addDrawing("plan.dwg");
  addDrawing("a.b.dxf");
  TempDir settings_dir;
  host.run_settings.settings_file = settings_dir.str() + "setting.ini";
  run();

  EXPECT_EQ(engine.outputs, (std::vector<std::string>{dir.str() + "plan.txt", dir.str() + "a.b.txt"}));
  EXPECT_EQ(ReadFile(dir.path() / "plan.txt"), "text of " + dir.str() + "plan.dwg\n");
  EXPECT_EQ(host.finalStates(), (std::vector<int>{kTextSuccess, kTextSuccess}));
  // Each row goes converting, then its result.
  EXPECT_EQ(host.state_log.front(), (std::pair<int, int>{0, kTextConverting}));
  // The warning for output beside the drawing, once per file whose output is new.
  EXPECT_EQ(host.count(kTextBesideWarning), 2);
  // End: the closing message last, running cleared before the host's part, LineStatus written.
  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages.back().text, kTextSuccess);
  EXPECT_EQ(host.messages.back().caption, kTextNotice);
  EXPECT_EQ(host.end_runs, 1);
  EXPECT_FALSE(host.running_at_end);
  EXPECT_EQ(ReadProfileString(host.run_settings.settings_file, "MoreSet", "LineStatus"), "False");
  EXPECT_EQ(succeeded, 2);
  EXPECT_EQ(failed, 0);
}

TEST_F(BatchRunTest, CancelFinishesTheCurrentFileAndStartsNoOther) {
  for (const char* name : {"a.dxf", "b.dxf", "c.dxf", "d.dxf"}) addDrawing(name);
  // The user clicks cancel while row 1 is being converted.
  engine.during_get_text = [&](const std::string& source) {
    if (source == dir.str() + "b.dxf") host.running = false;
  };
  run();
  EXPECT_EQ(engine.sources.size(), 2u);
  EXPECT_EQ(host.finalStates(), (std::vector<int>{kTextSuccess, kTextSuccess, kTextWaiting, kTextWaiting}));
  EXPECT_FALSE(fs::exists(dir.path() / "c.txt"));
  EXPECT_EQ(host.messages.back().text, kTextSuccess);
  EXPECT_EQ(host.end_runs, 1);
  for (const FileEntry& e : host.entries) EXPECT_EQ(e.state, kTextWaiting);
}

TEST_F(BatchRunTest, TimeStampAsksNothingWhenOnlyThePlainNameExists) {
  addDrawing("plan.dwg");
  WriteFile(dir.path() / "plan.txt", "older output");
  host.run_settings.add_time = true;
  run();
  EXPECT_TRUE(host.messages.size() == 1) << "only the closing message expected";
  EXPECT_EQ(ReadFile(dir.path() / "plan.txt"), "older output");
  EXPECT_TRUE(fs::exists(dir.path() / "plan_20210303_090507.txt"));
  EXPECT_EQ(host.finalStates(), std::vector<int>{kTextSuccess});
}

TEST_F(BatchRunTest, TimeStampedNameThatExistsIsNotReplacedWithoutAsking) {
  // a.dwg and a.dxf converted within the same second share the time-stamped name.
  addDrawing("a.dwg");
  addDrawing("a.dxf");
  host.run_settings.add_time = true;
  host.answers = {MessageAnswer::cancel};
  run();
  EXPECT_EQ(host.count(kTextOverwriteQuestion), 1);
  EXPECT_EQ(engine.sources.size(), 1u);
  EXPECT_EQ(ReadFile(dir.path() / "a_20210303_090507.txt"), "text of " + dir.str() + "a.dwg\n");
  EXPECT_EQ(host.finalStates(), (std::vector<int>{kTextSuccess, kTextFailed}));
}

TEST_F(BatchRunTest, SecondDrawingOfOneBaseNameAsksBeforeOverwriting) {
  struct Case {
    MessageAnswer answer;
    int second_state;
    const char* a_txt_from;
  };
  for (const Case& c : {Case{MessageAnswer::ok, kTextSuccess, "a.dxf"}, Case{MessageAnswer::cancel, kTextFailed, "a.dwg"}}) {
    SCOPED_TRACE(c.a_txt_from);
    TempDir local;
    FakeEngine eng;
    TestHost h;
    for (const char* name : {"a.dwg", "a.dxf"}) {
      WriteFile(local.path() / name, "drawing");
      eng.formats[name] = "AutoCAD 2000 DXF";
      h.add(local.str(), name);
    }
    h.answers = {c.answer};
    BatchRun batch(h, eng);
    batch.setDiagnostics(nullptr);
    batch.run();
    // The first writes a.txt after the warning; the second finds it and asks.
    ASSERT_GE(h.messages.size(), 3u);
    EXPECT_EQ(h.messages[0].text, kTextBesideWarning);
    EXPECT_EQ(h.messages[1].text, kTextOverwriteQuestion);
    EXPECT_EQ(h.messages[1].caption, kTextNotice2);
    EXPECT_EQ(h.messages[1].style, MessageStyle::ok_cancel);
    EXPECT_EQ(h.finalStates(), (std::vector<int>{kTextSuccess, c.second_state}));
    EXPECT_EQ(ReadFile(local.path() / "a.txt"), "text of " + local.str() + c.a_txt_from + "\n");
  }
}

TEST_F(BatchRunTest, EngineFailureIsReportedMarkedFailedAndLeavesNoOutput) {
  addDrawing("bad.dwg");
  addDrawing("odd.dwg");
  addDrawing("cut.dwg");
  addDrawing("good.dwg");
  engine.codes["bad.dwg"] = OVK_ERR_INVALID_DRAWING;
  engine.codes["odd.dwg"] = 17;  // a code without a message
  engine.codes["cut.dwg"] = OVK_ERR_LENGTH_OVER;
  run();
  EXPECT_EQ(host.finalStates(), (std::vector<int>{kTextFailed, kTextFailed, kTextFailed, kTextSuccess}));
  EXPECT_EQ(host.count(144), 1);  // "Invalid AutoCAD file!"
  EXPECT_EQ(host.count(321), 1);  // "FileLengthOver"
  for (const auto& m : host.messages) {
    if (m.text == 144) {
      EXPECT_EQ(m.caption, kTextWrong);
      EXPECT_EQ(m.style, MessageStyle::ok_unowned);
    }
  }
  EXPECT_FALSE(fs::exists(dir.path() / "bad.txt"));
  EXPECT_FALSE(fs::exists(dir.path() / "odd.txt"));
  EXPECT_TRUE(fs::exists(dir.path() / "cut.txt")) << "a cut-off output is kept";
  EXPECT_EQ(engine.sources.size(), 4u) << "the run goes on after a failure";
  EXPECT_EQ(failed, 3);
  EXPECT_EQ(succeeded, 1);
}

TEST_F(BatchRunTest, DetectionFailureAtRunTimeWarnsAndStillExtracts) {
  addDrawing("gone.dwg");
  engine.detect_failure = OVK_ERR_CANT_OPEN;
  run();
  ASSERT_GE(host.count(kTextNotEnoughMemory), 1);
  EXPECT_EQ(engine.sources.size(), 1u);
}

TEST_F(BatchRunTest, OutputFolderSettingAndOptionsRecord) {
  addDrawing("plan.dwg");
  TempDir out;
  host.run_settings.folder_choice = FolderChoice::specified;
  host.run_settings.output_folder = out.path().string();  // no trailing slash: the run adds one
  host.run_settings.charset = "UTF-16";
  host.run_settings.language_group = 0;
  host.run_settings.little_endian = true;
  run();
  EXPECT_EQ(engine.outputs, std::vector<std::string>{out.str() + "plan.txt"});
  EXPECT_EQ(host.count(kTextBesideWarning), 0);
  ASSERT_EQ(engine.options.size(), 1u);
  const ExtractOptions& o = engine.options[0];
  EXPECT_STREQ(o.target_charset, "UTF-16");
  EXPECT_STREQ(o.language, "Japanese");
  EXPECT_EQ(o.byte_order, 0u);
  EXPECT_EQ(o.flags, 8u | OVK_FLAG_SEPARATOR);
  EXPECT_EQ(o.placement, 0);
  EXPECT_EQ(o.size_limit, 0x80000000u);
  EXPECT_EQ(o.separator, '\n');
}

TEST_F(BatchRunTest, EmptyOutputFolderFailsInsteadOfWritingToTheWorkingDirectory) {
  addDrawing("plan.dwg");
  host.run_settings.folder_choice = FolderChoice::specified;
  host.run_settings.output_folder = "";
  run();
  EXPECT_TRUE(engine.sources.empty());
  EXPECT_EQ(host.count(kTextOutputPathEmpty), 1);
  EXPECT_EQ(host.finalStates(), std::vector<int>{kTextFailed});
}

TEST(MakeExtractOptions, LanguageNameAndByteOrderFollowTheSettings) {
  struct Case {
    int group;
    bool little;
    const char* language;
    uint32_t byte_order;
  };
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

TEST_F(BatchRunTest, DrawingNamedLikeItsOutputIsNeverTruncated) {
  addDrawing("notes.txt");
  run();
  EXPECT_TRUE(engine.sources.empty());
  EXPECT_EQ(ReadFile(dir.path() / "notes.txt"), "drawing");
  EXPECT_EQ(host.finalStates(), std::vector<int>{kTextFailed});
}

TEST_F(BatchRunTest, LongPathsReachTheEngineWhole) {
  fs::path deep = dir.path();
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
  host.throw_in_entry = true;
  run();
  ASSERT_GE(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].text, kTextOtherError);
  EXPECT_EQ(host.messages[0].caption, kTextWrong);
  EXPECT_EQ(host.messages.back().text, kTextSuccess);
  EXPECT_EQ(host.end_runs, 1);
  EXPECT_FALSE(host.running);
}

TEST_F(BatchRunTest, DiagnosticLinesAndErrorCallback) {
  addDrawing("ole.dwg");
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
  engine.during_get_text = [&](const std::string&) { thread_language = TextLanguage(); };
  StartRunThread(host, engine);
  for (int i = 0; i < 500 && host.end_runs == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  SetUiLanguage(kUiNone);
  ASSERT_EQ(host.end_runs, 1);
  EXPECT_EQ(thread_language, kLangJapanese);
  EXPECT_TRUE(fs::exists(dir.path() / "plan.txt"));
}

}  // namespace
}  // namespace vx::app
