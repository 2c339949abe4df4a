#pragma once
// Output names of a run: "<base>.txt" or "<base>_YYYYMMDD_hhmmss.txt" in the output folder.
#include <ctime>
#include <string>
#include <vector>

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

// One drawing of a run whose output is to be named.
struct OutputRequest {
  std::string source;  // the drawing's path as the run has it (the sort key)
  std::string folder;  // the output folder, "" or ending in '/'
  std::string name;    // the drawing's file name
  std::string kept;    // an output path this drawing owns already (from an earlier run), or ""
};

// Names the outputs of a whole run at once, before anything is converted, so that no two drawings
// of the run share an output and none is named like a drawing of the run: drawings that own an
// output keep it; the others, in the order of their paths (so the names never depend on the order
// the drawings were given in), take "<base>.txt", or "<name>.txt" when that is taken
// ("plan.dxf.txt"), then "<name>.2.txt", "<name>.3.txt", ... With `add_time` the time stamp goes
// before ".txt". Returns the output paths in the order of `requests`.
std::vector<std::string> PlanOutputNames(const std::vector<OutputRequest>& requests, bool add_time,
                                         const std::tm& local);

}  // namespace vx::app
