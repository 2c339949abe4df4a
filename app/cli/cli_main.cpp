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
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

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

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void Complain(const ConsoleStreams& io, const std::string& text) {
  std::fprintf(io.err, "vellumex-cli: %s\n", text.c_str());
  std::fflush(io.err);
}

// Message of an engine code, or the bare number for a code without one.
std::string EngineMessage(int code) {
  int text = app::EngineErrorText(code);
  return text != 0 ? app::LoadText(text) : "error " + std::to_string(code);
}

int WriteToFile(void* context, const void* data, std::size_t length) {
  auto* out = static_cast<std::FILE*>(context);
  return std::fwrite(data, 1, length, out) == length ? 0 : -1;
}

int ToStdout(const CliOptions& o, app::EngineApi& engine, const ConsoleStreams& io) {
  const std::string& path = o.inputs[0];
  if (std::string why = Unreadable(path); !why.empty()) {
    Complain(io, "cannot read '" + path + "': " + why);
    return kExitFailed;
  }
  if (!app::IsAcceptedDrawing(path, engine)) {
    Complain(io, path + ": " + app::LoadText(app::kTextInvalidFile));
    return kExitFailed;
  }
  const ExtractOptions options = app::MakeExtractOptions(MakeRunSettings(o));
  OvkOutStream stream{WriteToFile, io.out};
  // Standard output carries the text: reports of embedded objects may only go to standard error.
  app::SetErrCallbackStream(o.verbose ? io.err : nullptr);
  int code = engine.getTextStream(path.c_str(), &stream, &options, app::RunErrCallback);
  if (std::fflush(io.out) != 0 && code == 0) code = OVK_ERR_CANT_WRITE;
  if (code != 0) {
    Complain(io, path + ": " + EngineMessage(code));
    return kExitFailed;
  }
  return 0;
}

int Properties(const CliOptions& o, app::EngineApi& engine, const ConsoleStreams& io) {
  app::RunSettings settings = MakeRunSettings(o);
  ExtractOptions options = app::MakeExtractOptions(settings);
  options.size_limit = 0;
  int failures = 0;
  bool first = true;
  if (o.json) std::fputs("[", io.out);
  for (const std::string& path : o.inputs) {
    if (std::string why = Unreadable(path); !why.empty()) {
      Complain(io, "cannot read '" + path + "': " + why);
      ++failures;
      continue;
    }
    auto record = std::make_unique<PropertyRecord>();
    std::memset(record.get(), 0, sizeof *record);
    int code = engine.getProperty(path.c_str(), &options, record.get());
    if (code != 0) {
      Complain(io, path + ": " + EngineMessage(code));
      ++failures;
      continue;
    }
    if (o.json) {
      std::fprintf(io.out, "%s\n  %s", first ? "" : ",", PropertyJson(path, *record).c_str());
    } else {
      std::fprintf(io.out, "%s%s", first ? "" : "\n", PropertyLines(path, *record).c_str());
    }
    first = false;
  }
  if (o.json) std::fputs(first ? "]\n" : "\n]\n", io.out);
  std::fflush(io.out);
  return failures == 0 ? 0 : kExitFailed;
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

int Convert(const CliOptions& o, app::EngineApi& engine, const ConsoleStreams& io) {
  const app::RunSettings settings = MakeRunSettings(o);
  if (o.folder_choice != app::FolderChoice::same && !IsFolder(settings.output_folder)) {
    Complain(io, "output folder '" + settings.output_folder + "' does not exist");
    return kExitUsage;
  }
  app::FileList list;
  int input_errors = 0;
  for (const std::string& input : o.inputs) {
    if (IsFolder(input)) {
      std::size_t before = list.size();
      if (!app::ScanFolder(input, list, engine, {.recursive = o.recursive, .sorted = true})) {
        Complain(io, input + ": " + app::LoadText(app::kTextFolderNotEnumerated));
        ++input_errors;
      } else if (list.size() == before && !o.quiet) {
        Complain(io, input + ": no drawings found");
      }
      continue;
    }
    if (std::string why = Unreadable(input); !why.empty()) {
      Complain(io, "cannot read '" + input + "': " + why);
      ++input_errors;
      continue;
    }
    if (!app::IsAcceptedDrawing(input, engine)) {
      Complain(io, input + ": " + app::LoadText(app::kTextInvalidFile));
      ++input_errors;
      continue;
    }
    std::string folder, name;
    app::SplitPath(input, folder, name);
    list.addEntry(folder, name);  // a drawing given twice is converted once
  }
  if (list.empty()) {
    if (input_errors == 0) Complain(io, "no drawings to convert");
    return kExitFailed;
  }

  const Overwrite overwrite =
      o.overwrite_given ? o.overwrite : (::isatty(::fileno(io.answers)) ? Overwrite::ask : Overwrite::never);
  ConsoleHost host(list, o, overwrite, io);
  app::BatchRun run(host, engine);
  run.setDiagnostics(o.verbose ? io.out : nullptr);
  run.run();
  host.printSummary(input_errors);
  // A drawing without text was read all the same; a failed, refused or unreached one was not.
  const app::RunSummary& s = run.summary();
  const bool all_done = s.failed == 0 && s.skipped == 0 && s.not_reached == 0;
  return input_errors == 0 && all_done ? 0 : kExitFailed;
}
}  // namespace

int CliMain(int argc, char** argv, app::EngineApi& engine) {
  // A closed pipe on standard output becomes a write error (code 24) instead of killing the program.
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
      std::fputs(UsageText(), io.out);
      return 0;
    case Mode::version:
      std::fprintf(io.out, "vellumex-cli %s\n", VX_VERSION);
      return 0;
    case Mode::list_charsets:
      ListCharsets(io);
      return 0;
    case Mode::to_stdout:
      return ToStdout(options, engine, io);
    case Mode::properties:
      return Properties(options, engine, io);
    case Mode::convert:
      return Convert(options, engine, io);
  }
  return kExitUsage;
}

}  // namespace vx::cli
