/*
 * Reads the document properties of a DXF drawing from its group pairs into a PropertyRecord.
 * PropertyWalker receives pairs one at a time through on_pair and tracks which section it is in.
 * In HEADER it remembers the variable that the last group 9 named, so that the next group 40 or
 * group 1 fills the matching field. Dates arrive as day numbers: format_date turns them into text,
 * and store_date chooses between the universal and the local copy. Every text goes through
 * convert_value and the shared TextChannel into the target charset. With xrecord_properties the
 * walk goes on into OBJECTS and stops at the object after the first confirmed XRECORD; without it,
 * the first ENDSEC finishes the walk.
 */
#include "dxf/properties.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "dxf/text_channel.h"

namespace vx::dxf {
namespace {

// Day numbers are counted from this base, so day 1 is the first day that date_from_days can
// produce.
constexpr double kBaseDay = 2415019;
// Longest raw value kept for a property text or a custom property name; longer values are cut
// before conversion.
constexpr size_t kValueMax = 255;

struct Date {
  int year, month, day;
};

// Splits a day count of at least 1 into a date, working in four-year blocks of 1461 days (366 + 3
// × 365). The first year of each block counts as the leap year. Example: d = 1 gives cycles 0, r
// 1, so 1900/01/01.
Date date_from_days(int64_t d) {
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int64_t cycles = d / 1461;
  int64_t r = d % 1461;
  // A remainder of 0 is the last day of the previous block. Example: d = 1461 becomes cycles 0 and
  // r 1461, and after 366 + 2 × 365 days are taken away, r 365 lands on 1903/12/31.
  if (r == 0) {
    r = 1461;
    --cycles;
  }
  int year_in_cycle = 0;
  bool leap = true;
  if (r > 366) {
    r -= 366;
    leap = false;
    year_in_cycle = 1;
    while (r > 365) {
      r -= 365;
      ++year_in_cycle;
    }
  }
  int month = 0;
  // Stops at December, so whatever remains of r after November is the day in December.
  while (month < 11) {
    int length = kMonthDays[month] + (month == 1 && leap ? 1 : 0);
    if (r <= length) break;
    r -= length;
    ++month;
  }
  return {static_cast<int>(1900 + 4 * cycles + year_in_cycle), month + 1, static_cast<int>(r)};
}

}  // namespace

std::string format_date(double v, uint16_t language) {
  // Values before base + 1 or above 1e8, NaN and infinities give an empty string; store_date and
  // store_ascii then keep the field as it was.
  if (!std::isfinite(v) || v < kBaseDay + 1 || v > 1e8) return {};
  double x = v - kBaseDay;
  // The whole part is the day and the fraction is the time of day. Example: base + 1.5 gives days
  // 1, f 0.5, so "01/01/1900 12:00:00" in the western form.
  int64_t days = static_cast<int64_t>(x);
  double f = x - static_cast<double>(days);
  if (f < 0) f += 1;
  if (days < 1) return {};
  Date date = date_from_days(days);
  int hours = static_cast<int>(std::floor(24 * f));
  double m = (24 * f - hours) * 60;
  int minutes = static_cast<int>(std::floor(m));
  // Seconds are rounded to the nearest whole second, so 59.6 s becomes 60. The next two lines
  // carry that into minutes and then hours.
  int seconds = static_cast<int>(std::floor((m - std::floor(m)) * 60 + 0.5));
  if (seconds >= 60) seconds -= 60, ++minutes;
  if (minutes >= 60) minutes -= 60, ++hours;
  if (hours >= 24) hours = 0;
  char text[64];
  // OVK_LANG_WESTERN writes month/day/year; every other language writes year/month/day.
  if (language == OVK_LANG_WESTERN)
    std::snprintf(text, sizeof text, "%02i/%02i/%04i %02i:%02i:%02i", date.month, date.day, date.year, hours, minutes, seconds);
  else
    std::snprintf(text, sizeof text, "%04i/%02i/%02i %02i:%02i:%02i", date.year, date.month, date.day, hours, minutes, seconds);
  return text;
}

std::string format_editing_time(double v, bool in_hours) {
  if (!std::isfinite(v) || v < 0 || v > 1e8) return {};
  double d = std::floor(v);
  double h = (v - d) * 24;
  double m = (h - std::floor(h)) * 60;
  double s = (m - std::floor(m)) * 60;
  int di = static_cast<int>(d), hi = static_cast<int>(std::floor(h)), mi = static_cast<int>(std::floor(m)),
      si = static_cast<int>(std::floor(s));
  char text[128];
  if (in_hours) {
    // In hours mode the days are folded into the hour count and seconds are never shown.
    long long total = static_cast<long long>(d) * 24 + hi;
    if (total < 1) std::snprintf(text, sizeof text, "%i %s", mi, "minutes");
    else std::snprintf(text, sizeof text, "%lli %s%i %s", total, "hours,", mi, "minutes");
  } else if (di >= 1) {
    std::snprintf(text, sizeof text, "%i %s %i %s %i %s %i %s", di, "days", hi, "hours", mi, "minutes", si, "seconds");
  } else if (hi >= 1) {
    std::snprintf(text, sizeof text, "%i %s %i %s %i %s", hi, "hours", mi, "minutes", si, "seconds");
  } else if (mi >= 1) {
    std::snprintf(text, sizeof text, "%i %s %i %s", mi, "minutes", si, "seconds");
  } else {
    std::snprintf(text, sizeof text, "%i %s", si, "seconds");
  }
  return text;
}

// Tells, per section, which group codes on_pair acts on. In OBJECTS it lists the XRECORD codes
// only when the variant reads properties from there.
bool PropertyWalker::recognises(int code) const {
  switch (section_) {
    case Section::none:
      // Group 2 matters only right after a "0 SECTION", where it names the section.
      return code == 0 || (code == 2 && section_opened_);
    case Section::header:
      // Group 1 texts (title, author and the like) are read only under the newer rules.
      return code == 0 || code == 9 || code == 40 || (code == 1 && v_.newer_rules);
    case Section::objects:
      if (!v_.xrecord_properties) return code == 0;
      switch (code) {
        case 0: case 1: case 2: case 3: case 4: case 6: case 7: case 8: case 9: case 100: case 280: return true;
        default: return code >= 300 && code <= 309;
      }
    default:
      return code == 0;
  }
}

int PropertyWalker::convert_value(std::string_view value, std::string& out) {
  // A value ends at its first NUL; it is then cut to 255 bytes before "^M"/"^J" are replaced, so a
  // pair split by that cut stays as it is.
  value = value.substr(0, value.find('\0'));
  std::string text(value.substr(0, kValueMax));
  if (v_.newer_rules) {
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
      // Example: "A^JB" becomes "A", line feed, "B"; a "^" that is not followed by M or J is kept.
      if (text[i] == '^' && i + 1 < text.size() && (text[i + 1] == 'M' || text[i + 1] == 'J')) {
        lines.push_back(text[i + 1] == 'M' ? '\r' : '\n');
        ++i;
      } else {
        lines.push_back(text[i]);
      }
    }
    text.swap(lines);
  }
  // Any nonzero result from the channel becomes OVK_ERR_OTHER, and `out` is then not used by the
  // callers.
  return channel_.convert(text, SourceForm::drawing, out) != 0 ? OVK_ERR_OTHER : OVK_OK;
}

