#include "app/run/drawing_check.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "app/run/output_name.h"

namespace vx::app {

namespace {
constexpr std::array<std::string_view, 22> kAcceptedFormats = {
    "AutoCAD R14/LT97 DXF",
    "AutoCAD R14/LT97 DXF BIN",
    "AutoCAD R14/LT97 DWG",
    "AutoCAD 2000 DXF",
    "AutoCAD 2000 DXF BIN",
    "AutoCAD 2000/2002/2004/2005/2006 DWG",
    "AutoCAD 2010 DWG",
    "AutoCAD 2013 DWG",
    "AutoCAD 2018 DWG",
    "AutoCAD R13/LT95 DWG",
    "AutoCAD R13/LT95 DXF",
    "AutoCAD R13/LT95 DXF BIN",
    "AutoCAD GX-III DWG",
    "AutoCAD GX-III DXF",
    "AutoCAD GX-III DXF BIN",
    "AutoCAD GX-5/R12 DWG",
    "AutoCAD GX-5/R12 DXF",
    "AutoCAD GX-5/R12 DXF BIN",
    "AutoCAD R12 DWG",
    "AutoCAD R10 DWG",
    "AutoCAD R9 DWG",
    "AutoCAD R2.x DWG",
};

enum class Kind { file, folder, other };

Kind KindOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Kind::other;
  if (S_ISDIR(st.st_mode)) return Kind::folder;
  if (S_ISREG(st.st_mode)) return Kind::file;
  return Kind::other;
}

bool ScanOne(const std::string& folder, FileList& list, EngineApi& engine, const ScanOptions& options,
             const EntryAdded& on_added, int depth) {
  const std::string dir = WithSlash(folder);
  DIR* handle = ::opendir(dir.c_str());
  if (handle == nullptr) return false;
  std::vector<std::string> names;
  while (dirent* item = ::readdir(handle)) {
    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
    names.emplace_back(item->d_name);
  }
  ::closedir(handle);
  if (options.sorted) std::sort(names.begin(), names.end());
  std::vector<std::string> subfolders;
  for (const std::string& name : names) {
    const std::string path = dir + name;
    Kind kind = KindOf(path);
    if (kind == Kind::folder) {
      if (options.recursive) subfolders.push_back(path);
      continue;
    }
    // Devices, pipes and sockets are never handed to the engine: opening one could block.
    if (kind != Kind::file) continue;
    if (list.contains(dir, name)) continue;
    if (!IsAcceptedDrawing(path, engine)) continue;
    if (auto index = list.addEntry(dir, name); index && on_added) on_added(*index);
  }
  // Symbolic links to folders are entered too; the depth bound keeps a link cycle finite.
  constexpr int kMaxDepth = 64;
  if (depth < kMaxDepth) {
    for (const std::string& sub : subfolders) ScanOne(sub, list, engine, options, on_added, depth + 1);
  }
  return true;
}
}  // namespace

bool IsAcceptedFormatName(std::string_view name) {
  return std::find(kAcceptedFormats.begin(), kAcceptedFormats.end(), name) != kAcceptedFormats.end();
}

bool IsAcceptedDrawing(const std::string& path, EngineApi& engine) {
  FormatInfo info;
  std::memset(&info, 0, sizeof info);
  if (engine.detectFormat(path.c_str(), &info) != 0) return false;
  if (info.is_protected != 0) return false;
  info.name[sizeof info.name - 1] = '\0';
  return IsAcceptedFormatName(info.name);
}

bool ScanFolder(const std::string& folder, FileList& list, EngineApi& engine, const ScanOptions& options,
                const EntryAdded& on_added) {
  return ScanOne(folder, list, engine, options, on_added, 0);
}

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder = "./";
    name = path;
  } else {
    folder = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
  }
}

}  // namespace vx::app
