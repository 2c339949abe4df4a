#pragma once
// The plug-ins and what the contract fixes for each: entry points, log word, the start line
// of their log, and the code for a source that cannot be opened.
#include <dlfcn.h>

#include <filesystem>
#include <set>
#include <string>

namespace vx::test {

struct PluginSpec {
  const char* name;
  bool dwg;
  bool level_entry;       // exports GetText5WithErrCallback
  const char* log_word;   // word of OvkLogName
  const char* start_line; // text the log holds once the call has started
  int missing_code;       // source cannot be opened
  int empty_code;         // empty source: a drawing that ends before it begins (damaged)
};

inline const PluginSpec kPlugins[] = {
    {"OvkDxf15", false, false, "dxf", "\nLib OvkDxf15 export function:GETTEXT() start!", 22, 3002},
    {"OvkDxf14", false, false, "dxf", "\nLib OvkDxf14 export function:GETTEXT() start!", 22, 3002},
    {"OvkDxf15B", false, false, "dxf", "\nLib OvkDxf15B export function:GETTEXT() start!", 22, 3002},
    {"OvkDxf14B", false, false, "dxf", "\nLib OvkDxf14 export function:GETTEXT() start!", 22, 3002},
    {"OvkDwg32", true, true, "dwg", "Begin Extracting Text From:", 22, 3002},
    {"OvkDwg24", true, true, "dwg", "Begin Extracting Text From:", 22, 3002},
    {"OvkDwg21", true, true, "dwg", "Begin Extracting Text From:", 22, 3002},
    {"OvkDwg15", true, false, "dwg", "Begin Extracting Text From:", 22, 3002},
    {"OvkDwg14", true, false, "dwg", "Begin Extracting Text From:", 22, 3002},
    {"OvkDwg12", true, false, "dwg", "Begin Extracting Text From:", 22, 3002},
};

inline std::set<std::string> expected_exports(const PluginSpec& spec) {
  std::set<std::string> names = {"GetTextWithErrCallback", "GetTextStreamWithErrCallback", "GetTextItemsWithErrCallback",
                                 "GetProperty"};
  if (!spec.dwg) names.insert("GetTextItemsAndPropertyWithErrCallback");
  if (spec.dwg) {
    names.insert("GetText2WithErrCallback");
    names.insert("GetText2StreamWithErrCallback");
  }
  if (spec.level_entry) names.insert("GetText5WithErrCallback");
  return names;
}

inline std::string plugin_file(const PluginSpec& spec) {
  return std::string(VX_PLUGIN_BUILD_DIR) + "/lib" + spec.name + ".so";
}

// A plug-in opened with dlopen for the length of a test.
class LoadedPlugin {
 public:
  explicit LoadedPlugin(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  ~LoadedPlugin() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;
  bool ok() const { return handle_ != nullptr; }
  template <class Fn>
  Fn get(const char* symbol) const {
    return reinterpret_cast<Fn>(dlsym(handle_, symbol));
  }

 private:
  void* handle_;
};

}  // namespace vx::test
