#pragma once
// Where the toolkit finds its layout files: a resource folder, and optionally an archive in that
// folder whose members replace the folder's files. One store serves the whole process, like the
// resource settings of a window toolkit; the language chooser switches the archive at run time.
#include <QByteArray>
#include <QMutex>
#include <QString>
#include <memory>
#include <optional>

namespace vx::ui {

class ZipReader;

class SkinStore {
 public:
  static SkinStore& instance();

  void set_resource_path(const QString& folder);
  QString resource_path() const;
  // Selects an archive (file name inside the resource folder); empty selects the folder itself.
  // The archive is read again at once, so a replaced archive takes effect (cache reload).
  void set_archive(const QString& archive_name);
  QString archive() const;

  // The bytes of a skin file, or nothing when neither archive nor folder has it.
  std::optional<QByteArray> load(const QString& file_name) const;

 private:
  SkinStore();
  ~SkinStore();
  mutable QMutex mutex_;
  QString folder_;
  QString archive_name_;
  QByteArray archive_bytes_;
  std::unique_ptr<ZipReader> zip_;
};

}  // namespace vx::ui
