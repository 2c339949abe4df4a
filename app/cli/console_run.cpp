#include "app/cli/console_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "app/cli/input_scan.h"
#include "app/cli/json_record.h"
#include "app/cli/line_ends.h"
#include "app/cli/text_blocks.h"
#include "app/cli/manifest.h"
#include "app/run/batch_run.h"
#include "app/run/cleanup_on_signal.h"
#include "app/run/engine_errors.h"
#include "app/run/output_name.h"
#include "app/run/safe_output.h"
#include "app/run/text_compare.h"
#include "app/run/texts.h"
#include "common/result_words.h"

namespace vx::cli {

std::string CodeWords(int code) {
  // The English texts of the program's table are the engine's internal names; the other languages
  // have words.
  if (app::TextLanguage() != app::kLangEnglish) {
    if (const int text = app::EngineErrorText(code); text != 0) return app::LoadText(text);
  }
  return code_message(code);
}

namespace {

constexpr size_t kWriteChunk = 64 * 1024;

// The folder temporary files go to: TMPDIR, else /tmp.
std::string TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// What ended the reading of a drawing whose text is partial: its damage or one of its limits.
const char* StopWord(int code) { return status_of_code(code) == OVK_STATUS_LIMIT ? "limit" : "damage"; }

enum class Outcome { converted, no_text, failed, kept, refused, not_reached, scan_skipped, scan_failed };

struct Job {
  uint64_t seq = 0;
  ScanItem item;
  std::string source;  // the path handed to the engine (a spool file for standard input)
  std::string target;  // the output file (conversions to files)
  app::FileIdentity replaceable;  // the file at the target the conversion may replace (none: none)
  Manifest* manifest = nullptr;   // where its result is recorded
  std::string key;                // its path in the manifest
  bool convert = true;  // false: the result was decided before any conversion
};

struct Result {
  Outcome outcome = Outcome::failed;
  int code = 0;
  bool wrote_output = false;  // the target holds this drawing's text (for the manifest)
  bool record = false;        // `entry` goes into the job's manifest
  ManifestEntry entry;
  std::string message;  // for failures and notes
  std::string payload;  // bytes for standard output
  bool streamed = false;  // header, text and end mark already went to standard output
  int stream_error = 0;   // errno of a failed write to standard output while streaming
};

// Writes all bytes to a stream; 0 or the errno of the failure.
int WriteAll(std::FILE* out, const char* data, size_t length) {
  errno = 0;
  if (std::fwrite(data, 1, length, out) == length && std::fflush(out) == 0) return 0;
  return errno != 0 ? errno : EIO;
}

// Lets the text of a large drawing go to standard output while it is produced, once every
// drawing before it in the input order has been reported: `begin` is asked when the text has
// grown past kStreamAfter, and writes what must precede the text (the header line) when it
// agrees.
struct StreamGate {
  std::function<bool()> begin;
  std::FILE* out = nullptr;
};
constexpr size_t kStreamAfter = 1 << 20;

// The bytes of a text on their way to a file descriptor or a string, through the line-end rules.
// With a stream gate, a long text kept as a string moves on to standard output once the gate
// opens.
class TextOut {
 public:
  TextOut(UnitForm form, bool crlf, int fd, StreamGate* gate = nullptr) : ends_(form, crlf), fd_(fd), gate_(gate) {}

  static int Write(void* context, const void* data, size_t length) {
    auto* self = static_cast<TextOut*>(context);
    self->total_ += length;
    self->ends_.put(static_cast<const char*>(data), length, self->buffer_);
    if (self->fd_ >= 0 || self->streaming_) return self->buffer_.size() >= kWriteChunk ? self->flush() : 0;
    if (self->gate_ != nullptr && self->buffer_.size() >= kStreamAfter && self->gate_->begin()) {
      self->streaming_ = true;
      return self->flush();
    }
    return 0;
  }
  // Ends the text; 0 or -1 (errno set) when writing failed.
  int finish() {
    ends_.finish(buffer_);
    return fd_ >= 0 || streaming_ ? flush() : 0;
  }
  std::string& text() { return buffer_; }
  // Bytes the engine wrote (before the line-end rules).
  uint64_t total() const { return total_; }
  int error() const { return error_; }
  bool streaming() const { return streaming_; }

 private:
  int flush() {
    if (error_ != 0) return -1;
    if (streaming_) {
      error_ = WriteAll(gate_->out, buffer_.data(), buffer_.size());
      buffer_.clear();
      return error_ != 0 ? -1 : 0;
    }
    size_t at = 0;
    while (at < buffer_.size()) {
      const ssize_t n = ::write(fd_, buffer_.data() + at, buffer_.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = n < 0 ? errno : EIO;
        return -1;
      }
      at += static_cast<size_t>(n);
    }
    buffer_.clear();
    return 0;
  }

