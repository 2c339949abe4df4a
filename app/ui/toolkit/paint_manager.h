#pragma once
// The paint manager of one window: holds the control tree built from a layout, finds controls by
// name, delivers notifications to the registered receivers and keeps the window attributes of
// the layout (size, caption band, round corners, style sheet).
#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/ui/toolkit/notify.h"

namespace vx::ui {

struct WindowAttributes {
  QSize size;
  QSize min_size;
  int caption_height = 0;  // the band at the top by which the window can be dragged
  QSize round_corner;      // 0 × 0: square corners
  QMargins size_box;       // borders by which the window is resized; all 0: a window of fixed size
  QString title;
  QString style_sheet;     // skin file holding the style sheet of the window
};

class PaintManager {
 public:
  explicit PaintManager(QWidget* host) : host_(host) {}
  PaintManager(const PaintManager&) = delete;
  PaintManager& operator=(const PaintManager&) = delete;
  ~PaintManager();

  // Drops the current control tree and every receiver: the state before a layout is built.
  void init();
  // Puts a built tree into the host window and applies the window attributes.
  void attach(QWidget* root);
  QWidget* root() const { return root_; }
  QWidget* host() const { return host_; }
  WindowAttributes& attributes() { return attributes_; }
  const WindowAttributes& attributes() const { return attributes_; }

  // Case-insensitive look-up by control name; nullptr when absent or of another kind.
  QWidget* find(const QString& name) const;
  template <class T>
  T* find(const QString& name) const {
    return qobject_cast<T*>(find(name));
  }

  void add_notifier(NotifyReceiver* receiver);
  void remove_notifier(NotifyReceiver* receiver);
  void send_notify(const Notify& msg);

  // Keys that the window handles itself (Delete, Up, Down on the list); returns true when used.
  std::function<bool(int key)> key_handler;

  // Reads the style sheet again from the current skin (after the skin archive changed).
  void reload_images();

  // The paint manager of the window that holds a control.
  static PaintManager* of(const QWidget* control);
  // Marks a control as belonging to this manager.
  void adopt(QWidget* control);

 private:
  QWidget* host_;
  QPointer<QWidget> root_;
  WindowAttributes attributes_;
  std::vector<NotifyReceiver*> receivers_;
};

}  // namespace vx::ui
