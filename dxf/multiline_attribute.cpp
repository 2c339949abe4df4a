#include "dxf/multiline_attribute.h"

#include <cmath>

#include "common/ovkbase.h"

namespace vx::dxf {

void MultilineAttributes::begin_object(std::string_view type) {
  if (object_ == Object::record) end_record();
  object_ = type == "DICTIONARY" ? Object::dictionary : type == "XRECORD" ? Object::record : Object::none;
  handle_ = 0;
  next_is_mlatt_ = embedded_ = has_height_ = false;
  current_ = Original{};
}

bool MultilineAttributes::listens(int code) const {
  switch (object_) {
    case Object::dictionary:
      return code == 5 || code == 3 || code == 350 || code == 360;
    case Object::record:
      switch (code) {
        case 5: case 1: case 2: return true;
        case 3: case 10: case 20: case 30: case 40: case 11: case 21: return embedded_;
        default: return false;
      }
    case Object::none:
      return false;
  }
  return false;
}

void MultilineAttributes::on_pair(const Pair& pair) {
  const std::string_view v = pair.value.substr(0, pair.value.find('\0'));
  if (pair.code == 5) {
    handle_ = parse_handle(v);
    return;
  }
  if (object_ == Object::dictionary) {
    if (pair.code == 3) next_is_mlatt_ = v == "ACAD_MLATT";
    else if (next_is_mlatt_ && handle_ != 0) mlatt_of_dictionary_.emplace(handle_, parse_handle(v)), next_is_mlatt_ = false;
    return;
  }
  if (!embedded_) {
    if (pair.code == 2) current_.tag.assign(v);
    else if (pair.code == 1 && v == "Embedded Object") embedded_ = true;
    return;
  }
  switch (pair.code) {
    case 10: current_.point.x = pair.as_real(); break;
    case 20: current_.point.y = pair.as_real(); break;
    case 30: current_.point.z = pair.as_real(); break;
    case 11: current_.dx = pair.as_real(); break;
    case 21: current_.dy = pair.as_real(); break;
    case 40:
      // The first height is the characters'; later 40s belong to other groups of the text.
      if (!has_height_) current_.height = pair.as_real(), has_height_ = true;
      break;
    case 3: case 1:
      // What a record keeps counts against the drawing's memory limit, like the walk's texts.
      (void)OvkLimitCharge(v.size());
      current_.text.append(v);
      break;
    default: break;
  }
}

void MultilineAttributes::end_record() {
  if (!embedded_ || handle_ == 0 || current_.tag.empty()) return;
  (void)OvkLimitCharge(sizeof(Original) + current_.tag.size());
  originals_.emplace(handle_, std::move(current_));
}

std::vector<std::pair<uint32_t, const MultilineAttributes::Original*>> MultilineAttributes::matches() {
  if (object_ == Object::record) end_record();
  object_ = Object::none;
  std::vector<std::pair<uint32_t, const Original*>> out;
  for (const Noted& a : attributes_) {
    auto entry = mlatt_of_dictionary_.find(a.dictionary);
    if (entry == mlatt_of_dictionary_.end()) continue;
    auto original = originals_.find(entry->second);
    if (original != originals_.end()) out.push_back({a.text, &original->second});
  }
  attributes_.clear();
  return out;
}

Point MultilineAttributes::attribute_point(const Original& o) {
  double dx = o.dx, dy = o.dy;
  const double length = std::hypot(dx, dy);
  if (!(length > 1e-12) || !std::isfinite(length)) dx = 1, dy = 0;
  else dx /= length, dy /= length;
  // Up across the direction (dx, dy) is (-dy, dx).
  return {o.point.x + o.height * dy, o.point.y - o.height * dx, o.point.z};
}

}  // namespace vx::dxf
