#include "app/run/batch_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "app/run/engine_errors.h"
#include "app/run/output_name.h"
#include "app/run/settings.h"
#include "app/run/texts.h"

namespace vx::app {

namespace {
// Diagnostic stream of the run on this thread; the engine calls the error callback on the thread that
// called it, and the callback has no context argument.
thread_local std::FILE* t_diagnostics = stdout;

void CopyText(char* field, std::size_t size, const std::string& text) {
  std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// True when both paths name the same existing file (also through links).
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

constexpr int kCodeLengthOver = OVK_ERR_LENGTH_OVER;
}  // namespace

ExtractOptions MakeExtractOptions(const RunSettings& settings) {
  ExtractOptions options;
  std::memset(&options, 0, sizeof options);
  CopyText(options.target_charset, sizeof options.target_charset, settings.charset);
  CopyText(options.language, sizeof options.language, GroupLanguageName(settings.language_group));
  options.byte_order = settings.little_endian ? 0 : 1;
  // A line feed between text items: without it the texts of a drawing run together in the output
  // ("text353,38Hello"), which merges words and defeats searching the files.
  options.flags = OVK_FLAG_FORM1 | OVK_FLAG_SEPARATOR;
  options.placement = 0;
  options.size_limit = 0x80000000u;
  options.separator = '\n';
  return options;
}

int RunErrCallback(OleErr* err) {
  if (err == nullptr) return 0;
  if (std::FILE* out = t_diagnostics) {
    char engine[sizeof err->engine + 1];
    std::memcpy(engine, err->engine, sizeof err->engine);
    engine[sizeof err->engine] = '\0';
    std::fprintf(out, "This OleErr is level %d\n", err->level);
    std::fprintf(out, "This OleErr's code is %d\n", err->code);
    std::fprintf(out, "This OleErr's Engine is %s\n", engine);
    std::fflush(out);
  }
  return err->code != 0 ? 1 : 0;
}

void SetErrCallbackStream(std::FILE* stream) { t_diagnostics = stream; }

BatchRun::BatchRun(RunHost& host, EngineApi& engine) : host_(host), engine_(engine), clock_(LocalNow) {}

void BatchRun::run() {
  succeeded_ = 0;
  failed_ = 0;
  std::string settings_file;
  std::FILE* saved_diagnostics = t_diagnostics;
  t_diagnostics = diagnostics_;
  try {
    const RunSettings settings = host_.settings();
    settings_file = settings.settings_file;
    const int count = host_.rowCount();
    const ExtractOptions options = MakeExtractOptions(settings);
    for (int i = 0; i < count && host_.isRunning(); ++i) {
      int state = convertRow(i, settings, options);
      if (state == kTextSuccess) {
        ++succeeded_;
      } else {
        ++failed_;
      }
      host_.setState(i, state);
    }
  } catch (...) {
    try {
      host_.message(kTextOtherError, kTextWrong, MessageStyle::ok);
    } catch (...) {
    }
  }
  t_diagnostics = saved_diagnostics;
  endRun();
  if (!settings_file.empty()) SaveLineStatus(settings_file);
}

int BatchRun::convertRow(int index, const RunSettings& settings, const ExtractOptions& options) {
  host_.setState(index, kTextConverting);
  const FileEntry entry = host_.entry(index);
  // Paths stay whole however long they are: the engine takes them as NUL-terminated strings.
  const std::string source = WithSlash(entry.folder) + entry.name;
  // An empty output folder would put the text into the program's working directory.
  if (settings.folder_choice != FolderChoice::same && settings.output_folder.empty()) {
    host_.message(kTextOutputPathEmpty, kTextNotice2, MessageStyle::ok);
    return kTextFailed;
  }
  const std::string folder =
      WithSlash(settings.folder_choice == FolderChoice::same ? entry.folder : settings.output_folder);
  const std::string output = folder + OutputName(entry.name, settings.add_time, clock_());

  // A drawing whose name already ends in ".txt" would be its own output: the engine would truncate
  // the drawing before reading it.
  if (SameFile(source, output)) {
    host_.message(kTextBesideWarning, kTextWrong, MessageStyle::ok);
    return kTextFailed;
  }
  const bool existed = Exists(output);
  if (existed) {
    // Also asked for a time-stamped name: two drawings of one base name converted within the same
    // second would otherwise replace each other's output without a word.
    if (host_.message(kTextOverwriteQuestion, kTextNotice2, MessageStyle::ok_cancel) == MessageAnswer::cancel) {
      return kTextFailed;
    }
  } else if (!settings.add_time && settings.folder_choice == FolderChoice::same) {
    host_.message(kTextBesideWarning, kTextNotice2, MessageStyle::ok);
  }

  const std::time_t start = std::time(nullptr);
  FormatInfo info;
  std::memset(&info, 0, sizeof info);
  if (engine_.detectFormat(source.c_str(), &info) != 0) {
    host_.message(kTextNotEnoughMemory, kTextWrong, MessageStyle::ok);
  }
  const int code = engine_.getText(source.c_str(), output.c_str(), &options, RunErrCallback);
  // A failed file leaves no output behind (a cut-off output of the size limit is kept).
  if (code != 0 && code != kCodeLengthOver && !existed && Exists(output)) ::unlink(output.c_str());
  if (code != 0) ReportEngineError(code, host_);
  const std::time_t end = std::time(nullptr);
  if (diagnostics_ != nullptr) {
    std::fprintf(diagnostics_, "Elapsed time = %.0f seconds\n", std::difftime(end, start));
    std::fflush(diagnostics_);
  }
  return code == 0 ? kTextSuccess : kTextFailed;
}

void BatchRun::endRun() {
  // Each step is guarded so that the host is always unlocked, whatever failed before.
  try {
    host_.message(kTextSuccess, kTextNotice, MessageStyle::ok);
  } catch (...) {
  }
  try {
    host_.setRunning(false);
  } catch (...) {
  }
  try {
    host_.endRun();
  } catch (...) {
  }
}

void StartRunThread(RunHost& host, EngineApi& engine) {
  std::thread([&host, &engine] {
    ApplyUiLanguage();
    BatchRun run(host, engine);
    run.run();
  }).detach();
}

}  // namespace vx::app
