/*
 * Builds Qt mouse, wheel and key events from plain arguments and sends them with
 * QApplication::sendEvent, which returns only after the receiver has handled them. Mouse calls
 * find the innermost widget of w under the point through target_at; key calls go through
 * key_event, which prefers the focused widget if it lies inside w. Typing works out a key and
 * shift state for each character, with key_text as the reference for punctuation. Dropped files go
 * straight to deliver_drop.
 */
#include "platform/gui/synthetic_input.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "platform/gui/internal.h"
#include "platform/gui/keyboard.h"

namespace plat {

void deliver_drop(Hwnd w, const std::vector<std::string>& files);  // window.cpp
bool is_keypad_vk(unsigned vk);                                     // keyboard.cpp

namespace {

Qt::MouseButton qt_button(MouseButton b) {
  return b == MouseButton::Right ? Qt::RightButton : b == MouseButton::Middle ? Qt::MiddleButton : Qt::LeftButton;
}

// The innermost widget under the point (a control's viewport, a button's arrow).
QWidget* target_at(Hwnd w, Point p, QPoint& local) {
  QWidget* base = w->widget;
  // Both coordinates must be negative to mean the centre; {-1, 5} is taken as it stands. Where
  // childAt finds nothing, the event goes to base.
  QPoint at = p.x < 0 && p.y < 0 ? base->rect().center() : QPoint(p.x, p.y);
  QWidget* child = base->childAt(at);
  // A child that belongs to another Hwnd is passed over, so the event stays with the window the
  // caller named.
  QWidget* t = child && window_of(child) == w ? child : base;
  local = t->mapFrom(base, at);
  return t;
}

// held is the button state after the event, as Qt reports it: a press includes its own button, a
// release no longer does.
void mouse_event(Hwnd w, Point p, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
  if (!window_alive(w) || !w->widget) return;
  QPoint local;
  QWidget* t = target_at(w, p, local);
  QPoint global = t->mapToGlobal(local);
  QMouseEvent e(type, QPointF(local), QPointF(global), button, held, QApplication::keyboardModifiers());
  QApplication::sendEvent(t, &e);
}

Qt::KeyboardModifiers qt_mods(unsigned m) {
  Qt::KeyboardModifiers q;
  if (m & MOD_SHIFT) q |= Qt::ShiftModifier;
  if (m & MOD_CTRL) q |= Qt::ControlModifier;
  if (m & MOD_ALT) q |= Qt::AltModifier;
  return q;
}

// The text a key press carries, empty for keys that type nothing and for Ctrl or Alt combinations.
// Digits ignore Shift here, so simulate_typing passes the marks above them as explicit text.
QString key_text(unsigned vk, unsigned mods) {
  if (mods & (MOD_CTRL | MOD_ALT)) return {};
  bool shift = mods & MOD_SHIFT;
  if (vk >= 'A' && vk <= 'Z') return QString(QChar(shift ? vk : vk - 'A' + 'a'));
  if (vk >= '0' && vk <= '9') return QString(QChar(vk));
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return QString(QChar('0' + (vk - VK_NUMPAD0)));
  switch (vk) {
    case VK_SPACE: return " ";
    case VK_RETURN: return "\r";
    case VK_BACK: return "\b";
    case VK_TAB: return "\t";
    case VK_ESCAPE: return QString(QChar(27));
    case VK_MULTIPLY: return "*";
    case VK_ADD: return "+";
    case VK_SUBTRACT: return "-";
    case VK_DECIMAL: return ".";
    case VK_DIVIDE: return "/";
    case VK_NUMPAD_EQUAL: return "=";
    case VK_OEM_1: return shift ? ":" : ";";
    case VK_OEM_PLUS: return shift ? "+" : "=";
    case VK_OEM_COMMA: return shift ? "<" : ",";
    case VK_OEM_MINUS: return shift ? "_" : "-";
    case VK_OEM_PERIOD: return shift ? ">" : ".";
    case VK_OEM_2: return shift ? "?" : "/";
    case VK_OEM_3: return shift ? "~" : "`";
    case VK_OEM_4: return shift ? "{" : "[";
    case VK_OEM_5: return shift ? "|" : "\\";
    case VK_OEM_6: return shift ? "}" : "]";
    case VK_OEM_7: return shift ? "\"" : "'";
    default: return {};
  }
}

void key_event(Hwnd w, unsigned vk, unsigned mods, bool down, bool repeat, const QString* text = nullptr) {
  if (!window_alive(w) || !w->widget) return;
  int key = qt_key_from_vk(vk);
  // VK_CANCEL is sent as Ctrl+Pause. The added MOD_CTRL also makes key_text return no text for it.
  if (vk == VK_CANCEL) {
    key = Qt::Key_Pause;
    mods |= MOD_CTRL;
  }
  if (!key) return;
  Qt::KeyboardModifiers q = qt_mods(mods);
  if (is_keypad_vk(vk)) q |= Qt::KeypadModifier;
  QWidget* target = w->widget;
  // Climbs from the focused window through its parents. If w is among them the focused widget gets
  // the key; with the focus elsewhere, or nowhere, w's own widget does.
  if (QWidget* fw = QApplication::focusWidget(); fw && window_of(fw)) {
    for (Hwnd h = window_of(fw); h; h = h->parent)
      if (h == w) {
        target = fw;
        break;
      }
  }
  QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, key, q, text ? *text : key_text(vk, mods), repeat);
  QApplication::sendEvent(target, &e);
}

}  // namespace

