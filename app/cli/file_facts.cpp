/*
 * Gathers the size, modification time and optional SHA-256 of one input, all through a single
 * descriptor, and turns them into the JSON fields of a record. ReadFileFacts fills a FileFacts.
 * MtimeText formats its time. FileFactsJson writes size, mtime and, when asked, sha256, with null
 * for whatever is unknown, so a file that could not be opened still gets every field.
 */
#include "app/cli/file_facts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "app/cli/sha256.h"

namespace vx::cli {

FileFacts ReadFileFacts(const std::string& path, bool hash, bool with_mtime) {
  FileFacts facts;
  // Opened without blocking: a pipe or device given as a drawing must not hold the record up. Only
  // a regular file has a size, a time and content to describe.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // When the open fails, known stays false, so the JSON shows null for both size and mtime.
  if (fd < 0) return facts;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    facts.known = true;
    facts.size = static_cast<uint64_t>(st.st_size);
    // mtime is stored either way, but MtimeText only uses it when has_mtime follows with_mtime.
    facts.has_mtime = with_mtime;
    facts.mtime = static_cast<int64_t>(st.st_mtime);
  }
  if (facts.known && hash) {
    Sha256 sha;
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      // A read error ends the loop with ok false, so sha256 stays empty and the record shows null
      // rather than the hash of part of a file; EINTR just retries the read.
      if (n < 0) ok = false;
      if (n <= 0) break;
      sha.add(buffer.data(), static_cast<std::size_t>(n));
    }
    if (ok) facts.sha256 = sha.hex();
  }
  ::close(fd);
  return facts;
}

std::string MtimeText(const FileFacts& facts) {
  std::tm when{};
  const std::time_t seconds = static_cast<std::time_t>(facts.mtime);
  char buffer[40];
  // A time that gmtime_r cannot convert, or a failed strftime, yields "" and so null.
  if (facts.known && facts.has_mtime && gmtime_r(&seconds, &when) != nullptr &&
      std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &when) != 0)
    return buffer;
  return "";
}

std::string FileFactsJson(const FileFacts& facts, bool hash) {
  std::string out = ", \"size\": " + (facts.known ? std::to_string(facts.size) : std::string("null"));
  const std::string mtime = MtimeText(facts);
  out += ", \"mtime\": " + (mtime.empty() ? std::string("null") : "\"" + mtime + "\"");
  if (hash) out += ", \"sha256\": " + (facts.sha256.empty() ? std::string("null") : "\"" + facts.sha256 + "\"");
  return out;
}

}  // namespace vx::cli
