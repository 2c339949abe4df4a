#pragma once
// The one log line of a request: method, path, body bytes, status, milliseconds. Never the body,
// headers or query; bytes of the path that are not printable ASCII are written as '?', so a request
// cannot forge log lines.
#include <cstddef>
#include <string>

namespace vx::server {

std::string RequestLogLine(const std::string& method, const std::string& path, size_t body_bytes, int status,
                           long long milliseconds);

}  // namespace vx::server