void simulate_mouse_down(Hwnd w, Point p, MouseButton b) {
  mouse_event(w, p, QEvent::MouseButtonPress, qt_button(b), qt_button(b));
}
void simulate_mouse_up(Hwnd w, Point p, MouseButton b) {
  mouse_event(w, p, QEvent::MouseButtonRelease, qt_button(b), Qt::NoButton);
}
void simulate_click(Hwnd w, Point p, MouseButton b) {
  simulate_mouse_down(w, p, b);
  simulate_mouse_up(w, p, b);
}
// Sends press, release, double-click, release: the second press arrives as MouseButtonDblClick,
// the order Qt uses for a real double click.
void simulate_double_click(Hwnd w, Point p) {
  simulate_click(w, p);
  mouse_event(w, p, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
  simulate_mouse_up(w, p, MouseButton::Left);
}
void simulate_mouse_move(Hwnd w, Point p) { mouse_event(w, p, QEvent::MouseMove, Qt::NoButton, Qt::NoButton); }
void simulate_drag(Hwnd w, Point from, Point to) {
  if (!window_alive(w) || !w->widget) return;
  QPoint local;
  // The whole drag goes to the widget under the starting point, as a grab would.
  QWidget* t = target_at(w, from, local);
  // The offset from w's coordinates to t's, kept for the whole drag. With t at (30, 10) in w, a
  // start of (50, 40) is (20, 30) in t and base is (-30, -10), so a later (100, 90) becomes (70,
  // 80), even if that lies outside t.
  QPoint base = local - QPoint(from.x, from.y);
  auto send = [&](QEvent::Type type, Point p, Qt::MouseButton b, Qt::MouseButtons held) {
    QPoint l = base + QPoint(p.x, p.y);
    QMouseEvent e(type, QPointF(l), QPointF(t->mapToGlobal(l)), b, held, QApplication::keyboardModifiers());
    QApplication::sendEvent(t, &e);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  constexpr int kSteps = 8;
  for (int i = 1; i <= kSteps; ++i) {
    // Multiplying before dividing keeps the rounding from adding up: from 0 to 100 the steps are
    // 12, 25, 37 and so on, and the eighth lands exactly on to.
    Point p{from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps};
    send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
  }
  send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void simulate_wheel(Hwnd w, Point p, int steps) {
  if (!window_alive(w) || !w->widget) return;
  QPoint local;
  QWidget* t = target_at(w, p, local);
  // Qt counts 120 units of angle for one notch of a wheel, so -2 steps give a delta of -240.
  QWheelEvent e(QPointF(local), QPointF(t->mapToGlobal(local)), QPoint(), QPoint(0, steps * 120), Qt::NoButton,
                QApplication::keyboardModifiers(), Qt::NoScrollPhase, false);
  QApplication::sendEvent(t, &e);
}

void simulate_key_down(Hwnd w, unsigned vk, unsigned mods, bool repeat) { key_event(w, vk, mods, true, repeat); }
void simulate_key_up(Hwnd w, unsigned vk, unsigned mods) { key_event(w, vk, mods, false, false); }
void simulate_key(Hwnd w, unsigned vk, unsigned mods) {
  simulate_key_down(w, vk, mods);
  simulate_key_up(w, vk, mods);
}
void simulate_typing(Hwnd w, const std::string& text) {
  // The punctuation keys of a US keyboard, and the marks over its digits: every
  // printable character is typed by the key and shift a person would press.
  static const unsigned kPunctuation[] = {VK_OEM_1, VK_OEM_PLUS, VK_OEM_COMMA, VK_OEM_MINUS,
                                          VK_OEM_PERIOD, VK_OEM_2, VK_OEM_3, VK_OEM_4,
                                          VK_OEM_5, VK_OEM_6, VK_OEM_7};
  // The position of a mark is the digit it sits on: '!' is at 1 and is typed as Shift+1, ')' is at
  // 0 and is typed as Shift+0.
  static const std::string kOverDigits = ")!@#$%^&*(";
  for (char c : text) {
    // The character functions need a value in unsigned char range; a plain char above 127 may be
    // negative.
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      simulate_key(w, static_cast<unsigned>(std::toupper(u)), std::isupper(u) ? unsigned{MOD_SHIFT} : 0u);
    } else if (std::isdigit(u)) {
      simulate_key(w, u);
    } else if (c == ' ') {
      simulate_key(w, VK_SPACE);
    } else if (const std::size_t digit = kOverDigits.find(c); digit != std::string::npos) {
      const QString mark(QChar::fromLatin1(c));
      key_event(w, '0' + static_cast<unsigned>(digit), MOD_SHIFT, true, false, &mark);
      key_event(w, '0' + static_cast<unsigned>(digit), MOD_SHIFT, false, false, &mark);
    } else {
      const QString wanted(QChar::fromLatin1(c));
      // The lambda lets return leave both loops at the first match: '+' is found as VK_OEM_PLUS
      // with Shift. A character that no key yields, such as a newline, sends nothing.
      [&] {
        for (unsigned vk : kPunctuation)
          for (unsigned mods : {0u, unsigned{MOD_SHIFT}})
            if (key_text(vk, mods) == wanted) return simulate_key(w, vk, mods);
      }();
    }
  }
}
void simulate_drop(Hwnd w, const std::vector<std::string>& files) { deliver_drop(w, files); }
void simulate_key_text(Hwnd w, unsigned vk, const std::string& utf8_text) {
  // Reading through c_str() ends the text at its first zero byte. The press and the release both
  // carry it.
  QString text = QString::fromUtf8(utf8_text.c_str());
  key_event(w, vk, 0, true, false, &text);
  key_event(w, vk, 0, false, false, &text);
}

}  // namespace plat
