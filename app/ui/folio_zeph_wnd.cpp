#include "app/ui/folio_zeph_wnd.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <type_traits>

#include "app/run/batch_run.h"
#include "app/run/drawing_check.h"
#include "app/run/ini_file.h"
#include "app/run/settings.h"
#include "app/run/texts.h"
#include "app/ui/app_paths.h"
#include "app/ui/docinfo_page.h"
#include "app/ui/language_dialog.h"
#include "app/ui/menus.h"
#include "app/ui/platform/dialogs.h"
#include "app/ui/platform/system.h"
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
  install_shortcuts();
}

void FolioZephWnd::install_shortcuts() {
  // Window-wide keys; each does what its button or menu item does, and only when that is allowed.
  auto add = [this](const QKeySequence& keys, auto action) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, action);
  };
  add(QKeySequence(Qt::CTRL | Qt::Key_O), [this] {
    if (!busy()) add_file();
  });
  add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), [this] {
    if (!busy()) add_folder();
  });
  for (int key : {Qt::Key_Return, Qt::Key_Enter})
    add(QKeySequence(Qt::CTRL | key), [this] {
      if (!running_) start_or_cancel();
    });
  add(QKeySequence(Qt::Key_Escape), [this] {
    if (running_) start_or_cancel();
  });
  add(QKeySequence(Qt::Key_F1), [this] { open_help(); });
  add(QKeySequence(Qt::CTRL | Qt::Key_A), [this] {
    if (list_ && !running_) list_->selectAll();
  });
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
                          {"btnExcute", &start_},       {"BtnOutPath", &out_path_btn_},
                          {"btnRetryFailed", &retry_},  {"btnOpenOutput", &open_output_}};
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
  need(progress_, "runprogress");
  need(run_status_, "runstatus");
  run_bar_ = pm_.find("runbar");
  if (!run_bar_) missing << "runbar";
  notice_bar_ = pm_.find("noticebar");
  if (!notice_bar_) missing << "noticebar";
  need(notice_text_, "noticetext");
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

bool FolioZephWnd::init_window(const OptionState* keep) {
  setAcceptDrops(true);
  vx::app::ApplyUiLanguage();
  if (!lookup_controls()) return false;
  out_path_->setReadOnly(true);
  pm_.key_handler = [this](int key) { return on_key(key); };
  initialised_ = false;
  if (keep) {
    apply_option_state(*keep);
  } else {
    load_settings();
  }
  list_->set_text_callback(this);
  list_->set_empty_text(LoadUiText(texts::kTextDropHere));
  running_ = false;
  sort_column_ = -1;
  sort_descending_ = false;
  clear_sort_mark();
  // The bar of files not added takes the height of its lines, no more.
  notice_bar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
  notice_bar_->hide();
  list_->remove_all();
  if (keep) {
    // The list survives a language change: the rows of the new view show the same entries.
    for (std::size_t i = 0; i < file_list_.size(); ++i) list_->append_row();
  } else {
    file_list_.clear();
    results_shown_ = false;
  }
  start_->setText(LoadUiText(texts::kTextStart));
  retry_->setText(LoadUiText(texts::kTextRetryFailed));
  open_output_->setText(LoadUiText(texts::kTextOpenOutputFolder));
  update_run_bar();
  update_columns();
  update_start();
  list_->setFocus(Qt::OtherFocusReason);  // the keyboard starts in the list
  initialised_ = true;
  return true;
}

FolioZephWnd::OptionState FolioZephWnd::option_state() const {
  OptionState st;
  st.folder_choice = folder_set_ ? folder_set_->currentIndex() : -1;
  // Only a folder the user chose; the placeholder text is in the language being left.
  if (st.folder_choice == 3 && out_path_ && QDir::isAbsolutePath(out_path_->text()))
    st.chosen_folder = out_path_->text();
  st.group = group_ ? group_->currentIndex() : 0;
  st.charset = charset_ ? charset_->currentIndex() : 0;
  st.add_time = add_time_ && add_time_->isChecked();
  st.big = big_ && big_->isChecked();
  st.little = little_ && little_->isChecked();
  return st;
}

