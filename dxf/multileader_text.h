#pragma once
// Texts of a multileader (MULTILEADER): the label's multi-line text, stored in the entity's context
// data, and the attribute values of a leader whose content is a block. The walker hands the pairs
// of a multileader here and takes the texts when the entity ends.
#include <string>
#include <string_view>
#include <vector>

#include "dxf/collection.h"
#include "dxf/pair.h"

namespace vx::dxf {

class MultileaderText {
 public:
  struct Label {
    std::string text;  // raw, not yet cleaned
    Point position;
  };

  // "MULTILEADER" (or the short name of some writers) at group code 0.
  static bool is_start(std::string_view value) { return value == "MULTILEADER" || value == "MLEADER"; }

  void begin() {
    *this = MultileaderText{};
    active_ = true;
  }
  bool active() const { return active_; }
  // The group codes a multileader's texts and positions come in.
  bool listens(int code) const;
  void on_pair(const Pair& pair);
  // Ends the entity: its texts in file order (label first), each at its position. Stays valid until
  // the next begin().
  const std::vector<Label>& finish();

 private:
  bool active_ = false;
  bool in_context_ = false;
  int leader_depth_ = 0;  // inside LEADER{ ... } or LEADER_LINE{ ... } of the context data
  bool has_text_position_ = false;
  bool has_base_ = false;
  Point text_position_;   // context data 12/22/32
  Point base_;            // context data 10/20/30 (content base point)
  Point block_position_;  // context data 15/25/35 (block content location)
  bool has_block_position_ = false;
  std::vector<Label> labels_;
  std::vector<size_t> attribute_labels_;  // indices of labels that are block attribute values
  bool finished_ = false;
};

}  // namespace vx::dxf
