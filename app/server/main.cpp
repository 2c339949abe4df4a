// vellumex-server: text and properties of drawings over HTTP, for indexers built around a Tika
// server. Run with --worker, it is one of its own worker processes.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/server/http_service.h"
#include "app/server/server_options.h"
#include "app/server/worker_main.h"

#ifndef VX_VERSION
#define VX_VERSION "0"
#endif

int main(int argc, char** argv) {
  vx::server::ServerOptions options;
  std::string error;
  if (!vx::server::ParseServerOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "vellumex-server: %s\nTry 'vellumex-server --help'.\n", error.c_str());
    return 2;
  }
  if (options.worker) return vx::server::WorkerMain(3);
  if (options.help || options.version) {
    const int written = options.help ? std::fputs(vx::server::ServerUsage(), stdout)
                                     : std::printf("vellumex-server %s\n", VX_VERSION);
    if (written < 0 || std::fflush(stdout) != 0) {
      std::fputs("vellumex-server: standard output cannot be written\n", stderr);
      return 1;
    }
    return 0;
  }
  // Before any thread starts, so that every thread inherits the mask: the stop signals are taken
  // by the one thread that waits for them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  return vx::server::Serve(options);
}
