#pragma once
// Conversion of stored drawing text into the request's target charset through the runtime's
// converter: once (`convert_text`, for the odd sign or name), or with a converter kept for the whole
// call (`KeptConverter`, for the texts themselves: a drawing's thousands of texts then pay for no
// charset look-up, descriptor or buffer of their own).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/contract.h"
#include "common/ovkbase.h"
#include "dwg/base/status.h"

namespace vx::dwg {

// Runs the runtime's converter once: `length` bytes of `text` from source_charset to the target
// charset of the options. The result is left in `out`. OK or 3000.
Status convert_text(const ExtractOptions* options, const uint8_t* text, size_t length, const char* source_charset,
                    bool multibyte, bool start_of_output, std::vector<char>& out);

// One converter from a source charset into the target of the options, opened at its first text and
// kept until the source charset or the options change or the converter goes. Each text is converted
// as convert_text converts it (the same bytes, the shift state of a stateful target closed at its
// end); `out` keeps its capacity from text to text.
class KeptConverter {
 public:
  KeptConverter() = default;
  KeptConverter(const KeptConverter&) = delete;
  KeptConverter& operator=(const KeptConverter&) = delete;
  ~KeptConverter() { close(); }

  // `source_charset` must stay valid while the converter is kept (the code-page table's names and
  // string literals do). OK or 3000.
  Status convert(const ExtractOptions* options, const char* source_charset, bool multibyte, const uint8_t* text,
                 size_t length, bool start_of_output, std::vector<char>& out);
  void close();

 private:
  Status open(const ExtractOptions* options, const char* source_charset, bool multibyte);

  OvkConverter converter_{};
  bool open_ = false;
  const ExtractOptions* options_ = nullptr;
  const char* source_charset_ = nullptr;
  bool multibyte_ = false;
  int charset_code_ = -1;     // OvkCharsetCode of the source charset
  std::vector<char> input_;  // the prepared text; grows, never shrinks
};

}  // namespace vx::dwg
