// Creation of the built-in controls, their notifications, text and colours,
// and the buttons, statics and edits.
#include "platform/gui/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include "platform/gui/internal.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"

namespace plat {

// create_control tries these in turn and takes a null from the list or tree creator to mean that
// the class is not theirs.
QWidget* create_list_control(Hwnd h, const std::string& cls, unsigned style, QWidget* parent);   // controls_lists.cpp
QWidget* create_tree_control(Hwnd h, const std::string& cls, unsigned style, QWidget* parent);   // controls_tree_tab.cpp
QWidget* create_range_control(Hwnd h, const std::string& cls, unsigned style, QWidget* parent);  // controls_ranges.cpp
QWidget* create_tooltip_control(Hwnd h, QWidget* parent);                                         // tooltip.cpp

namespace {

bool same_class(const std::string& a, const char* b) {
  // Equal lengths keep the loop inside both texts. Case is ignored, so "BUTTON" matches "Button";
  // the casts are needed because tolower is undefined for negative values.
  if (a.size() != std::char_traits<char>::length(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

struct EditData : ControlData {
  // Zero means unlimited. Multi-line edits enforce this themselves when their text changes;
  // single-line ones leave it to Qt.
  int limit = 0;
};

struct StaticData : ControlData {
  // The control's own copy, made by static_set_bitmap and released with the control. Null while
  // the static shows text.
  Hgdi bitmap = nullptr;
  ~StaticData() override { delete_object(bitmap); }
};

// An owner-drawn push button: the parent paints it through WM_DRAWITEM.
class OwnerButton : public QPushButton {
 public:
  OwnerButton(Hwnd h, QWidget* parent) : QPushButton(parent), m_hwnd(h) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    unsigned state = 0;
    if (isDown()) state |= ODS_SELECTED;
    if (!isEnabled()) state |= ODS_DISABLED;
    if (hasFocus()) state |= ODS_FOCUS;
    // The parent draws into an image of the button's size, which is then copied over the widget;
    // Qt's own button face is never painted.
    QImage img = owner_draw(m_hwnd, ODT_BUTTON, 0, state, size(), 0);
    QPainter p(this);
    p.drawImage(0, 0, img);
  }
  // A right click reaches the procedure of a subclassed owner-drawn button.
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Without a procedure of its own the button treats a right release like any other and passes
    // it to Qt.
    if (e->button() == Qt::RightButton && m_hwnd->proc) {
      WParam flags = 0;
      if (e->modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
      if (e->modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
      const QPoint at = e->position().toPoint();
      send_message(m_hwnd, WM_RBUTTONUP, flags, make_lparam(at.x(), at.y()));
      return;
    }
    QPushButton::mouseReleaseEvent(e);
  }

 private:
  Hwnd m_hwnd;
};

// Radio buttons group from a WS_GROUP control up to the next one.
std::vector<Hwnd> radio_group(Hwnd b) {
  std::vector<Hwnd> siblings = child_windows(b->parent);
  std::size_t at = 0;
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i] == b) at = i;
  // Walks back from the button to the nearest WS_GROUP sibling, or to the first sibling if there
  // is none. For A (group), B, C (group), D, asking for B gives A and B.
  std::size_t first = at;
  while (first > 0 && !(siblings[first]->style & WS_GROUP)) --first;
  std::vector<Hwnd> out;
  for (std::size_t i = first; i < siblings.size(); ++i) {
    // The first control usually carries WS_GROUP itself, so it must be exempt or the group would
    // end at once.
    if (i > first && (siblings[i]->style & WS_GROUP)) break;
    // Comparing exactly works because create_control has stored the canonical spelling. Other
    // controls in between are skipped without ending the group.
    if (siblings[i]->class_name == WC_BUTTON) {
      unsigned kind = siblings[i]->style & BS_TYPEMASK;
      if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) out.push_back(siblings[i]);
    }
  }
  return out;
}

QWidget* create_button(Hwnd h, unsigned style, QWidget* parent) {
  unsigned kind = style & BS_TYPEMASK;
  QAbstractButton* b = nullptr;
  switch (kind) {
    // A group box is not a QAbstractButton and reports no clicks, so it leaves before the
    // connection below.
    case BS_GROUPBOX: return new QGroupBox(parent);
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX: b = new QCheckBox(parent); break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
      auto* r = new QRadioButton(parent);
      r->setAutoExclusive(false);  // groups follow WS_GROUP, handled here
      b = r;
      break;
    }
    case BS_OWNERDRAW: b = new OwnerButton(h, parent); break;
    default: {
      auto* p = new QPushButton(parent);
      p->setDefault(kind == BS_DEFPUSHBUTTON);
      // Otherwise Qt would let a focused push button take over as the default of its dialog.
      p->setAutoDefault(false);
      b = p;
      break;
    }
  }
  // Qt emits clicked for the user's clicks and for click(), but not for setChecked, so setting a
  // state from code sends no BN_CLICKED.
  QObject::connect(b, &QAbstractButton::clicked, [h, b, kind](bool) {
    if (!window_alive(h)) return;
    if (kind == BS_CHECKBOX || kind == BS_RADIOBUTTON) {
      // Plain check boxes and radio buttons leave their state to the program.
      QSignalBlocker block(b);
      // Qt has already toggled the button when this runs, so toggling again restores the state the
      // program last set.
      b->setChecked(!b->isChecked());
    } else if (kind == BS_AUTORADIOBUTTON) {
      for (Hwnd other : radio_group(h))
        if (other != h) button_set_check(other, BST_UNCHECKED);
      QSignalBlocker block(b);
      // With auto-exclusion off, a click on a button that is already checked would clear it; this
      // keeps it checked.
      b->setChecked(true);
    }
    // Sent last, so that the parent already reads the final check states. Its handler may destroy
    // the control, so nothing may touch it afterwards.
    notify_command(h, BN_CLICKED);
  });
  return b;
}

QWidget* create_static(Hwnd h, unsigned style, QWidget* parent) {
  auto* l = new QLabel(parent);
  // static_set_bitmap gives up when this data is missing, so it has to be created with the label.
  h->data = std::make_unique<StaticData>();
  unsigned kind = style & SS_TYPEMASK;
  if (kind == SS_CENTER) l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  else if (kind == SS_RIGHT) l->setAlignment(Qt::AlignRight | Qt::AlignTop);
  else l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (kind != SS_BITMAP) l->setWordWrap(true);
  return l;
}

QWidget* create_edit(Hwnd h, unsigned style, QWidget* parent) {
  h->data = std::make_unique<EditData>();
  if (style & ES_MULTILINE) {
    auto* e = new QPlainTextEdit(parent);
    e->setReadOnly(style & ES_READONLY);
    // Tab moves on to the next control instead of inserting a tab character.
    e->setTabChangesFocus(true);
    QObject::connect(e, &QPlainTextEdit::textChanged, [h, e]() {
      auto* d = data_as<EditData>(h);
      if (d && d->limit > 0 && e->toPlainText().size() > d->limit) {
        // setPlainText would enter this handler again, so signals are held back while trimming.
        // With limit 5, "abcdefg" becomes "abcde" and the parent gets one EN_CHANGE, sent after
        // the cut. The cursor has to be moved because setPlainText puts it at the start.
        QSignalBlocker block(e);
        e->setPlainText(e->toPlainText().left(d->limit));
        e->moveCursor(QTextCursor::End);
      }
      notify_command(h, EN_CHANGE);
    });
    return e;
  }
  auto* e = new QLineEdit(parent);
  e->setReadOnly(style & ES_READONLY);
  if (style & ES_PASSWORD) e->setEchoMode(QLineEdit::Password);
  // Accepts any number of digits, and also empty text, so the field can be cleared.
  if (style & ES_NUMBER) e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
  if (style & ES_CENTER) e->setAlignment(Qt::AlignHCenter);
  // textChanged covers changes made by code too, so a set_window_text that alters the text also
  // reports EN_CHANGE.
  QObject::connect(e, &QLineEdit::textChanged, [h](const QString&) { notify_command(h, EN_CHANGE); });
  return e;
}

QColor dc_color(ColorRef c) { return to_qcolor(c); }

// What lies under a control that paints no background of its own: its
// parent's background, as the parent erases it.
QColor parent_background(Hwnd c) {
  Hwnd p = c->parent;
  const Hgdi brush = erase_brush(p, 0);
  // Both windows are tested after erase_brush and before either is read again. An invalid colour
  // tells apply_control_colors to leave the palette alone.
  if (!window_alive(c) || !window_alive(p)) return {};
  if (brush && !brush->null_brush) return to_qcolor(brush->color);
  return p->widget ? p->widget->palette().color(QPalette::Window) : QColor();
}

// Disabled text is grey as the desktop draws it: half-way between the text
// and the background it stands on, so it reads on any colours. The stock
// grey is a fixed light one that vanishes on a light grey dialog.
void set_disabled_text(QPalette& pal, const QColor& text, const QColor& back) {
  // The mean of each channel, rounded down: black text on a 0xC0 grey gives 0x60.
  const QColor grey((text.red() + back.red()) / 2, (text.green() + back.green()) / 2,
                    (text.blue() + back.blue()) / 2);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    pal.setColor(QPalette::Disabled, role, grey);
}

}  // namespace

