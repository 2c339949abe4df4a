#include "app/cli/cli_main.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/console_run.h"
#include "app/cli/properties_output.h"
#include "app/run/batch_run.h"
#include "app/run/cleanup_on_signal.h"
#include "app/run/drawing_check.h"
#include "app/run/engine_errors.h"
#include "app/run/settings.h"
#include "app/run/texts.h"
#include "common/code_page.h"

#ifndef VX_VERSION
#define VX_VERSION "0"
#endif

namespace vx::cli {

namespace {

// The locale's language from the environment, the way message catalogues choose it.
const char* LocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return nullptr;
}

// Empty when the path can be opened for reading as a file, else a reason.
std::string Unreadable(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "is a folder";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  return "";
}

void Complain(const ConsoleStreams& io, const std::string& text) {
  std::fprintf(io.err, "vellumex-cli: %s\n", text.c_str());
  std::fflush(io.err);
}

// The exit status once everything is written to standard output: a write that failed is an error
// (one message, status 1), a closed pipe ends quietly. errno is cleared before the writes, so that
// the reason of a write that failed on the way is still there.
int Flushed(const ConsoleStreams& io, int status) {
  if (std::fflush(io.out) == 0 && !std::ferror(io.out)) return status;
  const int error = errno != 0 ? errno : EIO;
  if (error == EPIPE) return kExitBrokenPipe;
  Complain(io, std::string("standard output cannot be written: ") + std::strerror(error));
  return kExitFailed;
}

int Properties(const CliOptions& o, app::EngineApi& engine, const ConsoleStreams& io) {
  app::RunSettings settings = MakeRunSettings(o);
  ExtractOptions options = app::MakeExtractOptions(settings);
  options.size_limit = 0;
  int failures = 0;
  bool first = true;
  for (const std::string& path : o.inputs) {
    if (std::string why = Unreadable(path); !why.empty()) {
      Complain(io, path + ": cannot be read: " + why);
      ++failures;
      continue;
    }
    auto record = std::make_unique<PropertyRecord>();
    std::memset(record.get(), 0, sizeof *record);
    int code = engine.getProperty(path.c_str(), &options, record.get());
    if (code != 0) {
      Complain(io, path + ": " + CodeWords(code));
      ++failures;
      continue;
    }
    std::fprintf(io.out, "%s%s", first ? "" : "\n", PropertyLines(path, *record).c_str());
    first = false;
  }
  return Flushed(io, failures == 0 ? 0 : kExitFailed);
}

void ListCharsets(const ConsoleStreams& io) {
  static const char* kNames[] = {"unicode", "simplified-chinese", "traditional-chinese", "japanese", "english", "korean"};
  for (int group = 0; group < app::kGroupCount; ++group) {
    std::fprintf(io.out, "%d %s (%s):", group, kNames[group], app::GroupLanguageName(group));
    for (const char* name : app::GroupCharsets(group)) std::fprintf(io.out, " %s", name);
    std::fputc('\n', io.out);
  }
  // The 8-bit code pages of drawings, accepted by --charset as well.
  std::fprintf(io.out, "code pages (%s):", app::GroupLanguageName(kCodePageGroup));
  std::vector<std::string> listed;
  for (const CodePage& page : kCodePages) {
    if (page.multibyte() || app::GroupOfCharset(page.charset) >= 0) continue;
    if (std::find(listed.begin(), listed.end(), page.charset) == listed.end()) listed.push_back(page.charset);
  }
  std::sort(listed.begin(), listed.end());
  for (const std::string& name : listed) std::fprintf(io.out, " %s", name.c_str());
  std::fputc('\n', io.out);
}

}  // namespace

int CliMain(int argc, char** argv, app::EngineApi& engine) {
  // A closed pipe on standard output becomes a write error that ends the program quietly, after the
  // clean-up, instead of killing it in the middle of an output file.
  std::signal(SIGPIPE, SIG_IGN);
  // Before any other thread: the private temporary folder changes the environment, and the signal
  // mask is inherited by the threads started later.
  app::PrivateTempDir temp;
  InstallInterruptHandler();
  ConsoleStreams streams;
  streams.out_is_terminal = ::isatty(STDOUT_FILENO) == 1;
  streams.err_is_terminal = ::isatty(STDERR_FILENO) == 1;
  return RunCli(argc, argv, engine, streams);
}

int RunCli(int argc, char** argv, app::EngineApi& engine, const ConsoleStreams& io) {
  const int language = app::TextLanguageForLocale(LocaleName());
  app::SetDefaultTextLanguage(language);
  app::SetTextLanguage(language);

  CliOptions options;
  std::string error;
  if (!ParseArgs(argc, argv, options, error)) {
    Complain(io, error);
    std::fprintf(io.err, "Try 'vellumex-cli --help'.\n");
    return kExitUsage;
  }
  switch (options.mode) {
    case Mode::help:
      errno = 0;
      std::fputs(UsageText(), io.out);
      return Flushed(io, 0);
    case Mode::version:
      errno = 0;
      std::fprintf(io.out, "vellumex-cli %s\n", VX_VERSION);
      return Flushed(io, 0);
    case Mode::list_charsets:
      errno = 0;
      ListCharsets(io);
      return Flushed(io, 0);
    case Mode::properties:
      return Properties(options, engine, io);
    case Mode::to_stdout:
    case Mode::json:
    case Mode::convert:
      return RunConsole(options, engine, io);
  }
  return kExitUsage;
}

}  // namespace vx::cli
