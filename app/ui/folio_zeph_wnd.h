#pragma once
// The main window: the file list, the output options and the start button. It turns the
// controls' notifications into list edits, settings and runs, serves the list's cell texts and
// is the host of every batch run.
#include <QAbstractButton>
#include <QPointer>
#include <atomic>
#include <string>
#include <vector>

#include "app/run/engine_api.h"
#include "app/run/file_list.h"
#include "app/run/run_host.h"
#include "app/ui/platform/message_box.h"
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

// A file or folder that an action did not add to the list, and why (a text number).
struct NotAdded {
  QString path;
  int reason = 0;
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
  CellMark cell_mark(int row, int column) override;
  // NotifyReceiver
  void notify(const Notify& msg) override;

  // RunHost: called from the run's thread.
  int rowCount() override;
  vx::app::FileEntry entry(int index) override;
  void setState(int index, const vx::app::RowResult& result) override;
  bool isRunning() override { return running_.load(); }
  void setRunning(bool running) override { running_.store(running); }
  vx::app::RunSettings settings() override;
  vx::app::MessageAnswer message(int text_number, int caption_number, vx::app::MessageStyle style) override;
  vx::app::MessageAnswer askReplace(const std::string& output, const std::string& drawing) override;
  // The overwrite question and the closing message of a run as the window asks them.
  platform::MessageRequest replace_request(const std::string& output, const std::string& drawing);
  platform::MessageRequest closing_request(const vx::app::RunSummary& summary);
  void endRun(const vx::app::RunSummary& summary) override;

  vx::app::FileList& file_list() { return file_list_; }
  vx::app::EngineApi& engine() { return engine_; }
  // True while a run or a folder/drop scan works, until its thread has let go of the window.
  bool busy() const { return running_.load() || run_active_.load() || scans_ > 0; }
  // The counts of the last run (valid once a run ended).
  const vx::app::RunSummary& last_summary() const { return last_summary_; }
  // Paths dropped or handed over while busy, added when the work ends.
  const QStringList& queued_paths() const { return queued_paths_; }

  // Called by scan threads (any thread): start and end of a scan, with what it did not add.
  void begin_scan(bool from_drop);
  void end_scan(bool from_drop, std::vector<NotAdded> not_added);
  // The files an action (a choice in the file dialog, a drop, a folder) did not add, with their
  // reasons, in the bar above the list; nothing refused hides the bar.
  void report_not_added(const std::vector<NotAdded>& not_added);
  // The folder the file and folder dialogs open in: the last one used, else the start folder.
  QString dialog_folder() const;
  // Adds dropped paths (files and folders) on a new scan thread; while a run or scan works they
  // wait in a queue and are added when it ends.
  void drop_paths(const QStringList& paths);
  // Starts a run of the failed rows only.
  void retry_failed();
  // The window's size and position as kept in the settings ("x,y,width,height"), and restoring it,
  // made to fit the available area of the screen it is on (false when the text is not a usable
  // geometry on one of the screens).
  QString geometry_text() const;
  bool restore_geometry(const QString& text);
  // Writes the output options and the window geometry to the settings file.
  void save_settings();

 protected:
  void handle_message(const WindowMessage& msg) override;
  void keyPressEvent(QKeyEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  // What a rebuild after a language change keeps: the output choice, the charset, the options.
  struct OptionState {
    int folder_choice = -1;
    QString chosen_folder;  // the folder of choice 3, empty until one is chosen
    int group = 0;
    int charset = 0;
    bool add_time = false;
    bool big = false;
    bool little = false;
  };
  // `keep`: a rebuild that keeps the list and the options instead of reading the settings.
  bool init_window(const OptionState* keep = nullptr);
  bool lookup_controls();
  void install_shortcuts();
  void on_notify(const Notify& msg);
  bool refused_while_busy(const Notify& msg) const;
  bool on_key(int key);
  void lock_controls(bool locked);
  void apply_lock();
  OptionState option_state() const;
  void apply_option_state(const OptionState& state);

  // Settings and options.
  void load_settings();
  void fill_charsets();
  void apply_byte_order_rule();
  void apply_folder_choice(int index);
  void save_on_close();
  void save_options();
  void schedule_geometry_save();

  // List operations.
  void add_file();
  void add_folder();
  void remove_selected();
  void remove_all();
  void move_up();
  void move_down();
  void sort_by(const QString& header);
  void clear_sort_mark();
  void remember_dialog_folder(const QString& folder);
  // Start is usable with rows to convert (or as the cancel button), and not during a scan.
  void update_start();
  // The protection column shows only while a listed drawing is protected.
  void update_columns();
  void open_selected();
  void start_or_cancel();
  void start_run(const std::vector<int>& rows);
  // The output folder is known (not the placeholder of a folder still to be chosen).
  bool output_path_given() const;
  void show_file_info();
  void open_help();
  void open_output_folder();
  void add_queued_paths();
  void update_run_bar();
  // The folder "Open output folder" shows: the chosen output folder, or the folder of the first
  // converted row's text file; empty when there is none.
  QString output_folder_to_open() const;

  template <class F>
  auto on_ui(F&& f) -> decltype(f());

  vx::app::EngineApi& engine_;
  vx::app::FileList file_list_;
  int sort_column_ = -1;  // the column the list is sorted by, -1 for none
  bool sort_descending_ = false;
  std::atomic<bool> running_{false};
  // From the start of a run until its thread's last use of the window (after `running_` is
  // cleared, the thread still shows the closing message).
  std::atomic<bool> run_active_{false};
  int scans_ = 0;              // UI thread only
  bool reload_pending_ = false;  // a language change that waits for the run or scan to end
  bool close_pending_ = false;   // a close asked for during a run: done when the run ends
  bool initialised_ = false;
  std::string kept_big_ = "True";
  std::string kept_little_ = "0";
  CPageBuilderCallbackEx builder_callback_;
  QString error_;
  // Run progress, UI thread: rows of the run, rows finished, whether results are shown.
  std::vector<int> run_rows_;   // written before the run starts, read by settings()
  int run_total_ = 0;
  int run_done_ = 0;
  bool results_shown_ = false;
  vx::app::RunSummary last_summary_;
  QStringList queued_paths_;
  bool geometry_save_pending_ = false;

  QPointer<ButtonUI> closebtn_, minbtn_, menubtn_, add_file_, add_folder_, remove_sel_, remove_all_, up_, down_,
      start_, out_path_btn_, retry_, open_output_;
  QPointer<ListUI> list_;
  QPointer<ComboUI> folder_set_, group_, charset_;
  QPointer<EditUI> out_path_;
  QPointer<QAbstractButton> add_time_, big_, little_;
  QPointer<ProgressUI> progress_;
  QPointer<LabelUI> run_status_;
  QPointer<QWidget> run_bar_, notice_bar_;
  QPointer<LabelUI> notice_text_;
};

}  // namespace vx::ui