void FolioZephWnd::apply_option_state(const OptionState& st) {
  group_->setCurrentIndex(st.group < 0 ? 0 : st.group);  // refills the charsets
  if (st.charset >= 0 && st.charset < charset_->count()) charset_->setCurrentIndex(st.charset);
  apply_byte_order_rule();
  if (big_->isEnabled()) {
    big_->setChecked(st.big);
    little_->setChecked(st.little);
  }
  const int choice = st.folder_choice < 0 ? 1 : st.folder_choice;
  if (folder_set_->currentIndex() == choice) {
    apply_folder_choice(choice);
  } else {
    folder_set_->setCurrentIndex(choice);
  }
  if (choice == 3 && !st.chosen_folder.isEmpty()) out_path_->setText(st.chosen_folder);
  add_time_->setChecked(st.add_time);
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
      return QString::fromUtf8(vx::app::StateText(e->state, e->reason));
    case 3:
      return from_native(e->folder);
    default:
      return {};
  }
}

CellMark FolioZephWnd::cell_mark(int row, int column) {
  if (column != 2) return CellMark::none;
  auto e = file_list_.at(static_cast<std::size_t>(row));
  if (!e) return CellMark::none;
  switch (e->state) {
    case texts::kTextSuccess:
      return CellMark::done;
    case texts::kTextFailed:
      return CellMark::problem;
    case texts::kTextNoText:
    case texts::kTextSkipped:
    case texts::kTextNotReached:
      return CellMark::warning;
    default:
      return CellMark::none;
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
                                              "btnUp",      "btnDown",      "BtnOutPath",   "btnRetryFailed"};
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
      close();  // the close saves the settings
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
      const QString current = out_path_->text();
      const QString folder = platform::choose_folder(this, LoadUiText(texts::kTextOutputFolderTitle),
                                                     QFileInfo(current).isDir() ? current : dialog_folder());
      if (!folder.isEmpty()) {
        out_path_->setText(without_trailing_separator(native(folder)));
        save_options();
      }
    } else if (same_name(s, "btnNoticeClose")) {
      notice_bar_->hide();
    } else if (same_name(s, "btnRetryFailed")) {
      retry_failed();
    } else if (same_name(s, "btnOpenOutput")) {
      open_output_folder();
    }
  } else if (msg.type == "selectchanged") {
    if (!initialised_) return;  // the stored values being applied
    const std::string ini = native(app_paths().setting_ini());
    if (same_name(s, "opAddTimeToEnd")) {
      save_options();
    } else if (same_name(s, "OptionBig") && big_->isChecked()) {
      vx::app::SaveByteOrder(ini, true);
      save_options();
    } else if (same_name(s, "OptionLittle") && little_->isChecked()) {
      vx::app::SaveByteOrder(ini, false);
      save_options();
    }
  } else if (msg.type == "itemselect") {
    if (same_name(s, "ComboUI2")) {
      fill_charsets();
    } else if (same_name(s, "ComboUI1")) {
      apply_byte_order_rule();
    } else if (same_name(s, "cmbFolderSet")) {
      apply_folder_choice(msg.index);
    }
    save_options();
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
  if (key != Qt::Key_Delete) return false;
  if (!running_) remove_selected();  // the list is not changed during a run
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
    // The others keep their look and only stop taking the mouse. The list stays free, so that it
    // can be scrolled and read during a run; what would change it is refused while busy.
    auto set_mouse = [](QWidget* w, bool off) {
      if (!w) return;
      w->setAttribute(Qt::WA_TransparentForMouseEvents, off);
      for (QWidget* child : w->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents, off);
    };
    QWidget* mouse_only[] = {add_file_, add_folder_, remove_sel_, remove_all_, down_,    up_,
                             charset_,  group_,      out_path_btn_, out_path_, folder_set_, add_time_, retry_};
    for (QWidget* w : mouse_only) set_mouse(w, locked);
    for (QWidget* w : {static_cast<QWidget*>(big_), static_cast<QWidget*>(little_)})
      set_mouse(w, locked || !w->isEnabled());
  });
}

void FolioZephWnd::apply_lock() { lock_controls(busy()); }

void FolioZephWnd::begin_scan(bool) {
  on_ui([this] {
    ++scans_;
    apply_lock();
    update_start();
  });
}

