// Prints the text of a drawing as UTF-8 on standard output through a DWG plug-in's stream entry
// point: dwg_dump [-p OvkDwg15|OvkDwg24|OvkDwg21] [-l language] [-f flags] drawing
// Without -l the language follows the drawing's code page, as the engine does.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/plugin_abi.h"

namespace {

// Returns 0 only when fwrite took every byte; a short write returns -1 to the plug-in.
int write_stdout(void*, const void* data, size_t length) {
  return std::fwrite(data, 1, length, stdout) == length ? 0 : -1;
}

// Reads the little-endian 16-bit code page number at offset 0x13 of the header and maps it to a
// language group; an unreadable file, a short file or an unlisted number all give
// OVK_LANG_WESTERN.
uint16_t language_of(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return OVK_LANG_WESTERN;
  unsigned char h[0x15] = {};
  size_t n = std::fread(h, 1, sizeof h, f);
  std::fclose(f);
  if (n < sizeof h) return OVK_LANG_WESTERN;
  switch (h[0x13] | (h[0x14] << 8)) {
    case 22: case 38: return OVK_LANG_JAPANESE;
    case 31: case 39: return OVK_LANG_SIMPLIFIED_CHINESE;
    case 24: case 41: return OVK_LANG_TRADITIONAL_CHINESE;
    case 25: case 26: case 40: case 42: return OVK_LANG_KOREAN;
    default: return OVK_LANG_WESTERN;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string plugin = "OvkDwg15";
  int language = -1;
  unsigned flags = OVK_FLAG_FORM1;
  int i = 1;
  // Options are taken in pairs while at least two arguments remain, so the last argument is always
  // left as the drawing; an unknown option is skipped along with its value.
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    if (!std::strcmp(argv[i], "-p")) plugin = argv[i + 1];
    else if (!std::strcmp(argv[i], "-l")) language = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "-f")) flags = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 0));
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: dwg_dump [-p plugin] [-l language] [-f flags] drawing\n");
    return 2;
  }
  std::string self = argv[0];
  // Keeps the executable's directory with its trailing slash; with no slash, npos + 1 wraps to 0
  // and the directory is empty, so "bin/dwg_dump" looks for "bin/../lib/libOvkDwg15.so" but a bare
  // "dwg_dump" looks for "../lib/..." relative to the working directory.
  std::string dir = self.substr(0, self.find_last_of('/') + 1);
  std::string lib = dir + "../lib/lib" + plugin + ".so";
  void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    std::fprintf(stderr, "cannot load %s: %s\n", lib.c_str(), dlerror());
    return 2;
  }
  auto fn = reinterpret_cast<GetTextStreamWithErrCallbackFn>(dlsym(h, "GetTextStreamWithErrCallback"));
  if (!fn) return 2;
  ExtractOptions options{};
  std::strcpy(options.target_charset, "UTF-8");
  options.flags = flags;
  SourceInfo info{};
  // A nonnegative -l value overrides the header lookup.
  info.language_code = static_cast<uint16_t>(language >= 0 ? language : language_of(argv[i]));
  OvkOutStream stream{write_stdout, nullptr};
  int rc = fn(argv[i], &stream, &options, &info, nullptr);
  // Flushing before the error message and before dlclose keeps stdout complete and ahead of
  // stderr.
  std::fflush(stdout);
  if (rc != 0) std::fprintf(stderr, "%s: code %d\n", argv[i], rc);
  dlclose(h);
  // Exit codes: 0 on success, 1 when extraction fails, 2 for usage or loading errors.
  return rc == 0 ? 0 : 1;
}
