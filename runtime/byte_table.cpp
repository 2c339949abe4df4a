#include "runtime/byte_table.h"

#include <iconv.h>

#include <cstring>
#include <memory>
#include <vector>

#include "runtime/charset_table.h"
#include "runtime/iconv_pool.h"

namespace vx::runtime {
namespace {

constexpr size_t kTablesKept = 8;

// Decodes `length` bytes into `out`; the count of code points, or -1 when iconv refuses them.
long decode(iconv_t cd, const unsigned char* bytes, size_t length, std::vector<char32_t>& out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::vector<unsigned char> pivot(4 * length + 16);
  char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
  char* at = reinterpret_cast<char*>(pivot.data());
  size_t left = length, room = pivot.size();
  if (iconv(cd, &in, &left, &at, &room) == static_cast<size_t>(-1)) return -1;
  if (iconv(cd, nullptr, nullptr, &at, &room) == static_cast<size_t>(-1)) return -1;
  const size_t count = (pivot.size() - room) / 4;
  out.resize(count);
  for (size_t i = 0; i < count; ++i)
    out[i] = static_cast<char32_t>(pivot[4 * i] | pivot[4 * i + 1] << 8 | pivot[4 * i + 2] << 16 |
                                   static_cast<char32_t>(pivot[4 * i + 3]) << 24);
  return static_cast<long>(count);
}

// Reads the table; false when some byte does not decode to one code point of its own, or when a
// byte changes what the byte before it decodes to (decoders that join a letter and an accent).
bool read_table(iconv_t cd, ByteTable& table) {
  std::vector<char32_t> code_points;
  for (unsigned b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    const long count = decode(cd, &byte, 1, code_points);
    if (count == 0 || count > 1) return false;
    table.code_point[b] = count == 1 ? code_points[0] : ByteTable::kNotACharacter;
  }
  // Every pair of a printable byte and a byte above 0x7F, decoded in one run, must give the two
  // code points of the table.
  std::vector<unsigned char> pairs;
  for (unsigned first = 0x20; first < 256; ++first) {
    if (table.code_point[first] == ByteTable::kNotACharacter) continue;
    for (unsigned second = 0x80; second < 256; ++second) {
      if (table.code_point[second] == ByteTable::kNotACharacter) continue;
      pairs.push_back(static_cast<unsigned char>(first));
      pairs.push_back(static_cast<unsigned char>(second));
    }
  }
  if (decode(cd, pairs.data(), pairs.size(), code_points) != static_cast<long>(pairs.size())) return false;
  for (size_t i = 0; i < pairs.size(); ++i)
    if (code_points[i] != table.code_point[pairs[i]]) return false;
  table.ascii_as_is = true;
  for (unsigned b = 0; b < 0x80; ++b) table.ascii_as_is = table.ascii_as_is && table.code_point[b] == b;
  return true;
}

struct Entry {
  std::string name;
  std::unique_ptr<ByteTable> table;  // null: the charset is left to iconv
};

}  // namespace

const ByteTable* byte_table_for(const std::string& iconv_name) {
  thread_local std::vector<Entry> entries;
  for (const Entry& entry : entries)
    if (entry.name == iconv_name) return entry.table.get();
  // Tables are never dropped (a caller may still hold one); beyond the few kept, iconv decodes.
  if (entries.size() >= kTablesKept) return nullptr;
  auto table = std::make_unique<ByteTable>();
  {
    IconvLease lease(iconv_name.c_str(), kPivot);
    if (!lease.ok() || !read_table(lease.get(), *table)) table.reset();
  }
  entries.push_back(Entry{iconv_name, std::move(table)});
  return entries.back().table.get();
}

}  // namespace vx::runtime
