#include "app/ui/docinfo_page.h"

#include <QLineEdit>
#include <cstring>
#include <memory>

#include "app/run/texts.h"
#include "app/ui/ui_texts.h"

namespace vx::ui {
namespace {

// The engine writes property texts in the charset asked for; the window shows them as UTF-8,
// the multi-byte code page of this platform.
ExtractOptions property_options() {
  ExtractOptions options{};
  std::strncpy(options.target_charset, "UTF-8", sizeof options.target_charset - 1);
  std::strncpy(options.language, "Simplified Chinese", sizeof options.language - 1);
  options.byte_order = 1;
  options.flags = 8;
  return options;
}

QString field_text(const char* field, std::size_t capacity) {
  const std::size_t length = strnlen(field, capacity);
  return QString::fromUtf8(field, static_cast<qsizetype>(length)).left(DocinfoPage::kMaxShown);
}

}  // namespace

DocinfoPage::DocinfoPage(vx::app::EngineApi& engine, std::string path) : engine_(engine), path_(std::move(path)) {
  setWindowTitle("FileInfoDialog");
}

void DocinfoPage::init_window() {
  try {
    auto record = std::make_unique<PropertyRecord>();
    std::memset(record.get(), 0, sizeof(PropertyRecord));
    const ExtractOptions options = property_options();
    // The result code is not shown: on failure the fields stay empty.
    engine_.getProperty(path_.c_str(), &options, record.get());
    const struct {
      const char* control;
      const char* field;
      std::size_t capacity;
    } fields[] = {
        {"TITLE", record->title, sizeof record->title},
        {"AUTHOR", record->author, sizeof record->author},
        {"KEYWORD", record->keywords, sizeof record->keywords},
        {"SUBJECT", record->subject, sizeof record->subject},
        {"COMMENT", record->comments, sizeof record->comments},
        {"MANAGER", record->manager, sizeof record->manager},
        {"COMPANY", record->company, sizeof record->company},
        {"CATEGORY", record->category, sizeof record->category},
    };
    for (const auto& f : fields) {
      if (auto* edit = pm_.find<QLineEdit>(f.control)) {
        edit->setText(field_text(f.field, f.capacity));
        edit->setCursorPosition(0);
      }
    }
  } catch (...) {
    ShowMessage(nullptr, vx::app::kTextOtherError, vx::app::kTextWrong, platform::MessageStyle::ok);
  }
}

void DocinfoPage::notify(const Notify& msg) {
  if (msg.type == "click" && (msg.sender.compare("btnclose", Qt::CaseInsensitive) == 0 ||
                              msg.sender.compare("btnOK", Qt::CaseInsensitive) == 0))
    close();
}

}  // namespace vx::ui
