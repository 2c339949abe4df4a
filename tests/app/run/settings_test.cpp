/*
 * Tests the settings layer. It covers IniFile parsing, editing and serializing, and the
 * profile-string readers and writers on setting.ini. It also covers the stored-settings loader
 * with its defaults and range rules, the language-group charset tables, the byte-order rule, the
 * output folder choice, and the location of setting.ini. File-based tests write into a TempDir,
 * and the folder test points HOME at one so that the user-folder lookup reads a file the test
 * controls.
 */
#include "app/run/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/run/ini_file.h"
#include "fakes.h"

namespace vx::app {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Section and key lookups ignore case. Spaces around keys and values, CRLF line ends, comment
// lines and the quotes around a value are dropped, and a line with no '=' is skipped. A key is
// found only in its own section.
TEST(IniFile, ReadsWhatTheProfileRoutinesWrite) {
  IniFile ini;
  ini.parse(
      "; comment\r\n[Setting]\r\npGroupName = 4\r\n  pDefLangName=3  \r\n[moreset]\r\nAddTime=\"True\"\r\n"
      "[OutputPath]\r\nFilePath=C:\\Users\\me\\Desktop\\\r\nbroken line\r\n");
  EXPECT_EQ(ini.get("Setting", "pGroupName"), "4");
  EXPECT_EQ(ini.get("SETTING", "pdeflangname"), "3");
  EXPECT_EQ(ini.get("MoreSet", "AddTime"), "True");
  EXPECT_EQ(ini.get("OutputPath", "FilePath"), "C:\\Users\\me\\Desktop\\");
  EXPECT_EQ(ini.get("Setting", "AddTime"), std::nullopt);
  EXPECT_EQ(ini.get("Missing", "x"), std::nullopt);
}

// set matches section and key without regard to case and keeps the stored spelling (pGroupName). A
// new key is appended at the end of its section, before the blank line, and a missing section is
// added at the end of the file, all with the file's CRLF line ends.
TEST(IniFile, SetKeepsTheRestOfTheFileAndItsLineEnds) {
  IniFile ini;
  ini.parse("; keep me\r\n[Setting]\r\npGroupName=4\r\n\r\n[Other]\r\nx=1\r\n");
  ini.set("setting", "PGROUPNAME", "2");
  ini.set("Setting", "BigEndian", "True");
  ini.set("MoreSet", "LineStatus", "False");
  EXPECT_EQ(ini.serialize(),
            "; keep me\r\n[Setting]\r\npGroupName=2\r\nBigEndian=True\r\n\r\n[Other]\r\nx=1\r\n"
            "[MoreSet]\r\nLineStatus=False\r\n");
}

TEST(IniFile, Utf16FileReadsAndIsWrittenBackInUtf16) {
  TempDir dir;
  const std::string path = dir.str() + "setting.ini";
  std::u16string text = u"[MainWnd]\r\nFileOutPutPath=D:\\出力\r\n";
  // Builds a UTF-16 little-endian file by hand: the byte-order mark, then each code unit low byte
  // first.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  WriteFile(path, bytes);
  EXPECT_EQ(ReadProfileString(path, "mainwnd", "FileOutPutPath"), "D:\\出力");
  // After a write the mark must still lead the file, and both the old key and the new key must
  // read back.
  ASSERT_TRUE(WriteProfileString(path, "MoreSet", "AddTime", "True"));
  std::string written = ReadFile(path);
  ASSERT_GE(written.size(), 2u);
  EXPECT_EQ(written.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(ReadProfileString(path, "MainWnd", "FileOutPutPath"), "D:\\出力");
  EXPECT_EQ(ReadProfileString(path, "MoreSet", "AddTime"), "True");
}

// A missing file reads as no value. A write creates the file with plain LF line ends, and the
// write fails when the folder does not exist.
TEST(IniFile, MissingFileIsCreatedOnWrite) {
  TempDir dir;
  const std::string path = dir.str() + "setting.ini";
  EXPECT_EQ(ReadProfileString(path, "MoreSet", "AddTime"), std::nullopt);
  ASSERT_TRUE(WriteProfileString(path, "MoreSet", "AddTime", "False"));
  EXPECT_EQ(ReadFile(path), "[MoreSet]\nAddTime=False\n");
  EXPECT_FALSE(WriteProfileString(dir.str() + "no/such/folder/setting.ini", "a", "b", "c"));
}

// One load case: the file text (nullptr for no file) and the values expected after loading.
struct StoredCase {
  const char* what;
  const char* file;  // nullptr: no setting.ini
  int group;
  int charset_index;
  const char* big;
  const char* little;
  bool add_time;
};

TEST(StoredSettings, DefaultsAndRules) {
  // As the cases show, pDefLangName holds the group and pGroupName the charset index. With no file
  // the defaults are group 3 and index 4; with a file, a missing key gives 0. A group out of range
  // falls to 0 while a valid index stays. An index out of range, or past the chosen group's list
  // (group 2, index 5), falls to 0. AddTime is true only for the exact text "True", and the
  // byte-order texts default to "True" and "0".
  const StoredCase cases[] = {
      {"first start", nullptr, 3, 4, "True", "0", false},
      {"only AddTime", "[MoreSet]\r\nAddTime=True\r\n", 0, 0, "True", "0", true},
      {"group out of range", "[Setting]\r\npDefLangName=9\r\npGroupName=1\r\n", 0, 1, "True", "0", false},
      {"charset out of range", "[Setting]\r\npDefLangName=3\r\npGroupName=12\r\n", 3, 0, "True", "0", false},
      {"charset past the group's list", "[Setting]\r\npDefLangName=2\r\npGroupName=5\r\n", 2, 0, "True", "0", false},
      {"little endian kept", "[Setting]\r\nBigEndian=False\r\nLittleEndian=True\r\n", 0, 0, "False", "True", false},
      {"AddTime other text", "[MoreSet]\r\nAddTime=true\r\n", 0, 0, "True", "0", false},
      {"group 1 GB18030", "[Setting]\r\npGroupName=1\r\npDefLangName=1\r\n", 1, 1, "True", "0", false},
  };
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.str() + "setting.ini";
    if (c.file != nullptr) WriteFile(path, c.file);
    StoredSettings s = LoadStoredSettings(path);
    EXPECT_EQ(s.group, c.group);
    EXPECT_EQ(s.charset_index, c.charset_index);
    EXPECT_EQ(s.big_endian, c.big);
    EXPECT_EQ(s.little_endian, c.little);
    EXPECT_EQ(s.add_time, c.add_time);
  }
}

// The first-start defaults name Shift_JIS, a charset for which the byte-order choice is disabled.
TEST(StoredSettings, FirstStartGivesShiftJisWithoutByteOrder) {
  TempDir dir;
  StoredSettings s = LoadStoredSettings(dir.str() + "setting.ini");
  EXPECT_STREQ(GroupCharsets(s.group)[static_cast<std::size_t>(s.charset_index)], "Shift_JIS");
  EXPECT_FALSE(ApplyByteOrderRule(s.group, s.charset_index, s.big_endian, s.little_endian).enabled);
}

// SaveOnClose refuses an empty output path and writes nothing. Otherwise each saver stores its
// keys: SaveByteOrder(false) writes BigEndian=False and LittleEndian=True, and SaveLineStatus
// writes LineStatus=False. Loading the file back gives the saved group, index and flags.
TEST(StoredSettings, WritersRoundTrip) {
  TempDir dir;
  const std::string path = dir.str() + "setting.ini";
  EXPECT_FALSE(SaveOnClose(path, "", 1, 1));
  EXPECT_FALSE(std::filesystem::exists(path)) << "nothing is written with an empty output path";
  ASSERT_TRUE(SaveOnClose(path, "/home/me/out", 1, 1));
  ASSERT_TRUE(SaveAddTime(path, true));
  ASSERT_TRUE(SaveByteOrder(path, false));
  ASSERT_TRUE(SaveLineStatus(path));
  EXPECT_EQ(ReadProfileString(path, "MainWnd", "FileOutPutPath"), "/home/me/out");
  EXPECT_EQ(ReadProfileString(path, "Setting", "pGroupName"), "1");
  EXPECT_EQ(ReadProfileString(path, "Setting", "pDefLangName"), "1");
  EXPECT_EQ(ReadProfileString(path, "Setting", "BigEndian"), "False");
  EXPECT_EQ(ReadProfileString(path, "Setting", "LittleEndian"), "True");
  EXPECT_EQ(ReadProfileString(path, "MoreSet", "LineStatus"), "False");
  StoredSettings s = LoadStoredSettings(path);
  EXPECT_EQ(s.group, 1);
  EXPECT_EQ(s.charset_index, 1);
  EXPECT_TRUE(s.add_time);
  EXPECT_EQ(s.little_endian, "True");
}

// Group 0 lists 4 charsets and group 3 lists 8. GroupOfCharset accepts gb18030 in lower case and
// gives -1 for a charset in no group. CharsetIndex gives -1 when the charset is not in the given
// group.
TEST(LanguageGroups, CharsetListsAndNames) {
  EXPECT_EQ(GroupCharsets(0).size(), 4u);
  EXPECT_EQ(GroupCharsets(3).size(), 8u);
  EXPECT_STREQ(GroupCharsets(3)[4], "Shift_JIS");
  EXPECT_STREQ(GroupCharsets(7)[0], "ISO-10646-UCS-2");
  EXPECT_STREQ(GroupLanguageName(0), "Japanese");
  EXPECT_STREQ(GroupLanguageName(4), "English");
  EXPECT_EQ(GroupOfCharset("UTF-8"), 0);
  EXPECT_EQ(GroupOfCharset("gb18030"), 1);
  EXPECT_EQ(GroupOfCharset("KoreanKSC"), 5);
  EXPECT_EQ(GroupOfCharset("KOI8-R"), -1);
  EXPECT_EQ(CharsetIndex(3, "EUC-JIS-2004"), 7);
  EXPECT_EQ(CharsetIndex(0, "Shift_JIS"), -1);
}

TEST(ByteOrderRule, EnabledOnlyForTheWideUnicodeForms) {
  struct Case {
    int group, index;
    const char* big;
    const char* little;
    bool enabled, big_sel, little_sel, little_endian;
  };
  // Only group 0 indexes 0 and 3 enable the choice. A stored selection shows only where the choice
  // is enabled; elsewhere both selections clear and little_endian() is false.
  for (const Case& c : {Case{0, 0, "True", "0", true, true, false, false},   // UCS-2
                        Case{0, 3, "False", "True", true, false, true, true},  // UTF-16 little
                        Case{0, 2, "False", "True", false, false, false, false},  // UTF-8: cleared
                        Case{1, 0, "True", "0", false, false, false, false},
                        Case{3, 3, "True", "0", false, false, false, false}}) {
    ByteOrderState s = ApplyByteOrderRule(c.group, c.index, c.big, c.little);
    SCOPED_TRACE(testing::Message() << c.group << "/" << c.index);
    EXPECT_EQ(s.enabled, c.enabled);
    EXPECT_EQ(s.big_selected, c.big_sel);
    EXPECT_EQ(s.little_selected, c.little_sel);
    EXPECT_EQ(s.little_endian(), c.little_endian);
  }
}

TEST(FolderChoice, UserFoldersAndTheStoredPath) {
  TempDir home;
  const char* old_home = std::getenv("HOME");
  std::string saved = old_home != nullptr ? old_home : "";
  const char* old_config = std::getenv("XDG_CONFIG_HOME");
  std::string saved_config = old_config != nullptr ? old_config : "";
  ::setenv("HOME", home.path().c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  std::filesystem::create_directories(home.path() / ".config");
  WriteFile(home.path() / ".config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");

  EXPECT_EQ(DesktopFolder(), home.str() + "Bureau");
  EXPECT_EQ(DocumentsFolder(), home.str() + "Documents");
  EXPECT_EQ(ReadOutputSetPath(home.str() + "OutPutSet.ini"), home.str() + "Bureau/");
  EXPECT_EQ(FolderChoiceForPath(home.str() + "Bureau/"), FolderChoice::desktop);
  EXPECT_EQ(FolderChoiceForPath(home.str() + "BUREAU/"), FolderChoice::desktop);
  EXPECT_EQ(FolderChoiceForPath(home.str() + "Documents/"), FolderChoice::documents);
  EXPECT_EQ(FolderChoiceForPath(home.str() + "Documents"), FolderChoice::specified);
  EXPECT_EQ(FolderChoiceForPath("/nowhere"), FolderChoice::specified);
  WriteFile(home.path() / "OutPutSet.ini", "[OutputPath]\r\nFilePath=/srv/out\r\n");
  EXPECT_EQ(ReadOutputSetPath(home.str() + "OutPutSet.ini"), "/srv/out");
  EXPECT_EQ(OutputFolderFor(FolderChoice::documents, "/x"), home.str() + "Documents");
  EXPECT_EQ(OutputFolderFor(FolderChoice::specified, "/x"), "/x");
  EXPECT_EQ(OutputFolderFor(FolderChoice::same, "/x"), "");

  // Restores each variable that was set before the test began.
  if (old_home != nullptr) ::setenv("HOME", saved.c_str(), 1);
  if (old_config != nullptr) ::setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
}

// setting.ini sits in the program's folder, or in "./" for a bare program name.
TEST(SettingFilePath, BesideTheProgram) {
  EXPECT_EQ(SettingFilePath("/opt/vx/bin/vellumex"), "/opt/vx/bin/setting.ini");
  EXPECT_EQ(SettingFilePath("vellumex"), "./setting.ini");
}

}  // namespace
}  // namespace vx::app
