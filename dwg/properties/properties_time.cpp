// Texts of the editing time and of the dates of the document properties.
#include <cstdio>

#include "dwg/properties/properties.h"

namespace vx::dwg {

namespace {

constexpr uint64_t kMsPerDay = 86400000;
constexpr uint64_t kMsPerHour = 3600000;
constexpr uint64_t kMsPerMinute = 60000;
constexpr uint32_t kJulianDay1900 = 2415021;  // 1 January 1900
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

void append(std::string& text, const char* format, long long a, const char* sa) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a, sa);
  text += buffer;
}

// Gregorian date `days` after 1 January 1900 (the proleptic civil calendar, counting from 0000-03-01).
void civil_from_days(uint64_t days, long long& year, int& month, int& day) {
  // Days from 0000-03-01 to 1900-01-01.
  const uint64_t z = days + 693901;
  const uint64_t era = z / 146097;
  const uint64_t doe = z - era * 146097;
  const uint64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const uint64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<long long>(yoe + era * 400) + (month <= 2 ? 1 : 0);
}

}  // namespace

std::string format_dwg_editing_time(uint32_t days, uint32_t milliseconds) {
  uint64_t d = days;
  uint64_t m = milliseconds;
  if (m > kMsPerDay) {
    m -= kMsPerDay;
    d += 1;
  }
  const long long hours = static_cast<long long>(m / kMsPerHour + 24 * d);
  const long long minutes = static_cast<long long>((m / kMsPerMinute) % 60);
  std::string text;
  if (hours != 0) append(text, "%lld %s ", hours, "hours");
  append(text, "%lld %s ", minutes, "minutes");
  return text;
}

std::string format_dwg_date(uint32_t julian_day, uint32_t milliseconds) {
  // The time is shown as the drawing stored it. Milliseconds of a whole day or more (only a
  // damaged field holds them) move on to the following days, so the clock never reads 24:00.
  const uint64_t j = uint64_t{julian_day} + milliseconds / kMsPerDay;
  const uint64_t m = milliseconds % kMsPerDay;
  const long long hours = static_cast<long long>(m / kMsPerHour);
  const long long minutes = static_cast<long long>((m / kMsPerMinute) % 60);
  const long long seconds = static_cast<long long>((m / 1000) % 60);
  char buffer[160];
  std::string text;
  if (j >= kJulianDay1900) {
    long long year = 0;
    int month = 0;
    int day = 0;
    civil_from_days(j - kJulianDay1900, year, month, day);
    std::snprintf(buffer, sizeof buffer, "%lld%s%i%s%i ", year, "-", month, "-", day);
    text += buffer;
    std::snprintf(buffer, sizeof buffer, "%lld%s%lld%s%lld ", hours, ":", minutes, ":", seconds);
    text += buffer;
    return text;
  }
  // Before 1900 the value is a span of time: months of a non-leap year, days, then the time.
  uint64_t rest = j;
  long long months = static_cast<long long>(rest / 365) * 12;
  rest %= 365;
  for (int i = 0; i < 12 && rest >= static_cast<uint64_t>(kMonthDays[i]); ++i) {
    rest -= kMonthDays[i];
    ++months;
  }
  const long long days = static_cast<long long>(rest);
  if (months != 0) {
    append(text, "%lld %s ", months, "months");
    append(text, "%lld %s ", days, "days");
  } else if (days != 0) {
    append(text, "%lld %s ", days, "days");
  }
  if (months != 0 || days != 0 || hours != 0) {
    append(text, "%lld %s ", hours, "hours");
    append(text, "%lld %s ", minutes, "minutes");
  } else if (minutes != 0) {
    append(text, "%lld %s ", minutes, "minutes");
  }
  append(text, "%lld %s ", seconds, "seconds");
  return text;
}

}  // namespace vx::dwg
