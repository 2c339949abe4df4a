#include "app/server/http_service.h"

#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/run/cleanup_on_signal.h"
#include "app/server/body_file.h"
#include "app/server/request_log.h"
#include "app/server/tika_answer.h"
#include "app/server/worker_pool.h"

#ifndef VX_VERSION
#define VX_VERSION "0"
#endif

namespace vx::server {
namespace {

// Counts the requests between their admission and their answer; a request that would exceed
// `limit` is not admitted.
class Admission {
 public:
  explicit Admission(size_t limit) : limit_(limit) {}
  bool enter() {
    size_t now = count_.load();
    do {
      if (now >= limit_) return false;
    } while (!count_.compare_exchange_weak(now, now + 1));
    return true;
  }
  void leave() { --count_; }

 private:
  const size_t limit_;
  std::atomic<size_t> count_{0};
};

thread_local std::chrono::steady_clock::time_point g_request_start;

void Reply(httplib::Response& response, const Answer& answer) {
  response.status = answer.http_status;
  response.set_header("X-Vellumex-Status", answer.status_word);
  response.set_content(answer.body, answer.content_type.c_str());
}

}  // namespace

int Serve(const ServerOptions& options) {
  // The bodies' files and the workers' temporary folders live in a folder of this process.
  app::PrivateTempDir temp;
  if (!temp.valid()) {
    std::fputs("vellumex-server: the private temporary folder cannot be created\n", stderr);
    return 1;
  }
  // A worker that runs well past the drawing's own time limit (which the readers check) is hung.
  WorkerPool pool(options.workers, std::chrono::seconds(2 + options.timeout_seconds / 4));
  if (pool.started() == 0) {
    std::fputs("vellumex-server: no worker process could be started\n", stderr);
    return 1;
  }
  Admission admission(options.workers + options.queue);
  WorkerRequest limits;
  limits.timeout_seconds = options.timeout_seconds;
  limits.max_memory_mb = options.max_memory_mb;

  httplib::Server http;
  // Threads for the requests being read and those waiting, and a few for keep-alive connections
  // between requests and for requests that are only answered 503.
  const size_t threads = options.workers + options.queue + 8;
  http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  http.set_payload_max_length(static_cast<size_t>(options.max_body_mb) << 20);
  http.set_read_timeout(30, 0);
  http.set_write_timeout(30, 0);
  http.set_keep_alive_timeout(5);
  http.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    g_request_start = std::chrono::steady_clock::now();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  http.set_logger([](const httplib::Request& request, const httplib::Response& response) {
    const auto elapsed = std::chrono::steady_clock::now() - g_request_start;
    const std::string line =
        RequestLogLine(request.method, request.path, request.body.size(), response.status,
                       std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    std::fputs(line.c_str(), stderr);
  });

  auto drawing = [&](Endpoint endpoint) {
    return [&, endpoint](const httplib::Request& request, httplib::Response& response) {
      if (!admission.enter()) {
        response.status = 503;
        response.set_header("Retry-After", "1");
        response.set_content("the server is busy: every worker and every place in the queue is taken\n",
                             "text/plain; charset=UTF-8");
        return;
      }
      const BodyFile body(temp.path(), request.body);
      WorkerOutcome outcome;
      if (body.valid()) {
        outcome = pool.read(body.fd(), limits);
      } else {
        outcome.detail = std::string("the body cannot be stored: ") + std::strerror(body.error());
      }
      const std::string key = endpoint == Endpoint::meta_key ? request.matches[1].str() : std::string();
      const bool json = request.get_header_value("Accept").find("application/json") != std::string::npos;
      Reply(response, MakeAnswer(endpoint, outcome, key, json));
      admission.leave();
    };
  };
  http.Put("/tika", drawing(Endpoint::text));
  http.Put("/meta", drawing(Endpoint::meta));
  http.Put(R"(/meta/([A-Za-z0-9:_.\-]{1,128}))", drawing(Endpoint::meta_key));
  http.Put("/rmeta/text", drawing(Endpoint::rmeta));
  http.Put("/rmeta", drawing(Endpoint::rmeta));
  http.Put("/vellumex/json", drawing(Endpoint::record));
  http.Get("/tika", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("This is vellumex-server, a Tika-compatible service for DWG and DXF drawings. Please PUT\n",
                         "text/plain; charset=UTF-8");
  });
  http.Get("/version", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("Vellumex " VX_VERSION "\n", "text/plain; charset=UTF-8");
  });

  if (!http.bind_to_port(options.host, options.port)) {
    std::fprintf(stderr, "vellumex-server: cannot listen on %s port %d\n", options.host.c_str(), options.port);
    return 1;
  }
  // SIGTERM and SIGINT are blocked in every thread; this one waits for them and stops the server:
  // no new connection is taken and the requests under way are answered.
  std::thread stopper([&http] {
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    if (signal_number != 0) http.stop();
  });
  std::fprintf(stderr, "vellumex-server: listening on %s port %d with %zu workers\n", options.host.c_str(),
               options.port, options.workers);
  const bool served = http.listen_after_bind();
  // listen_after_bind returns once stop() ran, or when listening failed: wake the waiting thread.
  if (!served || stopper.joinable()) ::kill(::getpid(), SIGTERM);
  stopper.join();
  std::fputs("vellumex-server: stopped\n", stderr);
  return served ? 0 : 1;
}

}  // namespace vx::server
