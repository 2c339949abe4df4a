// Start-up pieces: the locale's skin and language, the single-instance lock, the temporary
// folder removed at exit, and the texts of message boxes.
#include <QGuiApplication>
#include <QScreen>
#include <QDir>
#include <chrono>
#include <thread>

#include "app/ui/app_shell.h"
#include "app/run/ini_file.h"
#include "app/ui/platform/instance_channel.h"
#include "app/ui/platform/system.h"
#include "app/ui/ui_texts.h"
#include "ui_test_support.h"

namespace vx::ui::test {
namespace {

// Each locale string is first turned into its numeric id, and the id alone then picks the skin
// archive and UI language. de_DE and zh_TW get an empty archive and language 0, so of the two
// Chinese locales only zh_CN reaches the Chinese skin.
TEST(Startup, LocaleChoosesArchiveAndUiLanguage) {
  struct Case {
    const char* locale;
    int id;
    const char* archive;
    int ui_language;
  };
  const Case cases[] = {
      {"en_US", 1033, "FolioSkin+icon_en.zip", 2}, {"ja_JP", 1041, "FolioSkin+icon_jp.zip", 3},
      {"zh_CN", 2052, "FolioSkin+icon_cn.zip", 1}, {"de_DE", 1031, "", 0},
      {"zh_TW", 1028, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(platform::language_id_of(c.locale), c.id);
    const LocaleChoice choice = ChooseByLocale(c.id);
    EXPECT_EQ(choice.archive, c.archive);
    EXPECT_EQ(choice.ui_language, c.ui_language);
  }
}

TEST(Startup, SecondLockIsRefusedUntilTheFirstEnds) {
  // The process id keeps the lock name apart from other test processes running at the same time.
  const QString name = QString("vx_lock_test_%1").arg(::getpid());
  auto first = std::make_unique<platform::SingleInstanceLock>(name);
  ASSERT_EQ(first->state(), platform::SingleInstanceLock::State::acquired);
  platform::SingleInstanceLock second(name);
  EXPECT_EQ(second.state(), platform::SingleInstanceLock::State::already_running);
  // Destroying the first holder must release the name, so a third lock taken afterwards is
  // acquired again.
  first.reset();
  platform::SingleInstanceLock third(name);
  EXPECT_EQ(third.state(), platform::SingleInstanceLock::State::acquired);
}

TEST(Startup, TemporaryEtcFolderIsRemovedWithEverythingInIt) {
  const fs::path tmp = fs::temp_directory_path() / ("vx_etc_test_" + std::to_string(::getpid()));
  fs::create_directories(tmp / "etc" / "a" / "b");
  WriteFile(tmp / "etc" / "a" / "b" / "f.txt", "x");
  WriteFile(tmp / "etc" / "g.txt", "y");
  const bool had_tmpdir = qEnvironmentVariableIsSet("TMPDIR");
  const QByteArray old = qgetenv("TMPDIR");
  // Pointing TMPDIR at the test folder makes remove_temp_etc work on tmp/etc instead of the real
  // temporary folder.
  qputenv("TMPDIR", QByteArray::fromStdString(tmp.string()));
  platform::remove_temp_etc();
  EXPECT_FALSE(fs::exists(tmp / "etc"));
  platform::remove_temp_etc();  // nothing there: nothing happens
  // Only the etc subfolder goes; the folder holding it is left in place.
  EXPECT_TRUE(fs::exists(tmp));
  // Whether TMPDIR was set is kept apart from its value, so a variable that was unset is unset
  // again rather than left set to an empty string.
  if (had_tmpdir) {
    qputenv("TMPDIR", old);
  } else {
    qunsetenv("TMPDIR");
  }
  fs::remove_all(tmp);
}

TEST(Startup, MessagesComeFromTheTablesOfTheTextLanguage) {
  MessageRecorder messages;
  // The second and third arguments of ShowMessage are text and caption numbers. Each is looked up
  // in the table of the text language current at the call, so switching language between the two
  // calls switches tables.
  vx::app::SetTextLanguage(vx::app::kLangJapanese);
  ShowMessage(nullptr, 225, 0, platform::MessageStyle::ok);
  vx::app::SetTextLanguage(vx::app::kLangEnglish);
  ShowMessage(nullptr, 301, 137, platform::MessageStyle::information);
  auto shown = messages.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, QString::fromUtf8("メモリ不足"));
  EXPECT_EQ(shown[0].caption, QString::fromUtf8("エラー"));  // caption 0 is "Wrong"
  EXPECT_EQ(shown[1].text, "Program has been running.");
  EXPECT_EQ(shown[1].style, platform::MessageStyle::information);
}

TEST(Startup, BackgroundThreadsWaitForTheAnswer) {
  MessageRecorder messages;
  // The recorder answers Cancel for the next message instead of a user, so the test runs without
  // interaction.
  messages.answer_next(platform::kAnswerCancel);
  int answer = 0;
  std::thread asker([&] { answer = ShowMessage(nullptr, 245, 217, platform::MessageStyle::ok_cancel); });
  // The asker stays blocked in ShowMessage until its message has an answer, so the test first
  // waits for the recorder to see the message and only then joins.
  ASSERT_TRUE(WaitUntil([&] { return messages.count() == 1; }));
  asker.join();
  EXPECT_EQ(answer, platform::kAnswerCancel);
  EXPECT_EQ(messages.shown()[0].text, "Add the drawings to convert first.");
}

TEST(Startup, ALaterStartHandsItsFilesToTheRunningWindow) {
  const QString name = QString("vx_channel_test_%1").arg(::getpid());
  platform::InstanceChannel channel(name);
  ASSERT_TRUE(channel.listen());
  QList<QStringList> received;
  QObject::connect(&channel, &platform::InstanceChannel::received, [&](const QStringList& paths) { received << paths; });
  // The sender waits for the confirmation while the receiver's loop runs.
  bool sent = false;
  // A space, non-ASCII characters and an embedded newline check that paths cross the channel
  // unchanged, without being split or re-encoded.
  const QStringList files = {"/drawings/plan 1.dwg", QString::fromUtf8("/図面/平面図.dxf"), "/odd/new\nline.dwg"};
  // send blocks for up to 5000 ms waiting for the confirmation, so it runs on its own thread while
  // WaitUntil lets the receiver handle the connection.
  std::thread sender([&] { sent = platform::InstanceChannel::send(name, files, 5000); });
  ASSERT_TRUE(WaitUntil([&] { return received.size() == 1; }));
  sender.join();
  EXPECT_TRUE(sent);
  EXPECT_EQ(received[0], files);
  // Nothing listens under another name.
  EXPECT_FALSE(platform::InstanceChannel::send(name + "_none", files, 500));
}

// The running window takes its lock at once but listens only once it is up: a start that comes in
// between still hands its files over.
TEST(Startup, ALaterStartReachesAWindowThatIsStillStarting) {
  const QString name = QString("vx_channel_late_%1").arg(::getpid());
  const QStringList files = {"/drawings/plan.dwg"};
  bool sent = false;
  // The sender starts about 300 ms before any channel exists, so send must keep trying within its
  // 5000 ms limit until listen is called.
  std::thread sender([&] { sent = platform::InstanceChannel::send(name, files, 5000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  platform::InstanceChannel channel(name);
  QList<QStringList> received;
  QObject::connect(&channel, &platform::InstanceChannel::received, [&](const QStringList& paths) { received << paths; });
  const bool listening = channel.listen();
  // The result is stored rather than asserted here, so the sender thread is always joined first.
  // An assertion that returned early would leave a joinable std::thread, and its destructor ends
  // the program.
  const bool arrived = listening && WaitUntil([&] { return received.size() == 1; });
  sender.join();
  ASSERT_TRUE(arrived);
  EXPECT_TRUE(sent);
  EXPECT_EQ(received[0], files);
}

TEST(Startup, CommandLineFilesAreMadeAbsolute) {
  const QString here = QDir::currentPath();
  // The program name is dropped, and so are arguments starting with a dash up to "--". After that,
  // "-odd.dwg" counts as a file. Relative names are joined to the current folder and absolute ones
  // are kept.
  EXPECT_EQ(CommandLineFiles({"vellumex", "plan.dwg", "-platform", "/abs/b.dxf", "--", "-odd.dwg"}),
            QStringList({here + "/plan.dwg", "/abs/b.dxf", here + "/-odd.dwg"}));
}

TEST_F(UiTest, SettingsGoToTheConfigurationFolderWhenTheProgramFolderIsReadOnly) {
  const fs::path program = dir_ / "program";
  const fs::path config = dir_ / "config";
  app_paths().config_dir = QString::fromStdString(config.string());
  // An older setting.ini beside the program is taken over.
  WriteFile(program / "setting.ini", "[Setting]\r\npDefLangName=1\r\npGroupName=1\r\n");
  // Making the program folder and its setting.ini read-only is what sends setting_ini to the
  // configuration folder.
  fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(program / "setting.ini", fs::perms::owner_read);
  // If the process can still write there despite the permissions, the folder is marked unwritable
  // by hand so the test takes the same path.
  if (::access(program.c_str(), W_OK) == 0) app_paths().program_dir_writable = false;  // root writes anywhere
  EXPECT_EQ(app_paths().setting_ini(), QString::fromStdString((config / "setting.ini").string()));
  Window();
  // The charset shown comes from pGroupName=1 in the old file beside the program, which shows its
  // settings were taken over.
  EXPECT_EQ(Find<ComboUI>("ComboUI1")->currentText(), "GB18030");
  Find<ComboUI>("ComboUI1")->setCurrentIndex(0);  // written at once, into the configuration folder
  EXPECT_NE(ReadFile(config / "setting.ini").find("pGroupName=0"), std::string::npos);
  // The read-only file keeps its old value; only the copy in the configuration folder changed.
  EXPECT_NE(ReadFile(program / "setting.ini").find("pGroupName=1"), std::string::npos);
  window_->close();
  // Permissions are given back so the test folder can be removed afterwards, and the path
  // overrides are cleared for later tests.
  fs::permissions(program, fs::perms::owner_all);
  fs::permissions(program / "setting.ini", fs::perms::owner_read | fs::perms::owner_write);
  app_paths().config_dir.clear();
  app_paths().program_dir_writable.reset();
}

// The language chosen in the language dialog wins over the system's at the next start.
TEST_F(UiTest, TheChosenLanguageIsKeptForTheNextStart) {
  // With nothing saved yet, the system language passed in decides.
  EXPECT_EQ(ChooseAtStart(platform::kLangEnglish).ui_language, vx::app::kUiEnglish);
  vx::app::WriteProfileString((dir_ / "program" / "setting.ini").string(), "MainWnd", "Language",
                              std::to_string(vx::app::kUiChinese));
  const LocaleChoice choice = ChooseAtStart(platform::kLangEnglish);
  EXPECT_EQ(choice.ui_language, vx::app::kUiChinese);
  EXPECT_EQ(choice.archive, "FolioSkin+icon_cn.zip");
  // The test treats 7 as a bad stored value: it is ignored, and the system's Japanese is used
  // instead.
  vx::app::WriteProfileString((dir_ / "program" / "setting.ini").string(), "MainWnd", "Language", "7");
  EXPECT_EQ(ChooseAtStart(platform::kLangJapanese).ui_language, vx::app::kUiJapanese) << "a bad value is ignored";
}

TEST_F(UiTest, OptionsAndGeometrySurviveEveryWayOfClosing) {
  fs::create_directories(dir_ / "out");
  const QString out = QString::fromStdString((dir_ / "out").string());
  // The folder hook stands in for the folder picker, so clicking BtnOutPath sets out without a
  // dialog.
  platform::set_folder_hook([out](const QString&) { return out; });
  Window();
  Find<ComboUI>("cmbFolderSet")->setCurrentIndex(3);
  Find<ButtonUI>("BtnOutPath")->click();
  Find<ComboUI>("ComboUI2")->setCurrentIndex(4);  // ISO-8859-1
  Window().setGeometry(40, 50, 700, 450);
  // Closed by the window manager (not by the close button).
  Window().close();
  // Destroying and recreating the window makes the second Window() read back what the close wrote.
  window_.reset();
  Window();
  EXPECT_EQ(Find<ComboUI>("cmbFolderSet")->currentIndex(), 3);
  EXPECT_EQ(Find<EditUI>("edOutPath")->text(), out);
  EXPECT_EQ(Find<ComboUI>("ComboUI1")->currentText(), "ISO-8859-1");
  // Geometry is stored as x,y,width,height in the MainWnd section.
  const auto geometry = vx::app::ReadProfileString((dir_ / "program" / "setting.ini").string(), "MainWnd", "Geometry");
  ASSERT_TRUE(geometry.has_value());
  EXPECT_EQ(*geometry, "40,50,700,450");
  EXPECT_TRUE(Window().restore_geometry(QString::fromStdString(*geometry)));
  EXPECT_EQ(Window().size(), QSize(700, 450));
  // A value with fewer than four numbers is refused.
  EXPECT_FALSE(Window().restore_geometry("1,2,3"));
  EXPECT_FALSE(Window().restore_geometry("0,0,100,100"));  // smaller than the window may be
  // Saved on a larger screen (or at twice the scale): made to fit the available area, so that the
  // caption band, Start and the close button can be reached.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // Worked case: a window saved at twice the available area is shrunk to exactly the area's size
  // and placed inside it.
  EXPECT_TRUE(Window().restore_geometry(QString("%1,%2,%3,%4").arg(area.x() + 300).arg(area.y() + 200)
                                            .arg(area.width() * 2).arg(area.height() * 2)));
  EXPECT_TRUE(area.contains(Window().geometry())) << Window().geometry().width() << "x" << Window().geometry().height();
  EXPECT_EQ(Window().size(), area.size());
  // Starting 100 px before the right edge, a 700 px wide window would stick out. It is moved left
  // until its right side meets the edge, x = area.right() + 1 - 700, with width and height
  // unchanged.
  EXPECT_TRUE(Window().restore_geometry(QString("%1,%2,700,450").arg(area.right() - 100).arg(area.y() + 10)));
  EXPECT_EQ(Window().geometry(), QRect(area.right() + 1 - 700, area.y() + 10, 700, 450)) << "moved in, size kept";
  // Killed without any close (the end of a session): what was chosen is already written.
  Find<ComboUI>("ComboUI2")->setCurrentIndex(5);
  // A reset without close skips any save on closing, so the new window shows the charset only if
  // the choice was written when it was made.
  window_.reset();
  Window();
  EXPECT_EQ(Find<ComboUI>("ComboUI1")->currentText(), "KoreanKSC");
}

}  // namespace
}  // namespace vx::ui::test
