#pragma once
// The frame shared by the small dialogs: a borderless pop-up owned by the main window, built from
// its own layout file. While it is open the owner is disabled; however it closes, the owner is
// enabled again and the dialog object deletes itself.
#include <QPointer>

#include "app/ui/toolkit/window_base.h"

namespace vx::ui {

class ZephWindowImplBase : public WindowBase, public BuilderCallback {
  Q_OBJECT
 public:
  ZephWindowImplBase();

  // Disables the owner, builds the dialog, centres and shows it. False when the layout cannot
  // be built (the owner is enabled again and the object deleted).
  bool open(QWidget* owner);
  QWidget* owner() const { return owner_; }

  QWidget* create_control(const QString&, PaintManager&) override { return nullptr; }

 protected:
  virtual QString window_class_name() const = 0;
  virtual QString skin_file() const = 0;
  // Runs after the layout is attached.
  virtual void init_window() {}
  // Enter: the dialog's main button (closing it, unless a dialog says otherwise). Esc closes.
  virtual void accept_default() { close(); }

  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // The control that has the keyboard when the dialog opens.
  QWidget* first_focus() const;

  QPointer<QWidget> owner_;
};

}  // namespace vx::ui
