#pragma once
// The console program's RunHost: a file list of its own, progress on standard output, messages and
// the overwrite question on standard error, the answer taken from the terminal or from an option.
#include <csignal>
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
  void setState(int index, int text_number) override;
  bool isRunning() override;
  void setRunning(bool running) override;
  app::RunSettings settings() override;
  app::MessageAnswer message(int text_number, int caption_number, app::MessageStyle style) override;
  void endRun() override;

  // The state each row ended with (164 for rows never converted).
  const std::vector<int>& results() const { return results_; }
  // Prints the summary line ("Success!: n, Failed!: m ...").
  void printSummary(int input_errors) const;

 private:
  void closeProgressLine();
  std::string rowLabel(int index) const;

  app::FileList& list_;
  const CliOptions& options_;
  Overwrite overwrite_;
  ConsoleStreams io_;
  bool running_ = true;
  bool warned_beside_ = false;
  bool line_open_ = false;
  int current_ = -1;
  int rows_ = 0;
  std::vector<int> results_;
};

// Set by SIGINT: the run stops after the current drawing.
extern volatile std::sig_atomic_t g_interrupted;
void InstallInterruptHandler();

}  // namespace vx::cli
