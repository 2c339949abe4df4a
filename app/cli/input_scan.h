#pragma once
// The inputs of a console run, in order: files as given, folders walked in name order (with -r
// their subfolders too), and the lists of --files-from. Each directory is read once and each file
// is taken once (by device and inode), so the walk costs time in proportion to the files it sees;
// a symbolic link back to a folder already walked (a loop) is passed over, as is every file that
// is not a drawing, each with its reason.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_set>

#include "app/run/engine_api.h"

namespace vx::cli {

struct ScanItem {
  enum class Kind { drawing, skipped, failed };
  Kind kind = Kind::drawing;
  std::string path;      // the path to open ("-": standard input)
  std::string root;      // the input folder it was found in ("" for a file given directly)
  std::string relative;  // its path below `root` (the file name for a file given directly)
  std::string reason;    // why it was skipped or failed
  int code = 22;         // the result code of a failed item: 21 missing, 2005 not a file, 22 unopened
};

// Receives each item in order; false stops the scan (an interrupt).
using ScanSink = std::function<bool(ScanItem&& item)>;

class InputScan {
 public:
  InputScan(app::EngineApi& engine, bool recursive) : engine_(engine), recursive_(recursive) {}

  // One input: a file, a folder or "-". False when the sink stopped the scan.
  bool add(const std::string& input, const ScanSink& sink);
  // The inputs listed in `list` (NUL-separated when it holds a NUL, else one a line; empty lines
  // are ignored). False when the sink stopped the scan.
  bool add_list(std::FILE* list, const ScanSink& sink);

 private:
  struct Key {
    uint64_t device, inode;
    bool operator==(const Key& o) const { return device == o.device && inode == o.inode; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return std::hash<uint64_t>()(k.inode * 1000003u ^ k.device); }
  };

  bool walk(const std::string& root, const std::string& relative, const ScanSink& sink);
  bool file(const std::string& path, const std::string& root, const std::string& relative, const Key& key,
            const ScanSink& sink);

  app::EngineApi& engine_;
  bool recursive_;
  std::unordered_set<Key, KeyHash> folders_;  // directories walked
  std::unordered_set<Key, KeyHash> files_;    // files taken
};

// True for names that end in ".dwg" or ".dxf" (any case): taken without reading them first.
bool HasDrawingName(const std::string& name);

}  // namespace vx::cli
