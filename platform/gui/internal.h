// Shared state of the Qt backend. Included only by the layer's own .cpp files.
#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/gdi.h"
#include "platform/gui/messages.h"
#include "platform/gui/types.h"

class QMenuBar;

namespace plat {

// Small unsmoothed text keeps its word spaces only with full hinting: the
// default hinting rounds them away at dialog sizes.
inline constexpr QFont::HintingPreference kTextHinting = QFont::PreferFullHinting;

inline QColor to_qcolor(ColorRef c) { return QColor(red_of(c), green_of(c), blue_of(c)); }
inline ColorRef from_qrgb(QRgb c) { return rgb(qRed(c), qGreen(c), qBlue(c)); }
inline QRgb to_qrgb(ColorRef c) { return qRgb(red_of(c), green_of(c), blue_of(c)); }

// Every GdiObject, on the heap or on the stack, is known while it exists, so
// that a handle from a procedure's answer or a deleted object is never read.
struct GdiObject {
  GdiObject();
  GdiObject(const GdiObject& other);
  GdiObject& operator=(const GdiObject& other) = default;
  ~GdiObject();
  enum Kind { Pen, Brush, Font, Bitmap } kind = Pen;
  bool stock = false;
  int pen_style = 0;
  int width = 1;
  ColorRef color = 0;
  bool null_brush = false;
  QFont font;
  QImage image;  // Format_RGB32; monochrome bitmaps hold only black and white
  bool mono = false;
  int bits = 32;
  std::vector<ColorRef> palette;
  // Pieces of 32 pixels of each row made black by blacken_bitmap and not yet
  // written, a bit each (black_words words a row); black_count pieces in all.
  std::vector<std::uint64_t> black_pieces;
  int black_words = 0;
  int black_count = 0;
};

// Writes the pending black pieces of a bitmap that meet the area.
void settle_area(GdiObject* bitmap, int left, int top, int right, int bottom);
// The area is about to be written whole: only pending pieces it covers in part
// are written black first.
void cover_area(GdiObject* bitmap, int left, int top, int right, int bottom);
inline void settle_bitmap(GdiObject* bitmap) {
  if (bitmap && bitmap->black_count > 0) settle_area(bitmap, 0, 0, bitmap->image.width(), bitmap->image.height());
}

struct DeviceContext {
  Hwnd window = nullptr;  // a window DC, or null for a memory DC
  Hgdi bitmap = nullptr;  // selected bitmap of a memory DC
  Hgdi pen = nullptr;
  Hgdi brush = nullptr;
  Hgdi font = nullptr;
  ColorRef text = 0;
  ColorRef bk = 0xFFFFFF;
  int bk_mode = OPAQUE;
  int stretch_mode = BLACKONWHITE;
  Point pos;
  Point origin;  // added to every coordinate drawn at or read from
  QImage* target() const;  // the pixels drawn on, or null
  bool mono() const;
};

// Per-control state lives with the control's Qt object; this is its base.
struct ControlData {
  virtual ~ControlData() = default;
};

struct WindowObject {
  QPointer<QWidget> frame;   // the outer widget (top-level frame or the control itself)
  QPointer<QWidget> widget;  // the client area (children go here)
  QMenuBar* menu_bar = nullptr;
  Hmenu menu = nullptr;
  std::string class_name;
  WndProc proc = nullptr;
  DlgProc dlg_proc = nullptr;
  int id = 0;
  unsigned style = 0;
  unsigned class_style = 0;  // CS_ bits of its window class
  Hwnd parent = nullptr;
  Hwnd owner = nullptr;
  LParam user_data = 0;
  bool alive = true;
  bool is_control = false;
  bool is_dialog = false;
  bool dialog_ended = false;
  LResult dialog_result = 0;
  bool invalid = true;
  bool erase = true;
  bool accept_files = false;
  int cursor = 0;
  Hgdi background = nullptr;
  Hgdi font = nullptr;  // the caller's handle given by set_window_font
  QImage surface;  // what procedure windows paint on
  std::string title;  // text of child windows that are not controls
  std::unique_ptr<ControlData> data;
  // Top-level windows: the frame rectangle asked for and the window manager's
  // borders it was worked out with. Until the window's own borders are known
  // (once it is on the screen) the placement waits to be put right.
  Rect placed;
  QMargins borders;
  bool placing = false;
  bool centred = false;  // a dialog centred on its owner: stays so when the borders come
};

// Registry of live windows.
Hwnd window_of(const QWidget* w);  // the window whose frame or client is w or an ancestor of w
void register_widget(QWidget* w, Hwnd h);
void unregister_widget(QWidget* w);
bool window_alive(Hwnd h);
// Moves a top-level dialog into the work area of its screen (where it fits).
void keep_dialog_on_screen(Hwnd d);

// Top-level windows are placed and measured by their frame, title bar and
// borders included (window_frame.cpp).
QMargins guessed_frame_borders();  // the borders the window manager gave the last window
QMargins frame_borders(Hwnd h);    // this window's, as known now
Rect top_level_rect(Hwnd h);       // the frame in screen coordinates
void place_frame(Hwnd h, const Rect& frame);
// A dialog of the client size its template gives, its frame centred over its owner's.
void centre_dialog_on_owner(Hwnd d);
// Called when a top-level window is shown, moved, resized or exposed: a
// placement made with other borders than the window manager's is put right.
void settle_frame(Hwnd h);

// Calls into game procedures; counts the depth so that nested native loops
// know to deliver posted messages themselves.
LResult call_proc(Hwnd h, unsigned msg, WParam wp, LParam lp);
int dispatch_depth();

// Notifications from controls to their parent.
LResult notify_command(Hwnd control, unsigned code);
LResult notify_parent(Hwnd control, NotifyHeader& hdr, int code);
LResult notify_scroll(Hwnd control, unsigned message, unsigned code, int pos);
// Tells the parent when the control gains or loses the keyboard focus: WM_COMMAND
// with set_code or kill_code, or WM_NOTIFY when as_notify.
void notify_focus(Hwnd control, QWidget* widget, int set_code, int kill_code, bool as_notify);

template <class W>
W* widget_as(Hwnd h) {
  return window_alive(h) && h->widget ? qobject_cast<W*>(h->widget.data()) : nullptr;
}
template <class D>
D* data_as(Hwnd h) {
  return window_alive(h) ? dynamic_cast<D*>(h->data.get()) : nullptr;
}
// Renders an owner-drawn item: a DC on a temporary image for the WM_DRAWITEM handler.
QImage owner_draw(Hwnd control, unsigned ctl_type, int item, unsigned state, QSize size, LParam data);
struct ImageListObject {
  int cx = 16;
  int cy = 16;
  std::vector<QImage> images;  // ARGB32, transparent where the key colour was
};
struct TreeItemObject;  // a QTreeWidgetItem underneath

// Built-in control classes (controls.cpp); null when the class is not one.
QWidget* create_control(Hwnd h, const std::string& class_name, const std::string& title, unsigned style,
                        QWidget* parent);
// Colour messages sent to the parent when a control is made or repainted.
void apply_control_colors(Hwnd control);


// Key events held for re-injection into controls after dispatch.
bool reinject_key(Hwnd h, const Msg& m);
unsigned vk_from_qt(int qt_key, Qt::KeyboardModifiers mods);
int qt_key_from_vk(unsigned vk);

// Messages of the layer's own use, below WM_USER and unused by the names above.
enum : unsigned { WM_LAYER_DELETE_DROP = 0x03F0 };

Hgdi make_gdi(GdiObject::Kind kind);
// The object h names when it exists and is of that kind, else null. Nothing
// behind h is read before the check.
GdiObject* live_gdi(Hgdi h, GdiObject::Kind kind);
GdiObject* live_gdi(Hgdi h);  // of any kind
QFont font_of(Hgdi font);
QFont default_font();

// The brush a window erases its background with: a dialog asks its procedure
// first and falls back to the light grey; null when there is none. The
// procedure may destroy the window meanwhile: callers check it is alive.
Hgdi erase_brush(Hwnd w, WParam dc);

void kill_window_timers(Hwnd w);
// Removes a destroyed window's queued messages, so that none reaches a later
// window made at the same address; WM_DROPFILES payloads are freed.
void purge_window_messages(Hwnd w);
Hwnd make_window_object(const std::string& class_name, const std::string& title, unsigned style, Hwnd parent,
                        int id, WndProc proc, DlgProc dlg_proc);
Hgdi class_background(const std::string& class_name);

// Menus attach to top-level windows (menu.cpp).
void attach_menu_bar(Hwnd w, Hmenu m);

}  // namespace plat
