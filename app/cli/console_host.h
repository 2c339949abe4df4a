#pragma once
// The console program's standard streams and its interrupt handling.
#include <atomic>
#include <cstdio>

namespace vx::cli {

struct ConsoleStreams {
  std::FILE* out = stdout;     // texts, JSON lines, the summary
  std::FILE* err = stderr;     // messages, progress and questions
  std::FILE* answers = stdin;  // answers to the overwrite question
  std::FILE* input = stdin;    // a drawing given as "-", or the list of --files-from -
  bool out_is_terminal = false;
  bool err_is_terminal = false;
};

// Set by the first SIGINT: the run takes no new drawing, finishes those being converted and ends
// with status 130.
extern std::atomic<bool> g_interrupted;
// Signals of the console program: the first SIGINT stops the run after the drawings being
// converted; a second SIGINT, SIGTERM or SIGHUP removes the part files being written and the
// private temporary folder, and ends the program at once (exit status 128 + signal).
void InstallInterruptHandler();

}  // namespace vx::cli
