#pragma once
// The multi-line original of an attribute in drawings saved below the 2018 format, as both readers
// see it. Such a save turns a multi-line attribute into a one-line one (its tag renamed "TAG_001",
// its point moved) and keeps the original in an XRECORD that the attribute's extension dictionary
// names "ACAD_MLATT": the tag (group 2), a group 1 "Embedded Object", then the multi-line text's
// groups (point 10, direction 11, character height 40, the text in 3s and a 1). The DXF readers
// hand the record's pairs here, the DWG object layer its typed data groups (a point as its three
// ordinates 10, 20, 30); the attribute then takes the original's tag, text and point, so every
// save of a drawing gives the item of its 2018 one.
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/ovkbase.h"

namespace vx {

// The extension-dictionary entry that names the record.
inline constexpr std::string_view kMultilineAttributeEntry = "ACAD_MLATT";

struct MultilineOriginal {
  std::string tag, text;        // as the record stores them, not yet cleaned
  double x = 0, y = 0, z = 0;   // the multi-line text's point: its top left corner
  double height = 0;            // of its characters
  double dx = 1, dy = 0;        // its direction (group 11/21), or (1, 0)
};

// Takes a record's groups in their order and keeps what the original is made of.
class MultilineRecord {
 public:
  // `unit`: bytes per character of the record's texts, 1 (8-bit text) or 2 (UTF-16LE).
  explicit MultilineRecord(size_t unit = 1) : unit_(unit == 2 ? 2 : 1) {}

  // Whether a group of this code can still add to the original.
  bool wants(int code) const {
    switch (code) {
      case 1: case 2: return true;
      case 3: case 10: case 20: case 30: case 40: case 11: case 21: return embedded_;
      default: return false;
    }
  }

  // A text group; its value ends at its first zero character.
  void text(int code, std::string_view bytes) {
    bytes = up_to_zero(bytes);
    if (!embedded_) {
      if (code == 2) original_.tag.assign(bytes);
      else if (code == 1 && is_ascii(bytes, "Embedded Object")) embedded_ = true;
      return;
    }
    if (code != 1 && code != 3) return;
    // What a record keeps counts against the drawing's memory limit, like the readers' texts.
    (void)OvkLimitCharge(bytes.size());
    original_.text.append(bytes);
  }

  // A number group (each ordinate of a point on its own code).
  void real(int code, double value) {
    if (!embedded_) return;
    switch (code) {
      case 10: original_.x = value; break;
      case 20: original_.y = value; break;
      case 30: original_.z = value; break;
      case 11: original_.dx = value; break;
      case 21: original_.dy = value; break;
      case 40:
        // The first height is the characters'; later 40s belong to other groups of the text.
        if (!has_height_) original_.height = value, has_height_ = true;
        break;
      default: break;
    }
  }

  // A record gives an original once it has its tag and its embedded text.
  bool complete() const { return embedded_ && !original_.tag.empty(); }
  MultilineOriginal& original() { return original_; }

 private:
  std::string_view up_to_zero(std::string_view bytes) const {
    for (size_t i = 0; i + unit_ <= bytes.size(); i += unit_)
      if (bytes[i] == 0 && (unit_ == 1 || bytes[i + 1] == 0)) return bytes.substr(0, i);
    return bytes.substr(0, bytes.size() - bytes.size() % unit_);
  }
  bool is_ascii(std::string_view bytes, std::string_view ascii) const {
    if (bytes.size() != ascii.size() * unit_) return false;
    for (size_t i = 0; i < ascii.size(); ++i)
      if (bytes[i * unit_] != ascii[i] || (unit_ == 2 && bytes[i * 2 + 1] != 0)) return false;
    return true;
  }

  size_t unit_;
  bool embedded_ = false;  // the "Embedded Object" group was read
  bool has_height_ = false;
  MultilineOriginal original_;
};

// Where the one-line attribute of the 2018 format stands: one character height below the top of
// its multi-line text, across the text's direction.
struct SingleLinePoint {
  double x, y, z;
};
inline SingleLinePoint single_line_point(const MultilineOriginal& o) {
  double dx = o.dx, dy = o.dy;
  const double length = std::hypot(dx, dy);
  if (!(length > 1e-12) || !std::isfinite(length)) dx = 1, dy = 0;
  else dx /= length, dy /= length;
  // Up across the direction (dx, dy) is (-dy, dx).
  return {o.x + o.height * dy, o.y - o.height * dx, o.z};
}

}  // namespace vx
