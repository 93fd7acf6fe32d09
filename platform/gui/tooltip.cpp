// Tooltips, image lists and dragged images.
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "platform/gui/controls.h"
#include "platform/gui/internal.h"
#include "platform/gui/window.h"

namespace plat {
namespace {

// A tool is known by its window and id together. With callback set, text is not shown; the owner
// is asked for one at each activation.
struct Tool {
  Hwnd window = nullptr;
  int id = 0;
  std::string text;
  bool callback = false;
};

struct TipData : ControlData {
  Hwnd owner = nullptr;
  std::vector<Tool> tools;
  int max_width = -1;
  int initial_ms = 500;
  int autopop_ms = 5000;
  QPoint pos;
  QLabel* label = nullptr;  // a top-level tool-tip window
  QTimer* hide_timer = nullptr;
  // Neither the label nor the timer has a Qt parent, so nothing else would delete them.
  ~TipData() override {
    delete label;
    delete hide_timer;
  }
};

// The pointer is good only until tools changes, since adding an entry can move the vector's
// storage.
Tool* find_tool(TipData* d, Hwnd w, int id) {
  for (Tool& t : d->tools)
    if (t.window == w && t.id == id) return &t;
  return nullptr;
}

}  // namespace

QWidget* create_tooltip_control(Hwnd h, QWidget* parent) {
  // The control's own widget stays hidden; the tip shows in a window of its own.
  auto* w = new QWidget(parent);
  w->hide();
  auto d = std::make_unique<TipData>();
  d->label = new QLabel(nullptr, Qt::ToolTip);
  d->label->setWordWrap(false);
  d->label->setMargin(2);
  d->hide_timer = new QTimer;
  d->hide_timer->setSingleShot(true);
  // The timer's lambda takes the label itself, not the TipData. Both objects are deleted together
  // in ~TipData, so the timer can't outlive the label and fire on it.
  QLabel* label = d->label;
  QObject::connect(d->hide_timer, &QTimer::timeout, [label]() { label->hide(); });
  h->data = std::move(d);
  return w;
}

Hwnd tooltip_create(Hwnd owner) {
  if (!window_alive(owner)) return nullptr;
  Hwnd tip = create_window(WC_TOOLTIPS, "", WS_CHILD, 0, 0, 0, 0, owner, 0);
  if (auto* d = data_as<TipData>(tip)) d->owner = owner;
  return tip;
}

void tooltip_add_tool(Hwnd tip, Hwnd window, int id, const std::string& text, bool callback) {
  auto* d = data_as<TipData>(tip);
  if (!d) return;
  // Adding the same window and id again updates the entry, which keeps find_tool's first match the
  // only one.
  if (Tool* t = find_tool(d, window, id)) {
    t->text = text;
    t->callback = callback;
    return;
  }
  d->tools.push_back({window, id, text, callback});
}
void tooltip_set_text(Hwnd tip, Hwnd window, int id, const std::string& text) {
  auto* d = data_as<TipData>(tip);
  if (!d) return;
  if (Tool* t = find_tool(d, window, id)) {
    t->text = text;
    // A text set here replaces the callback, so the next activation shows it without asking the
    // owner.
    t->callback = false;
    if (d->label->isVisible()) d->label->setText(QString::fromLatin1(text.c_str()));
  }
}
void tooltip_set_max_width(Hwnd tip, int px) {
  auto* d = data_as<TipData>(tip);
  if (!d) return;
  d->max_width = px;
  // Zero or a negative width turns wrapping off and lifts the limit to Qt's own maximum.
  d->label->setWordWrap(px > 0);
  d->label->setMaximumWidth(px > 0 ? px : QWIDGETSIZE_MAX);
}
void tooltip_set_delays(Hwnd tip, int initial_ms, int autopop_ms) {
  auto* d = data_as<TipData>(tip);
  if (!d) return;
  d->initial_ms = initial_ms;
  d->autopop_ms = autopop_ms;
}
void tooltip_track_position(Hwnd tip, int x, int y) {
  auto* d = data_as<TipData>(tip);
  if (!d) return;
  // The label has no parent, so these are screen coordinates. They are also stored, because
  // activation moves the label to pos again after sizing it.
  d->pos = QPoint(x, y);
  d->label->move(d->pos);
}
void tooltip_track_activate(Hwnd tip, Hwnd window, int id, bool on) {
  auto* d = data_as<TipData>(tip);
  if (!d) return;
  Tool* t = find_tool(d, window, id);
  // An unknown tool is treated like switching off. The owner gets TTN_POP even if no tip was
  // visible, but not when the hide timer closes the tip, as that only hides the label.
  if (!on || !t) {
    d->label->hide();
    d->hide_timer->stop();
    if (d->owner) {
      NotifyHeader hdr;
      hdr.from = tip;
      hdr.id = static_cast<std::uintptr_t>(id);
      hdr.code = TTN_POP;
      call_proc(d->owner, WM_NOTIFY, static_cast<WParam>(id), reinterpret_cast<LParam>(&hdr));
    }
    return;
  }
  // Copied before the owner is called: its handler may add tools and leave t pointing at freed
  // storage.
  std::string text = t->text;
  if (t->callback && d->owner) {
    NotifyDispInfo di;
    di.hdr.from = tip;
    di.hdr.id = static_cast<std::uintptr_t>(id);
    di.hdr.code = TTN_GETDISPINFO;
    di.item = id;
    call_proc(d->owner, WM_NOTIFY, static_cast<WParam>(id), reinterpret_cast<LParam>(&di));
    // The owner fills a fixed array; the last byte is forced to zero so that reading it as a
    // string ends inside the array.
    di.text[sizeof di.text - 1] = 0;
    text = di.text;
  }
  // The handler may also have destroyed the tip, so its data is looked up afresh.
  d = data_as<TipData>(tip);
  if (!d) return;
  d->label->setText(QString::fromLatin1(text.c_str()));
  d->label->adjustSize();
  d->label->move(d->pos);
  d->label->show();
  // Showing again restarts the countdown. With autopop_ms at zero or below no countdown is
  // started.
  if (d->autopop_ms > 0) d->hide_timer->start(d->autopop_ms);
}
bool tooltip_shown(Hwnd tip) {
  auto* d = data_as<TipData>(tip);
  return d && d->label->isVisible();
}
std::string tooltip_shown_text(Hwnd tip) {
  auto* d = data_as<TipData>(tip);
  return d && d->label->isVisible() ? d->label->text().toLatin1().toStdString() : std::string();
}
Point tooltip_shown_position(Hwnd tip) {
  auto* d = data_as<TipData>(tip);
  if (!d) return {};
  return {d->label->x(), d->label->y()};
}

// Image lists.

Himagelist image_list_create(int cx, int cy) {
  // add_images divides by cx, so a list with an empty cell size is never made.
  if (cx <= 0 || cy <= 0) return nullptr;
  auto* l = new ImageListObject;
  l->cx = cx;
  l->cy = cy;
  return l;
}
void image_list_destroy(Himagelist l) { delete l; }

static int add_images(Himagelist l, Hgdi bitmap, bool keyed, ColorRef key) {
  if (!l || !is_bitmap(bitmap)) return -1;
  settle_bitmap(bitmap);
  const QImage& src = bitmap->image;
  // The bitmap is a strip of cells side by side: 100 pixels at cx 32 give 3 images, and the last 4
  // columns are dropped. Rows below cy are ignored too. The result is the index of the first new
  // image, or -1.
  int n = src.width() / l->cx;
  if (n <= 0 || src.height() < l->cy) return -1;
  int first = static_cast<int>(l->images.size());
  for (int i = 0; i < n; ++i) {
    // ARGB32 gives each pixel the layout of a QRgb, which the casts of scan lines here and in
    // image_list_draw depend on.
    QImage img = src.copy(i * l->cx, 0, l->cx, l->cy).convertToFormat(QImage::Format_ARGB32);
    // The key is compared by colour without alpha. Matching pixels become 0, whose zero alpha
    // makes image_list_draw skip them.
    if (keyed) {
      for (int y = 0; y < img.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
          if ((row[x] & 0xFFFFFF) == (to_qrgb(key) & 0xFFFFFF)) row[x] = 0;
      }
    }
    l->images.push_back(img);
  }
  return first;
}

int image_list_add_masked(Himagelist l, Hgdi bitmap, ColorRef key) { return add_images(l, bitmap, true, key); }
int image_list_add(Himagelist l, Hgdi bitmap) { return add_images(l, bitmap, false, 0); }
int image_list_count(Himagelist l) { return l ? static_cast<int>(l->images.size()) : 0; }
Size image_list_image_size(Himagelist l) { return l ? Size{l->cx, l->cy} : Size{}; }
bool image_list_draw(Himagelist l, int index, Hdc dc, int x, int y) {
  if (!l || !dc || index < 0 || index >= image_list_count(l)) return false;
  QImage* target = dc->target();
  if (!target) return false;
  x += dc->origin.x;
  y += dc->origin.y;
  const QImage& img = l->images[static_cast<std::size_t>(index)];
  // Whole pixels: transparent ones leave the target, the rest replace it.
  for (int row = 0; row < img.height(); ++row) {
    int ty = y + row;
    if (ty < 0 || ty >= target->height()) continue;
    const QRgb* in = reinterpret_cast<const QRgb*>(img.constScanLine(row));
    // Rows are written as QRgb, so the target must have 32-bit pixels.
    QRgb* out = reinterpret_cast<QRgb*>(target->scanLine(ty));
    for (int col = 0; col < img.width(); ++col) {
      int tx = x + col;
      if (tx < 0 || tx >= target->width() || qAlpha(in[col]) == 0) continue;
      // There is no blending: 0x80FF0000 is written as 0xFFFF0000.
      out[tx] = in[col] | 0xFF000000;
    }
  }
  return true;
}

namespace {

// The one drag of the program. image is a copy, so the list may be destroyed while the drag runs.
struct DragState {
  QImage image;
  QPoint hotspot;
  bool active = false;
  Hwnd over = nullptr;
  // The label is a child of the window under the drag and Qt deletes it with that window; QPointer
  // then turns null instead of dangling.
  QPointer<QLabel> label;
};
DragState& drag() {
  static DragState d;
  return d;
}

}  // namespace

bool image_list_begin_drag(Himagelist l, int index, Point hotspot) {
  if (!l || index < 0 || index >= image_list_count(l)) return false;
  // Comes after the checks, so a bad index leaves a running drag alone. Nothing is visible until
  // image_list_drag_enter.
  image_list_end_drag();
  DragState& d = drag();
  d.image = l->images[static_cast<std::size_t>(index)];
  d.hotspot = QPoint(hotspot.x, hotspot.y);
  d.active = true;
  return true;
}

bool image_list_drag_enter(Hwnd over, Point p) {
  DragState& d = drag();
  if (!d.active || !window_alive(over) || !over->widget) return false;
  // Entering a second window without leaving the first removes the old label here.
  delete d.label;
  d.over = over;
  // Shown above the window's children, without taking the mouse.
  d.label = new QLabel(over->widget);
  d.label->setAttribute(Qt::WA_TransparentForMouseEvents);
  d.label->setPixmap(QPixmap::fromImage(d.image));
  d.label->resize(d.image.size());
  d.label->raise();
  d.label->show();
  return image_list_drag_move(p);
}

bool image_list_drag_move(Point p) {
  DragState& d = drag();
  if (!d.active || !d.label || !window_alive(d.over)) return false;
  // p is in the client coordinates of the window entered. With a hotspot of (16, 16), a point of
  // (100, 80) puts the label's corner at (84, 64).
  d.label->move(QPoint(p.x, p.y) - d.hotspot);
  return true;
}

// Keeps image and active, so the same drag can enter another window.
void image_list_drag_leave() {
  DragState& d = drag();
  delete d.label;
  d.over = nullptr;
}

void image_list_end_drag() {
  // Has to come before the reset: overwriting a QPointer does not delete the label it points to.
  image_list_drag_leave();
  drag() = DragState{};
}

bool drag_image_shown() { return drag().label && drag().label->isVisible(); }
Point drag_image_position() {
  DragState& d = drag();
  return d.label ? Point{d.label->x(), d.label->y()} : Point{};
}

}  // namespace plat
