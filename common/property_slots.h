#pragma once
// The revision number and the custom properties of a PropertyRecord (C++ only): how the readers
// store them and how callers read them back. The slots are described in contract.h.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "contract.h"

namespace vx {

inline constexpr size_t kCustomPropertyCapacity = OVK_PROP_CUSTOM_SLOTS / 2;
inline constexpr size_t kCustomPropertySlotSize = sizeof(PropertyRecord::texts_15444[0]);

// "UTF-8" in any of the spellings iconv accepts for it.
inline bool is_utf8_charset(const char* name, size_t size) {
  const std::string_view n(name, strnlen(name, size));
  if (n.size() != 5 && n.size() != 4) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  std::string_view want = n.size() == 5 ? "utf-8" : "utf8";
  for (size_t i = 0; i < n.size(); ++i)
    if (lower(n[i]) != want[i]) return false;
  return true;
}

// Copies converted text into a record field, NUL-terminated: at most size - 1 bytes, and a UTF-8
// text is cut before a character, never inside one.
inline void put_property_text(std::string_view text, char* field, size_t size, bool utf8) {
  std::memset(field, 0, size);
  size_t n = text.size() < size ? text.size() : size - 1;
  if (utf8 && n < text.size()) {
    for (int back = 0; back < 3 && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80; ++back) --n;
  }
  std::memcpy(field, text.data(), n);
}

// The slots of the index-th custom property (index < kCustomPropertyCapacity).
template <typename Record>
auto custom_name_slot(Record& record, size_t index) -> decltype(record.texts_15444[0]) {
  return record.texts_15444[OVK_PROP_CUSTOM_FIRST_INDEX + 2 * index];
}
template <typename Record>
auto custom_value_slot(Record& record, size_t index) -> decltype(record.texts_15444[0]) {
  return record.texts_15444[OVK_PROP_CUSTOM_FIRST_INDEX + 2 * index + 1];
}

// The custom properties of a record, name and value in consecutive slots.
class CustomPropertySlots {
 public:
  explicit CustomPropertySlots(PropertyRecord& record) : record_(record) {
    while (count_ < kCustomPropertyCapacity && custom_name_slot(record_, count_)[0] != '\0') ++count_;
  }

  // Stores a pair after those already there. A pair without a name, a name already stored and any
  // pair beyond the capacity are left out (false).
  bool add(std::string_view name, std::string_view value, bool utf8) {
    if (name.empty() || name[0] == '\0' || count_ == kCustomPropertyCapacity) return false;
    char fitted[kCustomPropertySlotSize];
    put_property_text(name, fitted, sizeof fitted, utf8);
    for (size_t i = 0; i < count_; ++i)
      if (std::strncmp(custom_name_slot(record_, i), fitted, kCustomPropertySlotSize) == 0) return false;
    std::memcpy(custom_name_slot(record_, count_), fitted, sizeof fitted);
    put_property_text(value, custom_value_slot(record_, count_), kCustomPropertySlotSize, utf8);
    ++count_;
    return true;
  }

  size_t size() const { return count_; }

 private:
  PropertyRecord& record_;
  size_t count_ = 0;
};

// Calls f(name, value) for each custom property of a record, in order.
template <typename F>
void for_each_custom_property(const PropertyRecord& record, F&& f) {
  for (size_t i = 0; i < kCustomPropertyCapacity; ++i) {
    const char* name = custom_name_slot(record, i);
    const char* value = custom_value_slot(record, i);
    const size_t name_size = strnlen(name, kCustomPropertySlotSize);
    if (name_size == 0) break;
    f(std::string_view(name, name_size), std::string_view(value, strnlen(value, kCustomPropertySlotSize)));
  }
}

}  // namespace vx
