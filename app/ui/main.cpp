// The window program: converts lists of drawings into text files.
#include <QApplication>
#include <cstdio>

#include "app/run/ovkcore_engine.h"
#include "app/ui/app_shell.h"
#include "app/ui/platform/message_box.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vellumex");
  // For scripts and unattended checks: boxes are answered "OK" at once and printed on stderr.
  if (qEnvironmentVariableIsSet("VELLUMEX_AUTO_ANSWER")) {
    vx::ui::platform::set_message_hook([](const vx::ui::platform::MessageRequest& request) {
      std::fprintf(stderr, "[%s] %s\n", qPrintable(request.caption), qPrintable(request.text));
      return int{vx::ui::platform::kAnswerOk};
    });
  }
  vx::app::OvkcoreEngine engine;
  return vx::ui::RunApplication(engine);
}
