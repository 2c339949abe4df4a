/*
 * Parses INI text into a list of lines that keep their original text, so serialize writes back
 * everything unchanged except the lines set rebuilt. read detects the encoding from a byte-order
 * mark and hands UTF-8 text to parse, which tags each line as a header, a key entry or other and
 * records the enclosing section; get and set scan that list with names compared by SameText. save
 * writes serialize's bytes to a temporary file beside the target and renames it over the target,
 * and on a failure removes the temporary, leaving the target untouched.
 */
#include "app/run/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/run/text_compare.h"

namespace vx::app {

namespace {
std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t");
  // A string of only spaces and tabs gives "", so a blank line parses as an other line.
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// The profile routines drop one pair of quotes around a value.
std::string Unquote(const std::string& v) {
  // Quotes count only when both ends carry the same quote character: "'a'" becomes a, while 'a"
  // and a lone quote stay as they are.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

bool SameName(const std::string& a, const std::string& b) { return SameText(a, b); }

std::string DecodeUtf16(const std::string& bytes, std::size_t start, bool big_endian) {
  std::u16string units;
  // The loop condition drops a trailing odd byte, so a truncated UTF-16 file still decodes.
  units.reserve((bytes.size() - start) / 2);
  for (std::size_t i = start; i + 1 < bytes.size(); i += 2) {
    // The low and high byte swap positions with the byte order; bytes 41 00 give U+0041 when
    // little-endian.
    unsigned char lo = static_cast<unsigned char>(bytes[i + (big_endian ? 1 : 0)]);
    unsigned char hi = static_cast<unsigned char>(bytes[i + (big_endian ? 0 : 1)]);
    units.push_back(static_cast<char16_t>(lo | (hi << 8)));
  }
  return FromUtf16(units);
}
}  // namespace

bool IniFile::load(const std::string& path) {
  // Cleared first, so a failed open leaves an empty object instead of the previous file's lines.
  lines_.clear();
  utf16_ = utf8_bom_ = crlf_ = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only bad() counts as a failure; reaching the end of the file sets eof and fail, which is the
  // normal outcome of reading it whole.
  if (in.bad()) return false;
  read(bytes);
  return true;
}

void IniFile::read(const std::string& bytes) {
  utf16_ = utf8_bom_ = false;
  std::string text;
  auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // FF FE marks UTF-16LE; the two mark bytes are skipped before decoding.
  if (bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
    text = DecodeUtf16(bytes, 2, false);
    utf16_ = true;
  } else if (bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
    // Read, but written back as UTF-16LE, the form the profile routines write.
    text = DecodeUtf16(bytes, 2, true);
    utf16_ = true;
  } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text = bytes.substr(3);
    utf8_bom_ = true;
  } else {
    text = bytes;
  }
  const bool keep_utf16 = utf16_, keep_bom = utf8_bom_;
  parse(text);
  utf16_ = keep_utf16;
  utf8_bom_ = keep_bom;
}

void IniFile::parse(const std::string& text) {
  lines_.clear();
  crlf_ = false;
  std::size_t pos = 0;
  std::string section;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    // A last line without a newline is still taken, while text ending in '\n' gives no empty last
    // line.
    std::string raw = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? text.size() : nl + 1;
    // One line ending in '\r' is enough for serialize to write CRLF after every line.
    if (!raw.empty() && raw.back() == '\r') {
      raw.pop_back();
      crlf_ = true;
    }
    Line line;
    line.text = raw;
    std::string t = Trim(raw);
    if (!t.empty() && t.front() == '[') {
      // A missing ']' takes the rest of the line as the name, so "[Setting" names the section
      // Setting.
      std::size_t close = t.find(']');
      line.kind = Line::header;
      line.section = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      section = line.section;
    } else if (!t.empty() && t.front() != ';' && t.front() != '#' && t.find('=') != std::string::npos) {
      std::size_t eq = t.find('=');
      line.kind = Line::entry;
      line.section = section;
      line.key = Trim(t.substr(0, eq));
      line.value = Unquote(Trim(t.substr(eq + 1)));
    } else {
      line.section = section;
    }
    lines_.push_back(std::move(line));
  }
}

std::optional<std::string> IniFile::get(const std::string& section, const std::string& key) const {
  for (const Line& line : lines_) {
    // The first match wins, so for a key repeated in a section, or a section that appears twice,
    // the earliest value is returned.
    if (line.kind == Line::entry && SameName(line.section, section) && SameName(line.key, key)) return line.value;
  }
  return std::nullopt;
}

void IniFile::set(const std::string& section, const std::string& key, const std::string& value) {
  std::size_t insert_at = lines_.size();
  bool section_found = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    Line& line = lines_[i];
    if (line.kind == Line::entry && SameName(line.section, section) && SameName(line.key, key)) {
      line.value = value;
      // The rebuilt text drops the line's original spacing and quotes and keeps the stored key's
      // spelling.
      line.text = line.key + "=" + value;
      return;
    }
    // Only the first header of the section is marked; insert_at then moves past each entry of that
    // section, so with "[A]", "x=1", ";note" a new key lands between x=1 and the comment.
    if (!section_found && line.kind == Line::header && SameName(line.section, section)) {
      section_found = true;
      insert_at = i + 1;
    } else if (section_found && line.kind == Line::entry && SameName(line.section, section)) {
      insert_at = i + 1;
    }
  }
  Line entry;
  entry.kind = Line::entry;
  entry.section = section;
  entry.key = key;
  entry.value = value;
  entry.text = key + "=" + value;
  // A section not yet in the file is appended at its end, with the key under it.
  if (!section_found) {
    Line header;
    header.kind = Line::header;
    header.section = section;
    header.text = "[" + section + "]";
    lines_.push_back(std::move(header));
    lines_.push_back(std::move(entry));
    return;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at), std::move(entry));
}

std::string IniFile::serialize() const {
  std::string text;
  const char* eol = crlf_ ? "\r\n" : "\n";
  for (const Line& line : lines_) {
    text += line.text;
    text += eol;
  }
  // Non-UTF-16 text gets its UTF-8 byte-order mark back only if the file read had one.
  if (!utf16_) return utf8_bom_ ? "\xEF\xBB\xBF" + text : text;
  // UTF-16 is always written little-endian behind FF FE, even when the file read was big-endian.
  std::u16string units = ToUtf16(text);
  std::string bytes = "\xFF\xFE";
  bytes.reserve(2 + units.size() * 2);
  for (char16_t u : units) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

bool IniFile::save(const std::string& path) const {
  const std::string bytes = serialize();
  std::string temp = path + ".XXXXXX";
  // mkstemp replaces the six X's and creates the file in the target's own folder, so the rename
  // replaces the target in one step.
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = true;
  std::size_t done = 0;
  // write may take fewer bytes than asked, so the loop resumes from done until all bytes are out
  // or a write fails.
  while (ok && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  struct stat st;
  ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

std::optional<std::string> ReadProfileString(const std::string& path, const std::string& section,
                                             const std::string& key) {
  IniFile ini;
  if (!ini.load(path)) return std::nullopt;
  // A missing key and an unreadable file both give nullopt.
  return ini.get(section, key);
}

bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
  IniFile ini;
  // A missing file starts empty; a file that exists but cannot be read is left alone rather than
  // replaced by one holding a single key.
  if (!ini.load(path) && ::access(path.c_str(), F_OK) == 0) return false;
  ini.set(section, key, value);
  return ini.save(path);
}

}  // namespace vx::app
