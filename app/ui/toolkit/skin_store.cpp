/*
 * Serves skin files from one process-wide store guarded by a mutex: either from the selected
 * archive, held in memory and indexed by a ZipReader, or from files of the resource folder.
 * set_archive reads the archive file from the folder set at that moment, so set_resource_path
 * should come first; load then serves from the archive whenever a name is selected, and from the
 * folder only when none is.
 */
#include "app/ui/toolkit/skin_store.h"

#include <QDir>
#include <QFile>

#include "app/ui/toolkit/zip_reader.h"

namespace vx::ui {

SkinStore& SkinStore::instance() {
  // A function-local static, created once on first use.
  static SkinStore store;
  return store;
}

SkinStore::SkinStore() = default;
SkinStore::~SkinStore() = default;

void SkinStore::set_resource_path(const QString& folder) {
  QMutexLocker lock(&mutex_);
  folder_ = folder;
}

QString SkinStore::resource_path() const {
  QMutexLocker lock(&mutex_);
  return folder_;
}

void SkinStore::set_archive(const QString& archive_name) {
  QMutexLocker lock(&mutex_);
  archive_name_ = archive_name;
  // The reader holds a span into archive_bytes_, so it is dropped before the bytes are freed and
  // created only after they are read.
  zip_.reset();
  archive_bytes_.clear();
  // An empty name leaves no reader, and load falls back to the folder.
  if (archive_name.isEmpty()) return;
  QFile file(QDir(folder_).filePath(archive_name));
  // When the file cannot be opened the name stays selected with no reader, so load then returns
  // nothing.
  if (!file.open(QIODevice::ReadOnly)) return;
  archive_bytes_ = file.readAll();
  zip_ = std::make_unique<ZipReader>(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(archive_bytes_.constData()),
                               static_cast<std::size_t>(archive_bytes_.size())));
}

QString SkinStore::archive() const {
  QMutexLocker lock(&mutex_);
  return archive_name_;
}

std::optional<QByteArray> SkinStore::load(const QString& file_name) const {
  QMutexLocker lock(&mutex_);
  if (!archive_name_.isEmpty()) {
    // A selected archive that is missing or damaged serves nothing: the layout is then missing,
    // which the windows report instead of silently mixing languages.
    if (!zip_) return std::nullopt;
    // Member names are matched exactly as the UTF-8 form of the file name.
    auto member = zip_->read(file_name.toStdString());
    if (!member) return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(member->data()), static_cast<qsizetype>(member->size()));
  }
  // Relative to the resource folder; QDir of an empty folder is the working directory.
  QFile file(QDir(folder_).filePath(file_name));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

}  // namespace vx::ui
