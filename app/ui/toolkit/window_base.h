#pragma once
// A top-level window drawn entirely by the toolkit: no system frame, a paint manager holding the
// controls of its layout, a caption band by which it is dragged, round corners when the layout
// asks for them, borders and a corner grip to resize it when the layout gives a size box, and
// window messages that any thread may post to it.
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "app/ui/toolkit/dialog_builder.h"
#include "app/ui/toolkit/paint_manager.h"

namespace vx::ui {

// False on platforms without window shapes (off-screen rendering).
bool platform_has_masks();

// A message posted to a window; handled on the window's (the UI) thread in order of posting.
class WindowMessage : public QEvent {
 public:
  static const QEvent::Type kType;
  WindowMessage(unsigned id, quintptr wparam, quintptr lparam)
      : QEvent(kType), id(id), wparam(wparam), lparam(lparam) {}
  unsigned id;
  quintptr wparam;
  quintptr lparam;
};

class WindowBase : public QWidget, public NotifyReceiver {
  Q_OBJECT
 public:
  explicit WindowBase(QWidget* parent = nullptr);
  ~WindowBase() override;

  PaintManager& paint_manager() { return pm_; }
  // Thread-safe: the message reaches handle_message on the UI thread.
  static void post_message(QWidget* window, unsigned id, quintptr wparam = 0, quintptr lparam = 0);
  void centre_window();

  void notify(const Notify&) override {}

 protected:
  // Builds a layout file into this window and registers the window for its notifications.
  // Returns false (the reason in build_error()) when the layout cannot be built.
  bool build(const QString& layout, BuilderCallback* callback = nullptr);
  const QString& build_error() const { return build_error_; }
  virtual void handle_message(const WindowMessage&) {}

  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

  PaintManager pm_;

 private:
  void apply_round_corners();
  void place_size_grip();
  // Edges of the window under a point, when the layout makes it resizable.
  Qt::Edges resize_edges(QPoint point) const;
  QString build_error_;
  QPointer<QWidget> size_grip_;
  QPoint drag_offset_;
  bool dragging_ = false;
};

}  // namespace vx::ui
