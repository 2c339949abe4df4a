#pragma once
// The console program as a function, so that it runs on any engine.
#include "app/cli/console_host.h"
#include "app/run/engine_api.h"

namespace vx::cli {

// Exit status: 0 when every drawing succeeded, 1 when one failed, 2 for a usage error.
int RunCli(int argc, char** argv, app::EngineApi& engine, const ConsoleStreams& streams);

}  // namespace vx::cli
