/*
 * Lets code written around window procedures and messages run on Qt widgets. create_window builds
 * the widgets and records the handle in a set of live windows and a widget-to-handle map;
 * ProcWidget and FrameWidget turn Qt events into messages, and call_proc hands these to the
 * dialog, window or default procedure. A procedure may destroy its own window during a call, so
 * window_alive must be asked again before the object is touched. Controls keep Qt's behaviour,
 * with set_window_proc putting a procedure in front of it. destroy_window retires the handle at
 * once but frees the object only after its widgets.
 */
#include "platform/gui/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QAbstractScrollArea>
#include <QWheelEvent>
#include <cstdlib>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/gui/internal.h"
#include "platform/gui/message_loop.h"

namespace plat {

void install_message_box();  // message_box_qt.cpp
void install_key_filter();   // message_loop.cpp

namespace {

// Frame and client of a top-level window are two keys for the same handle. A function-local static
// is built on first use, so the map does not depend on the order in which globals are initialised.
std::unordered_map<const QWidget*, Hwnd>& widget_map() {
  static std::unordered_map<const QWidget*, Hwnd> m;
  return m;
}
// The authority on which handles are valid: a handle absent from this set must not be
// dereferenced.
std::unordered_set<Hwnd>& live_windows() {
  static std::unordered_set<Hwnd> s;
  return s;
}
// Keyed by the lower-cased name, so each lookup has to go through lower() first.
std::map<std::string, WindowClass>& classes() {
  static std::map<std::string, WindowClass> m;
  return m;
}
std::string lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 127 can be; hence the
  // detour through unsigned char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The window that receives mouse messages whatever widget the pointer is over, or null.
// destroy_window clears it, so it does not outlive its window.
Hwnd g_capture = nullptr;
// Shows minus hides; the cursor is hidden while this is below zero.
int g_cursor_count = 0;
// Number of call_proc calls now on the stack, counting nested ones.
int g_depth = 0;

Qt::CursorShape qt_cursor(int c) {
  switch (c) {
    case IDC_HAND: return Qt::PointingHandCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    default: return Qt::ArrowCursor;
  }
}

unsigned mouse_flags(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
  unsigned f = 0;
  if (b & Qt::LeftButton) f |= MK_LBUTTON;
  if (b & Qt::RightButton) f |= MK_RBUTTON;
  if (b & Qt::MiddleButton) f |= MK_MBUTTON;
  if (m & Qt::ShiftModifier) f |= MK_SHIFT;
  if (m & Qt::ControlModifier) f |= MK_CONTROL;
  return f;
}

}  // namespace

// Travels as a pointer in the wparam of WM_DROPFILES and belongs to the receiver, which frees it
// with drag_finish; default_window_proc does so for a procedure that passes the message on.
struct DropObject {
  std::vector<std::string> files;
};

// The client area of a window with a procedure: turns Qt events into messages.
class ProcWidget : public QWidget {
 public:
  ProcWidget(Hwnd h, QWidget* parent) : QWidget(parent), m_hwnd(h) {
    // paintEvent covers the whole widget from the surface, so Qt need not clear it first, which
    // would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  // The window's picture lives in surface, and WM_PAINT is sent only when the window was marked
  // invalid. When Qt merely needs the widget redrawn, for example after being uncovered, the
  // stored picture is copied and no procedure runs.
  void paintEvent(QPaintEvent*) override {
    if (!window_alive(m_hwnd)) return;
    if (m_hwnd->surface.size() != size()) {
      // A zero-sized QImage is null and cannot be painted on, hence the minimum of one pixel each
      // way.
      QImage fresh(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
      fresh.fill(Qt::white);
      if (!m_hwnd->surface.isNull()) {
        QPainter p(&fresh);
        // The old picture is kept at the top left: growing from 300 to 400 pixels wide leaves the
        // right 100 columns white until WM_PAINT fills them.
        p.drawImage(0, 0, m_hwnd->surface);
      }
      m_hwnd->surface = fresh;
      m_hwnd->invalid = true;
    }
    if (m_hwnd->invalid) call_proc(m_hwnd, WM_PAINT, 0, 0);
    // The procedure may have destroyed the window while handling WM_PAINT, and then its surface
    // must not be read.
    if (!window_alive(m_hwnd)) return;
    QPainter p(this);
    p.drawImage(0, 0, m_hwnd->surface);
  }
  void resizeEvent(QResizeEvent*) override {
    unsigned kind = SIZE_RESTORED;
    // The minimised or maximised state belongs to the top-level window, so a child reports the
    // state of the window around it.
    QWidget* top = window();
    if (top->isMinimized()) kind = SIZE_MINIMIZED;
    else if (top->isMaximized()) kind = SIZE_MAXIMIZED;
    m_hwnd->invalid = true;
    call_proc(m_hwnd, WM_SIZE, kind, make_lparam(width(), height()));
  }
  void moveEvent(QMoveEvent*) override {
    // The client of a top-level window reports its screen position, a child its position inside
    // the parent.
    QPoint p = isWindow() || (m_hwnd->frame && m_hwnd->frame->isWindow()) ? mapToGlobal(QPoint(0, 0)) : pos();
    call_proc(m_hwnd, WM_MOVE, 0, make_lparam(p.x(), p.y()));
  }
  void focusInEvent(QFocusEvent*) override { call_proc(m_hwnd, WM_SETFOCUS, 0, 0); }
  // As on the original platform, wparam names the window that takes the focus.
  void focusOutEvent(QFocusEvent*) override {
    call_proc(m_hwnd, WM_KILLFOCUS, reinterpret_cast<WParam>(window_of(QApplication::focusWidget())), 0);
  }
  void mousePressEvent(QMouseEvent* e) override { mouse(e, false); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { mouse(e, true); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    unsigned msg = e->button() == Qt::RightButton ? WM_RBUTTONUP : e->button() == Qt::MiddleButton ? WM_MBUTTONUP : WM_LBUTTONUP;
    send_mouse(msg, e);
  }
  void mouseMoveEvent(QMouseEvent* e) override { send_mouse(WM_MOUSEMOVE, e); }
  void wheelEvent(QWheelEvent* e) override {
    int delta = e->angleDelta().y();
    QPoint g = e->globalPosition().toPoint();
    unsigned flags = mouse_flags(e->buttons(), e->modifiers());
    // The delta sits in the high half and is signed: -120 is stored as 0xFF88, which high_short
    // reads back as -120 but high_word as 65416. The position is in screen coordinates, unlike
    // that of the other mouse messages.
    call_proc(target(), WM_MOUSEWHEEL, make_wparam(static_cast<int>(flags), delta), make_lparam(g.x(), g.y()));
  }
  void enterEvent(QEnterEvent*) override { setCursor(qt_cursor(m_hwnd->cursor)); }
  void dragEnterEvent(QDragEnterEvent* e) override {
    if (m_hwnd->accept_files && e->mimeData()->hasUrls()) e->acceptProposedAction();
  }
  void dropEvent(QDropEvent* e) override {
    auto* drop = new DropObject;
    for (const QUrl& u : e->mimeData()->urls()) drop->files.push_back(u.toLocalFile().toStdString());
    e->acceptProposedAction();
    // Posted rather than called, so the procedure runs from the message queue after Qt has
    // finished the drop.
    post_message(m_hwnd, WM_DROPFILES, reinterpret_cast<WParam>(drop), 0);
  }

 private:
  // A captured window takes the input; without a live one the widget's own window does.
  Hwnd target() const { return g_capture && window_alive(g_capture) ? g_capture : m_hwnd; }
  void mouse(QMouseEvent* e, bool dbl) {
    unsigned msg;
    // Only classes made for them get double clicks; others see a second press.
    bool dblclk = dbl && (m_hwnd->class_style & CS_DBLCLKS);
    if (e->button() == Qt::RightButton) msg = dblclk ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
    else if (e->button() == Qt::MiddleButton) msg = WM_MBUTTONDOWN;
    else msg = dblclk ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    send_mouse(msg, e);
  }
  void send_mouse(unsigned msg, QMouseEvent* e) {
    Hwnd to = target();
    QPoint p = e->position().toPoint();
    // The position must be relative to the window that gets the message. With capture it can lie
    // outside that window and be negative, so receivers need low_short and high_short to read it.
    if (to != m_hwnd && to->widget) p = to->widget->mapFromGlobal(mapToGlobal(p));
    // In a release event Qt's buttons() no longer holds the released button, so WM_LBUTTONUP
    // arrives without MK_LBUTTON.
    unsigned flags = mouse_flags(e->buttons(), e->modifiers());
    call_proc(to, msg, flags, make_lparam(p.x(), p.y()));
  }
  Hwnd m_hwnd;
};

// The outer widget of a top-level window: holds the menu bar and the client.
class FrameWidget : public QWidget {
 public:
  explicit FrameWidget(Hwnd h) : QWidget(nullptr), m_hwnd(h) {
    auto* layout = new QVBoxLayout(this);
    // No margins or spacing, so the client fills the frame below the menu bar.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }

 protected:
  void closeEvent(QCloseEvent* e) override {
    // Refusing the event keeps Qt from hiding the window by itself; whether it closes is up to the
    // procedure's answer to WM_CLOSE, and default_window_proc destroys it.
    e->ignore();
    if (window_alive(m_hwnd)) call_proc(m_hwnd, WM_CLOSE, 0, 0);
  }
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    // The frame exists before make_window_object has set widget, so a state change may come while
    // there is no client to measure.
    if (e->type() == QEvent::WindowStateChange && window_alive(m_hwnd) && m_hwnd->widget) {
      settle_frame(m_hwnd);
      unsigned kind = isMinimized() ? SIZE_MINIMIZED : isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
      call_proc(m_hwnd, WM_SIZE, kind, make_lparam(m_hwnd->widget->width(), m_hwnd->widget->height()));
    }
  }
  // The window manager's borders may have come with any of these.
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    settle_frame(m_hwnd);
  }
  // A top-level window moved as a whole: its client area's new screen position.
  void moveEvent(QMoveEvent* e) override {
    QWidget::moveEvent(e);
    settle_frame(m_hwnd);
    if (!window_alive(m_hwnd) || !m_hwnd->widget) return;
    // When the whole window moves, the client keeps its place inside the frame and gets no move
    // event of its own, so the frame sends WM_MOVE for it.
    const QPoint p = m_hwnd->widget->mapToGlobal(QPoint(0, 0));
    call_proc(m_hwnd, WM_MOVE, 0, make_lparam(p.x(), p.y()));
  }
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    settle_frame(m_hwnd);
  }

 private:
  Hwnd m_hwnd;
};

// Climbs from the given widget to the nearest registered ancestor, so an inner part of a control,
// such as a list's viewport, leads to the control's handle. Null input, or no registered ancestor,
// gives null.
Hwnd window_of(const QWidget* w) {
  auto& m = widget_map();
  for (; w; w = w->parentWidget()) {
    auto it = m.find(w);
    if (it != m.end()) return it->second;
  }
  return nullptr;
}
void register_widget(QWidget* w, Hwnd h) { widget_map()[w] = h; }
void unregister_widget(QWidget* w) { widget_map().erase(w); }
// Membership is tested before alive is read, so a pointer to an object already deleted is answered
// without being dereferenced.
bool window_alive(Hwnd h) { return h && live_windows().count(h) && h->alive; }
bool is_window(Hwnd w) { return window_alive(w); }

// Children, controls and hidden windows are left out. The order is that of an unordered set and
// must not be relied on.
std::vector<Hwnd> visible_top_level_windows() {
  std::vector<Hwnd> out;
  for (Hwnd h : live_windows())
    if (h->alive && !h->is_control && !h->parent && h->frame && h->frame->isWindow() && h->frame->isVisible())
      out.push_back(h);
  return out;
}

int dispatch_depth() { return g_depth; }

// The common path for messages to a window. A dialog procedure takes precedence over a window
// procedure, and a window with neither gets the default handling. A dead window answers 0 without
// anything being called. The window may be gone on return, so callers that go on using it must ask
// window_alive.
LResult call_proc(Hwnd h, unsigned msg, WParam wp, LParam lp) {
  if (!window_alive(h)) return 0;
  ++g_depth;
  LResult r = 0;
  if (h->dlg_proc) {
    r = h->dlg_proc(h, msg, wp, lp);
    // Zero from a dialog procedure means it declined the message, but it may also have destroyed
    // the window, so both are checked before the fallback.
    if (!r && window_alive(h)) {
      // Dialogs do what the system's dialog manager does when the procedure declines.
      if (msg == WM_CLOSE) post_message(h, WM_COMMAND, static_cast<WParam>(IDCANCEL), 0);
      else if (msg == WM_PAINT || msg == WM_ERASEBKGND) r = default_window_proc(h, msg, wp, lp);
    }
  } else if (h->proc) {
    r = h->proc(h, msg, wp, lp);
  } else {
    r = default_window_proc(h, msg, wp, lp);
  }
  --g_depth;
  return r;
}

LResult call_window_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) { return call_proc(w, msg, wp, lp); }

namespace {

// What a built-in control does with a message when no procedure of the game
// stands in front of it: keys go to the control itself, which also types the
// characters.
int g_builtin_mouse = 0;  // mouse messages that reached a control's own procedure

// Reached only through the pointer that set_window_proc returns as the previous procedure;
// call_proc sends a control without a procedure straight to default_window_proc.
LResult builtin_control_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (!window_alive(w)) return 0;
  // MouseOffer compares this count before and after its call to learn whether the procedure passed
  // the mouse message on.
  if (msg >= WM_MOUSEMOVE && msg <= WM_MOUSEWHEEL) ++g_builtin_mouse;
  if (w->is_control) {
    if (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP) {
      reinject_key(w, Msg{w, msg, wp, lp});
      return 0;
    }
    if (msg == WM_CHAR) return 0;
  }
  return default_window_proc(w, msg, wp, lp);
}

}  // namespace

