#pragma once
// The main window: the file list, the output options and the start button. It turns the
// controls' notifications into list edits, settings and runs, serves the list's cell texts and
// is the host of every batch run.
#include <QAbstractButton>
#include <QPointer>
#include <atomic>
#include <string>

#include "app/run/engine_api.h"
#include "app/run/file_list.h"
#include "app/run/run_host.h"
#include "app/ui/toolkit/controls.h"
#include "app/ui/toolkit/window_base.h"

namespace vx::ui {

// Builds the custom element "ExpSet" of the main layout: the option area, from "ExpSet.xml".
class CPageBuilderCallbackEx : public BuilderCallback {
 public:
  QWidget* create_control(const QString& tag, PaintManager& manager) override;
};

// The container that holds the option area.
class ZephExpiredSetFramUI : public ContainerUI {
  Q_OBJECT
 public:
  ZephExpiredSetFramUI() : ContainerUI(true) {}
};

class FolioZephWnd : public WindowBase, public ListCallback, public vx::app::RunHost {
  Q_OBJECT
 public:
  explicit FolioZephWnd(vx::app::EngineApi& engine);
  ~FolioZephWnd() override;

  // Builds the layout and initialises the window. False (reason in error()) when the layout or a
  // control the window needs is missing: the window must not run without them.
  bool create();
  const QString& error() const { return error_; }

  // ListCallback
  QString cell_text(int row, int column) override;
  // NotifyReceiver
  void notify(const Notify& msg) override;

  // RunHost: called from the run's thread.
  int rowCount() override;
  vx::app::FileEntry entry(int index) override;
  void setState(int index, int text_number) override;
  bool isRunning() override { return running_.load(); }
  void setRunning(bool running) override { running_.store(running); }
  vx::app::RunSettings settings() override;
  vx::app::MessageAnswer message(int text_number, int caption_number, vx::app::MessageStyle style) override;
  void endRun() override;

  vx::app::FileList& file_list() { return file_list_; }
  vx::app::EngineApi& engine() { return engine_; }
  // True while a run or a folder/drop scan works.
  bool busy() const { return running_.load() || scans_ > 0; }

  // Called by scan threads (any thread): start and end of a scan; a drop scan stops and
  // restores the acceptance of drops.
  void begin_scan(bool from_drop);
  void end_scan(bool from_drop);
  // Scans the dropped paths (files and folders) on a new scan thread.
  void drop_paths(const QStringList& paths);

 protected:
  void handle_message(const WindowMessage& msg) override;
  void keyPressEvent(QKeyEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  bool init_window();
  bool lookup_controls();
  void on_notify(const Notify& msg);
  bool refused_while_busy(const Notify& msg) const;
  bool on_key(int key);
  void lock_controls(bool locked);
  void apply_lock();

  // Settings and options.
  void load_settings();
  void fill_charsets();
  void apply_byte_order_rule();
  void apply_folder_choice(int index);
  void save_on_close();

  // List operations.
  void add_file();
  void add_folder();
  void remove_selected();
  void remove_all();
  void move_up();
  void move_down();
  void sort_by(const QString& header);
  void open_selected();
  void start_or_cancel();
  void show_file_info();
  void open_help();

  template <class F>
  auto on_ui(F&& f) -> decltype(f());

  vx::app::EngineApi& engine_;
  vx::app::FileList file_list_;
  vx::app::SortFlags sort_flags_;
  std::atomic<bool> running_{false};
  int scans_ = 0;              // UI thread only
  bool reload_pending_ = false;  // a language change that waits for the run or scan to end
  std::string kept_big_ = "True";
  std::string kept_little_ = "0";
  CPageBuilderCallbackEx builder_callback_;
  QString error_;

  QPointer<ButtonUI> closebtn_, minbtn_, menubtn_, add_file_, add_folder_, remove_sel_, remove_all_, up_, down_,
      start_, out_path_btn_;
  QPointer<ListUI> list_;
  QPointer<ComboUI> folder_set_, group_, charset_;
  QPointer<EditUI> out_path_;
  QPointer<QAbstractButton> add_time_, big_, little_;
};

}  // namespace vx::ui
