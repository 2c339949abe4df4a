// Extraction throughput of the R13/R14 reader: each drawing is held in memory and extracted to a
// discarding stream repeatedly; prints MB/s per drawing and over all of them.
// usage: r14_bench [-n rounds] DRAWING...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dwg/driver.h"
#include "dwg/r14/r14_variant.h"
#include "dwg/sources.h"

namespace {
int discard(void*, const void*, size_t) { return 0; }
}  // namespace

int main(int argc, char** argv) {
  int rounds = 20;
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "-n") == 0) {
    rounds = std::atoi(argv[2]);
    first = 3;
  }
  ExtractOptions options;
  std::memset(&options, 0, sizeof options);
  std::strcpy(options.target_charset, "UTF-8");
  options.flags = OVK_FLAG_FORM1;
  SourceInfo info{};
  info.language_code = OVK_LANG_WESTERN;
  OvkOutStream stream{&discard, nullptr};
  double total_bytes = 0, total_seconds = 0;
  for (int a = first; a < argc; ++a) {
    std::ifstream in(argv[a], std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int rc = 0;
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
      vx::dwg::MemorySource source(bytes.data(), bytes.size());
      rc = vx::dwg::extract_to_stream(vx::dwg::r14::kOvkDwg14Variant, source, &stream, &options, &info, nullptr);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double mb = static_cast<double>(bytes.size()) * rounds / 1e6;
    std::printf("%-60s %8zu bytes  code %4d  %8.1f MB/s\n", argv[a], bytes.size(), rc, mb / seconds);
    total_bytes += mb;
    total_seconds += seconds;
  }
  if (total_seconds > 0) std::printf("all: %.1f MB/s\n", total_bytes / total_seconds);
  return 0;
}
