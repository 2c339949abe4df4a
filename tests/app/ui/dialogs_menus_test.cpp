// The file information dialog, the language chooser, the about dialog and the two pop-up menus.
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include "app/ui/docinfo_page.h"
#include "app/ui/language_dialog.h"
#include "app/run/settings.h"
#include "app/ui/menus.h"
#include "ui_test_support.h"

namespace vx::ui::test {
namespace {

// Fixture over UiTest's main window: it opens the list's pop-up menu or the system menu, presses
// menu items by their object names, and finds an open dialog.
class Dialogs : public UiTest {
 protected:
  template <class T>
  T* OpenMenuOf(QWidget* control, bool list) {
    // The list menu opens on a context-menu event sent to the list's viewport at (20, 20), with
    // the matching global position; any other control is taken to be a button that opens its menu
    // when clicked.
    if (list) {
      QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(20, 20), control->mapToGlobal(QPoint(20, 20)));
      QApplication::sendEvent(List()->viewport(), &e);
    } else {
      static_cast<QAbstractButton*>(control)->click();
    }
    // Only menus that are children of the main window are found; the last match is returned, or
    // nullptr when none is open.
    auto menus = Window().findChildren<T*>();
    return menus.isEmpty() ? nullptr : menus.last();
  }
  // ASSERT_NE can only be used in a function returning void, which is why this helper returns
  // nothing; a missing item ends the test here.
  void ClickItem(MenuWnd* menu, const char* item) {
    auto* button = menu->findChild<QPushButton*>(item);
    ASSERT_NE(button, nullptr) << item;
    button->click();
  }
  template <class T>
  T* OpenDialog() {
    // Dialogs are looked for among the top-level widgets, and only a visible one counts, so a
    // dialog that has closed but is not yet deleted gives nullptr.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) return d;
    return nullptr;
  }
};

TEST_F(Dialogs, FileInformationShowsTheSelectedDrawingsProperties) {
  AddFile(MakeFile("in/a.dxf"));
  engine_.title = std::string(300, 'T');

  // Without a selection the menu item opens nothing.
  auto* menu = OpenMenuOf<CZephListMenuWnd>(List(), true);
  ASSERT_NE(menu, nullptr);
  QPointer<MenuWnd> guard(menu);
  ClickItem(menu, "menu_FileInfo");
  // A QPointer becomes null once the menu object is deleted, so this wait shows the menu is gone,
  // not only hidden.
  EXPECT_TRUE(WaitUntil([&] { return guard.isNull(); }));  // any item closes the menu
  EXPECT_EQ(OpenDialog<DocinfoPage>(), nullptr);

  // With row 0 selected, the same menu item now opens the dialog for that drawing.
  List()->select_item(0);
  ClickItem(OpenMenuOf<CZephListMenuWnd>(List(), true), "menu_FileInfo");
  DocinfoPage* page = OpenDialog<DocinfoPage>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->objectName(), "FileInfoDialog");
  auto field = [&](const char* name) { return page->paint_manager().find<QLineEdit>(name)->text(); };
  // The fake engine's 300-character title is expected cut to its first 259 characters.
  EXPECT_EQ(field("TITLE"), QString(259, 'T'));
  EXPECT_EQ(field("AUTHOR"), "Ada Author");
  EXPECT_EQ(field("COMPANY"), "Drawing Office");
  EXPECT_EQ(field("KEYWORD"), "");
  // The dialog asked the engine for the properties in UTF-8.
  EXPECT_EQ(engine_.property_charset, "UTF-8");
  // The file itself: its name, size and the drawing's dates; "last saved by" under its own label.
  EXPECT_EQ(field("FILENAME"), "a.dxf");
  EXPECT_EQ(field("FILESIZE"), "7 bytes");
  EXPECT_EQ(field("CREATED"), "2021-03-03 09:05:07");
  EXPECT_EQ(field("MODIFIED"), "2024-11-30 18:00:00");
  EXPECT_EQ(field("MANAGER"), "Bo Saver");
  EXPECT_FALSE(Window().isEnabled());  // no input to the main window while the dialog is open

