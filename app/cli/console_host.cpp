#include "app/cli/console_host.h"

#include <unistd.h>

#include <cstring>

#include "app/run/texts.h"

namespace vx::cli {

volatile std::sig_atomic_t g_interrupted = 0;

namespace {
void OnInterrupt(int) {
  g_interrupted = 1;
  static const char kNote[] = "\nvellumex-cli: stopping after the current drawing (interrupt again to quit)\n";
  ssize_t ignored = ::write(STDERR_FILENO, kNote, sizeof kNote - 1);
  (void)ignored;
  std::signal(SIGINT, SIG_DFL);
}
}  // namespace

void InstallInterruptHandler() { std::signal(SIGINT, OnInterrupt); }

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

void ConsoleHost::setState(int index, int text_number) {
  list_.setState(static_cast<std::size_t>(index), text_number);
  if (index >= 0 && index < rows_) results_[static_cast<std::size_t>(index)] = text_number;
  if (options_.quiet) return;
  const std::string line = rowLabel(index) + ": " + app::LoadText(text_number);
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

bool ConsoleHost::isRunning() { return running_ && g_interrupted == 0; }

void ConsoleHost::setRunning(bool running) { running_ = running; }

app::RunSettings ConsoleHost::settings() { return MakeRunSettings(options_); }

app::MessageAnswer ConsoleHost::message(int text_number, int caption_number, app::MessageStyle style) {
  using app::MessageAnswer;
  const std::string text = app::LoadText(text_number);
  const std::string caption = app::LoadText(caption_number == 0 ? app::kTextWrong : caption_number);
  // The closing message of a run: the summary takes its place.
  if (text_number == app::kTextSuccess && caption_number == app::kTextNotice) return MessageAnswer::ok;
  // The window's warning about output beside the drawings: once per run, and only to a person.
  if (text_number == app::kTextBesideWarning && caption_number != app::kTextWrong) {
    if (!warned_beside_ && !options_.quiet && io_.err_is_terminal) {
      closeProgressLine();
      std::fprintf(io_.err, "%s: %s\n", caption.c_str(), text.c_str());
    }
    warned_beside_ = true;
    return MessageAnswer::ok;
  }
  closeProgressLine();
  const std::string where = current_ >= 0 ? entry(current_).path() + ": " : std::string();
  if (style != app::MessageStyle::ok_cancel) {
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
  std::fprintf(io_.err, "%s%s [y/N] ", where.c_str(), text.c_str());
  std::fflush(io_.err);
  char answer[64];
  if (std::fgets(answer, sizeof answer, io_.answers) == nullptr) {
    std::fputc('\n', io_.err);
    return MessageAnswer::cancel;
  }
  return (answer[0] == 'y' || answer[0] == 'Y') ? MessageAnswer::ok : MessageAnswer::cancel;
}

void ConsoleHost::endRun() {
  closeProgressLine();
  list_.setAllStates(app::kTextWaiting);
}

void ConsoleHost::printSummary(int input_errors) const {
  if (options_.quiet) return;
  int success = 0, failed = 0, waiting = 0;
  for (int state : results_) {
    if (state == app::kTextSuccess) ++success;
    else if (state == app::kTextWaiting) ++waiting;
    else ++failed;
  }
  std::fprintf(io_.out, "%s: %d, %s: %d", app::LoadText(app::kTextSuccess).c_str(), success,
               app::LoadText(app::kTextFailed).c_str(), failed + input_errors);
  if (waiting > 0) std::fprintf(io_.out, ", %s: %d", app::LoadText(app::kTextWaiting).c_str(), waiting);
  std::fputc('\n', io_.out);
  std::fflush(io_.out);
}

}  // namespace vx::cli
