#pragma once
// The JSON line of a drawing (docs/json-lines.schema.json), written in reading order: the head
// (path, the file's size, time and hash, what the drawing is), its text items as they arrive, then
// the tail (its text, status, code and the words of the code, its properties); and the line of a
// file a folder scan passed over. The line may go out in pieces while it is written (a
// JsonLineSink takes them), so a drawing with millions of items is never held whole.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/cli/file_facts.h"
#include "common/contract.h"
#include "common/ovkcore.h"

namespace vx::cli {

// Where the bytes of a line go while it is written.
class JsonLineSink {
 public:
  virtual ~JsonLineSink() = default;
  // Offered the bytes written since the last call that took them, each time they pass a chunk and
  // once more when the line is complete (`complete`). The sink may write and clear them, or leave
  // them in `line` to be offered again with more. 0, or -1 when writing them failed.
  virtual int offer(std::string& line, bool complete) = 0;
};

class JsonRecord {
 public:
  // `sink`: null keeps the whole line in line().
  explicit JsonRecord(const std::string& path, JsonLineSink* sink = nullptr);

  // The input file's size and time (null in the line until set), and its hash when `hash`.
  void set_file(const FileFacts& facts, bool hash) {
    facts_ = facts;
    hash_ = hash;
  }

  // Writes the head of the line and opens its items: what the drawing is, known before its text.
  void begin(const DrawingInfo& info);

  // An OvkItemFn: appends one item (context: the JsonRecord, begun). -1 when the sink failed.
  static int AddItem(void* context, const OvkTextItem* item);

  // Closes the items and writes the tail: `text`, the status of `code`, `message` (for codes that
  // are not success), "partial" for a damaged drawing with text (its text is what was read before
  // the damage), `properties` (null when they could not be read). 0, or -1 when the sink failed.
  int end(int code, const std::string& message, std::string_view text, const PropertyRecord* properties) {
    return end(code, message, std::span<const std::string_view>(&text, 1), properties);
  }
  // The same with the text in pieces, each but the last cut right before an ASCII byte.
  int end(int code, const std::string& message, std::span<const std::string_view> text,
          const PropertyRecord* properties);

  // Ends a line that a failure interrupted anywhere after begin (inside the text too) with `code`
  // and `message`, so that what went out already is one well-formed line.
  int end_after_failure(int code, const std::string& message);

  // The bytes no sink took: the whole line when there is no sink.
  std::string& line() { return line_; }

  // The whole line in one call, for a record that was not begun: head, the items added so far,
  // tail.
  std::string finish(int code, const std::string& message, const DrawingInfo& info, std::string_view text,
                     const PropertyRecord* properties);

 private:
  // Where the line stands: before its items, in them, inside the text's string, after it, ended.
  enum class Stage { head, items, text, after_text, done };
  int offer_chunk();
  int append_text(std::span<const std::string_view> text);
  int write_tail(int code, const std::string& message, bool partial, const PropertyRecord* properties);

  std::string path_;
  JsonLineSink* sink_;
  FileFacts facts_;
  bool hash_ = false;
  std::string line_;
  Stage stage_ = Stage::head;
  bool any_item_ = false;
};

std::string JsonSkipRecord(const std::string& path, const std::string& reason);

}  // namespace vx::cli
