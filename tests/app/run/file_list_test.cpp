#include "app/run/file_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/run/drawing_check.h"
#include "app/run/texts.h"
#include "fakes.h"

namespace vx::app {
namespace {

using test::FakeEngine;
using test::TempDir;
using test::WriteFile;

std::vector<std::string> Names(const FileList& list) {
  std::vector<std::string> out;
  for (const FileEntry& e : list.snapshot()) out.push_back(e.name);
  return out;
}

std::vector<std::string> Paths(const FileList& list) {
  std::vector<std::string> out;
  for (const FileEntry& e : list.snapshot()) out.push_back(e.folder + e.name);
  return out;
}

TEST(FileList, AddEntryRefusesExactDuplicatesOnly) {
  FileList list;
  EXPECT_EQ(list.addEntry("/d", "a.dwg"), 0u);
  EXPECT_EQ(list.addEntry("/d/", "a.dwg"), std::nullopt) << "same folder once the slash is added";
  EXPECT_EQ(list.addEntry("/d/", "A.dwg"), 1u) << "the comparison is case-sensitive";
  EXPECT_EQ(list.addEntry("/e/", "a.dwg"), 2u);
  auto first = list.at(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->folder, "/d/");
  EXPECT_EQ(first->protection, kTextUnencrypted);
  EXPECT_EQ(first->state, kTextWaiting);
  EXPECT_TRUE(first->spare.empty());
  EXPECT_FALSE(list.at(3));
}

TEST(FileList, MoveRemoveAndKeyboardSelection) {
  FileList list;
  for (const char* n : {"a", "b", "c"}) list.addEntry("/", n);
  EXPECT_EQ(list.moveUp(0), std::nullopt);
  EXPECT_EQ(list.moveDown(2), std::nullopt);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(list.moveUp(2), 1u);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(list.moveDown(0), 1u);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_TRUE(list.remove(1));
  EXPECT_FALSE(list.remove(5));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"c", "b"}));
  list.clear();
  EXPECT_TRUE(list.empty());

  EXPECT_EQ(select_previous(0, 3), 2);
  EXPECT_EQ(select_previous(2, 3), 1);
  EXPECT_EQ(select_previous(-1, 3), -1);
  EXPECT_EQ(select_next(2, 3), 0);
  EXPECT_EQ(select_next(-1, 3), 0);
  EXPECT_EQ(select_next(0, 3), 1);
}

TEST(FileList, SortFlagsFlipToDescendingFirst) {
  SortFlags flags;
  EXPECT_TRUE(flags.flip(SortColumn::name));
  EXPECT_FALSE(flags.flip(SortColumn::name));
  EXPECT_TRUE(flags.flip(SortColumn::state));
  flags.reset();
  EXPECT_TRUE(flags.flip(SortColumn::state));
}

struct SortCase {
  const char* what;
  SortColumn column;
  bool descending;
  std::vector<std::string> expected;  // folder + name
};

TEST(FileList, SortOrdersOfEveryColumn) {
  // Names (or folders) that differ only in case are "the same" and fall back to the other field,
  // always ascending; "less" is the case-sensitive code-unit order (uppercase before lowercase).
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"/y/", "b.dwg"}, {"/x/", "a.dwg"}, {"/z/", "c.dwg"}, {"/a/", "A.dwg"}, {"/A/", "b.dwg"}};
  const SortCase cases[] = {
      {"name ascending", SortColumn::name, false, {"/a/A.dwg", "/x/a.dwg", "/A/b.dwg", "/y/b.dwg", "/z/c.dwg"}},
      {"name descending", SortColumn::name, true, {"/z/c.dwg", "/A/b.dwg", "/y/b.dwg", "/a/A.dwg", "/x/a.dwg"}},
      {"folder ascending", SortColumn::folder, false, {"/a/A.dwg", "/A/b.dwg", "/x/a.dwg", "/y/b.dwg", "/z/c.dwg"}},
      {"folder descending", SortColumn::folder, true, {"/z/c.dwg", "/y/b.dwg", "/x/a.dwg", "/a/A.dwg", "/A/b.dwg"}},
      // All entries share the protection state: the name order, ascending, in both directions.
      {"protection descending", SortColumn::protection, true, {"/a/A.dwg", "/x/a.dwg", "/A/b.dwg", "/y/b.dwg", "/z/c.dwg"}},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.what);
    FileList list;
    for (const auto& [folder, name] : rows) list.addEntry(folder, name);
    list.sort(c.column, c.descending, kLangEnglish);
    EXPECT_EQ(Paths(list), c.expected);
  }
}

TEST(FileList, FirstHeaderClickSortsNamesDescendingByCodeUnit) {
  FileList list;
  for (const char* n : {"b.dwg", "a.dwg", "C.dwg"}) list.addEntry("/d/", n);
  SortFlags flags;
  list.sort(SortColumn::name, flags.flip(SortColumn::name), kLangEnglish);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"b.dwg", "a.dwg", "C.dwg"}));
  list.sort(SortColumn::name, flags.flip(SortColumn::name), kLangEnglish);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"C.dwg", "a.dwg", "b.dwg"}));
}

TEST(FileList, StateSortComparesTheTextsOfTheLanguage) {
  // English: "Failed!" < "Success!" < "Waiting conversion"; Japanese texts order differently.
  FileList list;
  list.addEntry("/d/", "w.dwg");
  list.addEntry("/d/", "s.dwg");
  list.addEntry("/d/", "f.dwg");
  list.addEntry("/d/", "e.dwg");
  list.setState(1, kTextSuccess);
  list.setState(2, kTextFailed);
  list.setState(3, kTextFailed);
  list.sort(SortColumn::state, false, kLangEnglish);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"e.dwg", "f.dwg", "s.dwg", "w.dwg"}));
  list.sort(SortColumn::state, true, kLangEnglish);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"w.dwg", "s.dwg", "e.dwg", "f.dwg"}));
  // Japanese: "変換待ち" (U+5909 U+63DB U+5F85) < "変換終了" (U+7D42) < "変換は失敗" (U+306F sorts first).
  list.sort(SortColumn::state, false, kLangJapanese);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"e.dwg", "f.dwg", "w.dwg", "s.dwg"}));
}

