#pragma once
// Document properties as "name: value" lines or as JSON.
#include <string>
#include <utility>
#include <vector>

#include "common/contract.h"

namespace vx::cli {

// The named fields of a property record, in print order, with their texts (bounded by the field).
std::vector<std::pair<const char*, std::string>> PropertyFields(const PropertyRecord& record);

// "file: PATH" then one "name: value" line per field; line breaks inside values appear as \n.
std::string PropertyLines(const std::string& path, const PropertyRecord& record);
// One JSON object: {"file": PATH, "title": ..., ...}; invalid UTF-8 becomes U+FFFD.
std::string PropertyJson(const std::string& path, const PropertyRecord& record);
std::string JsonString(const std::string& text);

}  // namespace vx::cli
