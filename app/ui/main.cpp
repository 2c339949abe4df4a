// The window program: converts lists of drawings into text files.
#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/run/cleanup_on_signal.h"
#include "app/run/memory_reuse.h"
#include "app/run/ovkcore_engine.h"
#include "app/ui/app_shell.h"
#include "app/ui/platform/system.h"
#include "app/ui/platform/message_box.h"

namespace {

constexpr char kUsage[] =
    "Usage: vellumex [OPTION]... [DRAWING|FOLDER]...\n"
    "Turns AutoCAD drawings (DWG, DXF) into text files, in a window.\n"
    "\n"
    "The drawings and folders given are added to the list (to the window that is open already,\n"
    "if there is one); a folder adds the drawings directly in it.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "  --             take every later argument as a drawing or folder\n"
    "\n"
    "Qt's own options (-platform, -style, ...) are accepted too. For batches in a shell or a\n"
    "script, use vellumex-cli.\n";

// --help and --version print and end the program before any window opens; 0 or the exit code
// otherwise. Arguments after "--" are files.
int PrintAndExit(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--") break;
    std::FILE* out = stdout;
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, out);
    } else if (a == "-V" || a == "--version") {
      std::fprintf(out, "vellumex %s\n", VX_VERSION);
    } else {
      continue;
    }
    if (std::fflush(out) == 0 && !std::ferror(out)) return 0;
    std::fprintf(stderr, "vellumex: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int code = PrintAndExit(argc, argv); code >= 0) return code;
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
