/*
 * Turns a plug-in name into a library file, loads each file once into a table that lasts for the
 * whole process, and looks up entry points in it. find_entry_point drives the whole path:
 * plugin_path picks the file, LibraryTable::load opens the library or reuses its handle, and dlsym
 * finds the symbol. A library is closed only when the static table is destroyed at exit.
 */
#include "engine/plugin_loader.hpp"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "common/contract.h"

namespace vx::engine {
namespace {

// A loaded library, unloaded when the table goes away at exit.
class Library {
 public:
  explicit Library(void* handle) : handle_(handle) {}
  ~Library() {
    if (handle_ != nullptr) ::dlclose(handle_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  void* handle() const { return handle_; }

 private:
  void* handle_;
};

// Loaded plug-ins by full path. Calls may come from several threads (and nest through embedded
// objects), so the table is guarded; the handles themselves are safe to use without the lock.
class LibraryTable {
 public:
  void* load(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = libraries_.find(path);
    if (found != libraries_.end()) return found->second.handle();
    // RTLD_NOW resolves every symbol at load time, so a library with unresolved symbols fails
    // here, reported as a missing plug-in, rather than at its first call. RTLD_LOCAL keeps each
    // plug-in's symbols out of the other plug-ins' lookups.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    // The lookup and the insert both happen under the lock, so two threads loading the same path
    // end up with one entry. A failed dlopen is not stored, so the next call tries to load the
    // file again.
    libraries_.try_emplace(path, handle);
    return handle;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Library> libraries_;
};

LibraryTable& library_table() {
  static LibraryTable table;
  return table;
}

bool is_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Example: folder "/opt/x" and plugin "OvkDxf15" give "/opt/x/libOvkDxf15.so"; an empty folder
// gives "libOvkDxf15.so" with no slash.
std::string library_path(const std::string& folder, const char* plugin) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path += "lib";
  path += plugin;
  path += ".so";
  return path;
}

std::string plugin_path(const char* plugin) {
  const char* override_dir = std::getenv(kPluginDirVariable);
  if (override_dir != nullptr && override_dir[0] != '\0') return library_path(override_dir, plugin);
  const std::string folder = engine_folder();
  std::string beside = library_path(folder.empty() ? "." : folder, plugin);
  if (is_file(beside)) return beside;
  std::string below = library_path((folder.empty() ? std::string(".") : folder) + "/vellumex", plugin);
  if (is_file(below)) return below;
  // When neither file exists, the path beside the engine is returned; dlopen then fails on it and
  // the caller gets OVK_ERR_PLUGIN_MISSING. A folder named by the environment variable is used
  // without any existence check.
  return beside;
}

}  // namespace

std::string engine_folder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&engine_folder), &info) == 0 || info.dli_fname == nullptr) return {};
  std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // A library at "/libx.so" keeps "/" as its folder rather than an empty string.
  path.resize(slash == 0 ? 1 : slash);
  return path;
}

void* find_entry_point(const char* plugin, const char* symbol, int& code) {
  void* handle = library_table().load(plugin_path(plugin));
  if (handle == nullptr) {
    code = OVK_ERR_PLUGIN_MISSING;
    return nullptr;
  }
  void* address = ::dlsym(handle, symbol);
  if (address == nullptr) {
    code = OVK_ERR_ENTRY_MISSING;
    return nullptr;
  }
  code = OVK_OK;
  return address;
}

}  // namespace vx::engine
