#pragma once
// Document properties in one field set for DWG and DXF drawings: title, subject, author,
// keywords, comments, last saved by, revision, created, modified, editing time (dates in ISO
// 8601, the editing time as an ISO 8601 duration) and custom properties. The one place that turns
// the engine's PropertyRecord into those fields: the C++ interface (vx::properties), the console
// program's property lines and JSON and the Python package all read them from here.
// Header-only, like vellumex.hpp.
#include <time.h>

#include <cstddef>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/contract.h"
#include "common/property_slots.h"

namespace vx {

struct DocumentProperties {
  std::string title, subject, author, keywords, comments, last_saved_by, revision;
  std::string created;       // "2022-02-21T11:23:03", "" when unknown
  std::string modified;      // as created
  std::string editing_time;  // "PT9H39M", "" when unknown
  std::vector<std::pair<std::string, std::string>> custom;  // name, value, in the drawing's order

  // The fields in print order under their JSON names ("title", ..., "editing_time"), without custom.
  std::vector<std::pair<const char*, const std::string*>> fields() const {
    return {{"title", &title},
            {"subject", &subject},
            {"author", &author},
            {"keywords", &keywords},
            {"comments", &comments},
            {"last_saved_by", &last_saved_by},
            {"revision", &revision},
            {"created", &created},
            {"modified", &modified},
            {"editing_time", &editing_time}};
  }
  // True for the fields that are null in JSON (None in Python) when the drawing lacks them.
  static bool is_date(const char* name) {
    return std::strcmp(name, "created") == 0 || std::strcmp(name, "modified") == 0 ||
           std::strcmp(name, "editing_time") == 0;
  }
};

namespace detail {

// The numbers of a text, each with the word after it, in order.
struct NumberWord {
  long long number;
  std::string word;
};
inline std::vector<NumberWord> numbers_and_words(const std::string& text) {
  std::vector<NumberWord> out;
  std::size_t i = 0;
  auto digit = [&](std::size_t at) { return text[at] >= '0' && text[at] <= '9'; };
  auto letter = [&](std::size_t at) {
    return (text[at] >= 'a' && text[at] <= 'z') || (text[at] >= 'A' && text[at] <= 'Z');
  };
  while (i < text.size()) {
    if (!digit(i)) {
      ++i;
      continue;
    }
    long long n = 0;
    std::size_t digits = 0;
    while (i < text.size() && digit(i) && digits < 12) n = n * 10 + (text[i++] - '0'), ++digits;
    while (i < text.size() && (text[i] == ' ' || text[i] == ',')) ++i;
    std::string word;
    while (i < text.size() && letter(i)) word += text[i++];
    out.push_back({n, word});
  }
  return out;
}

template <std::size_t N>
std::string field_text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace detail

// The ISO 8601 form of a shown date: "02/21/2022 11:23:03" and "2022/02/21 11:23:03" (DXF) as
// "2022-02-21T11:23:03"; "2022-2-21 10:23:3" (DWG) as "2022-02-21T10:23:03". "" for anything else.
inline std::string iso_date(const std::string& shown) {
  const std::vector<detail::NumberWord> t = detail::numbers_and_words(shown);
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

// "9 hours 39 minutes", "9 hours,39 minutes", "1 days 2 hours 3 minutes 4 seconds" as "PT9H39M",
// "P1DT2H3M4S"; "" for anything else.
inline std::string iso_duration(const std::string& shown) {
  long long days = 0, hours = 0, minutes = 0, seconds = 0;
  const std::vector<detail::NumberWord> t = detail::numbers_and_words(shown);
  if (t.empty()) return "";
  for (const detail::NumberWord& k : t) {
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

// The fields of a property record, whichever reader filled it (bounded by each field's size).
inline DocumentProperties unified_properties(const PropertyRecord& r) {
  using detail::field_text;
  // DWG drawings keep "last saved by" in the summary's sixth text (the record's manager field), or
  // in the 2000 format in text_11304; DXF drawings in their own field. DXF has only the update
  // date where DWG has the modification date.
  DocumentProperties p;
  p.last_saved_by = field_text(r.last_saved_by);
  if (p.last_saved_by.empty()) p.last_saved_by = field_text(r.manager);
  if (p.last_saved_by.empty()) p.last_saved_by = field_text(r.text_11304);
  std::string modified = field_text(r.texts_15444[OVK_PROP_MODIFIED_INDEX]);
  if (modified.empty()) modified = field_text(r.texts_15444[OVK_PROP_UPDATED_INDEX]);
  p.title = field_text(r.title);
  p.subject = field_text(r.subject);
  p.author = field_text(r.author);
  p.keywords = field_text(r.keywords);
  p.comments = field_text(r.comments);
  p.revision = field_text(r.revision);
  p.created = iso_date(field_text(r.created));
  p.modified = iso_date(modified);
  p.editing_time = iso_duration(field_text(r.editing_time));
  for_each_custom_property(r, [&](std::string_view name, std::string_view value) {
    p.custom.emplace_back(std::string(name), std::string(value));
  });
  return p;
}

}  // namespace vx
