/*
 * Installs the console program's signal reaction through app::WatchSignals: a first SIGINT only
 * sets g_interrupted and writes a note; a repeated SIGINT or any other signal calls
 * app::CleanupAndExit.
 */
#include "app/cli/console_host.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

#include "app/run/cleanup_on_signal.h"

namespace vx::cli {

std::atomic<bool> g_interrupted{false};

void InstallInterruptHandler() {
  app::WatchSignals([](int signal) {
    if (signal == SIGINT && !g_interrupted.exchange(true)) {
      static const char kNote[] = "\nvellumex-cli: stopping after the drawings being converted (interrupt again to quit)\n";
      ssize_t ignored = ::write(STDERR_FILENO, kNote, sizeof kNote - 1);
      (void)ignored;
      return;
    }
    app::CleanupAndExit(signal);
  });
}

}  // namespace vx::cli
