// The floor of a batch: reads every file named on the command line from start to end into one
// reused buffer, as a reader that reads each file once must at least do. `cat` is no floor here:
// it maps and unmaps a buffer per file and writes what it reads.
//   read-loop FILE...
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  std::vector<char> buffer(1 << 20);
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const int fd = ::open(argv[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "read-loop: %s: %s\n", argv[i], std::strerror(errno));
      status = 1;
      continue;
    }
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n > 0) continue;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        std::fprintf(stderr, "read-loop: %s: %s\n", argv[i], std::strerror(errno));
        status = 1;
      }
      break;
    }
    ::close(fd);
  }
  return status;
}
