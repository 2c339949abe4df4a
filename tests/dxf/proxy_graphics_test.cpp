// Proxy entities: the text primitives of their graphics, read with every bound checked, and the
// text they give in every DXF plug-in (one text of the proxy's class, lines in their order).
#include <cstring>
#include <string>
#include <vector>

#include "dxf/proxy_graphics.h"
#include "tests/dxf/dxf_test_util.h"

namespace vx::dxf::test {
namespace {

using vx::test::DxfForm;
using vx::test::DxfWriter;

// Builds proxy graphics: the header (size, primitive count) and primitives (size, type, body).
class Graphics {
 public:
  Graphics& u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) body_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  Graphics& real(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    for (int i = 0; i < 8; ++i) body_.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return *this;
  }
  Graphics& narrow(const std::string& s) {
    body_.insert(body_.end(), s.begin(), s.end());
    body_.push_back(0);
    return pad();
  }
  Graphics& wide(const std::u16string& s) {
    for (char16_t c : s) body_.push_back(static_cast<uint8_t>(c)), body_.push_back(static_cast<uint8_t>(c >> 8));
    body_.push_back(0), body_.push_back(0);
    return pad();
  }
  Graphics& pad() {
    while (body_.size() % 4 != 0) body_.push_back(0xCD);  // writers leave what was in memory
    return *this;
  }
  // Start, normal and direction of a text primitive.
  Graphics& placement(double x, double y, double dx = 1, double dy = 0) {
    return real(x).real(y).real(0).real(0).real(0).real(1).real(dx).real(dy).real(0);
  }
  // Ends the primitive being built: its head goes before the body.
  Graphics& primitive(uint32_t type, uint32_t size_change = 0) {
    std::vector<uint8_t> head;
    const uint32_t size = static_cast<uint32_t>(body_.size() + 8) + size_change;
    for (uint32_t v : {size, type})
      for (int i = 0; i < 4; ++i) head.push_back(static_cast<uint8_t>(v >> (8 * i)));
    done_.insert(done_.end(), head.begin(), head.end());
    done_.insert(done_.end(), body_.begin(), body_.end());
    body_.clear();
    ++count_;
    return *this;
  }
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out;
    for (uint32_t v : {static_cast<uint32_t>(done_.size() + 8), count_})
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    out.insert(out.end(), done_.begin(), done_.end());
    return out;
  }

 private:
  std::vector<uint8_t> body_, done_;
  uint32_t count_ = 0;
};

// A text of each of the four text types, a colour and a line between them.
Graphics four_texts() {
  Graphics g;
  g.u32(7).primitive(14);  // colour
  g.placement(1, 2).real(2.5).real(1).real(0).narrow("text").primitive(10);
  g.placement(3, 4).narrow("xx").u32(2).u32(1).real(4).real(1).real(0).real(1).narrow("txt.shx").narrow("").primitive(11);
  g.real(0).real(0).real(0).real(1).real(1).real(0).primitive(6);  // a line
  g.placement(5, 6).real(1.5).real(1).real(0).wide(u"caf\u00e9").primitive(36);
  g.placement(7, 8, 0, 1).wide(u"a\\b").u32(3).u32(1).real(3).real(1).real(0).real(1).wide(u"Arial").primitive(38);
  return g;
}

TEST(ProxyGraphics, TextPrimitivesOfEachKind) {
  const std::vector<uint8_t> data = four_texts().bytes();
  const std::vector<ProxyText> texts = proxy_graphics_texts(data);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].text, "text");
  EXPECT_EQ(texts[0].height, 2.5);
  EXPECT_EQ(texts[1].text, "xx");
  EXPECT_EQ(texts[1].height, 4);
  EXPECT_EQ(texts[1].x, 3);
  EXPECT_EQ(texts[1].y, 4);
  EXPECT_EQ(texts[2].text, "caf\\U+00E9");
  EXPECT_EQ(texts[2].height, 1.5);
  EXPECT_EQ(texts[3].text, "a\\U+005Cb");
  EXPECT_EQ(texts[3].height, 3);
  EXPECT_EQ(texts[3].dx, 0);
  EXPECT_EQ(texts[3].dy, 1);
  EXPECT_EQ(proxy_graphics_texts(data, 2).size(), 2u);
}

