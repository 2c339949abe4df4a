/*
 * Finds corpus drawings, reads their expected texts with a small JSON scanner, and scores reader
 * output against them. Judge::compare logs any formatting codes in the raw output first. It then
 * reduces the output and each expected text to letters and digits with normalise, and counts per
 * tier how many listed occurrences it finds. The counts pile up across drawings. finish must
 * follow the last compare inside a running googletest test, since it reports through EXPECT_* and
 * ADD_FAILURE.
 */
#include "tests/support/corpus_judge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace vx::test::corpus {

namespace fs = std::filesystem;

fs::path shared_dir() { return VX_SHARED_DIR; }

bool present() {
  // The error_code overload turns a missing folder into false rather than an exception.
  std::error_code ec;
  return fs::is_directory(shared_dir() / "corpus", ec);
}

std::string read_drawing(const std::string& relative) {
  std::ifstream f(shared_dir() / "corpus" / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<std::string> drawings_opening_with(std::string_view magic, std::string_view extension) {
  std::vector<std::string> found;
  const fs::path root = shared_dir() / "corpus";
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return found;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::follow_directory_symlink, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // ec holds the error of the last increment or of is_regular_file; either way the entry is
    // skipped.
    if (ec || !it->is_regular_file(ec)) continue;
    std::string ext = it->path().extension().string();
    // ".DWG" matches too, provided `extension` is passed in lowercase.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext != extension) continue;
    std::ifstream f(it->path(), std::ios::binary);
    std::string head(magic.size(), '\0');
    // A file shorter than `magic` fails the read and is skipped like one whose first bytes differ.
    if (!f.read(head.data(), static_cast<std::streamsize>(head.size())) || head != magic) continue;
    found.push_back(fs::relative(it->path(), root).string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

namespace {

// The lead byte sets the length (110xxxxx two, 1110xxxx three, 11110xxx four). Any other byte
// above 0x7F becomes a code point of its own value, and continuation bytes are not checked.
// Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    char32_t cp = n == 1 ? c : static_cast<char32_t>(c & (0x3F >> (n - 1)));
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(n);
  }
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// U+00B0 is dropped because it lies below 0xC0, while U+00D8 is kept.
bool is_letter_or_digit(char32_t c) {
  if ((c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return true;
  // Beyond ASCII: the letters of other scripts, without the sign, punctuation and symbol blocks.
  return c >= 0xC0 && c != 0xD7 && c != 0xF7 && !(c >= 0x2000 && c <= 0x2BFF) && !(c >= 0x3000 && c <= 0x303F) &&
         !(c >= 0xFF00 && c <= 0xFF0F) && c != 0xFFFD;
}

// One JSON string starting after its opening quote; `i` ends after the closing quote.
std::string json_string(const std::string& j, size_t& i) {
  std::string s;
  auto hex4 = [&](size_t at) -> char32_t {
    if (at + 4 > j.size()) return 0;
    return static_cast<char32_t>(std::stoul(j.substr(at, 4), nullptr, 16));
  };
  while (i < j.size() && j[i] != '"') {
    if (j[i] != '\\' || i + 1 >= j.size()) {
      s += j[i++];
      continue;
    }
    const char e = j[i + 1];
    i += 2;
    switch (e) {
      case 'n': s += '\n'; break;
      case 't': s += '\t'; break;
      case 'r': s += '\r'; break;
      case 'b': s += '\b'; break;
      case 'f': s += '\f'; break;
      case 'u': {
        char32_t cp = hex4(i);
        i += 4;
        if (cp >= 0xD800 && cp < 0xDC00 && i + 6 <= j.size() && j[i] == '\\' && j[i + 1] == 'u') {
          const char32_t low = hex4(i + 2);
          if (low >= 0xDC00 && low < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 6;
          }
        }
        append_utf8(s, cp);
        break;
      }
      default: s += e; break;
    }
  }
  ++i;
  return s;
}

}  // namespace

// After "%%", up to three digits, or one code letter or "%", are dropped together with the "%%".
// Example: "%%c50 mm" yields "50mm", and "%%1234" keeps only "4".
std::u32string normalise(std::string_view utf8) {
  const std::u32string in = decode_utf8(utf8);
  std::u32string out;
  for (size_t i = 0; i < in.size(); ++i) {
    const char32_t c = in[i];
    if (c == U'%' && i + 2 < in.size() && in[i + 1] == U'%') {
      size_t j = i + 2;
      if (in[j] >= U'0' && in[j] <= U'9') {
        while (j < in.size() && j < i + 5 && in[j] >= U'0' && in[j] <= U'9') ++j;
        i = j - 1;
        continue;
      }
      if (std::u32string_view(U"cdpouvCDPOUV%").find(in[j]) != std::u32string_view::npos) {
        i = j;
        continue;
      }
    }
    if (is_letter_or_digit(c)) out.push_back(c);
  }
  return out;
}

// A match does not skip ahead, so "{\P" reports both "{\" and "\P". "\U+" counts only with four
// hex digits, and "\M+" only with a digit from 1 to 5.
std::vector<std::string> formatting_codes_in(std::string_view s) {
  std::vector<std::string> found;
  auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  for (size_t i = 0; i < s.size(); ++i) {
    const size_t left = s.size() - i;
    if (s[i] == '\\' && left >= 2) {
      if (std::string_view("PpfFHhCcWwQqAaTtSsLlOoKk~").find(s[i + 1]) != std::string_view::npos) {
        found.emplace_back(s.substr(i, 2));
      } else if (s[i + 1] == 'U' && left >= 7 && s[i + 2] == '+' && hex(s[i + 3]) && hex(s[i + 4]) && hex(s[i + 5]) &&
                 hex(s[i + 6])) {
        found.emplace_back(s.substr(i, 7));
      } else if (s[i + 1] == 'M' && left >= 4 && s[i + 2] == '+' && s[i + 3] >= '1' && s[i + 3] <= '5') {
        found.emplace_back(s.substr(i, 4));
      }
    } else if (s[i] == '%' && left >= 3 && s[i + 1] == '%' &&
               std::string_view("cdpuoCDPUO%").find(s[i + 2]) != std::string_view::npos) {
      found.emplace_back(s.substr(i, 3));
    } else if (s[i] == '{' && left >= 2 && s[i + 1] == '\\') {
      found.emplace_back(s.substr(i, 2));
    } else if (s.substr(i, 3) == "\xEF\xBF\xBD") {
      found.emplace_back("U+FFFD");
    }
  }
  return found;
}

// Any quoted string followed, past spaces and colons, by '[' names a tier whose list is the
// strings inside the brackets. A missing file gives an empty map, and a tier named twice appends
// to one list.
std::map<std::string, std::vector<std::string>> expected_for(const std::string& relative) {
  std::map<std::string, std::vector<std::string>> tiers;
  std::ifstream f(shared_dir() / "expected" / (relative + ".json"), std::ios::binary);
  if (!f) return tiers;
  const std::string j((std::istreambuf_iterator<char>(f)), {});
  // The files are one object of string lists: "tier": ["text", ...], ...
  size_t i = 0;
  while ((i = j.find('"', i)) != std::string::npos) {
    ++i;
    const std::string name = json_string(j, i);
    const size_t open = j.find_first_not_of(" \t\r\n:", i);
    if (open == std::string::npos || j[open] != '[') continue;
    std::vector<std::string>& list = tiers[name];
    i = open + 1;
    for (;;) {
      i = j.find_first_not_of(" \t\r\n,", i);
      // The list ends at the first item that is not a string, such as the closing bracket.
      if (i == std::string::npos || j[i] != '"') break;
      ++i;
      list.push_back(json_string(j, i));
    }
    if (i == std::string::npos) break;
    ++i;  // the closing bracket
  }
  return tiers;
}

double Thresholds::of(std::string_view tier) const {
  if (tier == "core") return core;
  if (tier == "blocks") return blocks;
  if (tier == "dims") return dims;
  return beyond;
}

// Texts that normalise to fewer than two characters are ignored, and a text listed twice has its
// count raised. Occurrences are counted without overlap in the whole normalised output, up to that
// count. Example: "A1" listed twice and found once adds 1 to found, 2 to total and one miss. With
// spaces gone, a match may span two neighbouring texts.
bool Judge::compare(const std::string& relative, std::string_view output) {
  for (const std::string& code : formatting_codes_in(output)) junk_.push_back(relative + ": " + code);
  const auto lists = expected_for(relative);
  if (lists.empty()) return false;
  ++compared_;
  const std::u32string got = normalise(output);
  for (const char* tier : kTiers) {
    auto it = lists.find(tier);
    if (it == lists.end()) continue;
    std::map<std::u32string, size_t> want;
    for (const std::string& s : it->second) {
      std::u32string n = normalise(s);
      if (n.size() >= 2) ++want[n];
    }
    auto& [found, total] = tiers_[tier];
    for (const auto& [text, count] : want) {
      size_t seen = 0;
      for (size_t at = got.find(text); at != std::u32string::npos && seen < count; at = got.find(text, at + text.size()))
        ++seen;
      found += seen;
      total += count;
      // One miss is recorded per short text, so a drawing may appear several times for a tier.
      if (seen < count) misses_.push_back({tier, relative});
    }
  }
  return true;
}

std::pair<size_t, size_t> Judge::tier(std::string_view name) const {
  auto it = tiers_.find(name);
  return it == tiers_.end() ? std::pair<size_t, size_t>{0, 0} : it->second;
}

// Tiers expecting nothing are skipped. A tier passes when found ≥ threshold × total: at 0.9 with
// 20 expected, 18 found passes and 17 fails. Misses are only reported for tiers that failed.
void Judge::finish() const {
  EXPECT_GT(compared_, 0u) << "no drawing with expected texts was compared";
  std::vector<std::string> short_tiers;
  for (const auto& [tier, counts] : tiers_) {
    const auto& [found, total] = counts;
    if (total == 0) continue;
    const bool enough = static_cast<double>(found) >= thresholds_.of(tier) * static_cast<double>(total);
    EXPECT_TRUE(enough) << "tier " << tier << ": " << found << "/" << total << " found";
    if (!enough) short_tiers.push_back(tier);
  }
  // googletest builds the streamed message only on failure, so junk_.front() is read only when
  // junk_ has an entry.
  EXPECT_TRUE(junk_.empty()) << junk_.size() << " formatting codes left in the output, first: " << junk_.front();
  for (const auto& [tier, drawing] : misses_)
    if (std::find(short_tiers.begin(), short_tiers.end(), tier) != short_tiers.end())
      ADD_FAILURE() << "a text of tier " << tier << " is missing in " << drawing;
}

}  // namespace vx::test::corpus
