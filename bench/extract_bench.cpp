// Extraction throughput: every drawing of the corpus that the engine reads is extracted to memory
// through GetTextStream_V4, grouped by format and version; the rate is drawing bytes per second.
//   vellumex-bench [--corpus DIR] [Google Benchmark flags, e.g. --benchmark_repetitions=5]
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/ovkcore.h"
#include "engine/detect.hpp"

namespace fs = std::filesystem;

namespace {

struct Drawing {
  std::string path;
  int64_t size;
};

struct Group {
  std::vector<Drawing> drawings;
  int64_t bytes = 0;
};

ExtractOptions bench_options() {
  ExtractOptions o;
  std::memset(&o, 0, sizeof(o));
  std::snprintf(o.target_charset, sizeof(o.target_charset), "UTF-8");
  std::snprintf(o.language, sizeof(o.language), "English");
  o.flags = OVK_FLAG_FORM1;
  return o;
}

int append(void* context, const void* data, size_t length) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), length);
  return 0;
}

int extract(const std::string& path, const ExtractOptions& options, std::string& out) {
  out.clear();
  OvkOutStream stream{append, &out};
  return GetTextStream_V4(path.c_str(), &stream, &options, nullptr);
}

void run_group(benchmark::State& state, const Group* group) {
  const ExtractOptions options = bench_options();
  std::string out;
  out.reserve(1 << 20);
  size_t text_bytes = 0;
  for (auto _ : state) {
    text_bytes = 0;
    for (const Drawing& d : group->drawings) {
      const int code = extract(d.path, options, out);
      if (code != OVK_OK && code != OVK_ERR_NO_TEXT) {
        state.SkipWithError((d.path + ": " + OvkErrorName(code)).c_str());
        return;
      }
      text_bytes += out.size();
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * group->bytes);
  state.counters["drawings"] = static_cast<double>(group->drawings.size());
  state.counters["text_bytes"] = static_cast<double>(text_bytes);
}

// Groups the readable drawings under "<format name> <version>"; a drawing whose extraction fails
// is left out (and named), so one reader's fault does not hide the others' figures.
std::map<std::string, Group> collect(const fs::path& corpus) {
  std::map<std::string, Group> groups;
  const ExtractOptions options = bench_options();
  std::string out;
  // Folders reached through symbolic links are read too (a corpus assembled from links), each once:
  // a link back into a folder already seen is not followed again.
  std::set<std::pair<dev_t, ino_t>> folders_seen;
  auto first_visit = [&folders_seen](const fs::path& folder) {
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && folders_seen.insert({st.st_dev, st.st_ino}).second;
  };
  first_visit(corpus);
  for (auto it = fs::recursive_directory_iterator(corpus, fs::directory_options::follow_directory_symlink |
                                                              fs::directory_options::skip_permission_denied);
       it != fs::recursive_directory_iterator(); ++it) {
    const fs::directory_entry& entry = *it;
    std::error_code ec;
    if (entry.is_directory(ec)) {
      if (!first_visit(entry.path())) it.disable_recursion_pending();
      continue;
    }
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    const vx::engine::FileDetection found = vx::engine::detect_file(path.c_str());
    if (found.detection.status != vx::engine::DetectStatus::drawing) continue;
    const int code = extract(path, options, out);
    if (code != OVK_OK && code != OVK_ERR_NO_TEXT) {
      std::fprintf(stderr, "left out %s: %s (%d)\n", path.c_str(), OvkErrorName(code), code);
      continue;
    }
    std::string key = found.detection.row->name;
    key += " ";
    key += found.detection.version[0] ? found.detection.version : "(no version)";
    Group& g = groups[key];
    g.drawings.push_back({path, static_cast<int64_t>(entry.file_size())});
    g.bytes += static_cast<int64_t>(entry.file_size());
  }
  return groups;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path corpus = fs::path(VX_SHARED_DIR) / "corpus";
  if (const char* env = std::getenv("VELLUMEX_CORPUS")) corpus = env;
  std::vector<char*> rest;
  rest.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--corpus") == 0 && i + 1 < argc) corpus = argv[++i];
    else rest.push_back(argv[i]);
  }
  int rest_count = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_count, rest.data());

  static std::map<std::string, Group> groups;
  if (fs::is_directory(corpus)) {
    groups = collect(corpus);
    for (const auto& [name, group] : groups)
      benchmark::RegisterBenchmark(("extract/" + name).c_str(), run_group, &group)->Unit(benchmark::kMillisecond);
  } else {
    std::fprintf(stderr, "corpus not found at %s: no extraction benchmark\n", corpus.c_str());
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
