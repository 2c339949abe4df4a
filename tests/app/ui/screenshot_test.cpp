// Writes pictures of the windows for review: the main window in the three languages, the file
// information dialog and the list menu, as PNG files under the build folder.
#include <QDir>
#include <QPixmap>

#include "app/ui/docinfo_page.h"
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

TEST_F(Screenshots, FileInformationDialogAndListMenu) {
  Fill();
  engine_.title = "Ground floor plan";
  auto* page = new DocinfoPage(engine_, (dir_ / "drawings" / "site_plan.dwg").string());
  ASSERT_TRUE(page->open(&Window()));
  QApplication::processEvents();
  Save(page, "fileinfo_en.png");
  page->close();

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

}  // namespace
}  // namespace vx::ui::test
