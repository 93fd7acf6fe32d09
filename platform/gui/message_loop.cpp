#include "platform/gui/message_loop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <array>
#include <deque>
#include <map>
#include <mutex>

#include "platform/gui/internal.h"
#include "platform/gui/keyboard.h"
#include "platform/gui/window.h"

namespace plat {
namespace {

std::mutex g_queue_mutex;
std::deque<Msg> g_queue;

// Where the innermost get_message waits: a wake-up seen at the same dispatch
// depth is left to it; one seen deeper (a native nested loop such as a message
// box or a popup menu) delivers the posted messages itself.
bool g_waiting = false;
int g_waiting_depth = -1;

constexpr QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 17);

class Waker : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != kWakeEvent) return QObject::event(e);
    if (g_waiting && g_waiting_depth == dispatch_depth()) return true;
    Msg m;
    while (peek_message(m)) {
      if (m.message == WM_QUIT) {
        // Left for the loop that owns the program's end.
        std::lock_guard<std::mutex> lock(g_queue_mutex);
        g_queue.push_front(m);
        break;
      }
      translate_message(m);
      dispatch_message(m);
    }
    return true;
  }
};

Waker* waker() {
  static Waker* w = new Waker;
  return w;
}

void wake() {
  if (QCoreApplication::instance()) QCoreApplication::postEvent(waker(), new QEvent(kWakeEvent));
}

// Key events held for re-injection, indexed by the scan-code byte of lparam.
struct HeldKey {
  QEvent::Type type = QEvent::KeyPress;
  int key = 0;
  Qt::KeyboardModifiers mods;
  QString text;
  bool repeat = false;
};
std::array<HeldKey, 256> g_held;
unsigned g_held_next = 0;
bool g_reinjecting = false;

class KeyFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (g_reinjecting) return false;
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
    auto* qw = qobject_cast<QWidget*>(obj);
    if (!qw) return false;
    Hwnd h = window_of(qw);
    if (!h) return false;
    // A window of Qt's own (message box, file dialog, popup menu) parented to
    // one of ours keeps its keys: they are not the owner's.
    if (h->frame && h->frame->window() != qw->window()) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    if (ke->key() == 0 || ke->key() == Qt::Key_unknown) return false;
    unsigned slot = g_held_next++ & 0xFF;
    g_held[slot] = {e->type(), ke->key(), ke->modifiers(), ke->text(), ke->isAutoRepeat()};
    unsigned vk = vk_from_qt(ke->key(), ke->modifiers());
    if (vk == 0) return false;
    bool press = e->type() == QEvent::KeyPress;
    note_key_state(vk, press);
    bool alt = ke->modifiers() & Qt::AltModifier;
    unsigned msg = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    std::uint32_t lp = 1 | (slot << 16);
    if (ke->modifiers() & Qt::KeypadModifier) lp |= 1u << 24;
    if (alt) lp |= 1u << 29;
    if (!press || ke->isAutoRepeat()) lp |= 1u << 30;
    if (!press) lp |= 1u << 31;
    post_message(h, msg, vk, static_cast<LParam>(lp));
    return true;
  }
};

// Timers: one Qt timer per window and id.
std::map<std::pair<Hwnd, unsigned>, QTimer*>& timers() {
  static std::map<std::pair<Hwnd, unsigned>, QTimer*> m;
  return m;
}

bool timer_pending(Hwnd w, unsigned id) {
  std::lock_guard<std::mutex> lock(g_queue_mutex);
  for (const Msg& m : g_queue)
    if (m.hwnd == w && m.message == WM_TIMER && m.wparam == id) return true;
  return false;
}

}  // namespace

void install_key_filter() {
  waker();  // made on the UI thread, before any worker posts
  static KeyFilter* f = nullptr;
  if (!f) {
    f = new KeyFilter;
    qApp->installEventFilter(f);
  }
}

bool reinject_key(Hwnd h, const Msg& m) {
  if (!window_alive(h) || !h->widget) return false;
  const HeldKey& k = g_held[(static_cast<std::uint32_t>(m.lparam) >> 16) & 0xFF];
  QWidget* target = h->widget;
  if (QWidget* fw = QApplication::focusWidget(); fw && window_of(fw) == h) target = fw;
  QKeyEvent ev(k.type, k.key, k.mods, k.text, k.repeat);
  g_reinjecting = true;
  QApplication::sendEvent(target, &ev);
  g_reinjecting = false;
  return true;
}