// Tries one creator after another until a widget comes back, then applies what all controls share:
// the class name's spelling and the focus policy. A null from the last creator is returned to the
// caller.
QWidget* create_control(Hwnd h, const std::string& cls, const std::string&, unsigned style, QWidget* parent) {
  QWidget* w = nullptr;
  if (same_class(cls, WC_BUTTON)) w = create_button(h, style, parent);
  else if (same_class(cls, WC_STATIC)) w = create_static(h, style, parent);
  else if (same_class(cls, WC_EDIT)) w = create_edit(h, style, parent);
  else if (same_class(cls, WC_TOOLTIPS)) w = create_tooltip_control(h, parent);
  else if ((w = create_list_control(h, cls, style, parent))) {
  } else if ((w = create_tree_control(h, cls, style, parent))) {
  } else {
    w = create_range_control(h, cls, style, parent);
  }
  if (w) {
    // The canonical spelling of built-in class names.
    for (const char* name : {WC_BUTTON, WC_STATIC, WC_EDIT, WC_LISTBOX, WC_COMBOBOX, WC_SCROLLBAR, WC_LISTVIEW,
                             WC_TREEVIEW, WC_TABCONTROL, WC_TRACKBAR, WC_UPDOWN, WC_PROGRESS, WC_TOOLTIPS})
      if (same_class(cls, name)) h->class_name = name;
    // Tab stops only where the style asks; edits too take the focus by click alone otherwise.
    w->setFocusPolicy(style & WS_TABSTOP ? Qt::StrongFocus : Qt::ClickFocus);
  }
  return w;
}

