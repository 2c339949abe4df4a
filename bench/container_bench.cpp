// Throughput of the paged containers: the container step of every 2004-format and 2007 drawing of
// the corpus (input copied into memory, maps and pages decoded, 2007 areas de-interleaved), as
// megabytes of section images per second, beside a plain memory copy of the same size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "dwg/container/r2004_container.h"
#include "dwg/container/r2007_container.h"
#include "dwg/sources.h"

namespace {

namespace fs = std::filesystem;

// One drawing of the corpus, read into memory once; output is the total size of its section images
// from a first load and sets the bytes reported per iteration.
struct PagedDrawing {
  std::string name;
  std::vector<uint8_t> bytes;
  bool r2007 = false;
  size_t output = 0;  // bytes of section images
};

// Reads from the in-memory copy, so disk access is not measured.
vx::dwg::Status load(const PagedDrawing& d, vx::dwg::SectionImages& images) {
  vx::dwg::MemorySource source(d.bytes.data(), d.bytes.size());
  return d.r2007 ? vx::dwg::load_r2007_sections(source, images) : vx::dwg::load_r2004_sections(source, images);
}

void container_load(benchmark::State& state, const PagedDrawing* d) {
  for (auto _ : state) {
    // A new images object each iteration, so every iteration decodes the full container.
    vx::dwg::SectionImages images;
    if (load(*d, images).failed()) {
      state.SkipWithError("the container step failed");
      return;
    }
    // Keeps the decoded objects section observable, so the work is not optimised away.
    benchmark::DoNotOptimize(images.images[vx::dwg::kSectionObjects].bytes.data());
  }
  // Throughput is counted in section image bytes produced, not input bytes read.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(d->output));
}

void plain_copy(benchmark::State& state, size_t size) {
  // Same size as the drawing's output, so the copy gives a memory bandwidth baseline to compare
  // with.
  std::vector<uint8_t> from(size, 1), to(size);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), size);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

std::vector<uint8_t> read_file(const fs::path& path) {
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    bytes.resize(static_cast<size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    // A short read gives an empty vector, which the caller skips like a missing file.
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    std::fclose(f);
  }
  return bytes;
}

// Registered before main runs, like the benchmark macros do.
const bool registered = [] {
  // A list, so the addresses passed to RegisterBenchmark stay valid as further drawings are added.
  static std::list<PagedDrawing> drawings;
  const fs::path corpus = fs::path(VX_SHARED_DIR) / "corpus";
  const char* const names[] = {"acadsharp/sample_AC1018.dwg", "acadsharp/sample_AC1024.dwg",
                               "libredwg/example_2004.dwg",   "libredwg/example_2010.dwg",
                               "acadsharp/sample_AC1021.dwg", "libredwg/example_2007.dwg"};
  for (const char* name : names) {
    PagedDrawing d;
    d.name = name;
    d.bytes = read_file(corpus / name);
    // Missing or truncated files are left out without registering anything.
    if (d.bytes.size() < 8) continue;
    // Files starting with the six bytes AC1021 go to the 2007 reader, all others to the 2004
    // reader.
    d.r2007 = std::memcmp(d.bytes.data(), "AC1021", 6) == 0;
    vx::dwg::SectionImages images;
    // A drawing that fails its first load is not benchmarked, so container_load skips with an
    // error only on later failures.
    if (load(d, images).failed()) continue;
    for (const auto& image : images.images) d.output += image.bytes.size();
    const PagedDrawing& kept = drawings.emplace_back(std::move(d));
    const std::string format = kept.r2007 ? "2007" : "2004";
    benchmark::RegisterBenchmark(("container/" + format + "/" + kept.name).c_str(), container_load, &kept)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("container/memcpy/" + kept.name).c_str(), plain_copy, kept.output)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
  }
  return true;
}();

}  // namespace