void FolioZephWnd::end_scan(bool, std::vector<NotAdded> not_added) {
  // Queued, so that it runs after the rows the scan posted.
  QMetaObject::invokeMethod(
      this,
      [this, not_added = std::move(not_added)] {
        --scans_;
        apply_lock();
        update_start();
        report_not_added(not_added);
        if (close_pending_ && !busy()) {
          close();
          return;
        }
        if (reload_pending_ && !busy()) post_message(this, MSG_RELOAD_UI);
        add_queued_paths();
      },
      Qt::QueuedConnection);
}

void FolioZephWnd::add_queued_paths() {
  if (busy() || queued_paths_.isEmpty()) return;
  const QStringList paths = queued_paths_;
  queued_paths_.clear();
  update_run_bar();
  StartScanThread(this, paths, true);
}

// ---- settings ----

void FolioZephWnd::load_settings() {
  const vx::app::StoredSettings stored = vx::app::LoadStoredSettings(
      native(app_paths().setting_ini()), vx::app::DefaultStoredSettings(platform::system_language_id()));
  kept_big_ = stored.big_endian;
  kept_little_ = stored.little_endian;
  group_->setCurrentIndex(stored.group);  // refills the charsets, selecting the first
  if (stored.charset_index < charset_->count()) charset_->setCurrentIndex(stored.charset_index);
  apply_byte_order_rule();
  // The output folder: as last chosen (kept in setting.ini), else from OutPutSet.ini.
  int choice = stored.folder_choice;
  QString chosen_folder;
  if (choice == 3) {
    chosen_folder = from_native(stored.output_path);
    if (chosen_folder.isEmpty() || !QFileInfo(chosen_folder).isDir()) chosen_folder.clear();
  }
  if (choice < 0) {
    const std::string path = vx::app::ReadOutputSetPath(native(app_paths().output_set_ini()));
    choice = static_cast<int>(vx::app::FolderChoiceForPath(path));
  }
  if (folder_set_->currentIndex() == choice) {
    apply_folder_choice(choice);
  } else {
    folder_set_->setCurrentIndex(choice);
  }
  if (!chosen_folder.isEmpty()) out_path_->setText(without_trailing_separator(native(chosen_folder)));
  // After the folder choice, which turns the time stamp on for "the same folder": the user may
  // have turned it off since.
  add_time_->setChecked(stored.add_time);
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
      out_path_->setPlaceholderText({});
      out_path_->setText(LoadUiText(texts::kTextSameFolder));
      out_path_btn_->setEnabled(false);
      add_time_->setChecked(true);  // its notification writes AddTime
      break;
    case 1:
      out_path_->setPlaceholderText({});
      out_path_->setText(from_native(vx::app::DesktopFolder()));
      out_path_btn_->setEnabled(false);
      break;
    case 2:
      out_path_->setPlaceholderText({});
      out_path_->setText(from_native(vx::app::DocumentsFolder()));
      out_path_btn_->setEnabled(false);
      break;
    case 3:
      // A hint until a folder is chosen: it is never taken (or kept) as the output folder.
      out_path_->clear();
      out_path_->setPlaceholderText(LoadUiText(texts::kTextSpecifiedFolder));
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

void FolioZephWnd::save_options() {
  // Written as they change, all together, so that the file never holds some of them only (a key
  // that is missing means a different default than a new user's).
  if (!initialised_ || !folder_set_ || !out_path_ || !charset_ || !group_) return;
  const std::string ini = native(app_paths().setting_ini());
  vx::app::SaveCharset(ini, charset_->currentIndex(), group_->currentIndex());
  vx::app::SaveOutputFolder(ini, folder_set_->currentIndex(), native(out_path_->text()));
  vx::app::SaveAddTime(ini, add_time_->isChecked());
}

void FolioZephWnd::save_settings() {
  if (!initialised_) return;
  save_on_close();
  save_options();
  vx::app::WriteProfileString(native(app_paths().setting_ini()), "MainWnd", "Geometry", geometry_text().toStdString());
}

QString FolioZephWnd::geometry_text() const {
  const QRect g = isMaximized() ? normalGeometry() : geometry();
  return QString("%1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

bool FolioZephWnd::restore_geometry(const QString& text) {
  const QStringList parts = text.split(',');
  if (parts.size() != 4) return false;
  bool ok[4];
  const QRect g(parts[0].toInt(&ok[0]), parts[1].toInt(&ok[1]), parts[2].toInt(&ok[2]), parts[3].toInt(&ok[3]));
  if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || g.width() < minimumWidth() || g.height() < minimumHeight() ||
      g.width() > 10000 || g.height() > 10000)
    return false;
  // Only where a screen shows at least the caption band.
  QScreen* on = nullptr;
  for (QScreen* screen : QGuiApplication::screens())
    if (screen->availableGeometry().intersects(QRect(g.x(), g.y(), g.width(), 36))) {
      on = screen;
      break;
    }
  if (!on) return false;
  // A geometry saved on a larger screen (or at another scale) is made to fit the screen's available
  // area, so that the caption band, Start and the close button can be reached.
  const QRect area = on->availableGeometry();
  QRect fitted = g;
  fitted.setWidth(std::max(std::min(g.width(), area.width()), std::min(minimumWidth(), area.width())));
  fitted.setHeight(std::max(std::min(g.height(), area.height()), std::min(minimumHeight(), area.height())));
  fitted.moveLeft(std::clamp(g.x(), area.left(), std::max(area.left(), area.right() + 1 - fitted.width())));
  fitted.moveTop(std::clamp(g.y(), area.top(), std::max(area.top(), area.bottom() + 1 - fitted.height())));
  setGeometry(fitted);
  return true;
}

void FolioZephWnd::schedule_geometry_save() {
  // Moving and resizing send many events: the geometry is written once they settle.
  if (!initialised_ || geometry_save_pending_ || !isVisible()) return;
  geometry_save_pending_ = true;
  QTimer::singleShot(800, this, [this] {
    geometry_save_pending_ = false;
    vx::app::WriteProfileString(native(app_paths().setting_ini()), "MainWnd", "Geometry",
                                geometry_text().toStdString());
  });
}

void FolioZephWnd::moveEvent(QMoveEvent* e) {
  WindowBase::moveEvent(e);
  schedule_geometry_save();
}

void FolioZephWnd::resizeEvent(QResizeEvent* e) {
  WindowBase::resizeEvent(e);
  schedule_geometry_save();
}

// ---- list ----

void FolioZephWnd::add_file() {
  const QList<platform::FileFilter> filters = {{"AutoCAD Files", {"*.dwg", "*.dxf"}}, {"All", {"*.*"}}};
  const QStringList paths =
      platform::choose_open_files(this, LoadUiText(texts::kTextAddDrawingsTitle), filters, dialog_folder());
  if (paths.isEmpty()) return;
  remember_dialog_folder(QFileInfo(paths.first()).absolutePath());
  std::vector<NotAdded> not_added;
  for (const QString& path : paths) {
    const std::string file = native(path);
    std::string folder, name;
    vx::app::SplitPath(file, folder, name);
    if (file_list_.contains(folder, name)) continue;  // a duplicate changes nothing and says nothing
    if (const int reason = vx::app::RefusalReason(file, engine_); reason != 0) {
      not_added.push_back({path, reason});
      continue;
    }
    if (file_list_.addEntry(folder, name)) post_message(this, MSG_ADD_ROW);
  }
  list_->redraw();
  report_not_added(not_added);
}

void FolioZephWnd::add_folder() {
  const QString folder = platform::choose_folder(this, LoadUiText(texts::kTextAddFolder), dialog_folder());
  if (folder.isEmpty()) return;
  remember_dialog_folder(folder);
  StartScanThread(this, {folder}, false);
}

void FolioZephWnd::report_not_added(const std::vector<NotAdded>& not_added) {
  if (!notice_bar_ || !notice_text_) return;
  if (not_added.empty()) {
    notice_bar_->hide();
    return;
  }
  // A few lines in the bar, every file in its tooltip.
  constexpr std::size_t kShown = 5;
  const QString separator = vx::app::TextLanguage() == vx::app::kLangEnglish ? ": " : QString::fromUtf8("：");
  QStringList shown, all;
  for (const NotAdded& n : not_added) {
    const QFileInfo info(n.path);
    const QString name = info.fileName().isEmpty() ? QDir::cleanPath(n.path) : info.fileName();
    const QString reason = LoadUiText(n.reason);
    // Five lines at most: four and a count of the others when there are more.
    const std::size_t room = not_added.size() <= kShown ? kShown : kShown - 1;
    if (static_cast<std::size_t>(shown.size()) < room) shown << name + separator + reason;
    all << QDir::cleanPath(n.path) + separator + reason;
  }
  if (not_added.size() > kShown) shown << QString::fromUtf8("… (+%1)").arg(not_added.size() - (kShown - 1));
  const QString headline =
      QString::fromUtf8(vx::app::FormatText(texts::kTextFilesRejected, {std::to_string(not_added.size())}));
  notice_text_->setText(headline + "\n" + shown.join("\n"));
  notice_text_->setToolTip(all.join("\n"));
  notice_bar_->show();
}

QString FolioZephWnd::dialog_folder() const {
  const auto stored =
      vx::app::ReadProfileString(native(app_paths().setting_ini()), "MainWnd", "DialogFolder");
  if (stored && QFileInfo(from_native(*stored)).isDir()) return from_native(*stored);
  return app_paths().startup_dir;
}

void FolioZephWnd::remember_dialog_folder(const QString& folder) {
  if (folder.isEmpty()) return;
  vx::app::WriteProfileString(native(app_paths().setting_ini()), "MainWnd", "DialogFolder",
                              native(QDir::cleanPath(folder)));
}

void FolioZephWnd::drop_paths(const QStringList& paths) {
  if (paths.isEmpty()) return;
  if (busy()) {
    // Not now: the list is being converted or filled. The paths wait and are added afterwards.
    queued_paths_ << paths;
    update_run_bar();
    return;
  }
  StartScanThread(this, paths, true);
}

void FolioZephWnd::remove_selected() {
  // Only rows the user selected: the current row of the keyboard alone is no choice.
  const QList<int> rows = list_->selected_rows();
  bool removed = false;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const int row = *it;
    if (row < 0 || row >= list_->row_count()) continue;
    file_list_.remove(static_cast<std::size_t>(row));
    list_->remove_row(row);
    removed = true;
  }
  if (!removed) return;
  list_->select_item(-1);
  if (file_list_.empty()) results_shown_ = false;
  update_run_bar();
  update_columns();
  update_start();
}

void FolioZephWnd::remove_all() {
  file_list_.clear();
  list_->remove_all();
  results_shown_ = false;
  update_run_bar();
  update_columns();
  update_start();
}

void FolioZephWnd::update_start() {
  if (!start_ || !list_) return;
  start_->setEnabled(scans_ == 0 && (running_ || list_->row_count() > 0));
}

void FolioZephWnd::update_columns() {
  if (!list_) return;
  list_->setColumnHidden(list_->column_of("hbtnEncrypted"), file_list_.allProtection(texts::kTextUnencrypted));
}

void FolioZephWnd::move_up() {
  const QList<int> rows = list_->selected_rows();
  // The selected rows move together; with the first row among them nothing moves.
  if (rows.isEmpty() || rows.first() < 1) return;
  QList<int> moved;
  for (int row : rows)
    if (auto to = file_list_.moveUp(static_cast<std::size_t>(row))) moved << static_cast<int>(*to);
  list_->redraw();
  list_->select_rows(moved);
  clear_sort_mark();
}

void FolioZephWnd::move_down() {
  const QList<int> rows = list_->selected_rows();
  if (rows.isEmpty() || rows.last() >= list_->row_count() - 1) return;
  QList<int> moved;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (auto to = file_list_.moveDown(static_cast<std::size_t>(*it))) moved.prepend(static_cast<int>(*to));
  list_->redraw();
  list_->select_rows(moved);
  clear_sort_mark();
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
  // A first click sorts ascending, a click on the same column again turns the order round.
  const int index = list_->column_of(header);
  sort_descending_ = index == sort_column_ && !sort_descending_;
  sort_column_ = index;
  list_->header()->setSortIndicatorShown(true);
  list_->header()->setSortIndicator(index, sort_descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
  if (file_list_.size() < 2) return;
  // The selection stays on the same files, wherever the sort puts them.
  const std::vector<vx::app::FileEntry> before = file_list_.snapshot();
  std::vector<std::string> selected;
  for (int row : list_->selected_rows())
    if (static_cast<std::size_t>(row) < before.size()) selected.push_back(before[static_cast<std::size_t>(row)].path());
  const int current = list_->cur_sel();
  const std::string current_path =
      current >= 0 && static_cast<std::size_t>(current) < before.size() ? before[static_cast<std::size_t>(current)].path()
                                                                        : std::string();
  file_list_.sort(column, sort_descending_, vx::app::TextLanguage());
  list_->redraw();
  const std::vector<vx::app::FileEntry> after = file_list_.snapshot();
  QList<int> rows;
  int current_row = -1;
  for (std::size_t i = 0; i < after.size(); ++i) {
    const std::string path = after[i].path();
    if (std::find(selected.begin(), selected.end(), path) != selected.end()) rows << static_cast<int>(i);
    if (path == current_path) current_row = static_cast<int>(i);
  }
  list_->select_rows(rows);
  if (current_row >= 0 && rows.contains(current_row)) {
    list_->selectionModel()->setCurrentIndex(list_->model()->index(current_row, 0), QItemSelectionModel::NoUpdate);
    list_->scrollTo(list_->model()->index(current_row, 0));
  }
}

void FolioZephWnd::clear_sort_mark() {
  sort_column_ = -1;
  sort_descending_ = false;
  if (list_) list_->header()->setSortIndicatorShown(false);
}

void FolioZephWnd::open_selected() {
  const int sel = list_->cur_sel();
  auto e = file_list_.at(static_cast<std::size_t>(sel < 0 ? SIZE_MAX : sel));
  if (sel < 0 || !e) return;
  // A converted row opens its text, any other row the drawing. A missing file is reported by the
  // desktop's own open action; the list stays as it is.
  if (e->state == texts::kTextSuccess && !e->output.empty()) {
    platform::shell_open(from_native(e->output));
  } else {
    platform::shell_open(from_native(e->path()));
  }
}

QString FolioZephWnd::output_folder_to_open() const {
  const vx::app::FolderChoice choice = static_cast<vx::app::FolderChoice>(folder_set_ ? folder_set_->currentIndex() : 0);
  if (choice != FolderChoice::same && out_path_) {
    const QString folder = out_path_->text();
    if (QFileInfo(folder).isDir()) return folder;
  }
  for (const vx::app::FileEntry& e : file_list_.snapshot())
    if (e.state == texts::kTextSuccess && !e.output.empty()) return QFileInfo(from_native(e.output)).absolutePath();
  return {};
}

void FolioZephWnd::open_output_folder() {
  const QString folder = output_folder_to_open();
  if (!folder.isEmpty()) platform::shell_open(folder);
}

void FolioZephWnd::show_file_info() {
  // The selected row under the keyboard's current row, else the first selected one.
  const QList<int> rows = list_->selected_rows();
  if (rows.isEmpty()) return;
  const int sel = rows.contains(list_->cur_sel()) ? list_->cur_sel() : rows.first();
  if (sel < 0 || static_cast<std::size_t>(sel) >= file_list_.size()) return;
  auto e = file_list_.at(static_cast<std::size_t>(sel));
  if (!e) return;
  (new DocinfoPage(engine_, e->path()))->open(this);
}

void FolioZephWnd::open_help() { platform::shell_open(app_paths().help_document(vx::app::TextLanguage())); }

// ---- run ----

void FolioZephWnd::start_or_cancel() {
  if (!start_->isEnabled()) return;  // a scan is working
  if (running_) {
    running_ = false;  // the run stops after the file it is converting
    return;
  }
  if (!output_path_given()) {
    ShowMessage(this, texts::kTextOutputPathEmpty, texts::kTextNotice2, platform::MessageStyle::ok);
    return;
  }
  if (list_->row_count() == 0) {
    ShowMessage(this, texts::kTextListEmpty, texts::kTextNotice2, platform::MessageStyle::ok);
    return;
  }
  // A new run: the results of the last one are cleared.
  file_list_.setAllStates(texts::kTextWaiting);
  start_run({});
}

bool FolioZephWnd::output_path_given() const {
  const QString out = out_path_->text();
  if (out.isEmpty()) return false;
  // A chosen folder is always a whole path; any other text is a placeholder.
  return folder_set_->currentIndex() != 3 || QDir::isAbsolutePath(out);
}

void FolioZephWnd::retry_failed() {
  if (busy() || !start_->isEnabled()) return;
  const std::vector<int> failed = file_list_.rowsInState(texts::kTextFailed);
  if (failed.empty()) return;
  if (!output_path_given()) {
    ShowMessage(this, texts::kTextOutputPathEmpty, texts::kTextNotice2, platform::MessageStyle::ok);
    return;
  }
  // The other rows keep their results; the failed ones wait again.
  for (int row : failed) file_list_.setResult(static_cast<std::size_t>(row), texts::kTextWaiting, 0, {});
  start_run(failed);
}

void FolioZephWnd::start_run(const std::vector<int>& rows) {
  run_rows_ = rows;
  run_total_ = rows.empty() ? list_->row_count() : static_cast<int>(rows.size());
  run_done_ = 0;
  results_shown_ = true;
  running_ = true;
  run_active_ = true;
  start_->setText(LoadUiText(texts::kTextCancel));
  list_->redraw();
  update_run_bar();
  apply_lock();
  vx::app::StartRunThread(*this, engine_);
}

void FolioZephWnd::update_run_bar() {
  if (!run_bar_) return;
  // The bar shows from the start of a run until the list is emptied.
  run_bar_->setVisible(results_shown_ || !queued_paths_.isEmpty());
  // During a run the progress; afterwards the counts take its place.
  progress_->setVisible(results_shown_ && running_);
  progress_->set_progress(run_done_, run_total_,
                          QString::fromUtf8(vx::app::FormatText(texts::kTextProgress,
                                                                {std::to_string(run_done_), std::to_string(run_total_)})));
  QString status;
  if (!queued_paths_.isEmpty()) {
    status = LoadUiText(texts::kTextDropQueued);
  } else if (!running_ && results_shown_ && last_summary_.total() > 0) {
    status = QString::fromUtf8(vx::app::SummaryShort(last_summary_));
  }
  run_status_->setText(status);
  const bool idle = !running_;
  retry_->setVisible(idle && results_shown_ && !file_list_.rowsInState(texts::kTextFailed).empty());
  open_output_->setVisible(idle && results_shown_);
  open_output_->setEnabled(!output_folder_to_open().isEmpty());
}

int FolioZephWnd::rowCount() {
  return on_ui([this] { return list_ ? list_->row_count() : 0; });
}

vx::app::FileEntry FolioZephWnd::entry(int index) {
  auto e = file_list_.at(static_cast<std::size_t>(index));
  return e ? *e : vx::app::FileEntry{};
}

void FolioZephWnd::setState(int index, const vx::app::RowResult& result) {
  file_list_.setResult(static_cast<std::size_t>(index), result.state, result.reason, result.output);
  const bool finished = result.state != texts::kTextConverting;
  QMetaObject::invokeMethod(
      this,
      [this, index, finished] {
        if (!list_) return;
        list_->redraw();
        if (finished) {
          ++run_done_;
        } else {
          list_->show_row(index);  // the row being converted stays in view
        }
        update_run_bar();
      },
      Qt::QueuedConnection);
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
    s.rows = run_rows_;
    return s;
  });
}

