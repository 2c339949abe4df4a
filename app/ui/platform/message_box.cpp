/*
 * Shows modal message boxes and turns the button pressed into a MessageAnswer. A caller on the UI
 * thread, or any caller before a QApplication exists, goes straight to show_on_ui_thread. Other
 * threads hand the work to the UI thread with a blocking queued call and wait for it.
 * show_on_ui_thread lets an installed hook answer; otherwise it builds the box with
 * make_message_box, runs it and reads the result with answer_of. Each yes_no_all button stores its
 * answer in a property, and replace_question combines the button's role with the check box.
 */
#include "app/ui/platform/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QPointer>
#include <QThread>

namespace vx::ui::platform {
namespace {

// The answer each button of a yes_no_all box stands for.
constexpr char kAnswerProperty[] = "vx_answer";

// Guards message_hook, because set_message_hook may run on any thread while show_on_ui_thread
// reads the hook on the UI thread.
QMutex hook_mutex;
MessageHook message_hook;

int show_on_ui_thread(const MessageRequest& request) {
  // The hook is copied under the lock and called after the lock is released, so a hook that sets a
  // new hook or opens another box does not block on the mutex.
  MessageHook hook;
  {
    QMutexLocker lock(&hook_mutex);
    hook = message_hook;
  }
  if (hook) return hook(request);
  std::unique_ptr<QMessageBox> box = make_message_box(request);
  box->exec();
  return answer_of(*box, request);
}

}  // namespace

void set_message_hook(MessageHook hook) {
  QMutexLocker lock(&hook_mutex);
  message_hook = std::move(hook);
}

int message_box(QWidget* owner, const QString& text, const QString& caption, MessageStyle style,
                const QStringList& buttons) {
  return message_box(MessageRequest{owner, text, caption, style, buttons, {}, {}});
}

int message_box(const MessageRequest& original) {
  MessageRequest request = original;
  QWidget* owner = request.owner;
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application there is no UI thread to hand the box to, so it is shown here; a
  // blocking queued call to the caller's own thread would deadlock.
  if (!app || QThread::currentThread() == app->thread()) return show_on_ui_thread(request);
  // From a background thread: the UI thread shows the box while this thread waits. A window
  // that goes away meanwhile leaves the box without an owner.
  QPointer<QWidget> guard(owner);
  // Cancel is the answer if the queued call never runs.
  int answer = kAnswerCancel;
  QMetaObject::invokeMethod(
      app,
      [&] {
        // Read on the UI thread just before the box is built: null when the owner was destroyed
        // while the call waited in the queue.
        request.owner = guard.data();
        answer = show_on_ui_thread(request);
      },
      Qt::BlockingQueuedConnection);
  return answer;
}

std::unique_ptr<QMessageBox> make_message_box(const MessageRequest& request) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  if (request.style == MessageStyle::information) icon = QMessageBox::Information;
  if (request.style == MessageStyle::warning) icon = QMessageBox::Warning;
  if (request.style == MessageStyle::yes_no_all || request.style == MessageStyle::replace_question)
    icon = QMessageBox::Question;
  auto box = std::make_unique<QMessageBox>(icon, request.caption, request.text, QMessageBox::NoButton, request.owner);
  // A box with an owner blocks only that window; an ownerless box blocks the whole application.
  box->setWindowModality(request.owner ? Qt::WindowModal : Qt::ApplicationModal);
  box->setTextInteractionFlags(Qt::TextSelectableByMouse);
  if (!request.details.isEmpty()) box->setInformativeText(request.details);
  switch (request.style) {
    case MessageStyle::yes_no_all: {
      // The given captions are used only when there are exactly four; three captions, for example,
      // fall back to all the English defaults.
      const QStringList names = request.buttons.size() == 4 ? request.buttons
                                                             : QStringList{"Yes", "Yes to all", "No", "No to all"};
      QAbstractButton* yes = box->addButton(names[0], QMessageBox::YesRole);
      QAbstractButton* yes_all = box->addButton(names[1], QMessageBox::YesRole);
      QAbstractButton* no = box->addButton(names[2], QMessageBox::NoRole);
      QAbstractButton* no_all = box->addButton(names[3], QMessageBox::NoRole);
      yes->setProperty(kAnswerProperty, int{kAnswerOk});
      yes_all->setProperty(kAnswerProperty, int{kAnswerYesToAll});
      no->setProperty(kAnswerProperty, int{kAnswerCancel});
      no_all->setProperty(kAnswerProperty, int{kAnswerNoToAll});
      box->setDefaultButton(qobject_cast<QPushButton*>(yes));
      box->setEscapeButton(no);
      break;
    }
    case MessageStyle::replace_question: {
      const QStringList names = request.buttons.size() == 2 ? request.buttons : QStringList{"Replace", "Skip"};
      box->addButton(names[0], QMessageBox::AcceptRole);
      QPushButton* skip = box->addButton(names[1], QMessageBox::RejectRole);
      // Keeping the older file is the answer that loses nothing.
      box->setDefaultButton(skip);
      box->setEscapeButton(skip);
      // Unlike yes_no_all, the "to all" answers here come from the check box, not from extra
      // buttons.
      box->setCheckBox(new QCheckBox(request.check_text.isEmpty() ? QString("Apply to all") : request.check_text));
      break;
    }
    case MessageStyle::ok_cancel:
      box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box->setDefaultButton(QMessageBox::Ok);
      break;
    default:
      box->setStandardButtons(QMessageBox::Ok);
      break;
  }
  return box;
}

int answer_of(const QMessageBox& box, const MessageRequest& request) {
  QAbstractButton* clicked = box.clickedButton();
  if (request.style == MessageStyle::yes_no_all) {
    // A close with no button clicked, or with a button lacking the property, answers Cancel.
    const QVariant answer = clicked ? clicked->property(kAnswerProperty) : QVariant();
    return answer.isValid() ? answer.toInt() : int{kAnswerCancel};
  }
  if (request.style == MessageStyle::replace_question) {
    const bool to_all = box.checkBox() && box.checkBox()->isChecked();
    // Only the AcceptRole button replaces: Replace with the box ticked gives kAnswerYesToAll, and
    // Skip unticked gives kAnswerCancel.
    const bool replace = clicked && box.buttonRole(clicked) == QMessageBox::AcceptRole;
    if (replace) return to_all ? kAnswerYesToAll : kAnswerOk;
    return to_all ? kAnswerNoToAll : kAnswerCancel;
  }
  // In the remaining styles only the standard OK button answers OK; Cancel or closing the box
  // answers Cancel.
  return clicked && box.standardButton(clicked) == QMessageBox::Ok ? kAnswerOk : kAnswerCancel;
}

}  // namespace vx::ui::platform
