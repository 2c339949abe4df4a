// vellumex-cli: the batch conversion from a shell or a script.
#include "app/cli/cli_main.h"
#include "app/run/memory_reuse.h"
#include "app/run/ovkcore_engine.h"

int main(int argc, char** argv) {
  vx::app::KeepFreedMemoryForNextDrawing();
  vx::app::OvkcoreEngine engine;
  return vx::cli::CliMain(argc, argv, engine);
}
