/*
 * Rewrites a text file in place so that its line ends are LF, working on code units of 1, 2 or 4
 * bytes in either byte order. CodeUnitSize turns the output charset's name into a unit size,
 * WithLfLineEnds does the conversion in memory, and UseLfLineEnds reads the whole file before
 * writing any of it. It then writes the result from offset 0 and shortens the file when the result
 * is smaller.
 */
#include "app/run/text_file_ends.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "app/run/text_compare.h"

namespace vx::app {

namespace {
constexpr std::uint32_t kCr = 0x0D, kLf = 0x0A, kBom = 0xFEFF;

// Builds the unit from its bytes, most significant first: big-endian reads forward, little-endian
// reads backward, so the bytes 0D 00 at size 2, little-endian, give 0x000D.
std::uint32_t UnitAt(const std::string& text, std::size_t at, std::size_t size, bool big_endian) {
  std::uint32_t unit = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const std::size_t byte = big_endian ? at + i : at + size - 1 - i;
    unit = (unit << 8) | static_cast<unsigned char>(text[byte]);
  }
  return unit;
}

// The LF byte goes last for big-endian and first for little-endian, so size 2 gives 00 0A or 0A
// 00.
void PutLf(std::string& out, std::size_t size, bool big_endian) {
  for (std::size_t i = 0; i < size; ++i) out.push_back(static_cast<char>((big_endian ? i == size - 1 : i == 0) ? kLf : 0));
}

int ReadAll(int fd, std::string& out) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

int WriteAll(int fd, const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    // pwrite at offset `at` writes from the file's start, whatever position ReadAll left the
    // descriptor at.
    const ssize_t n = ::pwrite(fd, text.data() + at, text.size() - at, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes becomes EIO instead of looping forever.
    if (n <= 0) return n < 0 ? errno : EIO;
    at += static_cast<std::size_t>(n);
  }
  return 0;
}
}  // namespace

std::size_t CodeUnitSize(const std::string& charset) {
  for (const char* name : {"UTF-16", "UTF-16LE", "UTF-16BE", "ISO-10646-UCS-2", "UCS-2"})
    if (SameText(charset, name)) return 2;
  for (const char* name : {"ISO-10646-UCS-4", "UCS-4"})
    if (SameText(charset, name)) return 4;
  return 1;
}

std::string WithLfLineEnds(const std::string& text, std::size_t size, bool big_endian) {
  std::string out;
  out.reserve(text.size() + size);
  bool any_text = false;
  bool at_line_end = false;
  // Drops an incomplete last unit: 5 bytes at size 2 give `whole` 4.
  const std::size_t whole = text.size() - text.size() % size;
  for (std::size_t at = 0; at < whole; at += size) {
    const std::uint32_t unit = UnitAt(text, at, size, big_endian);
    // A CR is dropped only when a complete LF unit follows, and that LF is copied next round; a CR
    // at the very end stays.
    if (unit == kCr && at + size < whole && UnitAt(text, at + size, size, big_endian) == kLf) continue;
    out.append(text, at, size);
    // A byte-order mark before any text is kept but does not count as text, so a file holding only
    // a mark gets no LF.
    if (unit == kBom && !any_text && size > 1) continue;
    any_text = true;
    at_line_end = unit == kLf;
  }
  if (any_text && !at_line_end) PutLf(out, size, big_endian);
  return out;
}

int UseLfLineEnds(const std::string& path, std::size_t size, bool big_endian) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno;
  std::string text;
  int error = ReadAll(fd, text);
  if (error == 0) {
    // Size 0 is treated as 1 so that WithLfLineEnds never takes a remainder by zero.
    const std::string fixed = WithLfLineEnds(text, size == 0 ? 1 : size, big_endian);
    // An unchanged text leaves the file untouched.
    if (fixed != text) {
      error = WriteAll(fd, fixed);
      // A longer result already extends the file through pwrite; only a shorter one needs the tail
      // cut off.
      if (error == 0 && fixed.size() < text.size() && ::ftruncate(fd, static_cast<off_t>(fixed.size())) != 0)
        error = errno;
    }
  }
  // A close failure is reported only when nothing failed before it.
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace vx::app
