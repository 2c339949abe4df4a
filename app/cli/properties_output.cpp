#include "app/cli/properties_output.h"

#include <cstdio>
#include <cstring>

#include "app/run/text_compare.h"

namespace vx::cli {

namespace {
template <std::size_t N>
std::string Field(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}
}  // namespace

std::vector<std::pair<const char*, std::string>> PropertyFields(const PropertyRecord& r) {
  return {
      {"title", Field(r.title)},
      {"subject", Field(r.subject)},
      {"author", Field(r.author)},
      {"keywords", Field(r.keywords)},
      {"comments", Field(r.comments)},
      {"manager", Field(r.manager)},
      {"company", Field(r.company)},
      {"category", Field(r.category)},
      {"last_saved_by", Field(r.last_saved_by)},
      {"created", Field(r.created)},
      {"modified", Field(r.texts_15444[OVK_PROP_MODIFIED_INDEX])},
      {"updated", Field(r.texts_15444[OVK_PROP_UPDATED_INDEX])},
      {"editing_time", Field(r.editing_time)},
  };
}

std::string PropertyLines(const std::string& path, const PropertyRecord& record) {
  std::string out = "file: " + path + "\n";
  for (const auto& [name, value] : PropertyFields(record)) {
    out += name;
    out += ": ";
    for (char c : value) {
      if (c == '\n') out += "\\n";
      else if (c == '\r') out += "\\r";
      else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') out += ' ';
      else out += c;
    }
    out += '\n';
  }
  return out;
}

std::string JsonString(const std::string& text) {
  // Through UTF-16 and back, so that invalid bytes become U+FFFD and the result is valid UTF-8.
  const std::string clean = app::FromUtf16(app::ToUtf16(text));
  std::string out = "\"";
  for (char c : clean) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned char>(c));
          out += buffer;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string PropertyJson(const std::string& path, const PropertyRecord& record) {
  std::string out = "{\"file\": " + JsonString(path);
  for (const auto& [name, value] : PropertyFields(record)) {
    out += ", \"";
    out += name;
    out += "\": " + JsonString(value);
  }
  return out + "}";
}

}  // namespace vx::cli
