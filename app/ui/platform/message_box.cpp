#include "app/ui/platform/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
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
  if (request.style == MessageStyle::yes_no_all) {
    QMessageBox box(QMessageBox::Question, request.caption, request.text, QMessageBox::NoButton, request.owner);
    box.setWindowModality(request.owner ? Qt::WindowModal : Qt::ApplicationModal);
    const QStringList names = request.buttons.size() == 4
                                  ? request.buttons
                                  : QStringList{"Yes", "Yes to all", "No", "No to all"};
    QAbstractButton* yes = box.addButton(names[0], QMessageBox::YesRole);
    QAbstractButton* yes_all = box.addButton(names[1], QMessageBox::YesRole);
    QAbstractButton* no = box.addButton(names[2], QMessageBox::NoRole);
    QAbstractButton* no_all = box.addButton(names[3], QMessageBox::NoRole);
    box.setDefaultButton(qobject_cast<QPushButton*>(yes));
    box.setEscapeButton(no);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == yes) return kAnswerOk;
    if (clicked == yes_all) return kAnswerYesToAll;
    if (clicked == no_all) return kAnswerNoToAll;
    return kAnswerCancel;
  }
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

int message_box(QWidget* owner, const QString& text, const QString& caption, MessageStyle style,
                const QStringList& buttons) {
  MessageRequest request{owner, text, caption, style, buttons};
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
