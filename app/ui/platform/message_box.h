#pragma once
// Modal message boxes owned by a window. Any thread may ask: the box is shown on the UI thread
// and the asking thread waits for the answer, so a background run stops until the user answers.
#include <QString>
#include <functional>

class QWidget;

namespace vx::ui::platform {

enum class MessageStyle { ok, ok_cancel, information };
enum MessageAnswer { kAnswerOk = 1, kAnswerCancel = 2 };

struct MessageRequest {
  QWidget* owner = nullptr;  // the window the box is modal to, or none
  QString text;
  QString caption;
  MessageStyle style = MessageStyle::ok;
};

// With a hook installed no box is shown: the hook answers on the UI thread instead. Tests use it
// to answer boxes without waiting for a timer.
using MessageHook = std::function<int(const MessageRequest&)>;
void set_message_hook(MessageHook hook);

// Shows the box and returns kAnswerOk or kAnswerCancel.
int message_box(QWidget* owner, const QString& text, const QString& caption, MessageStyle style);

}  // namespace vx::ui::platform
