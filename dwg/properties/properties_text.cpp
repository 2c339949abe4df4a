/*
 * Converts property texts from a drawing's charset into the charset named in the caller's options
 * and stores them in fixed-size record fields. convert builds a target and a source description
 * from the options, opens the converter with both, prepares the input bytes, runs the conversion
 * into a local buffer and copies what it produced into `out`. store writes a non-empty result into
 * a field, and store_dwg_time_text feeds a formatted date or time through convert and then store.
 */
#include <cstring>
#include <vector>

#include "common/ovkbase.h"
#include "common/property_slots.h"
#include "dwg/properties/properties.h"
#include "dwg/properties/properties_text.h"

namespace vx::dwg::properties {

namespace {

// The first set flag in order FORM1 to FORM5 wins, so flags holding FORM2 and FORM4 give 2; no
// form flag gives 0.
uint32_t encoding_form(uint32_t flags) {
  if (flags & OVK_FLAG_FORM1) return 1;
  if (flags & OVK_FLAG_FORM2) return 2;
  if (flags & OVK_FLAG_FORM3) return 3;
  if (flags & OVK_FLAG_FORM4) return 4;
  if (flags & OVK_FLAG_FORM5) return 5;
  return 0;
}

}  // namespace

Status convert(const char* source_charset, bool multibyte, const uint8_t* bytes, size_t length,
               const ExtractOptions* options, std::string& out) {
  out.clear();
  if (options == nullptr) return OVK_ERR_OTHER;
  // An empty input returns OK with `out` empty and never opens the converter.
  if (length == 0) return OVK_OK;

  OvkTargetDesc target{};
  target.byte_order = options->byte_order;
  target.start_of_output = 0;  // property texts never open an output
  target.one_a = 1;
  // The comparison is bounded by the field's size, so a charset name that fills the whole field
  // still compares.
  if (std::strncmp(options->target_charset, "ISO-8859-1", sizeof options->target_charset) == 0) {
    target.replacement[0] = '?';
    target.replacement[1] = '?';
  }
  target.one_b = 1;
  target.encoding_form = encoding_form(options->flags);

  OvkSourceDesc source{};
  source.multibyte = multibyte ? 1 : 0;
  source.one = 1;
  std::strncpy(source.charset, source_charset, sizeof source.charset - 1);

  // One byte longer than the options field and zero-filled, so the copied name is NUL-terminated
  // even when the field is full.
  char target_name[sizeof options->target_charset + 1] = {};
  std::memcpy(target_name, options->target_charset, sizeof options->target_charset);

  OvkConverter converter{};
  if (OvkConvOpen(&converter, &target, target_name) != 0 ||
      OvkConvSource(&converter, &source, source.charset) != 0) {
    // Either open step failing closes the converter before the error is returned.
    OvkConvClose(&converter);
    return OVK_ERR_OTHER;
  }
  std::vector<char> input(length + 16, 0);
  // Six bytes per input byte plus slack: a 10-byte text gets 6 * 11 + 16 = 82 bytes.
  std::vector<char> output(6 * (length + 1) + 16, 0);
  const int prepared = OvkTextPrepare(input.data(), reinterpret_cast<const char*>(bytes), static_cast<int>(length),
                                      OvkCharsetCode(source.charset), multibyte ? 1 : 0);
  converter.input = input.data();
  converter.input_position = 0;
  converter.input_length = prepared;
  converter.output = output.data();
  converter.output_length = 0;
  converter.output_capacity = static_cast<int32_t>(output.size());
  if (OvkConvRun(&converter) != 0) {
    OvkConvClose(&converter);
    return OVK_ERR_OTHER;
  }
  // A negative produced count gives an empty result, and the next line never copies past the
  // buffer.
  const size_t produced = converter.output_length < 0 ? 0 : static_cast<size_t>(converter.output_length);
  out.assign(output.data(), produced < output.size() ? produced : output.size());
  return OVK_OK;
}

void store(const std::string& converted, char* field, size_t field_size, bool utf8) {
  if (converted.empty()) return;
  put_property_text(converted, field, field_size, utf8);
}

}  // namespace vx::dwg::properties

namespace vx::dwg {

Status store_dwg_time_text(const std::string& text, const ExtractOptions* options, char* field, size_t field_size) {
  std::string converted;
  // Conversion fails only as convert does; on failure the field is left untouched.
  const Status converted_time = properties::convert("Shift_JIS", false, reinterpret_cast<const uint8_t*>(text.data()),
                                                     text.size(), options, converted);
  if (converted_time.failed()) return converted_time;
  properties::store(converted, field, field_size, false);  // times are ASCII
  return OVK_OK;
}

}  // namespace vx::dwg
