#pragma once
// A small DXF writer for tests: builds ASCII drawings (CR LF or LF line ends) and binary drawings
// (two-byte group codes, or the one-byte codes of R12) from group-code/value pairs, so that a test
// states exactly the bytes a reader meets.
#include <cstdint>
#include <string>
#include <string_view>

namespace vx::test {

enum class DxfForm { ascii_crlf, ascii_lf, binary, binary_r12 };

class DxfWriter {
 public:
  explicit DxfWriter(DxfForm form = DxfForm::ascii_crlf);

  // Values: in ASCII each is the value line; in binary each is stored in its own encoding.
  DxfWriter& str(int code, std::string_view value);   // NUL-terminated string
  DxfWriter& real(int code, double value);            // 8-byte double
  DxfWriter& int16(int code, int value);              // 16-bit integer
  DxfWriter& int32(int code, int32_t value);          // 32-bit integer
  DxfWriter& boolean(int code, bool value);           // one byte
  DxfWriter& chunk(int code, std::string_view bytes); // binary chunk (ASCII: hexadecimal text)
  // An ASCII line written exactly as given (no effect in binary forms).
  DxfWriter& raw_line(std::string_view line);

  DxfWriter& section(std::string_view name);
  DxfWriter& endsec();
  DxfWriter& eof();
  DxfWriter& point(int code, double x, double y, double z = 0);  // code, code+10, code+20
  // A TEXT entity; `markers` adds the subclass markers of 2000-era drawings.
  DxfWriter& text(std::string_view value, double x, double y, std::string_view layer = "0", bool markers = true);
  DxfWriter& mtext(std::initializer_list<std::string_view> chunks, double x, double y, bool markers = true);
  DxfWriter& insert(std::string_view block, double x, double y, bool markers = true);
  // An INSERT whose attributes follow (group 66), on the given layer.
  DxfWriter& insert_with_attributes(std::string_view block, double x, double y, std::string_view layer = "0",
                                    bool markers = true);
  // An ATTRIB of the insert before it: value, tag and flags (1: invisible).
  DxfWriter& attrib(std::string_view value, std::string_view tag, double x, double y, std::string_view layer = "0",
                    int flags = 0, bool markers = true);
  // The end of an insert's attributes.
  DxfWriter& seqend(bool markers = true);
  DxfWriter& block(std::string_view name, bool markers = true, int flags = 0);
  DxfWriter& endblk(bool markers = true);
  DxfWriter& layer(std::string_view name, int flags, bool markers = true);

  const std::string& bytes() const { return out_; }
  // Writes the bytes to a file; true on success.
  bool save(const std::string& path) const;

 private:
  void code(int value);
  bool ascii() const { return form_ == DxfForm::ascii_crlf || form_ == DxfForm::ascii_lf; }
  void line(std::string_view text);

  DxfForm form_;
  std::string out_;
};

}  // namespace vx::test
