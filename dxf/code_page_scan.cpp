/*
 * Finds a drawing's declared code page by driving an ordinary ASCII or binary reader with a sink
 * that follows only the first section. The sink stops the reader as soon as the answer is known,
 * or the section ends, or the first section is not HEADER.
 */
#include "dxf/code_page_scan.h"

#include "dxf/binary_reader.h"
#include "dxf/pair.h"

namespace vx::dxf {
namespace {

std::string_view trimmed(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
  return v;
}

// Follows the first section only: a drawing whose first section is not HEADER declares nothing.
class CodePageSink final : public PairSink {
 public:
  // Only section markers (0), section names (2), variable names (9) and variable values (3) matter
  // here.
  bool recognises(int code) const override { return code == 0 || code == 2 || code == 3 || code == 9; }

  int on_pair(const Pair& pair) override {
    // The value is cut at the first NUL and trimmed, so "HEADER\r" or " SECTION" compare equal.
    const std::string_view v = trimmed(pair.value.substr(0, pair.value.find('\0')));
    if (!in_header_) {
      if (pair.code == 0) {
        // Any other 0 before the header, such as a drawing that starts with 0 EOF, ends the scan.
        if (v == "SECTION") section_opened_ = true;
        else done_ = true;
      } else if (pair.code == 2 && section_opened_) {
        in_header_ = v == "HEADER";
        done_ = !in_header_;
      }
      return 0;
    }
    if (pair.code == 0) {
      done_ = true;
    } else if (pair.code == 9) {
      // This is reset at every 9, so a 3 that belongs to another variable is ignored.
      marked_ = v == "$DWGCODEPAGE";
    } else if (pair.code == 3 && marked_) {
      page_ = code_page_of_dxf_name(v);
      done_ = true;
    }
    return 0;
  }

  bool finished() const override { return done_; }
  void physical_end() override { done_ = true; }
  const CodePage* page() const { return page_; }

 private:
  bool section_opened_ = false;
  bool in_header_ = false;
  bool marked_ = false;
  bool done_ = false;
  const CodePage* page_ = nullptr;
};

}  // namespace

const CodePage* scan_declared_code_page(AsciiReader::ReadFn read, void* context, bool binary) {
  CodePageSink sink;
  // A drawing the readers refuse ends the scan; the reading proper reports it.
  if (binary) {
    BinaryReader reader(read, context);
    (void)reader.run(sink);
  } else {
    AsciiReader reader(read, context, AsciiReaderOptions{});
    (void)reader.run(sink);
  }
  return sink.page();
}

}  // namespace vx::dxf
