/*
 * Wraps one dynamically loaded extraction plug-in so the tests can call its exported entry points
 * by name. The constructor loads the library with every symbol resolved at once and kept local,
 * the destructor unloads it, and copying is deleted so that one object alone ever closes a handle.
 * Each call looks up its entry point through symbol and returns -99 when the library failed to
 * load or lacks that export; otherwise it passes UTF-8 options and a zeroed SourceInfo.
 */
#pragma once
// A DWG plug-in opened with dlopen, and the calls the tests make through it.
#include <dlfcn.h>

#include <string>

#include "common/plugin_abi.h"
#include "tests/dwg/dwg_fixtures.h"

namespace vx::test::r2013fx {

class Plugin {
 public:
  explicit Plugin(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  ~Plugin() {
    if (handle_) dlclose(handle_);
  }
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  bool ok() const { return handle_ != nullptr; }
  void* symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

  // The stream entry point: the code, and the text in `text` (UTF-8, '|' after every text).
  int stream(const std::string& source, std::string& text, uint16_t language = OVK_LANG_WESTERN) const {
    auto fn = reinterpret_cast<GetTextStreamWithErrCallbackFn>(symbol("GetTextStreamWithErrCallback"));
    if (!fn) return -99;
    text.clear();
    // Each chunk the plug-in writes goes to dwgfx::collect with &text as its context, which is why
    // text is cleared first: it then holds only this call's output.
    OvkOutStream out{dwgfx::collect, &text};
    ExtractOptions options = dwgfx::utf8_options();
    SourceInfo info{};
    info.language_code = language;
    return fn(source.c_str(), &out, &options, &info, nullptr);
  }
  int file(const std::string& source, const std::string& output) const {
    auto fn = reinterpret_cast<GetTextWithErrCallbackFn>(symbol("GetTextWithErrCallback"));
    if (!fn) return -99;
    ExtractOptions options = dwgfx::utf8_options();
    SourceInfo info{};
    return fn(source.c_str(), output.c_str(), &options, &info, nullptr);
  }
  int properties(const std::string& source, PropertyRecord& record) const {
    auto fn = reinterpret_cast<GetPropertyFn>(symbol("GetProperty"));
    if (!fn) return -99;
    ExtractOptions options = dwgfx::utf8_options(0);
    SourceInfo info{};
    return fn(source.c_str(), &options, &record, &info);
  }

 private:
  void* handle_;
};

}  // namespace vx::test::r2013fx