bool post_message(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  {
    std::lock_guard<std::mutex> lock(g_queue_mutex);
    g_queue.push_back({w, msg, wp, lp});
  }
  wake();
  return true;
}

void post_quit_message(int code) { post_message(nullptr, WM_QUIT, static_cast<WParam>(code), 0); }

LResult send_message(Hwnd w, unsigned msg, WParam wp, LParam lp) { return call_proc(w, msg, wp, lp); }

LResult send_dialog_item_message(Hwnd dialog, int id, unsigned msg, WParam wp, LParam lp) {
  return send_message(dialog_item(dialog, id), msg, wp, lp);
}

bool peek_message(Msg& msg) {
  std::lock_guard<std::mutex> lock(g_queue_mutex);
  if (g_queue.empty()) return false;
  msg = g_queue.front();
  g_queue.pop_front();
  return true;
}

bool get_message(Msg& msg) {
  init_window_system();
  for (;;) {
    if (peek_message(msg)) return msg.message != WM_QUIT;
    bool old_waiting = g_waiting;
    int old_depth = g_waiting_depth;
    g_waiting = true;
    g_waiting_depth = dispatch_depth();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    g_waiting = old_waiting;
    g_waiting_depth = old_depth;
  }
}

void translate_message(const Msg& m) {
  if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return;
  const HeldKey& k = g_held[(static_cast<std::uint32_t>(m.lparam) >> 16) & 0xFF];
  if (k.text.isEmpty()) return;
  // The characters follow the key-down at once, in order, ahead of later
  // messages. Characters outside the single-byte set have no WM_CHAR.
  std::lock_guard<std::mutex> lock(g_queue_mutex);
  std::size_t at = 0;
  for (QChar c : k.text) {
    char16_t u = c.unicode();
    if (u == 0 || u > 0xFF) continue;
    g_queue.insert(g_queue.begin() + static_cast<std::ptrdiff_t>(at++), Msg{m.hwnd, WM_CHAR, static_cast<WParam>(u), m.lparam});
  }
}

namespace {
DroppedMessageHook g_dropped_hook = nullptr;
}  // namespace

void set_dropped_message_hook(DroppedMessageHook hook) { g_dropped_hook = hook; }

