#pragma once
// Modal message boxes owned by a window. Any thread may ask: the box is shown on the UI thread
// and the asking thread waits for the answer, so a background run stops until the user answers.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace vx::ui::platform {

// yes_no_all: four buttons, Yes, Yes to all, No, No to all (their captions come with the request).
enum class MessageStyle { ok, ok_cancel, information, yes_no_all };
// kAnswerOk is also Yes, kAnswerCancel also No.
enum MessageAnswer { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYesToAll = 3, kAnswerNoToAll = 4 };

struct MessageRequest {
  QWidget* owner = nullptr;  // the window the box is modal to, or none
  QString text;
  QString caption;
  MessageStyle style = MessageStyle::ok;
  QStringList buttons;  // yes_no_all: the captions of Yes, Yes to all, No, No to all
};

// With a hook installed no box is shown: the hook answers on the UI thread instead. Tests use it
// to answer boxes without waiting for a timer.
using MessageHook = std::function<int(const MessageRequest&)>;
void set_message_hook(MessageHook hook);

// Shows the box and returns the answer (kAnswerOk or kAnswerCancel; for yes_no_all also
// kAnswerYesToAll or kAnswerNoToAll). Closing the box without a button answers Cancel / No.
int message_box(QWidget* owner, const QString& text, const QString& caption, MessageStyle style,
                const QStringList& buttons = {});

}  // namespace vx::ui::platform
