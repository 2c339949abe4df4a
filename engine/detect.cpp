#include "engine/detect.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ovkcore.h"
#include "engine/dxf_header_scan.hpp"
#include "engine/language.hpp"

namespace vx::engine {
namespace {

constexpr char kBinaryDxfSentinel[] = "AutoCAD Binary DXF\r\n\x1a";  // + its NUL: 22 bytes
constexpr size_t kBinaryDxfSentinelSize = 22;

// DWG file header (the first 0x80 bytes; the same plain layout from R13 to 2010):
constexpr size_t kDwgCodePageOffset = 0x13;  // u16, index into the DWG code page table
// Drawings older than R13 have another header: R11/R12 ("AC1009") keep the code page index among
// the header variables, which end where the entity section (u32 at 0x14) starts; older ones have none.
constexpr size_t kOldDwgCodePageOffset = 0x3F9;
constexpr size_t kOldDwgEntitiesOffset = 0x14;
constexpr size_t kDwgSecurityOffset = 0x18;  // u32, 2004 and later: security flags
constexpr uint32_t kDwgSecurityEncryptData = 0x1;
constexpr uint32_t kDwgSecurityEncryptProperties = 0x2;
// The security flags are believed only in a header that is one: 2004 and later keep 0x80 (where
// their header block starts) at 0x28, and the 2004-format versions store that block scrambled with
// the published generator sequence, starting with its file id.
constexpr size_t kDwgBlockPointerOffset = 0x28;
constexpr uint32_t kDwgBlockStart = 0x80;
constexpr char kDwgBlockId[] = "AcFssFcAJMB";  // with its NUL: 12 bytes
constexpr size_t kDwgBlockIdSize = 12;

uint16_t u16_at(const uint8_t* data, size_t offset) {
  return static_cast<uint16_t>(data[offset] | (data[offset + 1] << 8));
}

uint32_t u32_at(const uint8_t* data, size_t offset) {
  return static_cast<uint32_t>(data[offset]) | (static_cast<uint32_t>(data[offset + 1]) << 8) |
         (static_cast<uint32_t>(data[offset + 2]) << 16) | (static_cast<uint32_t>(data[offset + 3]) << 24);
}

bool dwg_header_block_sound(const uint8_t* data, size_t size, int number) {
  if (size < kDwgBlockPointerOffset + 4 || u32_at(data, kDwgBlockPointerOffset) != kDwgBlockStart) return false;
  if (number == 1021) return true;  // the 2007 layout codes its block otherwise
  if (size < kDwgBlockStart + kDwgBlockIdSize) return false;
  uint32_t state = 1;
  for (size_t i = 0; i < kDwgBlockIdSize; ++i) {
    state = state * 214013u + 2531011u;
    const auto plain = static_cast<uint8_t>(data[kDwgBlockStart + i] ^ ((state >> 16) & 0xFF));
    if (plain != static_cast<uint8_t>(kDwgBlockId[i])) return false;
  }
  return true;
}

void copy_version(Detection& d, std::string_view version) {
  const size_t n = version.size() < sizeof(d.version) - 1 ? version.size() : sizeof(d.version) - 1;
  if (n > 0) std::memcpy(d.version, version.data(), n);  // an empty view may have no data pointer
  d.version[n] = '\0';
}

Detection detect_dwg(const uint8_t* data, size_t size) {
  Detection d;
  const std::string_view version(reinterpret_cast<const char*>(data), 6);
  copy_version(d, version);
  d.row = find_dwg_row(version);
  d.status = d.row ? DetectStatus::drawing : DetectStatus::unsupported_version;
  const int number = version_number(version);
  if (number >= 1012) {
    if (size >= kDwgCodePageOffset + 2) {
      d.declared_language = language_of_dwg_code_page(u16_at(data, kDwgCodePageOffset));
      d.code_page = code_page_of_dwg_index(u16_at(data, kDwgCodePageOffset));
    }
  } else if (number == 1009 && size >= kOldDwgCodePageOffset + 2 &&
             u32_at(data, kOldDwgEntitiesOffset) >= kOldDwgCodePageOffset + 2) {
    d.declared_language = language_of_dwg_code_page(u16_at(data, kOldDwgCodePageOffset));
    d.code_page = code_page_of_dwg_index(u16_at(data, kOldDwgCodePageOffset));
  }
  if (number >= 1018 && size >= kDwgSecurityOffset + 4 && dwg_header_block_sound(data, size, number)) {
    const uint32_t flags = u32_at(data, kDwgSecurityOffset);
    d.is_protected = (flags & (kDwgSecurityEncryptData | kDwgSecurityEncryptProperties)) != 0;
    d.data_encrypted = (flags & kDwgSecurityEncryptData) != 0;
    d.properties_encrypted = (flags & kDwgSecurityEncryptProperties) != 0;
  }
  return d;
}

Detection from_dxf_scan(const DxfHeaderScan& scan, Family family) {
  Detection d;
  if (scan.status == ScanStatus::need_more) {
    d.status = DetectStatus::need_more;
    return d;
  }
  if (scan.status != ScanStatus::dxf) return d;
  d.status = DetectStatus::drawing;
  d.row = find_dxf_row(family, dxf_era(scan.acadver));
  copy_version(d, scan.acadver);
  d.declared_language = language_of_dxf_code_page(scan.code_page);
  d.code_page = code_page_of_dxf_name(scan.code_page);
  d.utf8 = version_number(scan.acadver) >= 1021;  // 2007 and later DXF files are UTF-8
  return d;
}

bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

// "AC" and four digits ("AC1015"), or the dotted form of the first releases ("AC2.10", "AC1.2").
bool is_dwg_version(const uint8_t* data, size_t size) {
  if (size < 6 || data[0] != 'A' || data[1] != 'C' || !is_digit(data[2])) return false;
  if (is_digit(data[3])) return is_digit(data[4]) && is_digit(data[5]);
  return data[3] == '.' && is_digit(data[4]) && (is_digit(data[5]) || data[5] == 0);
}

}  // namespace

Detection detect_bytes(const uint8_t* data, size_t size, bool complete) {
  if (data == nullptr || size == 0) {
    Detection d;
    if (!complete) d.status = DetectStatus::need_more;
    return d;
  }
  if (size >= kBinaryDxfSentinelSize &&
      std::memcmp(data, kBinaryDxfSentinel, kBinaryDxfSentinelSize) == 0) {
    return from_dxf_scan(scan_binary_dxf(data + kBinaryDxfSentinelSize, size - kBinaryDxfSentinelSize, complete),
                         Family::dxf_binary);
  }
  if (is_dwg_version(data, size)) return detect_dwg(data, size);
  return from_dxf_scan(scan_ascii_dxf(data, size, complete), Family::dxf_ascii);
}

namespace {

// Reads up to `want` bytes into buffer (which is grown), from the file offset that equals the
// buffer's size. Positioned reads leave the descriptor's offset at the start of the file for the
// plug-in that reads it next.
bool read_more(int fd, std::vector<uint8_t>& buffer, size_t want) {
  size_t have = buffer.size();
  buffer.resize(want);
  while (have < want) {
    const ssize_t n = ::pread(fd, buffer.data() + have, want - have, static_cast<off_t>(have));
    if (n < 0) {
      if (errno == EINTR) continue;
      buffer.resize(have);
      return false;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  buffer.resize(have);
  return true;
}

}  // namespace

OpenFile::~OpenFile() {
  if (fd_ >= 0) ::close(fd_);
}

OpenFile::OpenFile(OpenFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), head_(std::move(other.head_)) {}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    head_ = std::move(other.head_);
  }
  return *this;
}

int open_failure_code(FileStatus status) {
  switch (status) {
    case FileStatus::missing: return OVK_ERR_FILE_NOT_FOUND;
    case FileStatus::not_regular: return OVK_ERR_NOT_A_FILE;
    case FileStatus::cant_open: return OVK_ERR_CANT_OPEN;
    case FileStatus::ok:
    case FileStatus::empty: break;
  }
  return OVK_OK;
}

FileDetection detect_file(const char* path) {
  FileDetection result;
  if (path == nullptr || path[0] == '\0') return result;
  OpenFile& open = result.open;
  // O_NONBLOCK: opening a pipe without a writer, or a device, must not wait. What was opened is
  // judged on the descriptor itself, so the answer is about the very file that is then read.
  do {
    open.fd_ = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (open.fd_ < 0 && errno == EINTR);
  if (open.fd_ < 0) {
    if (errno == ENOENT || errno == ENOTDIR) result.file = FileStatus::missing;
    else if (errno == ENXIO || errno == EISDIR) result.file = FileStatus::not_regular;
    return result;
  }
  struct stat st {};
  if (::fstat(open.fd_, &st) != 0) {
    result.open = OpenFile();
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.open = OpenFile();
    result.file = FileStatus::not_regular;
    return result;
  }
  // Reads of a regular file never wait anyway; the plug-in gets the descriptor in its usual mode.
  ::fcntl(open.fd_, F_SETFL, ::fcntl(open.fd_, F_GETFL) & ~O_NONBLOCK);
  open.size_ = static_cast<int64_t>(st.st_size);
  if (st.st_size == 0) {
    result.file = FileStatus::empty;
    return result;
  }
  const size_t file_size = static_cast<size_t>(st.st_size);

  // A DWG drawing is known from its first bytes; a DXF drawing's header may need more. Each step
  // reads on from where the last stopped, so no byte is read twice.
  std::vector<uint8_t>& buffer = open.head_;
  for (size_t step : {kDetectHeadRead, kDetectFirstRead, kDetectMaxRead}) {
    const size_t want = file_size < step ? file_size : step;
    if (want > buffer.size() && !read_more(open.fd_, buffer, want)) {
      if (buffer.empty()) {
        result.open = OpenFile();
        return result;
      }
      break;
    }
    result.file = FileStatus::ok;
    const bool last = step == kDetectMaxRead || buffer.size() >= file_size;
    result.detection = detect_bytes(buffer.data(), buffer.size(), last);
    if (result.detection.status != DetectStatus::need_more) {
      // A DXF reader reads on from the start (its header's code page first, then every group):
      // the bytes of its first read are read here, where they are lent to it, so they are read once.
      const FormatRow* row = result.detection.row;
      const size_t first = std::min(file_size, kDetectFirstRead);
      if (row != nullptr && row->family != Family::dwg && buffer.size() < first) read_more(open.fd_, buffer, first);
      return result;
    }
    if (last) break;
  }
  // Whatever the bytes read so far say is the answer, even if the header goes on.
  result.detection = detect_bytes(buffer.data(), buffer.size(), true);
  return result;
}

}  // namespace vx::engine
