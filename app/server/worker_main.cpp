#include "app/server/worker_main.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/cli/cli_main.h"
#include "app/run/cleanup_on_signal.h"
#include "app/run/memory_reuse.h"
#include "app/run/ovkcore_engine.h"
#include "app/server/worker_protocol.h"

namespace vx::server {
namespace {

// The console program's record of the drawing in `body` (given to it as standard input, so that
// no name of the server's files appears in the record), and its exit status.
std::string ReadDrawing(app::EngineApi& engine, int body, const WorkerRequest& request, int& exit_status) {
  std::vector<std::string> words = {"vellumex-cli", "--json", "--timeout", std::to_string(request.timeout_seconds),
                                    "--max-memory", std::to_string(request.max_memory_mb), "-"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  char* record = nullptr;
  size_t length = 0;
  std::FILE* out = ::open_memstream(&record, &length);
  std::FILE* input = ::fdopen(body, "rb");
  std::FILE* err = std::fopen("/dev/null", "r+");  // messages, and no answers to questions
  std::string answer;
  exit_status = 1;
  if (out != nullptr && input != nullptr && err != nullptr) {
    cli::ConsoleStreams streams;
    streams.out = out;
    streams.err = err;
    streams.answers = err;
    streams.input = input;
    exit_status = cli::RunCli(static_cast<int>(words.size()), argv.data(), engine, streams);
    std::fflush(out);
    answer.assign(record != nullptr ? record : "", length);
  }
  if (out != nullptr) std::fclose(out);
  std::free(record);
  if (input != nullptr) {
    std::fclose(input);
  } else {
    ::close(body);
  }
  if (err != nullptr) std::fclose(err);
  return answer;
}

}  // namespace

int WorkerMain(int socket) {
  // A worker outlives no server: it is killed with it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() == 1) return 1;
  std::signal(SIGPIPE, SIG_IGN);
  app::KeepFreedMemoryForNextDrawing();
  app::PrivateTempDir temp;  // the engine's temporary files, removed at the end
  app::OvkcoreEngine engine;
  for (;;) {
    WorkerRequest request;
    int body = -1;
    if (!ReceiveRequest(socket, request, body)) return 0;
    WorkerAnswerHead head;
    std::string record;
    if (body >= 0) {
      int exit_status = 1;
      record = ReadDrawing(engine, body, request, exit_status);
      head.exit_status = exit_status;
    } else {
      head.exit_status = 2;
    }
    head.length = record.size();
    if (!WriteExactly(socket, &head, sizeof head) || !WriteExactly(socket, record.data(), record.size())) return 0;
  }
}

}  // namespace vx::server