// On a conversion failure the field is left untouched. Otherwise the field is zero-filled and
// takes at most size − 1 bytes, so it always ends with a NUL; size must be at least 1.
int PropertyWalker::store_text(std::string_view value, char* field, size_t size) {
  if (convert_value(value, converted_) != OVK_OK) return OVK_ERR_OTHER;
  size_t n = std::min(converted_.size(), size - 1);
  std::memset(field, 0, size);
  std::memcpy(field, converted_.data(), n);
  return OVK_OK;
}

// The name and the value need separate buffers because both are passed to the slots together. A
// name that is empty after its first NUL is skipped without error; this covers the unused "="
// entries of the XRECORD.
int PropertyWalker::add_custom(std::string_view name, std::string_view value) {
  name = name.substr(0, name.find('\0'));
  if (name.empty()) return OVK_OK;
  if (convert_value(name, converted_name_) != OVK_OK || convert_value(value, converted_) != OVK_OK)
    return OVK_ERR_OTHER;
  CustomPropertySlots(record_).add(converted_name_, converted_, utf8_target_);
  return OVK_OK;
}

void PropertyWalker::store_ascii(const std::string& text, char* field, size_t size) {
  // Dates and times are plain ASCII, converted like every other property text.
  if (text.empty()) return;
  (void)store_text(text, field, size);
}

