// The toolkit layer: the zip reader of the skin archives, the layout builder and the menus'
// placement.
#include <zlib.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "app/ui/toolkit/dialog_builder.h"
#include "app/ui/toolkit/menu_wnd.h"
#include "app/ui/toolkit/zip_reader.h"
#include "ui_test_support.h"

namespace vx::ui::test {
namespace {

// A minimal zip writer: local headers, central directory, end record. Method 0 stores the bytes,
// method 8 deflates them (raw deflate, as zip files hold it).
struct ZipMember {
  // The name is written into both headers; data is the uncompressed content.
  std::string name;
  std::string data;
  // Zip compression method: 8 deflates, and any other value writes the data unchanged under that
  // method number.
  uint16_t method;
};

// Writes little-endian, as zip fields are; bits above 0xFFFF are dropped.
void put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Negative window bits give raw deflate with no zlib header or checksum. deflateBound sizes the
// buffer so one Z_FINISH call completes, and the string is then cut to total_out.
std::string deflate_raw(const std::string& in) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, in.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Each member gets a local header and body in out, plus a matching central directory entry that
// points back to its offset. The directory is appended after all bodies and closed by the end
// record. CRC, time and date are written as zero.
std::string MakeZip(const std::vector<ZipMember>& members) {
  std::string out, directory;
  for (const ZipMember& m : members) {
    const std::string body = m.method == 8 ? deflate_raw(m.data) : m.data;
    const uint32_t offset = static_cast<uint32_t>(out.size());
    // Local header: signature, version 20, flags, method, time, date, CRC, compressed size (body),
    // uncompressed size (data), name length and extra length, 30 bytes in all.
    put32(out, 0x04034b50);
    put16(out, 20), put16(out, 0), put16(out, m.method), put16(out, 0), put16(out, 0);
    put32(out, 0), put32(out, static_cast<uint32_t>(body.size())), put32(out, static_cast<uint32_t>(m.data.size()));
    put16(out, static_cast<uint32_t>(m.name.size())), put16(out, 0);
    out += m.name + body;
    // The central entry repeats method and sizes, then zero comment, disk and attribute fields. It
    // ends with the local header offset at byte 42 of the entry.
    put32(directory, 0x02014b50);
    put16(directory, 20), put16(directory, 20), put16(directory, 0), put16(directory, m.method);
    put16(directory, 0), put16(directory, 0), put32(directory, 0);
    put32(directory, static_cast<uint32_t>(body.size())), put32(directory, static_cast<uint32_t>(m.data.size()));
    put16(directory, static_cast<uint32_t>(m.name.size())), put16(directory, 0), put16(directory, 0);
    put16(directory, 0), put16(directory, 0), put32(directory, 0), put32(directory, offset);
    directory += m.name;
  }
  const uint32_t dir_offset = static_cast<uint32_t>(out.size());
  out += directory;
  // End record: disk numbers, entry counts on this disk and in total, directory size and offset,
  // and comment length. With no comment it is 22 bytes.
  put32(out, 0x06054b50);
  put16(out, 0), put16(out, 0), put16(out, static_cast<uint32_t>(members.size()));
  put16(out, static_cast<uint32_t>(members.size()));
  put32(out, static_cast<uint32_t>(directory.size())), put32(out, dir_offset), put16(out, 0);
  return out;
}

// The span borrows the string's buffer, so the string must outlive the reader using it.
std::span<const uint8_t> bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

TEST(ZipReader, ReadsStoredAndDeflatedMembers) {
  // 3000 repeated bytes compress well, so member b really goes through the deflate path.
  const std::string layout(3000, 'x');
  const std::string zip = MakeZip({{"a.xml", "<Window/>", 0}, {"b.xml", layout, 8}});
  ZipReader reader(bytes(zip));
  ASSERT_TRUE(reader.valid());
  EXPECT_EQ(reader.names(), (std::vector<std::string>{"a.xml", "b.xml"}));
  auto a = reader.read("a.xml");
  auto b = reader.read("b.xml");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(std::string(a->begin(), a->end()), "<Window/>");
  EXPECT_EQ(std::string(b->begin(), b->end()), layout);
  EXPECT_FALSE(reader.read("A.xml"));  // names are exact
}

TEST(ZipReader, DamagedArchivesYieldNothing) {
  const std::string good = MakeZip({{"a.xml", std::string(500, 'y'), 8}});
  struct Case {
    const char* what;
    std::string data;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", ""});
  // Dropping the last 22 bytes removes exactly the end record.
  cases.push_back({"no end record", good.substr(0, good.size() - 22)});
  // Cutting at 10, 40 or 60 bytes and re-adding the end record leaves a directory offset that
  // points past the shortened data.
  for (std::size_t cut : {10u, 40u, 60u}) cases.push_back({"cut short", good.substr(0, cut) + good.substr(good.size() - 22)});
  std::string huge = good;  // declared size beyond the cap, in the directory entry
  // Worked offset: the single central entry is 46 fixed bytes plus the 5-byte name a.xml, and it
  // sits right before the 22-byte end record.
  const std::size_t dir = good.size() - 22 - (46 + 5);
  // Bytes 24 to 27 of the central entry hold the uncompressed size; 0x7f in each byte makes it
  // about two billion.
  huge[dir + 24] = huge[dir + 25] = huge[dir + 26] = huge[dir + 27] = '\x7f';
  cases.push_back({"declared size over the cap", huge});
  std::string body_bad = good;  // the deflated body replaced by garbage
  // The local header is 30 bytes plus the 5-byte name, so the deflated body starts at 35; bytes 35
  // to 44 are overwritten.
  for (std::size_t i = 35; i < 45; ++i) body_bad[i] = '\xff';
  cases.push_back({"garbage body", body_bad});
  std::string offset_bad = good;  // local header offset past the end
  // Bytes 42 and 43 are the low half of the local header offset.
  offset_bad[dir + 42] = offset_bad[dir + 43] = '\x7f';
  cases.push_back({"offset past the end", offset_bad});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipReader reader(bytes(c.data));
    // Every damaged case must give no value at all, not partial content.
    EXPECT_FALSE(reader.read("a.xml").has_value());
  }
}

class Builder : public UiTest {};

TEST_F(Builder, BuildsFromFolderOrArchiveAndFindsControlsIgnoringCase) {
  // The empty archive name builds from the resource folder and the other from the jp zip; both
  // must give the same controls.
  for (const char* archive : {"", "FolioSkin+icon_jp.zip"}) {
    SCOPED_TRACE(archive);
    SkinStore::instance().set_archive(archive);
    QWidget host;
    PaintManager pm(&host);
    DialogBuilder builder;
    // create turns the layout into widgets; on failure it returns null and error() says why.
    QWidget* root = builder.create("FileInfo.xml", pm);
    ASSERT_NE(root, nullptr) << builder.error().toStdString();
    pm.attach(root);
    // Lookups match names regardless of case and also by widget type, so btnOK, a button, is not
    // found as a QLineEdit.
    EXPECT_NE(pm.find<QLineEdit>("title"), nullptr);
    EXPECT_NE(pm.find<QLineEdit>("CATEGORY"), nullptr);
    EXPECT_EQ(pm.find<QLineEdit>("btnOK"), nullptr);  // a button, not an edit
    EXPECT_EQ(pm.attributes().round_corner, QSize(8, 8));
  }
}

TEST_F(Builder, MissingOrBrokenLayoutsAreReported) {
  const fs::path skin = dir_ / "skin";
  fs::create_directories(skin);
  WriteFile(skin / "odd.xml", "<Window><VerticalLayout><Gauge name=\"g\"/></VerticalLayout></Window>");
  WriteFile(skin / "bad.xml", "<Window><VerticalLayout>");
  WriteFile(skin / "foliomain+list.xml", "<Window><VerticalLayout><Button name=\"btnExcute\"/></VerticalLayout></Window>");
  // The skin folder holds a main layout with only one button, which the window test below relies
  // on.
  SkinStore::instance().set_resource_path(QString::fromStdString(skin.string()));
  QWidget host;
  PaintManager pm(&host);
  DialogBuilder builder;
  // An unknown element makes the build fail, and the error names it.
  EXPECT_EQ(builder.create("odd.xml", pm), nullptr);
  EXPECT_TRUE(builder.error().contains("Gauge"));
  // Unclosed XML also fails, and a missing file is named in the error.
  EXPECT_EQ(builder.create("bad.xml", pm), nullptr);
  EXPECT_EQ(builder.create("absent.xml", pm), nullptr);
  EXPECT_TRUE(builder.error().contains("absent.xml"));

  // The main window refuses to run with controls missing from its layout.
  FolioZephWnd window(engine_);
  // create fails on the stub layout, and the error lists the missing controls by name.
  EXPECT_FALSE(window.create());
  EXPECT_TRUE(window.error().contains("filelist"));
  EXPECT_TRUE(window.error().contains("closebtn"));
}

TEST(MenuPlacement, StaysInsideTheWorkArea) {
  const QRect area(0, 0, 1000, 700);
  struct Case {
    QPoint at;
    QSize size;
    QPoint expected;
  };
  const Case cases[] = {
      {{100, 100}, {150, 90}, {100, 100}},  // fits
      {{950, 680}, {150, 90}, {850, 610}},  // moved up and left to end at the edges
      {{10, 650}, {150, 900}, {10, 0}},     // taller than the area: top
      {{900, 10}, {1200, 90}, {0, 10}},     // wider than the area: left
  };
  // Worked case: at (950,680), a 150x90 menu would end at (1100,770), so it moves to (850,610) to
  // end on the 1000x700 edges. A side longer than the area starts at 0.
  for (const Case& c : cases) EXPECT_EQ(MenuWnd::place_inside(c.at, c.size, area), c.expected);
}

}  // namespace
}  // namespace vx::ui::test

