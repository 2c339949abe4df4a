#pragma once
// Fixtures of 2013 and 2018 drawings: attributes with every text field written out (the 2018
// attribute type sits behind them), the multi-line attributes of 2018, and whole files in the
// 2004-format container.
#include <string>
#include <vector>

#include "tests/dwg/dwg_fixtures.h"
#include "tests/support/dwg_container_writer.h"

namespace vx::test::r2013fx {

using dwgfx::Objects;

constexpr int k2013 = 27;
constexpr int k2018 = 32;

struct Attribute {
  bool attrib = true;      // ATTRIB, else ATTDEF
  uint32_t handle = 0;
  uint32_t owner = 0;      // the block reference that owns an ATTRIB (0: none)
  double x = 0, y = 0;
  uint8_t data_flags = 0xFF;  // which optional text fields are left out (0xFF: all of them)
  std::string value;          // the single-line value
  uint8_t type = 1;           // 2018 attribute type: 1 single line, 2 multi-line ATTRIB, 4 multi-line ATTDEF
  std::string embedded;       // the embedded text of a multi-line attribute
  bool background = false;    // the embedded text has a background colour with a name and a book name
  std::string tag;
  std::string prompt;         // ATTDEF only
};

// The fields of an embedded MTEXT: the entity fields without handle and extended data, then the
// text fields; `background` adds a named background colour.
inline void embedded_mtext(ObjectWriter& o, const Attribute& a) {
  BitWriter& d = o.data();
  d.bb(0);      // entity mode
  d.bl(0);      // reactors
  d.b(1);       // no extension dictionary
  d.b(0);       // no data-store data
  d.bs(256);    // colour by layer
  d.bd(1.0);    // linetype scale
  d.bb(3);      // linetype and plot style given by handle
  d.bb(3);
  d.bb(0);      // material
  d.rc(0);      // shadows
  d.b(0);
  d.b(0);
  d.b(0);
  d.bs(0);      // invisibility
  d.rc(29);     // lineweight by layer
  d.bd3(a.x, a.y + 1, 0);  // insertion point
  d.bd3(0, 0, 1);          // extrusion
  d.bd3(1, 0, 0);          // x axis
  d.bd(0);                 // rectangle width and height, text height
  d.bd(0);
  d.bd(2.5);
  d.bs(1);                 // attachment, direction
  d.bs(5);
  d.bd(2.0);               // extents
  d.bd(30.0);
  o.text(a.embedded);
  d.bs(1);                 // line spacing style and factor
  d.bd(1.0);
  d.b(0);
  d.bl(a.background ? 1 : 0);
  if (a.background) {
    d.bl(1);               // scale
    d.bs(0);               // colour: index, true colour, then a name and a book name
    d.bl(0xC2FF0000);
    d.rc(3);
    o.text("Warm");
    o.text("Book");
    d.bl(0);               // transparency
  }
  d.b(1);                  // not annotative: the column fields follow
  d.bs(4);
  d.b(1);
  d.bl(1);
  d.bd3(1, 0, 0);
  d.bd3(a.x, a.y + 1, 0);
  d.bd(0);
  d.bd(0);
  d.bd(30.0);
  d.bd(2.0);
  d.bs(0);                 // no columns
}

// An ATTRIB or ATTDEF of a 2013 (27) or 2018 (32) drawing with all of its text fields.
inline std::vector<uint8_t> attribute(int v, const Attribute& a) {
  ObjectWriter o(v, a.attrib ? vx::dwg::kTypeAttrib : vx::dwg::kTypeAttdef);
  o.entity_prefix(a.handle, a.owner ? 0 : 2);
  BitWriter& d = o.data();
  const uint8_t f = a.data_flags;
  d.rc(f);
  if (!(f & 0x01)) d.rd(0.5);  // elevation
  d.rd2(a.x, a.y);
  if (!(f & 0x02)) {             // alignment point
    d.dd(3, a.x + 4);
    d.dd(3, a.y);
  }
  d.b(0);                        // extrusion given
  d.bd3(0, 0, 1);
  d.b(0);                        // thickness given
  d.bd(0.25);
  if (!(f & 0x04)) d.rd(0.1);    // oblique angle
  if (!(f & 0x08)) d.rd(0.2);    // rotation
  d.rd(2.5);                     // height
  if (!(f & 0x10)) d.rd(0.9);    // width factor
  o.text(a.value);
  if (!(f & 0x20)) d.bs(2);      // generation
  if (!(f & 0x40)) d.bs(1);      // horizontal alignment
  if (!(f & 0x80)) d.bs(3);      // vertical alignment
  d.rc(0);                       // version
  if (v >= k2018) {
    d.rc(a.type);
    if (a.type == 2 || a.type == 4) {
      embedded_mtext(o, a);
      d.bs(0);                   // no annotative data
    }
  }
  o.text(a.tag);
  d.bs(0);                       // field length
  d.rc(0);                       // flags
  d.b(0);                        // lock position
  if (!a.attrib) {
    d.rc(0);
    o.text(a.prompt);
  }
  if (a.owner) o.handles().h(4, a.owner);
  o.handles().h(5, 0x10);        // layer
  return o.finish();
}

inline const char* version_text(int v) { return v == k2013 ? "AC1027" : "AC1032"; }

// A whole drawing of version v: the objects in the 2004-format container, with an optional
// summary information block.
inline std::vector<uint8_t> drawing(int v, const Objects& objects, const SummaryInfo* summary = nullptr) {
  std::vector<uint8_t> objects_image, handles_image;
  build_images(objects, v, objects_image, handles_image);
  R2004Writer w;
  w.set_version(version_text(v));
  w.add_section({"AcDb:Header", Bytes(32, 0)});
  w.add_section({"AcDb:AuxHeader", Bytes(16, 0)});
  w.add_section({"AcDb:Classes", Bytes(8, 0)});
  w.add_section({"AcDb:Handles", handles_image});
  w.add_section({"AcDb:AcDbObjects", objects_image});
  if (summary) w.set_summary(summary_block(*summary, true));
  return w.build();
}

}  // namespace vx::test::r2013fx
