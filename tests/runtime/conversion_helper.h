/*
 * Drives one conversion through the C converter API and returns its output, or nullopt when
 * opening or running fails. The request fills target and source descriptions, opens the converter
 * for both charsets, optionally prepares the input, then runs it into a buffer with an eight-byte
 * guard tail. An overrun, or a converter left unreleased after success, comes back as a marker
 * string; hex and unhex turn bytes into lowercase digit pairs and back.
 */
#pragma once
// Runs one conversion the way the plug-ins do: open, source, prepare, run; close after a failure.
#include <cstring>
#include <optional>
#include <string>

#include "common/ovkbase.h"

namespace vx::test {

struct ConversionRequest {
  std::string source_charset;
  std::string target_charset;
  std::string input;
  uint32_t byte_order = 0;
  uint32_t start_of_output = 0;
  uint16_t replacement = 0;
  bool prepare = true;   // pass the input through OvkTextPrepare first
  int capacity = -1;     // output capacity; -1: six times the input plus six
};

inline std::optional<std::string> convert(const ConversionRequest& request) {
  OvkTargetDesc target{};
  target.byte_order = request.byte_order;
  target.start_of_output = request.start_of_output;
  target.one_a = 1;
  target.replacement[0] = target.replacement[1] = request.replacement;
  target.one_b = 1;
  target.encoding_form = 1;
  OvkSourceDesc source{};
  source.one = 1;
  std::strncpy(source.charset, request.source_charset.c_str(), sizeof(source.charset) - 1);

  OvkConverter converter{};
  if (OvkConvOpen(&converter, &target, request.target_charset.c_str()) != 0 ||
      OvkConvSource(&converter, &source, request.source_charset.c_str()) != 0) {
    OvkConvClose(&converter);
    return std::nullopt;
  }
  // The prepared copy gets 16 bytes of room beyond the input; without prepare the input is used as
  // given.
  std::string input(request.input.size() + 16, '\0');
  int length = static_cast<int>(request.input.size());
  if (request.prepare)
    length = OvkTextPrepare(input.data(), request.input.data(), length,
                            OvkCharsetCode(request.source_charset.c_str()), 1);
  else
    input = request.input;
  // With the default -1, a 10-byte input gets 6*(10+1) = 66 bytes of capacity and a 74-byte
  // buffer.
  const int capacity = request.capacity >= 0 ? request.capacity : 6 * (static_cast<int>(request.input.size()) + 1);
  std::string output(static_cast<size_t>(capacity) + 8, '\xA5');  // the tail catches writes past the capacity
  converter.input = input.data();
  converter.input_length = length;
  converter.output = output.data();
  converter.output_capacity = capacity;
  const int rc = OvkConvRun(&converter);
  // The guard is checked before the return code, so a write past the capacity is reported even
  // when the run also failed.
  const bool tail_intact = output.compare(static_cast<size_t>(capacity), 8, std::string(8, '\xA5')) == 0;
  if (!tail_intact) return std::string("<written past the capacity>");
  if (rc != 0) {
    OvkConvClose(&converter);
    return std::nullopt;
  }
  // A successful run must release the converter by itself; only failures are closed here.
  if (converter.impl != nullptr) return std::string("<converter not released>");
  return output.substr(0, static_cast<size_t>(converter.output_length));
}

inline std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

inline std::string unhex(const std::string& text) {
  std::string out;
  // Reads two digits at a time; an odd final digit is dropped, e.g. "41a" gives "A".
  for (size_t i = 0; i + 1 < text.size(); i += 2) out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return out;
}

}  // namespace vx::test
