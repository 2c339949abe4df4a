#include "app/cli/properties_output.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/run/text_compare.h"
#include "common/property_slots.h"

namespace vx::cli {

namespace {
template <std::size_t N>
std::string Field(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// The numbers of a text and the words after them, in order.
struct Token {
  long long number;
  std::string word;
};
std::vector<Token> NumbersAndWords(const std::string& text) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    long long n = 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 12) n = n * 10 + (text[i++] - '0'), ++digits;
    while (i < text.size() && (text[i] == ' ' || text[i] == ',')) ++i;
    std::string word;
    while (i < text.size() && ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z'))) word += text[i++];
    out.push_back({n, word});
  }
  return out;
}
}  // namespace

std::string IsoDate(const std::string& shown) {
  const std::vector<Token> t = NumbersAndWords(shown);
  if (t.size() != 6) return "";
  long long year, month, day;
  const bool dwg = shown.find('-') != std::string::npos;
  if (!dwg && t[0].number <= 12) {
    month = t[0].number, day = t[1].number, year = t[2].number;  // 02/21/2022 (DXF)
  } else {
    year = t[0].number, month = t[1].number, day = t[2].number;  // 2022-2-21 (DWG), 2022/02/21 (DXF)
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1 || year > 9999 || t[3].number > 24 ||
      t[4].number > 59 || t[5].number > 60)
    return "";
  std::tm when{};
  when.tm_year = static_cast<int>(year - 1900);
  when.tm_mon = static_cast<int>(month - 1);
  when.tm_mday = static_cast<int>(day);
  when.tm_hour = static_cast<int>(t[3].number);
  when.tm_min = static_cast<int>(t[4].number);
  when.tm_sec = static_cast<int>(t[5].number);
  const std::time_t seconds = timegm(&when);  // normalised: 24:00:00 is midnight of the next day
  if (gmtime_r(&seconds, &when) == nullptr) return "";
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &when);
  return buffer;
}

std::string IsoDuration(const std::string& shown) {
  long long days = 0, hours = 0, minutes = 0, seconds = 0;
  const std::vector<Token> t = NumbersAndWords(shown);
  if (t.empty()) return "";
  for (const Token& k : t) {
    if (k.word.rfind("day", 0) == 0) days = k.number;
    else if (k.word.rfind("hour", 0) == 0) hours = k.number;
    else if (k.word.rfind("minute", 0) == 0) minutes = k.number;
    else if (k.word.rfind("second", 0) == 0) seconds = k.number;
    else return "";
  }
  std::string out = "P";
  if (days != 0) out += std::to_string(days) + "D";
  out += "T";
  if (hours != 0) out += std::to_string(hours) + "H";
  if (minutes != 0) out += std::to_string(minutes) + "M";
  if (seconds != 0 || out == "PT") out += std::to_string(seconds) + "S";
  if (out.back() == 'T') out.pop_back();
  return out;
}

DocumentProperties UnifiedProperties(const PropertyRecord& r) {
  // DWG drawings keep "last saved by" in the summary's sixth text (the record's manager field), or
  // in the 2000 format in text_11304; DXF drawings in their own field. DXF has only the update
  // date where DWG has the modification date.
  std::string last_saved_by = Field(r.last_saved_by);
  if (last_saved_by.empty()) last_saved_by = Field(r.manager);
  if (last_saved_by.empty()) last_saved_by = Field(r.text_11304);
  std::string modified = Field(r.texts_15444[OVK_PROP_MODIFIED_INDEX]);
  if (modified.empty()) modified = Field(r.texts_15444[OVK_PROP_UPDATED_INDEX]);
  DocumentProperties p;
  p.fields = {
      {"title", Field(r.title)},
      {"subject", Field(r.subject)},
      {"author", Field(r.author)},
      {"keywords", Field(r.keywords)},
      {"comments", Field(r.comments)},
      {"last_saved_by", last_saved_by},
      {"revision", Field(r.revision)},
      {"created", IsoDate(Field(r.created))},
      {"modified", IsoDate(modified)},
      {"editing_time", IsoDuration(Field(r.editing_time))},
  };
  for_each_custom_property(r, [&](std::string_view name, std::string_view value) {
    p.custom.emplace_back(std::string(name), std::string(value));
  });
  return p;
}

std::string PropertyLines(const std::string& path, const PropertyRecord& record) {
  auto append_shown = [](std::string& out, std::string_view value) {
    for (char c : value) {
      if (c == '\n') out += "\\n";
      else if (c == '\r') out += "\\r";
      else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') out += ' ';
      else out += c;
    }
  };
  const DocumentProperties p = UnifiedProperties(record);
  std::string out = "file: " + path + "\n";
  for (const auto& [name, value] : p.fields) {
    out += name;
    out += ": ";
    append_shown(out, value);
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
  // Through UTF-16 and back, so that invalid bytes become U+FFFD and the result is valid UTF-8.
  const std::string clean = app::FromUtf16(app::ToUtf16(text));
  std::string out = "\"";
  out.reserve(clean.size() + 2);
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

std::string PropertiesJson(const PropertyRecord& record) {
  const DocumentProperties p = UnifiedProperties(record);
  std::string out = "{";
  bool first = true;
  for (const auto& [name, value] : p.fields) {
    if (!first) out += ", ";
    first = false;
    out += '"';
    out += name;
    out += "\": ";
    const bool date = std::strcmp(name, "created") == 0 || std::strcmp(name, "modified") == 0 ||
                      std::strcmp(name, "editing_time") == 0;
    out += date && value.empty() ? std::string("null") : JsonString(value);
  }
  out += ", \"custom\": {";
  for (size_t i = 0; i < p.custom.size(); ++i)
    out += (i ? ", " : "") + JsonString(p.custom[i].first) + ": " + JsonString(p.custom[i].second);
  return out + "}}";
}

}  // namespace vx::cli