  LineEnds ends_;
  int fd_;
  StreamGate* gate_;
  bool streaming_ = false;
  int error_ = 0;
  uint64_t total_ = 0;
  std::string buffer_;
};

// The pieces of a drawing's JSON line: kept until the stream gate opens (the drawing is next to be
// reported), then written to standard output as they come.
class JsonOut final : public JsonLineSink {
 public:
  explicit JsonOut(StreamGate* gate) : gate_(gate) {}

  int offer(std::string& line, bool complete) override {
    if (!streaming_) {
      if (complete || line.size() < next_ask_) return 0;
      if (!gate_->begin()) {
        // Asked again once another chunk has gathered.
        next_ask_ = line.size() + kWriteChunk;
        return 0;
      }
      streaming_ = true;
    }
    if (error_ == 0) error_ = WriteAll(gate_->out, line.data(), line.size());
    line.clear();
    return error_ != 0 ? -1 : 0;
  }
  bool streaming() const { return streaming_; }
  int error() const { return error_; }

 private:
  StreamGate* gate_;
  size_t next_ask_ = 0;
  bool streaming_ = false;
  int error_ = 0;
};

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates a folder and the folders above it that are missing; 0 or errno.
int MakeFolders(const std::string& folder) {
  if (folder.empty() || IsFolder(folder)) return 0;
  const size_t slash = folder.find_last_of('/', folder.size() > 1 ? folder.size() - 2 : 0);
  if (slash != std::string::npos && slash > 0)
    if (int rc = MakeFolders(folder.substr(0, slash)); rc != 0) return rc;
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return errno;
  return 0;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A text in the code units of the output: the header lines of --stdout and the NUL of --null.
std::string InUnits(const std::string& utf8, UnitForm form) {
  if (form.size == 1) return utf8;
  if (utf8.size() == 1 && utf8[0] == '\0') return std::string(form.size, '\0');
  std::string out;
  for (char16_t unit : app::ToUtf16(utf8)) {
    for (size_t i = 0; i < form.size; ++i) {
      const size_t shift = form.big_endian ? 8 * (form.size - 1 - i) : 8 * i;
      out.push_back(static_cast<char>((static_cast<uint32_t>(unit) >> shift) & 0xFF));
    }
  }
  return out;
}

class ConsoleRun {
 public:
  ConsoleRun(const CliOptions& o, app::EngineApi& engine, const ConsoleStreams& io)
      : o_(o), engine_(engine), io_(io) {
    settings_ = MakeRunSettings(o);
    options_ = app::MakeExtractOptions(settings_);
    // JSON is UTF-8 whatever was asked.
    if (o.mode == Mode::json) std::strncpy(options_.target_charset, "UTF-8", sizeof options_.target_charset - 1);
    form_ = UnitFormOf(options_.target_charset, options_.byte_order == 1);
    jobs_ = o.jobs > 0 ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
    // Results waiting for their turn hold their texts only on the way to standard output; a batch
    // into files may run further ahead, so that one slow drawing does not leave a worker idle.
    window_ = static_cast<uint64_t>(o.mode == Mode::convert ? 64 * jobs_ + 256 : 4 * jobs_ + 16);
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &started_);
    overwrite_ = o.skip_existing ? Overwrite::never
                 : o.overwrite_given ? o.overwrite
                                     : (::isatty(::fileno(io.answers)) ? Overwrite::ask : Overwrite::never);
    progress_ = io.err_is_terminal && !o.quiet;
    headers_ = o.mode == Mode::to_stdout && !o.null_end &&
               (o.inputs.size() > 1 || !o.files_from.empty() ||
                std::any_of(o.inputs.begin(), o.inputs.end(), [](const std::string& i) { return IsFolder(i); }));
  }

  int run();

 private:
  // Scanner thread.
  void scan();
  std::vector<std::string> plan_targets(const std::vector<ScanItem>& items);
  bool take(ScanItem&& item, std::string&& target = {});
  std::string output_folder(const ScanItem& item) const;
  Manifest* manifest_for(const std::string& folder);
  void decide_target(Job& job, Result& early);
  bool unchanged(const ScanItem& item, const ManifestEntry& entry) const;
  bool ask(const std::string& display, const std::string& target);
  std::string spool_stdin(int& error, bool& kept);
  // Workers.
  void work();
  Result convert(const Job& job);
  Result convert_to_file(const Job& job);
  Result convert_to_text(const Job& job);
  bool begin_stream(const Job& job);
  Result convert_to_json(const Job& job);
  void finish(uint64_t seq, Result&& result);
  // Reporting, on the calling thread.
  bool emit(const Job& job, const Result& result);
  void message(const std::string& text);
  void progress(const std::string& path);
  void close_progress();
  bool write_out(const std::string& bytes);
  bool output_written(int error);
  std::string display(const Job& job) const { return job.item.path; }
  // What stands before and after a drawing's text on standard output, in the output's code units.
  std::string header_line(const std::string& path) const {
    return InUnits("==> " + path + " <==" + (o_.crlf ? "\r\n" : "\n"), form_);
  }
  std::string end_mark() const { return InUnits(std::string(1, '\0'), form_); }

  const CliOptions& o_;
  app::EngineApi& engine_;
  ConsoleStreams io_;
  app::RunSettings settings_;
  ExtractOptions options_;
  UnitForm form_;
  unsigned jobs_ = 1;
  uint64_t window_ = 16;
  std::tm started_{};
  Overwrite overwrite_ = Overwrite::never;
  bool progress_ = false;
  bool progress_open_ = false;
  std::chrono::steady_clock::time_point last_progress_{};
  bool headers_ = false;
  enum class AllAnswer { ask, yes, no } all_answer_ = AllAnswer::ask;

  // One mutex guards the run's state; each kind of waiter has its own condition, so that a change
  // wakes only a thread that can act on it (a batch of small drawings made thousands of needless
  // wake-ups, and with them context switches and migrations between cores).
  std::mutex mutex_;
  std::condition_variable work_ready_;    // workers: a job is queued, the scan ended, or stop
  std::condition_variable result_ready_;  // reporting thread: the next result is in, or the scan ended
  std::condition_variable room_;          // scanner: a result was reported (room in the window), or stop
  std::deque<Job> queue_;                                  // waiting for a worker
  std::map<uint64_t, std::pair<Job, Result>> finished_;    // waiting to be reported
  std::map<uint64_t, Job> running_;                        // jobs handed out, by sequence number
  uint64_t next_seq_ = 0;   // sequence numbers handed out by the scanner
  uint64_t reported_ = 0;   // results reported so far (the next one to report)
  bool scan_done_ = false;
  bool stop_ = false;       // no new work: an interrupt or a closed output
  std::mutex console_;      // standard error: messages, progress, questions

  // Scanner state: the inputs of the run (never replaced by an output), the manifests, folders
  // cleaned of stale part files.
  std::set<std::pair<uint64_t, uint64_t>> inputs_;
  std::map<std::string, std::unique_ptr<Manifest>> manifests_;
  std::set<std::string> cleaned_;
  std::vector<std::string> spools_;
  int drawings_ = 0;
  app::RunSummary summary_;
  bool failed_ = false;
  bool broken_pipe_ = false;
};

int ConsoleRun::run() {
  if (o_.mode == Mode::convert && o_.folder_choice != app::FolderChoice::same && !IsFolder(settings_.output_folder)) {
    message("output folder '" + settings_.output_folder + "' does not exist");
    return kExitUsage;
  }
  std::thread scanner([this] { scan(); });
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < jobs_; ++i) workers.emplace_back([this] { work(); });

