#pragma once
// Format detection: which drawing a file holds, read from its first bytes only. DWG by its
// version string, binary DXF by its 22-byte sentinel, ASCII DXF by its first pair; for DXF the
// HEADER section is read up to $ACADVER and $DWGCODEPAGE.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/code_page.h"
#include "engine/format_table.hpp"

namespace vx::engine {

enum class DetectStatus {
  drawing,              // a drawing a plug-in reads: `row` is set
  unsupported_version,  // a DWG file of a version no plug-in reads
  unknown,              // not a drawing of any kind this system knows
  need_more,            // the bytes end inside the DXF header; detect again with more of the file
};

struct Detection {
  DetectStatus status = DetectStatus::unknown;
  const FormatRow* row = nullptr;
  char version[8] = {};            // DWG version string or DXF $ACADVER (empty when absent)
  bool is_protected = false;       // password-protected DWG (2004 and later): data or properties
  bool data_encrypted = false;        // its drawing data are encrypted
  bool properties_encrypted = false;  // its document properties are encrypted
  uint16_t declared_language = 0;  // language of the drawing's own code page; 0 = none declared
  const CodePage* code_page = nullptr;  // the drawing's own 8-bit code page when the table knows it
  bool utf8 = false;               // the drawing's strings are UTF-8 (DXF of 2007 and later)
};

// Detects the format of a file from its first `size` bytes. `complete` says that these are all
// the bytes of the file (otherwise a DXF header that runs past them gives need_more).
Detection detect_bytes(const uint8_t* data, size_t size, bool complete);

// Largest number of bytes read from a file for detection; a DXF header longer than this is
// judged on what was found in it.
inline constexpr size_t kDetectHeadRead = 4 * 1024;  // every DWG header field detection reads
inline constexpr size_t kDetectFirstRead = 64 * 1024;
inline constexpr size_t kDetectMaxRead = 1024 * 1024;

// What opening the file gave: a regular file with bytes, an empty one, a path that names nothing, a
// folder, device, pipe or socket (never read), or a file the system does not let us open.
enum class FileStatus { ok, cant_open, empty, missing, not_regular };

struct FileDetection;

// A drawing file kept open after detection, so that the plug-in reads it through the same open
// file (the engine lends it, see OvkFileLendBegin) rather than opening the path again.
class OpenFile {
 public:
  OpenFile() = default;
  ~OpenFile();
  OpenFile(OpenFile&& other) noexcept;
  OpenFile& operator=(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  int fd() const { return fd_; }  // -1 when nothing is open
  int64_t size() const { return size_; }
  // The file's first bytes, as detection read them.
  const std::vector<uint8_t>& head() const { return head_; }

 private:
  friend FileDetection detect_file(const char* path);
  int fd_ = -1;
  int64_t size_ = 0;
  std::vector<uint8_t> head_;
};

struct FileDetection {
  FileStatus file = FileStatus::cant_open;
  Detection detection;
  OpenFile open;  // the open regular file (FileStatus::ok and empty), read with positioned reads only
};

// The result code of a file that was not opened: 21 (missing), 2005 (not a regular file), 22 (the
// system refused); 0 for a file that was opened.
int open_failure_code(FileStatus status);

// Opens the file at path without blocking (a pipe or device is looked at, never read), takes it only
// when the open descriptor is a regular file, reads its start and detects its format.
FileDetection detect_file(const char* path);

}  // namespace vx::engine
