#include "app/ui/toolkit/controls.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <QSignalBlocker>

#include "app/ui/toolkit/paint_manager.h"

namespace vx::ui {

ContainerUI::ContainerUI(bool vertical, QWidget* parent) : QFrame(parent) {
  auto* layout = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ContainerUI::add(QWidget* child) {
  // Size policies decide who takes the free space: lists, edits, spacers and nested layouts grow,
  // buttons and labels keep their natural size.
  layout()->addWidget(child);
}

void LabelUI::set_elide(bool on) {
  elide_ = on;
  // It takes the room its neighbours leave, and gives it back down to nothing.
  if (on) setSizePolicy(QSizePolicy::Expanding, sizePolicy().verticalPolicy());
  updateGeometry();
  update();
}

QSize LabelUI::minimumSizeHint() const {
  if (!elide_) return QLabel::minimumSizeHint();
  return QSize(0, QLabel::minimumSizeHint().height());
}

void LabelUI::paintEvent(QPaintEvent* e) {
  if (!elide_) {
    QLabel::paintEvent(e);
    return;
  }
  QPainter painter(this);
  const QRect area = contentsRect();
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
  setToolTip(shown == text() ? QString() : text());
  style()->drawItemText(&painter, area, Qt::AlignVCenter | Qt::AlignLeft, palette(), isEnabled(), shown,
                        foregroundRole());
}

ProgressUI::ProgressUI(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(true);
  setAlignment(Qt::AlignCenter);
  setRange(0, 1);
  setValue(0);
}

void ProgressUI::set_progress(int done, int total, const QString& text) {
  setRange(0, total > 0 ? total : 1);
  setValue(total > 0 ? std::min(done, total) : 0);
  setFormat(text);
}

OptionUI::OptionUI(const QString& group, QWidget* parent) : QRadioButton(parent), group_(group) {
  setAutoExclusive(false);
  connect(this, &QAbstractButton::toggled, this, [this](bool on) {
    if (!on || group_.isEmpty() || !parentWidget()) return;
    QWidget* top = window();
    for (OptionUI* other : top->findChildren<OptionUI*>())
      if (other != this && other->group_ == group_) other->setChecked(false);
  });
}

void OptionUI::nextCheckState() {
  // A click selects; it never unselects an option of a group.
  if (!isChecked()) setChecked(true);
}

void ComboUI::set_items(const QStringList& items) {
  QSignalBlocker block(this);
  clear();
  addItems(items);
  setCurrentIndex(-1);
}

void ListModel::add_column(const QString& header_text) {
  const int column = static_cast<int>(headers_.size());
  beginInsertColumns({}, column, column);
  headers_ << header_text;
  endInsertColumns();
}

void ListModel::append_row() {
  beginInsertRows({}, rows_, rows_);
  ++rows_;
  endInsertRows();
}

void ListModel::remove_row(int row) {
  if (row < 0 || row >= rows_) return;
  beginRemoveRows({}, row, row);
  --rows_;
  endRemoveRows();
}

void ListModel::remove_all() {
  beginResetModel();
  rows_ = 0;
  endResetModel();
}

void ListModel::redraw() {
  if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  if (!callback_ || !index.isValid() || index.row() >= rows_) return {};
  return callback_->cell_text(index.row(), index.column());
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return headers_.value(section);
  return {};
}

ListUI::ListUI(QWidget* parent) : QTreeView(parent) {
  setModel(&model_);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTextElideMode(Qt::ElideMiddle);
  header()->setSectionsClickable(true);
  header()->setSectionsMovable(false);
  header()->setStretchLastSection(true);
  connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (PaintManager* pm = PaintManager::of(this))
      pm->send_notify({"headerclick", header_name(column), this, column, {}});
  });
  connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
    if (PaintManager* pm = PaintManager::of(this))
      pm->send_notify({"itemactivate", objectName(), this, index.row(), {}});
  });
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) {
            if (PaintManager* pm = PaintManager::of(this))
              pm->send_notify({"itemselect", objectName(), this, current.isValid() ? current.row() : -1, {}});
          });
}

void ListUI::add_header(const QString& name, const QString& text, int width) {
  header_names_ << name;
  model_.add_column(text);
  if (width > 0) header()->resizeSection(static_cast<int>(header_names_.size()) - 1, width);
}

int ListUI::cur_sel() const {
  QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

void ListUI::select_item(int row) {
  if (row < 0 || row >= model_.rowCount()) {
    selectionModel()->clearCurrentIndex();
    selectionModel()->clearSelection();
    return;
  }
  QModelIndex index = model_.index(row, 0);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

void ListUI::set_multi_select(bool on) {
  setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QList<int> ListUI::selected_rows() const {
  QList<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows << index.row();
  std::sort(rows.begin(), rows.end());
  return rows;
}

void ListUI::select_rows(const QList<int>& rows) {
  QItemSelection selection;
  for (int row : rows)
    if (row >= 0 && row < model_.rowCount()) selection.select(model_.index(row, 0), model_.index(row, model_.columnCount() - 1));
  if (selection.isEmpty()) {
    select_item(-1);
    return;
  }
  selectionModel()->setCurrentIndex(model_.index(rows.first(), 0), QItemSelectionModel::NoUpdate);
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(model_.index(rows.first(), 0));
}

void ListUI::show_row(int row) {
  if (row >= 0 && row < model_.rowCount()) scrollTo(model_.index(row, 0));
}

void ListUI::keyPressEvent(QKeyEvent* event) {
  // Delete, Up and Down belong to the window's key handler (they follow rules of the program,
  // such as wrapping around and being ignored during a run), not to the view.
  const int key = event->key();
  if (key == Qt::Key_Delete || key == Qt::Key_Up || key == Qt::Key_Down) {
    PaintManager* pm = PaintManager::of(this);
    if (pm && pm->key_handler) {
      pm->key_handler(key);
      event->accept();
      return;
    }
  }
  QTreeView::keyPressEvent(event);
}

void ListUI::contextMenuEvent(QContextMenuEvent* event) {
  if (PaintManager* pm = PaintManager::of(this)) pm->send_notify({"menu", objectName(), this, cur_sel(), event->globalPos()});
  event->accept();
}

}  // namespace vx::ui
