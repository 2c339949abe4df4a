// The main window driven on the off-screen platform: list filling, runs, sorting, list edits and
// output options, with message boxes answered through the platform hook.
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <future>

#include "app/run/settings.h"
#include "ui_test_support.h"

namespace vx::ui::test {
namespace {

using MainWindow = UiTest;

TEST_F(MainWindow, StartIsRefusedWithoutOutputFolderOrFiles) {
  Window();
  Find<ComboUI>("cmbFolderSet")->setCurrentIndex(3);
  EXPECT_EQ(Find<EditUI>("edOutPath")->text(), "Specified folder");
  Find<ButtonUI>("btnExcute")->click();
  Find<ComboUI>("cmbFolderSet")->setCurrentIndex(1);
  Find<ButtonUI>("btnExcute")->click();

  auto shown = messages_.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "Output path can't be empty!");
  EXPECT_EQ(shown[0].caption, "Notice");
  EXPECT_TRUE(shown[0].owned);
  EXPECT_EQ(shown[1].text, "please add PowerPoint file to be converted!");
  EXPECT_FALSE(Window().busy());
  EXPECT_EQ(Find<ButtonUI>("btnExcute")->text(), "Start");
}

TEST_F(MainWindow, AddFileListsAcceptedDrawingsOnce) {
  const fs::path drawing = MakeFile("in/a.dxf");
  AddFile(drawing);
  ASSERT_EQ(List()->row_count(), 1);
  EXPECT_EQ(Cell(0, 0), "a.dxf");
  EXPECT_EQ(Cell(0, 1), "Unencrypted");
  EXPECT_EQ(Cell(0, 2), "Waiting conversion");
  EXPECT_EQ(Cell(0, 3), QString::fromStdString((dir_ / "in").string() + "/"));

  AddFile(drawing);  // a duplicate: nothing changes, nothing is said
  EXPECT_EQ(List()->row_count(), 1);
  EXPECT_EQ(messages_.count(), 0u);

  AddFile(MakeFile("in/notes.txt", "plain words"));
  AddFile(MakeFile("in/locked.dwg", "LOCKED"));
  EXPECT_EQ(List()->row_count(), 1);
  auto shown = messages_.shown();
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& s : shown) {
    EXPECT_EQ(s.text, "Invalid folder! Only No Encryption AutoCAD file can be accepted.");
    EXPECT_EQ(s.caption, "Wrong");
  }
}

TEST_F(MainWindow, AddFolderListsOnlyDrawingsDirectlyInIt) {
  MakeFile("folder/x.dwg");
  MakeFile("folder/y.dxf");
  MakeFile("folder/readme.txt", "words");
  MakeFile("folder/sub/z.dwg");
  const QString folder = QString::fromStdString((dir_ / "folder").string());
  platform::set_folder_hook([&](const QString& title) {
    EXPECT_EQ(title, "Add folder:");
    return folder;
  });
  Window();
  Find<ButtonUI>("btnAddFolder")->click();
  ASSERT_TRUE(WaitUntil([&] { return !Window().busy(); }));
  QStringList names = Names();
  names.sort();
  EXPECT_EQ(names, QStringList({"x.dwg", "y.dxf"}));
  EXPECT_EQ(messages_.count(), 0u);
  EXPECT_TRUE(Find<ButtonUI>("btnExcute")->isEnabled());

  platform::set_folder_hook([&](const QString&) { return folder + "/missing"; });
  Find<ButtonUI>("btnAddFolder")->click();
  ASSERT_TRUE(WaitUntil([&] { return !Window().busy() && messages_.count() == 1; }));
  EXPECT_EQ(messages_.shown()[0].text,
            "This folder does not match the format of the file or the file already exists!");
  EXPECT_EQ(messages_.shown()[0].caption, "Notice");
}

TEST_F(MainWindow, DropListsFilesAndFoldersInDropOrder) {
  const fs::path two = MakeFile("d1/two.dxf");
  const fs::path one = MakeFile("d1/one.dwg");
  const fs::path note = MakeFile("d1/note.txt", "words");
  MakeFile("d2/three.dwg");
  auto url = [](const fs::path& p) { return QUrl::fromLocalFile(QString::fromStdString(p.string())); };
  QMimeData mime;
  mime.setUrls({url(two), url(one), url(note), url(dir_ / "d2")});
  FolioZephWnd& w = Window();
  QDragEnterEvent enter(QPoint(20, 120), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(20, 120), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &drop);
  EXPECT_FALSE(w.acceptDrops());  // no second drop while this one is scanned
  ASSERT_TRUE(WaitUntil([&] { return !w.busy() && List()->row_count() == 3; }));
  EXPECT_EQ(Names(), QStringList({"two.dxf", "one.dwg", "three.dwg"}));
  EXPECT_TRUE(w.acceptDrops());
  EXPECT_EQ(messages_.count(), 0u);
}

