#pragma once
// The JSON line of a drawing (docs/json-lines.schema.json): its path, the file's size, time and
// hash, status, code and the words of the code, what the drawing is, its text items as they
// arrive, its text and its properties; and the line of a file a folder scan passed over.
#include <string>

#include "app/cli/file_facts.h"
#include "common/contract.h"
#include "common/ovkcore.h"

namespace vx::cli {

class JsonRecord {
 public:
  explicit JsonRecord(const std::string& path) : path_(path) {}

  // The input file's size and time (null in the line until set), and its hash when `hash`.
  void set_file(const FileFacts& facts, bool hash) {
    facts_ = facts;
    hash_ = hash;
  }

  // An OvkItemFn: appends one item (context: the JsonRecord).
  static int AddItem(void* context, const OvkTextItem* item);

  // The whole line, with its line feed. `message`: for codes that are not success; `properties`:
  // null when they could not be read. A damaged drawing with text is marked "partial": its text is
  // what was read before the damage.
  std::string finish(int code, const std::string& message, const DrawingInfo& info, const std::string& text,
                     const PropertyRecord* properties) const;

 private:
  std::string path_;
  FileFacts facts_;
  bool hash_ = false;
  std::string items_;
  bool any_ = false;
};

std::string JsonSkipRecord(const std::string& path, const std::string& reason);

}  // namespace vx::cli
