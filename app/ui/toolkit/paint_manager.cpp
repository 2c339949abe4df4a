/*
 * Keeps the control tree, the window attributes and the notification receivers of one host window,
 * and lets any control reach that state through its host. init clears everything, attach puts a
 * built tree into the host and applies the attributes, and send_notify hands each message to every
 * receiver registered at the moment it is sent. PaintManager::of walks up from a control to the
 * nearest widget marked by adopt, so controls anywhere under the host find the host's manager.
 */
#include "app/ui/toolkit/paint_manager.h"

#include <QLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/toolkit/skin_store.h"

namespace vx::ui {
namespace {
constexpr char kManagerProperty[] = "vx_paint_manager";
}

// Destruction goes through init, so the tree is scheduled for deletion and no receiver is kept.
PaintManager::~PaintManager() { init(); }

void PaintManager::init() {
  receivers_.clear();
  key_handler = nullptr;
  // The old tree may be the sender of the message being handled: let the loop delete it.
  if (root_) {
    root_->hide();
    root_->setParent(nullptr);
    // The tree is detached from the host before the event loop deletes it, so a layout built next
    // can take its place at once.
    root_->deleteLater();
    root_ = nullptr;
  }
  // Attributes go back to their defaults, so attach applies only what the next layout sets.
  attributes_ = {};
}

void PaintManager::adopt(QWidget* control) {
  // The manager is stored as a raw pointer in a dynamic property; of reads it back with the same
  // cast.
  control->setProperty(kManagerProperty, QVariant::fromValue(static_cast<void*>(this)));
}

PaintManager* PaintManager::of(const QWidget* control) {
  // The first marked widget from the control upwards wins; a control outside any marked window
  // gives nullptr.
  for (const QWidget* w = control; w; w = w->parentWidget()) {
    QVariant v = w->property(kManagerProperty);
    if (v.isValid()) return static_cast<PaintManager*>(v.value<void*>());
  }
  return nullptr;
}

void PaintManager::attach(QWidget* root) {
  root_ = root;
  adopt(host_);
  // An existing layout of the host is kept; otherwise a zero-margin, zero-spacing box layout lets
  // the root fill the host.
  if (!host_->layout()) {
    auto* layout = new QVBoxLayout(host_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }
  host_->layout()->addWidget(root);
  // Only attributes that were set are applied: an empty title or an invalid size leaves the host
  // as it is.
  if (!attributes_.title.isEmpty()) host_->setWindowTitle(attributes_.title);
  if (attributes_.min_size.isValid()) host_->setMinimumSize(attributes_.min_size);
  if (attributes_.size.isValid()) host_->resize(attributes_.size);
  reload_images();
}

QWidget* PaintManager::find(const QString& name) const {
  if (!root_ || name.isEmpty()) return nullptr;
  // The root is tested first because findChildren lists only its descendants; among descendants
  // the first match in findChildren order is returned.
  if (root_->objectName().compare(name, Qt::CaseInsensitive) == 0) return root_;
  const auto all = root_->findChildren<QWidget*>();
  for (QWidget* w : all)
    if (w->objectName().compare(name, Qt::CaseInsensitive) == 0) return w;
  return nullptr;
}

void PaintManager::add_notifier(NotifyReceiver* receiver) {
  // Adding a receiver twice has no effect, so each message reaches it once.
  if (std::find(receivers_.begin(), receivers_.end(), receiver) == receivers_.end())
    receivers_.push_back(receiver);
}

void PaintManager::remove_notifier(NotifyReceiver* receiver) {
  // Removing an unregistered receiver does nothing.
  receivers_.erase(std::remove(receivers_.begin(), receivers_.end(), receiver), receivers_.end());
}

void PaintManager::send_notify(const Notify& msg) {
  // A receiver may rebuild the window while handling the message; work on a copy of the list.
  const auto receivers = receivers_;
  // Because the copy is taken first, a receiver that init or remove_notifier drops during the loop
  // still gets this message.
  for (NotifyReceiver* r : receivers) r->notify(msg);
}

void PaintManager::reload_images() {
  // Without a style sheet name nothing is read; when the skin lacks the file, the host keeps its
  // current sheet.
  if (attributes_.style_sheet.isEmpty()) return;
  if (auto sheet = SkinStore::instance().load(attributes_.style_sheet))
    host_->setStyleSheet(QString::fromUtf8(*sheet));
}

}  // namespace vx::ui
