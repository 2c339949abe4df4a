/*
 * Implements a frameless top-level window on top of its paint manager: build replaces the control
 * tree, registers the window as receiver and sets up round corners and the resize grip from the
 * layout's attributes. Presses that no control takes become system resizes on the size box or
 * drags in the caption band, through the press, move and release handlers and the dragging_ flag.
 * Posted WindowMessage events arrive through event and are passed to handle_message.
 */
#include "app/ui/toolkit/window_base.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QSizeGrip>
#include <QWindow>

namespace vx::ui {

bool platform_has_masks() {
  // Off-screen platforms draw into images and have no window shapes.
  const QString name = QGuiApplication::platformName();
  // Any other platform name counts as having window shapes.
  return name != "offscreen" && name != "minimal";
}

// Registered once, at static initialisation, so every WindowMessage carries the same type.
const QEvent::Type WindowMessage::kType = static_cast<QEvent::Type>(QEvent::registerEventType());

WindowBase::WindowBase(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), pm_(this) {}

WindowBase::~WindowBase() { pm_.remove_notifier(this); }

void WindowBase::post_message(QWidget* window, unsigned id, quintptr wparam, quintptr lparam) {
  // Qt takes ownership of the posted event and delivers it on the window's thread.
  QCoreApplication::postEvent(window, new WindowMessage(id, wparam, lparam));
}

void WindowBase::centre_window() {
  // The primary screen's work area is used, whatever screen the window is on. Example: area 1920 ×
  // 1040 at 0,0 has centre 959,519; an 800 × 600 window moves to 559,219.
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect area = screen->availableGeometry();
  move(area.center() - QPoint(width() / 2, height() / 2));
}

bool WindowBase::build(const QString& layout, BuilderCallback* callback) {
  // init also drops this window as receiver, which is why it is registered again after attach; on
  // failure the window stays empty and unregistered.
  pm_.init();
  DialogBuilder builder;
  QWidget* root = builder.create(layout, pm_, callback);
  if (!root) {
    build_error_ = builder.error();
    return false;
  }
  pm_.attach(root);
  pm_.add_notifier(this);
  apply_round_corners();
  if (!pm_.attributes().size_box.isNull()) {
    // The grip is created once and reused by later builds; a layout without a size box only hides
    // it.
    if (!size_grip_) size_grip_ = new QSizeGrip(this);
    size_grip_->show();
    place_size_grip();
  } else if (size_grip_) {
    size_grip_->hide();
  }
  return true;
}

void WindowBase::place_size_grip() {
  if (!size_grip_) return;
  const QSize hint = size_grip_->sizeHint();
  // Placed in the bottom-right corner and raised, so the layout's root does not cover it.
  size_grip_->setGeometry(width() - hint.width(), height() - hint.height(), hint.width(), hint.height());
  size_grip_->raise();
}

Qt::Edges WindowBase::resize_edges(QPoint p) const {
  const QMargins box = pm_.attributes().size_box;
  Qt::Edges edges;
  // A maximized window or one without a size box is never resized from its borders.
  if (box.isNull() || isMaximized()) return edges;
  if (p.x() < box.left()) edges |= Qt::LeftEdge;
  // Example: right border 4, width 800: x 796 to 799 are on the right edge.
  if (p.x() >= width() - box.right()) edges |= Qt::RightEdge;
  if (p.y() < box.top()) edges |= Qt::TopEdge;
  if (p.y() >= height() - box.bottom()) edges |= Qt::BottomEdge;
  return edges;
}

bool WindowBase::event(QEvent* e) {
  if (e->type() == WindowMessage::kType) {
    handle_message(*static_cast<WindowMessage*>(e));
    // The message is consumed here and never reaches QWidget::event.
    return true;
  }
  return QWidget::event(e);
}

void WindowBase::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  apply_round_corners();
  place_size_grip();
}

void WindowBase::apply_round_corners() {
  const QSize corner = pm_.attributes().round_corner;
  // isEmpty holds when either corner radius is 0 or less, so a layout must give both; a minimized
  // window keeps its current mask.
  if (corner.isEmpty() || isMinimized() || !platform_has_masks()) return;
  // One pixel beyond the client size, so the right and bottom edges are not cut.
  QPainterPath path;
  path.addRoundedRect(QRectF(0, 0, width() + 1, height() + 1), corner.width(), corner.height());
  setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void WindowBase::mousePressEvent(QMouseEvent* e) {
  // Presses that no control took: on a border they resize the window (where the window system
  // lets the program start a resize), inside the caption band they drag it.
  if (e->button() == Qt::LeftButton) {
    const Qt::Edges edges = resize_edges(e->position().toPoint());
    // When the system will not start a resize, the press goes on to the caption band test below.
    if (edges && windowHandle() && windowHandle()->startSystemResize(edges)) {
      e->accept();
      return;
    }
  }
  const int band = pm_.attributes().caption_height;
  QWidget* under = childAt(e->position().toPoint());
  // A press over a button is not taken as a drag.
  if (e->button() == Qt::LeftButton && band > 0 && e->position().y() < band && !qobject_cast<QAbstractButton*>(under)) {
    dragging_ = true;
    // The offset is taken from the frame's top-left, which move also sets, so the grabbed point
    // stays under the cursor while dragging.
    drag_offset_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
    e->accept();
    return;
  }
  QWidget::mousePressEvent(e);
}

void WindowBase::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_) {
    move(e->globalPosition().toPoint() - drag_offset_);
    e->accept();
    return;
  }
  QWidget::mouseMoveEvent(e);
}

void WindowBase::mouseReleaseEvent(QMouseEvent* e) {
  // Any button's release ends a drag.
  dragging_ = false;
  QWidget::mouseReleaseEvent(e);
}

}  // namespace vx::ui
