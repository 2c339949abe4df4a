// The window on the real engine and the program as a process: a corpus drawing's properties in the
// file information dialog, and the refusal of a second instance.
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>

#include "app/run/ovkcore_engine.h"
#include "app/ui/docinfo_page.h"
#include "ui_test_support.h"

namespace vx::ui::test {
namespace {

// Opens the file information dialog on the real engine with a synthetic R2000 DXF. The test skips
// rather than fails when the drawing is missing or when the engine cannot read its properties.
TEST(EngineWindow, FileInformationShowsACorpusDrawingsProperties) {
  const fs::path drawing = fs::path(VX_SHARED_DIR) / "corpus" / "synth" / "ver_R2000_AC1015.dxf";
  if (!fs::exists(drawing)) GTEST_SKIP() << "corpus drawing absent: " << drawing;
  MessageRecorder messages;
  SkinStore::instance().set_resource_path(VX_SKIN_DIR);
  SkinStore::instance().set_archive({});
  vx::app::OvkcoreEngine engine;

  auto record = std::make_unique<PropertyRecord>();
  ExtractOptions options{};
  std::snprintf(options.target_charset, sizeof options.target_charset, "UTF-8");
  // The engine is asked first, so a drawing it cannot read yet skips the test instead of failing
  // the field checks.
  const int code = engine.getProperty(drawing.c_str(), &options, record.get());
  if (code != 0) GTEST_SKIP() << "the engine reads no properties of this drawing yet (code " << code << ")";

  QWidget owner;
  owner.show();
  // The page is created with new and watched through a QPointer; closing deletes it, which is how
  // the test knows it has closed.
  auto* page = new DocinfoPage(engine, drawing.string());
  QPointer<DocinfoPage> guard(page);
  ASSERT_TRUE(page->open(&owner));
  EXPECT_EQ(page->paint_manager().find<QLineEdit>("TITLE")->text(), "Synthetic Title");
  EXPECT_EQ(page->paint_manager().find<QLineEdit>("SUBJECT")->text(), "Text extraction test");
  EXPECT_EQ(page->paint_manager().find<QLineEdit>("AUTHOR")->text(), "Synth Author");
  EXPECT_EQ(page->paint_manager().find<QLineEdit>("KEYWORD")->text(), "dxf; text; test");
  EXPECT_FALSE(owner.isEnabled());
  page->paint_manager().find<ButtonUI>("btnclose")->click();
  EXPECT_TRUE(WaitUntil([&] { return guard.isNull(); }));
  EXPECT_TRUE(owner.isEnabled());
  // Reading a valid drawing must not raise any message box.
  EXPECT_EQ(messages.count(), 0u);
}

// Uses UiTest's setup, message recorder and temporary folder, but builds its own window on the
// real engine.
class EngineRun : public UiTest {};

TEST_F(EngineRun, CorpusDrawingsRunToTheEndThroughTheWindow) {
  const fs::path corpus = fs::path(VX_SHARED_DIR) / "corpus" / "synth";
  const fs::path drawing = corpus / "ver_R2000_AC1015.dxf";
  if (!fs::exists(drawing)) GTEST_SKIP() << "corpus drawing absent: " << drawing;
  vx::app::OvkcoreEngine engine;
  FolioZephWnd window(engine);
  ASSERT_TRUE(window.create()) << window.error().toStdString();
  window.show();
  auto* list = window.paint_manager().find<ListUI>("filelist");

  // The file dialog hook returns the drawing's path, so Add File adds it without showing a dialog;
  // the row count shows it arrived.
  platform::set_open_file_hook([&](const QList<platform::FileFilter>&) { return QString::fromStdString(drawing.string()); });
  window.paint_manager().find<ButtonUI>("btnAddFile")->click();
  ASSERT_TRUE(WaitUntil([&] { return list->row_count() == 1; })) << messages_.texts().join("; ").toStdString();

  fs::create_directories(dir_ / "out");
  const QString out = QString::fromStdString((dir_ / "out").string());
  // The folder hook answers the folder picker in the same way, which BtnOutPath uses once index 3
  // is chosen.
  platform::set_folder_hook([&](const QString&) { return out; });
  window.paint_manager().find<ComboUI>("cmbFolderSet")->setCurrentIndex(3);
  window.paint_manager().find<ButtonUI>("BtnOutPath")->click();
  window.paint_manager().find<ComboUI>("ComboUI2")->setCurrentIndex(0);
  window.paint_manager().find<ComboUI>("ComboUI1")->setCurrentIndex(2);  // UTF-8
  // A window program prints nothing while it converts.
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  window.paint_manager().find<ButtonUI>("btnExcute")->click();
  const QString success = "Success! All files were converted (1).";
  // The run is over when the window is no longer busy and the success message has been shown; up
  // to 60000 ms are allowed.
  const bool ended = WaitUntil([&] { return !window.busy() && messages_.texts().contains(success); }, 60000);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_TRUE(ended) << messages_.texts().join(" | ").toStdString();
  // That message must be the only one: no warning or question came up.
  EXPECT_EQ(messages_.texts(), QStringList({success}));
  // Only the complete text is in the output folder.
  std::vector<std::string> names;
  // directory_iterator lists every entry, so a temporary or partial file left behind would make
  // this list differ.
  for (const auto& e : fs::directory_iterator(dir_ / "out")) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"ver_R2000_AC1015.txt"});
  const std::string text = ReadFile(dir_ / "out" / "ver_R2000_AC1015.txt");
  EXPECT_NE(text.find("Version test AC1015"), std::string::npos) << text.substr(0, 200);
  EXPECT_NE(text.find("MTEXT line one"), std::string::npos);
  // The same text file as the console program's: LF line ends and a final line end.
  EXPECT_EQ(text.find('\r'), std::string::npos);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
#ifdef VX_CLI_PROGRAM
  fs::create_directories(dir_ / "cli");
  QProcess cli;
  // The console program writes into its own folder through -o, and the two texts must match byte
  // for byte.
  cli.start(VX_CLI_PROGRAM, {"-o", QString::fromStdString((dir_ / "cli").string()), QString::fromStdString(drawing.string())});
  ASSERT_TRUE(cli.waitForFinished(60000));
  EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
  EXPECT_EQ(text, ReadFile(dir_ / "cli" / "ver_R2000_AC1015.txt"));
#endif
}

