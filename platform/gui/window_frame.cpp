// A top-level window's position and size are its frame's, title bar and
// borders included: placed at (0, 0) it lies wholly on the screen. The borders
// are the window manager's and become known only once a window is on the
// screen, so a window is placed with the borders the last one had and put
// right when its own arrive.
#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/gui/internal.h"
#include "platform/gui/window.h"

namespace plat {
namespace {

QMargins g_seen_borders;

// The borders the window system reports for the window on screen; none
// before it is shown (and always none without a window manager).
QMargins shown_borders(Hwnd h) {
  QWidget* f = h->frame;
  QWindow* win = f && f->isVisible() ? f->windowHandle() : nullptr;
  return win ? win->frameMargins() : QMargins();
}

QRect client_of(const Rect& frame, const QMargins& m) {
  return QRect(frame.left + m.left(), frame.top + m.top(), std::max(frame.width() - m.left() - m.right(), 0),
               std::max(frame.height() - m.top() - m.bottom(), 0));
}

bool in_normal_state(const QWidget* f) {
  return !(f->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

// The frame's top-left corner that centres a frame of the size over the
// owner's (where it was placed when the owner is gone).
QPoint centred_over_owner(Hwnd d, QSize frame) {
  QWidget* owner_top = d->owner && window_alive(d->owner) && d->owner->frame ? d->owner->frame->window() : nullptr;
  Hwnd owner = owner_top ? window_of(owner_top) : nullptr;
  if (!owner) return {d->placed.left, d->placed.top};
  const Rect o = top_level_rect(owner);
  return {o.left + (o.width() - frame.width()) / 2, o.top + (o.height() - frame.height()) / 2};
}

// Exposure is the first moment a window manager's borders are sure to be
// known; the widget itself sees no event then.
class ExposeWatch : public QObject {
 public:
  ExposeWatch(QWidget* frame, QObject* parent) : QObject(parent), m_frame(frame) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Expose && m_frame)
      if (Hwnd h = window_of(m_frame)) settle_frame(h);
    return false;
  }

 private:
  QPointer<QWidget> m_frame;
};

void watch_exposure(Hwnd h) {
  QWindow* win = h->frame->windowHandle();
  if (!win || win->property("quorvale_expose_watch").toBool()) return;
  win->setProperty("quorvale_expose_watch", true);
  win->installEventFilter(new ExposeWatch(h->frame, win));
}

}  // namespace

QMargins guessed_frame_borders() { return g_seen_borders; }

QMargins frame_borders(Hwnd h) {
  const QMargins m = shown_borders(h);
  return m.isNull() ? h->borders : m;
}

Rect top_level_rect(Hwnd h) {
  const QMargins m = frame_borders(h);
  const QRect g = h->frame->geometry();
  return {g.x() - m.left(), g.y() - m.top(), g.x() + g.width() + m.right(), g.y() + g.height() + m.bottom()};
}

void place_frame(Hwnd h, const Rect& frame) {
  const QMargins m = frame_borders(h);
  h->borders = m;
  h->placed = frame;
  h->placing = true;
  h->centred = false;
  h->frame->setGeometry(client_of(frame, m));
}

void centre_dialog_on_owner(Hwnd d) {
  const QMargins m = frame_borders(d);
  const QSize client = d->frame->size();
  const QPoint at = centred_over_owner(d, client.grownBy(m));
  d->borders = m;
  d->placed = {at.x(), at.y(), at.x() + client.width() + m.left() + m.right(),
               at.y() + client.height() + m.top() + m.bottom()};
  d->placing = true;
  d->centred = true;
  d->frame->setGeometry(QRect(at + QPoint(m.left(), m.top()), client));
}

void settle_frame(Hwnd h) {
  if (!window_alive(h) || !h->frame || !h->frame->isWindow()) return;
  QWidget* f = h->frame;
  watch_exposure(h);
  const QMargins m = shown_borders(h);
  if (m.isNull()) return;
  if (!in_normal_state(f)) {
    // A maximised window's borders are not those it is restored with.
    h->placing = false;
    return;
  }
  g_seen_borders = m;
  const QMargins assumed = h->borders;
  h->borders = m;
  if (!h->placing) return;
  h->placing = false;
  if (m == assumed) return;
  if (h->is_dialog) {
    // A dialog keeps the client size of its template; its frame grows round it.
    const QSize client = f->size();
    const QPoint at = h->centred ? centred_over_owner(h, client.grownBy(m)) : QPoint(h->placed.left, h->placed.top);
    f->setGeometry(QRect(at + QPoint(m.left(), m.top()), client));
    keep_dialog_on_screen(h);
  } else {
    f->setGeometry(client_of(h->placed, m));
  }
}

void keep_dialog_on_screen(Hwnd d) {
  if (!window_alive(d) || !d->frame || !d->frame->isWindow()) return;
  const Rect g = top_level_rect(d);
  const Rect area = work_area(Point{(g.left + g.right) / 2, (g.top + g.bottom) / 2});
  // Wholly inside where it fits; its top-left corner (caption and system menu) inside where it does not.
  const int x = std::max(area.left, std::min(g.left, area.right - g.width()));
  const int y = std::max(area.top, std::min(g.top, area.bottom - g.height()));
  if (x == g.left && y == g.top) return;
  const int dx = x - g.left, dy = y - g.top;
  d->placed = {d->placed.left + dx, d->placed.top + dy, d->placed.right + dx, d->placed.bottom + dy};
  d->frame->setGeometry(d->frame->geometry().translated(dx, dy));
}

}  // namespace plat