// The universal time, which a DWG drawing of the 2000 format and later stores as its only time;
// the local time where the drawing has no universal one, or one that cannot be the same moment
// (time zones lie within 14 hours of universal time; some writers leave a template's universal
// time unchanged).
void PropertyWalker::store_date(const DateVariables& date, char* field, size_t size) {
  // 14 hours and 1 minute, in days (841 / 1440 ≈ 0.584).
  constexpr double kMaxZoneOffsetDays = (14 * 60 + 1) / 1440.0;
  // Example: universal 2450000.0 and local 2450000.25 (6 hours apart) keep the universal time; a
  // full day apart falls back to the local one.
  const bool universal_fits =
      date.universal && (!date.local || std::fabs(*date.universal - *date.local) <= kMaxZoneOffsetDays);
  std::string text = universal_fits ? format_date(*date.universal, language_) : std::string();
  // Also used when the universal value formats as empty, for example when it lies before the base
  // day.
  if (text.empty() && date.local) text = format_date(*date.local, language_);
  store_ascii(text, field, size);
}

int PropertyWalker::on_pair(const Pair& pair) {
  std::string_view v = pair.value;
  // ENDSEC closes any section and forgets a pending variable. Without XRECORD properties the walk
  // ends here, which is normally at the end of HEADER.
  if (pair.code == 0 && v == "ENDSEC" && section_ != Section::none) {
    section_ = Section::none;
    mark_ = Mark::none;
    // finished() then reports true, and no later section is read.
    if (!v_.xrecord_properties) keep_reading_ = false;
    return OVK_OK;
  }
  switch (section_) {
    case Section::none:
      if (pair.code == 0) {
        // A section's name is taken only from the group 2 that directly follows "0 SECTION".
        if (v == "SECTION") section_opened_ = true;
        else if (v == "EOF") end_of_file_ = true;
      } else if (pair.code == 2 && section_opened_) {
        section_opened_ = false;
        if (v == "HEADER") section_ = Section::header;
        else if (v == "CLASSES") section_ = Section::classes;
        else if (v == "TABLES") section_ = Section::tables;
        else if (v == "BLOCKS") section_ = Section::blocks;
        else if (v == "ENTITIES") section_ = Section::entities;
        else if (v == "OBJECTS") section_ = Section::objects;
      }
      return OVK_OK;
    case Section::header:
      if (pair.code == 9) {
        // Each group 9 starts afresh, so a value group under a variable that is not tracked is
        // ignored.
        mark_ = Mark::none;
        // A tag names only the "$CUSTOMPROPERTY" right after it.
        if (v != "$CUSTOMPROPERTY") custom_tag_.clear();
        // The variable names are compared whole; a name of another variable leaves mark_ at none.
        if (v == "$TDCREATE") mark_ = Mark::created;
        else if (v == "$TDUCREATE") mark_ = Mark::created_universal;
        else if (v == "$TDUPDATE") mark_ = Mark::updated;
        else if (v == "$TDUUPDATE") mark_ = Mark::updated_universal;
        else if (v == "$TDINDWG") mark_ = Mark::editing;
        else if (v_.newer_rules) {
          if (v == "$TITLE") mark_ = Mark::title;
          else if (v == "$AUTHOR") mark_ = Mark::author;
          else if (v == "$KEYWORDS") mark_ = Mark::keywords;
          else if (v == "$SUBJECT") mark_ = Mark::subject;
          else if (v == "$COMMENTS") mark_ = Mark::comments;
          else if (v == "$CUSTOMPROPERTYTAG") mark_ = Mark::custom_tag;
          else if (v == "$CUSTOMPROPERTY") mark_ = Mark::custom_value;
        }
      } else if (pair.code == 40) {
        // The mark is copied first because mark_ is cleared before the field is chosen.
        const Mark m = mark_;
        const double value = pair.as_real();
        switch (m) {
          case Mark::created: created_.local = value; break;
          case Mark::created_universal: created_.universal = value; break;
          case Mark::updated: updated_.local = value; break;
          case Mark::updated_universal: updated_.universal = value; break;
          case Mark::editing: break;
          // A real under a text variable is ignored and keeps the mark, so that variable's group 1
          // is still taken.
          default: return OVK_OK;
        }
        mark_ = Mark::none;
        // Each half of a local/universal pair rewrites the field with everything known so far.
        // Whichever of the two comes second, the final text therefore reflects both.
        if (m == Mark::created || m == Mark::created_universal)
          store_date(created_, record_.created, sizeof record_.created);
        else if (m == Mark::updated || m == Mark::updated_universal)
          store_date(updated_, record_.texts_15444[OVK_PROP_UPDATED_INDEX], 256);
        else
          store_ascii(format_editing_time(value, v_.hours_editing_time), record_.editing_time, sizeof record_.editing_time);
      } else if (pair.code == 1 && v_.newer_rules) {
        Mark m = mark_;
        // Only a text variable selects a field; the custom tag and the custom value are handled
        // below.
        char* field = m == Mark::title      ? record_.title
                      : m == Mark::author   ? record_.author
                      : m == Mark::keywords ? record_.keywords
                      : m == Mark::subject  ? record_.subject
                      : m == Mark::comments ? record_.comments
                                            : nullptr;
        if (field != nullptr) {
          mark_ = Mark::none;
          return store_text(v, field, 1028);
        }
        if (m == Mark::custom_tag) {
          mark_ = Mark::none;
          // The name is kept raw and converted only when its value arrives, in add_custom.
          custom_tag_.assign(v.substr(0, kValueMax));  // all that a name keeps
        } else if (m == Mark::custom_value) {
          mark_ = Mark::none;
          // The tag is cleared after use, so a second "$CUSTOMPROPERTY" without a new tag has an
          // empty name and is skipped.
          const int rc = add_custom(custom_tag_, v);
          custom_tag_.clear();
          return rc;
        }
      }
      return OVK_OK;
    case Section::objects:
      if (!v_.xrecord_properties) return OVK_OK;
      if (pair.code == 0) {
        // The object after the first confirmed XRECORD ends the walk, so only that one XRECORD
        // supplies properties.
        if (xrecord_confirmed_) {
          keep_reading_ = false;
          return OVK_OK;
        }
        // Decided again at every object, so a subclass marker counts only inside an XRECORD.
        is_xrecord_ = v == "XRECORD";
      } else if (pair.code == 100) {
        if (is_xrecord_ && v == "AcDbXrecord") xrecord_confirmed_ = true;
      } else if (xrecord_confirmed_) {
        switch (pair.code) {
          // Group codes 2 to 9 of the XRECORD map to fixed fields.
          case 2: return store_text(v, record_.title, 1028);
          case 3: return store_text(v, record_.subject, 1028);
          case 4: return store_text(v, record_.author, 1028);
          case 6: return store_text(v, record_.comments, 1028);
          case 7: return store_text(v, record_.keywords, 1028);
          case 8: return store_text(v, record_.last_saved_by, 1028);
          case 9: return store_text(v, record_.revision, sizeof record_.revision);
          default: {
            // Codes 300 to 309: custom properties as "name=value"; "=" marks an unused one. The
            // byte '=' is never part of a longer character in the drawing's pages.
            const size_t equals = v.find('=');
            // Groups 1 and 280 are also recognised but end here unused. Example: "Phase=2" adds
            // the name "Phase" with the value "2"; a value without "=" is ignored.
            if (pair.code >= 300 && equals != std::string_view::npos)
              return add_custom(v.substr(0, equals), v.substr(equals + 1));
            return OVK_OK;
          }
        }
      }
      return OVK_OK;
    default:
      return OVK_OK;
  }
}

}  // namespace vx::dxf
