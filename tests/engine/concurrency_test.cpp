// The engine from several threads at once: every corpus drawing through the three entry points
// (text to a stream, text to a file, properties), mixed and in a different order on every thread,
// must give exactly what one thread gives. The ThreadSanitizer build runs this test as well.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "common/ovkcore.h"
#include "engine/vellumex.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kCorpus = fs::path(VX_SHARED_DIR) / "corpus";
constexpr int kThreads = 8;

enum class Entry { stream, file, properties };
constexpr Entry kEntries[] = {Entry::stream, Entry::file, Entry::properties};

struct Outcome {
  int code = 0;
  std::string bytes;  // the text, or the property record
  bool operator==(const Outcome&) const = default;
};

int append(void* context, const void* data, size_t length) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), length);
  return 0;
}

Outcome run(Entry entry, const std::string& drawing, const std::string& scratch) {
  vx::Options options;
  options.separator('\n');
  Outcome out;
  switch (entry) {
    case Entry::stream: {
      OvkOutStream stream{append, &out.bytes};
      out.code = GetTextStream_V4(drawing.c_str(), &stream, &options.raw(), nullptr);
      break;
    }
    case Entry::file: {
      out.code = GetText_V4(drawing.c_str(), scratch.c_str(), &options.raw(), nullptr);
      std::ifstream in(scratch, std::ios::binary);
      out.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      std::error_code ignored;
      fs::remove(scratch, ignored);
      break;
    }
    case Entry::properties: {
      PropertyRecord record;
      std::memset(&record, 0, sizeof record);
      out.code = GetProperty_V4(drawing.c_str(), &options.raw(), &record);
      out.bytes.assign(reinterpret_cast<const char*>(&record), sizeof record);
      break;
    }
  }
  return out;
}

std::vector<std::string> corpus_drawings() {
  std::vector<std::string> drawings;
  if (!fs::is_directory(kCorpus)) return drawings;
  for (const auto& e : fs::recursive_directory_iterator(kCorpus, fs::directory_options::follow_directory_symlink)) {
    if (!e.is_regular_file()) continue;
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".dwg" || ext == ".dxf" || ext == ".dxfb") drawings.push_back(e.path().string());
  }
  std::sort(drawings.begin(), drawings.end());
  return drawings;
}

TEST(Concurrency, EightThreadsGiveTheSerialResults) {
  const std::vector<std::string> drawings = corpus_drawings();
  if (drawings.empty()) GTEST_SKIP() << "no corpus at " << kCorpus;
  const fs::path scratch = fs::temp_directory_path() / ("vx_concurrency_" + std::to_string(::getpid()));
  fs::create_directories(scratch);

  // serial[d][e]: drawing d through entry e on this thread alone.
  std::vector<std::vector<Outcome>> serial(drawings.size());
  for (size_t d = 0; d < drawings.size(); ++d)
    for (Entry entry : kEntries) serial[d].push_back(run(entry, drawings[d], (scratch / "serial.txt").string()));

  // Thread t starts at a drawing of its own and uses the entries in turn, so the same drawing and
  // the same plug-in run on several threads at the same moment through different entry points.
  std::vector<std::vector<std::string>> mismatches(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string output = (scratch / ("thread" + std::to_string(t) + ".txt")).string();
      for (size_t k = 0; k < drawings.size(); ++k) {
        const size_t d = (k + static_cast<size_t>(t) * drawings.size() / kThreads) % drawings.size();
        const size_t e = (k + static_cast<size_t>(t)) % std::size(kEntries);
        if (!(run(kEntries[e], drawings[d], output) == serial[d][e]))
          mismatches[t].push_back(drawings[d] + " entry " + std::to_string(e));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t)
    for (const std::string& what : mismatches[t]) ADD_FAILURE() << "thread " << t << ": " << what;
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
}

}  // namespace
