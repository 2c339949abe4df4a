#pragma once
// The pieces of a JSON line, appended straight to the caller's buffer: strings escaped byte run by
// byte run (no temporary string per value) and numbers through std::to_chars.
#include <cstdint>
#include <string>
#include <string_view>

namespace vx::cli {

// Appends the characters of `text` escaped for a JSON string, without the quotes. Bytes that are
// not valid UTF-8 become U+FFFD, as a round trip through UTF-16 (app::ToUtf16, app::FromUtf16)
// makes them. `drop_cr_before_lf`: a CR right before an LF is left out (item texts keep one
// line-end convention, as the plain text does). A run of bytes above 0x7F ends only at an ASCII
// byte, so `text` may be given in pieces cut at ASCII bytes.
void AppendJsonChars(std::string& out, std::string_view text, bool drop_cr_before_lf = false);

// The same, in quotes.
void AppendJsonString(std::string& out, std::string_view text, bool drop_cr_before_lf = false);

// The shortest form that keeps 17 significant digits (as printf's "%.17g"); null when the value is
// not finite.
void AppendJsonNumber(std::string& out, double value);
void AppendJsonInteger(std::string& out, int64_t value);

}  // namespace vx::cli
