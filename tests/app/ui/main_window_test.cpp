// The main window driven on the off-screen platform: list filling, runs, sorting, list edits and
// output options, with message boxes answered through the platform hook.
#include <QDropEvent>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <future>

#include "app/run/batch_run.h"
#include "app/run/ini_file.h"
#include "app/run/settings.h"
#include "ui_test_support.h"

namespace vx::ui::test {
namespace {

using MainWindow = UiTest;

TEST_F(MainWindow, StartNeedsFilesAndAnOutputFolder) {
  // An empty list says where drawings go, and Start waits for them.
  Window();
  EXPECT_EQ(List()->empty_text(), "Drop drawings or folders here");
  EXPECT_FALSE(Find<ButtonUI>("btnExcute")->isEnabled());
  Find<ButtonUI>("btnExcute")->click();
  EXPECT_EQ(messages_.count(), 0u);
  AddFile(MakeFile("in/a.dwg"));
  EXPECT_TRUE(Find<ButtonUI>("btnExcute")->isEnabled());

  // Choice 3 before a folder is chosen: a hint, never taken (or saved) as the output folder.
  Find<ComboUI>("cmbFolderSet")->setCurrentIndex(3);
  EXPECT_EQ(Find<EditUI>("edOutPath")->text(), "");
  EXPECT_EQ(Find<EditUI>("edOutPath")->placeholderText(), "No folder chosen yet");
  Find<ButtonUI>("btnExcute")->click();
  auto shown = messages_.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Choose an output folder first.");
  EXPECT_EQ(shown[0].caption, "Notice");
  EXPECT_TRUE(shown[0].owned);
  EXPECT_FALSE(Window().busy());
  EXPECT_EQ(Find<ButtonUI>("btnExcute")->text(), "Start");
  Window().save_settings();
  EXPECT_EQ(vx::app::ReadProfileString((dir_ / "program" / "setting.ini").string(), "MainWnd", "FileOutPutPath").value_or(""), "");

  // Removing the last row disables Start again.
  Find<ButtonUI>("btnRemoveAll")->click();
  EXPECT_FALSE(Find<ButtonUI>("btnExcute")->isEnabled());
}

TEST_F(MainWindow, AddFileListsAcceptedDrawingsOnce) {
  const fs::path drawing = MakeFile("in/a.dxf");
  AddFile(drawing);
  ASSERT_EQ(List()->row_count(), 1);
  EXPECT_EQ(Cell(0, 0), "a.dxf");
  EXPECT_EQ(Cell(0, 1), "Unencrypted");
  EXPECT_EQ(Cell(0, 2), "Waiting conversion");
  EXPECT_EQ(Cell(0, 3), QString::fromStdString((dir_ / "in").string() + "/"));
  // No listed drawing is protected: the protection column is not shown; the names take the room.
  EXPECT_TRUE(List()->isColumnHidden(1));
  EXPECT_EQ(List()->header()->sectionResizeMode(0), QHeaderView::Stretch);

  AddFile(drawing);  // a duplicate: nothing changes, nothing is said
  EXPECT_EQ(List()->row_count(), 1);
  EXPECT_EQ(messages_.count(), 0u);

  // Refused files are named with their reason in the bar above the list, without a box.
  AddFile(MakeFile("in/notes.txt", "plain words"));
  EXPECT_TRUE(Find<QWidget>("noticebar")->isVisible());
  EXPECT_EQ(Find<LabelUI>("noticetext")->text(), "Not added: 1\nnotes.txt: not a drawing");
  AddFile(MakeFile("in/locked.dwg", "LOCKED"));
  EXPECT_EQ(Find<LabelUI>("noticetext")->text(), "Not added: 1\nlocked.dwg: protected drawing");
  EXPECT_EQ(List()->row_count(), 1);
  EXPECT_EQ(messages_.count(), 0u);
  Find<ButtonUI>("btnNoticeClose")->click();
  EXPECT_FALSE(Find<QWidget>("noticebar")->isVisible());
  // The file dialog opens where the last file was taken from.
  EXPECT_EQ(Window().dialog_folder(), QString::fromStdString((dir_ / "in").string()));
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
  MakeFile("folder/X10.dwg");
  MakeFile("folder/x9.dwg");
  MakeFile("folder/cut.dwg", "AC1018 then nothing");
  Window();
  Find<ButtonUI>("btnAddFolder")->click();
  ASSERT_TRUE(WaitUntil([&] { return !Window().busy(); }));
  // In the order people read names; the damaged drawing named, the text file not.
  EXPECT_EQ(Names(), QStringList({"x.dwg", "x9.dwg", "X10.dwg", "y.dxf"}));
  EXPECT_EQ(Find<LabelUI>("noticetext")->text(), "Not added: 1\ncut.dwg: damaged drawing");
  EXPECT_EQ(messages_.count(), 0u);
  EXPECT_TRUE(Find<ButtonUI>("btnExcute")->isEnabled());
  EXPECT_EQ(Window().dialog_folder(), folder);

  struct Case {
    QString folder;
    const char* notice;
  };
  MakeFile("papers/readme.txt", "words");
  const Case cases[] = {{folder + "/missing", "Not added: 1\nmissing: cannot be read"},
                        {QString::fromStdString((dir_ / "papers").string()), "Not added: 1\npapers: no drawings in this folder"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    platform::set_folder_hook([&](const QString&) { return c.folder; });
    Find<ButtonUI>("btnAddFolder")->click();
    ASSERT_TRUE(WaitUntil([&] { return !Window().busy() && Find<LabelUI>("noticetext")->text() == c.notice; }))
        << Find<LabelUI>("noticetext")->text().toStdString();
    EXPECT_TRUE(Find<QWidget>("noticebar")->isVisible());
  }
  EXPECT_EQ(messages_.count(), 0u);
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
  // A second drop while the first is scanned waits and is added afterwards, never dropped.
  const fs::path four = MakeFile("d3/four.dwg");
  QMimeData second;
  second.setUrls({url(four)});
  QDragEnterEvent enter2(QPoint(20, 120), Qt::CopyAction, &second, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &enter2);
  EXPECT_TRUE(enter2.isAccepted());
  QDropEvent drop2(QPointF(20, 120), Qt::CopyAction, &second, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &drop2);
  EXPECT_TRUE(w.acceptDrops());
  ASSERT_TRUE(WaitUntil([&] { return !w.busy() && List()->row_count() == 4; }))
      << Names().join(",").toStdString() << " queued " << w.queued_paths().join(",").toStdString() << " busy " << w.busy();
  EXPECT_EQ(Names(), QStringList({"two.dxf", "one.dwg", "three.dwg", "four.dwg"}));
  EXPECT_TRUE(w.queued_paths().isEmpty());
  EXPECT_EQ(messages_.count(), 0u);
}

// A drop of seven paths, four of them refused: each is named once with its reason.
TEST_F(MainWindow, EveryFileNotAddedIsNamedWithItsReason) {
  const std::vector<fs::path> paths = {MakeFile("d/a.dwg"),
                                       MakeFile("d/empty.dwg", ""),
                                       MakeFile("d/cut.dwg", "AC1015 and the rest is gone"),
                                       MakeFile("d/photo.jpg", "JFIF"),
                                       MakeFile("d/locked.dxf", "LOCKED"),
                                       MakeFile("d/b.dxf"),
                                       MakeFile("d/c.dwg")};
  QStringList dropped;
  for (const fs::path& p : paths) dropped << QString::fromStdString(p.string());
  Window().drop_paths(dropped);
  ASSERT_TRUE(WaitUntil([&] { return !Window().busy() && List()->row_count() == 3; }));
  EXPECT_EQ(Names(), QStringList({"a.dwg", "b.dxf", "c.dwg"}));
  EXPECT_EQ(Find<LabelUI>("noticetext")->text(),
            "Not added: 4\nempty.dwg: empty file\ncut.dwg: damaged drawing\nphoto.jpg: not a drawing\n"
            "locked.dxf: protected drawing");
  EXPECT_TRUE(Find<LabelUI>("noticetext")->toolTip().contains(QString::fromStdString((dir_ / "d" / "cut.dwg").string())));
  EXPECT_EQ(messages_.count(), 0u);
  // A drop with nothing refused takes the bar away.
  Window().drop_paths({QString::fromStdString(MakeFile("e/d.dwg").string())});
  ASSERT_TRUE(WaitUntil([&] { return !Window().busy() && List()->row_count() == 4; }));
  EXPECT_FALSE(Find<QWidget>("noticebar")->isVisible());

  // In Japanese and Chinese.
  struct Lang {
    int ui, text;
    const char* notice;
  };
  for (const Lang& l : {Lang{vx::app::kUiJapanese, vx::app::kLangJapanese, "追加されなかったファイル：1 件\nempty.dwg：空のファイル"},
                        Lang{vx::app::kUiChinese, vx::app::kLangChinese, "未添加的文件：1 个\nempty.dwg：空文件"}}) {
    vx::app::SetUiLanguage(l.ui);
    vx::app::SetTextLanguage(l.text);
    Window().drop_paths({dropped[1]});
    ASSERT_TRUE(WaitUntil([&] { return !Window().busy() && Find<LabelUI>("noticetext")->text() == QString::fromUtf8(l.notice); }))
        << Find<LabelUI>("noticetext")->text().toStdString();
  }
}

class RunTest : public UiTest {
 protected:
  void ChooseOutputFolder() {
    fs::create_directories(dir_ / "out");
    const QString out = QString::fromStdString((dir_ / "out").string());
    platform::set_folder_hook([out](const QString& title) {
      EXPECT_EQ(title, QString::fromUtf8(vx::app::LoadText(vx::app::kTextOutputFolderTitle)));
      return out + "/";
    });
    Find<ComboUI>("cmbFolderSet")->setCurrentIndex(3);
    Find<ButtonUI>("BtnOutPath")->click();
    ASSERT_EQ(Find<EditUI>("edOutPath")->text(), out);  // shown without the trailing separator
  }
  // The run ended and its closing message was shown (clear the messages before a second run).
  bool RunEnded() {
    const vx::app::RunSummary& summary = Window().last_summary();
    return !Window().busy() && summary.total() > 0 &&
           messages_.texts().contains(QString::fromUtf8(vx::app::ClosingMessage(summary))) &&
           Find<ButtonUI>("btnExcute")->text() == QString::fromUtf8(vx::app::LoadText(vx::app::kTextStart));
  }
  // Files in the output folder.
  QStringList OutputNames() {
    QStringList names;
    for (const auto& e : fs::directory_iterator(dir_ / "out")) names << QString::fromStdString(e.path().filename().string());
    names.sort();
    return names;
  }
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
  // The list can be scrolled and read during the run.
  EXPECT_FALSE(List()->viewport()->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_FALSE(List()->verticalScrollBar()->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(Find<QWidget>("runbar")->isVisible());

  ASSERT_TRUE(WaitUntil([&] { return RunEnded(); }));
  auto shown = messages_.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Success! All files were converted (2).");
  EXPECT_EQ(shown[0].caption, "Notice");
  // Converted at the same time, they may reach the engine in either order.
  auto converted = engine_.converted();
  std::sort(converted.begin(), converted.end());
  EXPECT_EQ(converted, (std::vector<std::string>{"a.dwg", "b.dxf"}));
  EXPECT_EQ(ReadFile(dir_ / "out" / "a.txt"), "text of " + (dir_ / "in" / "a.dwg").string() + "\n");
  EXPECT_EQ(OutputNames(), QStringList({"a.txt", "b.txt"}));
  EXPECT_STREQ(engine_.last_options().target_charset, "UTF-8");
  EXPECT_STREQ(engine_.last_options().language, "Japanese");

  // The rows keep their results; the bar shows the progress and the way to the texts.
  ASSERT_TRUE(WaitUntil([&] { return Find<ProgressUI>("runprogress")->text() == "2 of 2"; }, 2000));
  EXPECT_EQ(Find<LabelUI>("runstatus")->text(), "2 converted");
  EXPECT_EQ(Cell(0, 2), "Success!");
  EXPECT_EQ(Cell(1, 2), "Success!");
  EXPECT_EQ(Find<ButtonUI>("btnExcute")->text(), "Start");
  EXPECT_TRUE(Find<ButtonUI>("closebtn")->isEnabled());
  EXPECT_FALSE(Find<ButtonUI>("btnAddFile")->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_FALSE(Find<ButtonUI>("btnRetryFailed")->isVisible());
  EXPECT_TRUE(Find<ButtonUI>("btnOpenOutput")->isVisible());
  EXPECT_TRUE(WaitUntil([&] {
    return ReadFile(dir_ / "program" / "setting.ini").find("LineStatus=False") != std::string::npos;
  }));

  // The output folder, and a converted row's text on a double click.
  QStringList opened;
  platform::set_shell_open_hook([&](const QString& path) {
    opened << path;
    return true;
  });
  Find<ButtonUI>("btnOpenOutput")->click();
  List()->select_item(1);
  emit List()->activated(List()->model()->index(1, 0));
  EXPECT_EQ(opened, QStringList({QString::fromStdString((dir_ / "out").string()),
                                 QString::fromStdString((dir_ / "out" / "b.txt").string())}));

  // Removing every row ends the display of the results.
  Find<ButtonUI>("btnRemoveAll")->click();
  EXPECT_FALSE(Find<QWidget>("runbar")->isVisible());
}

// The run converts one drawing per core at once; a cancel lets the conversions under way end and
// starts no other.
TEST_F(RunTest, CancelStopsAfterTheCurrentFilesAndKeysAreIgnored) {
  const size_t width = std::max(1u, std::thread::hardware_concurrency());
  // The first drawing converts at once; the next `width` wait in the engine until released; the
  // last is never reached.
  std::vector<std::string> names;
  for (size_t i = 0; i < width + 2; ++i) names.push_back(std::string(1, static_cast<char>('a' + i % 26)) + std::to_string(i) + ".dwg");
  for (const std::string& name : names) AddFile(MakeFile(fs::path("in") / name));
  ChooseOutputFolder();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  const std::string first = names[0];
  engine_.during_get_text = [released, first](const std::string& name) {
    if (name != first) released.wait();
  };
  Find<ButtonUI>("btnExcute")->click();
  ASSERT_TRUE(WaitUntil([&] { return engine_.converted().size() == width + 1; }));
  WaitUntil([&] { return Cell(1, 2) == "converting"; }, 2000);
  EXPECT_EQ(Cell(1, 2), "converting");
  EXPECT_EQ(Cell(static_cast<int>(width + 1), 2), "Waiting conversion");
  const QString progress = QString("1 of %1").arg(names.size());
  EXPECT_TRUE(WaitUntil([&] { return Find<ProgressUI>("runprogress")->text() == progress; }, 2000));

  List()->select_item(0);
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(List(), &del);
  EXPECT_EQ(List()->row_count(), static_cast<int>(names.size()));  // keys do nothing during a run
  Find<ButtonUI>("btnRemoveAll")->click();  // as Space on the focused button would
  emit List()->header()->sectionClicked(0);
  QApplication::setActiveWindow(&Window());
  QTest::keyClick(&Window(), Qt::Key_O, Qt::ControlModifier);  // no file dialog during a run
  QStringList listed;
  for (const std::string& name : names) listed << QString::fromStdString(name);
  EXPECT_EQ(Names(), listed);

  QTest::keyClick(&Window(), Qt::Key_Escape);  // cancel
  EXPECT_FALSE(Window().isRunning());
  release.set_value();
  ASSERT_TRUE(WaitUntil([&] { return RunEnded(); }));
  std::vector<std::string> converted = engine_.converted();
  std::sort(converted.begin(), converted.end());
  EXPECT_EQ(converted, std::vector<std::string>(names.begin(), names.end() - 1));
  EXPECT_EQ(messages_.texts(),
            QStringList({QString("Not every file was converted.\n%1 converted, 1 not reached").arg(width + 1)}));
  EXPECT_EQ(messages_.shown()[0].caption, "Finished with problems");
  const int last = static_cast<int>(width + 1);
  WaitUntil([&] { return Cell(last, 2) == "Not reached"; }, 2000);
  for (int row = 0; row < last; ++row) EXPECT_EQ(Cell(row, 2), "Success!") << row;
  EXPECT_EQ(Cell(last, 2), "Not reached");
  EXPECT_EQ(Find<ButtonUI>("btnExcute")->text(), "Start");
  QStringList outputs;
  for (size_t i = 0; i + 1 < names.size(); ++i)
    outputs << QString::fromStdString(names[i].substr(0, names[i].size() - 4) + ".txt");
  EXPECT_EQ(OutputNames(), outputs);
}

// A batch with damaged drawings, older outputs and the overwrite question, in each language: the
// closing message counts, the rows keep their states with the reasons, "Yes to all" asks once,
// failed rows leave no text and no part file while the older good text is kept, "Retry failed"
// converts the failed rows only.
TEST_F(RunTest, BatchWithDamagedFilesInEachLanguage) {
  struct Lang {
    const char* archive;
    int ui;
    int text;
  };
  const Lang langs[] = {{"FolioSkin+icon_en.zip", vx::app::kUiEnglish, vx::app::kLangEnglish},
                        {"FolioSkin+icon_jp.zip", vx::app::kUiJapanese, vx::app::kLangJapanese},
                        {"FolioSkin+icon_cn.zip", vx::app::kUiChinese, vx::app::kLangChinese}};
  for (const Lang& l : langs) {
    SCOPED_TRACE(l.archive);
    window_.reset();
    messages_.clear();
    fs::remove_all(dir_ / "in");
    fs::remove_all(dir_ / "out");
    SkinStore::instance().set_archive(l.archive);
    vx::app::SetUiLanguage(l.ui);
    vx::app::SetTextLanguage(l.text);
    auto text = [](int number) { return QString::fromUtf8(vx::app::LoadText(number)); };
    auto state = [](int number, int reason) { return QString::fromUtf8(vx::app::StateText(number, reason)); };

    AddFile(MakeFile("in/good1.dwg"));
    AddFile(MakeFile("in/broken.dwg", "DAMAGED"));
    AddFile(MakeFile("in/blank.dxf", "EMPTY"));
    AddFile(MakeFile("in/good2.dwg"));
    AddFile(MakeFile("in/cracked.dwg", "DAMAGED"));
    ChooseOutputFolder();
    // Texts of an earlier run: good2's is replaced, cracked's (whose drawing is now damaged) kept.
    WriteFile(dir_ / "out" / "good2.txt", "older text of good2\n");
    WriteFile(dir_ / "out" / "cracked.txt", "older good text of cracked\n");
    messages_.answer_next(platform::kAnswerYesToAll);
    Find<ButtonUI>("btnExcute")->click();
    ASSERT_TRUE(WaitUntil([&] { return RunEnded(); }));

    auto shown = messages_.shown();
    ASSERT_EQ(shown.size(), 2u) << messages_.texts().join(" | ").toStdString();
    // The overwrite question, once, naming the text file and its drawing.
    const std::string first_existing = (dir_ / "out" / "good2.txt").string();
    EXPECT_EQ(shown[0].text,
              QString::fromUtf8(vx::app::FormatText(vx::app::kTextOverwriteQuestion, {"good2.txt", "good2.dwg"})));
    EXPECT_TRUE(shown[0].details.contains(QString::fromStdString(first_existing)));
    EXPECT_TRUE(shown[0].details.contains(QString::fromStdString((dir_ / "in" / "good2.dwg").string())));
    EXPECT_EQ(shown[0].style, platform::MessageStyle::replace_question);
    // The closing message with the counts that are not zero, under a caption that says so.
    EXPECT_EQ(shown[1].text, text(vx::app::kTextNotAllConverted) + "\n" +
                                 QString::fromUtf8(vx::app::SummaryShort(Window().last_summary())));
    EXPECT_FALSE(shown[1].text.contains("0"));
    EXPECT_EQ(shown[1].caption, text(vx::app::kTextFinishedWithProblems));
    EXPECT_EQ(shown[1].style, platform::MessageStyle::warning);
    // The rows keep their states, failed ones with their reason.
    WaitUntil([&] { return Cell(4, 2) == state(vx::app::kTextFailed, 144); }, 2000);
    EXPECT_EQ(Cell(0, 2), text(vx::app::kTextSuccess));
    EXPECT_EQ(Cell(1, 2), state(vx::app::kTextFailed, 144));
    EXPECT_EQ(Cell(2, 2), text(vx::app::kTextNoText));
    EXPECT_EQ(Cell(3, 2), text(vx::app::kTextSuccess));
    EXPECT_EQ(Cell(4, 2), state(vx::app::kTextFailed, 144));
    // Each result has its mark, of its own shape: a tick, a cross, a triangle.
    auto mark = [&](int row) {
      return List()->model()->data(List()->model()->index(row, 2), Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
    };
    EXPECT_FALSE(mark(0).isNull());
    EXPECT_NE(mark(0), mark(1));
    EXPECT_NE(mark(1), mark(2));
    EXPECT_EQ(mark(1), mark(4));
    EXPECT_EQ(mark(0), mark(3));
    EXPECT_TRUE(List()->model()->data(List()->model()->index(0, 0), Qt::DecorationRole).isNull()) << "only the state";
    // Only complete texts: no text for the failed and empty drawings, no part file, the older good
    // text of the damaged drawing kept.
    EXPECT_EQ(OutputNames(), QStringList({"cracked.txt", "good1.txt", "good2.txt"}));
    EXPECT_EQ(ReadFile(dir_ / "out" / "cracked.txt"), "older good text of cracked\n");
    EXPECT_EQ(ReadFile(dir_ / "out" / "good2.txt"), "text of " + (dir_ / "in" / "good2.dwg").string() + "\n");
    EXPECT_TRUE(Find<ButtonUI>("btnRetryFailed")->isVisible());
    EXPECT_EQ(Find<LabelUI>("runstatus")->text(), QString::fromUtf8(vx::app::SummaryShort(Window().last_summary())));
    EXPECT_FALSE(Find<ProgressUI>("runprogress")->isVisible());

    // The drawings are mended; "Retry failed" converts those two only and asks about cracked.txt.
    WriteFile(dir_ / "in" / "broken.dwg", "DRAWING");
    WriteFile(dir_ / "in" / "cracked.dwg", "DRAWING");
    messages_.clear();
    const std::size_t converted_before = engine_.converted().size();
    Find<ButtonUI>("btnRetryFailed")->click();
    ASSERT_TRUE(WaitUntil([&] { return RunEnded(); }));
    const auto all = engine_.converted();
    std::vector<std::string> retried(all.begin() + static_cast<std::ptrdiff_t>(converted_before), all.end());
    std::sort(retried.begin(), retried.end());
    EXPECT_EQ(retried, (std::vector<std::string>{"broken.dwg", "cracked.dwg"}));
    EXPECT_EQ(messages_.texts().last(), QString::fromUtf8(vx::app::FormatText(vx::app::kTextAllConverted, {"2"})));
    WaitUntil([&] { return Cell(4, 2) == text(vx::app::kTextSuccess); }, 2000);
    EXPECT_EQ(Cell(1, 2), text(vx::app::kTextSuccess));
    EXPECT_EQ(Cell(2, 2), text(vx::app::kTextNoText));
    EXPECT_EQ(Cell(4, 2), text(vx::app::kTextSuccess));
    EXPECT_EQ(OutputNames(), QStringList({"broken.txt", "cracked.txt", "good1.txt", "good2.txt"}));
    EXPECT_FALSE(Find<ButtonUI>("btnRetryFailed")->isVisible());
  }
}

TEST_F(RunTest, NoToAllKeepsEveryExistingText) {
  for (const char* name : {"a.dwg", "b.dwg", "c.dwg"}) AddFile(MakeFile(fs::path("in") / name));
  ChooseOutputFolder();
  WriteFile(dir_ / "out" / "a.txt", "older a\n");
  WriteFile(dir_ / "out" / "c.txt", "older c\n");
  messages_.answer_next(platform::kAnswerNoToAll);
  Find<ButtonUI>("btnExcute")->click();
  ASSERT_TRUE(WaitUntil([&] { return RunEnded(); }));
  EXPECT_EQ(messages_.count(), 2u) << "asked once";
  EXPECT_EQ(ReadFile(dir_ / "out" / "a.txt"), "older a\n");
  EXPECT_EQ(ReadFile(dir_ / "out" / "c.txt"), "older c\n");
  WaitUntil([&] { return Cell(2, 2) != "converting"; }, 2000);
  EXPECT_EQ(Cell(0, 2), "Skipped: an output of that name exists");
  EXPECT_EQ(Cell(1, 2), "Success!");
  EXPECT_EQ(Cell(2, 2), "Skipped: an output of that name exists");
  EXPECT_EQ(engine_.converted(), std::vector<std::string>{"b.dwg"});
}

TEST_F(RunTest, SameFolderWarningComesOncePerRunAndIsTrue) {
  for (const char* name : {"a.dwg", "b.dwg", "c.dwg"}) AddFile(MakeFile(fs::path("in") / name));
  Find<ComboUI>("cmbFolderSet")->setCurrentIndex(0);
  Find<QAbstractButton>("opAddTimeToEnd")->setChecked(false);
  Find<ButtonUI>("btnExcute")->click();
  ASSERT_TRUE(WaitUntil([&] { return RunEnded(); }));
  const QStringList texts = messages_.texts();
  EXPECT_EQ(texts.count(QString::fromUtf8(vx::app::LoadText(vx::app::kTextBesideWarning))), 1) << texts.join(" | ").toStdString();
  EXPECT_FALSE(texts.join(" ").contains("Date"));
  EXPECT_TRUE(fs::exists(dir_ / "in" / "a.txt"));
  EXPECT_TRUE(fs::exists(dir_ / "in" / "c.txt"));
}

TEST_F(RunTest, DropsDuringARunAreAddedWhenItEnds) {
  AddFile(MakeFile("in/a.dwg"));
  ChooseOutputFolder();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  engine_.during_get_text = [released](const std::string&) { released.wait(); };
  Find<ButtonUI>("btnExcute")->click();
  ASSERT_TRUE(WaitUntil([&] { return engine_.converted().size() == 1; }));
  const fs::path late = MakeFile("late/late.dwg");
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(late.string()))});
  QDragEnterEvent enter(QPoint(20, 120), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Window(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(20, 120), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Window(), &drop);
  EXPECT_EQ(Window().queued_paths().size(), 1);
  EXPECT_EQ(Find<LabelUI>("runstatus")->text(), "A conversion is running: the dropped files will be added when it ends.");
  EXPECT_EQ(List()->row_count(), 1);
  release.set_value();
  ASSERT_TRUE(WaitUntil([&] { return !Window().busy() && List()->row_count() == 2; }));
  EXPECT_EQ(Names(), QStringList({"a.dwg", "late.dwg"}));
  EXPECT_EQ(engine_.converted().size(), 1u) << "not converted in the run that was going on";
  EXPECT_EQ(Cell(1, 2), "Waiting conversion");
}

// A click on a header sorts ascending in natural order (case ignored, numbers by value) with an
// arrow; a second click turns it round; the selection stays on the same files.
TEST_F(MainWindow, HeaderClickSortsNaturallyWithAnArrowAndTheSelectionFollows) {
  for (const char* name : {"b.dwg", "a10.dwg", "C.dwg", "a9.dwg"}) AddFile(MakeFile(fs::path("in") / name));
  QHeaderView* header = List()->header();
  auto click_name_header = [&] {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 10, 5));
  };
  List()->select_rows({0, 2});  // b.dwg and C.dwg
  EXPECT_FALSE(header->isSortIndicatorShown());
  click_name_header();
  EXPECT_EQ(Names(), QStringList({"a9.dwg", "a10.dwg", "b.dwg", "C.dwg"}));
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorSection(), 0);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  EXPECT_EQ(List()->selected_rows(), QList<int>({2, 3}));
  EXPECT_EQ(Cell(List()->cur_sel(), 0), "b.dwg");
  click_name_header();
  EXPECT_EQ(Names(), QStringList({"C.dwg", "b.dwg", "a10.dwg", "a9.dwg"}));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  EXPECT_EQ(List()->selected_rows(), QList<int>({0, 1}));
  // Delete removes the files that were selected, not the rows they stood in.
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(List(), &del);
  EXPECT_EQ(Names(), QStringList({"a10.dwg", "a9.dwg"}));
  // Moving a row ends the sorted order and its arrow.
  List()->select_item(1);
  Find<ButtonUI>("btnUp")->click();
  EXPECT_FALSE(header->isSortIndicatorShown());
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
      {"key down on the last row stays there", [&] { List()->select_item(2); press(Qt::Key_Down); },
       {"b.dwg", "c.dwg", "a.dwg"}, 2},
      {"key up from the first row stays there", [&] { List()->select_item(0); press(Qt::Key_Up); },
       {"b.dwg", "c.dwg", "a.dwg"}, 0},
      {"delete removes the selected row and leaves no selection", [&] { press(Qt::Key_Delete); },
       {"c.dwg", "a.dwg"}, -1},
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

TEST_F(MainWindow, SeveralFilesAtOnceSeveralRowsAtOnceAndTheKeyboard) {
  // Several files from one dialog; the ones that are no drawings are named in one message.
  const QStringList picked = {QString::fromStdString(MakeFile("in/a.dwg").string()),
                              QString::fromStdString(MakeFile("in/b.dwg").string()),
                              QString::fromStdString(MakeFile("in/notes.txt", "words").string()),
                              QString::fromStdString(MakeFile("in/c.dwg").string()),
                              QString::fromStdString(MakeFile("in/d.dwg").string())};
  platform::set_open_files_hook([&](const QList<platform::FileFilter>&) { return picked; });
  Window();
  QApplication::setActiveWindow(&Window());
  QTest::keyClick(&Window(), Qt::Key_O, Qt::ControlModifier);  // Ctrl+O: add files
  ASSERT_TRUE(WaitUntil([&] { return List()->row_count() == 4; }));
  platform::set_open_files_hook(nullptr);
  EXPECT_EQ(Names(), QStringList({"a.dwg", "b.dwg", "c.dwg", "d.dwg"}));
  EXPECT_EQ(messages_.count(), 0u);
  EXPECT_EQ(Find<LabelUI>("noticetext")->text(), "Not added: 1\nnotes.txt: not a drawing");

  // Shift with the arrows extends the selection; Ctrl moves the current row and keeps the selection.
  auto key = [&](int k, Qt::KeyboardModifiers modifiers) {
    QKeyEvent e(QEvent::KeyPress, k, modifiers);
    QApplication::sendEvent(List(), &e);
  };
  List()->select_item(0);
  key(Qt::Key_Down, Qt::ShiftModifier);
  key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(List()->selected_rows(), QList<int>({0, 1, 2}));
  key(Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(List()->selected_rows(), QList<int>({0, 1}));
  key(Qt::Key_Down, Qt::ControlModifier);
  key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(List()->selected_rows(), QList<int>({0, 1}));
  EXPECT_EQ(List()->cur_sel(), 3);

  // Two rows move together and stay selected; Delete removes both.
  List()->select_rows({1, 2});
  Find<ButtonUI>("btnUp")->click();
  EXPECT_EQ(Names(), QStringList({"b.dwg", "c.dwg", "a.dwg", "d.dwg"}));
  EXPECT_EQ(List()->selected_rows(), QList<int>({0, 1}));
  Find<ButtonUI>("btnUp")->click();  // the first row is among them: nothing moves
  EXPECT_EQ(Names(), QStringList({"b.dwg", "c.dwg", "a.dwg", "d.dwg"}));
  Find<ButtonUI>("btnDown")->click();
  EXPECT_EQ(Names(), QStringList({"a.dwg", "b.dwg", "c.dwg", "d.dwg"}));
  EXPECT_EQ(List()->selected_rows(), QList<int>({1, 2}));
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(List(), &del);
  EXPECT_EQ(Names(), QStringList({"a.dwg", "d.dwg"}));
  EXPECT_EQ(Window().file_list().size(), 2u);

  // Ctrl+A selects every row.
  QTest::keyClick(&Window(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(List()->selected_rows(), QList<int>({0, 1}));

  // Ctrl+Shift+O asks for a folder; Ctrl+Enter starts, Esc stops.
  QStringList titles;
  platform::set_folder_hook([&](const QString& title) {
    titles << title;
    return QString();
  });
  QTest::keyClick(&Window(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(titles, QStringList({"Add folder:"}));
  fs::create_directories(dir_ / "out");
  platform::set_folder_hook([&](const QString&) { return QString::fromStdString((dir_ / "out").string()); });
  Find<ComboUI>("cmbFolderSet")->setCurrentIndex(3);
  Find<ButtonUI>("BtnOutPath")->click();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  engine_.during_get_text = [released](const std::string&) { released.wait(); };
  QTest::keyClick(&Window(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(Window().isRunning());
  ASSERT_TRUE(WaitUntil([&] { return !engine_.converted().empty(); }));
  QTest::keyClick(&Window(), Qt::Key_Escape);
  EXPECT_FALSE(Window().isRunning());
  release.set_value();
  ASSERT_TRUE(WaitUntil([&] { return !Window().busy(); }));
  // The conversions under way when the run stopped finish (one per core); none starts after.
  EXPECT_LE(engine_.converted().size(), static_cast<size_t>(std::max(1u, std::thread::hardware_concurrency())));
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

TEST_F(MainWindow, ANewUserInANonCjkLocaleStartsWithUtf8) {
  Window();
  EXPECT_EQ(Find<ComboUI>("ComboUI2")->currentIndex(), 0);
  EXPECT_EQ(Find<ComboUI>("ComboUI1")->currentText(), "UTF-8");
  EXPECT_FALSE(Find<QAbstractButton>("OptionBig")->isEnabled());
  window_.reset();
  fs::remove(dir_ / "program" / "setting.ini");
  qputenv("LC_ALL", "zh_CN.UTF-8");
  Window();
  EXPECT_EQ(Find<ComboUI>("ComboUI1")->currentText(), "ChineseGBK");
}

TEST_F(MainWindow, FirstStartDefaultsAndByteOrderRule) {
  qputenv("LC_ALL", "ja_JP.UTF-8");  // a Japanese user starts with Shift_JIS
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
  qputenv("LC_ALL", "ja_JP.UTF-8");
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
  // Folder choice 3 shows a hint until one is chosen, so a run is refused.
  EXPECT_EQ(Find<EditUI>("edOutPath")->text(), "");
  EXPECT_EQ(Find<EditUI>("edOutPath")->placeholderText(), "No folder chosen yet");
  EXPECT_TRUE(Find<ButtonUI>("BtnOutPath")->isEnabled());
}

}  // namespace
}  // namespace vx::ui::test