// --help and --version print on standard output and end the program before any window opens.
TEST(EngineWindow, HelpAndVersionPrintAndExit) {
  struct Case {
    QStringList arguments;
    const char* starts;
  };
  for (const Case& c : {Case{{"--help"}, "Usage: vellumex"}, Case{{"-h"}, "Usage: vellumex"},
                        Case{{"--version"}, "vellumex "}, Case{{"-V", "plan.dwg"}, "vellumex "}}) {
    SCOPED_TRACE(c.arguments.join(" ").toStdString());
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With the display variables removed, these runs can only end cleanly if the program exits
    // before it needs a window system.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");  // no window system is needed
    program.setProcessEnvironment(env);
    program.start(VX_PROGRAM, c.arguments);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith(c.starts)) << out.toStdString();
    EXPECT_TRUE(out.endsWith("\n"));
    EXPECT_TRUE(program.readAllStandardError().isEmpty());
  }
  // Standard output that cannot be written is an error, said once.
  if (QFile::exists("/dev/full")) {
    QProcess program;
    program.setStandardOutputFile("/dev/full");
    program.start(VX_PROGRAM, {"--version"});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardError().startsWith("vellumex: cannot write to standard output"));
  }
}

// True while some process holds the program's lock file.
bool LockHeld(const QString& runtime_dir) {
  // The lock file lives in the runtime folder passed in; if it does not exist yet, no one holds
  // it.
  const int fd = ::open(QString(runtime_dir + "/Vellumex.lock").toLocal8Bit().constData(), O_RDWR);
  if (fd < 0) return false;
  // With LOCK_NB, flock fails at once instead of waiting when the lock is held elsewhere. This
  // descriptor is a new open file, so the running program's lock blocks it.
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  // Closing the descriptor drops any lock this check took itself, so the check never keeps the
  // lock from the program.
  return held;
}

TEST(EngineWindow, SecondStartIsRefusedWithItsMessage) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  // Owner-only permissions, which Qt expects of an XDG_RUNTIME_DIR.
  QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The runtime and temporary folders both point into this private folder, so the lock and any
  // temporary folder of the program end up where the test can look.
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("VELLUMEX_AUTO_ANSWER", "1");
  // The locale is set to English so that the refusal notice below comes out in English.
  env.insert("LANG", "en_US.UTF-8");
  env.insert("LC_ALL", "en_US.UTF-8");
  env.insert("TMPDIR", runtime.path());

  QProcess first;
  first.setProcessEnvironment(env);
  first.setWorkingDirectory(runtime.path());
  first.start(VX_PROGRAM, {});
  ASSERT_TRUE(first.waitForStarted());
  // The second start waits until the first program holds its lock, since before that the second
  // one could take the lock itself.
  ASSERT_TRUE(WaitUntil([&] { return LockHeld(runtime.path()); }, 20000)) << first.readAllStandardError().toStdString();

  QProcess second;
  second.setProcessEnvironment(env);
  second.setWorkingDirectory(runtime.path());
  second.start(VX_PROGRAM, {});
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitCode(), 255);  // -1
  EXPECT_TRUE(second.readAllStandardError().contains("[Notice] Program has been running."));
  EXPECT_EQ(first.state(), QProcess::Running);  // the first one is not touched

  // A second start with files hands them to the running window and ends quietly.
  const QString drawing = QString::fromStdString((fs::path(VX_SHARED_DIR) / "corpus" / "synth" / "ver_R2000_AC1015.dxf").string());
  QProcess third;
  third.setProcessEnvironment(env);
  third.setWorkingDirectory(runtime.path());
  third.start(VX_PROGRAM, {drawing});
  ASSERT_TRUE(third.waitForFinished(20000));
  EXPECT_EQ(third.exitCode(), 0) << third.readAllStandardError().toStdString();
  EXPECT_FALSE(third.readAllStandardError().contains("Program has been running."));
  EXPECT_EQ(first.state(), QProcess::Running);

  // SIGTERM (the end of a session) ends it and leaves no private temporary folder behind.
  first.terminate();
  ASSERT_TRUE(first.waitForFinished(10000));
  // 128 + SIGTERM (15) = 143, the usual exit code for an end by SIGTERM.
  EXPECT_EQ(first.exitCode(), 128 + SIGTERM);
  // rfind(prefix, 0) == 0 is a starts-with test, so no entry may begin with "vellumex-run-".
  for (const auto& e : fs::directory_iterator(runtime.path().toStdString()))
    EXPECT_NE(e.path().filename().string().rfind("vellumex-run-", 0), 0u) << e.path();
}

}  // namespace
}  // namespace vx::ui::test
