/*
 * Decides which files the list accepts and fills the list from folders. IsAcceptedDrawing and
 * RefusalReason both ask the engine's detectFormat, then compare the reported name exactly against
 * a fixed table; RefusalReason first checks stat, size and read access and, when detection fails,
 * uses the name and first bytes to tell a damaged drawing from any other file. ScanFolder reads a
 * folder's names, optionally sorts them, checks each regular file and appends accepted ones to the
 * FileList. It reports refusals only for files named like drawings, then enters subfolders up to a
 * depth bound.
 */
#include "app/run/drawing_check.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "app/run/output_name.h"
#include "app/run/text_compare.h"
#include "app/run/texts.h"

namespace vx::app {

namespace {
// The exact names detectFormat may report for an accepted drawing; a name outside this table is
// refused even when it mentions DWG or DXF.
constexpr std::array<std::string_view, 33> kAcceptedFormats = {
    "AutoCAD R14/LT97 DXF",
    "AutoCAD R14/LT97 DXF BIN",
    "AutoCAD R14/LT97 DWG",
    "AutoCAD 2000 DXF",
    "AutoCAD 2000 DXF BIN",
    "AutoCAD 2004 DXF",
    "AutoCAD 2004 DXF BIN",
    "AutoCAD 2007 DXF",
    "AutoCAD 2007 DXF BIN",
    "AutoCAD 2010 DXF",
    "AutoCAD 2010 DXF BIN",
    "AutoCAD 2013 DXF",
    "AutoCAD 2013 DXF BIN",
    "AutoCAD 2018 DXF",
    "AutoCAD 2018 DXF BIN",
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
    "AutoCAD R1.x DWG",
};

enum class Kind { file, folder, other };

// Only the text is lowered, and only ASCII A to Z, so `end` must be given in lower case:
// "PLAN.DWG" ends with ".dwg", but no text ends with ".DWG".
bool EndsWithNoCase(const std::string& text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    char c = text[text.size() - end.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != end[i]) return false;
  }
  return true;
}

bool NamedLikeADrawing(const std::string& name) { return EndsWithNoCase(name, ".dwg") || EndsWithNoCase(name, ".dxf"); }

// The first bytes of a DWG ("AC1015", "AC2.10", "MC0.0"), a binary DXF or an ASCII DXF (a group code 0
// or 999 on the first line).
bool StartsLikeADrawing(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting when the path turns out to be a pipe.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  char head[32] = {};
  // One byte less than the buffer is read, so at most 31 bytes are examined and a terminating zero
  // always remains.
  const ssize_t n = ::read(fd, head, sizeof head - 1);
  ::close(fd);
  if (n <= 0) return false;
  const std::string_view text(head, static_cast<std::size_t>(n));
  if (text.starts_with("AC1") || text.starts_with("AC2.") || text.starts_with("MC0.0") ||
      text.starts_with("AutoCAD Binary DXF"))
    return true;
  // Leading blanks and line ends are skipped, so a first line of "  0" followed by a line feed
  // still counts as group code 0.
  std::size_t i = text.find_first_not_of(" \t\r\n");
  if (i == std::string_view::npos) return false;
  const std::string_view rest = text.substr(i);
  return rest.starts_with("0\r\n") || rest.starts_with("0\n") || rest.starts_with("999");
}

// stat follows symbolic links, so a link to a folder counts as a folder and is entered by a
// recursive scan.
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
  if (options.sorted && options.natural) {
    // Each name is converted to UTF-16 once, before sorting, so the comparator compares ready keys
    // instead of converting at every comparison.
    std::vector<std::pair<std::u16string, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names) keyed.emplace_back(ToUtf16(name), std::move(name));
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return NaturalCompare(a.first, b.first) < 0; });
    names.clear();
    for (auto& item : keyed) names.push_back(std::move(item.second));
  } else if (options.sorted) {
    std::sort(names.begin(), names.end());
  }
  // any_drawing is also set by files already in the list, so a folder that is scanned a second
  // time is not reported as holding no drawings.
  bool any_drawing = false, any_refused = false;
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
    if (list.contains(dir, name)) {
      any_drawing = true;
      continue;
    }
    // Without on_refused no reason is needed and IsAcceptedDrawing decides; with it, RefusalReason
    // gives the reason, which is passed on only for names ending in ".dwg" or ".dxf".
    if (!options.on_refused) {
      if (!IsAcceptedDrawing(path, engine)) continue;
    } else if (const int reason = RefusalReason(path, engine); reason != 0) {
      if (NamedLikeADrawing(name)) {
        options.on_refused(path, reason);
        any_refused = true;
      }
      continue;
    }
    any_drawing = true;
    // on_added is called only when addEntry gives back an index.
    if (auto index = list.addEntry(dir, name); index && on_added) on_added(*index);
  }
  // This report is made before any subfolder is entered, so a folder holding only subfolders is
  // reported as well.
  if (!any_drawing && !any_refused && options.on_refused) options.on_refused(folder, kTextReasonNoDrawings);
  // Symbolic links to folders are entered too; the depth bound keeps a link cycle finite.
  constexpr int kMaxDepth = 64;
  // depth starts at 0 in ScanFolder, so at most 64 levels below the given folder are entered.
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
  // The last byte is forced to zero so that a name filling the whole field still ends inside it.
  info.name[sizeof info.name - 1] = '\0';
  return IsAcceptedFormatName(info.name);
}

int RefusalReason(const std::string& path, EngineApi& engine) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return kTextReasonUnreadable;
  if (!S_ISREG(st.st_mode)) return kTextReasonNotDrawing;
  // An empty regular file is reported as empty before the engine is asked about it.
  if (st.st_size == 0) return kTextReasonEmpty;
  if (::access(path.c_str(), R_OK) != 0) return kTextReasonUnreadable;
  FormatInfo info;
  std::memset(&info, 0, sizeof info);
  if (engine.detectFormat(path.c_str(), &info) != 0) {
    // When there is no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken
    // as the name.
    const std::string name = path.substr(path.rfind('/') + 1);
    return StartsLikeADrawing(path) || NamedLikeADrawing(name) ? kTextReasonDamaged : kTextReasonNotDrawing;
  }
  if (info.is_protected != 0) return kTextReasonProtected;
  info.name[sizeof info.name - 1] = '\0';
  if (IsAcceptedFormatName(info.name)) return 0;
  const std::string_view name(info.name);
  // A detected format outside the table counts as an unsupported drawing version when its name
  // mentions DWG or DXF; otherwise the file is not a drawing.
  return name.find("DWG") != std::string_view::npos || name.find("DXF") != std::string_view::npos
             ? kTextReasonUnsupported
             : kTextReasonNotDrawing;
}

bool ScanFolder(const std::string& folder, FileList& list, EngineApi& engine, const ScanOptions& options,
                const EntryAdded& on_added) {
  return ScanOne(folder, list, engine, options, on_added, 0);
}

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    // For example, "plan.dwg" gives the folder "./" and the name "plan.dwg", while "/a/b.dxf"
    // gives "/a/" and "b.dxf".
    folder = "./";
    name = path;
  } else {
    folder = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
  }
}

}  // namespace vx::app
