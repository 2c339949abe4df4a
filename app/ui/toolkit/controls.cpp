/*
 * Implements the layout-file controls as thin Qt widget subclasses: zero-margin box containers, an
 * eliding label, a progress bar, options grouped by name, a combo box that refills silently, and a
 * list view. The list stores no cell data. ListModel keeps only a row count and the headers, and
 * asks a ListCallback for each cell's text and mark as it is drawn. So the owner calls append_row,
 * remove_row or remove_all whenever its rows change, and redraw when their contents change. User
 * actions become Notify messages, sent through the PaintManager found for the widget, and are
 * dropped when none is found.
 */
#include "app/ui/toolkit/controls.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <algorithm>
#include <QSignalBlocker>

#include "app/ui/toolkit/paint_manager.h"

namespace vx::ui {

ContainerUI::ContainerUI(bool vertical, QWidget* parent) : QFrame(parent) {
  // The layout is installed on the frame itself, which is how add() reaches it through layout().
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
  // A zero width lets layouts squeeze the label to nothing, while the height stays what QLabel
  // asks for.
  return QSize(0, QLabel::minimumSizeHint().height());
}

void LabelUI::paintEvent(QPaintEvent* e) {
  if (!elide_) {
    QLabel::paintEvent(e);
    return;
  }
  QPainter painter(this);
  const QRect area = contentsRect();
  // Example: a 300-pixel text in a 120-pixel area is cut to what fits before the ellipsis, and a
  // text that fits is drawn unchanged.
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
  // The tooltip holds the full text only while part of it is cut off. It is recomputed on every
  // paint, so it follows resizes and text changes.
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
  // A zero or negative total still gives the range 0..1 with value 0, an empty bar instead of Qt's
  // busy indicator for an empty range. done is capped, so 5 of 3 shows a full bar.
  setRange(0, total > 0 ? total : 1);
  setValue(total > 0 ? std::min(done, total) : 0);
  setFormat(text);
}

OptionUI::OptionUI(const QString& group, QWidget* parent) : QRadioButton(parent), group_(group) {
  // Qt's own exclusivity covers only sibling buttons. Groups are matched by name below instead, so
  // one group's options may sit in different containers.
  setAutoExclusive(false);
  connect(this, &QAbstractButton::toggled, this, [this](bool on) {
    // Only a newly selected option clears the others. The false toggles this causes in the others
    // return here at once, so nothing recurses. An empty group name or a missing parent skips the
    // rule.
    if (!on || group_.isEmpty() || !parentWidget()) return;
    QWidget* top = window();
    // The search covers every OptionUI under the top-level window and compares group names
    // exactly.
    for (OptionUI* other : top->findChildren<OptionUI*>())
      if (other != this && other->group_ == group_) other->setChecked(false);
  });
}

void OptionUI::nextCheckState() {
  // A click selects; it never unselects an option of a group.
  if (!isChecked()) setChecked(true);
}

void ComboUI::set_items(const QStringList& items) {
  // The blocker keeps currentIndexChanged silent during the refill, so no "itemselect" is sent.
  // Index -1 leaves nothing chosen.
  QSignalBlocker block(this);
  clear();
  addItems(items);
  setCurrentIndex(-1);
}

void ListModel::add_column(const QString& header_text) {
  // Columns are only ever appended, and the begin/end pair lets attached views add the section.
  const int column = static_cast<int>(headers_.size());
  beginInsertColumns({}, column, column);
  headers_ << header_text;
  endInsertColumns();
}

void ListModel::append_row() {
  // Only the count grows. The row's cells are read from the callback when drawn, so the owner's
  // data must already hold that row.
  beginInsertRows({}, rows_, rows_);
  ++rows_;
  endInsertRows();
}

void ListModel::remove_row(int row) {
  // Rows outside 0..rows_-1 are ignored.
  if (row < 0 || row >= rows_) return;
  beginRemoveRows({}, row, row);
  --rows_;
  endRemoveRows();
}

void ListModel::remove_all() {
  // A reset also makes views drop their selection and current index.
  beginResetModel();
  rows_ = 0;
  endResetModel();
}

void ListModel::redraw() {
  // Texts are not cached, so a dataChanged over every cell makes views ask the callback again.
  // With no rows nothing is emitted.
  if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  // Without a callback every cell is blank.
  if (!callback_ || !index.isValid() || index.row() >= rows_) return {};
  if (role == Qt::DecorationRole) {
    const CellMark mark = callback_->cell_mark(index.row(), index.column());
    return mark == CellMark::none ? QVariant() : QVariant(cell_mark_icon(mark));
  }
  // Tooltips return the cell text too, so a cell shortened by the list's middle eliding shows in
  // full on hover.
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  return callback_->cell_text(index.row(), index.column());
}

QIcon cell_mark_icon(CellMark mark) {
  // Each call paints a fresh 32-pixel pixmap on a transparent background. CellMark::none gives an
  // empty icon, though data() never asks for one.
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (mark) {
    case CellMark::done:
      p.setPen(QPen(QColor(0x1f, 0x8a, 0x4c), 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF({QPointF(6, 17), QPointF(13, 24), QPointF(26, 9)}));
      break;
    case CellMark::problem:
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xd6, 0x45, 0x45));
      p.drawEllipse(QRectF(2, 2, 28, 28));
      p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(11, 11), QPointF(21, 21));
      p.drawLine(QPointF(21, 11), QPointF(11, 21));
      break;
    case CellMark::warning: {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xe0, 0x9a, 0x1a));
      p.drawPolygon(QPolygonF({QPointF(16, 2), QPointF(31, 29), QPointF(1, 29)}));
      p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(16, 11), QPointF(16, 19));
      p.drawPoint(QPointF(16, 24.5));
      break;
    }
    case CellMark::none:
      break;
  }
  p.end();
  return QIcon(pixmap);
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // value() gives an empty string for a section without header text, and vertical headers get
  // nothing.
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return headers_.value(section);
  return {};
}