// Calls the parent's procedure directly, with the id in the low word, the code in the high word
// and the control in lParam. That procedure can destroy the control, so callers must test
// window_alive before using it again.
LResult notify_command(Hwnd control, unsigned code) {
  if (!window_alive(control) || !control->parent) return 0;
  return call_proc(control->parent, WM_COMMAND, make_wparam(control->id, static_cast<int>(code)),
                   reinterpret_cast<LParam>(control));
}

LResult notify_parent(Hwnd control, NotifyHeader& hdr, int code) {
  if (!window_alive(control) || !control->parent) return 0;
  // The parent receives the address of the caller's own header, so whatever it writes there can be
  // read once the call returns.
  hdr.from = control;
  hdr.id = static_cast<std::uintptr_t>(control->id);
  hdr.code = code;
  return call_proc(control->parent, WM_NOTIFY, static_cast<WParam>(control->id), reinterpret_cast<LParam>(&hdr));
}

LResult notify_scroll(Hwnd control, unsigned message, unsigned code, int pos) {
  if (!window_alive(control) || !control->parent) return 0;
  // Follows the scroll message layout: the code in the low word, the position in the high word and
  // the control in lParam.
  return call_proc(control->parent, message, make_wparam(static_cast<int>(code), pos), reinterpret_cast<LParam>(control));
}

void notify_focus(Hwnd control, QWidget* widget, int set_code, int kill_code, bool as_notify) {
  // A filter rather than an override: the controls are stock Qt widgets.
  class FocusFilter : public QObject {
   public:
    FocusFilter(Hwnd h, int set_code, int kill_code, bool as_notify, QObject* parent)
        : QObject(parent), m_hwnd(h), m_set(set_code), m_kill(kill_code), m_notify(as_notify) {}

   protected:
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() != QEvent::FocusIn && e->type() != QEvent::FocusOut) return false;
      // A combo's own drop-down list takes the focus without the box losing it.
      if (static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason) return false;
      const int code = e->type() == QEvent::FocusIn ? m_set : m_kill;
      if (m_notify) {
        NotifyHeader hdr;
        notify_parent(m_hwnd, hdr, code);
      } else {
        notify_command(m_hwnd, static_cast<unsigned>(code));
      }
      // The event is only observed; returning false lets the widget handle its focus change as
      // usual.
      return false;
    }

   private:
    Hwnd m_hwnd;
    int m_set, m_kill;
    bool m_notify;
  };
  // The widget owns the filter and deletes it along with itself. Each call adds another filter, so
  // a second call for the same widget would send every notice twice.
  widget->installEventFilter(new FocusFilter(control, set_code, kill_code, as_notify, widget));
}

