/*
 * Carries requests and answers over a worker's socket. SendRequest puts the fixed-size
 * WorkerRequest and one descriptor into a single sendmsg with SCM_RIGHTS. ReceiveRequest takes
 * both from one recvmsg and hands the descriptor back only together with a whole request.
 * WriteExactly and ReadExactly loop over short transfers for the answer's head and record.
 */
#include "app/server/worker_protocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vx::server {

bool SendRequest(int socket, const WorkerRequest& request, int fd) {
  iovec data{const_cast<WorkerRequest*>(&request), sizeof request};
  // Zeroed and aligned room for exactly one descriptor.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
  ssize_t sent;
  do {
    sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  // A short send counts as a failure just like an error.
  return sent == static_cast<ssize_t>(sizeof request);
}

bool ReceiveRequest(int socket, WorkerRequest& request, int& fd) {
  fd = -1;
  iovec data{&request, sizeof request};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got;
  do {
    // MSG_CMSG_CLOEXEC marks the received descriptor close-on-exec in this process.
    got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
  } while (got < 0 && errno == EINTR);
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
    // Only a control message holding exactly one descriptor is taken.
    if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS && header->cmsg_len == CMSG_LEN(sizeof(int)))
      std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
  }
  // A short read (0 at the end of the socket) or truncated control data fails, and any descriptor
  // that did arrive is closed so that none is left open.
  if (got == static_cast<ssize_t>(sizeof request) && (message.msg_flags & MSG_CTRUNC) == 0) return true;
  if (fd >= 0) ::close(fd);
  fd = -1;
  return false;
}

bool WriteExactly(int socket, const void* data, size_t length) {
  const char* at = static_cast<const char*>(data);
  while (length > 0) {
    const ssize_t sent = ::send(socket, at, length, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    // A return of 0 counts as a failure, so the loop cannot spin on a closed socket.
    if (sent <= 0) return false;
    at += sent;
    length -= static_cast<size_t>(sent);
  }
  return true;
}

bool ReadExactly(int socket, void* data, size_t length) {
  char* at = static_cast<char*>(data);
  while (length > 0) {
    const ssize_t got = ::read(socket, at, length);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    length -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace vx::server
