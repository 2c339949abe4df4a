/*
 * Maps language groups to their charset lists and engine language names, keeps the program's
 * choices in setting.ini, and works out the output folders a run may use. LoadStoredSettings
 * starts from defaults, which DefaultStoredSettings picks by locale, and replaces them with the
 * file's values, pulling out-of-range numbers back to 0 or -1. Most writers load the whole file,
 * set their keys and save it again, and they refuse to overwrite a file that exists but cannot be
 * loaded. The desktop and documents folders are read from the XDG user-dirs file on every call.
 */
#include "app/run/settings.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "app/run/ini_file.h"
#include "app/run/output_name.h"
#include "app/run/text_compare.h"

namespace vx::app {

namespace {
// Index 2 (UTF-8) is the entry ByteOrderEnabled excludes and the default for most locales.
constexpr const char* kUnicode[] = {"ISO-10646-UCS-2", "ISO-10646-UCS-4", "UTF-8", "UTF-16"};
constexpr const char* kSimplifiedChinese[] = {"ChineseGBK", "GB18030"};
constexpr const char* kTraditionalChinese[] = {"ChineseBIG5"};
constexpr const char* kJapanese[] = {"EUC-JP",      "EUC-JP-FIX",     "WINDOWS31J",       "ISO-2022-JP",
                                     "Shift_JIS",   "Shift_JIS-2004", "ISO-2022-JP-2004", "EUC-JIS-2004"};
constexpr const char* kEnglish[] = {"ISO-8859-1"};
constexpr const char* kKorean[] = {"KoreanKSC"};

constexpr const char* kSection = "Setting";
constexpr const char* kMoreSet = "MoreSet";

// A number as the profile routines read it: leading digits of the text, 0 when there are none.
int ProfileInt(const std::optional<std::string>& text, int fallback) {
  if (!text) return fallback;
  const std::string& s = *text;
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  long value = 0;
  // Once a text is present it is parsed whatever it holds: "-3x" gives -3 and "abc" gives 0.
  // Reading stops once the value reaches 100000, so "1234567" gives 123456 and the long never
  // overflows.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && value < 100000; ++i) value = value * 10 + (s[i] - '0');
  return static_cast<int>(negative ? -value : value);
}

// The path of a user folder from ~/.config/user-dirs.dirs ("$HOME/..." or an absolute path).
std::string XdgUserDir(const char* variable, const char* fallback_name) {
  const char* home = std::getenv("HOME");
  std::string home_dir = home != nullptr ? home : "";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An unset or empty XDG_CONFIG_HOME falls back to $HOME/.config; with HOME unset, home_dir is
  // empty and the result becomes "/Desktop" or "/Documents".
  std::string dirs_file = (config != nullptr && *config != '\0') ? std::string(config) : home_dir + "/.config";
  dirs_file += "/user-dirs.dirs";
  std::ifstream in(dirs_file);
  std::string line;
  const std::string prefix = std::string(variable) + "=";
  while (std::getline(in, line)) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::string value = line.substr(prefix.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // With HOME=/home/u, the line XDG_DESKTOP_DIR="$HOME/Bureau/" gives "/home/u/Bureau" once
    // quotes, $HOME and trailing '/' are handled.
    if (value.compare(0, 5, "$HOME") == 0) value = home_dir + value.substr(5);
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    // A value that is still relative is ignored and later lines are tried; a missing file reads no
    // lines and goes to the fallback.
    if (!value.empty() && value.front() == '/') return value;
  }
  return home_dir + "/" + fallback_name;
}
}  // namespace

std::span<const char* const> GroupCharsets(int group) {
  switch (group) {
    case 1: return kSimplifiedChinese;
    case 2: return kTraditionalChinese;
    case 3: return kJapanese;
    case 4: return kEnglish;
    case 5: return kKorean;
    // Group 0 and every value outside 1..5 share the Unicode list.
    default: return kUnicode;
  }
}

const char* GroupLanguageName(int group) {
  switch (group) {
    case 1: return "Simplified Chinese";
    case 2: return "Traditional Chinese";
    case 4: return "English";
    case 5: return "Korean";
    default: return "Japanese";
  }
}

int CharsetIndex(int group, std::string_view charset) {
  auto names = GroupCharsets(group);
  // The exact pass runs first, so an exact entry wins over an earlier one that matches only when
  // case is ignored.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (charset == names[i]) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (SameText(charset, names[i])) return static_cast<int>(i);
  }
  return -1;
}

