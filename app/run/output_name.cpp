#include "app/run/output_name.h"

#include <cstdio>

namespace vx::app {

std::string BaseName(const std::string& name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

std::string TimeStamp(const std::tm& t) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "_%04d%02d%02d_%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return buffer;
}

std::string OutputName(const std::string& drawing_name, bool add_time, const std::tm& local) {
  std::string name = BaseName(drawing_name);
  if (add_time) name += TimeStamp(local);
  return name + ".txt";
}

std::string WithSlash(const std::string& folder) {
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + '/';
}

}  // namespace vx::app
