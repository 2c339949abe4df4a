// Writes pictures of the windows for review: the main window in the three languages, the file
// information dialog and the list menu, as PNG files under the build folder.
#include <QDir>
#include <QPixmap>
#include <future>

#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include "app/ui/docinfo_page.h"
#include "app/ui/language_dialog.h"
#include "app/ui/qt_translations.h"
#include "app/ui/menus.h"
#include "ui_test_support.h"

namespace vx::ui::test {
namespace {

class Screenshots : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    QDir().mkpath(VX_SCREENSHOT_DIR);
  }
  static void Save(QWidget* w, const char* name) {
    const QString path = QString(VX_SCREENSHOT_DIR) + "/" + name;
    ASSERT_TRUE(w->grab().save(path)) << path.toStdString();
    EXPECT_GT(QFileInfo(path).size(), 1000) << path.toStdString();
  }
  // A message box with its caption drawn above it (the picture of a window has no frame).
  static void SaveBox(QWidget* box, const std::string& name) {
    const QPixmap content = box->grab();
    const int band = 30;
    QPixmap picture(content.width(), content.height() + band);
    picture.fill(QColor(0x24, 0x34, 0x47));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(10, 0, content.width() - 20, band), Qt::AlignVCenter | Qt::AlignLeft, box->windowTitle());
    painter.drawPixmap(0, band, content);
    painter.end();
    const QString path = QString(VX_SCREENSHOT_DIR) + "/" + QString::fromStdString(name);
    ASSERT_TRUE(picture.save(path)) << path.toStdString();
  }
  void Fill() {
    for (const char* name : {"site_plan.dwg", "floor_2F.dxf", "details_A3.dwg", "legend.dxf"})
      AddFile(MakeFile(fs::path("drawings") / name));
    Window().file_list().setState(0, vx::app::kTextSuccess);
    Window().file_list().setState(1, vx::app::kTextConverting);
    Window().file_list().setState(3, vx::app::kTextFailed);
    List()->redraw();
    List()->select_item(1);
    QApplication::processEvents();
  }
};

TEST_F(Screenshots, MainWindowInEachLanguage) {
  struct Lang {
    const char* archive;
    int ui;
    int text;
    const char* file;
  };
  const Lang langs[] = {{"FolioSkin+icon_en.zip", vx::app::kUiEnglish, vx::app::kLangEnglish, "main_en.png"},
                        {"FolioSkin+icon_jp.zip", vx::app::kUiJapanese, vx::app::kLangJapanese, "main_jp.png"},
                        {"FolioSkin+icon_cn.zip", vx::app::kUiChinese, vx::app::kLangChinese, "main_cn.png"}};
  for (const Lang& l : langs) {
    SCOPED_TRACE(l.file);
    SkinStore::instance().set_archive(l.archive);
    vx::app::SetUiLanguage(l.ui);
    vx::app::SetTextLanguage(l.text);
    window_.reset();
    Fill();
    Save(&Window(), l.file);
  }
}