  QPointer<DocinfoPage> open(page);
  page->paint_manager().find<ButtonUI>("btnOK")->click();
  // The OK button closes and deletes the dialog, after which the main window takes input again.
  EXPECT_TRUE(WaitUntil([&] { return open.isNull(); }));
  EXPECT_TRUE(Window().isEnabled());

  // Esc and Enter close every dialog; Enter applies the language chooser's choice.
  for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
    SCOPED_TRACE(key);
    ClickItem(OpenMenuOf<CZephListMenuWnd>(List(), true), "menu_FileInfo");
    // Each round opens a fresh dialog, since the key pressed in the round before deleted the last
    // one.
    QPointer<DocinfoPage> info(OpenDialog<DocinfoPage>());
    ASSERT_FALSE(info.isNull());
    QTest::keyClick(info.data(), static_cast<Qt::Key>(key));
    EXPECT_TRUE(WaitUntil([&] { return info.isNull(); }));
    ClickItem(OpenMenuOf<CZephSysMenuWnd>(Find<ButtonUI>("menubtn"), false), "menu_About");
    QPointer<ZephAboutDialog> about(OpenDialog<ZephAboutDialog>());
    ASSERT_FALSE(about.isNull());
    QTest::keyClick(about.data(), static_cast<Qt::Key>(key));
    EXPECT_TRUE(WaitUntil([&] { return about.isNull(); }));
    // After each pair of dialogs the main window must be enabled again, so neither dialog leaves
    // it blocked.
    EXPECT_TRUE(Window().isEnabled());
  }
}

