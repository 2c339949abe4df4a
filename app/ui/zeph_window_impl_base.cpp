/*
 * Runs the life of a small dialog: open disables the owner, builds the dialog's skin file into
 * itself, positions it over the owner, lets the subclass finish it through init_window and shows
 * it with a first focus. Esc closes and Enter presses a button, and closeEvent enables the owner
 * again. With WA_DeleteOnClose every close ends in the object's deletion.
 */
#include "app/ui/zeph_window_impl_base.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWindow>

namespace vx::ui {

// Closing deletes the dialog, so a dialog must not be used after close.
ZephWindowImplBase::ZephWindowImplBase() { setAttribute(Qt::WA_DeleteOnClose); }

bool ZephWindowImplBase::open(QWidget* owner) {
  owner_ = owner;
  setObjectName(window_class_name());
  // The owner is disabled before building and enabled again on every path that does not show the
  // dialog.
  if (owner_) owner_->setEnabled(false);
  if (!build(skin_file(), this)) {
    qWarning("%s", qPrintable(build_error()));
    if (owner_) owner_->setEnabled(true);
    // deleteLater rather than close, because the dialog was never shown.
    deleteLater();
    return false;
  }
  // Stays above its owner with window managers that honour transient parents.
  winId();
  if (owner_ && owner_->windowHandle() && windowHandle()) windowHandle()->setTransientParent(owner_->windowHandle());
  if (owner_) {
    // Example: owner at 100,100 of 1000 × 700 has centre 599,449; a 400 × 300 dialog moves to
    // 399,299.
    move(owner_->geometry().center() - QPoint(width() / 2, height() / 2));
  } else {
    centre_window();
  }
  // init_window runs with the layout attached and the dialog placed, before it is shown.
  init_window();
  show();
  raise();
  activateWindow();
  // After show, because first_focus skips widgets that are not yet visible.
  if (QWidget* first = first_focus()) first->setFocus(Qt::ActiveWindowFocusReason);
  return true;
}

QWidget* ZephWindowImplBase::first_focus() const {
  // The dialog's main button, else its first control outside the caption band.
  for (auto* button : findChildren<QPushButton*>())
    if (button->property("class").toString() == "primary" && button->isEnabled()) return button;
  // In findChildren order, the first enabled, visible widget that takes tab focus and has no
  // "titlebar"-class ancestor below the dialog.
  for (auto* w : findChildren<QWidget*>()) {
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisible()) continue;
    bool in_caption = false;
    for (QWidget* up = w->parentWidget(); up && up != this; up = up->parentWidget())
      if (up->property("class").toString() == "titlebar") in_caption = true;
    if (!in_caption) return w;
  }
  return nullptr;
}

void ZephWindowImplBase::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Escape:
      // close goes through closeEvent, which enables the owner again.
      close();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A focused button is the user's choice; otherwise the dialog's main button.
      if (auto* button = qobject_cast<QAbstractButton*>(focusWidget())) {
        button->click();
      } else {
        accept_default();
      }
      return;
    default:
      WindowBase::keyPressEvent(e);
  }
}

void ZephWindowImplBase::closeEvent(QCloseEvent* e) {
  // QPointer: an owner already deleted is skipped.
  if (owner_) {
    owner_->setEnabled(true);
    owner_->activateWindow();
  }
  WindowBase::closeEvent(e);
}

}  // namespace vx::ui
