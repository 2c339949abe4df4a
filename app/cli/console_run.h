#pragma once
// A console run: the inputs are scanned on one thread, converted N at a time on worker threads,
// and reported on the calling thread in input order (texts and JSON lines on standard output,
// messages and progress on standard error), whatever order the conversions end in. Output files
// are written through part files (safe_output.h); every output of a run is named before the first
// conversion (output_name.h), so that two inputs never share an output.
#include "app/cli/cli_options.h"
#include "app/cli/console_host.h"
#include "app/run/engine_api.h"

namespace vx::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;
inline constexpr int kExitBrokenPipe = 141;  // 128 + SIGPIPE, as if the signal had ended it

// Converts (Mode::convert), writes to standard output (Mode::to_stdout) or writes JSON lines
// (Mode::json). Returns the exit status.
int RunConsole(const CliOptions& options, app::EngineApi& engine, const ConsoleStreams& io);

// The words of a result code for a message, in the text language when it has words for it, else
// in English; never an internal name.
std::string CodeWords(int code);

}  // namespace vx::cli