TEST_F(Dialogs, LanguageChooserRebuildsTheWindowInJapanese) {
  Window().resize(900, 560);  // the user's size, which a switch keeps
  AddFile(MakeFile("in/a.dxf"));
  AddFile(MakeFile("in/b.dxf"));
  // Options and results that the switch keeps.
  Find<ComboUI>("ComboUI2")->setCurrentIndex(1);
  Find<ComboUI>("ComboUI1")->setCurrentIndex(1);  // GB18030
  Find<ComboUI>("cmbFolderSet")->setCurrentIndex(2);
  // Row 1 is marked failed with reason 144, whose Japanese form is checked after the switch.
  Window().file_list().setResult(1, vx::app::kTextFailed, 144, {});
  // Cancel first: nothing changes and the window takes input again.
  ClickItem(OpenMenuOf<CZephSysMenuWnd>(Find<ButtonUI>("menubtn"), false), "menu_Language");
  Zephlanguage* chooser = OpenDialog<Zephlanguage>();
  ASSERT_NE(chooser, nullptr);
  // The language in use is preselected.
  EXPECT_EQ(chooser->paint_manager().find<ComboUI>("LanguageSel")->currentIndex(), 1);
  EXPECT_EQ(chooser->windowTitle(), QString::fromUtf8("Language — Vellumex"));
  chooser->paint_manager().find<ButtonUI>("cancelbtn")->click();
  ASSERT_TRUE(WaitUntil([&] { return OpenDialog<Zephlanguage>() == nullptr; }));
  EXPECT_TRUE(Window().isEnabled());
  EXPECT_EQ(List()->row_count(), 2);
  EXPECT_EQ(vx::app::UiLanguage(), vx::app::kUiEnglish);

  ClickItem(OpenMenuOf<CZephSysMenuWnd>(Find<ButtonUI>("menubtn"), false), "menu_Language");
  chooser = OpenDialog<Zephlanguage>();
  ASSERT_NE(chooser, nullptr);
  // Index 1 was preselected while the language was English; index 2 is Japanese, as the last check
  // of this test confirms.
  chooser->paint_manager().find<ComboUI>("LanguageSel")->setCurrentIndex(2);
  chooser->paint_manager().find<ButtonUI>("savebtn")->click();
  // The start button is looked up again on each try, since the switch rebuilds the controls. The
  // switch counts as done only when the button shows the Japanese text, the chooser is gone and
  // the window is enabled again.
  ASSERT_TRUE(WaitUntil([&] {
    ButtonUI* start = Find<ButtonUI>("btnExcute");
    return start && start->text() == QString::fromUtf8("実行") && OpenDialog<Zephlanguage>() == nullptr &&
           Window().isEnabled();
  }));
  // The switch also loads the Japanese skin archive.
  EXPECT_EQ(SkinStore::instance().archive(), "FolioSkin+icon_jp.zip");
  EXPECT_EQ(vx::app::UiLanguage(), vx::app::kUiJapanese);
  EXPECT_TRUE(Window().isEnabled());
  EXPECT_TRUE(Window().isVisible());
  // The list, its results, the output choice and the charset are kept; the texts are Japanese.
  EXPECT_EQ(Names(), QStringList({"a.dxf", "b.dxf"}));
  // Row 0, never run, shows the waiting text; row 1 shows its state and reason joined in Japanese.
  EXPECT_EQ(Cell(0, 2), QString::fromUtf8("変換待ち"));
  EXPECT_EQ(Cell(1, 2), QString::fromUtf8("変換失敗：無効なAutoCADファイル"));
  EXPECT_EQ(Window().size(), QSize(900, 560));
  // The choice is kept for the next start, and Qt's own buttons speak Japanese.
  EXPECT_EQ(Zephlanguage::stored_ui_language(), vx::app::kUiJapanese);
  // Qt's own platform-theme strings are translated as well, so standard dialog buttons follow the
  // new language.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("キャンセル"));
  EXPECT_EQ(Find<ComboUI>("ComboUI2")->currentIndex(), 1);
  EXPECT_EQ(Find<ComboUI>("ComboUI1")->currentText(), "GB18030");
  EXPECT_EQ(Find<ComboUI>("cmbFolderSet")->currentIndex(), 2);
  EXPECT_EQ(Find<EditUI>("edOutPath")->text(), QString::fromStdString(vx::app::DocumentsFolder()));

  // The rebuilt controls reach the same window, and its messages are Japanese now.
  Find<ComboUI>("cmbFolderSet")->setCurrentIndex(3);
  Find<ButtonUI>("btnExcute")->click();
  auto shown = messages_.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, QString::fromUtf8("出力フォルダを先に選んでください。"));
  EXPECT_EQ(shown[0].caption, QString::fromUtf8("提示"));
  Find<ButtonUI>("btnRemoveAll")->click();
  messages_.clear();

  // A folder still to be chosen stays to be chosen in the new language.
  Find<ComboUI>("cmbFolderSet")->setCurrentIndex(3);
  ClickItem(OpenMenuOf<CZephSysMenuWnd>(Find<ButtonUI>("menubtn"), false), "menu_Language");
  chooser = OpenDialog<Zephlanguage>();
  ASSERT_NE(chooser, nullptr);
  chooser->paint_manager().find<ComboUI>("LanguageSel")->setCurrentIndex(1);
  chooser->paint_manager().find<ButtonUI>("savebtn")->click();
  ASSERT_TRUE(WaitUntil([&] {
    ButtonUI* start = Find<ButtonUI>("btnExcute");
    return start && start->text() == "Start" && OpenDialog<Zephlanguage>() == nullptr && Window().isEnabled();
  }));
  // The placeholder is rebuilt in English, so the folder still to be chosen is not shown in the
  // old language.
  EXPECT_EQ(Find<EditUI>("edOutPath")->placeholderText(), "No folder chosen yet");
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
  // A drawing is added because the list was emptied above; with one in it, Start reaches the check
  // for an output folder.
  AddFile(MakeFile("in/c.dxf"));
  messages_.clear();
  Find<ButtonUI>("btnExcute")->click();
  EXPECT_EQ(messages_.texts(), QStringList({"Choose an output folder first."}));
  // The languages are set directly, not through the chooser, to show that the chooser reads the
  // current UI language when it opens rather than the value it saved last, which was English.
  vx::app::SetTextLanguage(vx::app::kLangJapanese);
  vx::app::SetUiLanguage(vx::app::kUiJapanese);

  // The chooser opened again preselects Japanese.
  ClickItem(OpenMenuOf<CZephSysMenuWnd>(Find<ButtonUI>("menubtn"), false), "menu_Language");
  chooser = OpenDialog<Zephlanguage>();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->paint_manager().find<ComboUI>("LanguageSel")->currentIndex(), 2);
  chooser->paint_manager().find<ButtonUI>("cancelbtn")->click();
  ASSERT_TRUE(WaitUntil([&] { return OpenDialog<Zephlanguage>() == nullptr; }));
}