  // Results in input order; once standard output has failed, the rest are only collected.
  bool output_ok = true;
  for (;;) {
    std::unique_lock<std::mutex> lock(mutex_);
    result_ready_.wait(lock, [&] { return finished_.count(reported_) != 0 || (scan_done_ && reported_ == next_seq_); });
    if (finished_.count(reported_) == 0) break;
    auto node = finished_.extract(reported_);
    lock.unlock();
    if (output_ok) output_ok = emit(node.mapped().first, node.mapped().second);
    lock.lock();
    ++reported_;
    if (!output_ok) stop_ = true;
    if (stop_) work_ready_.notify_all();
    room_.notify_one();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_ready_.notify_all();
  room_.notify_all();
  scanner.join();
  for (std::thread& t : workers) t.join();
  close_progress();
  for (const std::string& spool : spools_) {
    ::unlink(spool.c_str());
    app::UnregisterCleanup(spool);
  }

  for (const auto& [path, manifest] : manifests_) {
    if (!manifest->changed()) continue;
    if (const int err = manifest->save(); err != 0) {
      message("manifest " + path + " cannot be written: " + std::strerror(err));
      failed_ = true;
    }
  }
  if (broken_pipe_) return kExitBrokenPipe;
  if (o_.mode == Mode::convert && !o_.quiet) {
    const std::string line = app::SummaryLine(summary_) + "\n";
    if (!write_out(line)) return broken_pipe_ ? kExitBrokenPipe : kExitFailed;
  }
  if (g_interrupted) return kExitInterrupted;
  if (drawings_ == 0 && !failed_) {
    message("no drawings to convert");
    return kExitFailed;
  }
  return failed_ ? kExitFailed : kExitOk;
}

void ConsoleRun::scan() {
  InputScan scanner(engine_, o_.recursive);
  // Into files, every output is named before the first conversion: the inputs are gathered first.
  const bool plan = o_.mode == Mode::convert;
  std::vector<ScanItem> gathered;
  auto sink = [&](ScanItem&& item) {
    if (!plan) return take(std::move(item));
    gathered.push_back(std::move(item));
    return !g_interrupted;
  };
  bool go_on = true;
  for (size_t i = 0; i < o_.inputs.size() && go_on; ++i) go_on = scanner.add(o_.inputs[i], sink);
  if (go_on && !o_.files_from.empty()) {
    std::FILE* list = o_.files_from == "-" ? io_.input : std::fopen(o_.files_from.c_str(), "rb");
    if (list == nullptr) {
      ScanItem failed;
      failed.kind = ScanItem::Kind::failed;
      failed.path = o_.files_from;
      failed.reason = std::string("file list cannot be read: ") + std::strerror(errno);
      take(std::move(failed));
    } else {
      scanner.add_list(list, sink);
      if (list != io_.input) std::fclose(list);
    }
  }
  if (plan && !g_interrupted) {
    std::vector<std::string> targets = plan_targets(gathered);
    for (size_t i = 0; i < gathered.size(); ++i)
      if (!take(std::move(gathered[i]), std::move(targets[i]))) break;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  scan_done_ = true;
  work_ready_.notify_all();
  result_ready_.notify_one();
}

// Takes one scanned item in input order: names its output, decides what happens to an existing
// one, and queues it (or its early result). Waits while too many results are outstanding, so that
// texts waiting for their turn never pile up.
// The folder a drawing's output goes to: beside it, in the output folder, or with -r in the output
// folder's copy of the tree below the input folder.
std::string ConsoleRun::output_folder(const ScanItem& item) const {
  if (o_.folder_choice == app::FolderChoice::same) return item.path == "-" ? std::string() : FolderOf(item.path);
  std::string folder = app::WithSlash(settings_.output_folder);
  if (o_.recursive && !item.root.empty()) folder += FolderOf(item.relative);
  return folder;
}

// The manifest that records the drawings whose outputs go to `folder`: the one --manifest names, the
// output folder's, or with --skip-existing the one beside the drawings; null when none is kept.
Manifest* ConsoleRun::manifest_for(const std::string& folder) {
  std::string path;
  if (!o_.manifest.empty()) path = o_.manifest;
  else if (o_.folder_choice != app::FolderChoice::same) path = app::WithSlash(settings_.output_folder) + kManifestName;
  else if (o_.skip_existing) path = (folder.empty() ? std::string("./") : folder) + kManifestName;
  else return nullptr;
  auto& slot = manifests_[path];
  if (slot == nullptr) {
    slot = std::make_unique<Manifest>(path);
    slot->load();
  }
  return slot.get();
}

// Names every output of the run at once (output_name.h). A drawing keeps the output the manifest
// records for it, so that names stay put from run to run whatever other drawings came or went.
std::vector<std::string> ConsoleRun::plan_targets(const std::vector<ScanItem>& items) {
  std::vector<app::OutputRequest> requests(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const ScanItem& item = items[i];
    app::OutputRequest& r = requests[i];
    if (item.kind != ScanItem::Kind::drawing) continue;
    r.source = item.path;
    r.folder = output_folder(item);
    r.name = item.path == "-" ? std::string("stdin") : NameOf(item.path);
    if (item.path != "-") {
      struct stat st;
      if (::stat(item.path.c_str(), &st) == 0) inputs_.emplace(st.st_dev, st.st_ino);
    }
    Manifest* manifest = item.path == "-" ? nullptr : manifest_for(r.folder);
    const ManifestEntry* entry = manifest != nullptr ? manifest->find(AbsolutePath(item.path)) : nullptr;
    if (entry == nullptr || entry->output.empty() || settings_.add_time) continue;
    // The recorded output, in the spelling of this run's folder when it lies in it.
    const std::string absolute_folder = AbsolutePath(r.folder.empty() ? std::string("./") : r.folder);
    const std::string prefix = app::WithSlash(absolute_folder);
    if (entry->output.compare(0, prefix.size(), prefix) == 0 && entry->output.find('/', prefix.size()) == std::string::npos)
      r.kept = r.folder + entry->output.substr(prefix.size());
  }
  return app::PlanOutputNames(requests, settings_.add_time, started_);
}

bool ConsoleRun::unchanged(const ScanItem& item, const ManifestEntry& entry) const {
  if (entry.status != "ok" && entry.status != "no_text") return false;
  if (entry.status == "ok" && (entry.output.empty() || !app::IdentityOf(entry.output).exists)) return false;
  uint64_t size = 0;
  int64_t mtime = 0;
  if (!SizeAndTime(item.path, size, mtime) || size != entry.size) return false;
  // Touched but not changed: the content decides.
  return mtime == entry.mtime_ns || (!entry.hash.empty() && ContentHash(item.path) == entry.hash);
}

bool ConsoleRun::take(ScanItem&& item, std::string&& target) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [&] { return stop_ || g_interrupted || next_seq_ - reported_ < window_; });
    if (stop_ || g_interrupted) return false;
  }
  Job job;
  job.item = std::move(item);
  job.target = std::move(target);
  Result early;
  if (job.item.kind != ScanItem::Kind::drawing) {
    job.convert = false;
    early.outcome = job.item.kind == ScanItem::Kind::skipped ? Outcome::scan_skipped : Outcome::scan_failed;
    early.message = job.item.reason;
  } else {
    job.source = job.item.path;
    if (job.item.path == "-") {
      int error = 0;
      bool kept = true;
      job.source = spool_stdin(error, kept);
      if (job.source.empty()) {
        job.convert = false;
        early.outcome = Outcome::failed;
        if (kept) {
          early.code = OVK_ERR_CANT_READ;
          early.message = std::string("standard input cannot be read: ") + std::strerror(error);
        } else {
          // The drawing is read from a file: standard input is kept in the temporary folder first.
          early.code = OVK_ERR_CANT_CREATE;
          early.message = "standard input cannot be kept in the temporary folder " + TempFolder() + ": " +
                          std::strerror(error) + " (set TMPDIR to a writable folder)";
        }
      }
    }
    if (job.convert && o_.mode == Mode::convert) decide_target(job, early);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  job.seq = next_seq_++;
  if (job.convert) {
    queue_.push_back(std::move(job));
    work_ready_.notify_one();
  } else {
    const uint64_t seq = job.seq;
    finished_.emplace(seq, std::make_pair(std::move(job), std::move(early)));
    if (seq == reported_) result_ready_.notify_one();
  }
  return true;
}

std::string ConsoleRun::spool_stdin(int& error, bool& kept) {
  std::string path = TempFolder() + "/vellumex-stdin-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) {
    error = errno;
    kept = false;
    return "";
  }
  app::RegisterForCleanup(path);
  spools_.push_back(path);
  char buffer[65536];
  size_t n;
  bool ok = true;
  while ((n = std::fread(buffer, 1, sizeof buffer, io_.input)) > 0 && ok) {
    for (size_t at = 0; at < n && ok;) {
      const ssize_t w = ::write(fd, buffer + at, n - at);
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) at += static_cast<size_t>(w);
    }
  }
  if (std::ferror(io_.input) || !ok) {
    error = errno != 0 ? errno : EIO;
    ok = false;
  }
  ::close(fd);
  return ok ? path : "";
}

