#pragma once
// The console program's RunHost: a file list of its own, progress on standard output, messages and
// the overwrite question on standard error, the answer taken from the terminal or from an option.
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli/cli_options.h"
#include "app/run/file_list.h"
#include "app/run/run_host.h"

namespace vx::cli {

struct ConsoleStreams {
  std::FILE* out = stdout;   // progress and summary
  std::FILE* err = stderr;   // messages and questions
  std::FILE* answers = stdin;  // answers to the overwrite question
  bool out_is_terminal = false;
  bool err_is_terminal = false;
};

class ConsoleHost final : public app::RunHost {
 public:
  ConsoleHost(app::FileList& list, const CliOptions& options, Overwrite overwrite, const ConsoleStreams& streams);

  int rowCount() override;
  app::FileEntry entry(int index) override;
  void setState(int index, const app::RowResult& result) override;
  bool isRunning() override;
  void setRunning(bool running) override;
  app::RunSettings settings() override;
  app::MessageAnswer message(int text_number, int caption_number, app::MessageStyle style) override;
  void endRun(const app::RunSummary& summary) override;

  // The state each row ended with (164 for rows never converted).
  const std::vector<int>& results() const { return results_; }
  // Prints the summary line ("Converted: n, without text: m, failed: f, ..."); inputs refused before
  // the run count as failed.
  void printSummary(int input_errors) const;

 private:
  void closeProgressLine();
  std::string rowLabel(int index) const;

  app::FileList& list_;
  const CliOptions& options_;
  Overwrite overwrite_;
  ConsoleStreams io_;
  bool running_ = true;
  bool line_open_ = false;
  int current_ = -1;
  int rows_ = 0;
  std::vector<int> results_;
  app::RunSummary summary_;
};

// Set by the first SIGINT: the run stops after the current drawing.
extern std::atomic<bool> g_interrupted;
// Signals of the console program: the first SIGINT stops the run after the current drawing; a
// second SIGINT, SIGTERM or SIGHUP removes the part file being written and the private temporary
// folder, and ends the program at once (exit status 128 + signal).
void InstallInterruptHandler();

}  // namespace vx::cli
