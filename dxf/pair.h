#pragma once
// One group-code/value pair as the readers hand it to the section logic, and the interface of
// the logic that consumes pairs.
#include <cstdint>
#include <string_view>

namespace vx::dxf {

struct Pair {
  int code = 0;
  std::string_view value;  // string value, chunk bytes (binary) or the whole value line (ASCII)
  bool text_form = false;  // ASCII: numbers are read from the value text
  double real = 0;         // binary: the double of codes 10-59, 110-149, 210-239, 1010-1059
  int32_t integer = 0;     // binary: the 16- or 32-bit integer

  double as_real() const;
  int32_t as_int() const;
};

// Decimal number at the start of a value line, as C's atof/atoi read it (leading blanks skipped,
// anything unparsable gives 0).
double parse_real(std::string_view text);
int32_t parse_int(std::string_view text);
// A handle: up to 16 hexadecimal digits (ASCII drawings may pad the line with blanks); 0 for none.
uint64_t parse_handle(std::string_view text);

class PairSink {
 public:
  virtual ~PairSink() = default;
  // ASCII readers: whether the current state listens to this group code. `code` is the numeric
  // value, `exact` tells whether the line spells exactly that number.
  virtual bool recognises(int code) const = 0;
  virtual int on_pair(const Pair& pair) = 0;
  // The "EOF" marker was read, or reading is to stop for another reason.
  virtual bool finished() const = 0;
  // The physical end of the file was reached.
  virtual void physical_end() = 0;
};

}  // namespace vx::dxf