// The main window during and after a batch with damaged drawings, in each language, at the size a
// new user gets and at the smallest size.
TEST_F(Screenshots, MainWindowDuringAndAfterARunInEachLanguage) {
  struct Lang {
    const char* archive;
    int ui;
    int text;
    const char* tag;
  };
  const Lang langs[] = {{"FolioSkin+icon_en.zip", vx::app::kUiEnglish, vx::app::kLangEnglish, "en"},
                        {"FolioSkin+icon_jp.zip", vx::app::kUiJapanese, vx::app::kLangJapanese, "jp"},
                        {"FolioSkin+icon_cn.zip", vx::app::kUiChinese, vx::app::kLangChinese, "cn"}};
  const char* drawings[][2] = {
      {"site_plan.dwg", "DRAWING"},     {"floor_1F.dwg", "DRAWING"},      {"floor_2F.dxf", "DAMAGED"},
      {"details_A3.dwg", "DRAWING"},    {"legend.dxf", "EMPTY"},          {"section_B-B.dwg", "DRAWING"},
      {"roof.dwg", "DAMAGED"},          {"elevation_north.dwg", "DRAWING"}, {"elevation_south.dwg", "DRAWING"},
      {"stairs.dxf", "DRAWING"},        {"old_survey.dwg", "DAMAGED"},    {"title_block.dxf", "DRAWING"}};
  for (const Lang& l : langs) {
    for (QSize size : {QSize(680, 420), QSize(600, 320)}) {
      SCOPED_TRACE(std::string(l.tag) + " " + std::to_string(size.width()));
      window_.reset();
      messages_.clear();
      fs::remove_all(dir_ / "drawings");
      fs::remove_all(dir_ / "out");
      SkinStore::instance().set_archive(l.archive);
      vx::app::SetUiLanguage(l.ui);
      vx::app::SetTextLanguage(l.text);
      for (const auto& d : drawings) AddFile(MakeFile(fs::path("drawings") / d[0], d[1]));
      Window().resize(size);
      fs::create_directories(dir_ / "out");
      const QString out = QString::fromStdString((dir_ / "out").string());
      platform::set_folder_hook([out](const QString&) { return out; });
      Find<ComboUI>("cmbFolderSet")->setCurrentIndex(3);
      Find<ButtonUI>("BtnOutPath")->click();
      // The run stops on the eighth drawing until the picture is taken.
      std::promise<void> release;
      std::shared_future<void> released = release.get_future().share();
      engine_.during_get_text = [released](const std::string& name) {
        if (name == "elevation_north.dwg") released.wait();
      };
      Find<ButtonUI>("btnExcute")->click();
      ASSERT_TRUE(WaitUntil([&] { return Find<ProgressUI>("runprogress")->value() == 7; }));
      QApplication::processEvents();
      const std::string suffix = std::string(l.tag) + (size.width() == 600 ? "_small" : "") + ".png";
      Save(&Window(), ("run_during_" + suffix).c_str());
      release.set_value();
      ASSERT_TRUE(WaitUntil([&] { return !Window().busy() && Window().last_summary().total() == 12; }));
      WaitUntil([&] { return Find<ProgressUI>("runprogress")->value() == 12; }, 2000);
      List()->select_item(-1);
      QApplication::processEvents();
      Save(&Window(), ("run_after_" + suffix).c_str());
      engine_.during_get_text = nullptr;
    }
  }
}

TEST_F(Screenshots, FileInformationDialogAndListMenu) {
  Fill();
  engine_.title = "Ground floor plan";
  auto* page = new DocinfoPage(engine_, (dir_ / "drawings" / "site_plan.dwg").string());
  ASSERT_TRUE(page->open(&Window()));
  QApplication::processEvents();
  Save(page, "fileinfo_en.png");
  page->close();
  auto* about = new ZephAboutDialog;
  ASSERT_TRUE(about->open(&Window()));
  QApplication::processEvents();
  Save(about, "about_en.png");
  about->close();

  auto* menu = OpenMenu<CZephListMenuWnd>(List(), List()->mapToGlobal(QPoint(40, 40)));
  ASSERT_NE(menu, nullptr);
  QApplication::processEvents();
  Save(menu, "list_menu_en.png");
  auto* sys = OpenMenu<CZephSysMenuWnd>(List(), List()->mapToGlobal(QPoint(40, 40)));
  ASSERT_NE(sys, nullptr);
  QApplication::processEvents();
  Save(sys, "sys_menu_en.png");
  menu->close();
  sys->close();
}

