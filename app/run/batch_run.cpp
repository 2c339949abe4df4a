#include "app/run/batch_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <future>
#include <thread>

#include "app/run/engine_errors.h"
#include "app/run/output_name.h"
#include "app/run/safe_output.h"
#include "app/run/settings.h"
#include "app/run/text_file_ends.h"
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
  if (settings.include_hidden) options.flags |= OVK_FLAG_INCLUDE_HIDDEN;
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

std::string SummaryLine(const RunSummary& s) {
  return FormatText(kTextSummaryCounts, {std::to_string(s.converted), std::to_string(s.no_text),
                                         std::to_string(s.failed), std::to_string(s.skipped),
                                         std::to_string(s.not_reached)});
}

std::string SummaryShort(const RunSummary& s) {
  const int counts[] = {s.converted, s.no_text, s.failed, s.skipped, s.not_reached};
  const std::string separator = TextLanguage() == kLangEnglish ? ", " : (TextLanguage() == kLangJapanese ? "、" : "，");
  std::string out;
  for (int i = 0; i < 5; ++i) {
    if (counts[i] == 0) continue;
    if (!out.empty()) out += separator;
    out += FormatText(kTextCountConverted + i, {std::to_string(counts[i])});
  }
  return out;
}

std::string ClosingMessage(const RunSummary& s) {
  if (s.all_converted()) return FormatText(kTextAllConverted, {std::to_string(s.converted)});
  return LoadText(kTextNotAllConverted) + "\n" + SummaryShort(s);
}

// A row whose conversion was started: the engine writes into `part`; `code` gives its result.
struct BatchRun::Conversion {
  int index = -1;
  std::string output;
  FileIdentity replaceable;  // the file at the output the user agreed to replace (none: none)
  PartFile part;
  std::time_t start = 0;
  std::future<int> code;
};

BatchRun::BatchRun(RunHost& host, EngineApi& engine) : host_(host), engine_(engine), clock_(LocalNow) {}

void BatchRun::count(int state) {
  switch (state) {
    case kTextSuccess: ++summary_.converted; break;
    case kTextNoText: ++summary_.no_text; break;
    case kTextSkipped: ++summary_.skipped; break;
    case kTextNotReached: ++summary_.not_reached; break;
    default: ++summary_.failed; break;
  }
}

void BatchRun::run() {
  summary_ = {};
  replace_all_ = ReplaceAll::ask;
  warned_beside_ = false;
  cleaned_folders_.clear();
  std::string settings_file;
  std::FILE* saved_diagnostics = t_diagnostics;
  t_diagnostics = diagnostics_;
  std::vector<int> rows;
  std::size_t next = 0;
  try {
    const RunSettings settings = host_.settings();
    settings_file = settings.settings_file;
    rows = settings.rows;
    if (rows.empty()) {
      const int count = host_.rowCount();
      for (int i = 0; i < count; ++i) rows.push_back(i);
    }
    const ExtractOptions options = MakeExtractOptions(settings);
    unit_size_ = CodeUnitSize(settings.charset);
    big_endian_ = options.byte_order == 1;
    const std::vector<std::string> outputs = planOutputs(rows, settings);
    // Conversions under way, oldest first; `next` is the first row not yet finished.
    std::deque<Conversion> running;
    auto finish_oldest = [&] {
      const RowResult result = finishRow(running.front());
      const int index = running.front().index;
      running.pop_front();
      count(result.state);
      host_.setState(index, result);
      ++next;
    };
    std::size_t started = next;
    for (; started < rows.size() && host_.isRunning(); ++started) {
      // A row whose output a conversion under way will write waits for it, so that it sees that
      // output (and asks before replacing it) as it would one drawing after the other.
      auto settle = [&](const std::string& output) {
        for (const Conversion& c : running)
          if (c.output == output) {
            while (!running.empty()) finish_oldest();
            break;
          }
      };
      Conversion conversion;
      RowResult ended;
      if (startRow(rows[started], outputs[started], settings, options, settle, ended, conversion)) {
        running.push_back(std::move(conversion));
        if (running.size() >= parallel_) finish_oldest();
      } else {
        while (!running.empty()) finish_oldest();
        count(ended.state);
        host_.setState(rows[started], ended);
        ++next;
      }
    }
    while (!running.empty()) finish_oldest();
  } catch (...) {
    try {
      host_.message(kTextOtherError, kTextWrong, MessageStyle::ok);
    } catch (...) {
    }
    // The row being converted when it happened counts as failed.
    if (next < rows.size()) {
      ++summary_.failed;
      try {
        host_.setState(rows[next], {kTextFailed, kTextOtherError, {}});
      } catch (...) {
      }
      ++next;
    }
  }
  // Rows the run did not reach (cancelled) say so.
  for (; next < rows.size(); ++next) {
    ++summary_.not_reached;
    try {
      host_.setState(rows[next], {kTextNotReached, 0, {}});
    } catch (...) {
    }
  }
  t_diagnostics = saved_diagnostics;
  endRun();
  if (!settings_file.empty()) SaveLineStatus(settings_file);
}

bool BatchRun::replaceExisting(const std::string& output, const std::string& drawing) {
  if (replace_all_ == ReplaceAll::yes) return true;
  if (replace_all_ == ReplaceAll::no) return false;
  switch (host_.askReplace(output, drawing)) {
    case MessageAnswer::ok: return true;
    case MessageAnswer::yes_to_all: replace_all_ = ReplaceAll::yes; return true;
    case MessageAnswer::no_to_all: replace_all_ = ReplaceAll::no; return false;
    case MessageAnswer::cancel: return false;
  }
  return false;
}

