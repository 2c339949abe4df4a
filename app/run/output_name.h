#pragma once
// Output names of a run: "<base>.txt" or "<base>_YYYYMMDD_hhmmss.txt" in the output folder.
#include <ctime>
#include <string>

namespace vx::app {

// The name without its last extension: "a.b.dwg" → "a.b". A name without a dot, or whose only dot is
// its first character, is kept whole.
std::string BaseName(const std::string& name);

// "_%04d%02d%02d_%02d%02d%02d" of a local time.
std::string TimeStamp(const std::tm& local);

// Output file name of a drawing: base + ".txt", or base + time stamp + ".txt".
std::string OutputName(const std::string& drawing_name, bool add_time, const std::tm& local);

// A folder with a trailing '/' (an empty folder stays empty).
std::string WithSlash(const std::string& folder);

}  // namespace vx::app