ListUI::ListUI(QWidget* parent) : QTreeView(parent) {
  // The model is a member, so the view and its model live and die together.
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
  // The sender is the column's name from add_header, not its visible text.
  connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (PaintManager* pm = PaintManager::of(this))
      pm->send_notify({"headerclick", header_name(column), this, column, {}});
  });
  // Activation (double click or Enter, depending on the platform style) reports the activated row.
  connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
    if (PaintManager* pm = PaintManager::of(this))
      pm->send_notify({"itemactivate", objectName(), this, index.row(), {}});
  });
  // The new current row is reported, or -1 when the current index is cleared, as by
  // select_item(-1).
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) {
            if (PaintManager* pm = PaintManager::of(this))
              pm->send_notify({"itemselect", objectName(), this, current.isValid() ? current.row() : -1, {}});
          });
}

void ListUI::add_header(const QString& name, const QString& text, int width, bool stretch) {
  // Names and columns stay index-aligned because both grow by one here.
  header_names_ << name;
  model_.add_column(text);
  const int column = static_cast<int>(header_names_.size()) - 1;
  // A stretch column takes the free width in place of the last column. A width of 0 or less keeps
  // Qt's default section width.
  if (stretch) {
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(column, QHeaderView::Stretch);
  } else if (width > 0) {
    header()->resizeSection(column, width);
  }
}

int ListUI::column_of(const QString& name) const {
  for (int c = 0; c < header_names_.size(); ++c)
    if (header_names_[c].compare(name, Qt::CaseInsensitive) == 0) return c;
  return -1;
}

void ListUI::set_empty_text(const QString& text) {
  empty_text_ = text;
  viewport()->update();
}

void ListUI::paintEvent(QPaintEvent* event) {
  QTreeView::paintEvent(event);
  // The hint is painted over the viewport after the normal paint, only while there are no rows and
  // a text is set.
  if (model_.rowCount() > 0 || empty_text_.isEmpty()) return;
  QPainter painter(viewport());
  QFont font = painter.font();
  // The hint is 1.25 times the font size, grey, centred, word-wrapped, and kept 12 pixels from
  // each edge.
  font.setPointSizeF(font.pointSizeF() * 1.25);
  painter.setFont(font);
  painter.setPen(QColor(0x7b, 0x8a, 0x9a));
  painter.drawText(viewport()->rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, empty_text_);
}

int ListUI::cur_sel() const {
  QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

void ListUI::select_item(int row) {
  // Any row outside the model, -1 included, clears both the current row and the selection.
  if (row < 0 || row >= model_.rowCount()) {
    selectionModel()->clearCurrentIndex();
    selectionModel()->clearSelection();
    return;
  }
  QModelIndex index = model_.index(row, 0);
  // The whole row replaces the old selection. Moving the current index emits currentRowChanged,
  // and with it "itemselect".
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

void ListUI::set_multi_select(bool on) {
  setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QList<int> ListUI::selected_rows() const {
  QList<int> rows;
  // selectedRows lists fully selected rows in selection order, hence the sort.
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows << index.row();
  std::sort(rows.begin(), rows.end());
  return rows;
}

void ListUI::select_rows(const QList<int>& rows) {
  QItemSelection selection;
  // Rows outside the model are skipped, and each kept row is selected across all columns.
  for (int row : rows)
    if (row >= 0 && row < model_.rowCount()) selection.select(model_.index(row, 0), model_.index(row, model_.columnCount() - 1));
  if (selection.isEmpty()) {
    select_item(-1);
    return;
  }
  // NoUpdate moves the current index without touching the selection, which the next call then
  // replaces in full.
  selectionModel()->setCurrentIndex(model_.index(rows.first(), 0), QItemSelectionModel::NoUpdate);
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(model_.index(rows.first(), 0));
}

void ListUI::show_row(int row) {
  if (row >= 0 && row < model_.rowCount()) scrollTo(model_.index(row, 0));
}

void ListUI::keyPressEvent(QKeyEvent* event) {
  // Delete belongs to the window's key handler (it is refused during a run); the arrows, with
  // Shift and Ctrl, move and extend the selection as in any list.
  const int key = event->key();
  if (key == Qt::Key_Delete) {
    PaintManager* pm = PaintManager::of(this);
    // Without a key handler, Delete falls through to the view's default handling.
    if (pm && pm->key_handler) {
      pm->key_handler(key);
      event->accept();
      return;
    }
  }
  QTreeView::keyPressEvent(event);
}

void ListUI::contextMenuEvent(QContextMenuEvent* event) {
  // The notification carries the current row (-1 when none) and the global click position.
  // Accepting the event keeps it from reaching the parent widgets.
  if (PaintManager* pm = PaintManager::of(this)) pm->send_notify({"menu", objectName(), this, cur_sel(), event->globalPos()});
  event->accept();
}

}  // namespace vx::ui