// The pictures named in the review of the window, each in English, Japanese and Chinese: the report
// of files not added, the overwrite question, a sorted list with its selection, the closing message
// after failures, and a window saved at twice the size restored on a smaller screen.
TEST_F(Screenshots, ReviewPicturesInEachLanguage) {
  struct Lang {
    const char* archive;
    int ui;
    int text;
    const char* tag;
  };
  const Lang langs[] = {{"FolioSkin+icon_en.zip", vx::app::kUiEnglish, vx::app::kLangEnglish, "en"},
                        {"FolioSkin+icon_jp.zip", vx::app::kUiJapanese, vx::app::kLangJapanese, "jp"},
                        {"FolioSkin+icon_cn.zip", vx::app::kUiChinese, vx::app::kLangChinese, "cn"}};
  for (const Lang& l : langs) {
    SCOPED_TRACE(l.tag);
    const std::string tag = l.tag;
    window_.reset();
    fs::remove_all(dir_ / "d");
    SkinStore::instance().set_archive(l.archive);
    vx::app::SetUiLanguage(l.ui);
    vx::app::SetTextLanguage(l.text);
    UseQtTranslations(l.text);

    // Files not added: a drop of nine paths, five of them refused.
    QStringList dropped;
    for (const auto& [name, content] : std::vector<std::pair<const char*, const char*>>{
             {"site_plan.dwg", "DRAWING"}, {"floor_10F.dwg", "DRAWING"}, {"floor_2F.dwg", "DRAWING"},
             {"empty.dwg", ""}, {"roof_cut.dwg", "AC1018 broken"}, {"photo.jpg", "JFIF"},
             {"legend.dxf", "DRAWING"}, {"vault.dwg", "LOCKED"}, {"notes.txt", "words"}})
      dropped << QString::fromStdString(MakeFile(fs::path("d") / name, content).string());
    Window().resize(720, 460);
    // The empty list with its hint, the keyboard on the charset.
    Find<ComboUI>("ComboUI1")->setFocus();
    QApplication::processEvents();
    Save(&Window(), ("empty_" + tag + ".png").c_str());
    Window().drop_paths(dropped);
    ASSERT_TRUE(WaitUntil([&] { return !Window().busy() && List()->row_count() == 4; }));
    QApplication::processEvents();
    Save(&Window(), ("not_added_" + tag + ".png").c_str());

    // The list sorted by name (natural order) with two files selected.
    Find<ButtonUI>("btnNoticeClose")->click();
    Window().file_list().setResult(1, vx::app::kTextSuccess, 0, {});
    Window().file_list().setResult(2, vx::app::kTextFailed, 144, {});
    Window().file_list().setResult(3, vx::app::kTextNoText, 0, {});
    List()->select_rows({0, 2});
    QHeaderView* header = List()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 10, 5));
    QApplication::processEvents();
    Save(&Window(), ("sorted_" + tag + ".png").c_str());

    // The overwrite question as a run asks it, and the closing message after failures.
    const std::unique_ptr<QMessageBox> question = platform::make_message_box(
        Window().replace_request((dir_ / "out" / "floor_2F.txt").string(), (dir_ / "d" / "floor_2F.dwg").string()));
    question->show();
    QApplication::processEvents();
    SaveBox(question.get(), "overwrite_" + tag + ".png");
    question->hide();
    vx::app::RunSummary summary;
    summary.converted = 9;
    summary.no_text = 1;
    summary.failed = 2;
    const std::unique_ptr<QMessageBox> closing = platform::make_message_box(Window().closing_request(summary));
    closing->show();
    QApplication::processEvents();
    SaveBox(closing.get(), "end_failures_" + tag + ".png");
    closing->hide();

    // Saved at twice the size of this screen, restored to fit it.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(Window().restore_geometry(
        QString("%1,%2,%3,%4").arg(area.x() + 200).arg(area.y() + 150).arg(area.width() * 2).arg(area.height() * 2)));
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(Window().geometry()));
    Save(&Window(), ("restored_2x_" + tag + ".png").c_str());
  }
  UseQtTranslations(vx::app::kLangEnglish);
}

}  // namespace
}  // namespace vx::ui::test
