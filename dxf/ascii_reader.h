#pragma once
// The ASCII DXF reader: splits the file into lines and hands each group-code/value pair to a sink.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/ovkbase.h"
#include "dxf/language.h"
#include "dxf/pair.h"

namespace vx::dxf {

struct AsciiReaderOptions {
  ByteRule rule = ByteRule::single;  // two-byte characters are never examined for line ends
  uint32_t flags = 0;                // option flags (logging)
  OvkLog log = 0;
  bool log_row_numbers = false;
};

// Longest part of a line that reaches the handlers.
inline constexpr size_t kLineKept = 1024;

// Where a reader is in an open drawing. Readers read through positioned reads from a cursor of
// their own, so that the code-page scan and the reader each start where they need to without
// seeking the shared descriptor, and the bytes the engine's detection read come from memory.
struct FileCursor {
  OvkFile* file = nullptr;
  int64_t offset = 0;
};

class AsciiReader {
 public:
  // `read` fills a buffer and returns the bytes read (0 at the end).
  using ReadFn = size_t (*)(void* context, char* buffer, size_t size);

  AsciiReader(ReadFn read, void* context, const AsciiReaderOptions& options);
  // Reads pairs until the sink is finished, the file ends or a handler fails; returns the code.
  int run(PairSink& sink);

  // A ReadFn over a FileCursor: positioned reads from the cursor's offset, which moves on.
  static size_t read_file(void* cursor, char* buffer, size_t size);

 private:
  // A line without its line end, and whether a line end ended it (false at the end of the file).
  // Sixteen bytes, so that it is returned in registers (lines are at most kLineKept bytes long).
  struct Line {
    const char* data;
    uint32_t size;
    bool ended;
  };
  inline Line next_line(std::string& line);
  Line next_line_slow(std::string& line, size_t stopped);
  bool assemble_line(std::string& line);
  bool refill();

  ReadFn read_;
  void* context_;
  AsciiReaderOptions options_;
  std::unique_ptr<char[]> buffer_;
  size_t valid_ = 0;
  size_t position_ = 0;
  bool at_end_ = false;
  int32_t line_count_ = 0;
};

}  // namespace vx::dxf
