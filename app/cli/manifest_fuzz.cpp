// A manifest comes from disk and may hold anything: every line is parsed or passed over, and an
// entry once written reads back as the same entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/cli/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    vx::cli::ManifestEntry entry;
    if (vx::cli::ParseManifestLine(text.substr(start, end - start), entry)) {
      std::string line = vx::cli::ManifestLine(entry);
      line.pop_back();
      vx::cli::ManifestEntry again;
      // Paths that are not UTF-8 are written with replacement characters; those are stable.
      if (!vx::cli::ParseManifestLine(line, again) || vx::cli::ManifestLine(again) != line + "\n") std::abort();
    }
    start = end + 1;
  }
  return 0;
}
