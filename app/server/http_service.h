#pragma once
// vellumex-server's HTTP side: the routes, the admission of requests (a bounded number waits for
// a worker, more are answered 503), the body limit, the log, and the end on SIGTERM or SIGINT
// after the requests under way.
#include "app/server/server_options.h"

namespace vx::server {

// Serves until SIGTERM or SIGINT (the caller has blocked both); the exit status of the program.
int Serve(const ServerOptions& options);

}  // namespace vx::server