TEST(FileList, SortOfFewerThanTwoEntriesIsHarmless) {
  FileList list;
  list.sort(SortColumn::name, true, kLangEnglish);
  list.addEntry("/d/", "a.dwg");
  list.sort(SortColumn::folder, true, kLangEnglish);
  EXPECT_EQ(Names(list), std::vector<std::string>{"a.dwg"});
}

TEST(IsAcceptedDrawing, NeedsDetectionAnAcceptedNameAndNoProtection) {
  FakeEngine engine;
  engine.formats["r14.dwg"] = "AutoCAD R14/LT97 DWG";
  engine.formats["gx.dxf"] = "AutoCAD GX-5/R12 DXF BIN";
  engine.formats["new.dwg"] = "AutoCAD 2021 DWG";
  engine.formats["r2013.dwg"] = "AutoCAD 2013 DWG";
  engine.formats["r2018.dwg"] = "AutoCAD 2018 DWG";
  engine.formats["case.dwg"] = "autocad 2010 dwg";
  engine.formats["locked.dwg"] = "AutoCAD 2010 DWG";
  engine.protected_files["locked.dwg"] = 1;
  EXPECT_TRUE(IsAcceptedDrawing("/x/r14.dwg", engine));
  EXPECT_TRUE(IsAcceptedDrawing("/x/gx.dxf", engine));
  EXPECT_FALSE(IsAcceptedDrawing("/x/new.dwg", engine));
  EXPECT_TRUE(IsAcceptedDrawing("/x/r2013.dwg", engine));
  EXPECT_TRUE(IsAcceptedDrawing("/x/r2018.dwg", engine));
  EXPECT_FALSE(IsAcceptedDrawing("/x/case.dwg", engine));
  EXPECT_FALSE(IsAcceptedDrawing("/x/locked.dwg", engine));
  EXPECT_FALSE(IsAcceptedDrawing("/x/unknown.dwg", engine));
  int accepted = 0;
  for (const char* family : {"R14/LT97", "2000", "R13/LT95", "GX-III", "GX-5/R12"}) {
    for (const char* kind : {"DXF", "DXF BIN"}) {
      accepted += IsAcceptedFormatName(std::string("AutoCAD ") + family + " " + kind) ? 1 : 0;
    }
  }
  EXPECT_EQ(accepted, 10);
  EXPECT_TRUE(IsAcceptedFormatName("AutoCAD 2000/2002/2004/2005/2006 DWG"));
  for (const char* old_dwg : {"AutoCAD R12 DWG", "AutoCAD R10 DWG", "AutoCAD R9 DWG", "AutoCAD R2.x DWG"})
    EXPECT_TRUE(IsAcceptedFormatName(old_dwg)) << old_dwg;
  EXPECT_FALSE(IsAcceptedFormatName("AutoCAD 2000 DWG"));
}

TEST(ScanFolder, ListsAcceptedDrawingsDirectlyInTheFolder) {
  TempDir dir;
  FakeEngine engine;
  for (const char* name : {"b.dxf", "a.dwg", "notes.txt", "listed.dwg"}) WriteFile(dir.path() / name, "x");
  engine.formats = {{"b.dxf", "AutoCAD 2000 DXF"}, {"a.dwg", "AutoCAD 2010 DWG"}, {"listed.dwg", "AutoCAD 2010 DWG"},
                    {"deep.dwg", "AutoCAD 2010 DWG"}};
  std::filesystem::create_directories(dir.path() / "sub");
  WriteFile(dir.path() / "sub" / "deep.dwg", "x");
  FileList list;
  list.addEntry(dir.str(), "listed.dwg");
  std::vector<std::size_t> added;
  // No trailing slash: the scan adds one.
  ASSERT_TRUE(ScanFolder(dir.path().string(), list, engine, {.recursive = false, .sorted = true},
                         [&](std::size_t i) { added.push_back(i); }));
  EXPECT_EQ(Paths(list), (std::vector<std::string>{dir.str() + "listed.dwg", dir.str() + "a.dwg", dir.str() + "b.dxf"}));
  EXPECT_EQ(added, (std::vector<std::size_t>{1, 2}));

  ASSERT_TRUE(ScanFolder(dir.str(), list, engine, {.recursive = true, .sorted = true}));
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(Paths(list).back(), dir.str() + "sub/deep.dwg");
}

TEST(ScanFolder, FolderThatCannotBeEnumeratedAddsNothing) {
  FileList list;
  FakeEngine engine;
  EXPECT_FALSE(ScanFolder("/nonexistent/folder/of/vx", list, engine));
  EXPECT_TRUE(list.empty());
}

TEST(SplitPath, FolderKeepsItsSlash) {
  std::string folder, name;
  SplitPath("/a/b/plan.dwg", folder, name);
  EXPECT_EQ(folder, "/a/b/");
  EXPECT_EQ(name, "plan.dwg");
  SplitPath("/plan.dwg", folder, name);
  EXPECT_EQ(folder, "/");
  SplitPath("plan.dwg", folder, name);
  EXPECT_EQ(folder, "./");
  EXPECT_EQ(name, "plan.dwg");
}

}  // namespace
}  // namespace vx::app