namespace {

// A control's mouse input offered to the procedure put in front of it, in the
// control's own coordinates (wheel: screen coordinates); the control handles
// what the procedure hands to the built-in one, and nothing it keeps.
class MouseOffer : public QObject {
 public:
  MouseOffer(Hwnd h, QWidget* control) : QObject(control), m_hwnd(h), m_control(control) {}

 protected:
  // Returning true stops Qt from delivering the event to the control; returning false lets the
  // control handle it as usual. With no procedure in front, events pass untouched, so the filter
  // may stay installed after the subclass is removed.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (!window_alive(m_hwnd) || !m_hwnd->proc) return false;
    unsigned msg = 0;
    QPoint at;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers mods;
    int delta = 0;
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        // A double click is offered as a plain button press.
        const bool down = e->type() != QEvent::MouseButtonRelease;
        if (e->type() == QEvent::MouseMove) msg = WM_MOUSEMOVE;
        else if (m->button() == Qt::RightButton) msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        else if (m->button() == Qt::MiddleButton) msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        else msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        QPoint p = m->position().toPoint();
        auto* w = qobject_cast<QWidget*>(watched);
        // The event may come from a viewport inside the control, whose coordinates start
        // elsewhere; mapTo shifts them to the control's origin.
        at = w && w != m_control ? w->mapTo(m_control, p) : p;
        buttons = m->buttons();
        mods = m->modifiers();
        break;
      }
      case QEvent::Wheel: {
        auto* wh = static_cast<QWheelEvent*>(e);
        msg = WM_MOUSEWHEEL;
        at = wh->globalPosition().toPoint();
        buttons = wh->buttons();
        mods = wh->modifiers();
        delta = wh->angleDelta().y();
        break;
      }
      default: return false;
    }
    const int before = g_builtin_mouse;
    const unsigned flags = mouse_flags(buttons, mods);
    const WParam wp = msg == WM_MOUSEWHEEL ? make_wparam(static_cast<int>(flags), delta) : static_cast<WParam>(flags);
    call_proc(m_hwnd, msg, wp, make_lparam(at.x(), at.y()));
    // With the count at 7 before the call, a procedure that passes the message to the built-in one
    // leaves 8, so the event goes on to the control. If it is still 7 the procedure kept the
    // message and the event stops here. It also stops when the window has died, since the control
    // is then on its way out.
    return !window_alive(m_hwnd) || g_builtin_mouse == before;
  }

 private:
  Hwnd m_hwnd;
  QWidget* m_control;
};

