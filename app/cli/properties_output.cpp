/*
 * Formats a PropertyRecord after unified_properties has mapped it to one field set. PropertyLines
 * gives readable "name: value" lines with control characters shown or blanked, and PropertiesJson
 * gives one JSON object; both follow the order of fields() and then the custom pairs. JsonString
 * wraps AppendJsonString for this file and for the manifest.
 */
#include "app/cli/properties_output.h"

#include <string_view>

#include "app/cli/json_text.h"
#include "engine/document_properties.hpp"

namespace vx::cli {

std::string PropertyLines(const std::string& path, const PropertyRecord& record) {
  // CR and LF become two-character escapes, so each value stays on one line. Other control bytes
  // except tab become a space, and bytes above 0x7F pass unchanged.
  auto append_shown = [](std::string& out, std::string_view value) {
    for (char c : value) {
      if (c == '\n') out += "\\n";
      else if (c == '\r') out += "\\r";
      else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') out += ' ';
      else out += c;
    }
  };
  const DocumentProperties p = unified_properties(record);
  std::string out = "file: " + path + "\n";
  for (const auto& [name, value] : p.fields()) {
    out += name;
    out += ": ";
    append_shown(out, *value);
    out += '\n';
  }
  for (const auto& [name, value] : p.custom) {
    out += "custom: ";
    append_shown(out, name);
    out += " = ";
    append_shown(out, value);
    out += '\n';
  }
  return out;
}

std::string JsonString(const std::string& text) {
  std::string out;
  // Two extra bytes of room for the quotes.
  out.reserve(text.size() + 2);
  AppendJsonString(out, text);
  return out;
}

std::string PropertiesJson(const PropertyRecord& record) {
  const DocumentProperties p = unified_properties(record);
  std::string out = "{";
  bool first = true;
  for (const auto& [name, value] : p.fields()) {
    if (!first) out += ", ";
    first = false;
    out += '"';
    out += name;
    out += "\": ";
    // Only an empty date field becomes null; other empty fields stay "".
    out += DocumentProperties::is_date(name) && value->empty() ? std::string("null") : JsonString(*value);
  }
  out += ", \"custom\": {";
  for (size_t i = 0; i < p.custom.size(); ++i)
    out += (i ? ", " : "") + JsonString(p.custom[i].first) + ": " + JsonString(p.custom[i].second);
  return out + "}}";
}

}  // namespace vx::cli
