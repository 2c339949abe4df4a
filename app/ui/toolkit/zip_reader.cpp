/*
 * Indexes a zip archive held in memory and extracts single members from it. The constructor
 * searches the tail of the buffer for the end record, then walks the central directory it points
 * to, keeping each member's name and its method, sizes and local header offset in two parallel
 * vectors. read finds a name in that index, skips the member's local header and either copies a
 * stored body or inflates a deflated one. Every offset is checked with fits before bytes are read.
 */
#include "app/ui/toolkit/zip_reader.h"

#include <zlib.h>

namespace vx::ui {
namespace {

constexpr uint32_t kEndOfDirectory = 0x06054b50;
constexpr uint32_t kDirectoryEntry = 0x02014b50;
constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kMaxCommentSize = 0xFFFF;

uint16_t read16(std::span<const uint8_t> d, std::size_t at) {
  // Zip fields are little-endian.
  return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}
uint32_t read32(std::span<const uint8_t> d, std::size_t at) {
  return static_cast<uint32_t>(d[at]) | (static_cast<uint32_t>(d[at + 1]) << 8) |
         (static_cast<uint32_t>(d[at + 2]) << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}
// True when [at, at + n) lies inside the buffer; written so that the sum cannot wrap.
bool fits(std::span<const uint8_t> d, std::size_t at, std::size_t n) {
  return at <= d.size() && n <= d.size() - at;
}

std::optional<std::vector<uint8_t>> inflate_raw(std::span<const uint8_t> in, uint32_t size) {
  std::vector<uint8_t> out(size);
  z_stream z{};
  // Negative window bits select raw deflate data, with no zlib header or trailer, as zip members
  // store it.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // One call with Z_FINISH: the output buffer already has the declared size, so a stream that
  // needs more room fails.
  int rc = inflate(&z, Z_FINISH);
  // The body must end exactly at the declared size; a shorter or longer result gives nothing.
  bool ok = rc == Z_STREAM_END && z.total_out == size;
  inflateEnd(&z);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace

ZipReader::ZipReader(std::span<const uint8_t> archive) : data_(archive) {
  if (data_.size() < kEndRecordSize) return;
  // The end record sits in the last 22 + comment bytes; search backwards for its signature.
  std::size_t lowest = data_.size() - kEndRecordSize;
  // Example: a buffer of 100 bytes has lowest 78 and stop 0, so offsets 78 down to 0 are tried; a
  // larger buffer is searched only down to lowest minus 65535.
  std::size_t stop = lowest > kMaxCommentSize ? lowest - kMaxCommentSize : 0;
  std::size_t end = SIZE_MAX;
  // Counts down from lowest to stop inclusive, so the record nearest the end is taken.
  for (std::size_t at = lowest + 1; at-- > stop;) {
    if (read32(data_, at) == kEndOfDirectory) {
      end = at;
      break;
    }
  }
  if (end == SIZE_MAX) return;
  // Field offsets of the end record: entry count, directory size and directory offset.
  const std::size_t count = read16(data_, end + 10);
  const std::size_t dir_size = read32(data_, end + 12);
  std::size_t at = read32(data_, end + 16);
  // The whole directory must lie inside the buffer, so dir_end cannot exceed the buffer size.
  if (!fits(data_, at, dir_size)) return;
  const std::size_t dir_end = at + dir_size;
  for (std::size_t i = 0; i < count; ++i) {
    // at is tested against dir_end before the subtraction, so the difference cannot wrap; each
    // entry needs its 46 fixed bytes and its signature.
    if (at > dir_end || dir_end - at < kDirectoryEntrySize || read32(data_, at) != kDirectoryEntry) return;
    // Method, compressed size, uncompressed size and local header offset, at their offsets in a
    // directory entry.
    Member m{read16(data_, at + 10), read32(data_, at + 20), read32(data_, at + 24), read32(data_, at + 42)};
    const std::size_t name_len = read16(data_, at + 28);
    const std::size_t extra_len = read16(data_, at + 30);
    const std::size_t comment_len = read16(data_, at + 32);
    const std::size_t record = kDirectoryEntrySize + name_len + extra_len + comment_len;
    // The name, extra field and comment must also end inside the directory.
    if (dir_end - at < record) return;
    names_.emplace_back(reinterpret_cast<const char*>(data_.data() + at + kDirectoryEntrySize), name_len);
    members_.push_back(m);
    // Every record ends where the next one begins.
    at += record;
  }
  // Only an archive whose every counted entry was indexed is marked valid.
  valid_ = true;
}

std::optional<std::vector<uint8_t>> ZipReader::read(const std::string& name) const {
  // Linear search; with duplicate names the first entry wins.
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] != name) continue;
    const Member& m = members_[i];
    // The cap is tested before any allocation by size.
    if (m.size > kMaxMemberSize) return std::nullopt;
    std::size_t at = m.local_offset;
    if (!fits(data_, at, kLocalHeaderSize) || read32(data_, at) != kLocalHeader) return std::nullopt;
    // The local header repeats name and extra field with lengths of its own.
    at += kLocalHeaderSize + read16(data_, at + 26) + read16(data_, at + 28);
    if (!fits(data_, at, m.compressed_size)) return std::nullopt;
    std::span<const uint8_t> body = data_.subspan(at, m.compressed_size);
    if (m.method == 0) {
      // A stored member's body is its content, so both sizes must agree.
      if (m.compressed_size != m.size) return std::nullopt;
      return std::vector<uint8_t>(body.begin(), body.end());
    }
    if (m.method == 8) return inflate_raw(body, m.size);
    // Any method other than stored (0) or deflated (8) is not read.
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace vx::ui
