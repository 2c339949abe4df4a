// Throughput of the container step on real drawings: megabytes of decoded section images per
// second (input copied into memory once per round, maps and pages decoded, de-interleaved for
// 2007), beside a plain memory copy of the same number of bytes. Usage:
//   dwg_container_bench [drawing.dwg ...]   (default: the paged drawings of ../shared/corpus)
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dwg/container/r2004_container.h"
#include "dwg/container/r2007_container.h"
#include "dwg/sources.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<uint8_t> read_file(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    bytes.resize(static_cast<size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    std::fclose(f);
  }
  return bytes;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  // Keep freed blocks in the heap so that every round reuses memory that is already mapped: the
  // figures then show the decoding work, not the kernel's cost of handing out fresh pages.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  std::vector<std::string> paths(argv + 1, argv + argc);
  if (paths.empty()) {
    const std::string corpus = VX_CORPUS_DIR;
    for (const char* p : {"acadsharp/sample_AC1018.dwg", "acadsharp/sample_AC1024.dwg", "libredwg/example_2004.dwg",
                          "libredwg/example_2010.dwg", "acadsharp/sample_AC1021.dwg", "libredwg/example_2007.dwg"})
      paths.push_back(corpus + "/" + p);
  }
  std::printf("%-60s %8s %10s %10s %10s\n", "drawing", "format", "output MB", "load MB/s", "memcpy MB/s");
  for (const std::string& path : paths) {
    const std::vector<uint8_t> file = read_file(path);
    if (file.size() < 8) {
      std::printf("%-60s (not readable)\n", path.c_str());
      continue;
    }
    const bool r2007 = std::memcmp(file.data(), "AC1021", 6) == 0;
    vx::dwg::MemorySource source(file.data(), file.size());
    size_t output = 0;
    {
      vx::dwg::SectionImages images;
      const int rc = r2007 ? vx::dwg::LoadR2007Sections(source, images) : vx::dwg::LoadR2004Sections(source, images);
      if (rc != 0) {
        std::printf("%-60s failed with %d\n", path.c_str(), rc);
        continue;
      }
      for (const auto& image : images.images) output += image.bytes.size();
    }
    // Repeat for about half a second.
    int rounds = 0;
    const Clock::time_point start = Clock::now();
    double elapsed = 0;
    while (elapsed < 0.5) {
      vx::dwg::SectionImages images;
      if (r2007) {
        vx::dwg::LoadR2007Sections(source, images);
      } else {
        vx::dwg::LoadR2004Sections(source, images);
      }
      ++rounds;
      elapsed = seconds_since(start);
    }
    const double load_rate = static_cast<double>(output) * rounds / elapsed / 1e6;

    std::vector<uint8_t> from(output, 1), to(output);
    int copies = 0;
    const Clock::time_point copy_start = Clock::now();
    double copy_elapsed = 0;
    while (copy_elapsed < 0.2) {
      std::memcpy(to.data(), from.data(), output);
      from[copies % output] ^= to[(copies * 7) % output];  // keep the copies from being folded away
      ++copies;
      copy_elapsed = seconds_since(copy_start);
    }
    const double copy_rate = static_cast<double>(output) * copies / copy_elapsed / 1e6;
    std::printf("%-60s %8s %10.2f %10.1f %10.1f\n", path.c_str(), r2007 ? "2007" : "2004", output / 1e6, load_rate,
                copy_rate);
  }
  return 0;
}
