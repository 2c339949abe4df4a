/*
 * Keeps a folder's record of conversions as one JSON object per line. ManifestLine writes an entry
 * through JsonString, ParseManifestLine reads one back with LineReader, and ReadEntries collects a
 * file's parsable lines into a map keyed by input path, where a later line for the same path wins.
 * Manifest::load fills entries_ for find, record gathers this run's updates_, and save merges
 * those over whatever is on disk at that moment and commits the whole text through a part file. It
 * retries when another writer replaced the file in between.
 */
#include "app/cli/manifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <string_view>

#include "app/cli/properties_output.h"
#include "app/run/safe_output.h"

namespace vx::cli {

namespace {

// Code points below 0x80, 0x800 and 0x10000 take one, two and three bytes, and the rest take four;
// for example, 0xE9 gives 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A reader of the one-line objects this file writes: string and integer values.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : t_(text) {}

  bool expect(char c) {
    skip_space();
    if (at_ >= t_.size() || t_[at_] != c) return false;
    ++at_;
    return true;
  }
  bool peek(char c) {
    skip_space();
    return at_ < t_.size() && t_[at_] == c;
  }
  bool string(std::string& out) {
    out.clear();
    if (!expect('"')) return false;
    while (at_ < t_.size()) {
      const char c = t_[at_++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= t_.size()) return false;
      switch (const char e = t_[at_++]) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          uint32_t unit = 0;
          if (!hex4(unit)) return false;
          if (unit >= 0xD800 && unit < 0xDC00 && at_ + 1 < t_.size() && t_[at_] == '\\' && t_[at_ + 1] == 'u') {
            at_ += 2;
            uint32_t low = 0;
            if (!hex4(low) || low < 0xDC00 || low >= 0xE000) return false;
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, unit);
          break;
        }
        default: out += e; break;
      }
    }
    return false;
  }
  // A whole number that fits; false for anything else.
  bool integer(int64_t& value) {
    skip_space();
    const char* first = t_.data() + at_;
    // from_chars takes a leading minus but no plus sign, and a value beyond int64_t gives an
    // error, so the line fails.
    const auto [end, error] = std::from_chars(first, t_.data() + t_.size(), value);
    if (error != std::errc() || end == first) return false;
    at_ += static_cast<size_t>(end - first);
    return true;
  }

 private:
  void skip_space() {
    while (at_ < t_.size() && (t_[at_] == ' ' || t_[at_] == '\t')) ++at_;
  }
  // Needs exactly four hex digits, in either case, and fails if the text ends first.
  bool hex4(uint32_t& value) {
    if (at_ + 4 > t_.size()) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = t_[at_++];
      value <<= 4;
      if (c >= '0' && c <= '9') value |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') value |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') value |= static_cast<uint32_t>(c - 'A' + 10);
      else return false;
    }
    return true;
  }

  std::string_view t_;
  size_t at_ = 0;
};

// A file that cannot be opened yields no lines, so the map stays as it was.
void ReadEntries(const std::string& path, std::map<std::string, ManifestEntry>& entries) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    ManifestEntry entry;
    if (ParseManifestLine(line, entry)) entries[entry.input] = std::move(entry);
  }
}

}  // namespace

bool SizeAndTime(const std::string& path, uint64_t& size, int64_t& mtime_ns) {
  struct stat st;
  // Only regular files count. The time is seconds times 1e9 plus nanoseconds, so 2 s and 5 ns give
  // 2000000005.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = static_cast<uint64_t>(st.st_size);
  mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

std::string ContentHash(const std::string& path) {
  // With O_NONBLOCK, opening a FIFO does not wait for a writer, and fstat then turns it down as
  // not a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return "";
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return "";
  }
  // FNV-1a, 64 bits: enough to tell a changed drawing from an unchanged one of the same size.
  uint64_t hash = 0xcbf29ce484222325ull;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // An interrupted read is retried; any other read error drops the hash to "".
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return "";
    }
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      hash ^= static_cast<unsigned char>(buffer[i]);
      hash *= 0x100000001b3ull;
    }
  }
  ::close(fd);
  char text[32];
  // The 16 digits are zero-padded, so every hash text has the same length.
  std::snprintf(text, sizeof text, "fnv1a64:%016" PRIx64, hash);
  return text;
}

