#pragma once
// The file information dialog: the name, size and dates of one listed drawing and its document
// properties.
#include <string>

#include "app/run/engine_api.h"
#include "app/ui/zeph_window_impl_base.h"

namespace vx::ui {

class DocinfoPage : public ZephWindowImplBase {
  Q_OBJECT
 public:
  // `path` is the drawing (folder + name) of the selected entry.
  DocinfoPage(vx::app::EngineApi& engine, std::string path);
  void notify(const Notify& msg) override;

  // The longest property text the dialog shows, in characters.
  static constexpr int kMaxShown = 259;

 protected:
  QString window_class_name() const override { return "FileInfoDialog"; }
  QString skin_file() const override { return "FileInfo.xml"; }
  void init_window() override;

 private:
  void set_field(const char* control, const QString& text);

  vx::app::EngineApi& engine_;
  std::string path_;
};

}  // namespace vx::ui
