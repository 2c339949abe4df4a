#pragma once
// The console program as a function, so that it runs on any engine.
#include "app/cli/console_host.h"
#include "app/cli/console_run.h"
#include "app/run/engine_api.h"

namespace vx::cli {

// Exit status: 0 when every drawing was converted (or holds no text), 1 when one failed, was not
// overwritten or was not reached, 2 for a usage error.
int RunCli(int argc, char** argv, app::EngineApi& engine, const ConsoleStreams& streams);

// The whole program: SIGPIPE ignored, the private temporary folder for the engine, the signal
// handling of InstallInterruptHandler, streams on the process's standard files, then RunCli.
int CliMain(int argc, char** argv, app::EngineApi& engine);

}  // namespace vx::cli
