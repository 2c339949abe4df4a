/*
 * Tests the drawing list and its helpers: FileList adding, moving, removing and sorting entries,
 * NaturalCompare ordering, the engine-driven checks IsAcceptedDrawing, IsAcceptedFormatName and
 * RefusalReason, ScanFolder, and SplitPath. Each test builds its own FileList. Where detection
 * matters, it also builds a FakeEngine whose formats and protected_files maps decide, by file
 * name, what each file is detected as and whether it is locked. TempDir supplies real files for
 * the scans. Results are read back through snapshot() via Names and Paths, so each order check
 * compares the whole list at once.
 */
#include "app/run/file_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/run/drawing_check.h"
#include "app/run/text_compare.h"
#include "app/run/texts.h"
#include "fakes.h"

namespace vx::app {
namespace {

using test::FakeEngine;
using test::TempDir;
using test::WriteFile;

// Collects only the names, in list order, for checks where the folders do not matter.
std::vector<std::string> Names(const FileList& list) {
  std::vector<std::string> out;
  for (const FileEntry& e : list.snapshot()) out.push_back(e.name);
  return out;
}

// Joins folder and name; folders keep their trailing slash, so plain concatenation gives the full
// path.
std::vector<std::string> Paths(const FileList& list) {
  std::vector<std::string> out;
  for (const FileEntry& e : list.snapshot()) out.push_back(e.folder + e.name);
  return out;
}

// addEntry returns the new index, or nullopt for an entry already present. The folder is given its
// trailing '/' before the comparison, so "/d" and "/d/" collide. A new entry starts unencrypted
// and waiting, with an empty spare field, and at() gives nothing past the end.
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

// moveUp and moveDown return the new index, or nullopt at the edge of the list where no move is
// possible. Trace: a,b,c, then moveUp(2) gives a,c,b with c at index 1, then moveDown(0) gives
// c,a,b.
TEST(FileList, MoveAndRemove) {
  FileList list;
  for (const char* n : {"a", "b", "c"}) list.addEntry("/", n);
  EXPECT_EQ(list.moveUp(0), std::nullopt);
  EXPECT_EQ(list.moveDown(2), std::nullopt);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(list.moveUp(2), 1u);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(list.moveDown(0), 1u);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_TRUE(list.allProtection(kTextUnencrypted));
  EXPECT_TRUE(list.remove(1));
  EXPECT_FALSE(list.remove(5));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"c", "b"}));
  list.clear();
  EXPECT_TRUE(list.empty());
}

// One sort case: a label for the trace, the column and direction, and the expected full paths in
// order.
struct SortCase {
  const char* what;
  SortColumn column;
  bool descending;
  std::vector<std::string> expected;  // folder + name
};

TEST(FileList, SortOrdersOfEveryColumn) {
  // Natural order without regard to case: numbers by value, "A" beside "a"; ties fall back to the
  // name and the folder, always ascending.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"/y/", "b.dwg"}, {"/x/", "a10.dwg"}, {"/z/", "C.dwg"}, {"/a/", "A2.dwg"}, {"/A/", "b.dwg"}, {"/x/", "a9.dwg"}};
  // The ties show the fallback. In folder order "/A/" and "/a/" are equal when case is ignored, so
  // the names decide (A2 before b). In name order the two b.dwg rows are ordered by folder, /A/
  // before /y/, and they keep that order when descending.
  const SortCase cases[] = {
      {"name ascending", SortColumn::name, false,
       {"/a/A2.dwg", "/x/a9.dwg", "/x/a10.dwg", "/A/b.dwg", "/y/b.dwg", "/z/C.dwg"}},
      {"name descending", SortColumn::name, true,
       {"/z/C.dwg", "/A/b.dwg", "/y/b.dwg", "/x/a10.dwg", "/x/a9.dwg", "/a/A2.dwg"}},
      {"folder ascending", SortColumn::folder, false,
       {"/A/b.dwg", "/a/A2.dwg", "/x/a9.dwg", "/x/a10.dwg", "/y/b.dwg", "/z/C.dwg"}},
      {"folder descending", SortColumn::folder, true,
       {"/z/C.dwg", "/y/b.dwg", "/x/a9.dwg", "/x/a10.dwg", "/a/A2.dwg", "/A/b.dwg"}},
      // All entries share the protection state: the name order, ascending, in both directions.
      {"protection descending", SortColumn::protection, true,
       {"/a/A2.dwg", "/x/a9.dwg", "/x/a10.dwg", "/A/b.dwg", "/y/b.dwg", "/z/C.dwg"}},
  };
  // Each case starts from a fresh list in the same insertion order, so no result depends on an
  // earlier sort.
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.what);
    FileList list;
    for (const auto& [folder, name] : rows) list.addEntry(folder, name);
    list.sort(c.column, c.descending, kLangEnglish);
    EXPECT_EQ(Paths(list), c.expected);
  }
}