void offer_mouse_to(Hwnd w) {
  static const QString kName = QStringLiteral("quorvale_mouse_offer");
  // The named child marks a control that already has its filter; a second one would offer each
  // mouse message twice. Being a child, the filter is deleted with the control.
  if (!w->widget || w->widget->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)) return;
  auto* offer = new MouseOffer(w, w->widget);
  offer->setObjectName(kName);
  // Moves without a button held reach a widget only while it tracks the mouse.
  w->widget->setMouseTracking(true);
  w->widget->installEventFilter(offer);
  // Scrolling controls take their mouse in a viewport, which may sit inside a holder.
  auto watch_area = [offer](QAbstractScrollArea* area) {
    area->setMouseTracking(true);
    area->viewport()->setMouseTracking(true);
    area->viewport()->installEventFilter(offer);
  };
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w->widget)) watch_area(area);
  for (QAbstractScrollArea* area : w->widget->findChildren<QAbstractScrollArea*>()) {
    area->installEventFilter(offer);
    watch_area(area);
  }
}

}  // namespace

// Returns the procedure that was in effect, for the new one to chain to through call_window_proc.
// Null means nothing was changed: the window is dead, proc is null, or the window is a dialog.
WndProc set_window_proc(Hwnd w, WndProc proc) {
  if (!window_alive(w) || !proc || w->dlg_proc || w->is_dialog) return nullptr;
  // A control without a procedure still yields a callable one. Setting P on a fresh control
  // returns builtin_control_proc, and passing that back later restores the control's unsubclassed
  // state.
  WndProc previous = w->proc ? w->proc : (w->is_control ? builtin_control_proc : default_window_proc);
  // Handing a control its own behaviour back removes the subclass.
  w->proc = (w->is_control && proc == builtin_control_proc) ? nullptr : proc;
  if (w->is_control && w->proc) offer_mouse_to(w);
  return previous;
}