TEST_F(Dialogs, SystemMenuOpensHelpAndAbout) {
  QStringList opened;
  // The hook stands in for the desktop's opening of a file and records each path instead;
  // returning true reports the open as done.
  platform::set_shell_open_hook([&](const QString& path) {
    opened << path;
    return true;
  });
  ClickItem(OpenMenuOf<CZephSysMenuWnd>(Find<ButtonUI>("menubtn"), false), "menu_Help");
  vx::app::SetTextLanguage(vx::app::kLangJapanese);
  ClickItem(OpenMenuOf<CZephSysMenuWnd>(Find<ButtonUI>("menubtn"), false), "menu_Help");
  vx::app::SetTextLanguage(vx::app::kLangEnglish);
  ASSERT_EQ(opened.size(), 2);
  // The help file follows the text language: _En while English is in use, _JP while Japanese is.
  EXPECT_EQ(opened[0], app_paths().program_dir + "/doc/Vellumex_En.html");
  EXPECT_EQ(opened[1], app_paths().program_dir + "/doc/Vellumex_JP.html");
  // F1 opens the help as well.
  QApplication::setActiveWindow(&Window());
  QTest::keyClick(&Window(), Qt::Key_F1);
  ASSERT_EQ(opened.size(), 3);
  EXPECT_EQ(opened[2], opened[0]);

  ClickItem(OpenMenuOf<CZephSysMenuWnd>(Find<ButtonUI>("menubtn"), false), "menu_About");
  ZephAboutDialog* about = OpenDialog<ZephAboutDialog>();
  ASSERT_NE(about, nullptr);
  auto* view = about->paint_manager().find<QTextEdit>("view_richedit");
  const QString text = view->toPlainText();
  EXPECT_TRUE(text.startsWith("Vellumex"));
  EXPECT_TRUE(text.contains("plain-text files"));
  // Every version the program reads, 2013 and 2018 included.
  for (const char* version : {"R13", "R14", "2000", "2004", "2007", "2010", "2013", "2018", "DXF"})
    EXPECT_TRUE(text.contains(version)) << version;
  // It opens at its top.
  EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->minimum());
  EXPECT_EQ(view->textCursor().position(), 0);
  EXPECT_EQ(about->windowTitle(), "About Vellumex");
  // While the about dialog is open the main window is disabled, as it is for the file information
  // dialog.
  EXPECT_FALSE(Window().isEnabled());
  about->paint_manager().find<ButtonUI>("closebtn")->click();
  EXPECT_TRUE(WaitUntil([&] { return OpenDialog<ZephAboutDialog>() == nullptr; }));
  EXPECT_TRUE(Window().isEnabled());
}