// What happens to the output the run named for a drawing: its folder is made, an output that is
// there is kept or replaced as the options say, and nothing that is a drawing or an input of the
// run is ever replaced.
void ConsoleRun::decide_target(Job& job, Result& early) {
  const ScanItem& item = job.item;
  const std::string& target = job.target;
  const std::string folder = output_folder(item);
  if (const int rc = MakeFolders(folder); rc != 0) {
    job.convert = false;
    early.outcome = Outcome::failed;
    early.code = OVK_ERR_CANT_CREATE;
    early.message = "folder '" + folder + "' cannot be made: " + std::strerror(rc);
    return;
  }
  const std::string clean = folder.empty() ? std::string("./") : folder;
  if (cleaned_.insert(clean).second) app::RemoveStaleParts(clean);

  const ManifestEntry* entry = nullptr;
  if (item.path != "-") {
    job.manifest = manifest_for(folder);
    if (job.manifest != nullptr) {
      job.key = AbsolutePath(item.path);
      entry = job.manifest->find(job.key);
    }
  }
  if (o_.skip_existing && entry != nullptr && unchanged(item, *entry)) {
    job.convert = false;
    early.outcome = Outcome::kept;
    early.message = "unchanged since it was converted into " + (entry->output.empty() ? target : entry->output);
    return;
  }
  const app::FileIdentity existing = app::IdentityOf(target);
  if (!existing.exists) return;
  FormatInfo info;
  std::memset(&info, 0, sizeof info);
  const int kind = engine_.detectFormat(target.c_str(), &info);
  if (inputs_.count({existing.device, existing.inode}) != 0 || kind == OVK_OK || kind == OVK_ERR_NOT_SUPPORTED) {
    job.convert = false;
    early.outcome = Outcome::refused;
    early.message = target + " is a drawing: an output never replaces it";
    return;
  }
  // The drawing's own output of an earlier run (the manifest says so) is brought up to date.
  const bool own = entry != nullptr && AbsolutePath(target) == entry->output;
  if (o_.skip_existing && !own) {
    // Not this drawing's output by the manifest: another drawing's, or another run's. It is kept,
    // and this drawing's text is not written, which the run says and counts as not done.
    job.convert = false;
    early.outcome = Outcome::refused;
    early.message = target + " exists and is not this drawing's output by the manifest (kept; the text of " +
                    item.path + " was not written)";
    return;
  }
  bool replace = own && o_.skip_existing;
  replace = replace || overwrite_ == Overwrite::always || all_answer_ == AllAnswer::yes;
  if (!replace && overwrite_ == Overwrite::ask && all_answer_ == AllAnswer::ask) replace = ask(item.path, target);
  if (!replace) {
    job.convert = false;
    early.outcome = Outcome::refused;
    early.message = target + " exists (not overwritten; --overwrite replaces it, --skip-existing keeps it)";
    return;
  }
  job.replaceable = existing;
}

