/*
 * Turns a skin's XML layout into a tree of controls in one pass of a QXmlStreamReader. create
 * loads the bytes from the skin store and copies any Window attributes into the manager. It then
 * hands the root element to a Parser, which builds each element, applies its common attributes and
 * recurses into its children, adding each to its parent container. Tags it does not know go to the
 * BuilderCallback. On any failure the partly built tree is deleted and the first message is kept
 * for error().
 */
#include "app/ui/toolkit/dialog_builder.h"

#include <QBoxLayout>
#include <QXmlStreamReader>
#include <memory>

#include "app/ui/toolkit/controls.h"
#include "app/ui/toolkit/menu_wnd.h"
#include "app/ui/toolkit/paint_manager.h"
#include "app/ui/toolkit/skin_store.h"

namespace vx::ui {
namespace {

QList<int> numbers(const QString& text) {
  QList<int> out;
  // Empty parts are dropped and the rest trimmed. A part that is not a number counts as 0, so "10,
  // x,20" gives 10, 0, 20.
  for (const QString& part : text.split(',', Qt::SkipEmptyParts)) out << part.trimmed().toInt();
  return out;
}

QSize size_of(const QString& text) {
  QList<int> n = numbers(text);
  // Exactly two numbers make a size, and anything else gives an invalid QSize that callers test
  // with isValid.
  return n.size() == 2 ? QSize(n[0], n[1]) : QSize();
}

// Only "true", in any case, counts. An absent attribute, "1" or "yes" are all false.
bool is_true(const QString& text) { return text.compare("true", Qt::CaseInsensitive) == 0; }

class Parser {
 public:
  Parser(QXmlStreamReader& xml, PaintManager& pm, BuilderCallback* cb) : xml_(xml), pm_(pm), cb_(cb) {}

  // Reads the element the reader stands on (its start tag was just read) with its children.
  QWidget* element() {
    const QString tag = xml_.name().toString();
    const QXmlStreamAttributes attrs = xml_.attributes();
    // If a child fails, the unique_ptr deletes this widget along with the children already added
    // to it.
    std::unique_ptr<QWidget> w(make(tag, attrs));
    if (!w) {
      fail(QString("unknown element <%1>").arg(tag));
      return nullptr;
    }
    pm_.adopt(w.get());
    apply(w.get(), attrs);
    // readNextStartElement returns false at this element's end tag, so the loop reads exactly its
    // own children.
    while (xml_.readNextStartElement()) {
      const QString child_tag = xml_.name().toString();
      if (!child(w.get(), child_tag)) return nullptr;
    }
    return w.release();
  }

  QString error;

 private:
  void fail(const QString& what) {
    // Only the first message is kept, so the innermost cause is what error() reports.
    if (error.isEmpty()) error = what;
  }

  QWidget* make(const QString& tag, const QXmlStreamAttributes& a) {
    const QString text = a.value("text").toString();
    // Container and Menu are plain vertical boxes.
    if (tag == "VerticalLayout" || tag == "Container" || tag == "Menu") return new ContainerUI(true);
    if (tag == "HorizontalLayout") return new ContainerUI(false);
    if (tag == "Control") {
      // Control is an empty widget that grows both ways, pushing its siblings apart.
      auto* spacer = new QWidget;
      spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      return spacer;
    }
    if (tag == "Label" || tag == "Text") {
      auto* l = new LabelUI(text);
      if (tag == "Text") l->setWordWrap(true);
      if (is_true(a.value("endellipsis").toString())) l->set_elide(true);
      return l;
    }
    if (tag == "Progress") return new ProgressUI;
    if (tag == "Button") return notify_on_click(new ButtonUI(text));
    if (tag == "MenuElement") return new MenuElementUI(text);
    // An Option without a group has nothing to be exclusive with, so it becomes a check box.
    if (tag == "CheckBox" || (tag == "Option" && a.value("group").isEmpty()))
      return notify_on_toggle(new CheckBoxUI(text));
    // OptionUI's constructor takes no text, so its text comes from apply below.
    if (tag == "Option") return notify_on_toggle(new OptionUI(a.value("group").toString()));
    if (tag == "Combo") {
      auto* c = new ComboUI;
      QObject::connect(c, &QComboBox::currentIndexChanged, c, [c](int index) {
        // A cleared combo (index -1), as after set_items, sends nothing.
        if (index < 0) return;
        if (PaintManager* pm = PaintManager::of(c)) pm->send_notify({"itemselect", c->objectName(), c, index, {}});
      });
      return c;
    }
    if (tag == "Edit") return new EditUI(text);
    if (tag == "RichEdit") {
      auto* r = new RichEditUI;
      r->setReadOnly(true);
      return r;
    }
    if (tag == "List") {
      auto* list = new ListUI;
      if (is_true(a.value("multiselect").toString())) list->set_multi_select(true);
      return list;
    }
    // Only tags unknown above reach the callback, so it cannot replace a built-in control.
    if (cb_) return cb_->create_control(tag, pm_);
    return nullptr;
  }

  static QWidget* notify_on_click(ButtonUI* b) {
    QObject::connect(b, &QAbstractButton::clicked, b, [b] {
      if (PaintManager* pm = PaintManager::of(b)) pm->send_notify({"click", b->objectName(), b, -1, {}});
    });
    return b;
  }

  static QWidget* notify_on_toggle(QAbstractButton* b) {
    // toggled fires on both selecting and unselecting, so every change sends "selectchanged",
    // including the unselecting of other options in a group.
    QObject::connect(b, &QAbstractButton::toggled, b, [b] {
      if (PaintManager* pm = PaintManager::of(b)) pm->send_notify({"selectchanged", b->objectName(), b, -1, {}});
    });
    return b;
  }