std::vector<std::string> BatchRun::planOutputs(const std::vector<int>& rows, const RunSettings& settings) {
  inputs_.clear();
  std::vector<OutputRequest> requests(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const FileEntry entry = host_.entry(rows[i]);
    OutputRequest& r = requests[i];
    r.source = WithSlash(entry.folder) + entry.name;
    r.folder = WithSlash(settings.folder_choice == FolderChoice::same ? entry.folder : settings.output_folder);
    r.name = entry.name;
    struct stat st;
    if (::stat(r.source.c_str(), &st) == 0)
      inputs_.emplace(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
  }
  return PlanOutputNames(requests, settings.add_time, clock_());
}

bool BatchRun::startRow(int index, const std::string& output, const RunSettings& settings,
                        const ExtractOptions& options,
                        const std::function<void(const std::string& output)>& before_checks, RowResult& ended,
                        Conversion& started) {
  host_.setState(index, {kTextConverting, 0, {}});
  const FileEntry entry = host_.entry(index);
  // Paths stay whole however long they are: the engine takes them as NUL-terminated strings.
  const std::string source = WithSlash(entry.folder) + entry.name;
  // An empty output folder would put the text into the program's working directory.
  if (settings.folder_choice != FolderChoice::same && settings.output_folder.empty()) {
    ended = {kTextFailed, kTextOutputPathEmpty, {}};
    return false;
  }
  const std::string folder =
      WithSlash(settings.folder_choice == FolderChoice::same ? entry.folder : settings.output_folder);
  before_checks(output);

  // An output never replaces a drawing of the run (compared by device and inode), nor any drawing.
  const FileIdentity existing = IdentityOf(output);
  struct stat st;
  FormatInfo info;
  std::memset(&info, 0, sizeof info);
  if (existing.exists && ((::stat(output.c_str(), &st) == 0 &&
                           inputs_.count({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}) != 0) ||
                          engine_.detectFormat(output.c_str(), &info) == 0)) {
    ended = {kTextFailed, kTextOutputIsDrawing, {}};
    return false;
  }
  // Part files of a run that was killed in this folder are removed before the first output goes
  // there.
  if (cleaned_folders_.insert(folder).second) RemoveStaleParts(folder);
  if (existing.exists) {
    if (!replaceExisting(output, source)) {
      ended = {kTextSkipped, kTextNotOverwritten, {}};
      return false;
    }
    started.replaceable = existing;
  } else if (!settings.add_time && settings.folder_choice == FolderChoice::same && !warned_beside_) {
    warned_beside_ = true;
    host_.message(kTextBesideWarning, kTextNotice2, MessageStyle::ok);
  }

  // The engine writes into a part file; only a complete text replaces the target.
  if (started.part.create(output) != 0) {
    ended = {kTextFailed, kTextCantCreate, {}};
    return false;
  }
  started.index = index;
  started.output = output;
  started.start = std::time(nullptr);
  std::FILE* diagnostics = diagnostics_;
  EngineApi& engine = engine_;
  const std::string part = started.part.path();
  const ExtractOptions* extract_options = &options;
  // One conversion at a time runs on the run's thread itself, when its result is asked for.
  const auto launch = parallel_ > 1 ? std::launch::async : std::launch::deferred;
  // The conversion's thread takes the run thread's text language and diagnostics.
  const auto language = TextLanguage();
  started.code = std::async(launch, [&engine, diagnostics, language, source, part, extract_options] {
    t_diagnostics = diagnostics;
    SetTextLanguage(language);
    return engine.getText(source.c_str(), part.c_str(), extract_options, RunErrCallback);
  });
  return true;
}

RowResult BatchRun::finishRow(Conversion& conversion) {
  const int code = conversion.code.get();
  RowResult result;
  if (code == 0) {
    // Every line ends with LF and the text with a line end, as in the console program's files. A
    // file that came to the output while the drawing was read, other than the one the user agreed
    // to replace, is kept: the row is skipped, not converted.
    const int fixed = UseLfLineEnds(conversion.part.path(), unit_size_, big_endian_);
    const int committed = fixed == 0 ? conversion.part.commit(conversion.replaceable) : -1;
    result = committed == 0        ? RowResult{kTextSuccess, 0, conversion.output}
             : committed == EEXIST ? RowResult{kTextSkipped, kTextNotOverwritten, {}}
                                   : RowResult{kTextFailed, kTextCantWrite, {}};
  } else {
    conversion.part.discard();
    if (code == OVK_ERR_NO_TEXT) {
      result = {kTextNoText, 0, {}};
    } else {
      const int reason = EngineErrorText(code);
      result = {kTextFailed, reason != 0 ? reason : kTextOtherError, {}};
    }
  }
  const std::time_t end = std::time(nullptr);
  if (diagnostics_ != nullptr) {
    std::fprintf(diagnostics_, "Elapsed time = %.0f seconds\n", std::difftime(end, conversion.start));
    std::fflush(diagnostics_);
  }
  return result;
}

void BatchRun::endRun() {
  // Each step is guarded so that the host is always unlocked, whatever failed before.
  try {
    host_.setRunning(false);
  } catch (...) {
  }
  try {
    host_.endRun(summary_);
  } catch (...) {
  }
}

void StartRunThread(RunHost& host, EngineApi& engine) {
  std::thread([&host, &engine] {
    ApplyUiLanguage();
    BatchRun run(host, engine);
    run.setDiagnostics(nullptr);
    run.setParallel(std::thread::hardware_concurrency());
    run.run();
  }).detach();
}

}  // namespace vx::app
