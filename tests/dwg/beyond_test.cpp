// Texts beyond TEXT and MTEXT in DWG drawings: the multileader's label from its annotation context.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "dwg/objects/decoders.h"
#include "dwg/driver.h"
#include "dwg/objects/multileader_decoder.h"
#include "tests/support/dwg_writer.h"

namespace {

using vx::test::BitWriter;

constexpr uint32_t kMultileaderClass = 512;

struct Built {
  std::vector<uint8_t> bytes;
  uint64_t bit_size = 0;
};

// A multileader entity body (from the handle on) of the 2004, 2007 or 2010 format, with one leader
// root holding one leader line of `points` points; the label is in the data (2004) or in the string
// stream.
Built multileader_body(int version, const std::u16string& label, double lx, double ly, uint32_t points = 2) {
  BitWriter w;
  w.h(0, 0x2A);
  w.bs(0);  // no extended data
  w.b(0);   // no graphics
  w.bb(0);
  w.bl(0);
  w.b(1);
  w.bs(7);
  w.bd(1.0);
  w.bb(0);
  w.bb(0);
  if (version >= 21) w.bb(0), w.rc(0);  // material, shadow
  if (version >= 24) w.b(0), w.b(0), w.b(0);
  w.bs(0);  // invisibility
  w.rc(0);  // lineweight
  if (version >= 24) w.bs(2);
  w.bl(1);  // one leader root
  w.b(1);
  w.b(1);
  w.bd3(5, 5, 0);
  w.bd3(1, 0, 0);
  w.bl(0);  // no breaks
  w.bl(0);
  w.bd(0.36);
  w.bl(1);  // one leader line
  w.bl(points);
  for (uint32_t i = 0; i < points; ++i) w.bd3(i, 2.0 * i, 0);
  w.bl(0);  // no break infos
  w.bl(0);
  if (version >= 24) {
    w.bs(1);
    w.bs(0), w.bl(0), w.rc(0);  // colour
    w.bl(0);
    w.bd(0.18);
    w.bl(0);
    w.bs(0);  // attachment direction
  }
  w.bd(1.0);
  w.bd3(-1, -1, 0);  // content base point
  w.bd(0.18), w.bd(0.18), w.bd(0.09);
  for (int i = 0; i < 4; ++i) w.bs(1);
  w.b(1);  // has text
  if (version < 21) w.tv(std::string(label.begin(), label.end()));
  w.bd3(0, 0, 1);
  w.bd3(lx, ly, 0);  // label location
  w.bd3(1, 0, 0);
  if (version >= 21) {
    uint64_t strings = w.bit_count();
    w.tu(label);
    w.rs(static_cast<uint32_t>(w.bit_count() - strings));
    w.b(1);
  }
  Built b;
  b.bit_size = w.bit_count();
  w.h(5, 0x10);  // the handle stream
  w.rl(0);
  b.bytes = w.take();
  return b;
}

struct Decoded {
  int rc = 0;
  vx::dwg::DrawingTables tables;  // the texts with the store their bytes are kept in
};

Decoded decode(int version, const Built& b) {
  static const vx::dwg::DwgVariant variant{"OvkDwg24", vx::dwg::kOvkDwg15 | vx::dwg::kOvkDwg24, "dwg2007", true};
  vx::dwg::DwgContext ctx;
  ctx.variant = &variant;
  ctx.set_format(vx::dwg::version_row(static_cast<vx::dwg::DwgVersion>(version)));
  ctx.classes.multileader = true;
  ctx.classes.multileader_class = kMultileaderClass;
  std::vector<uint8_t> work = b.bytes;
  work.resize(work.size() + 8, 0);
  ctx.cursor.reset(work.data(), work.size(), static_cast<uint32_t>(b.bytes.size()));
  vx::dwg::FramedObject o;
  o.size = static_cast<uint32_t>(b.bytes.size());
  o.type = kMultileaderClass;
  o.bit_size = b.bit_size;
  o.after_type = 0;
  Decoded d;
  d.rc = vx::dwg::decode_object(ctx, o).code();
  d.tables = std::move(ctx.tables);
  return d;
}

std::u16string as_u16(const std::vector<uint8_t>& bytes) {
  std::u16string s;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) s.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
  return s;
}

TEST(MultileaderDecoder, LabelCleanedLikeMTextAtItsLocation) {
  for (int version : {18, 21, 24}) {
    Decoded d = decode(version, multileader_body(version, u"{\\fArial|b0;Top}\\Plabel", 40, 30));
    ASSERT_EQ(d.rc, 0) << version;
    ASSERT_EQ(d.tables.texts.size(), 1u) << version;
    const uint8_t* bytes = d.tables.text_bytes.data(d.tables.texts[0].text);
    std::vector<uint8_t> t(bytes, bytes + d.tables.texts[0].text.size());
    if (version < 21) {
      EXPECT_EQ(std::string(t.begin(), t.end()), "Top\r\nlabel");
    } else {
      EXPECT_EQ(as_u16(t), u"Top\r\nlabel") << version;
    }
    EXPECT_EQ(d.tables.texts[0].kind, vx::dwg::kKindMText);
    EXPECT_EQ(d.tables.texts[0].handle, 0x2Au);
    EXPECT_DOUBLE_EQ(d.tables.texts[0].x, 40);
    EXPECT_DOUBLE_EQ(d.tables.texts[0].y, 30);
  }
}

