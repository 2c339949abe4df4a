#pragma once
// A small INI reader and writer for the program's settings files: sections, keys and text values,
// names compared without regard to case. Reads files written by the Windows profile routines (CRLF,
// spaces around '=', UTF-16LE with a byte-order mark, UTF-8 with or without one) and keeps the
// file's comments, unknown keys, line ends and encoding when it writes.
#include <optional>
#include <string>
#include <vector>

namespace vx::app {

class IniFile {
 public:
  // Reads a file; false when it cannot be read (the object is then empty).
  bool load(const std::string& path);
  // Decodes a file's bytes (UTF-16 with a byte-order mark, UTF-8 with or without one) and parses them.
  void read(const std::string& bytes);
  void parse(const std::string& utf8_text);

  std::optional<std::string> get(const std::string& section, const std::string& key) const;
  // Replaces the key's value, or adds the key (and the section) at the end of its section.
  void set(const std::string& section, const std::string& key, const std::string& value);

  // The file's text in its own encoding and line ends.
  std::string serialize() const;
  // Writes the whole file (through a temporary file and a rename); false on failure.
  bool save(const std::string& path) const;

  bool utf16() const { return utf16_; }

 private:
  struct Line {
    std::string text;     // the line as read (without its line end) or as built
    std::string section;  // section name for a header line, empty otherwise
    std::string key;      // key of a key line, empty otherwise
    std::string value;
    enum Kind { other, header, entry } kind = other;
  };
  std::vector<Line> lines_;
  bool utf16_ = false;
  bool utf8_bom_ = false;
  bool crlf_ = false;
};

// Profile-routine style helpers: read one value (nullopt when the file or key is missing), and write
// one value (creating the file when needed; false when it cannot be written).
std::optional<std::string> ReadProfileString(const std::string& path, const std::string& section,
                                             const std::string& key);
bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);

}  // namespace vx::app
