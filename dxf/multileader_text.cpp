/*
 * Reads a multileader's pairs as a small state machine. A 300 CONTEXT_DATA{ opens the context data
 * and a 301 } closes it, and LEADER{ and LEADER_LINE{ blocks nest inside it. A 304 value at leader
 * depth 0 is label text; a 302 value outside the context is an attribute's text. Points come only
 * from the context data outside leader blocks, and finish() gives each text its point.
 */
#include "dxf/multileader_text.h"

namespace vx::dxf {
namespace {

void set_axis(Point& p, int axis_code, double v) {
  switch (axis_code) {
    case 0: p.x = v; break;
    case 1: p.y = v; break;
    default: p.z = v; break;
  }
}

// The value up to its first NUL byte.
std::string_view value_of(const Pair& pair) { return pair.value.substr(0, pair.value.find('\0')); }

}  // namespace

bool MultileaderText::listens(int code) const {
  if (!active_) return false;
  switch (code) {
    case 10: case 20: case 30: case 12: case 22: case 32: case 15: case 25: case 35:
    case 300: case 301: case 302: case 303: case 304: case 305:
      return true;
    default:
      return false;
  }
}

void MultileaderText::on_pair(const Pair& pair) {
  if (!active_) return;
  const int code = pair.code;
  if (code == 300 || code == 301 || code == 302 || code == 303 || code == 304 || code == 305) {
    std::string_view v = value_of(pair);
    // Strip the line end an ASCII value line may still carry.
    while (!v.empty() && (v.back() == '\r' || v.back() == '\n')) v.remove_suffix(1);
    if (code == 300 && v == "CONTEXT_DATA{") {
      in_context_ = true;
      leader_depth_ = 0;
      return;
    }
    if (!in_context_) {
      // Outside the context data a 302 value is the text of one attribute of the block content.
      if (code == 302) {
        attribute_labels_.push_back(labels_.size());
        labels_.push_back({std::string(v), {}});
      }
      return;
    }
    if ((code == 302 && v == "LEADER{") || (code == 304 && v == "LEADER_LINE{")) {
      ++leader_depth_;
    } else if ((code == 303 || code == 305) && v == "}") {
      if (leader_depth_ > 0) --leader_depth_;
    } else if (code == 301 && v == "}") {
      in_context_ = false;
      leader_depth_ = 0;
    } else if (code == 304 && leader_depth_ == 0) {
      labels_.push_back({std::string(v), {}});
    }
    return;
  }
  if (!in_context_ || leader_depth_ > 0) return;
  const double v = pair.as_real();
  const int axis = code / 10 - 1;  // 10 -> 0, 20 -> 1, 30 -> 2 (and 12, 15 likewise)
  switch (code % 10) {
    case 0:
      // The base point is the first 10/20/30 triple: fixed once 30 arrives, later ones ignored;
      // text and block points take the last value read.
      if (!has_base_) set_axis(base_, axis, v);
      if (code == 30) has_base_ = true;
      break;
    case 2:
      set_axis(text_position_, axis, v);
      has_text_position_ = true;
      break;
    case 5:
      set_axis(block_position_, axis, v);
      has_block_position_ = true;
      break;
    default:
      break;
  }
}

const std::vector<MultileaderText::Label>& MultileaderText::finish() {
  if (!finished_) {
    finished_ = true;
    // Labels stand at the text position and attributes at the block position, each falling back to
    // the base point.
    const Point label_at = has_text_position_ ? text_position_ : base_;
    const Point attribute_at = has_block_position_ ? block_position_ : base_;
    size_t next_attribute = 0;
    for (size_t i = 0; i < labels_.size(); ++i) {
      // Attribute indices were pushed in ascending order, so one cursor walking them tells
      // attributes from labels.
      bool is_attribute = next_attribute < attribute_labels_.size() && attribute_labels_[next_attribute] == i;
      if (is_attribute) ++next_attribute;
      labels_[i].position = is_attribute ? attribute_at : label_at;
    }
  }
  // A second call returns the same labels unchanged; until begin(), pairs are then ignored.
  active_ = false;
  return labels_;
}

}  // namespace vx::dxf