TEST(MultileaderDecoder, NothingFromDamagedOrEmptyLeaders) {
  // A label of formatting codes only; an object cut inside its leader points.
  EXPECT_TRUE(decode(24, multileader_body(24, u"{\\H2x;}", 0, 0)).tables.texts.empty());
  Built truncated = multileader_body(24, u"never", 0, 0, 3);
  truncated.bytes.resize(truncated.bytes.size() / 3);
  truncated.bit_size = truncated.bytes.size() * 8 - 40;
  Decoded d = decode(24, truncated);
  EXPECT_EQ(d.rc, 0);
  EXPECT_TRUE(d.tables.texts.empty());
}

// A 2004-format class section: sentinel, size, header, then records. The record before the
// multileader carries a field more than the others, which the scan passes over.
std::vector<uint8_t> class_section(bool with_multileader) {
  BitWriter w;
  w.bs(510);
  w.rc(0);
  w.rc(0);
  w.b(1);
  struct Record {
    uint32_t number;
    const char* cpp;
    bool extra;
  } records[] = {{500, "AcDbTable", false}, {501, "AcDbMLeaderStyle", true},
                 {502, with_multileader ? "AcDbMLeader" : "AcDbLayout", false}};
  for (const Record& r : records) {
    w.bs(r.number);
    w.bs(0);
    w.tv("ObjectDBX Classes");
    w.tv(r.cpp);
    w.tv("NAME");
    w.b(0);
    w.bs(499);
    w.bl(1);
    w.bs(27);
    w.bs(0);
    w.bl(0);
    w.bl(0);
    if (r.extra) w.bl(123456), w.bs(77);
  }
  std::vector<uint8_t> body = w.take();
  std::vector<uint8_t> out(16, 0x8D);
  uint32_t size = static_cast<uint32_t>(body.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(size >> (8 * i)));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST(ClassScan2004, MultileaderAndTableFoundPastAnOddRecord) {
  static const vx::dwg::DwgVariant variant{"OvkDwg24", vx::dwg::kOvkDwg15 | vx::dwg::kOvkDwg24, "dwg2004", true};
  for (bool present : {true, false}) {
    vx::dwg::DwgContext ctx;
    ctx.variant = &variant;
    ctx.set_format(vx::dwg::version_row(static_cast<vx::dwg::DwgVersion>(18)));
    std::vector<uint8_t> section = class_section(present);
    vx::dwg::scan_multileader_class_r2004(ctx, section.data(), section.size());
    EXPECT_EQ(ctx.classes.multileader, present);
    EXPECT_TRUE(ctx.classes.table);
    EXPECT_EQ(ctx.classes.table_class, 500u);
    if (present) {
      EXPECT_EQ(ctx.classes.multileader_class, 502u);
    }
    // Any cut of the section is read safely.
    for (size_t cut = 0; cut < section.size(); cut += 7) {
      vx::dwg::DwgContext partial;
      partial.variant = &variant;
      partial.set_format(vx::dwg::version_row(static_cast<vx::dwg::DwgVersion>(18)));
      vx::dwg::scan_multileader_class_r2004(partial, section.data(), cut);
    }
  }
}

// Class names as 2000-format drawings of some writers store them: with their terminating zero
// counted in the length. Every class the decoders know is found all the same.
TEST(ClassScan, NamesWithTheirTerminatingZero) {
  using namespace std::string_view_literals;
  vx::dwg::ClassScan classes;
  vx::dwg::note_class(classes, "AcDbMLeader\0"sv, 501);
  vx::dwg::note_class(classes, "AcDbTable\0"sv, 502);
  vx::dwg::note_class(classes, "AcDbLayout\0"sv, 503);
  vx::dwg::note_class(classes, "AcDbArcDimension\0"sv, 504);
  EXPECT_TRUE(classes.multileader && classes.multileader_class == 501);
  EXPECT_TRUE(classes.table && classes.table_class == 502);
  EXPECT_TRUE(classes.layout && classes.layout_class == 503);
  EXPECT_TRUE(classes.arc_dimension && classes.arc_dimension_class == 504);
}

int append(void* context, const void* data, size_t length) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), length);
  return 0;
}

// The corpus drawing saved in each format: multileader labels and the cells of its tables come out.
TEST(BeyondCorpus, MultileaderAndTableTextsPerVersion) {
  static const vx::dwg::DwgVariant variant{"OvkDwg24", vx::dwg::kOvkDwg15 | vx::dwg::kOvkDwg24, "dwg2007", true};
  for (const char* version : {"AC1015", "AC1018", "AC1021", "AC1024"}) {
    std::string path = std::string(VX_SHARED_DIR) + "/corpus/acadsharp/sample_" + version + ".dwg";
    if (!std::ifstream(path)) GTEST_SKIP() << "corpus drawing not found: " << path;
    ExtractOptions options;
    std::memset(&options, 0, sizeof options);
    std::strcpy(options.target_charset, "UTF-8");
    std::strcpy(options.language, "English");
    options.flags = OVK_FLAG_FORM1 | OVK_FLAG_SEPARATOR;
    options.separator = '\n';
    SourceInfo info{};
    info.language_code = OVK_LANG_WESTERN;
    std::string text;
    OvkOutStream stream{append, &text};
    ASSERT_EQ(vx::dwg::get_text_stream(variant, path.c_str(), &stream, &options, &info, nullptr), 0) << version;
    for (const char* want : {"MLeader text, hello!", "MULTILEADER TEST", "Table sample", "cell text"})
      EXPECT_NE(text.find(want), std::string::npos) << version << ": " << want;
  }
}

}  // namespace
