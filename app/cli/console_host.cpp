#include "app/cli/console_host.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

#include "app/run/batch_run.h"
#include "app/run/cleanup_on_signal.h"

#include "app/run/texts.h"

namespace vx::cli {

std::atomic<bool> g_interrupted{false};

void InstallInterruptHandler() {
  app::WatchSignals([](int signal) {
    if (signal == SIGINT && !g_interrupted.exchange(true)) {
      static const char kNote[] = "\nvellumex-cli: stopping after the current drawing (interrupt again to quit)\n";
      ssize_t ignored = ::write(STDERR_FILENO, kNote, sizeof kNote - 1);
      (void)ignored;
      return;
    }
    app::CleanupAndExit(signal);
  });
}

ConsoleHost::ConsoleHost(app::FileList& list, const CliOptions& options, Overwrite overwrite,
                         const ConsoleStreams& streams)
    : list_(list), options_(options), overwrite_(overwrite), io_(streams) {
  rows_ = static_cast<int>(list_.size());
  results_.assign(static_cast<std::size_t>(rows_), app::kTextWaiting);
}

int ConsoleHost::rowCount() { return rows_; }

app::FileEntry ConsoleHost::entry(int index) {
  auto e = list_.at(static_cast<std::size_t>(index));
  return e ? *e : app::FileEntry{};
}

std::string ConsoleHost::rowLabel(int index) const {
  auto e = list_.at(static_cast<std::size_t>(index));
  std::string path = e ? e->path() : std::string();
  return "[" + std::to_string(index + 1) + "/" + std::to_string(rows_) + "] " + path;
}

void ConsoleHost::closeProgressLine() {
  if (!line_open_) return;
  std::fputc('\n', io_.out);
  std::fflush(io_.out);
  line_open_ = false;
}

void ConsoleHost::setState(int index, const app::RowResult& result) {
  const int text_number = result.state;
  list_.setResult(static_cast<std::size_t>(index), result.state, result.reason, result.output);
  if (index >= 0 && index < rows_) results_[static_cast<std::size_t>(index)] = text_number;
  // A failed row is an error: it goes to standard error, also with --quiet.
  if (text_number == app::kTextFailed) {
    closeProgressLine();
    const int reason = result.reason != 0 ? result.reason : app::kTextOtherError;
    std::fprintf(io_.err, "vellumex-cli: %s: %s: %s\n", entry(index).path().c_str(),
                 app::LoadText(app::kTextWrong).c_str(), app::LoadText(reason).c_str());
    std::fflush(io_.err);
  }
  if (options_.quiet) return;
  const std::string line = rowLabel(index) + ": " + app::StateText(result.state, result.reason);
  if (text_number == app::kTextConverting) {
    current_ = index;
    // On a terminal the row shows while it converts and is rewritten with its result.
    if (io_.out_is_terminal) {
      std::fprintf(io_.out, "%s", line.c_str());
      std::fflush(io_.out);
      line_open_ = true;
    }
    return;
  }
  if (line_open_) {
    std::fprintf(io_.out, "\r\033[K");
    line_open_ = false;
  }
  std::fprintf(io_.out, "%s\n", line.c_str());
  std::fflush(io_.out);
}

bool ConsoleHost::isRunning() { return running_ && !g_interrupted.load(); }

void ConsoleHost::setRunning(bool running) { running_ = running; }

app::RunSettings ConsoleHost::settings() { return MakeRunSettings(options_); }

app::MessageAnswer ConsoleHost::message(int text_number, int caption_number, app::MessageStyle style) {
  using app::MessageAnswer;
  const std::string text = app::LoadText(text_number);
  const std::string caption = app::LoadText(caption_number == 0 ? app::kTextWrong : caption_number);
  // The warning about output beside the drawings: only to a person.
  if (text_number == app::kTextBesideWarning) {
    if (!options_.quiet && io_.err_is_terminal) {
      closeProgressLine();
      std::fprintf(io_.err, "%s: %s\n", caption.c_str(), text.c_str());
    }
    return MessageAnswer::ok;
  }
  closeProgressLine();
  const std::string where = current_ >= 0 ? entry(current_).path() + ": " : std::string();
  if (style != app::MessageStyle::yes_no_all && style != app::MessageStyle::ok_cancel) {
    std::fprintf(io_.err, "vellumex-cli: %s%s: %s\n", where.c_str(), caption.c_str(), text.c_str());
    std::fflush(io_.err);
    return MessageAnswer::ok;
  }
  // The overwrite question.
  if (overwrite_ == Overwrite::always) return MessageAnswer::ok;
  if (overwrite_ == Overwrite::never) {
    std::fprintf(io_.err, "vellumex-cli: %s%s (not overwritten; --overwrite always replaces it)\n", where.c_str(),
                 text.c_str());
    std::fflush(io_.err);
    return MessageAnswer::cancel;
  }
  std::fprintf(io_.err, "%s%s [y/N/a/s] (a: yes to all, s: skip all) ", where.c_str(), text.c_str());
  std::fflush(io_.err);
  char answer[64];
  if (std::fgets(answer, sizeof answer, io_.answers) == nullptr) {
    std::fputc('\n', io_.err);
    return MessageAnswer::cancel;
  }
  switch (answer[0]) {
    case 'y':
    case 'Y':
      return MessageAnswer::ok;
    case 'a':
    case 'A':
      return MessageAnswer::yes_to_all;
    case 's':
    case 'S':
      return MessageAnswer::no_to_all;
    default:
      return MessageAnswer::cancel;
  }
}

void ConsoleHost::endRun(const app::RunSummary& summary) {
  closeProgressLine();
  summary_ = summary;
}

void ConsoleHost::printSummary(int input_errors) const {
  if (options_.quiet) return;
  app::RunSummary counts = summary_;
  counts.failed += input_errors;
  std::fprintf(io_.out, "%s\n", app::SummaryLine(counts).c_str());
  std::fflush(io_.out);
}

}  // namespace vx::cli
