#pragma once
// A scripted engine and a recording run host for the run-logic tests.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/run/engine_api.h"
#include "app/run/run_host.h"

namespace vx::app::test {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Detects every file whose name is listed in `formats` (else fails), and "extracts" by writing one
// line naming the source into the output file. `codes` gives a failure code by file name; a failing
// file still leaves a partial output, as a careless engine could.
class FakeEngine : public EngineApi {
 public:
  std::map<std::string, std::string> formats;  // file name → format name
  std::map<std::string, int> protected_files;  // file name → protection flag
  std::map<std::string, int> codes;            // file name → code of getText
  int detect_failure = 0;                      // forced nonzero result of detectFormat
  std::vector<std::string> sources;            // getText calls
  std::vector<std::string> outputs;
  std::vector<ExtractOptions> options;
  std::function<void(const std::string& source)> during_get_text;
  std::function<int(ErrCallback)> call_back;  // lets a test drive the error callback
  std::mutex mutex_;

  static std::string NameOf(const char* path) { return std::filesystem::path(path).filename().string(); }

  int detectFormat(const char* source_path, FormatInfo* info) override {
    if (detect_failure != 0) return detect_failure;
    auto it = formats.find(NameOf(source_path));
    if (it == formats.end()) return OVK_ERR_INVALID_DRAWING;
    std::snprintf(info->name, sizeof info->name, "%s", it->second.c_str());
    auto p = protected_files.find(NameOf(source_path));
    info->is_protected = p == protected_files.end() ? 0 : p->second;
    return 0;
  }
  int getText(const char* source_path, const char* output_path, const ExtractOptions* opts,
              ErrCallback callback) override {
    {
      // Runs may convert several drawings at once.
      std::lock_guard lock(mutex_);
      sources.push_back(source_path);
      outputs.push_back(output_path);
      options.push_back(*opts);
    }
    if (during_get_text) during_get_text(source_path);
    WriteFile(output_path, std::string("text of ") + source_path + "\n");
    if (call_back) return call_back(callback);
    auto it = codes.find(NameOf(source_path));
    // A drawing without text leaves no output, as the plug-ins do.
    if (it != codes.end() && it->second == OVK_ERR_NO_TEXT) std::filesystem::remove(output_path);
    return it == codes.end() ? 0 : it->second;
  }
  int getTextStream(const char* source_path, OvkOutStream* stream, const ExtractOptions* opts,
                    ErrCallback callback) override {
    sources.push_back(source_path);
    options.push_back(*opts);
    std::string text = std::string("text of ") + source_path + "\n";
    if (stream->write(stream->context, text.data(), text.size()) != 0) return OVK_ERR_CANT_WRITE;
    if (call_back) return call_back(callback);
    auto it = codes.find(NameOf(source_path));
    return it == codes.end() ? 0 : it->second;
  }
  std::string title;  // title of every property record
  int getProperty(const char* source_path, const ExtractOptions* opts, PropertyRecord* record) override {
    sources.push_back(source_path);
    options.push_back(*opts);
    std::snprintf(record->title, sizeof record->title, "%s", title.c_str());
    auto it = codes.find(NameOf(source_path));
    return it == codes.end() ? 0 : it->second;
  }
};

struct Message {
  int text;
  int caption;
  MessageStyle style;
};

// Keeps a list of entries, records every message and state change, and answers OK/Cancel questions
// from a queue (OK when it is empty).
class TestHost : public RunHost {
 public:
  std::vector<FileEntry> entries;
  RunSettings run_settings;
  std::atomic<bool> running{true};
  std::vector<Message> messages;
  std::deque<MessageAnswer> answers;
  std::vector<std::pair<int, int>> state_log;  // (row, text number)
  std::vector<RowResult> results;              // every result, in order
  std::atomic<int> end_runs{0};
  RunSummary summary;                          // the counts handed to endRun
  bool running_at_end = true;
  bool throw_in_entry = false;

  int rowCount() override { return static_cast<int>(entries.size()); }
  FileEntry entry(int index) override {
    if (throw_in_entry) throw std::runtime_error("host failure");
    return entries.at(static_cast<std::size_t>(index));
  }
  void setState(int index, const RowResult& result) override {
    FileEntry& e = entries.at(static_cast<std::size_t>(index));
    e.state = result.state;
    e.reason = result.reason;
    e.output = result.output;
    state_log.emplace_back(index, result.state);
    results.push_back(result);
  }
  bool isRunning() override { return running; }
  void setRunning(bool value) override { running = value; }
  RunSettings settings() override { return run_settings; }
  MessageAnswer message(int text, int caption, MessageStyle style) override {
    messages.push_back({text, caption, style});
    if ((style != MessageStyle::ok_cancel && style != MessageStyle::yes_no_all) || answers.empty())
      return MessageAnswer::ok;
    MessageAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  void endRun(const RunSummary& counts) override {
    ++end_runs;
    running_at_end = running;
    summary = counts;
  }

  void add(const std::string& folder, const std::string& name) {
    FileEntry e;
    e.folder = folder;
    e.name = name;
    entries.push_back(e);
  }
  int count(int text) const {
    int n = 0;
    for (const Message& m : messages) n += m.text == text ? 1 : 0;
    return n;
  }
  // Final state of each row as set by the run.
  std::vector<int> finalStates() const {
    std::vector<int> out(entries.size(), 164);
    for (auto [row, text] : state_log) out.at(static_cast<std::size_t>(row)) = text;
    return out;
  }
};

// A fresh empty folder under the test temporary directory, removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vx_app_XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
};

}  // namespace vx::app::test
