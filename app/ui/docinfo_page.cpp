#include "app/ui/docinfo_page.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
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

QLocale LocaleOf(int text_language) {
  switch (text_language) {
    case vx::app::kLangJapanese:
      return QLocale(QLocale::Japanese, QLocale::Japan);
    case vx::app::kLangChinese:
      return QLocale(QLocale::Chinese, QLocale::China);
    default:
      return QLocale(QLocale::English, QLocale::UnitedStates);
  }
}

}  // namespace

void DocinfoPage::set_field(const char* control, const QString& text) {
  if (auto* edit = pm_.find<QLineEdit>(control)) {
    edit->setText(text);
    edit->setCursorPosition(0);
  }
}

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
    // "Last saved by": the DWG readers give it in the slot of the manager, the DXF readers in a
    // slot of its own.
    const bool dwg_slot = strnlen(record->manager, sizeof record->manager) > 0;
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
        {"MANAGER", dwg_slot ? record->manager : record->last_saved_by,
         dwg_slot ? sizeof record->manager : sizeof record->last_saved_by},
        {"COMPANY", record->company, sizeof record->company},
        {"CATEGORY", record->category, sizeof record->category},
        {"CREATED", record->created, sizeof record->created},
        {"MODIFIED", record->texts_15444[OVK_PROP_MODIFIED_INDEX], sizeof record->texts_15444[0]},
    };
    for (const auto& f : fields) set_field(f.control, field_text(f.field, f.capacity));
    // The file itself: its name, its size, and its modification time when the drawing keeps none.
    const QFileInfo file(QFile::decodeName(QByteArray::fromStdString(path_)));
    set_field("FILENAME", file.fileName());
    if (auto* name = pm_.find<QLineEdit>("FILENAME")) name->setToolTip(file.absoluteFilePath());
    const QLocale locale = LocaleOf(vx::app::TextLanguage());
    set_field("FILESIZE", locale.formattedDataSize(file.size(), 1, QLocale::DataSizeTraditionalFormat));
    if (auto* modified = pm_.find<QLineEdit>("MODIFIED"); modified && modified->text().isEmpty())
      modified->setText(locale.toString(file.lastModified(), QLocale::ShortFormat));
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
