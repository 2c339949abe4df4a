#pragma once
// The messages for the engine's error codes.
#include <functional>

#include "app/run/run_host.h"

namespace vx::app {

// The text number shown for an engine error code, or 0 when the code has no message.
int EngineErrorText(int code);

using MessageFn = std::function<MessageAnswer(int text_number, int caption_number, MessageStyle style)>;

// Shows the code's message (caption 190 "Wrong", OK, no owner) and returns true; returns false at
// once, showing nothing, for a code without a message.
bool ReportEngineError(int code, const MessageFn& show);
bool ReportEngineError(int code, RunHost& host);

}  // namespace vx::app
