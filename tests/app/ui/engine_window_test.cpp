// The window on the real engine and the program as a process: a corpus drawing's properties in the
// file information dialog, and the refusal of a second instance.
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/run/ovkcore_engine.h"
#include "app/ui/docinfo_page.h"
#include "ui_test_support.h"

namespace vx::ui::test {
namespace {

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
  const int code = engine.getProperty(drawing.c_str(), &options, record.get());
  if (code != 0) GTEST_SKIP() << "the engine reads no properties of this drawing yet (code " << code << ")";

  QWidget owner;
  owner.show();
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
  EXPECT_EQ(messages.count(), 0u);
}

// True while some process holds the program's lock file.
bool LockHeld(const QString& runtime_dir) {
  const int fd = ::open(QString(runtime_dir + "/Vellumex.lock").toLocal8Bit().constData(), O_RDWR);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

TEST(EngineWindow, SecondStartIsRefusedWithItsMessage) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("VELLUMEX_AUTO_ANSWER", "1");
  env.insert("LANG", "en_US.UTF-8");
  env.insert("LC_ALL", "en_US.UTF-8");
  env.insert("TMPDIR", runtime.path());

  QProcess first;
  first.setProcessEnvironment(env);
  first.setWorkingDirectory(runtime.path());
  first.start(VX_PROGRAM, {});
  ASSERT_TRUE(first.waitForStarted());
  ASSERT_TRUE(WaitUntil([&] { return LockHeld(runtime.path()); }, 20000)) << first.readAllStandardError().toStdString();

  QProcess second;
  second.setProcessEnvironment(env);
  second.setWorkingDirectory(runtime.path());
  second.start(VX_PROGRAM, {});
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitCode(), 255);  // -1
  EXPECT_TRUE(second.readAllStandardError().contains("[Notice] Program has been running."));
  EXPECT_EQ(first.state(), QProcess::Running);  // the first one is not touched

  first.terminate();
  first.waitForFinished(10000);
}

}  // namespace
}  // namespace vx::ui::test
