#pragma once
// Loads the plug-in libraries at run time and keeps them loaded for the life of the process.
// Plug-ins live in the engine's own folder (or its "vellumex" subfolder, the installed layout)
// unless the environment variable VELLUMEX_PLUGIN_DIR names another folder.
#include <string>

namespace vx::engine {

inline constexpr const char* kPluginDirVariable = "VELLUMEX_PLUGIN_DIR";

// Folder of the loaded engine library (no trailing slash); empty when it cannot be told.
std::string engine_folder();

// Address of the entry point `symbol` of plug-in `plugin` ("OvkDxf15"), loading the library on
// first use. On failure returns null and sets code to 1001 (library cannot be loaded) or 1002
// (no such entry point).
void* find_entry_point(const char* plugin, const char* symbol, int& code);

template <class Fn>
Fn entry_point(const char* plugin, const char* symbol, int& code) {
  return reinterpret_cast<Fn>(find_entry_point(plugin, symbol, code));
}

}  // namespace vx::engine