vx::app::MessageAnswer FolioZephWnd::message(int text_number, int caption_number, vx::app::MessageStyle style) {
  using vx::app::MessageAnswer;
  if (style == vx::app::MessageStyle::yes_no_all) {
    const QStringList buttons = {LoadUiText(texts::kTextYes), LoadUiText(texts::kTextYesToAll),
                                 LoadUiText(texts::kTextNo), LoadUiText(texts::kTextNoToAll)};
    const int answer = platform::message_box(this, LoadUiText(text_number),
                                             LoadUiText(caption_number == 0 ? texts::kTextWrong : caption_number),
                                             platform::MessageStyle::yes_no_all, buttons);
    switch (answer) {
      case platform::kAnswerOk: return MessageAnswer::ok;
      case platform::kAnswerYesToAll: return MessageAnswer::yes_to_all;
      case platform::kAnswerNoToAll: return MessageAnswer::no_to_all;
      default: return MessageAnswer::cancel;
    }
  }
  platform::MessageStyle box = platform::MessageStyle::ok;
  if (style == vx::app::MessageStyle::ok_cancel) box = platform::MessageStyle::ok_cancel;
  if (style == vx::app::MessageStyle::info) box = platform::MessageStyle::information;
  QWidget* owner = style == vx::app::MessageStyle::ok_unowned ? nullptr : this;
  const int answer = ShowMessage(owner, text_number, caption_number, box);
  return answer == platform::kAnswerOk ? MessageAnswer::ok : MessageAnswer::cancel;
}

