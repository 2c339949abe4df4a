// The window program: converts lists of drawings into text files.
#include <QApplication>
#include <cstdio>

#include "app/run/cleanup_on_signal.h"
#include "app/run/memory_reuse.h"
#include "app/run/ovkcore_engine.h"
#include "app/ui/app_shell.h"
#include "app/ui/platform/system.h"
#include "app/ui/platform/message_box.h"

int main(int argc, char** argv) {
  vx::app::KeepFreedMemoryForNextDrawing();
  // Before any thread starts: the engine's and plug-ins' temporary files go to a folder of this
  // process, and the signals that end a session (SIGTERM at logout, SIGHUP, SIGINT) are taken by a
  // thread that removes that folder and the unfinished output before the program ends. The
  // settings are written as they change, so nothing is lost.
  vx::app::PrivateTempDir temp;
  vx::app::WatchSignals([](int signal) { vx::app::CleanupAndExit(signal); });
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vellumex");
  QApplication::setDesktopFileName("vellumex");
  // Programs the window starts (the text editor, the file manager) get the session's TMPDIR.
  vx::ui::platform::set_session_temp_dir(temp.had_original(), QString::fromLocal8Bit(temp.original().c_str()));
  // For scripts and unattended checks: boxes are answered "OK" at once and printed on stderr.
  if (qEnvironmentVariableIsSet("VELLUMEX_AUTO_ANSWER")) {
    vx::ui::platform::set_message_hook([](const vx::ui::platform::MessageRequest& request) {
      std::fprintf(stderr, "[%s] %s\n", qPrintable(request.caption), qPrintable(request.text));
      return int{vx::ui::platform::kAnswerOk};
    });
  }
  vx::app::OvkcoreEngine engine;
  return vx::ui::RunApplication(engine, vx::ui::CommandLineFiles(QApplication::arguments()));
}
