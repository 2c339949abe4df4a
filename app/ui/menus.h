#pragma once
// The two pop-up menus of the main window.
#include "app/ui/toolkit/menu_wnd.h"

namespace vx::ui {

// Behind `menubtn`: menu_Help, menu_About, menu_Language.
class CZephSysMenuWnd : public MenuWnd {
  Q_OBJECT
 public:
  explicit CZephSysMenuWnd(QWidget* owner_control) : MenuWnd(owner_control, "sys_menu.xml") {
    setObjectName("SysMenuWnd");
  }
};

// On the file list: menu_Up, menu_Down, menu_FileInfo, menu_DeleteThis, menu_DeleteAll.
class CZephListMenuWnd : public MenuWnd {
  Q_OBJECT
 public:
  explicit CZephListMenuWnd(QWidget* owner_control) : MenuWnd(owner_control, "list_menu1.xml") {
    setObjectName("ListMenuWnd");
  }
};

// Opens a menu of type T at the screen point; nullptr when its layout is missing.
template <class T>
T* OpenMenu(QWidget* owner_control, QPoint screen_point) {
  auto* menu = new T(owner_control);
  if (!menu->open_at(screen_point)) {
    delete menu;
    return nullptr;
  }
  return menu;
}

}  // namespace vx::ui
