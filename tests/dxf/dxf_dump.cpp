// dxf_dump: prints the text of a DXF drawing as UTF-8, one text per line, for trying drawings and
// for measuring recall over a corpus.
//   dxf_dump [--plugin NAME] [--language CODE] [--charset NAME] [--props] [--repeat N] DRAWING
// Without --plugin the drawing goes through the engine, which picks the plug-in and the language.
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/contract.h"
#include "common/ovkcore.h"
#include "common/plugin_abi.h"

namespace {

// Output callback for the text stream. It ignores its context and returns -1 whenever fwrite
// writes fewer bytes than asked, so a short write to standard output is reported back as a
// failure.
int write_stdout(void*, const void* data, size_t length) {
  return std::fwrite(data, 1, length, stdout) == length ? 0 : -1;
}

// Finds a plug-in library beside the program. It takes the folder of argv[0] (or "." when argv[0]
// has no slash) and appends ../lib/lib<name>.so. For example, "bin/dxf_dump" with "OvkDxf15" gives
// "bin/../lib/libOvkDxf15.so".
std::string plugin_path(const char* argv0, const std::string& name) {
  std::string self = argv0;
  size_t slash = self.rfind('/');
  std::string dir = slash == std::string::npos ? "." : self.substr(0, slash);
  return dir + "/../lib/lib" + name + ".so";
}

}  // namespace

int main(int argc, char** argv) {
  std::string plugin, charset = "UTF-8", source;
  int language = OVK_LANG_WESTERN;
  bool properties = false;
  int repeat = 0;  // --repeat N: time N extractions in this process and print MB/s instead of text
  // An option that takes a value only matches when a next argument exists. Any other argument,
  // including an unknown option or a trailing option with no value, becomes the drawing, and the
  // last such argument wins. atoi turns a non-number into 0.
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--plugin") && i + 1 < argc) plugin = argv[++i];
    else if (!std::strcmp(argv[i], "--language") && i + 1 < argc) language = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--charset") && i + 1 < argc) charset = argv[++i];
    else if (!std::strcmp(argv[i], "--props")) properties = true;
    else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) repeat = std::atoi(argv[++i]);
    else source = argv[i];
  }
  if (source.empty()) {
    std::fprintf(stderr, "usage: dxf_dump [--plugin NAME] [--language CODE] [--charset NAME] [--props] DRAWING\n");
    return 2;
  }
  ExtractOptions options;
  // The whole struct is zeroed first, so every field not set below starts at zero.
  std::memset(&options, 0, sizeof options);
  // snprintf cuts an overlong charset name to fit the fixed field and always terminates it.
  std::snprintf(options.target_charset, sizeof options.target_charset, "%s", charset.c_str());
  std::strcpy(options.language, "English");
  options.flags = OVK_FLAG_FORM1 | OVK_FLAG_SEPARATOR;
  options.separator = '\n';
  OvkOutStream stream{write_stdout, nullptr};
  // Timing mode writes into a string that is cleared before each run, so no terminal output is
  // timed and the string never holds more than one run's text. Only the last run's code is
  // printed.
  if (repeat > 0) {
    std::string sink;
    OvkOutStream memory{[](void* c, const void* d, size_t n) {
                          static_cast<std::string*>(c)->append(static_cast<const char*>(d), n);
                          return 0;
                        },
                        &sink};
    auto start = std::chrono::steady_clock::now();
    int code = 0;
    for (int i = 0; i < repeat; ++i) {
      sink.clear();
      code = GetTextStream_V4(source.c_str(), &memory, &options, nullptr);
    }
    // This is the average time per run. For example, a 5 MB drawing taking 2.5 s over 10 runs
    // gives 0.25 s, printed as 250.0 ms and 20.0 MB/s. file_size throws if the path does not
    // exist.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeat;
    double mb = static_cast<double>(std::filesystem::file_size(source)) / 1e6;
    std::printf("%s: code %d, %.2f MB in %.1f ms: %.1f MB/s\n", source.c_str(), code, mb, seconds * 1000, mb / seconds);
    return 0;
  }
  PropertyRecord record;
  int code;
  // On the engine path the --language value is not used. It only reaches a plug-in through
  // SourceInfo.
  if (plugin.empty()) {
    code = properties ? GetProperty_V4(source.c_str(), &options, &record)
                      : GetTextStream_V4(source.c_str(), &stream, &options, nullptr);
  } else {
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here rather than
    // at the first call. RTLD_LOCAL keeps the library's symbols out of the global namespace.
    void* lib = dlopen(plugin_path(argv[0], plugin).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      std::fprintf(stderr, "%s\n", dlerror());
      return 2;
    }
    SourceInfo info{};
    info.language_code = static_cast<uint16_t>(language);
    if (properties) {
      auto fn = reinterpret_cast<GetPropertyFn>(dlsym(lib, "GetProperty"));
      code = fn(source.c_str(), &options, &record, &info);
    } else {
      auto fn = reinterpret_cast<GetTextStreamWithErrCallbackFn>(dlsym(lib, "GetTextStreamWithErrCallback"));
      code = fn(source.c_str(), &stream, &options, &info, nullptr);
    }
  }
  // Properties print only on success. The updated date comes from the 15444 text slot at
  // OVK_PROP_UPDATED_INDEX, not from a named field.
  if (properties && code == 0) {
    std::printf("title: %s\nauthor: %s\nkeywords: %s\nsubject: %s\ncomments: %s\nlast saved by: %s\n"
                "created: %s\nupdated: %s\nediting time: %s\n",
                record.title, record.author, record.keywords, record.subject, record.comments,
                record.last_saved_by, record.created, record.texts_15444[OVK_PROP_UPDATED_INDEX],
                record.editing_time);
  }
  // Flushing here puts the text written so far out before any error line goes to stderr.
  std::fflush(stdout);
  // Exit codes: OVK_ERR_NO_TEXT counts as success (0), any other failure gives 1, and usage or
  // load errors gave 2 above.
  if (code != 0 && code != OVK_ERR_NO_TEXT) {
    std::fprintf(stderr, "%s: code %d\n", source.c_str(), code);
    return 1;
  }
  return 0;
}