// The cases cover digit runs compared by value (x2 < x10, a1b2 < a1b10) and case as a last
// tiebreak that keeps the order total (plan after Plan). They also cover leading zeros (x02 before
// x2), a prefix before its extension, the empty string, numbers too long for any integer type, and
// non-ASCII text.
TEST(NaturalCompare, NumbersByValueCaseIgnoredOrderTotal) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int expected;  // <0, 0, >0
  };
  const Case cases[] = {
      {u"x2", u"x10", -1},     {u"x10", u"x9", 1},     {u"B", u"a", 1},         {u"a", u"B", -1},
      {u"plan", u"Plan", 1},   {u"x02", u"x2", -1},    {u"x", u"x1", -1},        {u"", u"a", -1},
      {u"a1b2", u"a1b10", -1}, {u"a", u"a", 0},        {u"9999999999999999999999", u"10000000000000000000000", -1},
      {u"図面2", u"図面10", -1},
  };
  for (const Case& c : cases) {
    const auto order = NaturalCompare(c.a, c.b);
    // Only the sign of the result is checked, folded to -1, 0 or 1; a failure prints the lengths
    // of both strings.
    const int got = order < 0 ? -1 : (order > 0 ? 1 : 0);
    EXPECT_EQ(got, c.expected) << std::u16string_view(c.a).size() << " vs " << std::u16string_view(c.b).size();
  }
}

TEST(FileList, StateSortComparesTheTextsOfTheLanguage) {
  // English: "Failed!" < "Success!" < "Waiting conversion"; Japanese texts order differently.
  FileList list;
  list.addEntry("/d/", "w.dwg");
  list.addEntry("/d/", "s.dwg");
  list.addEntry("/d/", "f.dwg");
  list.addEntry("/d/", "e.dwg");
  // Rows 2 and 3 share the Failed state, so in both directions they are ordered by name ascending,
  // e before f.
  list.setState(1, kTextSuccess);
  list.setState(2, kTextFailed);
  list.setState(3, kTextFailed);
  list.sort(SortColumn::state, false, kLangEnglish);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"e.dwg", "f.dwg", "s.dwg", "w.dwg"}));
  list.sort(SortColumn::state, true, kLangEnglish);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"w.dwg", "s.dwg", "e.dwg", "f.dwg"}));
  // Japanese: "変換失敗" (U+5931) < "変換待ち" (U+5F85) < "変換終了" (U+7D42).
  list.sort(SortColumn::state, false, kLangJapanese);
  // Same states with the Japanese texts: waiting now sorts before success, so w.dwg and s.dwg
  // trade places.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"e.dwg", "f.dwg", "w.dwg", "s.dwg"}));
}

// Sorting an empty list and a one-entry list must neither fail nor change anything.
TEST(FileList, SortOfFewerThanTwoEntriesIsHarmless) {
  FileList list;
  list.sort(SortColumn::name, true, kLangEnglish);
  list.addEntry("/d/", "a.dwg");
  list.sort(SortColumn::folder, true, kLangEnglish);
  EXPECT_EQ(Names(list), std::vector<std::string>{"a.dwg"});
}

// Acceptance needs a successful detectFormat, a format name on the accepted list, and no
// protection flag. The name match is case-sensitive, so the lower-case "autocad 2010 dwg" fails.
// 2021 DWG is refused while 2013 and 2018 pass. unknown.dwg fails because the fake returns
// OVK_ERR_INVALID_DRAWING for names missing from formats.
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
  // Ten families times two DXF kinds: all 20 names must be accepted.
  int accepted = 0;
  for (const char* family :
       {"R14/LT97", "2000", "2004", "2007", "2010", "2013", "2018", "R13/LT95", "GX-III", "GX-5/R12"}) {
    for (const char* kind : {"DXF", "DXF BIN"}) {
      accepted += IsAcceptedFormatName(std::string("AutoCAD ") + family + " " + kind) ? 1 : 0;
    }
  }
  EXPECT_EQ(accepted, 20);
  // The multi-version DWG name is accepted as a whole, while the bare "AutoCAD 2000 DWG" is
  // expected to be refused.
  EXPECT_TRUE(IsAcceptedFormatName("AutoCAD 2000/2002/2004/2005/2006 DWG"));
  for (const char* old_dwg : {"AutoCAD R12 DWG", "AutoCAD R10 DWG", "AutoCAD R9 DWG", "AutoCAD R2.x DWG",
                              "AutoCAD R1.x DWG"})
    EXPECT_TRUE(IsAcceptedFormatName(old_dwg)) << old_dwg;
  EXPECT_FALSE(IsAcceptedFormatName("AutoCAD 2000 DWG"));
}

// ScanFolder adds only files the engine accepts, skipping notes.txt and, when not recursive, the
// subfolder. listed.dwg is already in the list, so it is not added again, and the callback reports
// only the new indexes 1 and 2. With sorted set, a.dwg comes before b.dxf.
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

  // A recursive second scan adds only sub/deep.dwg, the one file not yet listed, at the end, for 4
  // entries.
  ASSERT_TRUE(ScanFolder(dir.str(), list, engine, {.recursive = true, .sorted = true}));
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(Paths(list).back(), dir.str() + "sub/deep.dwg");
}

