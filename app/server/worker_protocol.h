#pragma once
// What the server and its worker processes say to each other over their socket. A request is one
// message carrying the limits and, as ancillary data, the open descriptor of the drawing's body
// file; the answer is its length and the console program's JSON record of the drawing.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vx::server {

struct WorkerRequest {
  uint32_t timeout_seconds = 0;  // 0: no limit
  uint32_t max_memory_mb = 0;    // 0: no limit
};

struct WorkerAnswerHead {
  int32_t exit_status = 0;  // of the console program's run over the drawing
  uint32_t reserved = 0;
  uint64_t length = 0;      // bytes of the record that follow
};

// The largest record a worker may answer with: more is taken for a broken worker.
constexpr uint64_t kMaxRecordBytes = uint64_t{1} << 30;

// Sends `request` with `fd` attached; false when the socket failed.
bool SendRequest(int socket, const WorkerRequest& request, int fd);
// Receives a request and its descriptor (-1 when none came); false at the end of the socket.
bool ReceiveRequest(int socket, WorkerRequest& request, int& fd);

// Writes or reads exactly `length` bytes; false on an error or the end of the socket.
bool WriteExactly(int socket, const void* data, size_t length);
bool ReadExactly(int socket, void* data, size_t length);

}  // namespace vx::server
