// Extraction throughput of DWG drawings: each file is read into memory once, then extracted
// repeatedly from memory into a discarding stream; prints MB/s per file.
// usage: dwg_throughput [-r rounds] drawing...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dwg/driver.h"
#include "dwg/sources.h"

namespace {
int discard(void*, const void*, size_t) { return 0; }
constexpr vx::dwg::DwgVariant kEightBit{"OvkDwg15", vx::dwg::kOvkDwg15, "dwg2004", false};
constexpr vx::dwg::DwgVariant kUtf16{"OvkDwg24", vx::dwg::kOvkDwg24, "dwg2007", true};
}  // namespace

int main(int argc, char** argv) {
  int rounds = 20, i = 1;
  // -r is recognised only as the first argument and needs a value after it.
  if (argc > 2 && !std::strcmp(argv[1], "-r")) {
    rounds = std::atoi(argv[2]);
    i = 3;
  }
  for (; i < argc; ++i) {
    // A file that cannot be read gives an empty vector and is still timed.
    std::ifstream f(argv[i], std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    // AC1021 and AC1024 headers go through the UTF-16 variant; anything else, including short
    // input, goes through the 8-bit one.
    bool wide = bytes.size() >= 6 && (!std::memcmp(bytes.data(), "AC1021", 6) || !std::memcmp(bytes.data(), "AC1024", 6));
    ExtractOptions o{};
    std::strcpy(o.target_charset, "UTF-8");
    SourceInfo info{};
    info.language_code = OVK_LANG_WESTERN;
    OvkOutStream stream{discard, nullptr};
    int rc = 0;
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
      // Each round builds its own source over the same bytes, and that construction is part of the
      // timed work.
      vx::dwg::MemorySource source(bytes.data(), bytes.size());
      // Only the last round's result code is printed.
      rc = vx::dwg::extract_to_stream(wide ? kUtf16 : kEightBit, source, &stream, &o, &info, nullptr);
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Throughput counts input bytes times rounds: 2,000,000 bytes over 20 rounds is 40 MB, so 2
    // seconds prints 20.0 MB/s.
    double mb = static_cast<double>(bytes.size()) * rounds / 1e6;
    std::printf("%-60s %9zu bytes  rc %4d  %8.1f MB/s\n", argv[i], bytes.size(), rc, mb / s);
  }
  return 0;
}
