// vellumex-extract: extracts the text of one drawing through the engine.
//   vellumex-extract DRAWING [OUTPUT.txt] [--charset NAME] [--language NAME]
// Without OUTPUT the text goes to standard output.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/vellumex.hpp"

namespace {

int usage() {
  std::fprintf(stderr, "usage: vellumex-extract DRAWING [OUTPUT.txt] [--charset NAME] [--language NAME]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string source, output;
  vx::Options options;
  // FORM1 is set before the arguments are read, so it holds for every run.
  options.flags(OVK_FLAG_FORM1);
  for (int i = 1; i < argc; ++i) {
    // An option missing its value fails the i + 1 < argc test and falls to the '-' branch, so
    // "x.dwg --charset" prints usage and exits 2.
    if (std::strcmp(argv[i], "--charset") == 0 && i + 1 < argc) {
      options.charset(argv[++i]);
    } else if (std::strcmp(argv[i], "--language") == 0 && i + 1 < argc) {
      options.language(argv[++i]);
    } else if (argv[i][0] == '-') {
      return usage();
    } else if (source.empty()) {
      source = argv[i];
    } else if (output.empty()) {
      output = argv[i];
    } else {
      return usage();
    }
  }
  if (source.empty()) return usage();

  vx::Error error;
  if (output.empty()) {
    error = vx::extract_text(source, options, [](std::string_view piece) {
      // The sink reports whether the whole piece reached standard output.
      return std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
    });
  } else {
    error = vx::extract_to_file(source, output, options);
  }
  if (error) {
    std::fprintf(stderr, "%s: %s (%d)\n", source.c_str(), error.name(), error.code);
    return 1;
  }
  // The confirmation goes to standard error and only for file output, so standard output carries
  // nothing but text.
  if (!output.empty()) std::fprintf(stderr, "%s -> %s\n", source.c_str(), output.c_str());
  return 0;
}