namespace vx::ui::test {
namespace {

// The overwrite question: Replace or Skip, each for this file or, with the check box, for all the
// rest; Skip is the default and Esc's answer, since it loses nothing.
TEST(MessageBoxes, ReplaceQuestionGivesItsFourAnswers) {
  platform::MessageRequest request;
  request.text = "“plan.txt” already exists.";
  request.caption = "Replace the text file?";
  request.style = platform::MessageStyle::replace_question;
  request.buttons = {"Replace", "Skip"};
  request.check_text = "Apply to all remaining files";
  struct Case {
    const char* button;
    bool to_all;
    int answer;
  };
  // Each case builds a fresh box, so no click or check state carries over between cases.
  for (const Case& c : {Case{"Replace", false, platform::kAnswerOk}, Case{"Replace", true, platform::kAnswerYesToAll},
                        Case{"Skip", false, platform::kAnswerCancel}, Case{"Skip", true, platform::kAnswerNoToAll}}) {
    SCOPED_TRACE(std::string(c.button) + (c.to_all ? " to all" : ""));
    const std::unique_ptr<QMessageBox> box = platform::make_message_box(request);
    // Setting check_text makes the box carry a check box with that text.
    ASSERT_NE(box->checkBox(), nullptr);
    EXPECT_EQ(box->checkBox()->text(), "Apply to all remaining files");
    EXPECT_EQ(box->defaultButton()->text(), "Skip");
    EXPECT_EQ(box->escapeButton()->text(), "Skip");
    box->checkBox()->setChecked(c.to_all);
    // Only the button whose text matches is clicked; answer_of then combines that button with the
    // check box state.
    for (QAbstractButton* b : box->buttons())
      if (b->text() == c.button) b->click();
    EXPECT_EQ(platform::answer_of(*box, request), c.answer);
  }
  // Closed without a button: Skip, this file only.
  const std::unique_ptr<QMessageBox> box = platform::make_message_box(request);
  // A box closed without a click counts as Skip, for this file only.
  EXPECT_EQ(platform::answer_of(*box, request), platform::kAnswerCancel);
}

}  // namespace
}  // namespace vx::ui::test