bool ConsoleRun::ask(const std::string& display, const std::string& target) {
  std::lock_guard<std::mutex> lock(console_);
  if (progress_open_) {
    std::fputs("\r\033[K", io_.err);
    progress_open_ = false;
  }
  std::fprintf(io_.err, "%s: replace %s? [y/N/a/s] (a: yes to all, s: skip all) ", display.c_str(), target.c_str());
  std::fflush(io_.err);
  char answer[64];
  if (std::fgets(answer, sizeof answer, io_.answers) == nullptr) {
    std::fputc('\n', io_.err);
    return false;
  }
  switch (answer[0]) {
    case 'y': case 'Y': return true;
    case 'a': case 'A': all_answer_ = AllAnswer::yes; return true;
    case 's': case 'S': all_answer_ = AllAnswer::no; return false;
    default: return false;
  }
}

void ConsoleRun::work() {
  // Reports of embedded objects go to standard error with --verbose, never into a text.
  app::SetErrCallbackStream(o_.verbose ? io_.err : nullptr);
  OvkLimits limits{};
  limits.timeout_ms = o_.timeout_ms;
  limits.memory_bytes = o_.max_memory;
  engine_.setLimits(limits);
  for (;;) {
    Job job;
    bool skip = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_ready_.wait(lock, [&] { return !queue_.empty() || stop_ || scan_done_; });
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      skip = stop_ || g_interrupted;
    }
    Result result;
    if (skip) {
      result.outcome = Outcome::not_reached;
      result.message = "not reached";
    } else {
      result = convert(job);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t seq = job.seq;
    finished_.emplace(seq, std::make_pair(std::move(job), std::move(result)));
    // The reporting thread waits for the next result in input order only.
    if (seq == reported_) result_ready_.notify_one();
  }
}

