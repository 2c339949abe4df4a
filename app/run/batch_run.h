#pragma once
// A batch run: converts the entries of the list one after the other through the engine, reporting
// through the host, on a background thread.
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

#include "app/run/engine_api.h"
#include "app/run/run_host.h"

namespace vx::app {

// The options record of a run: charset, language name of the group, byte order, flags 8, no size
// limit in practice, a line feed between text items.
ExtractOptions MakeExtractOptions(const RunSettings& settings);

// The error callback handed to the engine: prints the level, code and engine word of an embedded
// object's failure to the run's diagnostic stream; the failure stands when its code is nonzero.
int RunErrCallback(OleErr* err);
// Where RunErrCallback prints on the calling thread outside a run (default stdout; null for none).
// A run sets it to its own diagnostic stream for its duration.
void SetErrCallbackStream(std::FILE* stream);

class BatchRun {
 public:
  using Clock = std::function<std::tm()>;

  BatchRun(RunHost& host, EngineApi& engine);

  // Local time used for time stamps (default: the system clock).
  void setClock(Clock clock) { clock_ = std::move(clock); }
  // Where the per-file "Elapsed time" lines and the error-callback lines go (default stdout; null
  // for none).
  void setDiagnostics(std::FILE* stream) { diagnostics_ = stream; }

  // The whole run on the calling thread: every row while the host is running, then the end of the
  // run. Never throws; an unexpected failure shows "Other error!" and still ends the run.
  void run();

  // Files converted with code 0 / files that ended "Failed!" in the last run.
  int succeeded() const { return succeeded_; }
  int failed() const { return failed_; }

 private:
  // One row; returns the state text number it ended with.
  int convertRow(int index, const RunSettings& settings, const ExtractOptions& options);
  void endRun();

  RunHost& host_;
  EngineApi& engine_;
  Clock clock_;
  std::FILE* diagnostics_ = stdout;
  int succeeded_ = 0;
  int failed_ = 0;
};

// Starts a run on a new detached thread (the host must outlive it; the host's `running` flag must be
// set by the caller before). The thread takes the UI language as its text language.
void StartRunThread(RunHost& host, EngineApi& engine);

}  // namespace vx::app
