// vellumex-cli: the batch conversion from a shell or a script.
#include <unistd.h>

#include <csignal>

#include "app/cli/cli_main.h"
#include "app/run/ovkcore_engine.h"

int main(int argc, char** argv) {
  // A closed pipe on standard output becomes a write error (code 24) instead of killing the program.
  std::signal(SIGPIPE, SIG_IGN);
  vx::cli::InstallInterruptHandler();
  vx::cli::ConsoleStreams streams;
  streams.out_is_terminal = ::isatty(STDOUT_FILENO) == 1;
  streams.err_is_terminal = ::isatty(STDERR_FILENO) == 1;
  vx::app::OvkcoreEngine engine;
  return vx::cli::RunCli(argc, argv, engine, streams);
}
