// Prints the text of an R13/R14 drawing as UTF-8 on standard output through the plug-in's stream
// entry point. usage: r14_dump DRAWING [separator]
#include <cstdio>
#include <cstring>

#include "common/plugin_abi.h"

extern "C" int GetTextStreamWithErrCallback(const char* source, OvkOutStream* stream, const ExtractOptions* options,
                                            const SourceInfo* info, ErrCallback callback);

namespace {
int to_stdout(void*, const void* data, size_t length) {
  return std::fwrite(data, 1, length, stdout) == length ? 0 : -1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: r14_dump DRAWING\n");
    return 2;
  }
  ExtractOptions options;
  std::memset(&options, 0, sizeof options);
  std::strcpy(options.target_charset, "UTF-8");
  options.flags = OVK_FLAG_FORM1 | OVK_FLAG_SEPARATOR;
  options.separator = '\n';
  SourceInfo info{};
  info.language_code = OVK_LANG_WESTERN;
  OvkOutStream stream{&to_stdout, nullptr};
  int rc = GetTextStreamWithErrCallback(argv[1], &stream, &options, &info, nullptr);
  if (rc != 0) std::fprintf(stderr, "code %d\n", rc);
  return rc == 0 ? 0 : 1;
}