TEST(ProxyGraphics, DamagedDataEndsTheList) {
  const std::vector<uint8_t> whole = four_texts().bytes();
  // Every cut of the data gives the texts that lie whole before the cut, never more.
  size_t previous = 0;
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    const size_t n = proxy_graphics_texts(part).size();
    EXPECT_GE(n, previous);
    EXPECT_LE(n, 4u);
    previous = n;
  }
  EXPECT_EQ(previous, 4u);

  struct Case {
    const char* name;
    Graphics g;
    size_t texts;
  };
  Graphics too_long, too_short, unterminated, past_body;
  too_long.placement(0, 0).narrow("a").u32(1).u32(0).real(1).primitive(11, 64);
  too_short.u32(0).primitive(11, static_cast<uint32_t>(-6));  // size 6: less than its own head
  unterminated.placement(0, 0).real(1).real(1).real(0).u32(0x41414141).primitive(10);
  past_body.placement(0, 0).narrow("abc").primitive(11);  // the height lies past the primitive
  const Case cases[] = {{"size past the data", too_long, 0},
                        {"size below the head", too_short, 0},
                        {"string without its end", unterminated, 0},
                        {"field past the primitive", past_body, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(proxy_graphics_texts(c.g.bytes()).size(), c.texts);
  }
}

std::string hex(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (uint8_t b : bytes) s.push_back(kDigits[b >> 4]), s.push_back(kDigits[b & 15]);
  return s;
}

// A drawing with a proxy entity of class 501 (the second CLASS) on `layer`, its graphics in
// chunks of at most 127 bytes before its own data.
std::string proxy_drawing(DxfForm form, const char* second_class, const std::vector<uint8_t>& graphics,
                          const char* layer = "0") {
  DxfWriter w(form);
  w.section("CLASSES");
  for (const char* name : {"ACDBDICTIONARYWDFLT", second_class})
    w.str(0, "CLASS").str(1, name).str(2, "AcDbSomething").str(3, "Classes").int32(90, 0).int16(280, 0).int16(281, 1);
  w.endsec();
  w.section("TABLES").str(0, "TABLE").str(2, "LAYER").layer("F", 1).str(0, "ENDTBL").endsec();
  w.section("ENTITIES").str(0, "ACAD_PROXY_ENTITY").str(5, "640").str(100, "AcDbEntity").str(8, layer);
  w.str(100, "AcDbProxyEntity").int32(90, 498).int32(91, 501).int32(92, static_cast<int32_t>(graphics.size()));
  for (size_t at = 0; at < graphics.size(); at += 127) {
    const std::vector<uint8_t> chunk(graphics.begin() + static_cast<std::ptrdiff_t>(at),
                                     graphics.begin() + static_cast<std::ptrdiff_t>(std::min(graphics.size(), at + 127)));
    if (form == DxfForm::binary) w.chunk(310, std::string(chunk.begin(), chunk.end()));
    else w.str(310, hex(chunk));
  }
  // The entity's own data: chunks that are no graphics.
  w.int32(93, 16).chunk(310, "\x0B\x00\x00\x00").int32(94, 0);
  return w.endsec().eof().bytes();
}

TEST(ProxyGraphics, AProxyGivesOneTextOfItsClass) {
  Graphics lines;
  lines.placement(-2237.13, 605.22).narrow("xx").u32(2).u32(1).real(4).real(1).real(0).real(1).narrow("txt.shx").narrow("").primitive(11);
  lines.placement(-2237.13, 598.55).narrow("yy").u32(2).u32(1).real(4).real(1).real(0).real(1).narrow("txt.shx").narrow("").primitive(11);
  const std::vector<uint8_t> graphics = lines.bytes();
  const std::string multileader = std::to_string(OVK_ITEM_MULTILEADER), other = std::to_string(OVK_ITEM_OTHER);
  struct Case {
    const char* name;
    const char* class_name;
    const char* layer;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      // A multileader's text stands at the top of its first line.
      {"multileader", "MULTILEADER", "0", {"xx\r\nyy|" + multileader + "||-2237.13 609.22"}},
      {"another class", "SOME_CUSTOM_ENTITY", "0", {"xx\r\nyy|" + other + "||-2237.13 605.22"}},
      {"frozen layer", "MULTILEADER", "F", {}},
  };
  for (const DxfVariant* variant : {&kOvkDxf14, &kOvkDxf14B, &kOvkDxf15, &kOvkDxf15B}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(variant->log_name) + (variant->binary ? " binary " : " ") + c.name);
      const std::string drawing =
          proxy_drawing(variant->binary ? DxfForm::binary : DxfForm::ascii_crlf, c.class_name, graphics, c.layer);
      EXPECT_EQ(placed_items(*variant, drawing), c.items);
      EXPECT_EQ(extract(*variant, drawing).text, c.items.empty() ? "" : "xx\r\nyy");
    }
  }
}

}  // namespace
}  // namespace vx::dxf::test
