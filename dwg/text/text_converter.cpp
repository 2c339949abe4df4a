/*
 * Converts stored text bytes into the charset named by the options, either through a converter
 * opened and discarded per call or through a KeptConverter that reopens only when its inputs
 * change. Both paths go the same way: open_converter fills the target and source descriptors,
 * OvkTextPrepare copies the text into an input buffer, output_capacity sizes the output,
 * aim_output points the converter at `out`, the run happens, and take_output trims `out` to what
 * was produced.
 */
#include "dwg/text/text_converter.h"

#include <cstring>

namespace vx::dwg {

namespace {

// Returns the 1-based position of the first form flag found, so FORM3|FORM5 gives 3; with no form
// flag the first form is used.
uint32_t encoding_form(uint32_t flags) {
  static constexpr uint32_t kForms[] = {OVK_FLAG_FORM1, OVK_FLAG_FORM2, OVK_FLAG_FORM3, OVK_FLAG_FORM4,
                                        OVK_FLAG_FORM5};
  for (uint32_t i = 0; i < 5; ++i)
    if (flags & kForms[i]) return i + 1;
  return 1;
}

// The target charset name: at most 35 characters of the options' name.
void target_name(const ExtractOptions* options, char (&name)[36]) {
  // Names longer than 35 characters are cut, and `name` is always terminated.
  size_t n = 0;
  while (n < 35 && options->target_charset[n] != '\0') {
    name[n] = options->target_charset[n];
    ++n;
  }
  name[n] = '\0';
}

// Opens `conv` from source_charset into the options' target. False when either is unknown.
bool open_converter(OvkConverter& conv, const ExtractOptions* options, const char* source_charset, bool multibyte,
                    bool start_of_output) {
  char target[36];
  target_name(options, target);
  OvkTargetDesc tdesc{};
  tdesc.byte_order = options->byte_order;
  tdesc.start_of_output = start_of_output ? 1 : 0;
  tdesc.one_a = 1;
  // Only an ISO-8859-1 target gets '?' in both replacement slots.
  if (std::strcmp(target, "ISO-8859-1") == 0) tdesc.replacement[0] = tdesc.replacement[1] = '?';
  tdesc.one_b = 1;
  tdesc.encoding_form = encoding_form(options->flags);

  OvkSourceDesc sdesc{};
  sdesc.multibyte = multibyte ? 1 : 0;
  sdesc.one = 1;
  std::strncpy(sdesc.charset, source_charset, sizeof sdesc.charset - 1);

  // A failure in either step closes the half-opened converter, so the caller never holds an open
  // one after a false return.
  conv = OvkConverter{};
  if (OvkConvOpen(&conv, &tdesc, target) != 0 || OvkConvSource(&conv, &sdesc, source_charset) != 0) {
    OvkConvClose(&conv);
    return false;
  }
  return true;
}

// Four bytes per input byte hold any target form (UCS-4 from 8-bit text), plus a byte-order mark
// and the shift sequences of stateful targets.
size_t output_capacity(size_t prepared) { return 4 * prepared + 64; }

// Where a converted text goes: `out` grown to the run's capacity (never zero-filled again once
// grown), then cut to what the run produced.
void aim_output(OvkConverter& conv, std::vector<char>& out, size_t capacity) {
  // The buffer only grows, so the resize costs nothing once the largest text has been seen. Bytes
  // left from an earlier text stay, and take_output cuts them off.
  if (out.size() < capacity) out.resize(capacity);
  conv.output = out.data();
  conv.output_length = 0;
  conv.output_capacity = static_cast<int32_t>(capacity);
}

void take_output(const OvkConverter& conv, std::vector<char>& out, size_t capacity) {
  // A negative count gives an empty result and a count above the capacity is clamped, so `out`
  // never claims bytes the converter was not given.
  size_t produced = conv.output_length < 0 ? 0 : static_cast<size_t>(conv.output_length);
  if (produced > capacity) produced = capacity;
  out.resize(produced);
}

}  // namespace

Status convert_text(const ExtractOptions* options, const uint8_t* text, size_t length, const char* source_charset,
                    bool multibyte, bool start_of_output, std::vector<char>& out) {
  // Empty input gives an empty `out` and OK without opening a converter.
  out.clear();
  if (length == 0) return OVK_OK;
  if (length > 0x7FFFFFF) return OVK_ERR_OTHER;
  OvkConverter conv{};
  if (!open_converter(conv, options, source_charset, multibyte, start_of_output)) return OVK_ERR_OTHER;
  std::vector<char> input(length + 16, 0);
  int placed = OvkTextPrepare(input.data(), reinterpret_cast<const char*>(text), static_cast<int>(length),
                              OvkCharsetCode(source_charset), multibyte ? 1 : 0);
  // When the prepared length is negative or larger than the buffer, the raw length is used
  // instead.
  if (placed < 0 || static_cast<size_t>(placed) > length + 16) placed = static_cast<int>(length);
  // For example, 10 prepared bytes give a capacity of 4 * 10 + 64 = 104 bytes.
  const size_t capacity = output_capacity(static_cast<size_t>(placed));
  out.assign(capacity, 0);
  conv.input = input.data();
  conv.input_position = 0;
  conv.input_length = placed;
  aim_output(conv, out, capacity);
  if (OvkConvRun(&conv) != 0) {
    OvkConvClose(&conv);
    out.clear();
    return OVK_ERR_OTHER;
  }
  take_output(conv, out, capacity);
  return OVK_OK;
}

Status KeptConverter::open(const ExtractOptions* options, const char* source_charset, bool multibyte) {
  // Any converter already held is closed first. The stored options, charset and flag are what
  // convert compares against to decide whether to reopen.
  close();
  if (!open_converter(converter_, options, source_charset, multibyte, false)) return OVK_ERR_OTHER;
  open_ = true;
  options_ = options;
  source_charset_ = source_charset;
  multibyte_ = multibyte;
  charset_code_ = OvkCharsetCode(source_charset);
  return OVK_OK;
}

void KeptConverter::close() {
  if (open_) OvkConvClose(&converter_);
  open_ = false;
  options_ = nullptr;
  source_charset_ = nullptr;
}

Status KeptConverter::convert(const ExtractOptions* options, const char* source_charset, bool multibyte,
                              const uint8_t* text, size_t length, bool start_of_output, std::vector<char>& out) {
  out.clear();
  if (length == 0) return OVK_OK;
  if (length > 0x7FFFFFF) return OVK_ERR_OTHER;
  // Charsets are compared by pointer first and by text only when the pointers differ. The strcmp
  // only runs while a converter is open, when source_charset_ is set.
  if (!open_ || options_ != options || multibyte_ != multibyte ||
      (source_charset_ != source_charset && std::strcmp(source_charset_, source_charset) != 0)) {
    if (const Status opened = open(options, source_charset, multibyte); opened.failed()) return opened;
  }
  if (input_.size() < length) input_.resize(length);
  int placed = OvkTextPrepare(input_.data(), reinterpret_cast<const char*>(text), static_cast<int>(length),
                              charset_code_, multibyte ? 1 : 0);
  if (placed < 0 || static_cast<size_t>(placed) > length) placed = static_cast<int>(length);
  const size_t capacity = output_capacity(static_cast<size_t>(placed));
  converter_.input = input_.data();
  converter_.input_position = 0;
  converter_.input_length = placed;
  aim_output(converter_, out, capacity);
  // A failed run clears `out` but leaves the converter open, so the next text reuses it.
  if (OvkConvRunKeep(&converter_, start_of_output ? 1 : 0) != 0) {
    out.clear();
    return OVK_ERR_OTHER;
  }
  take_output(converter_, out, capacity);
  return OVK_OK;
}

}  // namespace vx::dwg
