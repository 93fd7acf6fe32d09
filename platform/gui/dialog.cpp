#include "platform/gui/dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <QWidget>
#include <map>

#include "platform/gui/internal.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"

namespace plat {
namespace {

std::map<int, const DialogTemplate*>& registry() {
  static std::map<int, const DialogTemplate*> m;
  return m;
}
std::map<Hwnd, const DialogTemplate*>& made_from() {
  static std::map<Hwnd, const DialogTemplate*> m;
  return m;
}

QFont template_font(const char* name, int size) {
  QFont f(QString::fromStdString(mapped_font_face(name ? name : "MS Sans Serif")));
  // Points at the original's 96 pixels per inch.
  int points = size > 0 ? size : 8;
  f.setPixelSize((points * 96 + 36) / 72);
  f.setStyleStrategy(QFont::NoAntialias);
  f.setHintingPreference(kTextHinting);
  return f;
}

Hwnd make_dialog(const DialogTemplate& t, Hwnd parent, DlgProc proc, LParam init) {
  init_window_system();
  bool child = (t.style & WS_CHILD) && window_alive(parent);
  unsigned style = t.style;
  Hwnd d = make_window_object(WC_DIALOG, t.caption ? t.caption : "", style, parent, t.id, nullptr, proc);
  d->is_dialog = true;
  d->class_style = CS_DBLCLKS;
  d->background = class_background(WC_DIALOG);
  made_from()[d] = &t;
  QFont font = template_font(t.font_name, t.font_size);
  d->widget->setFont(font);
  if (d->frame != d->widget) d->frame->setFont(font);
  Rect size = dialog_units_to_pixels(t, {0, 0, t.cx, t.cy});
  if (child) {
    d->frame->setGeometry(0, 0, size.width(), size.height());
  } else {
    d->widget->setFixedSize(size.width(), size.height());
    d->frame->adjustSize();
    d->frame->setMinimumSize(0, 0);
    d->widget->setMinimumSize(0, 0);
    d->widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (parent && window_alive(parent) && parent->frame) centre_dialog_on_owner(d);
    else place_frame(d, window_rect(d));
    // Centred over a small owner a large dialog would hang off the screen's edge.
    keep_dialog_on_screen(d);
  }
  Hwnd first_tab = nullptr;
  for (const DialogControl& c : t.controls) {
    Rect px = dialog_units_to_pixels(t, {c.x, c.y, c.x + c.cx, c.y + c.cy});
    unsigned cs = (c.style | WS_CHILD) & ~WS_VISIBLE;
    Hwnd ctl = create_window(c.class_name, c.caption ? c.caption : "", cs, px.left, px.top, px.width(), px.height(), d,
                             c.id);
    if (!ctl) continue;
    // Template controls are always shown: the tables do not carry WS_VISIBLE.
    show_window(ctl, SW_SHOW);
    if (!first_tab && (c.style & WS_TABSTOP)) first_tab = ctl;
  }
  if (call_proc(d, WM_INITDIALOG, reinterpret_cast<WParam>(first_tab), init) && window_alive(d) && first_tab)
    set_focus(first_tab);
  // Colours may depend on what the procedure set up.
  if (window_alive(d))
    for (Hwnd c : child_windows(d)) apply_control_colors(c);
  return window_alive(d) ? d : nullptr;
}

}  // namespace

void register_dialog_template(const DialogTemplate* t) {
  if (t) registry()[t->id] = t;
}
const DialogTemplate* find_dialog_template(int id) {
  auto it = registry().find(id);
  return it == registry().end() ? nullptr : it->second;
}

std::vector<const DialogTemplate*> registered_dialog_templates() {
  std::vector<const DialogTemplate*> out;
  for (const auto& [id, t] : registry()) out.push_back(t);
  return out;
}

Size dialog_base_units(const char* font_name, int font_size) {
  init_window_system();
  QFont font = template_font(font_name, font_size);
  QFontMetrics fm(font);
  // The average width of the letters, rounded, as the original platform measured it.
  int w = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The height is the line spacing rounded to the nearest pixel: the substitute
  // faces' whole-pixel height falls a pixel short of the original cell (12
  // instead of 13 for "MS Sans Serif" 8), which would shrink every dialog.
  int h = static_cast<int>(std::lround(QFontMetricsF(font).lineSpacing()));
  return {(w / 26 + 1) / 2, std::max(h, 1)};
}

Rect dialog_units_to_pixels(const DialogTemplate& t, const Rect& u) {
  Size base = dialog_base_units(t.font_name, t.font_size);
  // Rounded to the nearest pixel, as the original converts.
  auto px_x = [&](int v) { return (v * base.cx + 2) / 4; };
  auto px_y = [&](int v) { return (v * base.cy + 4) / 8; };
  return {px_x(u.left), px_y(u.top), px_x(u.right), px_y(u.bottom)};
}

Hwnd create_dialog(const DialogTemplate& t, Hwnd parent, DlgProc proc, LParam init) {
  Hwnd d = make_dialog(t, parent, proc, init);
  if (d && (t.style & WS_VISIBLE)) show_window(d, SW_SHOW);
  return d;
}
Hwnd create_dialog(int id, Hwnd parent, DlgProc proc, LParam init) {
  const DialogTemplate* t = find_dialog_template(id);
  return t ? create_dialog(*t, parent, proc, init) : nullptr;
}

namespace {
int g_modal_dialogs = 0;  // dialog_box loops running, nested ones too
}  // namespace

bool modal_loop_running() { return g_modal_dialogs > 0 || QApplication::activeModalWidget() != nullptr; }

LResult dialog_box(const DialogTemplate& t, Hwnd owner, DlgProc proc, LParam init) {
  DialogTemplate top = t;
  top.style &= ~WS_CHILD;
  Hwnd d = make_dialog(top, owner, proc, init);
  if (!d) return -1;
  made_from()[d] = &t;
  QWidget* owner_top = window_alive(owner) && owner->frame ? owner->frame->window() : nullptr;
  bool owner_was_enabled = owner_top && owner_top->isEnabled();
  if (owner_top) owner_top->setEnabled(false);
  // The dialog's own frame must stay enabled although it is a child of the owner's window.
  d->frame->setEnabled(true);
  if (!d->dialog_ended) show_window(d, SW_SHOW);
  Msg m;
  bool quit = false;
  int quit_code = 0;
  struct Running {
    Running() { ++g_modal_dialogs; }
    ~Running() { --g_modal_dialogs; }
  } running;
  while (window_alive(d) && !d->dialog_ended) {
    if (!get_message(m)) {
      quit = true;
      quit_code = static_cast<int>(m.wparam);
      break;
    }
    if (!is_dialog_message(d, m)) {
      translate_message(m);
      dispatch_message(m);
    }
    // The disabled owner passes an activation on to its modal dialog (a window
    // hidden meanwhile may have handed it the activation), so that keys and the
    // user reach the dialog.
    if (owner_top && window_alive(d) && !d->dialog_ended && QApplication::activeWindow() == owner_top)
      d->frame->activateWindow();
  }
  LResult result = window_alive(d) ? d->dialog_result : 0;
  if (owner_top && owner_was_enabled) owner_top->setEnabled(true);
  made_from().erase(d);
  destroy_window(d);
  if (quit) post_quit_message(quit_code);  // the outer loop must see it too
  return result;
}
LResult dialog_box(int id, Hwnd owner, DlgProc proc, LParam init) {
  const DialogTemplate* t = find_dialog_template(id);
  return t ? dialog_box(*t, owner, proc, init) : -1;
}

bool end_dialog(Hwnd d, LResult result) {
  if (!window_alive(d) || !d->is_dialog) return false;
  d->dialog_ended = true;
  d->dialog_result = result;
  post_message(d, WM_NULL, 0, 0);  // wakes the modal loop
  return true;
}

const DialogTemplate* dialog_template_of(Hwnd d) {
  auto it = made_from().find(d);
  return it == made_from().end() || !window_alive(d) ? nullptr : it->second;
}

}  // namespace plat