std::string AbsolutePath(const std::string& path) {
  // Only a leading "./" is dropped: "./a.dwg" under /data becomes /data/a.dwg, while ".." and
  // inner dots stay. If the working directory cannot be read, the path comes back unchanged.
  if (!path.empty() && path[0] == '/') return path;
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return path;
  std::string base = cwd;
  std::string_view rest = path;
  while (rest.substr(0, 2) == "./") rest.remove_prefix(2);
  return base + (base.back() == '/' ? "" : "/") + std::string(rest);
}

std::string ManifestLine(const ManifestEntry& e) {
  // The keys always come in this order and the line ends with '\n'; ParseManifestLine accepts them
  // in any order.
  return "{\"input\": " + JsonString(e.input) + ", \"size\": " + std::to_string(e.size) +
         ", \"mtime_ns\": " + std::to_string(e.mtime_ns) + ", \"hash\": " + JsonString(e.hash) +
         ", \"output\": " + JsonString(e.output) + ", \"status\": " + JsonString(e.status) + "}\n";
}

bool ParseManifestLine(const std::string& line, ManifestEntry& entry) {
  LineReader r(line);
  if (!r.expect('{')) return false;
  bool has_input = false;
  while (!r.peek('}')) {
    std::string key, text;
    int64_t number = 0;
    if (!r.string(key) || !r.expect(':')) return false;
    // "size" must not be negative. Any other key, known or not, must hold a string, so an integer
    // under an unknown key fails the whole line. Fields that are absent keep what entry already
    // held.
    if (key == "size" || key == "mtime_ns") {
      if (!r.integer(number) || (key == "size" && number < 0)) return false;
      if (key == "size") entry.size = static_cast<uint64_t>(number);
      else entry.mtime_ns = number;
    } else {
      if (!r.string(text)) return false;
      if (key == "input") entry.input = std::move(text), has_input = true;
      else if (key == "hash") entry.hash = std::move(text);
      else if (key == "output") entry.output = std::move(text);
      else if (key == "status") entry.status = std::move(text);
    }
    // Without a comma, the object must close next, which the final expect checks.
    if (!r.expect(',')) break;
  }
  // "{}", or an object without a non-empty "input", is not an entry.
  return r.expect('}') && has_input && !entry.input.empty();
}

void Manifest::load() {
  entries_.clear();
  ReadEntries(path_, entries_);
}

const ManifestEntry* Manifest::find(const std::string& input) const {
  const auto it = entries_.find(input);
  // The pointer stays valid only until the next load clears entries_.
  return it == entries_.end() ? nullptr : &it->second;
}

int Manifest::save() {
  if (updates_.empty()) return 0;
  int error = 0;
  // Another run that saved meanwhile replaced the file under us: read again and lay ours over.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // commit compares the file at path_ against this identity. EEXIST means it changed since, so
    // the loop reads, merges and writes again, up to 8 times, and then returns EEXIST.
    const app::FileIdentity before = app::IdentityOf(path_);
    std::map<std::string, ManifestEntry> merged;
    ReadEntries(path_, merged);
    for (const auto& [input, entry] : updates_) merged[input] = entry;
    std::string text;
    for (const auto& [input, entry] : merged) text += ManifestLine(entry);
    app::PartFile part;
    if ((error = part.create(path_)) != 0) return error;
    size_t at = 0;
    while (at < text.size()) {
      const ssize_t n = ::write(part.fd(), text.data() + at, text.size() - at);
      if (n < 0 && errno == EINTR) continue;
      // A write that returns zero is reported as EIO, so the loop cannot spin.
      if (n <= 0) return n < 0 ? errno : EIO;
      at += static_cast<size_t>(n);
    }
    // The text is on disk before commit puts the part file in the manifest's place.
    if (::fsync(part.fd()) != 0) return errno;
    error = part.commit(before);
    if (error != EEXIST) return error;
  }
  return error;
}

}  // namespace vx::cli
