#pragma once
// Shared pieces of the window tests: an engine that recognises drawings by their first bytes,
// a recorder that answers message boxes through the platform hook, and a fixture that points the
// program's folders at a temporary folder and the skin at the built one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/run/engine_api.h"
#include "app/run/texts.h"
#include "app/ui/app_paths.h"
#include "app/ui/folio_zeph_wnd.h"
#include "app/ui/platform/dialogs.h"
#include "app/ui/platform/message_box.h"
#include "app/ui/toolkit/skin_store.h"

namespace vx::ui::test {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Processes events until the condition holds; false after the time limit.
inline bool WaitUntil(const std::function<bool()>& condition, int limit_ms = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > limit_ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

// Files starting with "DRAWING" are drawings, "LOCKED" protected drawings, "DAMAGED" drawings that
// break off half-way (code 3002, after half of their text was written), "EMPTY" drawings without
// text (code 3003, nothing written); anything else is not recognised. Calls may come from the UI,
// scan and run threads.
class FakeEngine : public vx::app::EngineApi {
 public:
  static constexpr char kFormat[] = "AutoCAD 2000 DXF";

  int detectFormat(const char* source_path, FormatInfo* info) override {
    const std::string head = ReadFile(source_path).substr(0, 9);
    if (head.rfind("DRAWING", 0) == 0 || head.rfind("LOCKED", 0) == 0 || head.rfind("DAMAGED", 0) == 0 ||
        head.rfind("EMPTY", 0) == 0) {
      std::snprintf(info->name, sizeof info->name, "%s", kFormat);
      info->is_protected = head.rfind("LOCKED", 0) == 0 ? 1 : 0;
      return 0;
    }
    return 2001;
  }

  int getText(const char* source_path, const char* output_path, const ExtractOptions* options,
              ErrCallback) override {
    {
      std::lock_guard lock(mutex_);
      converted_.push_back(fs::path(source_path).filename().string());
      last_options_ = *options;
    }
    if (during_get_text) during_get_text(fs::path(source_path).filename().string());
    const std::string head = ReadFile(source_path).substr(0, 9);
    if (head.rfind("EMPTY", 0) == 0) return 3003;
    if (head.rfind("DAMAGED", 0) == 0) {
      WriteFile(output_path, std::string("first half of ") + source_path + "\n");
      return 3002;
    }
    WriteFile(output_path, std::string("text of ") + source_path + "\n");
    return 0;
  }

  int getTextStream(const char*, OvkOutStream*, const ExtractOptions*, ErrCallback) override { return 3000; }

  int getProperty(const char*, const ExtractOptions* options, PropertyRecord* record) override {
    property_charset = options->target_charset;
    std::snprintf(record->title, sizeof record->title, "%s", title.c_str());
    std::snprintf(record->author, sizeof record->author, "%s", "Ada Author");
    std::snprintf(record->company, sizeof record->company, "%s", "Drawing Office");
    std::snprintf(record->last_saved_by, sizeof record->last_saved_by, "%s", "Bo Saver");
    std::snprintf(record->created, sizeof record->created, "%s", "2021-03-03 09:05:07");
    std::snprintf(record->texts_15444[OVK_PROP_MODIFIED_INDEX], sizeof record->texts_15444[0], "%s",
                  "2024-11-30 18:00:00");
    return 0;
  }

  std::vector<std::string> converted() {
    std::lock_guard lock(mutex_);
    return converted_;
  }
  ExtractOptions last_options() {
    std::lock_guard lock(mutex_);
    return last_options_;
  }

  // Runs on the run's thread inside each conversion.
  std::function<void(const std::string& name)> during_get_text;
  std::string title = "Site plan";
  std::string property_charset;

 private:
  std::mutex mutex_;
  std::vector<std::string> converted_;
  ExtractOptions last_options_{};
};

// Answers every message box through the platform hook and keeps what was shown.
class MessageRecorder {
 public:
  struct Shown {
    QString text;
    QString caption;
    platform::MessageStyle style;
    bool owned;
    QString details;
  };

  MessageRecorder() {
    platform::set_message_hook([this](const platform::MessageRequest& r) {
      std::lock_guard lock(mutex_);
      shown_.push_back({r.text, r.caption, r.style, r.owner != nullptr, r.details});
      if (answers_.empty()) return int{platform::kAnswerOk};
      int answer = answers_.front();
      answers_.pop_front();
      return answer;
    });
  }
  ~MessageRecorder() { platform::set_message_hook(nullptr); }

  void answer_next(int answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
  }
  std::vector<Shown> shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  std::size_t count() { return shown().size(); }
  QStringList texts() {
    QStringList out;
    for (const Shown& s : shown()) out << s.text;
    return out;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    shown_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<Shown> shown_;
  std::deque<int> answers_;
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vx_ui_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "program");
    fs::create_directories(dir_ / "start");
    app_paths().program_dir = QString::fromStdString((dir_ / "program").string());
    app_paths().startup_dir = QString::fromStdString((dir_ / "start").string());
    SkinStore::instance().set_resource_path(VX_SKIN_DIR);
    SkinStore::instance().set_archive({});
    vx::app::SetUiLanguage(vx::app::kUiEnglish);
    vx::app::SetTextLanguage(vx::app::kLangEnglish);
    // The locale decides a new user's charset; tests that need another one set it.
    qputenv("LC_ALL", "en_US.UTF-8");
  }

  void TearDown() override {
    platform::set_open_file_hook(nullptr);
    platform::set_folder_hook(nullptr);
    platform::set_shell_open_hook(nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w != window_.get()) w->close();
    if (window_) {
      EXPECT_TRUE(WaitUntil([&] { return !window_->busy(); }));
      window_.reset();
    }
    QApplication::processEvents();
    fs::remove_all(dir_);
  }

  // The main window on the fake engine, built and shown.
  FolioZephWnd& Window() {
    if (!window_) {
      window_ = std::make_unique<FolioZephWnd>(engine_);
      EXPECT_TRUE(window_->create()) << window_->error().toStdString();
      window_->resize(600, 320);
      window_->show();
    }
    return *window_;
  }

  template <class T>
  T* Find(const char* name) {
    return Window().paint_manager().find<T>(name);
  }
  ListUI* List() { return Find<ListUI>("filelist"); }

  // A file under the test folder with the given first bytes.
  fs::path MakeFile(const fs::path& relative, const std::string& content = "DRAWING") {
    fs::path path = dir_ / relative;
    fs::create_directories(path.parent_path());
    WriteFile(path, content);
    return path;
  }

  // Adds files through the open-file dialog (answered by the hook), each row shown and the scan
  // finished before return. The scan runs on its own thread and reports its start later, so the
  // wait is for the new row and an enabled start button; a refused file ends the wait at its limit.
  void AddFile(const fs::path& path) {
    platform::set_open_file_hook([path](const QList<platform::FileFilter>&) { return QString::fromStdString(path.string()); });
    const std::size_t before = Window().file_list().size();
    Find<ButtonUI>("btnAddFile")->click();
    WaitUntil(
        [&] {
          const std::size_t now = Window().file_list().size();
          return now > before && List()->row_count() == static_cast<int>(now) && Find<ButtonUI>("btnExcute")->isEnabled();
        },
        2000);
  }

  QString Cell(int row, int column) {
    return List()->model()->data(List()->model()->index(row, column)).toString();
  }
  QStringList Names() {
    QStringList names;
    for (int r = 0; r < List()->row_count(); ++r) names << Cell(r, 0);
    return names;
  }

  fs::path dir_;
  FakeEngine engine_;
  MessageRecorder messages_;
  std::unique_ptr<FolioZephWnd> window_;
};

}  // namespace vx::ui::test
