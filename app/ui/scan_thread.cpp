#include "app/ui/scan_thread.h"

#include <QFile>
#include <QFileInfo>
#include <thread>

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
  for (const QString& path : paths) {
    const std::string native = QFile::encodeName(path).toStdString();
    if (!from_drop || QFileInfo(path).isDir()) {
      if (!vx::app::ScanFolder(native, list, engine, {}, post_row))
        ShowMessage(window, vx::app::kTextFolderNotEnumerated, vx::app::kTextNotice2, platform::MessageStyle::ok);
      continue;
    }
    // A dropped file: listed when it is an accepted drawing, skipped silently otherwise.
    std::string folder, name;
    vx::app::SplitPath(native, folder, name);
    if (list.contains(folder, name) || !vx::app::IsAcceptedDrawing(native, engine)) continue;
    if (auto index = list.addEntry(folder, name)) post_row(*index);
  }
  window->end_scan(from_drop);
}

}  // namespace

void StartScanThread(FolioZephWnd* window, const QStringList& paths, bool from_drop) {
  // The controls are locked before the thread runs, so no click slips in between.
  window->begin_scan(from_drop);
  std::thread(scan, window, paths, from_drop).detach();
}

}  // namespace vx::ui
