/*
 * Builds output file names from drawing names and plans a whole run's outputs against one set of
 * taken paths. PlanOutputNames first reserves every source path and then each kept output, and
 * names the remaining drawings in path order, so a clash gets a numbered suffix instead of
 * overwriting another output.
 */
#include "app/run/output_name.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <unordered_set>

namespace vx::app {

std::string BaseName(const std::string& name) {
  std::size_t dot = name.rfind('.');
  // A dot at position 0 keeps the name whole, so ".dwg" stays ".dwg".
  if (dot == std::string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

std::string TimeStamp(const std::tm& t) {
  char buffer[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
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

std::vector<std::string> PlanOutputNames(const std::vector<OutputRequest>& requests, bool add_time,
                                         const std::tm& local) {
  std::vector<std::string> outputs(requests.size());
  std::unordered_set<std::string> taken;
  // The drawings themselves are never an output; kept outputs stay with their drawings.
  for (const OutputRequest& r : requests) taken.insert(r.source);
  for (size_t i = 0; i < requests.size(); ++i) {
    const std::string& kept = requests[i].kept;
    // insert().second is false for a path already taken, so a kept output that clashes with a
    // drawing or an earlier kept output is dropped and named anew below.
    if (!kept.empty() && taken.insert(kept).second) outputs[i] = kept;
  }
  std::vector<size_t> order(requests.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return requests[a].source < requests[b].source; });
  const std::string stamp = add_time ? TimeStamp(local) : std::string();
  for (size_t i : order) {
    if (!outputs[i].empty()) continue;
    const OutputRequest& r = requests[i];
    std::string target = r.folder + OutputName(r.name, add_time, local);
    // For plan.dwg and plan.dxf in one folder, the first in path order takes plan.txt and the
    // second, at n = 1, plan.dxf.txt; a third clash would try plan.dxf.2.txt.
    for (int n = 1; taken.count(target) != 0; ++n)
      target = r.folder + r.name + (n > 1 ? "." + std::to_string(n) : std::string()) + stamp + ".txt";
    taken.insert(target);
    outputs[i] = std::move(target);
  }
  return outputs;
}

}  // namespace vx::app