LResult call_window_proc(WndProc previous, Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (!window_alive(w)) return 0;
  if (!previous) return default_window_proc(w, msg, wp, lp);
  return previous(w, msg, wp, lp);
}

// Picks the background in order of preference: a live brush answered by the dialog procedure, then
// the window's own brush, then light grey for dialogs. Null means there is nothing to fill with or
// the window died while its procedure was asked.
Hgdi erase_brush(Hwnd w, WParam dc) {
  Hgdi brush = live_gdi(w->background, GdiObject::Brush);
  if (w->is_dialog && w->dlg_proc) {
    // A dialog asks its procedure for the background first.
    // Only a live brush counts; a procedure may answer 1 for every message.
    Hgdi answer = live_gdi(reinterpret_cast<Hgdi>(w->dlg_proc(w, WM_CTLCOLORDLG, dc, reinterpret_cast<LParam>(w))),
                           GdiObject::Brush);
    if (answer) brush = answer;
  }
  if (!window_alive(w)) return nullptr;
  if (!brush && w->is_dialog) brush = stock_object(LTGRAY_BRUSH);
  return brush;
}

LResult default_window_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (!window_alive(w)) return 0;
  switch (msg) {
    case WM_CLOSE:
      destroy_window(w);
      return 0;
    case WM_PAINT: {
      PaintStruct ps;
      begin_paint(w, ps);
      end_paint(w, ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      Hdc dc = reinterpret_cast<Hdc>(wp);
      Hgdi brush = erase_brush(w, wp);
      // erase_brush may have run the dialog procedure, which can destroy the window, so it is
      // checked again before client_rect and fill_rect.
      if (!window_alive(w)) return 1;
      if (dc && brush) fill_rect(dc, client_rect(w), brush);
      return 1;
    }
    case WM_DROPFILES:
      drag_finish(reinterpret_cast<Hdrop>(wp));
      return 0;
    default: return 0;
  }
}

// May be called repeatedly; once an application object exists it returns at once. Functions that
// need Qt before a window exists call it first.
void init_window_system() {
  if (QApplication::instance()) return;
  // QApplication keeps references to argc and argv for its whole life, so these must be static and
  // not locals.
  static int argc = 1;
  static char name[] = "Quorvale";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  // Otherwise Qt would end its event loop when the last visible window closes, though the program
  // may still want to open another.
  QApplication::setQuitOnLastWindowClosed(false);
  install_key_filter();
  install_message_box();
}

// One readable picture is enough; an empty or unloadable path is skipped. With neither, the
// current icon is kept and the result is false.
bool set_program_icon(const std::string& large_path, const std::string& small_path) {
  init_window_system();
  QIcon icon;
  for (const std::string& path : {small_path, large_path}) {
    QPixmap picture;
    if (!path.empty() && picture.load(QString::fromStdString(path))) icon.addPixmap(picture);
  }
  if (icon.isNull()) return false;
  QApplication::setWindowIcon(icon);
  return true;
}

// The first registration of a name wins: a later one that differs only in case, such as "Main"
// after "MAIN", is refused and changes nothing.
bool register_window_class(const WindowClass& wc) {
  if (wc.name.empty()) return false;
  auto key = lower(wc.name);
  if (classes().count(key)) return false;
  classes()[key] = wc;
  return true;
}