  void apply(QWidget* w, const QXmlStreamAttributes& a) {
    w->setObjectName(a.value("name").toString());
    // This applies the text to every button kind, including the Option that was built without one.
    if (a.hasAttribute("text") && qobject_cast<QAbstractButton*>(w))
      qobject_cast<QAbstractButton*>(w)->setText(a.value("text").toString());
    if (a.hasAttribute("class")) w->setProperty("class", a.value("class").toString());
    if (a.hasAttribute("tooltip")) w->setToolTip(a.value("tooltip").toString());
    // Sizes are fixed, not minimums, and a value that is not a number gives 0.
    if (a.hasAttribute("width")) w->setFixedWidth(a.value("width").toInt());
    if (a.hasAttribute("height")) w->setFixedHeight(a.value("height").toInt());
    if (a.hasAttribute("minwidth")) w->setMinimumWidth(a.value("minwidth").toInt());
    // Any value other than "true" disables the control.
    if (a.hasAttribute("enabled")) w->setEnabled(is_true(a.value("enabled").toString()));
    // visible can only hide a control; visible="true" leaves the default.
    if (a.hasAttribute("visible") && !is_true(a.value("visible").toString())) w->setVisible(false);
    // The widget has no parent yet, so selecting an option here does not unselect the others of
    // its group.
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && a.hasAttribute("selected"))
      b->setChecked(is_true(a.value("selected").toString()));
    if (auto* e = qobject_cast<QLineEdit*>(w); e && a.hasAttribute("readonly"))
      e->setReadOnly(is_true(a.value("readonly").toString()));
    if (auto* l = qobject_cast<QLabel*>(w); l && a.value("align") == u"center") l->setAlignment(Qt::AlignCenter);
    if (auto* c = qobject_cast<ContainerUI*>(w)) {
      // padding must hold exactly four numbers in l,t,r,b order; otherwise the margins stay zero.
      QList<int> m = numbers(a.value("padding").toString());
      if (m.size() == 4) c->layout()->setContentsMargins(m[0], m[1], m[2], m[3]);
      if (a.hasAttribute("childpadding")) c->layout()->setSpacing(a.value("childpadding").toInt());
    }
  }

  bool child(QWidget* parent, const QString& tag) {
    const QXmlStreamAttributes a = xml_.attributes();
    // A ListLabelElement only adds a combo item and is ignored under any other parent.
    if (tag == "ListLabelElement") {
      if (auto* combo = qobject_cast<ComboUI*>(parent)) {
        QSignalBlocker block(combo);
        combo->addItem(a.value("text").toString());
        // Blocked signals and index -1 keep the build from choosing an item or sending a
        // notification.
        combo->setCurrentIndex(-1);
      }
      // This consumes the element through its end tag, so the caller's loop goes on with the next
      // sibling.
      xml_.skipCurrentElement();
      return true;
    }
    if (tag == "ListHeader") {
      // Every child of ListHeader becomes a column whatever its tag, and a missing width reads as
      // 0, the default width.
      while (xml_.readNextStartElement()) {
        const QXmlStreamAttributes h = xml_.attributes();
        if (auto* list = qobject_cast<ListUI*>(parent))
          list->add_header(h.value("name").toString(), h.value("text").toString(), h.value("width").toInt(),
                           is_true(h.value("stretch").toString()));
        xml_.skipCurrentElement();
      }
      return true;
    }
    QWidget* w = element();
    if (!w) return false;
    // Only containers can hold nested controls.
    if (auto* c = qobject_cast<ContainerUI*>(parent)) {
      c->add(w);
    } else {
      fail(QString("<%1> cannot hold <%2>").arg(parent->metaObject()->className(), tag));
      delete w;
      return false;
    }
    return true;
  }

  QXmlStreamReader& xml_;
  PaintManager& pm_;
  BuilderCallback* cb_;
};

}  // namespace

QWidget* DialogBuilder::create(const QString& file_name, PaintManager& manager, BuilderCallback* callback) {
  error_.clear();
  auto bytes = SkinStore::instance().load(file_name);
  if (!bytes) {
    error_ = QString("layout %1 not found in the skin").arg(file_name);
    return nullptr;
  }
  QXmlStreamReader xml(*bytes);
  // This fails on empty or malformed input before any element.
  if (!xml.readNextStartElement()) {
    error_ = QString("layout %1 is empty").arg(file_name);
    return nullptr;
  }
  Parser parser(xml, manager, callback);
  QWidget* root = nullptr;
  if (xml.name() == u"Window") {
    const QXmlStreamAttributes a = xml.attributes();
    WindowAttributes& wa = manager.attributes();
    wa.size = size_of(a.value("size").toString());
    wa.min_size = size_of(a.value("mininfo").toString());
    QList<int> caption = numbers(a.value("caption").toString());
    // Only the fourth of caption's numbers is used, as the caption height.
    if (caption.size() == 4) wa.caption_height = caption[3];
    wa.round_corner = size_of(a.value("roundcorner").toString());
    wa.title = a.value("title").toString();
    QList<int> sizebox = numbers(a.value("sizebox").toString());
    if (sizebox.size() == 4) wa.size_box = QMargins(sizebox[0], sizebox[1], sizebox[2], sizebox[3]);
    wa.style_sheet = a.value("stylesheet").toString();
    // The Window's first child element is the root, and later siblings are never read.
    if (xml.readNextStartElement()) root = parser.element();
  } else {
    root = parser.element();
  }
  // The manager's attributes written above stay set even when the build fails.
  if (!root || xml.hasError()) {
    delete root;
    // The parser's message is preferred over the reader's.
    error_ = QString("layout %1: %2").arg(file_name, !parser.error.isEmpty() ? parser.error : xml.errorString());
    return nullptr;
  }
  return root;
}

}  // namespace vx::ui