platform::MessageRequest FolioZephWnd::replace_request(const std::string& output, const std::string& drawing) {
  platform::MessageRequest request;
  request.owner = this;
  // The names in the question, the whole paths under it: two rows may be converting at once.
  auto name_of = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
  request.text =
      QString::fromUtf8(vx::app::FormatText(texts::kTextOverwriteQuestion, {name_of(output), name_of(drawing)}));
  request.details = QString::fromUtf8(vx::app::FormatText(texts::kTextTextFileIs, {output})) + "\n" +
                    QString::fromUtf8(vx::app::FormatText(texts::kTextDrawingIs, {drawing}));
  request.caption = LoadUiText(texts::kTextReplaceCaption);
  request.style = platform::MessageStyle::replace_question;
  request.buttons = {LoadUiText(texts::kTextReplace), LoadUiText(texts::kTextSkip)};
  request.check_text = LoadUiText(texts::kTextApplyToAll);
  return request;
}

platform::MessageRequest FolioZephWnd::closing_request(const vx::app::RunSummary& summary) {
  // After failures the caption and the icon say so; the counts that are not zero follow.
  const bool all = summary.all_converted();
  platform::MessageRequest request;
  request.owner = this;
  request.text = QString::fromUtf8(vx::app::ClosingMessage(summary));
  request.caption = LoadUiText(all ? texts::kTextNotice : texts::kTextFinishedWithProblems);
  request.style = all ? platform::MessageStyle::information : platform::MessageStyle::warning;
  return request;
}