Result ConsoleRun::convert(const Job& job) {
  Result result;
  try {
    switch (o_.mode) {
      case Mode::to_stdout: result = convert_to_text(job); break;
      case Mode::json: result = convert_to_json(job); break;
      default: result = convert_to_file(job); break;
    }
  } catch (const std::bad_alloc&) {
    result.outcome = Outcome::failed;
    result.code = OVK_ERR_NO_MEMORY;
    result.message = CodeWords(result.code);
  }
  return result;
}

Result Settle(int code) {
  Result r;
  r.code = code;
  r.outcome = code == 0 ? Outcome::converted : status_of_code(code) == OVK_STATUS_NO_TEXT ? Outcome::no_text : Outcome::failed;
  if (r.outcome == Outcome::failed) r.message = CodeWords(code);
  return r;
}

// The engine refuses a drawing whose data are encrypted itself (3001), before any reader or output.
Result ConsoleRun::convert_to_file(const Job& job) {
  app::PartFile part;
  if (const int err = part.create(job.target); err != 0) {
    Result r = Settle(OVK_ERR_CANT_CREATE);
    r.message = job.target + " cannot be created: " + std::strerror(err);
    return r;
  }
  TextOut out(form_, o_.crlf, part.fd());
  OvkOutStream stream{TextOut::Write, &out};
  int code = engine_.getTextStream(job.source.c_str(), &stream, &options_, app::RunErrCallback);
  // A damaged drawing's partial text is kept only when asked for.
  const bool keep = code == 0 || (o_.keep_partial && is_partial(code, out.total() > 0));
  if (keep && out.finish() != 0) code = code == 0 ? OVK_ERR_CANT_WRITE : code;
  int err = out.error();
  int commit = 0;
  if (keep && err == 0) {
    commit = part.commit(job.replaceable);
  } else {
    part.discard();
  }
  if (code == 0 && err == 0 && commit != 0) code = OVK_ERR_CANT_WRITE;
  if (code == 0 && err != 0) code = OVK_ERR_CANT_WRITE;
  Result r = Settle(code);
  r.wrote_output = keep && err == 0 && commit == 0;
  if (commit == EEXIST) {
    // Another program, or another run, wrote that file while the drawing was read: it stays.
    r.outcome = Outcome::refused;
    r.wrote_output = false;
    r.message = job.target + " was written by someone else meanwhile (not replaced): the text of " +
                job.item.path + " was not written";
  } else if (err != 0 || commit != 0) {
    r.message = job.target + " cannot be written: " + std::strerror(err != 0 ? err : commit);
  } else if (code != 0 && r.wrote_output) {
    r.message += std::string(" (the text read before the ") + StopWord(code) + " is in " + job.target + ")";
  }
  if (job.manifest != nullptr) {
    r.record = true;
    r.entry.input = job.key;
    SizeAndTime(job.source, r.entry.size, r.entry.mtime_ns);
    r.entry.hash = ContentHash(job.source);
    r.entry.status = r.outcome == Outcome::refused ? "skipped" : status_word(status_of_code(code));
    if (r.wrote_output) r.entry.output = AbsolutePath(job.target);
  }
  return r;
}

