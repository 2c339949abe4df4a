/*
 * Joins attributes to their multi-line originals. Each DICTIONARY maps its handle to the handle
 * after an entry named kMultilineAttributeEntry. Each XRECORD is filled through MultilineRecord
 * and kept by its handle. matches() follows a noted attribute's dictionary to its record. Call
 * begin_object() for every OBJECTS object, on_pair() for the listened codes, and matches() after
 * the section.
 */
#include "dxf/multiline_attribute.h"

#include "common/ovkbase.h"

namespace vx::dxf {

void MultilineAttributes::begin_object(std::string_view type) {
  // A record is stored only when the next object starts or matches() runs.
  if (object_ == Object::record) end_record();
  object_ = type == "DICTIONARY" ? Object::dictionary : type == "XRECORD" ? Object::record : Object::none;
  handle_ = 0;
  next_is_mlatt_ = false;
  current_ = MultilineRecord{};
}

bool MultilineAttributes::listens(int code) const {
  switch (object_) {
    case Object::dictionary:
      return code == 5 || code == 3 || code == 350 || code == 360;
    case Object::record:
      return code == 5 || current_.wants(code);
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
    if (pair.code == 3) next_is_mlatt_ = v == kMultilineAttributeEntry;
    else if (next_is_mlatt_ && handle_ != 0) mlatt_of_dictionary_.emplace(handle_, parse_handle(v)), next_is_mlatt_ = false;
    return;
  }
  switch (pair.code) {
    // These codes are read as reals; every other listened code passes its raw value.
    case 10: case 20: case 30: case 11: case 21: case 40: current_.real(pair.code, pair.as_real()); break;
    default: current_.text(pair.code, pair.value); break;
  }
}

void MultilineAttributes::end_record() {
  // Records left incomplete or without a handle are dropped.
  if (!current_.complete() || handle_ == 0) return;
  Original& original = current_.original();
  (void)OvkLimitCharge(sizeof(Original) + original.tag.size());
  originals_.emplace(handle_, std::move(original));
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
  // Cleared, so each noted attribute is matched at most once.
  attributes_.clear();
  return out;
}

Point MultilineAttributes::attribute_point(const Original& o) {
  const SingleLinePoint p = single_line_point(o);
  return {p.x, p.y, p.z};
}

}  // namespace vx::dxf