void set_class_background(const std::string& class_name, Hgdi brush) {
  auto it = classes().find(lower(class_name));
  if (it != classes().end()) it->second.background = brush;
  else {
    // A name not yet registered, such as that of a built-in control, gets an entry holding just
    // the brush. It has no procedure, so create_window still builds a child of that class through
    // create_control.
    WindowClass wc;
    wc.name = class_name;
    wc.background = brush;
    classes()[lower(class_name)] = wc;
  }
}

Hgdi class_background(const std::string& class_name) {
  auto it = classes().find(lower(class_name));
  return it == classes().end() ? nullptr : it->second.background;
}

// Makes the Qt side of a window: a frame and client for top-level windows, the
// client alone for children. Used by create_window and by dialogs.
Hwnd make_window_object(const std::string& class_name, const std::string& title, unsigned style, Hwnd parent,
                        int id, WndProc proc, DlgProc dlg_proc) {
  init_window_system();
  auto* h = new WindowObject;
  h->class_name = class_name;
  h->style = style;
  h->id = id;
  h->proc = proc;
  h->dlg_proc = dlg_proc;
  // With WS_CHILD but no live parent the window is built as a top-level one; create_window refuses
  // that case beforehand.
  bool child = (style & WS_CHILD) && parent && window_alive(parent);
  if (child) {
    h->parent = parent;
    QWidget* parent_widget = parent->widget;
    // A built-in control is tried only when no procedure was given. If none is made for the class,
    // a plain ProcWidget takes its place and is_control stays false.
    QWidget* control = dlg_proc || proc ? nullptr : create_control(h, class_name, title, style, parent_widget);
    if (control) {
      h->is_control = true;
      h->frame = control;
      h->widget = control;
    } else {
      auto* pw = new ProcWidget(h, parent_widget);
      h->frame = pw;
      h->widget = pw;
    }
  } else {
    h->owner = parent && window_alive(parent) ? parent : nullptr;
    auto* frame = new FrameWidget(h);
    if (h->owner && h->owner->frame) {
      // The Qt::Window flag keeps the frame a separate top-level window; without it, setParent
      // would embed the frame inside its owner.
      frame->setParent(h->owner->frame->window(), Qt::Window | Qt::Dialog);
    }
    auto* pw = new ProcWidget(h, frame);
    static_cast<QVBoxLayout*>(frame->layout())->addWidget(pw, 1);
    frame->setWindowTitle(QString::fromStdString(title));
    h->frame = frame;
    h->widget = pw;
    h->borders = guessed_frame_borders();
  }
  // Until this insertion window_alive is false for h, so events that Qt raises while the widgets
  // are being built reach no procedure.
  live_windows().insert(h);
  register_widget(h->frame, h);
  if (h->widget != h->frame) register_widget(h->widget, h);
  return h;
}

// A drop-down combo box is given the height of its open list; the closed box
// keeps the height of one line.
static int shown_height(Hwnd w, int height) {
  // With a one-line height of 24, a requested 200 becomes 24 while a requested 18 stays 18.
  if (w->class_name == WC_COMBOBOX && (w->style & 0x3) != CBS_SIMPLE)
    return std::min(height, w->frame->sizeHint().height());
  return height;
}

