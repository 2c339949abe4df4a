#pragma once
// Builds a control tree from an XML layout file of the current skin.
//
// A layout is either a <Window> element (attributes size="w,h", mininfo="w,h", caption="0,0,0,h",
// roundcorner="w,h", title, stylesheet) holding one root control, or a root control by itself.
// Controls: VerticalLayout, HorizontalLayout, Container, Control (spacer), Label, Text, Button,
// Option (with group), CheckBox, Combo (items: ListLabelElement), Edit, RichEdit, List (with
// ListHeader/ListHeaderItem; stretch="true" on the column that takes the free width), Menu (items:
// MenuElement). Any other element is handed to the builder callback. Common attributes: name,
// text, tooltip, width, height, padding="l,t,r,b", childpadding, class (for the style sheet),
// enabled, visible, readonly, selected.
#include <QString>
#include <QWidget>

namespace vx::ui {

class PaintManager;

class BuilderCallback {
 public:
  // A control for an element the builder does not know, or nullptr (the layout then fails).
  virtual QWidget* create_control(const QString& tag, PaintManager& manager) = 0;

 protected:
  ~BuilderCallback() = default;
};

class DialogBuilder {
 public:
  // Builds the layout file; reads the <Window> attributes into the manager. Returns nullptr
  // (and error()) when the file is missing, is not well-formed or names an unknown element.
  QWidget* create(const QString& file_name, PaintManager& manager, BuilderCallback* callback = nullptr);
  const QString& error() const { return error_; }

 private:
  QString error_;
};

}  // namespace vx::ui
