#pragma once
// A drawing's text kept in memory for its JSON line, through the line-end rules: in blocks of about
// 1 MiB that never move once filled, so a text of any length is neither copied as it grows nor held
// twice. Each block but the last ends right before an ASCII byte, so no UTF-8 character is split
// between two blocks (the JSON escaper takes the blocks one by one).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/line_ends.h"
#include "common/ovkbase.h"

namespace vx::cli {

class TextBlocks {
 public:
  TextBlocks(UnitForm form, bool crlf) : ends_(form, crlf) {}

  // An OvkOutStream for the engine.
  OvkOutStream stream() { return OvkOutStream{&TextBlocks::Write, this}; }
  // Ends the text (its final line end).
  void finish();

  // Bytes the engine wrote (before the line-end rules).
  uint64_t total() const { return total_; }
  // The text, block by block (after finish).
  std::vector<std::string_view> pieces() const;

 private:
  static int Write(void* context, const void* data, size_t length);
  void roll();

  LineEnds ends_;
  std::vector<std::string> full_;
  std::string current_;
  uint64_t total_ = 0;
};

}  // namespace vx::cli
