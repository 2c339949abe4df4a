#include "app/ui/scan_thread.h"

#include <QFile>
#include <QFileInfo>
#include <thread>
#include <vector>

#include "app/run/drawing_check.h"
#include "app/run/texts.h"
#include "app/ui/folio_zeph_wnd.h"
#include "app/ui/ui_texts.h"
#include "app/ui/window_messages.h"

namespace vx::ui {
namespace {

void scan(FolioZephWnd* window, const QStringList& paths, bool from_drop) {
  vx::app::ApplyUiLanguage();
  vx::app::FileList& list = window->file_list();
  vx::app::EngineApi& engine = window->engine();
  auto post_row = [window](std::size_t) { WindowBase::post_message(window, MSG_ADD_ROW); };
  // What this action did not add, with the reasons, for the bar above the list.
  std::vector<NotAdded> not_added;
  vx::app::ScanOptions options;
  options.sorted = options.natural = true;  // a folder's drawings in the order people read names
  options.on_refused = [&not_added](const std::string& path, int reason) {
    not_added.push_back({QFile::decodeName(QByteArray::fromStdString(path)), reason});
  };
  for (const QString& path : paths) {
    const std::string native = QFile::encodeName(path).toStdString();
    if (!from_drop || QFileInfo(path).isDir()) {
      if (!vx::app::ScanFolder(native, list, engine, options, post_row))
        not_added.push_back({path, vx::app::kTextReasonUnreadable});
      continue;
    }
    // A dropped file: listed when it is an accepted drawing, reported with its reason otherwise.
    std::string folder, name;
    vx::app::SplitPath(native, folder, name);
    if (list.contains(folder, name)) continue;
    if (const int reason = vx::app::RefusalReason(native, engine); reason != 0) {
      not_added.push_back({path, reason});
      continue;
    }
    if (auto index = list.addEntry(folder, name)) post_row(*index);
  }
  window->end_scan(from_drop, std::move(not_added));
}

}  // namespace

void StartScanThread(FolioZephWnd* window, const QStringList& paths, bool from_drop) {
  // The controls are locked before the thread runs, so no click slips in between.
  window->begin_scan(from_drop);
  std::thread(scan, window, paths, from_drop).detach();
}

}  // namespace vx::ui