Result ConsoleRun::convert_to_text(const Job& job) {
  StreamGate gate{[this, &job] { return begin_stream(job); }, io_.out};
  TextOut out(form_, o_.crlf, -1, &gate);
  OvkOutStream stream{TextOut::Write, &out};
  const int code = engine_.getTextStream(job.source.c_str(), &stream, &options_, app::RunErrCallback);
  Result r = Settle(code);
  if (!out.streaming()) {
    // A damaged drawing's partial text goes out only when asked for, and says so.
    if (code == 0 || (o_.keep_partial && is_partial(code, out.total() > 0))) {
      out.finish();
      r.payload = std::move(out.text());
      if (code != 0)
        r.message += std::string(" (its text, read before the ") + StopWord(code) + ", is written all the same)";
    }
    return r;
  }
  // Part of the text is out already: the rest follows, and the end mark after it, also when the
  // conversion failed on the way (the next drawing's text must not join a cut one).
  r.streamed = true;
  out.finish();
  if (out.error() == 0 && o_.null_end) {
    const std::string end = end_mark();
    if (const int err = WriteAll(io_.out, end.data(), end.size())) r.stream_error = err;
  }
  if (out.error() != 0) r.stream_error = out.error();
  if (r.outcome == Outcome::failed && r.stream_error == 0) r.message += " (the text written before is incomplete)";
  return r;
}

// True when `job` is next to be reported, so that its text may go to standard output now; the
// header line that precedes it is written first.
bool ConsoleRun::begin_stream(const Job& job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (reported_ != job.seq || stop_) return false;
  }
  if (!headers_) return true;
  const std::string header = header_line(display(job));
  return WriteAll(io_.out, header.data(), header.size()) == 0;
}

// The drawing's JSON line is written in reading order: head, items, text, status, properties. While
// the drawing is next to be reported the line goes to standard output in pieces as it is written;
// otherwise it waits whole in the result, as the text of --stdout does.
Result ConsoleRun::convert_to_json(const Job& job) {
  StreamGate gate{[this, &job] { return begin_stream(job); }, io_.out};
  JsonOut sink(&gate);
  JsonRecord record(job.item.path, &sink);
  record.set_file(ReadFileFacts(job.source, o_.hash, job.item.path != "-"), o_.hash);
  DrawingInfo info;
  std::memset(&info, 0, sizeof info);
  engine_.describe(job.source.c_str(), &info);
  record.begin(info);
  Result r;
  try {
    TextBlocks out(form_, o_.crlf);
    OvkOutStream stream = out.stream();
    OvkItemSink items{JsonRecord::AddItem, &record};
    auto properties = std::make_unique<PropertyRecord>();
    std::memset(properties.get(), 0, sizeof *properties);
    int property_code = OVK_ERR_OTHER;
    const int code = engine_.getTextItemsAndProperties(job.source.c_str(), &stream, &items, &options_,
                                                       app::RunErrCallback, properties.get(), &property_code);
    const bool partial = is_partial(code, out.total() > 0);
    out.finish();
    const bool have_properties = (code == 0 || code == OVK_ERR_NO_TEXT) && property_code == 0;
    r = Settle(code);
    const std::vector<std::string_view> text = code == 0 || partial ? out.pieces() : std::vector<std::string_view>();
    record.end(code, r.message, text, have_properties ? properties.get() : nullptr);
  } catch (const std::bad_alloc&) {
    // The head (and maybe items) may be out already: the line still ends as one line.
    r = Settle(OVK_ERR_NO_MEMORY);
    record.end_after_failure(r.code, r.message);
  }
  if (sink.streaming()) {
    r.streamed = true;
    r.stream_error = sink.error();
  } else {
    r.payload = std::move(record.line());
  }
  return r;
}

void ConsoleRun::message(const std::string& text) {
  std::lock_guard<std::mutex> lock(console_);
  if (progress_open_) {
    std::fputs("\r\033[K", io_.err);
    progress_open_ = false;
  }
  std::fprintf(io_.err, "vellumex-cli: %s\n", text.c_str());
  std::fflush(io_.err);
}