vx::app::MessageAnswer FolioZephWnd::askReplace(const std::string& output, const std::string& drawing) {
  using vx::app::MessageAnswer;
  switch (platform::message_box(replace_request(output, drawing))) {
    case platform::kAnswerOk: return MessageAnswer::ok;
    case platform::kAnswerYesToAll: return MessageAnswer::yes_to_all;
    case platform::kAnswerNoToAll: return MessageAnswer::no_to_all;
    default: return MessageAnswer::cancel;
  }
}

void FolioZephWnd::endRun(const vx::app::RunSummary& summary) {
  on_ui([this, summary] {
    last_summary_ = summary;
    run_rows_.clear();
    apply_lock();
    if (list_) list_->redraw();
    if (start_) start_->setText(LoadUiText(texts::kTextStart));
    update_run_bar();
    update_start();
  });
  // The closing message, with the counts; the rows keep their states behind it.
  platform::message_box(closing_request(summary));
  QMetaObject::invokeMethod(
      this,
      [this] {
        // The run's thread is done with the window.
        run_active_ = false;
        apply_lock();
        if (close_pending_) {
          close();
          return;
        }
        if (reload_pending_ && !busy()) post_message(this, MSG_RELOAD_UI);
        add_queued_paths();
      },
      Qt::QueuedConnection);
}

