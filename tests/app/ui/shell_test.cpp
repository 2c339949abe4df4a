// Start-up pieces: the locale's skin and language, the single-instance lock, the temporary
// folder removed at exit, and the texts of message boxes.
#include <QDir>
#include <thread>

#include "app/ui/app_shell.h"
#include "app/ui/platform/system.h"
#include "app/ui/ui_texts.h"
#include "ui_test_support.h"

namespace vx::ui::test {
namespace {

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
  const QString name = QString("vx_lock_test_%1").arg(::getpid());
  auto first = std::make_unique<platform::SingleInstanceLock>(name);
  ASSERT_EQ(first->state(), platform::SingleInstanceLock::State::acquired);
  platform::SingleInstanceLock second(name);
  EXPECT_EQ(second.state(), platform::SingleInstanceLock::State::already_running);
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
  qputenv("TMPDIR", QByteArray::fromStdString(tmp.string()));
  platform::remove_temp_etc();
  EXPECT_FALSE(fs::exists(tmp / "etc"));
  platform::remove_temp_etc();  // nothing there: nothing happens
  EXPECT_TRUE(fs::exists(tmp));
  if (had_tmpdir) {
    qputenv("TMPDIR", old);
  } else {
    qunsetenv("TMPDIR");
  }
  fs::remove_all(tmp);
}

TEST(Startup, MessagesComeFromTheTablesOfTheTextLanguage) {
  MessageRecorder messages;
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
  messages.answer_next(platform::kAnswerCancel);
  int answer = 0;
  std::thread asker([&] { answer = ShowMessage(nullptr, 237, 217, platform::MessageStyle::ok_cancel); });
  ASSERT_TRUE(WaitUntil([&] { return messages.count() == 1; }));
  asker.join();
  EXPECT_EQ(answer, platform::kAnswerCancel);
  EXPECT_EQ(messages.shown()[0].text, "Output position have the same file, whether to cover?");
}

}  // namespace
}  // namespace vx::ui::test
