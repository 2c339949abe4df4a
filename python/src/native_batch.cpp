// vellumex-native-batch: reads drawings through the same C++ code as the Python module, without
// Python, and prints the time it took: the reference against which the benchmark measures the
// module's own cost per drawing.
//   vellumex-native-batch [--rounds N] DRAWING...
// prints: {"drawings": D, "bytes": B, "seconds": S, "cpu_seconds": C, ...}   (D and B count every round)
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <string>
#include <vector>

#include "extraction.hpp"

int main(int argc, char** argv) {
  int rounds = 1;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else {
      paths.emplace_back(argv[i]);
    }
  }
  if (paths.empty() || rounds < 1) {
    std::fprintf(stderr, "usage: vellumex-native-batch [--rounds N] DRAWING...\n");
    return 2;
  }
  long long bytes = 0;
  for (const std::string& path : paths) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) bytes += st.st_size;
  }
  const vx::python::Request request;
  // One untimed round: the plug-ins are loaded and the files are in the page cache, as in the
  // Python figures it is compared with.
  for (const std::string& path : paths) vx::python::read_drawing(path, request);
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu_start = std::clock();
  std::size_t kept = 0;  // keeps the results observable, so that no read is optimised away
  for (int round = 0; round < rounds; ++round) {
    for (const std::string& path : paths) kept += vx::python::read_drawing(path, request).text.size();
  }
  const double cpu_seconds = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  std::printf("{\"drawings\": %zu, \"bytes\": %lld, \"seconds\": %.6f, \"cpu_seconds\": %.6f, \"text_bytes\": %zu}\n",
              paths.size() * rounds, bytes * rounds, seconds.count(), cpu_seconds, kept);
  return 0;
}
