#pragma once
// The program's texts as the windows use them, and the message box built from two text numbers.
#include <QString>

#include "app/ui/platform/message_box.h"

class QWidget;

namespace vx::ui {

// Text `number` of the string table in the calling thread's text language; empty when missing.
QString LoadUiText(int number);

// A message box from a text number and a caption number (0: text 190 "Wrong"), owned by `owner`
// (or none); any thread may call it. Returns platform::kAnswerOk or kAnswerCancel.
int ShowMessage(QWidget* owner, int text_number, int caption_number, platform::MessageStyle style);

// The about texts 293 to 299 in the calling thread's text language.
QString AboutText(int number);

}  // namespace vx::ui
