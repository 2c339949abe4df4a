#pragma once
// One line-end convention per output: the texts of a drawing reach the output with LF (or, with
// --crlf, CR LF) for every line end, whatever the drawing or its reader wrote (multi-line texts of
// DXF drawings carry CR LF), and a text that does not end with a line end gets one. Works on the
// code units of the output charset: bytes, or 16- and 32-bit units in either byte order.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vx::cli {

struct UnitForm {
  size_t size = 1;          // 1, 2 or 4 bytes per code unit
  bool big_endian = false;  // for 2- and 4-byte units
};

// The code unit form of an output charset ("UTF-16", "UTF-16LE", "ISO-10646-UCS-4", ...) and the
// byte order asked for (for the names that leave it open).
UnitForm UnitFormOf(const std::string& charset, bool big_endian);

class LineEnds {
 public:
  LineEnds(UnitForm form, bool crlf) : form_(form), crlf_(crlf) {}

  // Appends the converted form of `length` bytes to `out`.
  void put(const char* data, size_t length, std::string& out);
  // Ends the output: a final line end when there was text and it did not end with one.
  void finish(std::string& out);

 private:
  uint32_t unit_at(const char* p) const;
  void append_unit(uint32_t unit, std::string& out) const;
  void append_line_end(std::string& out) const;
  void take(uint32_t unit, std::string& out);

  UnitForm form_;
  bool crlf_;
  std::string partial_;      // bytes of a code unit cut by the end of a piece
  bool pending_cr_ = false;  // a CR that may start a CR LF
  bool any_text_ = false;    // a unit other than a byte-order mark was seen
  bool at_line_end_ = false;
};

}  // namespace vx::cli
