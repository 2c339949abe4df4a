// Settings files come from disk and may hold anything: the reader must take any bytes, and what it
// writes must read back to the same file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/run/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::app::IniFile ini;
  ini.read(std::string(reinterpret_cast<const char*>(data), size));
  (void)ini.get("Setting", "pGroupName");
  (void)ini.get("OutputPath", "FilePath");
  const std::string first = ini.serialize();
  ini.set("MoreSet", "LineStatus", "False");
  (void)ini.get("moreset", "linestatus");

  // A file once written is stable: reading it and writing it again gives the same bytes.
  vx::app::IniFile again;
  again.read(first);
  if (again.serialize() != first) std::abort();
  return 0;
}