void purge_window_messages(Hwnd w) {
  std::vector<Msg> dropped;
  {
    std::lock_guard<std::mutex> lock(g_queue_mutex);
    for (auto it = g_queue.begin(); it != g_queue.end();) {
      if (it->hwnd == w) {
        dropped.push_back(*it);
        it = g_queue.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The layer's own payloads are freed; a private payload stays the sender's problem.
  for (const Msg& m : dropped)
    if (m.message == WM_DROPFILES)
      drag_finish(reinterpret_cast<Hdrop>(m.wparam));
    else if (g_dropped_hook)
      g_dropped_hook(m);
}

LResult dispatch_message(const Msg& m) {
  if (m.message == WM_DROPFILES && !window_alive(m.hwnd)) {
    drag_finish(reinterpret_cast<Hdrop>(m.wparam));
    return 0;
  }
  if (!window_alive(m.hwnd)) {
    if (m.hwnd && g_dropped_hook) g_dropped_hook(m);
    return 0;
  }
  // A subclassed control sees its keys first (set_window_proc).
  if (m.hwnd->is_control && !m.hwnd->proc) {
    if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_SYSKEYDOWN || m.message == WM_SYSKEYUP) {
      reinject_key(m.hwnd, m);
      return 0;
    }
    if (m.message == WM_CHAR) return 0;  // the re-injected key typed it
  }
  if (m.message == WM_TIMER && !timers().count({m.hwnd, static_cast<unsigned>(m.wparam)})) return 0;
  return call_proc(m.hwnd, m.message, m.wparam, m.lparam);
}

namespace {
bool is_within(Hwnd h, Hwnd ancestor) {
  for (; h; h = h->parent)
    if (h == ancestor) return true;
  return false;
}
Hwnd default_button(Hwnd dialog) {
  for (Hwnd c : child_windows(dialog))
    if (c->class_name == "Button" && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return c;
  return nullptr;
}
}  // namespace

bool is_dialog_message(Hwnd dialog, const Msg& m) {
  if (!window_alive(dialog) || !window_alive(m.hwnd) || !is_within(m.hwnd, dialog)) return false;
  bool key = m.message >= WM_KEYDOWN && m.message <= WM_SYSKEYUP;
  if (!key) return false;
  // A control that asks for every key gets Tab, Return and Escape too.
  const bool wants_all = m.message == WM_KEYDOWN && (call_proc(m.hwnd, WM_GETDLGCODE, m.wparam, 0) & DLGC_WANTALLKEYS);
  if (m.message == WM_KEYDOWN && !wants_all) {
    bool multi_line = m.hwnd->class_name == "Edit" && (m.hwnd->style & ES_MULTILINE);
    switch (m.wparam) {
      case VK_TAB: {
        QWidget* fw = QApplication::focusWidget();
        // Shift as it was when the key was pressed, not as it is now.
        const HeldKey& k = g_held[(static_cast<std::uint32_t>(m.lparam) >> 16) & 0xFF];
        bool back = (k.mods & Qt::ShiftModifier) || k.key == Qt::Key_Backtab;
        if (fw) {
          QWidget* next = back ? fw->previousInFocusChain() : fw->nextInFocusChain();
          for (int guard = 0; next && guard < 200; ++guard) {
            if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus) &&
                window_of(next) && is_within(window_of(next), dialog) && window_of(next) != dialog)
              break;
            next = back ? next->previousInFocusChain() : next->nextInFocusChain();
          }
          if (next) next->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        }
        return true;
      }
      case VK_RETURN: {
        if (multi_line && (m.hwnd->style & ES_WANTRETURN)) break;
        Hwnd def = default_button(dialog);
        int id = def ? def->id : IDOK;
        Hwnd ctl = def ? def : dialog_item(dialog, IDOK);
        call_proc(dialog, WM_COMMAND, make_wparam(id, BN_CLICKED), reinterpret_cast<LParam>(ctl));
        return true;
      }
      case VK_ESCAPE:
        call_proc(dialog, WM_COMMAND, make_wparam(IDCANCEL, BN_CLICKED),
                  reinterpret_cast<LParam>(dialog_item(dialog, IDCANCEL)));
        return true;
      default: break;
    }
  }
  // Other keys of the dialog go to their control at once.
  translate_message(m);
  dispatch_message(m);
  return true;
}

void process_events() {
  init_window_system();
  bool old_waiting = g_waiting;
  int old_depth = g_waiting_depth;
  // The caller takes the posted messages itself, as get_message's caller does.
  g_waiting = true;
  g_waiting_depth = dispatch_depth();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  g_waiting = old_waiting;
  g_waiting_depth = old_depth;
}

void pump_pending() {
  init_window_system();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  Msg m;
  int budget = 100000;
  while (budget-- > 0 && peek_message(m)) {
    if (m.message == WM_QUIT) {
      std::lock_guard<std::mutex> lock(g_queue_mutex);
      g_queue.push_front(m);
      break;
    }
    translate_message(m);
    dispatch_message(m);
  }
}

bool set_timer(Hwnd w, unsigned id, unsigned ms) {
  if (!window_alive(w)) return false;
  auto key = std::make_pair(w, id);
  QTimer*& t = timers()[key];
  if (!t) {
    t = new QTimer;
    QObject::connect(t, &QTimer::timeout, [w, id]() {
      // Like the original, a timer that is already waiting in the queue is not queued twice.
      if (!timer_pending(w, id)) post_message(w, WM_TIMER, id, 0);
    });
  }
  t->start(static_cast<int>(ms));
  return true;
}

bool kill_timer(Hwnd w, unsigned id) {
  auto it = timers().find({w, id});
  if (it == timers().end()) return false;
  it->second->stop();
  it->second->deleteLater();
  timers().erase(it);
  return true;
}

void kill_window_timers(Hwnd w) {
  for (auto it = timers().begin(); it != timers().end();) {
    if (it->first.first == w) {
      it->second->stop();
      it->second->deleteLater();
      it = timers().erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace plat
