// Trackbars, up-down controls, scroll bars and progress bars.
#include <QHBoxLayout>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/gui/controls.h"
#include "platform/gui/internal.h"
#include "platform/gui/window.h"

namespace plat {
namespace {

// Builds the Qt widgets behind four range controls and gives the program handle-based calls to
// drive them. create_range_control picks a builder by class name; user actions on a trackbar,
// up-down or scroll bar then reach the parent through notify_scroll as WM_HSCROLL or WM_VSCROLL.
// Trackbars and progress bars keep their state in the Qt widget, while up-downs and scroll bars
// keep it in a ControlData object held by h->data. The accessors do nothing or return a default
// when widget_as or data_as gives null for the handle.
bool same_class(const std::string& a, const char* b) {
  return QString::fromStdString(a).compare(QString::fromLatin1(b), Qt::CaseInsensitive) == 0;
}

unsigned scroll_message(Qt::Orientation o) { return o == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL; }

// Trackbars and scroll bars share this mapping. An action without a case, such as SliderNoAction,
// becomes SB_ENDSCROLL.
unsigned code_of(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return SB_ENDSCROLL;
  }
}

QWidget* create_trackbar(Hwnd h, unsigned style, QWidget* parent) {
  auto* s = new QSlider((style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
  s->setRange(0, 100);
  s->setTickPosition((style & TBS_NOTICKS) ? QSlider::NoTicks : QSlider::TicksBelow);
  QObject::connect(s, &QAbstractSlider::actionTriggered, [h, s](int action) {
    // The position is already moved for the action; the parent hears of it.
    int pos = s->sliderPosition();
    {
      // Qt emits actionTriggered before it commits the slider position as the value. Committing it
      // here lets a parent that calls trackbar_pos from its handler read the new position; the
      // blocker holds back valueChanged.
      QSignalBlocker block(s);
      s->setValue(pos);
    }
    notify_scroll(h, scroll_message(s->orientation()), code_of(action), pos);
  });
  // Letting go of the thumb sends two messages in this order: the final value, then TB_ENDTRACK
  // with 0 to close the drag.
  QObject::connect(s, &QAbstractSlider::sliderReleased, [h, s]() {
    notify_scroll(h, scroll_message(s->orientation()), TB_THUMBPOSITION, s->value());
    notify_scroll(h, scroll_message(s->orientation()), TB_ENDTRACK, 0);
  });
  return s;
}

// min may be greater than max, so code that clamps sorts the two first. The buddy receives the
// position as text only if set_buddy_int is on.
struct UpDownData : ControlData {
  int min = 0;
  int max = 100;
  int pos = 0;
  Hwnd buddy = nullptr;
  bool wrap = false;
  bool set_buddy_int = false;
  bool horizontal = false;
};

QWidget* create_updown(Hwnd h, unsigned style, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto d = std::make_unique<UpDownData>();
  d->wrap = style & UDS_WRAP;
  d->set_buddy_int = style & UDS_SETBUDDYINT;
  d->horizontal = style & UDS_HORZ;
  QBoxLayout* layout = d->horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(w)) : new QVBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* more = new QToolButton(w);
  auto* less = new QToolButton(w);
  more->setArrowType(d->horizontal ? Qt::RightArrow : Qt::UpArrow);
  less->setArrowType(d->horizontal ? Qt::LeftArrow : Qt::DownArrow);
  more->setObjectName("more");
  less->setObjectName("less");
  if (d->horizontal) {
    layout->addWidget(less);
    layout->addWidget(more);
  } else {
    layout->addWidget(more);
    layout->addWidget(less);
  }
  // The move leaves d empty, so the style flags have to be read from it above this line.
  h->data = std::move(d);
  QObject::connect(more, &QToolButton::clicked, [h]() { updown_step(h, 1); });
  QObject::connect(less, &QToolButton::clicked, [h]() { updown_step(h, -1); });
  return w;
}

// info holds the position that counts. The QScrollBar follows it and may differ from it while the
// thumb is being dragged.
struct ScrollData : ControlData {
  ScrollInfo info;
};

// The last reachable position leaves a full page in view: min 0, max 99, page 10 gives top 90. A
// page larger than the range gives top = min, so the thumb cannot move; page 0 lets the position
// run up to max.
void apply_scroll(QScrollBar* s, const ScrollInfo& i) {
  QSignalBlocker block(s);
  int page = std::max(i.page, 0);
  int top = page > 0 ? std::max(i.min, i.max - page + 1) : i.max;
  s->setRange(i.min, top);
  s->setPageStep(std::max(page, 1));
  s->setSingleStep(1);
  s->setValue(std::clamp(i.pos, i.min, top));
}

QWidget* create_scroll_bar(Hwnd h, unsigned style, QWidget* parent) {
  auto* s = new QScrollBar((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
  auto d = std::make_unique<ScrollData>();
  apply_scroll(s, d->info);
  h->data = std::move(d);
  QObject::connect(s, &QAbstractSlider::actionTriggered, [h, s](int action) {
    auto* d = data_as<ScrollData>(h);
    if (!d) return;
    unsigned code = code_of(action);
    int track = s->sliderPosition();
    if (code == SB_THUMBTRACK) {
      d->info.track_pos = track;
    } else {
      // The bar stays where it is until the parent moves it.
      s->setSliderPosition(d->info.pos);
    }
    notify_scroll(h, scroll_message(s->orientation()), code, code == SB_THUMBTRACK ? track : 0);
  });
  QObject::connect(s, &QAbstractSlider::sliderReleased, [h, s]() {
    auto* d = data_as<ScrollData>(h);
    if (!d) return;
    notify_scroll(h, scroll_message(s->orientation()), SB_THUMBPOSITION, d->info.track_pos);
    notify_scroll(h, scroll_message(s->orientation()), SB_ENDSCROLL, 0);
    // The parent may have destroyed the window while handling the two messages, hence the check.
    // Showing info again returns the thumb to the old position if the parent did not take over the
    // tracked one.
    if (window_alive(h)) apply_scroll(s, d->info);
  });
  return s;
}

// Needs no ControlData: range and position are read back from the QProgressBar itself.
QWidget* create_progress(Hwnd, unsigned, QWidget* parent) {
  auto* p = new QProgressBar(parent);
  p->setRange(0, 100);
  p->setValue(0);
  p->setTextVisible(false);
  return p;
}

}  // namespace

// The class name is compared without regard to case. A null result means the class is none of
// these four.
QWidget* create_range_control(Hwnd h, const std::string& cls, unsigned style, QWidget* parent) {
  if (same_class(cls, WC_TRACKBAR)) return create_trackbar(h, style, parent);
  if (same_class(cls, WC_UPDOWN)) return create_updown(h, style, parent);
  if (same_class(cls, WC_SCROLLBAR)) return create_scroll_bar(h, style, parent);
  if (same_class(cls, WC_PROGRESS)) return create_progress(h, style, parent);
  return nullptr;
}

void trackbar_set_range(Hwnd h, int min, int max) {
  if (auto* s = widget_as<QSlider>(h)) {
    // Qt pulls the value into the new range: a value of 80 under a new range of 0 to 50 becomes
    // 50.
    QSignalBlocker block(s);
    s->setRange(min, max);
  }
}
void trackbar_set_pos(Hwnd h, int pos) {
  if (auto* s = widget_as<QSlider>(h)) {
    QSignalBlocker block(s);
    s->setValue(pos);
  }
}
int trackbar_pos(Hwnd h) {
  auto* s = widget_as<QSlider>(h);
  return s ? s->value() : 0;
}
void trackbar_set_page(Hwnd h, int page) {
  if (auto* s = widget_as<QSlider>(h)) s->setPageStep(page);
}
void trackbar_set_tick_frequency(Hwnd h, int freq) {
  if (auto* s = widget_as<QSlider>(h)) s->setTickInterval(freq);
}

// Stores the limits as given, reversed or not, and leaves pos alone; updown_set_pos and
// updown_step bring it into range.
void updown_set_range(Hwnd h, int min, int max) {
  if (auto* d = data_as<UpDownData>(h)) {
    d->min = min;
    d->max = max;
  }
}
void updown_set_pos(Hwnd h, int pos) {
  auto* d = data_as<UpDownData>(h);
  if (!d) return;
  // With min 100 and max 0 the sorted limits are 0 and 100, so a position of 120 becomes 100.
  // std::clamp requires its limits in this order.
  int lo = std::min(d->min, d->max), hi = std::max(d->min, d->max);
  d->pos = std::clamp(pos, lo, hi);
  if (d->buddy && d->set_buddy_int) set_window_text(d->buddy, std::to_string(d->pos));
}
int updown_pos(Hwnd h) {
  auto* d = data_as<UpDownData>(h);
  return d ? d->pos : 0;
}
void updown_set_buddy(Hwnd h, Hwnd buddy) {
  if (auto* d = data_as<UpDownData>(h)) d->buddy = buddy;
}
void updown_step(Hwnd h, int delta) {
  auto* d = data_as<UpDownData>(h);
  if (!d) return;
  // A range given high to low steps the other way.
  if (d->min > d->max) delta = -delta;
  NotifyUpDown nm;
  nm.pos = d->pos;
  nm.delta = delta;
  // The parent can refuse the step with a nonzero result, or alter nm.delta, which is read again
  // below.
  if (notify_parent(h, nm.hdr, UDN_DELTAPOS)) return;  // refused
  // Fetched afresh because the parent's handler may have changed the control's data or removed it.
  d = data_as<UpDownData>(h);
  if (!d) return;
  int lo = std::min(d->min, d->max), hi = std::max(d->min, d->max);
  int next = d->pos + nm.delta;
  // With range 0 to 100 and pos 98, a delta of 5 gives 103: wrapping goes to 0, not 3, and without
  // wrap it stops at 100.
  if (next > hi) next = d->wrap ? lo : hi;
  if (next < lo) next = d->wrap ? hi : lo;
  d->pos = next;
  // The buddy's text is updated before the message, so a parent reading the buddy sees the new
  // number.
  if (d->buddy && d->set_buddy_int) set_window_text(d->buddy, std::to_string(next));
  notify_scroll(h, d->horizontal ? WM_HSCROLL : WM_VSCROLL, SB_THUMBPOSITION, next);
}

void scroll_set_info(Hwnd h, const ScrollInfo& info) {
  auto* s = widget_as<QScrollBar>(h);
  auto* d = data_as<ScrollData>(h);
  if (!s || !d) return;
  d->info = info;
  int page = std::max(info.page, 0);
  int top = page > 0 ? std::max(info.min, info.max - page + 1) : info.max;
  // Clamped by the same formula as in apply_scroll, so that scroll_pos reports what the bar shows:
  // position 95 in 0 to 99 with page 10 is stored as 90.
  d->info.pos = std::clamp(info.pos, info.min, std::max(info.min, top));
  apply_scroll(s, d->info);
}
ScrollInfo scroll_info(Hwnd h) {
  auto* d = data_as<ScrollData>(h);
  return d ? d->info : ScrollInfo{};
}
void scroll_set_pos(Hwnd h, int pos) {
  auto* d = data_as<ScrollData>(h);
  if (!d) return;
  // Works on a copy, so range, page and track_pos survive and the new position passes through the
  // same clamping.
  ScrollInfo i = d->info;
  i.pos = pos;
  scroll_set_info(h, i);
}
int scroll_pos(Hwnd h) {
  auto* d = data_as<ScrollData>(h);
  return d ? d->info.pos : 0;
}

void progress_set_range(Hwnd h, int min, int max) {
  // Qt resets the bar if its current value lies outside the new range, so set the range before the
  // position.
  if (auto* p = widget_as<QProgressBar>(h)) p->setRange(min, max);
}
void progress_set_pos(Hwnd h, int pos) {
  // QProgressBar ignores a value outside its range; clamping makes the bar go to the nearest end
  // instead.
  if (auto* p = widget_as<QProgressBar>(h)) p->setValue(std::clamp(pos, p->minimum(), p->maximum()));
}
int progress_pos(Hwnd h) {
  auto* p = widget_as<QProgressBar>(h);
  return p ? p->value() : 0;
}

}  // namespace plat
