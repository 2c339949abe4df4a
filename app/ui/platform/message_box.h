#pragma once
// Modal message boxes owned by a window. Any thread may ask: the box is shown on the UI thread
// and the asking thread waits for the answer, so a background run stops until the user answers.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace vx::ui::platform {

// yes_no_all: four buttons, Yes, Yes to all, No, No to all (their captions come with the request).
// warning: OK with the warning icon. replace_question: two buttons, Replace and Skip (the default,
// also Esc), and a check box "apply to all" that turns the answers into Yes to all / No to all.
enum class MessageStyle { ok, ok_cancel, information, yes_no_all, warning, replace_question };
// kAnswerOk is also Yes, kAnswerCancel also No.
enum MessageAnswer { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYesToAll = 3, kAnswerNoToAll = 4 };

struct MessageRequest {
  QWidget* owner = nullptr;  // the window the box is modal to, or none
  QString text;
  QString caption;
  MessageStyle style = MessageStyle::ok;
  QStringList buttons;  // yes_no_all: the captions of Yes, Yes to all, No, No to all;
                        // replace_question: of Replace and Skip
  QString check_text;   // replace_question: the caption of the check box
  QString details;      // lines under the text, in the box's smaller type
};

// With a hook installed no box is shown: the hook answers on the UI thread instead. Tests use it
// to answer boxes without waiting for a timer.
using MessageHook = std::function<int(const MessageRequest&)>;
void set_message_hook(MessageHook hook);

// Shows the box and returns the answer (kAnswerOk or kAnswerCancel; for yes_no_all also
// kAnswerYesToAll or kAnswerNoToAll). Closing the box without a button answers Cancel / No.
int message_box(QWidget* owner, const QString& text, const QString& caption, MessageStyle style,
                const QStringList& buttons = {});
int message_box(const MessageRequest& request);

// The box of a request, not yet shown (the window tests take pictures of it), and the answer its
// state gives once it was closed.
std::unique_ptr<QMessageBox> make_message_box(const MessageRequest& request);
int answer_of(const QMessageBox& box, const MessageRequest& request);

}  // namespace vx::ui::platform
