#pragma once
// Named notifications: how controls tell their window what happened ("click", "selectchanged",
// "itemselect", "itemactivate", "headerclick", "menu", or the name of a menu item).
#include <QPoint>
#include <QString>

class QWidget;

namespace vx::ui {

struct Notify {
  QString type;
  QString sender;  // name of the control; for "headerclick" the name of the header item
  QWidget* control = nullptr;
  int index = -1;  // item index ("itemselect"), column ("headerclick")
  QPoint point;    // screen point of the mouse for "menu"
};

class NotifyReceiver {
 public:
  virtual void notify(const Notify& msg) = 0;

 protected:
  ~NotifyReceiver() = default;
};

// Serves the cell texts of a list view: the view keeps no texts of its own.
// How a cell is marked beside its text; the marks differ in shape as well as colour.
enum class CellMark { none, done, problem, warning };

class ListCallback {
 public:
  virtual QString cell_text(int row, int column) = 0;
  virtual CellMark cell_mark(int /*row*/, int /*column*/) { return CellMark::none; }

 protected:
  ~ListCallback() = default;
};

}  // namespace vx::ui