class RunTest : public UiTest {
 protected:
  void ChooseOutputFolder() {
    fs::create_directories(dir_ / "out");
    const QString out = QString::fromStdString((dir_ / "out").string());
    platform::set_folder_hook([out](const QString&) { return out + "/"; });
    Find<ComboUI>("cmbFolderSet")->setCurrentIndex(3);
    Find<ButtonUI>("BtnOutPath")->click();
    ASSERT_EQ(Find<EditUI>("edOutPath")->text(), out);  // shown without the trailing separator
  }
  bool RunEnded() { return !Window().busy() && messages_.texts().contains("Success!"); }
};

TEST_F(RunTest, RunConvertsEveryRowAndReportsOnce) {
  AddFile(MakeFile("in/a.dwg"));
  AddFile(MakeFile("in/b.dxf"));
  ChooseOutputFolder();
  Find<ButtonUI>("btnExcute")->click();
  EXPECT_EQ(Find<ButtonUI>("btnExcute")->text(), "Cancel");
  EXPECT_FALSE(Find<ButtonUI>("closebtn")->isEnabled());
  EXPECT_TRUE(Find<ButtonUI>("btnAddFile")->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(Find<ButtonUI>("btnExcute")->isEnabled());  // it is the cancel button now
  EXPECT_TRUE(List()->viewport()->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(List()->header()->viewport()->testAttribute(Qt::WA_TransparentForMouseEvents));

  ASSERT_TRUE(WaitUntil([&] { return RunEnded(); }));
  auto shown = messages_.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Notice");
  EXPECT_EQ(engine_.converted(), (std::vector<std::string>{"a.dwg", "b.dxf"}));
  EXPECT_EQ(ReadFile(dir_ / "out" / "a.txt"), "text of " + (dir_ / "in" / "a.dwg").string() + "\n");
  EXPECT_TRUE(fs::exists(dir_ / "out" / "b.txt"));
  EXPECT_STREQ(engine_.last_options().target_charset, "Shift_JIS");
  EXPECT_STREQ(engine_.last_options().language, "Japanese");

  WaitUntil([&] { return Cell(1, 2) == "Waiting conversion"; }, 2000);
  EXPECT_EQ(Cell(0, 2), "Waiting conversion");
  EXPECT_EQ(Cell(1, 2), "Waiting conversion");
  EXPECT_EQ(Find<ButtonUI>("btnExcute")->text(), "Start");
  EXPECT_TRUE(Find<ButtonUI>("closebtn")->isEnabled());
  EXPECT_FALSE(Find<ButtonUI>("btnAddFile")->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(WaitUntil([&] {
    return ReadFile(dir_ / "program" / "setting.ini").find("LineStatus=False") != std::string::npos;
  }));
}

TEST_F(RunTest, CancelStopsAfterTheCurrentFileAndKeysAreIgnored) {
  for (const char* name : {"a.dwg", "b.dwg", "c.dwg"}) AddFile(MakeFile(fs::path("in") / name));
  ChooseOutputFolder();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  engine_.during_get_text = [released](const std::string& name) {
    if (name == "b.dwg") released.wait();
  };
  Find<ButtonUI>("btnExcute")->click();
  ASSERT_TRUE(WaitUntil([&] { return engine_.converted().size() == 2; }));
  WaitUntil([&] { return Cell(1, 2) == "converting"; }, 2000);
  EXPECT_EQ(Cell(1, 2), "converting");
  EXPECT_EQ(Cell(2, 2), "Waiting conversion");

  List()->select_item(0);
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(List(), &del);
  EXPECT_EQ(List()->row_count(), 3);  // keys do nothing during a run
  Find<ButtonUI>("btnRemoveAll")->click();  // as Space on the focused button would
  emit List()->header()->sectionClicked(0);
  EXPECT_EQ(Names(), QStringList({"a.dwg", "b.dwg", "c.dwg"}));

  Find<ButtonUI>("btnExcute")->click();  // cancel
  release.set_value();
  ASSERT_TRUE(WaitUntil([&] { return RunEnded(); }));
  EXPECT_EQ(engine_.converted(), (std::vector<std::string>{"a.dwg", "b.dwg"}));
  EXPECT_EQ(messages_.texts(), QStringList({"Success!"}));
  WaitUntil([&] { return Cell(1, 2) == "Waiting conversion"; }, 2000);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(Cell(r, 2), "Waiting conversion");
  EXPECT_EQ(Find<ButtonUI>("btnExcute")->text(), "Start");
}

TEST_F(MainWindow, HeaderClickSortsNamesByCodeUnitThenFlips) {
  for (const char* name : {"b.dwg", "a.dwg", "C.dwg"}) AddFile(MakeFile(fs::path("in") / name));
  QHeaderView* header = List()->header();
  auto click_name_header = [&] {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 10, 5));
  };
  click_name_header();
  EXPECT_EQ(Names(), QStringList({"b.dwg", "a.dwg", "C.dwg"}));  // descending: lowercase after uppercase
  click_name_header();
  EXPECT_EQ(Names(), QStringList({"C.dwg", "a.dwg", "b.dwg"}));
}

TEST_F(MainWindow, ReorderAndRemoveFollowTheSelection) {
  for (const char* name : {"a.dwg", "b.dwg", "c.dwg"}) AddFile(MakeFile(fs::path("in") / name));
  auto press = [&](int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(List(), &e);
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    QStringList names;
    int selection;
  };
  const Step steps[] = {
      {"up on the first row moves nothing", [&] { List()->select_item(0); Find<ButtonUI>("btnUp")->click(); },
       {"a.dwg", "b.dwg", "c.dwg"}, 0},
      {"down moves the row and the selection", [&] { Find<ButtonUI>("btnDown")->click(); },
       {"b.dwg", "a.dwg", "c.dwg"}, 1},
      {"down on the last row moves nothing", [&] { List()->select_item(2); Find<ButtonUI>("btnDown")->click(); },
       {"b.dwg", "a.dwg", "c.dwg"}, 2},
      {"up moves back", [&] { Find<ButtonUI>("btnUp")->click(); }, {"b.dwg", "c.dwg", "a.dwg"}, 1},
      {"key down from the last row wraps to the first", [&] { List()->select_item(2); press(Qt::Key_Down); },
       {"b.dwg", "c.dwg", "a.dwg"}, 0},
      {"key up from the first row wraps to the last", [&] { press(Qt::Key_Up); }, {"b.dwg", "c.dwg", "a.dwg"}, 2},
      {"delete removes the selected row and leaves no selection", [&] { press(Qt::Key_Delete); },
       {"b.dwg", "c.dwg"}, -1},
      {"key down without a selection selects the first row", [&] { press(Qt::Key_Down); }, {"b.dwg", "c.dwg"}, 0},
      {"remove all empties the list", [&] { Find<ButtonUI>("btnRemoveAll")->click(); }, {}, -1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(Names(), step.names);
    EXPECT_EQ(List()->cur_sel(), step.selection);
    EXPECT_EQ(Window().file_list().size(), static_cast<std::size_t>(step.names.size()));
  }
}

TEST_F(MainWindow, OpeningARowUsesTheShellAndKeepsTheList) {
  const fs::path drawing = MakeFile("in/gone.dwg");
  AddFile(drawing);
  QString opened;
  platform::set_shell_open_hook([&](const QString& path) {
    opened = path;
    return false;  // the desktop reports the missing file itself
  });
  fs::remove(drawing);
  List()->select_item(0);
  emit List()->activated(List()->model()->index(0, 0));
  EXPECT_EQ(opened, QString::fromStdString(drawing.string()));
  EXPECT_EQ(List()->row_count(), 1);
  EXPECT_EQ(messages_.count(), 0u);
}

TEST_F(MainWindow, FirstStartDefaultsAndByteOrderRule) {
  FolioZephWnd& w = Window();
  auto* group = Find<ComboUI>("ComboUI2");
  auto* charset = Find<ComboUI>("ComboUI1");
  auto* big = Find<QAbstractButton>("OptionBig");
  auto* little = Find<QAbstractButton>("OptionLittle");
  const std::string ini = (dir_ / "program" / "setting.ini").string();

  // No setting.ini: Japanese group, Shift_JIS, byte order off, output to the desktop, no time.
  EXPECT_EQ(group->currentIndex(), 3);
  EXPECT_EQ(charset->currentText(), "Shift_JIS");
  EXPECT_FALSE(big->isEnabled());
  EXPECT_FALSE(little->isEnabled());
  EXPECT_EQ(Find<ComboUI>("cmbFolderSet")->currentIndex(), 1);
  EXPECT_EQ(Find<EditUI>("edOutPath")->text(), QString::fromStdString(vx::app::DesktopFolder()));
  EXPECT_FALSE(Find<QAbstractButton>("opAddTimeToEnd")->isChecked());

  group->setCurrentIndex(0);
  EXPECT_EQ(charset->currentText(), "ISO-10646-UCS-2");
  EXPECT_TRUE(big->isEnabled());
  EXPECT_TRUE(big->isChecked());  // kept from start-up: BigEndian counts as "True"
  little->click();
  EXPECT_TRUE(little->isChecked());
  EXPECT_FALSE(big->isChecked());
  EXPECT_NE(ReadFile(ini).find("LittleEndian=True"), std::string::npos);
  EXPECT_TRUE(w.settings().little_endian);

  charset->setCurrentIndex(2);  // UTF-8
  EXPECT_FALSE(big->isEnabled());
  EXPECT_FALSE(big->isChecked());
  EXPECT_FALSE(little->isChecked());
  EXPECT_FALSE(w.settings().little_endian);

  charset->setCurrentIndex(3);  // UTF-16: selected again from the values read at start-up
  EXPECT_TRUE(big->isEnabled());
  EXPECT_TRUE(big->isChecked());
  EXPECT_FALSE(little->isChecked());

  // The same folder turns the time stamp on and stores it.
  Find<ComboUI>("cmbFolderSet")->setCurrentIndex(0);
  EXPECT_EQ(Find<EditUI>("edOutPath")->text(), "The same folder");
  EXPECT_TRUE(Find<QAbstractButton>("opAddTimeToEnd")->isChecked());
  EXPECT_FALSE(Find<ButtonUI>("BtnOutPath")->isEnabled());
  EXPECT_TRUE(vx::app::LoadStoredSettings(ini).add_time);

  group->setCurrentIndex(1);
  charset->setCurrentIndex(1);  // GB18030
  Find<ButtonUI>("closebtn")->click();
  const std::string text = ReadFile(ini);
  EXPECT_NE(text.find("FileOutPutPath=The same folder"), std::string::npos);
  const vx::app::StoredSettings stored = vx::app::LoadStoredSettings(ini);
  EXPECT_EQ(stored.group, 1);
  EXPECT_EQ(stored.charset_index, 1);
  EXPECT_FALSE(w.isVisible());
}

class StoredSettings : public UiTest {};

TEST_F(StoredSettings, AreAppliedWhenTheWindowInitialises) {
  struct Case {
    const char* what;
    std::string setting_ini;   // empty: no file
    std::string output_set;    // FilePath of OutPutSet.ini; empty: no file
    int group;
    const char* charset;
    bool big_enabled, big_checked, add_time;
    int folder_choice;
  };
  const std::string documents = vx::app::DocumentsFolder();
  const Case cases[] = {
      {"only AddTime", "[MoreSet]\r\nAddTime=True\r\n", "", 0, "ISO-10646-UCS-2", true, true, true, 1},
      {"group out of range", "[Setting]\r\npDefLangName=9\r\npGroupName=3\r\n", "", 0, "UTF-16", true, true,
       false, 1},
      {"Chinese group, documents folder", "[Setting]\r\npDefLangName=1\r\npGroupName=1\r\n", documents + "/", 1,
       "GB18030", false, false, false, 2},
      {"any other stored folder", "", "/srv/drawings/", 3, "Shift_JIS", false, false, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window_.reset();
    fs::remove(dir_ / "program" / "setting.ini");
    fs::remove(dir_ / "start" / "OutPutSet.ini");
    if (!c.setting_ini.empty()) WriteFile(dir_ / "program" / "setting.ini", c.setting_ini);
    if (!c.output_set.empty()) WriteFile(dir_ / "start" / "OutPutSet.ini", "[OutputPath]\r\nFilePath=" + c.output_set + "\r\n");
    Window();
    EXPECT_EQ(Find<ComboUI>("ComboUI2")->currentIndex(), c.group);
    EXPECT_EQ(Find<ComboUI>("ComboUI1")->currentText(), c.charset);
    EXPECT_EQ(Find<QAbstractButton>("OptionBig")->isEnabled(), c.big_enabled);
    EXPECT_EQ(Find<QAbstractButton>("OptionBig")->isChecked(), c.big_checked);
    EXPECT_EQ(Find<QAbstractButton>("opAddTimeToEnd")->isChecked(), c.add_time);
    EXPECT_EQ(Find<ComboUI>("cmbFolderSet")->currentIndex(), c.folder_choice);
  }
  // Folder choice 3 shows "Specified folder" until one is chosen, so a run is refused.
  EXPECT_EQ(Find<EditUI>("edOutPath")->text(), "Specified folder");
  EXPECT_TRUE(Find<ButtonUI>("BtnOutPath")->isEnabled());
}

}  // namespace
}  // namespace vx::ui::test
