#pragma once
// Pop-up menus built from a layout: a tool window at a screen point, kept inside the work area of
// its screen, with round corners; clicking an item sends a notification named after the item to
// the paint manager of the control that opened the menu.
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "app/ui/toolkit/paint_manager.h"

namespace vx::ui {

class MenuElementUI : public QPushButton {
  Q_OBJECT
 public:
  explicit MenuElementUI(const QString& text, QWidget* parent = nullptr);
};

class MenuWnd : public QWidget, public NotifyReceiver {
  Q_OBJECT
 public:
  // The menu of `owner_control`, built from `layout`; the object deletes itself when closed.
  MenuWnd(QWidget* owner_control, const QString& layout);
  // Builds the layout and shows the menu at the point. False when the layout cannot be built
  // (the caller then deletes the object).
  bool open_at(QPoint screen_point);
  // Where a menu of this size opened at the point is placed: inside the work area.
  static QPoint place_inside(QPoint point, QSize size, QRect work_area);

  void notify(const Notify& msg) override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  PaintManager pm_;
  QPointer<QWidget> owner_;
  QString layout_;
};

}  // namespace vx::ui