// ---- window messages, drops, close ----

void FolioZephWnd::handle_message(const WindowMessage& msg) {
  if (msg.id == MSG_ADD_ROW) {
    // Rows always show entry i; a row whose entry was removed meanwhile is not added.
    if (list_ && static_cast<std::size_t>(list_->row_count()) < file_list_.size()) {
      list_->append_row();
      clear_sort_mark();  // the new row stands at the end, whatever the order was
      update_columns();
      update_start();
    }
  } else if (msg.id == MSG_RELOAD_UI) {
    // A rebuild empties the list, so it waits until no run or scan reads it.
    if (busy()) {
      reload_pending_ = true;
      return;
    }
    reload_pending_ = false;
    // The new language's layout keeps the list, its results and the options.
    const OptionState keep = option_state();
    // The window keeps its size and place; the layout would give it its first size.
    const QRect kept_geometry = isMaximized() ? normalGeometry() : geometry();
    const bool maximized = isMaximized();
    if (!build("foliomain+list.xml", &builder_callback_) || !init_window(&keep)) {
      error_ = error_.isEmpty() ? build_error() : error_;
      qWarning("%s", qPrintable(error_));
    }
    if (!maximized) setGeometry(kept_geometry);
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
  // However the window is closed (its button, the window manager, Alt+F4, the end of the session),
  // the settings are kept.
  save_settings();
  // Background threads use this window until they end: a close during a run asks the run to stop
  // and closes the window once it has ended, instead of destroying the window under it.
  if (busy()) {
    running_ = false;
    close_pending_ = true;
    e->ignore();
    return;
  }
  WindowBase::closeEvent(e);
}

}  // namespace vx::ui