// Every refused file has its reason; a folder scan names the refused files that are named like
// drawings, in natural name order, and a folder without drawings.
TEST(RefusalReason, EachReasonAndTheFolderScanReport) {
  TempDir dir;
  FakeEngine engine;
  // Each case places a file (or none), optionally registers a detected format and a protection
  // flag, and expects RefusalReason's text number, where 0 means accepted. Undetected files are
  // told apart by their content: empty, missing, contents that begin like a drawing but are cut
  // short (damaged even under a .bin name), or plain words.
  const struct {
    const char* name;
    const char* content;  // nullptr: no file
    const char* format;   // detected format, nullptr: not detected
    bool locked;
    int reason;
  } cases[] = {
      {"good.dwg", "x", "AutoCAD 2010 DWG", false, 0},
      {"empty.dwg", "", nullptr, false, kTextReasonEmpty},
      {"missing.dwg", nullptr, nullptr, false, kTextReasonUnreadable},
      {"cut.dwg", "AC1018 and then noise", nullptr, false, kTextReasonDamaged},
      {"cut.bin", "AC1015", nullptr, false, kTextReasonDamaged},
      {"broken.dxf", "  0\nSECTION\n  2\nHEA", nullptr, false, kTextReasonDamaged},
      {"notes.txt", "just words", nullptr, false, kTextReasonNotDrawing},
      {"locked.dwg", "x", "AutoCAD 2010 DWG", true, kTextReasonProtected},
      {"future.dwg", "x", "AutoCAD 2031 DWG", false, kTextReasonUnsupported},
      {"sheet.pdf", "x", "Portable Document", false, kTextReasonNotDrawing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.content != nullptr) WriteFile(dir.path() / c.name, c.content);
    if (c.format != nullptr) engine.formats[c.name] = c.format;
    if (c.locked) engine.protected_files[c.name] = 1;
    EXPECT_EQ(RefusalReason(dir.str() + c.name, engine), c.reason);
  }
  // A folder path is reported as not a drawing.
  EXPECT_EQ(RefusalReason(dir.path().string(), engine), kTextReasonNotDrawing) << "a folder";

  // Three more accepted drawings whose names differ in case and in digit length, to check the
  // natural order of the scan.
  for (const char* name : {"x10.dwg", "X9.dwg", "x1.dwg"}) {
    WriteFile(dir.path() / name, "x");
    engine.formats[name] = "AutoCAD 2010 DWG";
  }
  FileList list;
  std::vector<std::pair<std::string, int>> refused;
  ScanOptions options;
  options.sorted = options.natural = true;
  options.on_refused = [&](const std::string& path, int reason) { refused.emplace_back(path, reason); };
  // The scan keeps good.dwg and the x files in natural order (x1, X9, x10). Through on_refused it
  // reports only refused files named like drawings, sorted by name; cut.bin, notes.txt and
  // sheet.pdf are left out, and missing.dwg has no file to find.
  ASSERT_TRUE(ScanFolder(dir.str(), list, engine, options));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"good.dwg", "x1.dwg", "X9.dwg", "x10.dwg"}));
  EXPECT_EQ(refused, (std::vector<std::pair<std::string, int>>{{dir.str() + "broken.dxf", kTextReasonDamaged},
                                                                 {dir.str() + "cut.dwg", kTextReasonDamaged},
                                                                 {dir.str() + "empty.dwg", kTextReasonEmpty},
                                                                 {dir.str() + "future.dwg", kTextReasonUnsupported},
                                                                 {dir.str() + "locked.dwg", kTextReasonProtected}}));
  // A folder of other files: the folder itself is named; a second scan finds only listed drawings.
  TempDir other;
  // A folder holding no drawing-named files reports the folder itself with kTextReasonNoDrawings.
  WriteFile(other.path() / "readme.txt", "words");
  refused.clear();
  ASSERT_TRUE(ScanFolder(other.str(), list, engine, options));
  EXPECT_EQ(refused, (std::vector<std::pair<std::string, int>>{{other.str(), kTextReasonNoDrawings}}));
  refused.clear();
  // Rescanning dir adds nothing, because every accepted drawing is already listed, yet it still
  // reports the same five refusals.
  ASSERT_TRUE(ScanFolder(dir.str(), list, engine, options));
  EXPECT_EQ(refused.size(), 5u) << "drawings already listed are drawings: the folder is not said to hold none";
}

// A folder that cannot be read makes ScanFolder return false and leaves the list untouched.
TEST(ScanFolder, FolderThatCannotBeEnumeratedAddsNothing) {
  FileList list;
  FakeEngine engine;
  EXPECT_FALSE(ScanFolder("/nonexistent/folder/of/vx", list, engine));
  EXPECT_TRUE(list.empty());
}

// The folder part gives "/" for a file at the root and "./" when the path has no folder part at
// all.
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
