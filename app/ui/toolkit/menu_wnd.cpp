/*
 * Shows a popup menu built from a skin layout next to a control and passes the chosen item back to
 * that control's manager. open_at builds the layout into the menu's own PaintManager and registers
 * the window as its notifier. A MenuElementUI click therefore comes back to notify, which closes
 * the popup and sends the item's name to the owner's manager. The window deletes itself when
 * closed.
 */
#include "app/ui/toolkit/menu_wnd.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainterPath>
#include <QScreen>

#include "app/ui/toolkit/dialog_builder.h"
#include "app/ui/toolkit/window_base.h"

namespace vx::ui {

MenuElementUI::MenuElementUI(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setFlat(true);
  setFocusPolicy(Qt::StrongFocus);  // the arrows move between the items, Enter chooses one
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (PaintManager* pm = PaintManager::of(this)) pm->send_notify({"itemclick", objectName(), this, -1, {}});
  });
}

MenuWnd::MenuWnd(QWidget* owner_control, const QString& layout)
    : QWidget(owner_control ? owner_control->window() : nullptr, Qt::Popup | Qt::FramelessWindowHint),
      pm_(this),
      owner_(owner_control),
      layout_(layout) {
  setAttribute(Qt::WA_DeleteOnClose);
}

QPoint MenuWnd::place_inside(QPoint point, QSize size, QRect area) {
  QPoint at = point;
  // Example: in a 1920x1080 area, a 200x150 menu asked for at (1800,1000) moves to (1720,930). A
  // menu larger than the area in one direction goes to 0 on that axis.
  if (at.y() + size.height() > area.bottom() + 1)
    at.setY(size.height() > area.height() ? 0 : area.bottom() + 1 - size.height());
  if (at.x() + size.width() > area.right() + 1)
    at.setX(size.width() > area.width() ? 0 : area.right() + 1 - size.width());
  return at;
}

bool MenuWnd::open_at(QPoint screen_point) {
  MenuWnd* menu = this;
  DialogBuilder builder;
  QWidget* root = builder.create(layout_, pm_);
  if (!root) return false;
  menu->pm_.attach(root);
  menu->pm_.add_notifier(menu);
  menu->adjustSize();
  // A size from the layout's Window element is used, grown to the size hint where it is smaller.
  if (menu->pm_.attributes().size.isValid()) menu->resize(menu->pm_.attributes().size.expandedTo(menu->sizeHint()));
  QScreen* screen = QGuiApplication::screenAt(screen_point);
  if (!screen) screen = QGuiApplication::primaryScreen();
  // Without any screen, a very large area leaves the point effectively unchanged.
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
  menu->move(place_inside(screen_point, menu->size(), area));
  if (platform_has_masks()) {
    QPainterPath path;
    // The mask clips the popup to corners rounded by 3 pixels.
    path.addRoundedRect(QRectF(0, 0, menu->width() + 1, menu->height() + 1), 3, 3);
    menu->setMask(QRegion(path.toFillPolygon().toPolygon()));
  }
  menu->show();
  // The keyboard starts on the first item.
  const QList<MenuElementUI*> items = menu->findChildren<MenuElementUI*>();
  if (!items.isEmpty()) items.first()->setFocus(Qt::PopupFocusReason);
  return true;
}

void MenuWnd::notify(const Notify& msg) {
  if (msg.type == "itemclick") {
    // The owner and item name are copied before closing. QPointer then tells whether the owner
    // still exists when the item is sent on.
    QPointer<QWidget> owner = owner_;
    const QString item = msg.sender;
    close();
    if (owner)
      if (PaintManager* pm = PaintManager::of(owner)) pm->send_notify({item, owner->objectName(), owner, -1, {}});
  } else if (msg.type == "itemselect") {
    close();
  }
}

void MenuWnd::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Escape:
      close();
      return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // Up and Down go round the items.
      const QList<MenuElementUI*> items = findChildren<MenuElementUI*>();
      if (items.isEmpty()) return;
      const auto at = items.indexOf(qobject_cast<MenuElementUI*>(focusWidget()));
      const auto count = items.size();
      // Example with three items: Up from the first gives (0+2)%3 = 2, the last; Down from the
      // last gives 0. With no item focused, the first is taken.
      const auto next = at < 0 ? 0 : (at + (e->key() == Qt::Key_Down ? 1 : count - 1)) % count;
      items[next]->setFocus(Qt::TabFocusReason);
      return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Clicking the item goes through the same "itemclick" path as a mouse click.
      if (auto* item = qobject_cast<MenuElementUI*>(focusWidget())) item->click();
      return;
    default:
      QWidget::keyPressEvent(e);
  }
}

// Wheel events are swallowed so they go no further than the popup.
void MenuWnd::wheelEvent(QWheelEvent* e) { e->accept(); }

}  // namespace vx::ui