TEST_F(Dialogs, ListMenuItemsEditTheList) {
  for (const char* name : {"a.dwg", "b.dwg", "c.dwg"}) AddFile(MakeFile(fs::path("in") / name));
  struct Step {
    const char* item;
    int select;
    QStringList names;
  };
  // Traced step by step: Down on a gives b, a, c; Up on row 2 (c) gives b, c, a; deleting row 1
  // (c) leaves b, a; deleting all empties the list.
  const Step steps[] = {
      {"menu_Down", 0, {"b.dwg", "a.dwg", "c.dwg"}},
      {"menu_Up", 2, {"b.dwg", "c.dwg", "a.dwg"}},
      {"menu_DeleteThis", 1, {"b.dwg", "a.dwg"}},
      {"menu_DeleteAll", 0, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.item);
    List()->select_item(step.select);
    auto* menu = OpenMenuOf<CZephListMenuWnd>(List(), true);
    ASSERT_NE(menu, nullptr);
    QPointer<MenuWnd> guard(menu);
    ClickItem(menu, step.item);
    EXPECT_TRUE(WaitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(Names(), step.names);
  }
  // No step asks for a confirmation, and none opens the information dialog.
  EXPECT_EQ(messages_.count(), 0u);
  EXPECT_EQ(OpenDialog<DocinfoPage>(), nullptr);
  // Every item of the menus does something: none that is dead.
  auto* menu = OpenMenuOf<CZephListMenuWnd>(List(), true);
  ASSERT_NE(menu, nullptr);
  QStringList items;
  for (auto* item : menu->findChildren<MenuElementUI*>()) items << item->objectName();
  // The names are compared in order, so adding, removing or moving a menu item means changing this
  // line as well.
  EXPECT_EQ(items, QStringList({"menu_Up", "menu_Down", "menu_FileInfo", "menu_DeleteThis", "menu_DeleteAll"}));
  // The menu is closed directly, since no item is used this time.
  menu->close();
}

// The menus work from the keyboard: the first item takes the focus, the arrows go round, Enter
// chooses.
TEST_F(Dialogs, MenusAreUsableFromTheKeyboard) {
  for (const char* name : {"a.dwg", "b.dwg"}) AddFile(MakeFile(fs::path("in") / name));
  List()->select_item(0);
  auto* menu = OpenMenuOf<CZephListMenuWnd>(List(), true);
  ASSERT_NE(menu, nullptr);
  QPointer<MenuWnd> guard(menu);
  // Keys are sent straight to the menu, so no window needs keyboard focus for them to arrive.
  auto press = [&](int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(menu, &e);
  };
  EXPECT_EQ(menu->focusWidget()->objectName(), "menu_Up");
  press(Qt::Key_Up);  // round to the last item
  EXPECT_EQ(menu->focusWidget()->objectName(), "menu_DeleteAll");
  // From the last item, Down goes round to menu_Up, and the next Down reaches menu_Down.
  press(Qt::Key_Down);
  press(Qt::Key_Down);  // menu_Down
  EXPECT_EQ(menu->focusWidget()->objectName(), "menu_Down");
  press(Qt::Key_Return);
  EXPECT_TRUE(WaitUntil([&] { return guard.isNull(); }));
  // menu_Down moved the selected a.dwg below b.dwg.
  EXPECT_EQ(Names(), QStringList({"b.dwg", "a.dwg"}));
}

TEST_F(Dialogs, MenusCloseOnEscapeAndOpenInsideTheScreen) {
  auto* menu = OpenMenuOf<CZephSysMenuWnd>(Find<ButtonUI>("menubtn"), false);
  ASSERT_NE(menu, nullptr);
  QPointer<MenuWnd> guard(menu);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(menu, &escape);
  EXPECT_TRUE(WaitUntil([&] { return guard.isNull(); }));

  // availableGeometry leaves out panels and task bars, so the menu has to fit into what remains.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // This list menu is built by hand so that it can be opened at a chosen point instead of through
  // a context event.
  auto* corner = new CZephListMenuWnd(List());
  // Opening 2 pixels in from the bottom-right corner would put nearly all of the menu off screen,
  // so open_at has to move it until its whole geometry lies inside the area.
  ASSERT_TRUE(corner->open_at(area.bottomRight() - QPoint(2, 2)));
  EXPECT_TRUE(area.contains(corner->geometry())) << corner->geometry().x() << "," << corner->geometry().y();
  corner->close();
}

}  // namespace
}  // namespace vx::ui::test