int GroupOfCharset(std::string_view charset) {
  for (int group = 0; group < kGroupCount; ++group) {
    for (const char* name : GroupCharsets(group)) {
      if (charset == name) return group;
    }
  }
  // An exact name in a later group beats a case-insensitive match in an earlier group.
  for (int group = 0; group < kGroupCount; ++group) {
    if (CharsetIndex(group, charset) >= 0) return group;
  }
  return -1;
}

bool ByteOrderEnabled(int group, int charset_index) {
  // Group 0 with index 0 (UCS-2) is enabled; group 0 with index 2 (UTF-8), or group 3 with any
  // index, is not.
  bool unicode_group = group < 1 || group >= kGroupCount;  // other groups show group 0's list
  return unicode_group && charset_index != 2;
}

ByteOrderState ApplyByteOrderRule(int group, int charset_index, const std::string& kept_big,
                                  const std::string& kept_little) {
  ByteOrderState state;
  state.enabled = ByteOrderEnabled(group, charset_index);
  // When the options are disabled, both selections stay false whatever was kept; only the exact
  // text "True" selects.
  if (state.enabled) {
    state.big_selected = kept_big == "True";
    state.little_selected = kept_little == "True";
  }
  return state;
}

StoredSettings DefaultStoredSettings(int language_id) {
  StoredSettings s;
  switch (language_id) {
    case 1041: s.group = 3; s.charset_index = 4; break;  // Shift_JIS
    case 2052: s.group = 1; s.charset_index = 0; break;  // ChineseGBK
    case 1028: s.group = 2; s.charset_index = 0; break;  // ChineseBIG5
    case 1042: s.group = 5; s.charset_index = 0; break;  // KoreanKSC
    default: s.group = 0; s.charset_index = 2; break;    // UTF-8
  }
  return s;
}

StoredSettings LoadStoredSettings(const std::string& setting_ini, const StoredSettings& defaults) {
  StoredSettings stored = defaults;
  IniFile ini;
  if (!ini.load(setting_ini)) return stored;  // first start
  // pGroupName holds the charset index and pDefLangName the group. Once the file exists, a missing
  // key gives 0, not the passed default.
  stored.charset_index = ProfileInt(ini.get(kSection, "pGroupName"), 0);
  stored.group = ProfileInt(ini.get(kSection, "pDefLangName"), 0);
  if (stored.charset_index < 0 || stored.charset_index > kMaxCharsetIndex) stored.charset_index = 0;
  if (stored.group < 0 || stored.group >= kGroupCount) stored.group = 0;
  // An index past the end of the group's list would select nothing: take the first charset.
  if (stored.charset_index >= static_cast<int>(GroupCharsets(stored.group).size())) stored.charset_index = 0;
  stored.big_endian = ini.get(kSection, "BigEndian").value_or("0");
  stored.little_endian = ini.get(kSection, "LittleEndian").value_or("0");
  // Missing keys read as "0", so a file with neither byte-order key selects big-endian.
  if (stored.big_endian == "0" && stored.little_endian == "0") stored.big_endian = "True";
  // Only the exact text "True" turns the time suffix on; "true" or a missing key leaves it off.
  stored.add_time = ini.get(kMoreSet, "AddTime").value_or("") == "True";
  stored.folder_choice = -1;
  stored.output_path.clear();
  if (auto choice = ini.get("MainWnd", "FolderChoice")) {
    // A stored "7" leaves -1, while a stored text without digits parses as 0 and selects `same`.
    const int value = ProfileInt(choice, -1);
    if (value >= 0 && value <= 3) stored.folder_choice = value;
  }
  stored.output_path = ini.get("MainWnd", "FileOutPutPath").value_or("");
  return stored;
}

