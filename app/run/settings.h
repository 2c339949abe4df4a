#pragma once
// The program's output options: language groups and their charsets, the byte-order rule, the folder
// choice, and the values kept in setting.ini and OutPutSet.ini.
#include <span>
#include <string>
#include <string_view>

#include "app/run/run_host.h"

namespace vx::app {

inline constexpr int kGroupCount = 6;
inline constexpr int kMaxCharsetIndex = 8;

// Charsets of a language group, in the order the charset list shows them; a group outside 0..5 gives
// those of group 0.
std::span<const char* const> GroupCharsets(int group);
// Language name handed to the engine for a group: 1 "Simplified Chinese", 2 "Traditional Chinese",
// 3 "Japanese", 4 "English", 5 "Korean"; 0 and any other value "Japanese".
const char* GroupLanguageName(int group);
// The first group listing the charset (exact name, else case-insensitive); -1 when none does.
int GroupOfCharset(std::string_view charset);
// Index of the charset within the group, -1 when not listed there.
int CharsetIndex(int group, std::string_view charset);

// The byte-order options apply only to group 0 without "UTF-8" (UCS-2, UCS-4, UTF-16).
bool ByteOrderEnabled(int group, int charset_index);

struct ByteOrderState {
  bool enabled = false;
  bool big_selected = false;
  bool little_selected = false;
  // What a run uses: little-endian only when enabled and selected.
  bool little_endian() const { return enabled && little_selected; }
};
// Applies the byte-order rule with the values kept from start-up ("True"/"False"/"0").
ByteOrderState ApplyByteOrderRule(int group, int charset_index, const std::string& kept_big,
                                  const std::string& kept_little);

// Values of setting.ini as the window reads them at initialisation, with the defaults and rules
// applied.
struct StoredSettings {
  int group = 3;          // pDefLangName
  int charset_index = 4;  // pGroupName
  std::string big_endian = "True";
  std::string little_endian = "0";
  bool add_time = false;
  // The output folder as last chosen (section MainWnd): the choice 0..3 (-1 when never stored) and
  // the text of the output path (FileOutPutPath; for choice 3 the folder).
  int folder_choice = -1;
  std::string output_path;
};
// The settings of a new user (no setting.ini) in a locale, given as a language identifier: Japanese
// (1041) Shift_JIS, Simplified Chinese (2052) GBK, Traditional Chinese (1028) BIG5, Korean (1042)
// KSC, every other locale UTF-8.
StoredSettings DefaultStoredSettings(int language_id);
// Reads setting.ini; a missing file gives `defaults`.
StoredSettings LoadStoredSettings(const std::string& setting_ini, const StoredSettings& defaults = {});

// Writers of setting.ini (results of the writes are not checked by the window; they are returned).
bool SaveAddTime(const std::string& setting_ini, bool add_time);
bool SaveByteOrder(const std::string& setting_ini, bool big_endian_selected);
// Writes FileOutPutPath, pGroupName and pDefLangName; writes nothing when output_path is empty.
bool SaveOnClose(const std::string& setting_ini, const std::string& output_path, int charset_index, int group);
bool SaveLineStatus(const std::string& setting_ini);
// Written whenever they change, so that no way of ending the program loses them: the charset and
// its group; the output folder choice with the output path text.
bool SaveCharset(const std::string& setting_ini, int charset_index, int group);
bool SaveOutputFolder(const std::string& setting_ini, int folder_choice, const std::string& output_path);

// FilePath of section OutputPath in OutPutSet.ini; the desktop folder with a trailing '/' when the
// file or the key is missing.
std::string ReadOutputSetPath(const std::string& output_set_ini);
// The folder choice for a stored path: the desktop or documents folder with a trailing '/'
// (case-insensitive) give 1 and 2; anything else 3.
FolderChoice FolderChoiceForPath(const std::string& path);

// The user's desktop and documents folders (XDG user directories, else $HOME/Desktop and
// $HOME/Documents), without a trailing '/'.
std::string DesktopFolder();
std::string DocumentsFolder();

// The output folder a run uses for a folder choice (the given folder for `specified`, empty for
// `same`).
std::string OutputFolderFor(FolderChoice choice, const std::string& specified);

// "setting.ini" in the program's folder, from the program's path.
std::string SettingFilePath(const std::string& program_path);

}  // namespace vx::app
