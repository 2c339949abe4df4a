#pragma once
// The manifest of conversions into a folder (".vellumex-manifest.jsonl"): one JSON line per drawing
// with its absolute path, size, modification time, content hash, the output it owns and its status.
// A later run reads it to leave drawings alone that did not change (--skip-existing) and to keep
// each drawing's output name from run to run, whatever other drawings came or went.
#include <cstdint>
#include <map>
#include <string>

namespace vx::cli {

inline constexpr const char* kManifestName = ".vellumex-manifest.jsonl";

struct ManifestEntry {
  std::string input;   // absolute path of the drawing
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  std::string hash;    // "fnv1a64:<16 hex digits>" of the content, "" when unknown
  std::string output;  // the output file the drawing owns ("" when it has none)
  std::string status;  // the status word of the last conversion
};

// Size and modification time of a file (following links); false when it cannot be looked at.
bool SizeAndTime(const std::string& path, uint64_t& size, int64_t& mtime_ns);
// The content hash of a file as the manifest records it; "" when it cannot be read.
std::string ContentHash(const std::string& path);
// `path` made absolute against the working directory (without resolving links).
std::string AbsolutePath(const std::string& path);

class Manifest {
 public:
  explicit Manifest(std::string path) : path_(std::move(path)) {}

  // Reads the manifest if it exists; lines that are not entries are passed over.
  void load();
  const ManifestEntry* find(const std::string& input) const;
  // What this run learnt about a drawing; saved over the older entry.
  void record(ManifestEntry entry) { updates_[entry.input] = std::move(entry); }
  bool changed() const { return !updates_.empty(); }

  // Writes the manifest in one step (a part file renamed over it): the entries on disk now (another
  // run's included) with this run's laid over them. 0, or the errno of the failure.
  int save();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::map<std::string, ManifestEntry> entries_;
  std::map<std::string, ManifestEntry> updates_;
};

// One manifest line and back (exposed for tests).
std::string ManifestLine(const ManifestEntry& entry);
bool ParseManifestLine(const std::string& line, ManifestEntry& entry);

}  // namespace vx::cli
