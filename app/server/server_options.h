#pragma once
// The command line of vellumex-server.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vx::server {

struct ServerOptions {
  std::string host = "127.0.0.1";  // loopback unless asked otherwise
  int port = 9998;
  size_t workers = 2;              // worker processes reading drawings
  size_t queue = 16;               // requests that may wait for a worker; more are answered 503
  uint64_t max_body_mb = 256;      // larger bodies are answered 413
  uint32_t timeout_seconds = 60;   // per drawing (0: none)
  uint32_t max_memory_mb = 2048;   // per drawing (0: none)
  bool help = false;
  bool version = false;
  bool worker = false;             // run as a worker process (started by the server itself)
};

// false with `error` set on a bad command line.
bool ParseServerOptions(int argc, char** argv, ServerOptions& options, std::string& error);
const char* ServerUsage();

}  // namespace vx::server
