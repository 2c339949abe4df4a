/*
 * Builds a request's log line: method and path with non-printable bytes as '?', each cut at a
 * limit and marked by "...", then body bytes, status and milliseconds.
 */
#include "app/server/request_log.h"

namespace vx::server {

std::string RequestLogLine(const std::string& method, const std::string& path, size_t body_bytes, int status,
                           long long milliseconds) {
  std::string line = "vellumex-server: ";
  // A 250-byte path keeps its first 200 bytes plus "...".
  auto printable = [&](const std::string& text, size_t limit) {
    for (size_t i = 0; i < text.size() && i < limit; ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      line += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    if (text.size() > limit) line += "...";
  };
  printable(method, 16);
  line += ' ';
  printable(path, 200);
  line += ' ' + std::to_string(body_bytes) + ' ' + std::to_string(status) + ' ' + std::to_string(milliseconds) + " ms\n";
  return line;
}

}  // namespace vx::server