bool SaveCharset(const std::string& setting_ini, int charset_index, int group) {
  IniFile ini;
  // A missing file is created from nothing. A file that exists but cannot be loaded is left alone
  // rather than replaced by one holding only these keys.
  if (!ini.load(setting_ini) && ::access(setting_ini.c_str(), F_OK) == 0) return false;
  ini.set(kSection, "pGroupName", std::to_string(charset_index));
  ini.set(kSection, "pDefLangName", std::to_string(group));
  return ini.save(setting_ini);
}

bool SaveOutputFolder(const std::string& setting_ini, int folder_choice, const std::string& output_path) {
  IniFile ini;
  if (!ini.load(setting_ini) && ::access(setting_ini.c_str(), F_OK) == 0) return false;
  ini.set("MainWnd", "FolderChoice", std::to_string(folder_choice));
  ini.set("MainWnd", "FileOutPutPath", output_path);
  return ini.save(setting_ini);
}

bool SaveAddTime(const std::string& setting_ini, bool add_time) {
  // This writes one key through WriteProfileString, without the load check the other writers make.
  return WriteProfileString(setting_ini, kMoreSet, "AddTime", add_time ? "True" : "False");
}

bool SaveByteOrder(const std::string& setting_ini, bool big_endian_selected) {
  IniFile ini;
  if (!ini.load(setting_ini) && ::access(setting_ini.c_str(), F_OK) == 0) return false;
  ini.set(kSection, "BigEndian", big_endian_selected ? "True" : "False");
  // LittleEndian is always written as the opposite of BigEndian.
  ini.set(kSection, "LittleEndian", big_endian_selected ? "False" : "True");
  return ini.save(setting_ini);
}

bool SaveOnClose(const std::string& setting_ini, const std::string& output_path, int charset_index, int group) {
  // An empty path returns false before the file is read, so none of the three keys is written.
  if (output_path.empty()) return false;
  IniFile ini;
  if (!ini.load(setting_ini) && ::access(setting_ini.c_str(), F_OK) == 0) return false;
  ini.set("MainWnd", "FileOutPutPath", output_path);
  ini.set(kSection, "pGroupName", std::to_string(charset_index));
  ini.set(kSection, "pDefLangName", std::to_string(group));
  return ini.save(setting_ini);
}

bool SaveLineStatus(const std::string& setting_ini) {
  return WriteProfileString(setting_ini, kMoreSet, "LineStatus", "False");
}

std::string ReadOutputSetPath(const std::string& output_set_ini) {
  auto value = ReadProfileString(output_set_ini, "OutputPath", "FilePath");
  // A present but empty value is returned as it is, not replaced by the desktop folder.
  if (!value) return WithSlash(DesktopFolder());
  return *value;
}

FolderChoice FolderChoiceForPath(const std::string& path) {
  // The path must carry the trailing '/': "/home/u/Desktop/" gives desktop, while
  // "/home/u/Desktop" gives specified.
  if (SameText(path, WithSlash(DesktopFolder()))) return FolderChoice::desktop;
  if (SameText(path, WithSlash(DocumentsFolder()))) return FolderChoice::documents;
  return FolderChoice::specified;
}

std::string DesktopFolder() { return XdgUserDir("XDG_DESKTOP_DIR", "Desktop"); }
std::string DocumentsFolder() { return XdgUserDir("XDG_DOCUMENTS_DIR", "Documents"); }

std::string OutputFolderFor(FolderChoice choice, const std::string& specified) {
  switch (choice) {
    case FolderChoice::same: return "";
    case FolderChoice::desktop: return DesktopFolder();
    case FolderChoice::documents: return DocumentsFolder();
    case FolderChoice::specified: return specified;
  }
  return specified;
}

std::string SettingFilePath(const std::string& program_path) {
  std::size_t slash = program_path.rfind('/');
  // "/opt/vx/prog" gives "/opt/vx/setting.ini", and a bare name gives "./setting.ini".
  std::string folder = slash == std::string::npos ? "." : program_path.substr(0, slash);
  return folder + "/setting.ini";
}

}  // namespace vx::app