// Builds the window, places it, sends WM_CREATE and only then shows it, so the procedure can set
// up its state before it is visible. Returns null for a child without a live parent, a class with
// neither a procedure nor a control, a refused WM_CREATE, or a window destroyed during creation.
Hwnd create_window(const std::string& class_name, const std::string& title, unsigned style, int x, int y, int w,
                   int hgt, Hwnd parent, int id, void* create_param) {
  init_window_system();
  WndProc proc = nullptr;
  Hgdi background = nullptr;
  int cursor = IDC_ARROW;
  unsigned class_style = 0;
  auto it = classes().find(lower(class_name));
  if (it != classes().end()) {
    proc = it->second.proc;
    class_style = it->second.style;
    background = it->second.background;
    cursor = it->second.cursor ? it->second.cursor : IDC_ARROW;
  }
  bool child = style & WS_CHILD;
  if (child && !window_alive(parent)) return nullptr;
  if (!proc && !child) return nullptr;
  Hwnd h = make_window_object(class_name, title, style, parent, id, proc, nullptr);
  // Only after create_control has been tried is it known that the class names no control, so the
  // half-made window is taken down here.
  if (!h->is_control && !proc) {
    destroy_window(h);
    return nullptr;
  }
  h->background = background;
  h->cursor = cursor;
  h->class_style = class_style;
  if (x == CW_USEDEFAULT) x = 0;
  if (y == CW_USEDEFAULT) y = 0;
  if (w == CW_USEDEFAULT) w = 600;
  if (hgt == CW_USEDEFAULT) hgt = 400;
  if (h->frame->isWindow()) place_frame(h, {x, y, x + std::max(w, 0), y + std::max(hgt, 0)});
  else h->frame->setGeometry(x, y, std::max(w, 0), std::max(shown_height(h, hgt), 0));
  if (h->is_control) set_window_text(h, title);
  if (!h->is_control) {
    // This record lives on the stack, so a procedure may use the pointer in lparam only while it
    // handles WM_CREATE.
    CreateStruct cs{create_param, parent, id, x, y, w, hgt, style, title.c_str(), class_name.c_str()};
    if (call_proc(h, WM_CREATE, 0, reinterpret_cast<LParam>(&cs)) == -1) {
      destroy_window(h);
      return nullptr;
    }
  }
  if (!window_alive(h)) return nullptr;
  if (style & WS_DISABLED) h->frame->setEnabled(false);
  if (style & WS_VISIBLE) show_window(h, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
  else if (child) h->frame->hide();
  if (h->is_control) apply_control_colors(h);
  return h;
}

// WM_DESTROY goes out while the window, its children and its widgets still exist, so the procedure
// can still read from them. Destroying a dead window does nothing, which makes nested or repeated
// calls harmless.
void destroy_window(Hwnd w) {
  if (!window_alive(w)) return;
  // Children first see WM_DESTROY after their parent, as the original did.
  call_proc(w, WM_DESTROY, 0, 0);
  if (!window_alive(w)) return;
  // This must come before alive is cleared, because child_windows returns an empty list for a dead
  // window.
  for (Hwnd c : child_windows(w)) destroy_window(c);
  // Owned top-level windows go with their owner.
  std::vector<Hwnd> owned;
  // Collected first and destroyed afterwards: each destroy_window erases from the live set, which
  // would upset an iteration over it.
  for (Hwnd o : live_windows())
    if (o->owner == w) owned.push_back(o);
  for (Hwnd o : owned) destroy_window(o);
  w->alive = false;
  if (g_capture == w) g_capture = nullptr;
  kill_window_timers(w);
  live_windows().erase(w);
  purge_window_messages(w);
  QWidget* frame = w->frame;
  if (frame) {
    unregister_widget(frame);
    if (w->widget) unregister_widget(w->widget);
    frame->hide();
    // The call may come from inside an event handler of this very widget, so the deletion waits
    // until control is back in the event loop.
    frame->deleteLater();
  }
  // The object itself stays until the widgets are gone; queued messages find it dead.
  QObject::connect(frame ? static_cast<QObject*>(frame) : static_cast<QObject*>(qApp), &QObject::destroyed,
                   [w]() { delete w; });
}

std::string window_class_name(Hwnd w) { return window_alive(w) ? w->class_name : std::string(); }
// A child answers with its parent, a top-level window with its owner, or null if it has none.
Hwnd parent_window(Hwnd w) { return window_alive(w) ? (w->parent ? w->parent : w->owner) : nullptr; }
int control_id(Hwnd w) { return window_alive(w) ? w->id : 0; }
unsigned window_style(Hwnd w) { return window_alive(w) ? w->style : 0; }

// Lists direct children only. Qt helper widgets without a handle are skipped, and owned top-level
// windows do not appear because they hang from the owner's frame and not from its client. The
// result is a copy, so callers may destroy windows while going through it.
std::vector<Hwnd> child_windows(Hwnd w) {
  std::vector<Hwnd> out;
  if (!window_alive(w) || !w->widget) return out;
  for (QObject* o : w->widget->children()) {
    auto* qw = qobject_cast<QWidget*>(o);
    if (!qw) continue;
    auto it = widget_map().find(qw);
    if (it != widget_map().end() && it->second != w && window_alive(it->second)) out.push_back(it->second);
  }
  return out;
}

// Looks at direct children only; where ids repeat, the first in child order is returned.
Hwnd dialog_item(Hwnd dialog, int id) {
  for (Hwnd c : child_windows(dialog))
    if (c->id == id) return c;
  return nullptr;
}

bool set_dialog_item_text(Hwnd dialog, int id, const std::string& text) {
  Hwnd c = dialog_item(dialog, id);
  if (!c) return false;
  set_window_text(c, text);
  return true;
}
std::string dialog_item_text(Hwnd dialog, int id) { return window_text(dialog_item(dialog, id)); }
void set_dialog_item_int(Hwnd dialog, int id, int value) { set_dialog_item_text(dialog, id, std::to_string(value)); }
// Reads a leading decimal number and ignores what follows: "12abc" gives 12 with ok true, "abc"
// gives 0 with ok false. The flag is what tells a typed 0 from text that is no number.
int dialog_item_int(Hwnd dialog, int id, bool* ok) {
  std::string t = dialog_item_text(dialog, id);
  char* end = nullptr;
  long v = std::strtol(t.c_str(), &end, 10);
  bool good = !t.empty() && end && end != t.c_str();
  if (ok) *ok = good;
  return good ? static_cast<int>(v) : 0;
}

// The message follows the change, so a procedure handling WM_SHOWWINDOW finds the frame already
// shown or hidden.
void show_window(Hwnd w, int how) {
  if (!window_alive(w) || !w->frame) return;
  QWidget* f = w->frame;
  switch (how) {
    case SW_HIDE: f->hide(); call_proc(w, WM_SHOWWINDOW, 0, 0); return;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: f->showMinimized(); break;
    case SW_SHOWMAXIMIZED: f->showMaximized(); break;
    case SW_RESTORE: f->showNormal(); break;
    default: f->show(); break;
  }
  w->style |= WS_VISIBLE;
  call_proc(w, WM_SHOWWINDOW, 1, 0);
}
// Qt also answers false while an ancestor is hidden; in the same way is_enabled is false while an
// ancestor is disabled.
bool is_visible(Hwnd w) { return window_alive(w) && w->frame && w->frame->isVisible(); }
void enable_window(Hwnd w, bool on) {
  if (!window_alive(w) || !w->frame) return;
  w->frame->setEnabled(on);
  call_proc(w, WM_ENABLE, on ? 1 : 0, 0);
}
bool is_enabled(Hwnd w) { return window_alive(w) && w->frame && w->frame->isEnabled(); }

// Negative sizes count as 0. A top-level window is placed by its edges, so x 10 and width 200 give
// a right edge of 210; a child is placed relative to its parent's client.
void move_window(Hwnd w, int x, int y, int width, int height, bool repaint) {
  if (!window_alive(w) || !w->frame) return;
  // setGeometry keeps the stacking order of siblings.
  if (w->frame->isWindow()) place_frame(w, {x, y, x + std::max(width, 0), y + std::max(height, 0)});
  else w->frame->setGeometry(x, y, std::max(width, 0), std::max(shown_height(w, height), 0));
  if (w->is_dialog) keep_dialog_on_screen(w);
  if (repaint) invalidate(w);
}

// Screen coordinates for top-level windows and children alike, with right and bottom just past the
// last pixel. A dead window gives an empty rectangle.
Rect window_rect(Hwnd w) {
  if (!window_alive(w) || !w->frame) return {};
  if (w->frame->isWindow()) return top_level_rect(w);
  QPoint tl = w->frame->mapToGlobal(QPoint(0, 0));
  return {tl.x(), tl.y(), tl.x() + w->frame->width(), tl.y() + w->frame->height()};
}
Rect client_rect(Hwnd w) {
  if (!window_alive(w) || !w->widget) return {};
  return {0, 0, w->widget->width(), w->widget->height()};
}
Point client_to_screen(Hwnd w, Point p) {
  if (!window_alive(w) || !w->widget) return p;
  QPoint g = w->widget->mapToGlobal(QPoint(p.x, p.y));
  return {g.x(), g.y()};
}
Point screen_to_client(Hwnd w, Point p) {
  if (!window_alive(w) || !w->widget) return p;
  QPoint c = w->widget->mapFromGlobal(QPoint(p.x, p.y));
  return {c.x(), c.y()};
}
// Falls back to 800 by 600 when Qt reports no screen, so callers always get a size they can lay
// out against.
Size screen_size() {
  init_window_system();
  QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return {800, 600};
  return {s->geometry().width(), s->geometry().height()};
}

Rect work_area(Point at) {
  init_window_system();
  QScreen* s = QGuiApplication::screenAt(QPoint(at.x, at.y));
  if (!s) s = QGuiApplication::primaryScreen();
  if (!s) return {0, 0, 800, 600};
  const QRect a = s->availableGeometry();
  // Adding the width gives the edge past the last pixel; QRect::right() would be one less.
  return {a.x(), a.y(), a.x() + a.width(), a.y() + a.height()};
}

WindowPlacement window_placement(Hwnd w) {
  WindowPlacement p;
  if (!window_alive(w) || !w->frame) return p;
  QWidget* f = w->frame;
  p.show = f->isMinimized() ? SW_SHOWMINIMIZED : f->isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  if (!f->isWindow()) {
    p.normal = window_rect(w);
    return p;
  }
  // The frame it is restored to, with the borders of its normal state.
  const bool away = f->normalGeometry().isValid() && (f->isMinimized() || f->isMaximized());
  const QRect g = away ? f->normalGeometry() : f->geometry();
  const QMargins m = away ? w->borders : frame_borders(w);
  // Qt's geometry excludes the borders, so they are added outside it. A client area at 100,100 of
  // 300 by 200 with margins of 4, and 30 at the top, gives {96, 70, 404, 304}.
  p.normal = {g.x() - m.left(), g.y() - m.top(), g.x() + g.width() + m.right(), g.y() + g.height() + m.bottom()};
  return p;
}
void set_window_placement(Hwnd w, const WindowPlacement& p) {
  if (!window_alive(w) || !w->frame) return;
  // The rectangle is applied before the show state, so that a maximised or minimised window has
  // its normal place set first.
  if (w->frame->isWindow()) place_frame(w, p.normal);
  else w->frame->setGeometry(p.normal.left, p.normal.top, p.normal.width(), p.normal.height());
  show_window(w, p.show);
}
bool is_minimized(Hwnd w) { return window_alive(w) && w->frame && w->frame->isMinimized(); }
bool is_maximized(Hwnd w) { return window_alive(w) && w->frame && w->frame->isMaximized(); }

void invalidate(Hwnd w, const Rect* area, bool erase) {
  if (!window_alive(w) || !w->widget) return;
  // Controls take their colours from the parent's answer each time they are redrawn.
  if (w->is_control) apply_control_colors(w);
  else if (w->is_dialog)
    for (Hwnd c : child_windows(w)) apply_control_colors(c);
  w->invalid = true;
  // An erase asked for earlier is not lost when a later call passes false.
  w->erase = w->erase || erase;
  // The area limits only what Qt repaints; invalid applies to the window as a whole. update()
  // merely queues the paint, and update_window forces it.
  if (area) w->widget->update(area->left, area->top, area->width(), area->height());
  else w->widget->update();
  // A list's items live in its viewport, which the widget's own update leaves alone.
  if (auto* list = qobject_cast<QAbstractScrollArea*>(w->widget.data())) list->viewport()->update();
}
void update_window(Hwnd w) {
  if (!window_alive(w) || !w->widget) return;
  // repaint() runs paintEvent before returning, so a visible window has handled its WM_PAINT when
  // this call ends.
  if (w->invalid) w->widget->repaint();
}

void set_window_user_data(Hwnd w, LParam v) {
  if (window_alive(w)) w->user_data = v;
}
LParam window_user_data(Hwnd w) { return window_alive(w) ? w->user_data : 0; }

void set_focus(Hwnd w) {
  if (!window_alive(w) || !w->widget) return;
  w->widget->setFocus(Qt::OtherFocusReason);
  if (!w->widget->hasFocus()) {
    // Offscreen windows are not active; take the focus anyway.
    QWidget* top = w->widget->window();
    top->activateWindow();
    w->widget->setFocus(Qt::OtherFocusReason);
  }
}
Hwnd focus_window() { return window_of(QApplication::focusWidget()); }
Hwnd active_window() { return window_of(QApplication::activeWindow()); }

Hwnd set_capture(Hwnd w) {
  Hwnd old = g_capture;
  // A null or dead window clears the stored capture; the previous holder is returned in either
  // case.
  g_capture = window_alive(w) ? w : nullptr;
  if (g_capture && g_capture->widget) g_capture->widget->grabMouse();
  return old;
}
void release_capture() {
  if (window_alive(g_capture) && g_capture->widget) g_capture->widget->releaseMouse();
  g_capture = nullptr;
}
Hwnd capture_window() { return window_alive(g_capture) ? g_capture : nullptr; }

void set_cursor(Hwnd w, int cursor) {
  if (!window_alive(w) || !w->widget) return;
  // Remembered so that enterEvent can set the shape again when the pointer returns.
  w->cursor = cursor;
  w->widget->setCursor(g_cursor_count < 0 ? Qt::BlankCursor : qt_cursor(cursor));
}
int window_cursor(Hwnd w) { return window_alive(w) ? w->cursor : 0; }
// Calls are counted, so each hide needs its own show. From 0, two hides give -2 and the first show
// gives -1 with the cursor still hidden; the second brings 0 and shows it.
int show_cursor(bool show) {
  init_window_system();
  int before = g_cursor_count;
  g_cursor_count += show ? 1 : -1;
  // Qt stacks override cursors, so one is pushed only when the count drops below zero and popped
  // only when it comes back.
  if (before >= 0 && g_cursor_count < 0) QGuiApplication::setOverrideCursor(Qt::BlankCursor);
  if (before < 0 && g_cursor_count >= 0) QGuiApplication::restoreOverrideCursor();
  return g_cursor_count;
}

void drag_accept_files(Hwnd w, bool accept) {
  if (!window_alive(w)) return;
  w->accept_files = accept;
  if (w->widget) w->widget->setAcceptDrops(accept);
}
std::vector<std::string> drop_files(Hdrop drop) { return drop ? drop->files : std::vector<std::string>{}; }
void drag_finish(Hdrop drop) { delete drop; }

ColorRef window_pixel(Hwnd w, int x, int y) {
  if (!window_alive(w) || !w->widget) return CLR_INVALID;
  // grab() renders the widget through its paint event, so a pending WM_PAINT runs before the pixel
  // is read. The whole widget is rendered for one pixel; window_pixels renders once for many.
  QImage img = w->widget->grab().toImage();
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return CLR_INVALID;
  return from_qrgb(img.pixel(x, y));
}

// Row by row from the top left, with CLR_INVALID for points outside the window so that the
// positions stay regular: for an area 10 wide starting at 0,0, point (3, 2) is entry 23.
std::vector<ColorRef> window_pixels(Hwnd w, const Rect& area) {
  std::vector<ColorRef> out;
  if (!window_alive(w) || !w->widget) return out;
  const QImage img = w->widget->grab().toImage();
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      out.push_back(x < 0 || y < 0 || x >= img.width() || y >= img.height() ? CLR_INVALID
                                                                            : from_qrgb(img.pixel(x, y)));
  return out;
}

Size window_text_size(Hwnd w, const std::string& text, int wrap_width) {
  if (!window_alive(w) || !w->widget) return {};
  QFontMetrics fm(w->widget->font());
  QString s = QString::fromLatin1(text.c_str());
  // Carriage returns are dropped so that "\r\n" counts as a single line break.
  s.remove(QChar('\r'));
  // The oversized rectangle leaves the height open. A wrap_width of 0 or less leaves the width
  // open too, so lines break only where the text has line breaks.
  QRect r = wrap_width > 0 ? fm.boundingRect(QRect(0, 0, wrap_width, 1000000), Qt::AlignLeft | Qt::TextWordWrap, s)
                           : fm.boundingRect(QRect(0, 0, 1000000, 1000000), Qt::AlignLeft, s);
  return {r.width(), r.height()};
}

bool save_window_png(Hwnd w, const std::string& path) {
  if (!window_alive(w) || !w->frame) return false;
  // Takes the frame and not the client, so the menu bar is in the picture; borders drawn by the
  // window manager are not.
  QPixmap pm = w->frame->grab();
  return pm.save(QString::fromStdString(path), "PNG");
}

bool save_screen_png(const std::string& path) {
  init_window_system();
  QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return false;
  QPixmap pm = s->grabWindow(0);
  // A platform that does not allow screen capture may hand back a null pixmap, which is reported
  // as failure.
  return !pm.isNull() && pm.save(QString::fromStdString(path), "PNG");
}

// Synthetic drops for tests and for the layer's own use.
void deliver_drop(Hwnd w, const std::vector<std::string>& files) {
  // Follows the same rule as a real drop: a window that has not called drag_accept_files gets
  // nothing, and no record is allocated for it.
  if (!window_alive(w) || !w->accept_files) return;
  auto* drop = new DropObject{files};
  post_message(w, WM_DROPFILES, reinterpret_cast<WParam>(drop), 0);
}

}  // namespace plat
