#pragma once
// A batch run: converts the entries of the list one after the other through the engine, reporting
// through the host, on a background thread.
#include <cstdio>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

// The counts of a run in one line, in the calling thread's text language: "Converted: 9, without
// text: 1, failed: 2, skipped: 0, not reached: 0".
std::string SummaryLine(const RunSummary& summary);
// The counts that are not zero, short: "8 converted, 1 without text, 3 failed".
std::string SummaryShort(const RunSummary& summary);
// The closing message of a run: "Success! All files were converted (N)." when every file converted,
// otherwise a sentence saying not every file was converted, then the counts that are not zero.
std::string ClosingMessage(const RunSummary& summary);

class BatchRun {
 public:
  using Clock = std::function<std::tm()>;

  BatchRun(RunHost& host, EngineApi& engine);

  // Local time used for time stamps (default: the system clock).
  void setClock(Clock clock) { clock_ = std::move(clock); }
  // Where the per-file "Elapsed time" lines and the error-callback lines go (default stdout; null
  // for none).
  void setDiagnostics(std::FILE* stream) { diagnostics_ = stream; }
  // How many drawings are converted at the same time (default 1). Everything but the engine's
  // conversion (the checks, the questions, the row states, the counts) stays on the run's thread
  // and in the order of the rows.
  void setParallel(unsigned conversions) { parallel_ = conversions == 0 ? 1 : conversions; }

  // The whole run on the calling thread: every row of the run while the host is running, then the
  // end of the run. Never throws; an unexpected failure shows "Other error!" and still ends the run.
  // No message stops the run for a single file: a file's failure goes to its row.
  void run();

  // The counts of the last run.
  const RunSummary& summary() const { return summary_; }
  int succeeded() const { return summary_.converted; }
  int failed() const { return summary_.failed; }

 private:
  // A row whose conversion runs, or ran, on another thread.
  struct Conversion;
  // One row up to its conversion: either the row's result (it ended before: a check failed, the
  // user kept the older output) or a started conversion. `before_checks` runs once the output path
  // is known, before anything looks at the output folder.
  bool startRow(int index, const std::string& output, const RunSettings& settings, const ExtractOptions& options,
                const std::function<void(const std::string& output)>& before_checks, RowResult& ended,
                Conversion& started);
  // The output of every row of the run, named before the first conversion (output_name.h).
  std::vector<std::string> planOutputs(const std::vector<int>& rows, const RunSettings& settings);
  // Waits for a started conversion and gives the row's result.
  RowResult finishRow(Conversion& conversion);
  // Asks whether an existing output is replaced by the drawing's text, remembering "to all"
  // answers; true: replace.
  bool replaceExisting(const std::string& output, const std::string& drawing);
  void count(int state);
  void endRun();

  RunHost& host_;
  EngineApi& engine_;
  Clock clock_;
  std::FILE* diagnostics_ = stdout;
  unsigned parallel_ = 1;
  RunSummary summary_;
  // Per run: the answer "Yes to all" / "No to all", the warning about output beside the drawings
  // (said once), and the folders already cleaned of left-over part files.
  enum class ReplaceAll { ask, yes, no } replace_all_ = ReplaceAll::ask;
  bool warned_beside_ = false;
  // The code units of the run's output charset, for the line ends of its text files.
  std::size_t unit_size_ = 1;
  bool big_endian_ = false;
  std::set<std::string> cleaned_folders_;
  // The drawings of the run, by device and inode: no output ever replaces one.
  std::set<std::pair<uint64_t, uint64_t>> inputs_;
};

// Starts a run on a new detached thread (the host must outlive it; the host's `running` flag must be
// set by the caller before). The thread takes the UI language as its text language. The run prints
// nothing: the window shows everything it has to say.
void StartRunThread(RunHost& host, EngineApi& engine);

}  // namespace vx::app