void set_window_font(Hwnd w, Hgdi font, bool redraw) {
  if (!window_alive(w) || !w->widget) return;
  // The handle is stored even if it is no live font; window_font returns it, and owner_draw uses
  // it to see whether a font was set.
  w->font = font;
  // A default QFont resolves nothing, so the window inherits its parent's font again.
  const QFont f = live_gdi(font, GdiObject::Font) ? font_of(font) : QFont();
  w->widget->setFont(f);
  if (w->frame && w->frame != w->widget) w->frame->setFont(f);
  if (redraw) invalidate(w);
}
Hgdi window_font(Hwnd w) { return window_alive(w) ? w->font : nullptr; }

// Lets the parent draw one item off screen through WM_DRAWITEM and returns the picture. The
// bitmap, device context and item structure live on this stack, so the parent must not keep a
// pointer to them after its handler returns.
QImage owner_draw(Hwnd control, unsigned ctl_type, int item, unsigned state, QSize size, LParam data) {
  GdiObject bmp;
  bmp.kind = GdiObject::Bitmap;
  // At least one pixel each way, because an empty QImage cannot be painted on. The item's
  // rectangle still carries the real size.
  bmp.image = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  // White is also what the caller gets when there is no parent or it draws nothing.
  bmp.image.fill(Qt::white);
  DeviceContext dc;
  dc.bitmap = &bmp;
  dc.pen = stock_object(BLACK_PEN);
  dc.brush = stock_object(WHITE_BRUSH);
  dc.font = stock_object(DEFAULT_GUI_FONT);
  // Items are drawn in the control's own font once it has one, as the system's DC would.
  GdiObject own_font;
  own_font.kind = GdiObject::Font;
  if (window_alive(control) && control->font && control->widget) {
    // Taken from the widget rather than from the handle, so it does not depend on the font object
    // still existing.
    own_font.font = control->widget->font();
    dc.font = &own_font;
  }
  if (window_alive(control) && control->parent) {
    DrawItemStruct dis;
    dis.ctl_type = ctl_type;
    dis.ctl_id = static_cast<unsigned>(control->id);
    dis.item_id = item;
    dis.item_action = ODA_DRAWENTIRE;
    dis.item_state = state;
    dis.hwnd_item = control;
    dis.hdc = &dc;
    dis.rc_item = {0, 0, size.width(), size.height()};
    dis.item_data = data;
    call_proc(control->parent, WM_DRAWITEM, static_cast<WParam>(control->id), reinterpret_cast<LParam>(&dis));
  }
  return bmp.image;
}

// Asks the parent for colours with the matching WM_CTLCOLOR message and stores the answer in the
// widget's palette. As Qt then paints from that palette, this has to run again after a change that
// affects the answer, as edit_set_read_only does.
void apply_control_colors(Hwnd c) {
  if (!window_alive(c) || !c->is_control || !c->parent || !c->widget) return;
  unsigned msg = 0;
  const std::string& cls = c->class_name;
  if (cls == WC_STATIC) msg = WM_CTLCOLORSTATIC;
  else if (cls == WC_EDIT) msg = (c->style & ES_READONLY) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  else if (cls == WC_LISTBOX) msg = WM_CTLCOLORLISTBOX;
  else if (cls == WC_SCROLLBAR) msg = WM_CTLCOLORSCROLLBAR;
  else if (cls == WC_BUTTON) {
    unsigned kind = c->style & BS_TYPEMASK;
    // Check boxes, radio buttons and group boxes paint like statics.
    if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON ||
        kind == BS_GROUPBOX)
      msg = WM_CTLCOLORSTATIC;
    else if (kind != BS_OWNERDRAW)
      msg = WM_CTLCOLORBTN;
  }
  // Owner-drawn buttons and the classes not named above have no message here and keep their
  // palette.
  if (!msg) return;
  DeviceContext dc;
  dc.text = 0;
  dc.bk = 0xFFFFFF;
  LResult r = call_proc(c->parent, msg, reinterpret_cast<WParam>(&dc), reinterpret_cast<LParam>(c));
  // The parent's procedure has just run and may have destroyed the control.
  if (!window_alive(c)) return;
  // Any answer that is not a live brush (0, 1, TRUE from a catch-all procedure) means "no colour".
  const GdiObject* brush = live_gdi(reinterpret_cast<Hgdi>(r), GdiObject::Brush);
  QPalette pal = c->widget->palette();
  if (brush && !brush->null_brush) {
    QColor back = to_qcolor(brush->color);
    // Different widgets paint their background from different palette roles, so the same colour
    // goes into all three; the text roles below are set for the same reason.
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::Base, back);
    pal.setColor(QPalette::Button, back);
    pal.setColor(QPalette::WindowText, dc_color(dc.text));
    pal.setColor(QPalette::Text, dc_color(dc.text));
    pal.setColor(QPalette::ButtonText, dc_color(dc.text));
    set_disabled_text(pal, dc_color(dc.text), back);
    // A label paints no background by itself, so without this the colour would not show.
    c->widget->setAutoFillBackground(true);
    c->widget->setPalette(pal);
    return;
  }
  // Stock colours: edits and push buttons paint their own face, the others
  // show their parent's background through.
  const bool own_face = msg != WM_CTLCOLORSTATIC || cls == WC_EDIT;
  const QColor back = own_face ? pal.color(QPalette::Disabled, msg == WM_CTLCOLORBTN ? QPalette::Button : QPalette::Base)
                               : parent_background(c);
  if (!window_alive(c) || !back.isValid()) return;
  const QPalette::ColorRole text = own_face ? (msg == WM_CTLCOLORBTN ? QPalette::ButtonText : QPalette::Text)
                                            : QPalette::WindowText;
  // Only the disabled text is changed on this path; the active colours stay as they were.
  set_disabled_text(pal, pal.color(QPalette::Active, text), back);
  c->widget->setPalette(pal);
}

