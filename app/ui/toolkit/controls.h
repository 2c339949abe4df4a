#pragma once
// The controls a layout file can name. Each is a Qt widget whose object name is the control's
// name, so the paint manager finds it by name and style sheets can address it.
#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTreeView>

#include "app/ui/toolkit/notify.h"

namespace vx::ui {

class PaintManager;

class ContainerUI : public QFrame {
  Q_OBJECT
 public:
  ContainerUI(bool vertical, QWidget* parent = nullptr);
  // Appends a child control (layouts built at run time add children one after another).
  void add(QWidget* child);
};

class LabelUI : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
  // With eliding on, a text wider than the label ends in "…" (the whole text is its tooltip), and
  // the label never asks for more width than its layout gives it.
  void set_elide(bool on);
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool elide_ = false;
};

// A progress bar whose text the program sets ("3 of 12").
class ProgressUI : public QProgressBar {
  Q_OBJECT
 public:
  explicit ProgressUI(QWidget* parent = nullptr);
  // Shows `done` of `total` with the text.
  void set_progress(int done, int total, const QString& text);
};

class ButtonUI : public QPushButton {
  Q_OBJECT
 public:
  using QPushButton::QPushButton;
};

// A check box; "selectchanged" on every change of its state.
class CheckBoxUI : public QCheckBox {
  Q_OBJECT
 public:
  using QCheckBox::QCheckBox;
};

// An option of a group: selecting one unselects the others of the group; clicking a selected
// option keeps it selected; the program may unselect all of them.
class OptionUI : public QRadioButton {
  Q_OBJECT
 public:
  OptionUI(const QString& group, QWidget* parent = nullptr);
  QString group() const { return group_; }

 protected:
  void nextCheckState() override;

 private:
  QString group_;
};

class ComboUI : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;
  // Replaces the items without any notification; no item is selected afterwards.
  void set_items(const QStringList& items);
};

class EditUI : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;
};

class RichEditUI : public QTextEdit {
  Q_OBJECT
 public:
  using QTextEdit::QTextEdit;
};

// Rows of a list view: only a count; every cell text comes from the callback when drawn.
class ListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
  void add_column(const QString& header_text);
  void set_callback(ListCallback* callback) { callback_ = callback; }
  void append_row();
  void remove_row(int row);
  void remove_all();
  void redraw();
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QStringList headers_;
  ListCallback* callback_ = nullptr;
  int rows_ = 0;
};

// The icon of a cell mark: a green tick, a red cross in a circle, an amber triangle.
QIcon cell_mark_icon(CellMark mark);

class ListUI : public QTreeView {
  Q_OBJECT
 public:
  explicit ListUI(QWidget* parent = nullptr);
  // A column; `stretch`: it takes the width the others leave.
  void add_header(const QString& name, const QString& text, int width, bool stretch = false);
  // The column of a header name, -1 when there is none.
  int column_of(const QString& name) const;
  // Shown in the middle of the list while it has no rows.
  void set_empty_text(const QString& text);
  const QString& empty_text() const { return empty_text_; }
  QString header_name(int column) const { return header_names_.value(column); }
  void set_text_callback(ListCallback* callback) { model_.set_callback(callback); }

  int row_count() const { return model_.rowCount(); }
  void append_row() { model_.append_row(); }
  void remove_row(int row) { model_.remove_row(row); }
  void remove_all() { model_.remove_all(); }
  void redraw() { model_.redraw(); }
  int cur_sel() const;
  // Selects row (or clears the selection with -1) and sends "itemselect".
  void select_item(int row);
  // Several rows may be selected (Shift, Ctrl, Ctrl+A).
  void set_multi_select(bool on);
  // The selected rows in ascending order.
  QList<int> selected_rows() const;
  // Selects exactly these rows; the first becomes the current row.
  void select_rows(const QList<int>& rows);
  // Scrolls the row into view.
  void show_row(int row);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  ListModel model_;
  QStringList header_names_;
  QString empty_text_;
};

}  // namespace vx::ui
