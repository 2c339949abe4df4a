#include "engine/dispatch.hpp"

#include <cstring>
#include <string_view>
#include <utility>

#include "common/ovkcore.h"
#include "engine/language.hpp"

namespace vx::engine {
namespace {

bool ends_with_nocase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  text.remove_prefix(text.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

Route route_source(const char* path) {
  Route route;
  FileDetection found = detect_file(path);
  const std::string_view name = path != nullptr ? std::string_view(path) : std::string_view();
  route.detection = found.detection;
  route.file = std::move(found.open);
  switch (found.file) {
    case FileStatus::missing:
    case FileStatus::not_regular:
      route.code = open_failure_code(found.file);
      return route;
    case FileStatus::cant_open:
      // The plug-in its name suggests reports it, with its own code and log line.
      if (ends_with_nocase(name, ".dwg")) route.plugin = find_dwg_row("AC1015")->plugin;
      else if (ends_with_nocase(name, ".dxf")) route.plugin = find_dxf_row(Family::dxf_ascii, DxfEra::r2000)->plugin;
      else route.code = OVK_ERR_CANT_OPEN;
      return route;
    case FileStatus::empty:
      // Nothing of a drawing is there: damaged, whatever its name says.
      route.code = OVK_ERR_INVALID_DRAWING;
      return route;
    case FileStatus::ok:
      break;
  }
  switch (found.detection.status) {
    case DetectStatus::drawing:
      route.plugin = found.detection.row->plugin;
      return route;
    case DetectStatus::unsupported_version:
      route.code = OVK_ERR_NOT_SUPPORTED;
      return route;
    case DetectStatus::unknown:
    case DetectStatus::need_more:
      break;
  }
  if (ends_with_nocase(name, ".dxf")) route.plugin = find_dxf_row(Family::dxf_ascii, DxfEra::r12)->plugin;
  else route.code = OVK_ERR_CANT_DETECT;
  return route;
}

Route route_request(const char* path, Request request) {
  Route route = route_source(path);
  const Detection& d = route.detection;
  const bool encrypted = request == Request::text ? d.data_encrypted : d.properties_encrypted;
  if (route.code == OVK_OK && d.status == DetectStatus::drawing && encrypted) {
    route.code = OVK_ERR_ENCRYPTED;
    route.plugin = nullptr;
  }
  return route;
}

SourceInfo make_source_info(const Detection& detection, const ExtractOptions& options) {
  SourceInfo info;
  std::memset(&info, 0, sizeof(info));
  info.language_code = detection.declared_language != 0 ? detection.declared_language : language_of_option(options);
  const bool dxf = detection.row != nullptr && detection.row->family != Family::dwg;
  if (dxf && detection.utf8) info.utf8_mark = OVK_UTF8_MARK;
  return info;
}

}  // namespace vx::engine