// Window text of every kind of window.
void set_window_text(Hwnd w, const std::string& text) {
  if (!window_alive(w)) return;
  QString t = QString::fromLatin1(text.c_str());
  QWidget* q = w->widget;
  if (!w->is_control) {
    w->title = text;
    // A frame inside another window has no title bar, so its text is kept in title alone.
    if (w->frame && w->frame->isWindow()) w->frame->setWindowTitle(t);
    return;
  }
  if (auto* e = qobject_cast<QLineEdit*>(q)) e->setText(t);
  else if (auto* e = qobject_cast<QPlainTextEdit*>(q)) {
    // Line ends are plain "\n" inside the widget; window_text turns them back into "\r\n".
    t.remove(QChar('\r'));
    e->setPlainText(t);
  } else if (auto* g = qobject_cast<QGroupBox*>(q)) g->setTitle(t);
  else if (auto* b = qobject_cast<QAbstractButton*>(q)) {
    b->setText(t);
    b->update();
  } else if (auto* l = qobject_cast<QLabel*>(q)) {
    auto* d = data_as<StaticData>(w);
    // setText would replace the picture, so a static with a bitmap merely records the text in
    // title.
    if (!d || !d->bitmap) l->setText(t);
  } else if (auto* c = qobject_cast<QComboBox*>(q)) {
    if (c->isEditable()) c->setEditText(t);
  }
  w->title = text;
}

std::string window_text(Hwnd w) {
  if (!window_alive(w)) return {};
  QWidget* q = w->widget;
  QString t;
  if (!w->is_control) return w->frame && w->frame->isWindow() ? w->frame->windowTitle().toStdString() : w->title;
  // Read from the widget instead of title, so that text typed by the user is included.
  if (auto* e = qobject_cast<QLineEdit*>(q)) t = e->text();
  else if (auto* e = qobject_cast<QPlainTextEdit*>(q)) t = e->toPlainText().replace("\n", "\r\n");
  else if (auto* g = qobject_cast<QGroupBox*>(q)) t = g->title();
  else if (auto* b = qobject_cast<QAbstractButton*>(q)) t = b->text();
  else if (auto* l = qobject_cast<QLabel*>(q)) t = l->text();
  else if (auto* c = qobject_cast<QComboBox*>(q)) t = c->currentText();
  else return w->title;
  return t.toLatin1().toStdString();
}

void button_set_check(Hwnd b, int state) {
  if (auto* q = widget_as<QAbstractButton>(b)) {
    QSignalBlocker block(q);
    // Any state other than BST_CHECKED clears the button. Signals are blocked so that nothing
    // reacts to the change.
    q->setChecked(state == BST_CHECKED);
  }
}
int button_check(Hwnd b) {
  auto* q = widget_as<QAbstractButton>(b);
  return q && q->isCheckable() && q->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}
