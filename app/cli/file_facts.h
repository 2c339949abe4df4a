#pragma once
// What a JSON record tells of the input file beside its drawing, so that a pipeline can find
// duplicates and resume: its size, its modification time and, when asked, the SHA-256 of its bytes.
#include <cstdint>
#include <string>

namespace vx::cli {

struct FileFacts {
  bool known = false;       // the file could be looked at
  uint64_t size = 0;
  bool has_mtime = false;   // false for standard input and for content handed over in memory
  int64_t mtime = 0;        // seconds since 1970-01-01 UTC
  std::string sha256;       // 64 hex digits; "" when not asked for or when the file could not be read
};

// Looks at the file through one descriptor (the size, time and hash are those of one file); the
// hash costs one more reading of the file.
FileFacts ReadFileFacts(const std::string& path, bool hash, bool with_mtime);

// The modification time in ISO 8601, UTC ("2024-05-01T10:20:30Z"); "" when unknown.
std::string MtimeText(const FileFacts& facts);

// ", \"size\": N, \"mtime\": \"2024-05-01T10:20:30Z\"" (null for what is unknown), and with
// `hash` ", \"sha256\": \"…\"" (null when the file could not be read).
std::string FileFactsJson(const FileFacts& facts, bool hash);

}  // namespace vx::cli