void ConsoleRun::progress(const std::string& path) {
  if (!progress_) return;
  std::lock_guard<std::mutex> lock(console_);
  // A terminal is slow: a line at most every tenth of a second.
  const auto now = std::chrono::steady_clock::now();
  if (progress_open_ && now - last_progress_ < std::chrono::milliseconds(100)) return;
  last_progress_ = now;
  uint64_t total;
  bool scanning;
  {
    std::lock_guard<std::mutex> state(mutex_);
    total = next_seq_;
    scanning = !scan_done_;
  }
  std::fprintf(io_.err, "\r\033[K[%llu/%llu%s] %s", static_cast<unsigned long long>(reported_ + 1),
               static_cast<unsigned long long>(total), scanning ? "+" : "", path.c_str());
  std::fflush(io_.err);
  progress_open_ = true;
}

void ConsoleRun::close_progress() {
  std::lock_guard<std::mutex> lock(console_);
  if (!progress_open_) return;
  std::fputs("\r\033[K", io_.err);
  std::fflush(io_.err);
  progress_open_ = false;
}

// Standard output carries the texts: a write that fails ends the run. A closed pipe ends it
// quietly (the reader has all it wanted); any other failure is an error.
bool ConsoleRun::write_out(const std::string& bytes) { return output_written(WriteAll(io_.out, bytes.data(), bytes.size())); }

bool ConsoleRun::output_written(int error) {
  if (error == 0) return true;
  if (error == EPIPE) {
    broken_pipe_ = true;
  } else {
    message(std::string("standard output cannot be written: ") + std::strerror(error));
    failed_ = true;
  }
  return false;
}

bool ConsoleRun::emit(const Job& job, const Result& r) {
  const std::string path = display(job);
  if (r.record && job.manifest != nullptr) {
    ManifestEntry entry = r.entry;
    // A drawing that was not written this time still owns the output of its earlier run.
    if (entry.output.empty())
      if (const ManifestEntry* before = job.manifest->find(entry.input)) entry.output = before->output;
    job.manifest->record(std::move(entry));
  }
  // Standard output failed while the text was streaming: the run ends as for any failed write.
  if (r.streamed && r.stream_error != 0) return output_written(r.stream_error);
  switch (r.outcome) {
    case Outcome::converted: ++summary_.converted; ++drawings_; break;
    case Outcome::no_text: ++summary_.no_text; ++drawings_; break;
    case Outcome::kept: ++summary_.skipped; ++drawings_; break;
    case Outcome::failed: ++summary_.failed; ++drawings_; failed_ = true; break;
    case Outcome::refused: ++summary_.skipped; ++drawings_; failed_ = true; break;
    case Outcome::not_reached: ++summary_.not_reached; ++drawings_; failed_ = true; break;
    case Outcome::scan_failed: ++summary_.failed; failed_ = true; break;
    case Outcome::scan_skipped: break;
  }
  progress(path);
  switch (r.outcome) {
    case Outcome::failed:
    case Outcome::refused:
    case Outcome::scan_failed:
      message(path + ": " + r.message);
      break;
    case Outcome::not_reached:
      if (o_.verbose) message(path + ": " + r.message);
      break;
    case Outcome::kept:
    case Outcome::scan_skipped:
      if (o_.verbose) message(path + ": skipped: " + r.message);
      break;
    default:
      break;
  }
  if (o_.mode == Mode::json) {
    if (r.outcome == Outcome::scan_skipped) return write_out(JsonSkipRecord(path, r.message));
    if (r.outcome == Outcome::scan_failed) {
      // An input that cannot be opened is a drawing that could not be read.
      DrawingInfo none;
      std::memset(&none, 0, sizeof none);
      JsonRecord unopened(path);
      unopened.set_file(FileFacts(), o_.hash);
      return write_out(unopened.finish(job.item.code, r.message, none, "", nullptr));
    }
    if (r.outcome == Outcome::not_reached) return true;
    if (r.streamed) return output_written(r.stream_error);
    return write_out(r.payload);
  }
  if (r.streamed) return output_written(r.stream_error);
  if (o_.mode != Mode::to_stdout) return true;
  // With --null every input has its record, empty when it gave no text, so that the Nth record
  // is the Nth input's; the files a folder scan passed over are no inputs.
  if (o_.null_end) return r.outcome == Outcome::scan_skipped || (write_out(r.payload) && write_out(end_mark()));
  if (!r.payload.empty() || r.outcome == Outcome::converted || r.outcome == Outcome::no_text) {
    // Header, text and end mark go out one after the other: the text is not copied again.
    if (headers_ && !write_out(header_line(path))) return false;
    return write_out(r.payload);
  }
  return true;
}

}  // namespace

int RunConsole(const CliOptions& options, app::EngineApi& engine, const ConsoleStreams& io) {
  ConsoleRun run(options, engine, io);
  return run.run();
}

}  // namespace vx::cli
