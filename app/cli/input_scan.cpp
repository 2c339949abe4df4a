/*
 * Turns command-line inputs, list entries and folders into ScanItems, passed one by one to a sink
 * in order. add classifies one input by stat. add_list splits a list and calls add for each entry.
 * walk reads a directory, sorts its names, sends each regular file through file, then descends
 * into its subfolders. The folders_ and files_ sets, keyed by device and inode, last for the whole
 * InputScan, so a file reached a second time, by name or through another folder or link, is
 * reported as skipped. A false from the sink stops every level of the walk.
 */
#include "app/cli/input_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "app/run/drawing_check.h"
#include "app/run/safe_output.h"
#include "common/ovkcore.h"

namespace vx::cli {

namespace {

// Only the name's letters are lowered, so suffix must be given in lower case: "PLAN.DWG" matches
// ".dwg".
bool EndsWithNoCase(const std::string& name, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (name.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = name[name.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  // No doubled slash: "in/" with "a.dwg" gives "in/a.dwg", as does "in".
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

ScanItem Skipped(const std::string& path, const std::string& root, const std::string& relative,
                 ScanItem::Kind kind, std::string reason) {
  ScanItem item;
  item.kind = kind;
  item.path = path;
  item.root = root;
  item.relative = relative;
  item.reason = std::move(reason);
  return item;
}

}  // namespace

bool HasDrawingName(const std::string& name) { return EndsWithNoCase(name, ".dwg") || EndsWithNoCase(name, ".dxf"); }

bool InputScan::add(const std::string& input, const ScanSink& sink) {
  // Standard input skips stat and the duplicate sets, so "-" given twice is sent twice.
  if (input == "-") {
    ScanItem item;
    item.path = item.relative = "-";
    return sink(std::move(item));
  }
  struct stat st;
  if (::stat(input.c_str(), &st) != 0) {
    ScanItem failed = Skipped(input, "", input, ScanItem::Kind::failed, std::strerror(errno));
    // A missing path or a non-folder inside it counts as missing; any other stat error, such as no
    // permission, counts as unopened.
    failed.code = errno == ENOENT || errno == ENOTDIR ? OVK_ERR_FILE_NOT_FOUND : OVK_ERR_CANT_OPEN;
    return sink(std::move(failed));
  }
  const Key key{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  if (S_ISDIR(st.st_mode)) {
    // stat follows links, so a link to a folder already walked is caught here too.
    if (!folders_.insert(key).second) return sink(Skipped(input, input, "", ScanItem::Kind::skipped, "folder given twice"));
    return walk(input, "", sink);
  }
  if (!S_ISREG(st.st_mode)) {
    ScanItem failed = Skipped(input, "", input, ScanItem::Kind::failed, "not a regular file");
    failed.code = OVK_ERR_NOT_A_FILE;
    return sink(std::move(failed));
  }
  // A file given by name is always tried: what it holds is for the conversion to say.
  if (!files_.insert(key).second) return sink(Skipped(input, "", input, ScanItem::Kind::skipped, "given twice"));
  ScanItem item;
  item.path = input;
  const size_t slash = input.find_last_of('/');
  // A directly given file is relative to nothing: "dir/sub/a.dwg" gives "a.dwg".
  item.relative = slash == std::string::npos ? input : input.substr(slash + 1);
  return sink(std::move(item));
}

bool InputScan::add_list(std::FILE* list, const ScanSink& sink) {
  std::string all;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, list)) > 0) all.append(buffer, n);
  // A single NUL anywhere switches the whole list to NUL separation, so names holding newlines can
  // be listed.
  const char separator = all.find('\0') != std::string::npos ? '\0' : '\n';
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find(separator, start);
    if (end == std::string::npos) end = all.size();
    std::string entry = all.substr(start, end - start);
    start = end + 1;
    // Only in newline mode is a trailing CR dropped: "a.dwg\r\n" gives "a.dwg".
    if (separator == '\n' && !entry.empty() && entry.back() == '\r') entry.pop_back();
    if (entry.empty()) continue;
    if (!add(entry, sink)) return false;
  }
  return true;
}

// The entries of one directory in name order, then its subfolders (with -r), depth first. Entry
// types come from the directory itself where the file system gives them; only links and unknown
// types cost a stat.
bool InputScan::walk(const std::string& root, const std::string& relative, const ScanSink& sink) {
  const std::string folder = relative.empty() ? root : Join(root, relative);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return sink(Skipped(folder, root, relative, ScanItem::Kind::failed,
                                          std::string("folder cannot be read: ") + std::strerror(errno)));
  std::vector<std::string> names;
  // All names are read before any is handled, so they can be sorted first.
  while (const dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
  const int dfd = ::dirfd(dir);
  std::sort(names.begin(), names.end());
  std::vector<std::string> subfolders;
  bool go_on = true;
  for (size_t i = 0; i < names.size() && go_on; ++i) {
    const std::string& name = names[i];
    const std::string rel = relative.empty() ? name : relative + "/" + name;
    const std::string path = Join(root, rel);
    struct stat st;
    // Flags 0 follow links relative to the open directory: a link to a file counts as its target,
    // and a dangling link fails with ENOENT.
    if (::fstatat(dfd, name.c_str(), &st, 0) != 0) {
      go_on = sink(Skipped(path, root, rel, ScanItem::Kind::skipped,
                           errno == ELOOP || errno == ENOENT ? "broken symbolic link" : std::strerror(errno)));
      continue;
    }
    const Key key{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    if (S_ISDIR(st.st_mode)) {
      if (!recursive_) {
        go_on = sink(Skipped(path, root, rel, ScanItem::Kind::skipped, "subfolder (-r takes subfolders)"));
      } else if (!folders_.insert(key).second) {
        go_on = sink(Skipped(path, root, rel, ScanItem::Kind::skipped, "symbolic link to a folder already scanned (loop)"));
      } else {
        // Subfolders wait until every file of this folder has been sent, then go in sorted order.
        subfolders.push_back(rel);
      }
      continue;
    }
    if (!S_ISREG(st.st_mode)) {
      go_on = sink(Skipped(path, root, rel, ScanItem::Kind::skipped, "not a regular file"));
      continue;
    }
    // Part files left by a conversion are never taken as inputs.
    if (app::IsPartFileName(name)) {
      go_on = sink(Skipped(path, root, rel, ScanItem::Kind::skipped, "unfinished output of a conversion"));
      continue;
    }
    go_on = file(path, root, rel, key, sink);
  }
  ::closedir(dir);
  // The directory is closed before descending, so open descriptors do not pile up with depth.
  for (size_t i = 0; i < subfolders.size() && go_on; ++i) go_on = walk(root, subfolders[i], sink);
  return go_on;
}

bool InputScan::file(const std::string& path, const std::string& root, const std::string& relative, const Key& key,
                     const ScanSink& sink) {
  // Duplicates are checked before the format probe, so a second path to the same file costs no
  // detection.
  if (!files_.insert(key).second)
    return sink(Skipped(path, root, relative, ScanItem::Kind::skipped, "the same file as one taken before"));
  // Names of drawings are taken as they are; other files only when the engine knows them.
  if (!HasDrawingName(relative)) {
    FormatInfo info;
    std::memset(&info, 0, sizeof info);
    // A failed probe or an unaccepted format makes the item skipped, not failed, unlike a file
    // given by name, which is always tried.
    if (engine_.detectFormat(path.c_str(), &info) != 0 || !app::IsAcceptedFormatName(info.name))
      return sink(Skipped(path, root, relative, ScanItem::Kind::skipped, "not a drawing"));
  }
  ScanItem item;
  item.path = path;
  item.root = root;
  item.relative = relative;
  return sink(std::move(item));
}

}  // namespace vx::cli