void check_dialog_button(Hwnd dialog, int id, int state) { button_set_check(dialog_item(dialog, id), state); }
int dialog_button_checked(Hwnd dialog, int id) { return button_check(dialog_item(dialog, id)); }
void check_radio_button(Hwnd dialog, int first, int last, int checked) {
  // Both ends are included. An id outside the range clears the whole range.
  for (int id = first; id <= last; ++id) check_dialog_button(dialog, id, id == checked ? BST_CHECKED : BST_UNCHECKED);
}
void button_click(Hwnd b) {
  // Runs the same handler as a real click, including the radio group rules and BN_CLICKED; Qt
  // ignores it on a disabled button.
  if (auto* q = widget_as<QAbstractButton>(b)) q->click();
}

void static_set_bitmap(Hwnd s, Hgdi bitmap) {
  auto* l = widget_as<QLabel>(s);
  auto* d = data_as<StaticData>(s);
  if (!l || !d) return;
  delete_object(d->bitmap);
  // Copied, so the caller keeps its own bitmap and may delete it. Null or an object that is not a
  // bitmap clears the picture.
  d->bitmap = is_bitmap(bitmap) ? copy_bitmap(bitmap) : nullptr;
  if (d->bitmap) l->setPixmap(QPixmap::fromImage(d->bitmap->image));
  else l->clear();
}

void edit_notify_focus(Hwnd e) {
  if (widget_as<QLineEdit>(e) || widget_as<QPlainTextEdit>(e)) notify_focus(e, e->widget, EN_SETFOCUS, EN_KILLFOCUS, false);
}
void edit_set_limit(Hwnd e, int max_chars) {
  auto* d = data_as<EditData>(e);
  if (!d) return;
  d->limit = max_chars;
  // 32767 is Qt's own default length and stands for no limit here. A multi-line edit is trimmed by
  // its change handler instead, so a new limit takes effect there at the next change.
  if (auto* l = widget_as<QLineEdit>(e)) l->setMaxLength(max_chars > 0 ? max_chars : 32767);
}
void edit_set_read_only(Hwnd e, bool ro) {
  if (!window_alive(e)) return;
  // The style bit has to change before the colours are applied, because they are chosen by it.
  if (ro) e->style |= ES_READONLY;
  else e->style &= ~ES_READONLY;
  if (auto* l = widget_as<QLineEdit>(e)) l->setReadOnly(ro);
  if (auto* m = widget_as<QPlainTextEdit>(e)) m->setReadOnly(ro);
  apply_control_colors(e);
}
void edit_set_selection(Hwnd e, int start, int end) {
  if (auto* l = widget_as<QLineEdit>(e)) {
    int len = static_cast<int>(l->text().size());
    // A negative end means up to the end of the text. In "hello", start 2 and end -1 become 2 and
    // 5, and setSelection then gets the length 3; 0 and -1 select everything.
    if (end < 0 || end > len) end = len;
    start = std::clamp(start, 0, len);
    l->setSelection(start, end - start);
  } else if (auto* m = widget_as<QPlainTextEdit>(e)) {
    QTextCursor c = m->textCursor();
    int len = static_cast<int>(m->toPlainText().size());
    if (end < 0 || end > len) end = len;
    // The first call places the anchor, the second moves the cursor away from it, and the text
    // between them is selected.
    c.setPosition(std::clamp(start, 0, len));
    c.setPosition(end, QTextCursor::KeepAnchor);
    m->setTextCursor(c);
  }
}
void edit_replace_selection(Hwnd e, const std::string& text) {
  QString t = QString::fromLatin1(text.c_str());
  // Inserts at the cursor when nothing is selected.
  if (auto* l = widget_as<QLineEdit>(e)) l->insert(t);
  else if (auto* m = widget_as<QPlainTextEdit>(e)) m->insertPlainText(t.remove(QChar('\r')));
}
int edit_line_count(Hwnd e) {
  // Counts blocks, that is lines ended by a line break; wrapping adds none, and an empty edit
  // counts as one line.
  if (auto* m = widget_as<QPlainTextEdit>(e)) return m->document()->blockCount();
  return widget_as<QLineEdit>(e) ? 1 : 0;
}
bool edit_masks_text(Hwnd e) {
  auto* l = widget_as<QLineEdit>(e);
  // Password mode alone is not enough: the displayed text must also differ from the real one.
  // Empty text counts as masked, since there the two are equal anyway.
  return l && l->echoMode() == QLineEdit::Password && (l->text().isEmpty() || l->displayText() != l->text());
}

}  // namespace plat
