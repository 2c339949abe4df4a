#include "app/ui/folio_zeph_wnd.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QThread>
#include <QUrl>
#include <type_traits>

#include "app/run/batch_run.h"
#include "app/run/drawing_check.h"
#include "app/run/settings.h"
#include "app/run/texts.h"
#include "app/ui/app_paths.h"
#include "app/ui/docinfo_page.h"
#include "app/ui/language_dialog.h"
#include "app/ui/menus.h"
#include "app/ui/platform/dialogs.h"
#include "app/ui/scan_thread.h"
#include "app/ui/ui_texts.h"
#include "app/ui/window_messages.h"

namespace vx::ui {

using vx::app::FolderChoice;
using vx::app::SortColumn;
namespace texts = vx::app;

namespace {

bool same_name(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

std::string native(const QString& text) { return QFile::encodeName(text).toStdString(); }
QString from_native(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }

QString without_trailing_separator(const std::string& folder) {
  QString out = from_native(folder);
  while (out.size() > 1 && out.endsWith('/')) out.chop(1);
  return out;
}

}  // namespace

QWidget* CPageBuilderCallbackEx::create_control(const QString& tag, PaintManager& manager) {
  if (tag != "ExpSet") return nullptr;
  DialogBuilder builder;
  QWidget* content = builder.create("ExpSet.xml", manager);
  if (!content) {
    qWarning("%s", qPrintable(builder.error()));
    return nullptr;
  }
  auto* frame = new ZephExpiredSetFramUI;
  frame->add(content);
  return frame;
}

FolioZephWnd::FolioZephWnd(vx::app::EngineApi& engine) : engine_(engine) {
  setObjectName("Vellumex");
  setWindowTitle("Vellumex");
}

FolioZephWnd::~FolioZephWnd() {
  pm_.remove_notifier(this);
  if (list_) list_->set_text_callback(nullptr);
}

template <class F>
auto FolioZephWnd::on_ui(F&& f) -> decltype(f()) {
  using R = decltype(f());
  if (QThread::currentThread() == thread()) return f();
  if constexpr (std::is_void_v<R>) {
    QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::BlockingQueuedConnection);
  } else {
    R result{};
    QMetaObject::invokeMethod(this, [&] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
  }
}

bool FolioZephWnd::create() {
  if (!build("foliomain+list.xml", &builder_callback_)) {
    error_ = build_error();
    return false;
  }
  return init_window();
}

bool FolioZephWnd::lookup_controls() {
  struct Need {
    const char* name;
    QPointer<ButtonUI>* button;
  };
  const Need buttons[] = {{"closebtn", &closebtn_},     {"minbtn", &minbtn_},         {"menubtn", &menubtn_},
                          {"btnAddFile", &add_file_},   {"btnAddFolder", &add_folder_}, {"btnRemoveSel", &remove_sel_},
                          {"btnRemoveAll", &remove_all_}, {"btnUp", &up_},            {"btnDown", &down_},
                          {"btnExcute", &start_},       {"BtnOutPath", &out_path_btn_}};
  QStringList missing;
  for (const Need& n : buttons) {
    *n.button = pm_.find<ButtonUI>(n.name);
    if (!*n.button) missing << n.name;
  }
  auto need = [&](auto& slot, const char* name) {
    using T = std::remove_pointer_t<decltype(slot.data())>;
    slot = pm_.find<T>(name);
    if (!slot) missing << name;
  };
  need(list_, "filelist");
  need(folder_set_, "cmbFolderSet");
  need(group_, "ComboUI2");
  need(charset_, "ComboUI1");
  need(out_path_, "edOutPath");
  need(add_time_, "opAddTimeToEnd");
  need(big_, "OptionBig");
  need(little_, "OptionLittle");
  if (list_) {
    QStringList headers;
    for (int c = 0; c < 4; ++c) headers << list_->header_name(c);
    for (const char* h : {"hbtnFilename", "hbtnEncrypted", "hbtnState", "hbtnFilePath"})
      if (!headers.contains(QString(h), Qt::CaseInsensitive)) missing << h;
  }
  if (!missing.isEmpty()) {
    error_ = "controls missing from the layout: " + missing.join(", ");
    return false;
  }
  return true;
}

bool FolioZephWnd::init_window() {
  setAcceptDrops(true);
  vx::app::ApplyUiLanguage();
  if (!lookup_controls()) return false;
  out_path_->setReadOnly(true);
  pm_.key_handler = [this](int key) { return on_key(key); };
  load_settings();
  list_->set_text_callback(this);
  running_ = false;
  sort_flags_.reset();
  list_->remove_all();
  file_list_.clear();
  start_->setText(LoadUiText(texts::kTextStart));
  return true;
}

// ---- cell texts ----

QString FolioZephWnd::cell_text(int row, int column) {
  auto e = file_list_.at(static_cast<std::size_t>(row));
  if (!e) return {};
  // Columns: name, protection state, conversion state, folder.
  switch (column) {
    case 0:
      return from_native(e->name);
    case 1:
      return LoadUiText(e->protection);
    case 2:
      return LoadUiText(e->state);
    case 3:
      return from_native(e->folder);
    default:
      return {};
  }
}

// ---- notifications ----

void FolioZephWnd::notify(const Notify& msg) {
  try {
    on_notify(msg);
  } catch (...) {
    ShowMessage(nullptr, texts::kTextOtherError, texts::kTextWrong, platform::MessageStyle::ok);
  }
}

// Notifications of controls that are locked while a run or scan works. The lock stops the mouse;
// these also arrive from the keyboard (Space on a focused button, the context-menu key), and must
// not change the list or call the engine beside a run.
bool FolioZephWnd::refused_while_busy(const Notify& msg) const {
  if (!busy()) return false;
  static const char* const kLockedClicks[] = {"btnAddFile", "btnAddFolder", "btnRemoveSel", "btnRemoveAll",
                                              "btnUp",      "btnDown",      "BtnOutPath"};
  if (msg.type == "click") {
    for (const char* name : kLockedClicks)
      if (same_name(msg.sender, name)) return true;
    return false;
  }
  return msg.type == "headerclick" || msg.type == "menu" || msg.type == "menu_Up" || msg.type == "menu_Down" ||
         msg.type == "menu_DeleteThis" || msg.type == "menu_DeleteAll" || msg.type == "menu_FileInfo";
}

void FolioZephWnd::on_notify(const Notify& msg) {
  if (refused_while_busy(msg)) return;
  const QString& s = msg.sender;
  if (msg.type == "click") {
    if (same_name(s, "closebtn")) {
      save_on_close();
      close();
    } else if (same_name(s, "minbtn")) {
      showMinimized();
    } else if (same_name(s, "menubtn")) {
      OpenMenu<CZephSysMenuWnd>(msg.control, msg.control->mapToGlobal(QPoint(0, msg.control->height())));
    } else if (same_name(s, "btnExcute")) {
      start_or_cancel();
    } else if (same_name(s, "btnAddFile")) {
      add_file();
    } else if (same_name(s, "btnAddFolder")) {
      add_folder();
    } else if (same_name(s, "btnRemoveSel")) {
      remove_selected();
    } else if (same_name(s, "btnRemoveAll")) {
      remove_all();
    } else if (same_name(s, "btnUp")) {
      move_up();
    } else if (same_name(s, "btnDown")) {
      move_down();
    } else if (same_name(s, "BtnOutPath")) {
      const QString folder = platform::choose_folder(this, LoadUiText(texts::kTextAddFolder));
      if (!folder.isEmpty()) out_path_->setText(without_trailing_separator(native(folder)));
    }
  } else if (msg.type == "selectchanged") {
    const std::string ini = native(app_paths().setting_ini());
    if (same_name(s, "opAddTimeToEnd")) {
      vx::app::SaveAddTime(ini, add_time_->isChecked());
    } else if (same_name(s, "OptionBig") && big_->isChecked()) {
      vx::app::SaveByteOrder(ini, true);
    } else if (same_name(s, "OptionLittle") && little_->isChecked()) {
      vx::app::SaveByteOrder(ini, false);
    }
  } else if (msg.type == "itemselect") {
    if (same_name(s, "ComboUI2")) {
      fill_charsets();
    } else if (same_name(s, "ComboUI1")) {
      apply_byte_order_rule();
    } else if (same_name(s, "cmbFolderSet")) {
      apply_folder_choice(msg.index);
    }
  } else if (msg.type == "itemactivate" && same_name(s, "filelist")) {
    open_selected();
  } else if (msg.type == "headerclick") {
    sort_by(s);
  } else if (msg.type == "menu" && same_name(s, "filelist")) {
    OpenMenu<CZephListMenuWnd>(list_, msg.point);
  } else if (msg.type == "menu_Up") {
    move_up();
  } else if (msg.type == "menu_Down") {
    move_down();
  } else if (msg.type == "menu_DeleteThis") {
    remove_selected();
  } else if (msg.type == "menu_DeleteAll") {
    remove_all();
  } else if (msg.type == "menu_FileInfo") {
    show_file_info();
  } else if (msg.type == "menu_Help") {
    open_help();
  } else if (msg.type == "menu_About") {
    (new ZephAboutDialog)->open(this);
  } else if (msg.type == "menu_Language") {
    (new Zephlanguage)->open(this);
  }
}

bool FolioZephWnd::on_key(int key) {
  if (running_) return true;  // every key is ignored during a run
  const int count = list_->row_count();
  if (key == Qt::Key_Delete) {
    remove_selected();
  } else if (key == Qt::Key_Up) {
    const int sel = vx::app::select_previous(list_->cur_sel(), count);
    if (sel >= 0) list_->select_item(sel);
  } else if (key == Qt::Key_Down) {
    const int sel = vx::app::select_next(list_->cur_sel(), count);
    if (sel >= 0 && count > 0) list_->select_item(sel);
  } else {
    return false;
  }
  return true;
}

void FolioZephWnd::keyPressEvent(QKeyEvent* e) {
  if (on_key(e->key())) return;
  WindowBase::keyPressEvent(e);
}

// ---- locking ----

void FolioZephWnd::lock_controls(bool locked) {
  on_ui([this, locked] {
    if (!closebtn_) return;
    closebtn_->setEnabled(!locked);
    // The others keep their look and only stop taking the mouse. Composite controls (the list's
    // header and viewport, scroll bars) receive the mouse themselves, so they are locked too.
    auto set_mouse = [](QWidget* w, bool off) {
      if (!w) return;
      w->setAttribute(Qt::WA_TransparentForMouseEvents, off);
      for (QWidget* child : w->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents, off);
    };
    QWidget* mouse_only[] = {add_file_, add_folder_, remove_sel_, remove_all_, down_,      up_,      charset_,
                             group_,    out_path_btn_, out_path_, folder_set_, add_time_, list_};
    for (QWidget* w : mouse_only) set_mouse(w, locked);
    for (QWidget* w : {static_cast<QWidget*>(big_), static_cast<QWidget*>(little_)})
      set_mouse(w, locked || !w->isEnabled());
  });
}

void FolioZephWnd::apply_lock() { lock_controls(busy()); }

void FolioZephWnd::begin_scan(bool from_drop) {
  on_ui([this, from_drop] {
    ++scans_;
    if (from_drop) setAcceptDrops(false);
    apply_lock();
    if (start_) start_->setEnabled(false);
  });
}

void FolioZephWnd::end_scan(bool from_drop) {
  // Queued, so that it runs after the rows the scan posted.
  QMetaObject::invokeMethod(
      this,
      [this, from_drop] {
        --scans_;
        if (from_drop) setAcceptDrops(true);
        apply_lock();
        if (start_ && scans_ == 0) start_->setEnabled(true);
        if (reload_pending_ && !busy()) post_message(this, MSG_RELOAD_UI);
      },
      Qt::QueuedConnection);
}

// ---- settings ----

void FolioZephWnd::load_settings() {
  const vx::app::StoredSettings stored = vx::app::LoadStoredSettings(native(app_paths().setting_ini()));
  kept_big_ = stored.big_endian;
  kept_little_ = stored.little_endian;
  group_->setCurrentIndex(stored.group);  // refills the charsets, selecting the first
  if (stored.charset_index < charset_->count()) charset_->setCurrentIndex(stored.charset_index);
  apply_byte_order_rule();
  if (stored.add_time) add_time_->setChecked(true);
  const std::string path = vx::app::ReadOutputSetPath(native(app_paths().output_set_ini()));
  const int choice = static_cast<int>(vx::app::FolderChoiceForPath(path));
  if (folder_set_->currentIndex() == choice) {
    apply_folder_choice(choice);
  } else {
    folder_set_->setCurrentIndex(choice);
  }
}

void FolioZephWnd::fill_charsets() {
  QStringList names;
  for (const char* name : vx::app::GroupCharsets(group_->currentIndex())) names << QString::fromUtf8(name);
  charset_->set_items(names);
  charset_->setCurrentIndex(0);  // its notification applies the byte-order rule
}

void FolioZephWnd::apply_byte_order_rule() {
  const vx::app::ByteOrderState state =
      vx::app::ApplyByteOrderRule(group_->currentIndex(), charset_->currentIndex(), kept_big_, kept_little_);
  big_->setEnabled(state.enabled);
  little_->setEnabled(state.enabled);
  if (state.big_selected) big_->setChecked(true);
  if (state.little_selected) little_->setChecked(true);
  if (!state.big_selected) big_->setChecked(false);
  if (!state.little_selected) little_->setChecked(false);
  apply_lock();
}

void FolioZephWnd::apply_folder_choice(int index) {
  switch (index) {
    case 0:
      out_path_->setText(LoadUiText(texts::kTextSameFolder));
      out_path_btn_->setEnabled(false);
      add_time_->setChecked(true);  // its notification writes AddTime
      break;
    case 1:
      out_path_->setText(from_native(vx::app::DesktopFolder()));
      out_path_btn_->setEnabled(false);
      break;
    case 2:
      out_path_->setText(from_native(vx::app::DocumentsFolder()));
      out_path_btn_->setEnabled(false);
      break;
    case 3:
      out_path_->setText(LoadUiText(texts::kTextSpecifiedFolder));
      out_path_btn_->setEnabled(true);
      break;
    default:
      break;
  }
}

void FolioZephWnd::save_on_close() {
  vx::app::SaveOnClose(native(app_paths().setting_ini()), native(out_path_->text()), charset_->currentIndex(),
                       group_->currentIndex());
}

// ---- list ----

void FolioZephWnd::add_file() {
  const QList<platform::FileFilter> filters = {{"AutoCAD Files", {"*.dwg", "*.dxf"}}, {"All", {"*.*"}}};
  const QString path = platform::choose_open_file(this, filters);
  if (path.isEmpty()) return;
  const std::string file = native(path);
  std::string folder, name;
  vx::app::SplitPath(file, folder, name);
  if (file_list_.contains(folder, name)) return;  // a duplicate changes nothing and says nothing
  if (!vx::app::IsAcceptedDrawing(file, engine_)) {
    ShowMessage(this, texts::kTextInvalidFile, texts::kTextWrong, platform::MessageStyle::ok);
    return;
  }
  if (file_list_.addEntry(folder, name)) post_message(this, MSG_ADD_ROW);
  list_->redraw();
}

void FolioZephWnd::add_folder() {
  const QString folder = platform::choose_folder(this, LoadUiText(texts::kTextAddFolder));
  if (folder.isEmpty()) return;
  StartScanThread(this, {folder}, false);
}

void FolioZephWnd::drop_paths(const QStringList& paths) {
  if (paths.isEmpty()) return;
  StartScanThread(this, paths, true);
}

void FolioZephWnd::remove_selected() {
  const int sel = list_->cur_sel();
  if (sel < 0 || sel >= list_->row_count()) return;
  file_list_.remove(static_cast<std::size_t>(sel));
  list_->remove_row(sel);
  list_->select_item(-1);
}

void FolioZephWnd::remove_all() {
  file_list_.clear();
  list_->remove_all();
}

void FolioZephWnd::move_up() {
  const int sel = list_->cur_sel();
  if (sel < 0) return;
  if (auto moved = file_list_.moveUp(static_cast<std::size_t>(sel))) {
    list_->redraw();
    list_->select_item(static_cast<int>(*moved));
  }
}

void FolioZephWnd::move_down() {
  const int sel = list_->cur_sel();
  if (sel < 0) return;
  if (auto moved = file_list_.moveDown(static_cast<std::size_t>(sel))) {
    list_->redraw();
    list_->select_item(static_cast<int>(*moved));
  }
}

void FolioZephWnd::sort_by(const QString& header) {
  SortColumn column;
  if (same_name(header, "hbtnFilename")) {
    column = SortColumn::name;
  } else if (same_name(header, "hbtnFilePath")) {
    column = SortColumn::folder;
  } else if (same_name(header, "hbtnEncrypted")) {
    column = SortColumn::protection;
  } else if (same_name(header, "hbtnState")) {
    column = SortColumn::state;
  } else {
    return;
  }
  const bool descending = sort_flags_.flip(column);
  if (file_list_.size() < 2) return;
  file_list_.sort(column, descending, vx::app::TextLanguage());
  list_->redraw();
}

void FolioZephWnd::open_selected() {
  const int sel = list_->cur_sel();
  auto e = file_list_.at(static_cast<std::size_t>(sel < 0 ? SIZE_MAX : sel));
  if (sel < 0 || !e) return;
  // A missing file is reported by the desktop's own open action; the list stays as it is.
  platform::shell_open(from_native(e->path()));
}

void FolioZephWnd::show_file_info() {
  const int sel = list_->cur_sel();
  if (sel < 0 || static_cast<std::size_t>(sel) >= file_list_.size()) return;
  auto e = file_list_.at(static_cast<std::size_t>(sel));
  if (!e) return;
  (new DocinfoPage(engine_, e->path()))->open(this);
}

void FolioZephWnd::open_help() { platform::shell_open(app_paths().help_document(vx::app::TextLanguage())); }

// ---- run ----

void FolioZephWnd::start_or_cancel() {
  if (!start_->isEnabled()) return;  // a scan is working
  const QString out = out_path_->text();
  if (out.isEmpty() || out.compare(LoadUiText(texts::kTextSpecifiedFolder), Qt::CaseInsensitive) == 0) {
    ShowMessage(this, texts::kTextOutputPathEmpty, texts::kTextNotice2, platform::MessageStyle::ok);
    return;
  }
  if (list_->row_count() == 0) {
    ShowMessage(this, texts::kTextListEmpty, texts::kTextNotice2, platform::MessageStyle::ok);
    return;
  }
  if (running_) {
    running_ = false;  // the run stops after the file it is converting
    return;
  }
  running_ = true;
  start_->setText(LoadUiText(texts::kTextCancel));
  apply_lock();
  vx::app::StartRunThread(*this, engine_);
}

int FolioZephWnd::rowCount() {
  return on_ui([this] { return list_ ? list_->row_count() : 0; });
}

vx::app::FileEntry FolioZephWnd::entry(int index) {
  auto e = file_list_.at(static_cast<std::size_t>(index));
  return e ? *e : vx::app::FileEntry{};
}

void FolioZephWnd::setState(int index, int text_number) {
  file_list_.setState(static_cast<std::size_t>(index), text_number);
  QMetaObject::invokeMethod(
      this, [this] { if (list_) list_->redraw(); }, Qt::QueuedConnection);
}

vx::app::RunSettings FolioZephWnd::settings() {
  return on_ui([this] {
    vx::app::RunSettings s;
    const int choice = folder_set_->currentIndex();
    s.folder_choice = static_cast<FolderChoice>(choice < 0 || choice > 3 ? 0 : choice);
    if (s.folder_choice != FolderChoice::same) s.output_folder = native(out_path_->text());
    s.add_time = add_time_->isChecked();
    s.charset = charset_->currentText().toStdString();
    s.language_group = group_->currentIndex();
    s.little_endian = little_->isEnabled() && little_->isChecked();
    s.settings_file = native(app_paths().setting_ini());
    return s;
  });
}

vx::app::MessageAnswer FolioZephWnd::message(int text_number, int caption_number, vx::app::MessageStyle style) {
  platform::MessageStyle box = platform::MessageStyle::ok;
  if (style == vx::app::MessageStyle::ok_cancel) box = platform::MessageStyle::ok_cancel;
  if (style == vx::app::MessageStyle::info) box = platform::MessageStyle::information;
  QWidget* owner = style == vx::app::MessageStyle::ok_unowned ? nullptr : this;
  const int answer = ShowMessage(owner, text_number, caption_number, box);
  return answer == platform::kAnswerOk ? vx::app::MessageAnswer::ok : vx::app::MessageAnswer::cancel;
}

void FolioZephWnd::endRun() {
  on_ui([this] {
    apply_lock();
    file_list_.setAllStates(texts::kTextWaiting);
    if (list_) list_->redraw();
    if (start_) start_->setText(LoadUiText(texts::kTextStart));
    if (reload_pending_ && !busy()) post_message(this, MSG_RELOAD_UI);
  });
}

// ---- window messages, drops, close ----

void FolioZephWnd::handle_message(const WindowMessage& msg) {
  if (msg.id == MSG_ADD_ROW) {
    // Rows always show entry i; a row whose entry was removed meanwhile is not added.
    if (list_ && static_cast<std::size_t>(list_->row_count()) < file_list_.size()) list_->append_row();
  } else if (msg.id == MSG_RELOAD_UI) {
    // A rebuild empties the list, so it waits until no run or scan reads it.
    if (busy()) {
      reload_pending_ = true;
      return;
    }
    reload_pending_ = false;
    if (!build("foliomain+list.xml", &builder_callback_) || !init_window()) {
      error_ = error_.isEmpty() ? build_error() : error_;
      qWarning("%s", qPrintable(error_));
    }
  }
}

void FolioZephWnd::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void FolioZephWnd::dropEvent(QDropEvent* e) {
  QStringList paths;
  for (const QUrl& url : e->mimeData()->urls())
    if (url.isLocalFile()) paths << QDir::cleanPath(url.toLocalFile());
  e->acceptProposedAction();
  drop_paths(paths);
}

void FolioZephWnd::closeEvent(QCloseEvent* e) {
  // Background threads use this window until they end: a close during a run asks the run to stop
  // and waits for it instead of destroying the window under it.
  if (busy()) {
    running_ = false;
    e->ignore();
    return;
  }
  WindowBase::closeEvent(e);
}

}  // namespace vx::ui
