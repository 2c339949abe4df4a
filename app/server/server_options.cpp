/*
 * Parses the command line into ServerOptions, accepting both "--name value" and "--name=value".
 * Numbers are checked against each option's range, and the first problem stops the parse with a
 * message in `error`. Only the worker count gets its default here, from the processor count.
 * Options without a value simply set flags, leaving main to decide between help, version and
 * worker mode. A later option overrides an earlier one.
 */
#include "app/server/server_options.h"

#include <cstring>
#include <string_view>
#include <thread>

namespace vx::server {
namespace {

bool ParseNumber(std::string_view text, uint64_t low, uint64_t high, uint64_t& value) {
  // At most 12 digits keeps number * 10 far from overflowing uint64_t. Signs, spaces and empty
  // text are refused, while leading zeros pass: "08080" is 8080.
  if (text.empty() || text.size() > 12) return false;
  uint64_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<uint64_t>(c - '0');
  }
  if (number < low || number > high) return false;
  value = number;
  return true;
}

}  // namespace

const char* ServerUsage() {
  return "Usage: vellumex-server [OPTION]...\n"
         "Tika-compatible text and properties of DWG and DXF drawings over HTTP.\n"
         "  PUT /tika (text), /meta, /meta/KEY, /rmeta/text (JSON), /vellumex/json (the record of\n"
         "  vellumex-cli --json); GET /tika, /version. The drawing is the request's body.\n\n"
         "  --host ADDRESS      address to listen on (default 127.0.0.1)\n"
         "  --port N            port (default 9998)\n"
         "  --workers N         worker processes reading drawings (default: the processors, at least 2)\n"
         "  --queue N           requests that may wait for a worker; more get 503 (default 16)\n"
         "  --max-body MB       largest drawing accepted; larger ones get 413 (default 256)\n"
         "  --timeout SECONDS   time limit of one drawing, 0 for none (default 60)\n"
         "  --max-memory MB     memory limit of one drawing, 0 for none (default 2048)\n"
         "  -h, --help          this help\n"
         "  -V, --version       the version\n\n"
         "One log line per request on standard error: method, path, body bytes, status, milliseconds.\n"
         "SIGTERM or SIGINT: no new connections, requests under way are finished, then the end.\n";
}

bool ParseServerOptions(int argc, char** argv, ServerOptions& o, std::string& error) {
  // hardware_concurrency may report 0, and then the count falls back to 2, as it does for a single
  // processor.
  const unsigned processors = std::thread::hardware_concurrency();
  o.workers = processors > 2 ? processors : 2;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view value;
    bool has_value = false;
    // Only arguments starting with "--" are split at the first '='; "--host=" gives an empty value
    // that still counts as given.
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      has_value = true;
    }
    // Without "=", the next argument is taken as the value whatever it looks like, so "--host
    // --port" makes "--port" the host.
    auto next = [&](std::string_view& out) {
      if (has_value) {
        out = value;
        return true;
      }
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    auto number = [&](uint64_t low, uint64_t high, uint64_t& out) {
      std::string_view text;
      if (!next(text)) return false;
      if (!ParseNumber(text, low, high, out)) {
        // For example "--port: not a number from 0 to 65535: 70000".
        error = std::string(arg) + ": not a number from " + std::to_string(low) + " to " + std::to_string(high) + ": " +
                std::string(text);
        return false;
      }
      return true;
    };
    uint64_t n = 0;
    if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if (arg == "-V" || arg == "--version") {
      o.version = true;
    } else if (arg == "--worker") {
      o.worker = true;
    } else if (arg == "--host") {
      std::string_view text;
      if (!next(text)) return false;
      o.host = std::string(text);
    } else if (arg == "--port") {
      if (!number(0, 65535, n)) return false;
      o.port = static_cast<int>(n);
    } else if (arg == "--workers") {
      if (!number(1, 256, n)) return false;
      o.workers = n;
    } else if (arg == "--queue") {
      if (!number(0, 4096, n)) return false;
      o.queue = n;
    } else if (arg == "--max-body") {
      // Megabytes; Serve shifts the value left by 20 to get the byte limit.
      if (!number(1, 1 << 20, n)) return false;
      o.max_body_mb = n;
    } else if (arg == "--timeout") {
      if (!number(0, 86400, n)) return false;
      o.timeout_seconds = static_cast<uint32_t>(n);
    } else if (arg == "--max-memory") {
      if (!number(0, 1 << 22, n)) return false;
      o.max_memory_mb = static_cast<uint32_t>(n);
    } else {
      error = "unknown option: " + std::string(arg);
      return false;
    }
  }
  return true;
}

}  // namespace vx::server
