/*
 * Builds a DXF in memory in one of three forms chosen at construction: ASCII with CRLF, ASCII with
 * LF only, or binary (whose binary_r12 variant writes group codes differently). Every group writes
 * its code through code() and then its value: on its own line in ASCII, or as little-endian bytes
 * in binary. Entity helpers chain str, real, int16 and point calls and, when markers is set, add
 * the code-100 subclass markers. save() writes the accumulated bytes to a file.
 */
#include "tests/support/dxf_writer.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace vx::test {
namespace {

void put_le(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

DxfWriter::DxfWriter(DxfForm form) : form_(form) {
  // The explicit length of 22 keeps the trailing NUL, which a plain C-string append would drop.
  if (!ascii()) out_.assign("AutoCAD Binary DXF\r\n\x1a\0", 22);
}

void DxfWriter::line(std::string_view text) {
  out_.append(text);
  // Only ascii_lf uses a bare LF; every other form gets CRLF.
  out_.append(form_ == DxfForm::ascii_lf ? "\n" : "\r\n");
}

void DxfWriter::code(int value) {
  if (ascii()) {
    char text[16];
    // "%3d" right-aligns the code to three columns, so 8 becomes "  8".
    std::snprintf(text, sizeof text, "%3d", value);
    line(text);
  } else if (form_ == DxfForm::binary_r12 && value < 255) {
    out_.push_back(static_cast<char>(value));
  } else {
    if (form_ == DxfForm::binary_r12) out_.push_back(static_cast<char>(255));
    put_le(out_, static_cast<uint16_t>(value), 2);
  }
}

DxfWriter& DxfWriter::str(int c, std::string_view value) {
  code(c);
  if (ascii()) {
    line(value);
  } else {
    // Binary strings end with a NUL instead of a line break.
    out_.append(value);
    out_.push_back('\0');
  }
  return *this;
}

DxfWriter& DxfWriter::real(int c, double value) {
  code(c);
  if (ascii()) {
    char text[40];
    // %.17g gives enough digits to read back the exact double; 2.5 is written as "2.5".
    std::snprintf(text, sizeof text, "%.17g", value);
    line(text);
  } else {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    put_le(out_, bits, 8);
  }
  return *this;
}

DxfWriter& DxfWriter::int16(int c, int value) {
  code(c);
  if (ascii()) {
    char text[16];
    // "%6d" right-aligns the value to six columns.
    std::snprintf(text, sizeof text, "%6d", value);
    line(text);
  } else {
    put_le(out_, static_cast<uint16_t>(value), 2);
  }
  return *this;
}

DxfWriter& DxfWriter::int32(int c, int32_t value) {
  code(c);
  if (ascii()) {
    line(std::to_string(value));
  } else {
    put_le(out_, static_cast<uint32_t>(value), 4);
  }
  return *this;
}

DxfWriter& DxfWriter::boolean(int c, bool value) {
  code(c);
  if (ascii()) line(value ? "1" : "0");
  else out_.push_back(value ? 1 : 0);
  return *this;
}

DxfWriter& DxfWriter::chunk(int c, std::string_view bytes) {
  code(c);
  if (ascii()) {
    // ASCII writes two uppercase hex digits per byte; binary writes a length byte, then the raw
    // bytes.
    static const char kHex[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char b : bytes) {
      hex.push_back(kHex[b >> 4]);
      hex.push_back(kHex[b & 15]);
    }
    line(hex);
  } else {
    out_.push_back(static_cast<char>(bytes.size()));
    out_.append(bytes);
  }
  return *this;
}

DxfWriter& DxfWriter::raw_line(std::string_view text) {
  // Appended with no line ending; binary forms ignore it.
  if (ascii()) out_.append(text);
  return *this;
}

DxfWriter& DxfWriter::section(std::string_view name) { return str(0, "SECTION").str(2, name); }
DxfWriter& DxfWriter::endsec() { return str(0, "ENDSEC"); }
DxfWriter& DxfWriter::eof() { return str(0, "EOF"); }

// The y and z codes are c + 10 and c + 20, so point(10, ...) writes codes 10, 20 and 30.
DxfWriter& DxfWriter::point(int c, double x, double y, double z) { return real(c, x).real(c + 10, y).real(c + 20, z); }

// The height is fixed at 2.5. With markers, AcDbText is written twice: before the point and again
// after the value.
DxfWriter& DxfWriter::text(std::string_view value, double x, double y, std::string_view layer, bool markers) {
  str(0, "TEXT");
  if (markers) str(100, "AcDbEntity");
  str(8, layer);
  if (markers) str(100, "AcDbText");
  point(10, x, y);
  real(40, 2.5);
  str(1, value);
  if (markers) str(100, "AcDbText");
  return *this;
}

DxfWriter& DxfWriter::mtext(std::initializer_list<std::string_view> chunks, double x, double y, bool markers) {
  str(0, "MTEXT");
  if (markers) str(100, "AcDbEntity");
  str(8, "0");
  if (markers) str(100, "AcDbMText");
  point(10, x, y);
  real(40, 2.5);
  size_t n = chunks.size(), i = 0;
  // Every chunk but the last goes under code 3, and the last under code 1. {"a", "b", "c"} gives
  // 3, 3, 1, and a single chunk gives 1.
  for (std::string_view chunk : chunks) str(++i == n ? 1 : 3, chunk);
  return *this;
}

DxfWriter& DxfWriter::insert(std::string_view block, double x, double y, bool markers) {
  str(0, "INSERT");
  if (markers) str(100, "AcDbEntity");
  str(8, "0");
  if (markers) str(100, "AcDbBlockReference");
  str(2, block);
  return point(10, x, y);
}

DxfWriter& DxfWriter::insert_with_attributes(std::string_view block, double x, double y, std::string_view layer,
                                             bool markers) {
  str(0, "INSERT");
  if (markers) str(100, "AcDbEntity");
  str(8, layer);
  if (markers) str(100, "AcDbBlockReference");
  // Group 66 = 1 comes before the block name, marking that attribute entities follow.
  int16(66, 1);
  str(2, block);
  return point(10, x, y);
}

DxfWriter& DxfWriter::attrib(std::string_view value, std::string_view tag, double x, double y, std::string_view layer,
                             int flags, bool markers) {
  str(0, "ATTRIB");
  if (markers) str(100, "AcDbEntity");
  str(8, layer);
  if (markers) str(100, "AcDbText");
  point(10, x, y);
  real(40, 2.5);
  str(1, value);
  if (markers) str(100, "AcDbAttribute");
  str(2, tag);
  return int16(70, flags);
}

DxfWriter& DxfWriter::seqend(bool markers) {
  str(0, "SEQEND");
  if (markers) str(100, "AcDbEntity");
  return str(8, "0");
}

DxfWriter& DxfWriter::block(std::string_view name, bool markers, int flags) {
  str(0, "BLOCK");
  if (markers) str(100, "AcDbEntity");
  str(8, "0");
  if (markers) str(100, "AcDbBlockBegin");
  str(2, name);
  int16(70, flags);
  point(10, 0, 0);
  return str(3, name);
}

DxfWriter& DxfWriter::endblk(bool markers) {
  str(0, "ENDBLK");
  // Without markers the ENDBLK has only its type group, with no layer.
  if (markers) str(100, "AcDbEntity").str(8, "0").str(100, "AcDbBlockEnd");
  return *this;
}

DxfWriter& DxfWriter::layer(std::string_view name, int flags, bool markers) {
  str(0, "LAYER");
  if (markers) str(100, "AcDbSymbolTableRecord").str(100, "AcDbLayerTableRecord");
  str(2, name);
  return int16(70, flags);
}

// Truncates the target file; returns false if opening or writing fails.
bool DxfWriter::save(const std::string& path) const {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out_.data(), static_cast<std::streamsize>(out_.size()));
  return static_cast<bool>(file);
}

}  // namespace vx::test
