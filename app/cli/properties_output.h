#pragma once
// Document properties in their one field set (engine/document_properties.hpp) as "name: value"
// lines and as JSON.
#include <string>

#include "common/contract.h"

namespace vx::cli {

// "file: PATH" then one "name: value" line per field; line breaks inside values appear as \n.
std::string PropertyLines(const std::string& path, const PropertyRecord& record);
// The JSON object of the unified fields (dates null when unknown, custom properties an object).
std::string PropertiesJson(const PropertyRecord& record);
// A JSON string; invalid UTF-8 becomes U+FFFD.
std::string JsonString(const std::string& text);

}  // namespace vx::cli
