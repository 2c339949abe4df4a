#include "app/ui/platform/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QMutex>
#include <QPointer>
#include <QThread>

namespace vx::ui::platform {
namespace {

QMutex hook_mutex;
MessageHook message_hook;

int show_on_ui_thread(const MessageRequest& request) {
  MessageHook hook;
  {
    QMutexLocker lock(&hook_mutex);
    hook = message_hook;
  }
  if (hook) return hook(request);
  QMessageBox box(request.style == MessageStyle::information ? QMessageBox::Information : QMessageBox::NoIcon,
                  request.caption, request.text,
                  request.style == MessageStyle::ok_cancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
                  request.owner);
  box.setWindowModality(request.owner ? Qt::WindowModal : Qt::ApplicationModal);
  return box.exec() == QMessageBox::Ok ? kAnswerOk : kAnswerCancel;
}

}  // namespace

void set_message_hook(MessageHook hook) {
  QMutexLocker lock(&hook_mutex);
  message_hook = std::move(hook);
}

int message_box(QWidget* owner, const QString& text, const QString& caption, MessageStyle style) {
  MessageRequest request{owner, text, caption, style};
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) return show_on_ui_thread(request);
  // From a background thread: the UI thread shows the box while this thread waits. A window
  // that goes away meanwhile leaves the box without an owner.
  QPointer<QWidget> guard(owner);
  int answer = kAnswerCancel;
  QMetaObject::invokeMethod(
      app,
      [&] {
        request.owner = guard.data();
        answer = show_on_ui_thread(request);
      },
      Qt::BlockingQueuedConnection);
  return answer;
}

}  // namespace vx::ui::platform
