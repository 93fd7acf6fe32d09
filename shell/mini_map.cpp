/*
 * Runs the one window that shows the whole map as a small picture, stretched to whatever size the
 * client area has. The picture is a snapshot with one pixel per map square: it is rebuilt when the
 * window is created, when the units item is toggled and when refresh_mini_map is called, while
 * painting just copies it. A click is scaled back to a column and row and posted to the main
 * window, which decides what to do with it. The window, menu and bitmap handles are shared file
 * state that WM_DESTROY clears, so a later opening starts afresh.
 */
#include "shell/mini_map.h"

#include "Source/game_play_interface.h"
#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/terrain_db.h"
#include "settings/texts.h"
#include "shell/app_messages.h"
#include "shell/map_view.h"
#include "shell/menus.h"
#include "shell/program.h"
#include "shell/window_state.h"

using plat::Hgdi;
using plat::Hwnd;

namespace {

constexpr const char* kClassName = "MiniMap";
constexpr TextId kCaptionText = 877;

Hwnd g_window = nullptr;
Hgdi g_bitmap = nullptr;
plat::Hmenu g_menu = nullptr;
// Survives closing the window, as g_last does, so the next opening keeps the choice.
bool g_show_units = false;
// The last geometry in this run; x = -1 until the first opening.
plat::Rect g_last{-1, 0, 0, 0};

// The old bitmap goes first, so a null view or an empty map leaves no picture; paint then draws
// nothing and clicks are ignored.
void rebuild_bitmap(MapView* view) {
  if (g_bitmap) plat::delete_object(g_bitmap);
  g_bitmap = nullptr;
  if (!view) return;
  MapViewInfo info;
  view->describe_map(info);
  g_bitmap = build_mini_map_bitmap(info, g_show_units);
}

void check_units_item() {
  if (g_menu)
    plat::check_menu_item(g_menu, IDM_MINI_MAP_UNITS, g_show_units ? plat::MF_CHECKED : plat::MF_UNCHECKED);
}

void paint(Hwnd w) {
  plat::PaintStruct ps;
  plat::Hdc dc = plat::begin_paint(w, ps);
  if (!plat::is_minimized(w) && plat::is_bitmap(g_bitmap)) {
    plat::Rect r = plat::client_rect(w);
    plat::Size s = plat::bitmap_size(g_bitmap);
    plat::Hdc from = plat::create_compatible_dc(dc);
    Hgdi old = plat::select_object(from, g_bitmap);
    // When shrinking, this mode drops pixels instead of combining them, so the colours of squares
    // are not mixed.
    int old_mode = plat::set_stretch_blt_mode(dc, plat::COLORONCOLOR);
    plat::stretch_blt(dc, 0, 0, r.width(), r.height(), from, 0, 0, s.cx, s.cy, plat::SRCCOPY);
    plat::set_stretch_blt_mode(dc, old_mode);
    // The bitmap outlives this paint and is deleted elsewhere, so it must not stay selected in a
    // device context.
    plat::select_object(from, old);
    plat::delete_dc(from);
  }
  plat::end_paint(w, ps);
}

void remember_geometry(Hwnd w) {
  // A minimized window has no useful rectangle; the last normal one is kept for the next opening.
  if (plat::is_minimized(w)) return;
  g_last = plat::window_rect(w);
}

plat::LResult mini_map_proc(Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  switch (msg) {
    case plat::WM_CREATE:
      // This message arrives while create_window is still running, before open_mini_map has the
      // handle. The menu already exists by then, so its check mark can be set.
      g_window = w;
      check_units_item();
      rebuild_bitmap(g_current_map_view);
      return 0;
    case plat::WM_PAINT:
      paint(w);
      return 0;
    case plat::WM_COMMAND:
      if (plat::low_word(wp) == IDM_MINI_MAP_UNITS) {
        g_show_units = !g_show_units;
        check_units_item();
        refresh_mini_map(g_current_map_view);
        return 0;
      }
      break;
    case plat::WM_LBUTTONDOWN: {
      if (!plat::is_bitmap(g_bitmap)) return 0;
      plat::Rect r = plat::client_rect(w);
      plat::Size s = plat::bitmap_size(g_bitmap);
      int column = 0, row = 0;
      mini_map_square_at(plat::low_short(static_cast<plat::WParam>(lp)),
                         plat::high_short(static_cast<plat::WParam>(lp)), r.width(), r.height(), s.cx, s.cy, column,
                         row);
      // The column travels in wparam and the row in lparam. Posting lets this handler return
      // before the main window reacts.
      if (g_main_window)
        plat::post_message(g_main_window, UM_MINIMAP_CLICK, static_cast<plat::WParam>(column),
                           static_cast<plat::LParam>(row));
      return 0;
    }
    case plat::WM_MOUSEMOVE:
      // Hovering is enough to take the keyboard focus; the test avoids setting it again on every
      // move.
      if (plat::focus_window() != w) plat::set_focus(w);
      return 0;
    case plat::WM_MOVE:
    case plat::WM_SIZE:
      remember_geometry(w);
      return 0;
    case plat::WM_CLOSE:
      plat::destroy_window(w);
      return 0;
    case plat::WM_DESTROY:
      if (g_bitmap) plat::delete_object(g_bitmap);
      g_bitmap = nullptr;
      g_window = nullptr;
      if (g_menu) plat::destroy_menu(g_menu);
      g_menu = nullptr;
      return 0;
  }
  return plat::default_window_proc(w, msg, wp, lp);
}

}  // namespace

bool register_mini_map_class() {
  // The static initializer runs once, so repeated openings reuse the first result, even a failed
  // one.
  static const bool registered = [] {
    plat::WindowClass wc;
    wc.name = kClassName;
    wc.proc = mini_map_proc;
    wc.style = plat::CS_DBLCLKS | plat::CS_HREDRAW | plat::CS_VREDRAW;
    wc.cursor = plat::IDC_ARROW;
    return plat::register_window_class(wc);
  }();
  return registered;
}

void open_mini_map() {
  if (g_window) {
    plat::show_window(g_window, plat::SW_RESTORE);
    return;
  }
  register_mini_map_class();
  if (g_last.left == -1)
    g_last = remembered_window_rect();
  // WM_MOVE and WM_SIZE rewrite g_last, so creation works from a copy.
  const plat::Rect at = g_last;
  g_menu = create_menu_by_id(IDM_MINI_MAP);
  const char* caption = get_text(kCaptionText);
  Hwnd w = plat::create_window(kClassName, caption && *caption ? caption : "Strategic Map", plat::WS_OVERLAPPEDWINDOW,
                               at.left, at.top, at.width(), at.height(), nullptr);
  if (!w) {
    if (g_menu) plat::destroy_menu(g_menu);
    g_menu = nullptr;
    return;
  }
  g_window = w;
  if (g_menu) plat::set_menu(w, g_menu);
  check_units_item();
  plat::show_window(w, plat::SW_SHOW);
}

void refresh_mini_map(MapView* view) {
  if (!g_window) return;
  rebuild_bitmap(view);
  // No erase is requested because the stretched picture covers the whole client area. A minimized
  // window still gets its new bitmap and shows it once restored.
  if (!plat::is_minimized(g_window)) plat::invalidate(g_window, nullptr, false);
}

void close_mini_map() {
  if (g_window) plat::destroy_window(g_window);
}

Hwnd mini_map_window() { return g_window; }
Hgdi mini_map_bitmap() { return g_bitmap; }
bool mini_map_show_units() { return g_show_units; }

// The caller owns the returned bitmap. A map without squares gives null; one without terrain gives
// a bitmap whose pixels are not set here.
Hgdi build_mini_map_bitmap(const MapViewInfo& info, bool show_units) {
  if (info.width <= 0 || info.height <= 0) return nullptr;
  Hgdi bitmap = plat::create_bitmap(info.width, info.height);
  if (!info.terrain) return bitmap;
  for (int x = 0; x < info.width; ++x)
    for (int y = 0; y < info.height; ++y) {
      const MapLoc square(x, y);
      const GameUnit* unit = nullptr;
      // Levels are searched from LEVEL_ORBITAL towards LEVEL_SUB_GROUND and the first unit found
      // wins, hiding both lower units and the terrain.
      if (show_units && info.game)
        for (int level = LEVEL_ORBITAL; level <= LEVEL_SUB_GROUND && !unit; ++level)
          unit = info.game->find_unit_at(square, level);
      // Stays black when the square has neither a unit to show nor a known terrain category.
      plat::ColorRef color = 0;
      if (unit) {
        const SeatColor c = info.game->primary_colour(unit->m_owner);
        color = plat::rgb(c.red, c.green, c.blue);
      } else if (info.terrain_database) {
        if (const TerrainCategory* c = info.terrain_database->category_of_terrain(info.terrain[x][y]))
          color = plat::rgb(c->red, c->green, c->blue);
      }
      plat::set_bitmap_pixel(bitmap, x, y, color);
    }
  return bitmap;
}

void mini_map_square_at(int x, int y, int client_width, int client_height, int map_width, int map_height,
                        int& column, int& row) {
  // Multiplying before dividing keeps the precision: in a client 400 wide showing 100 columns, x =
  // 399 gives 39900 / 400 = 99, the last column. A client without width or height gives 0 instead
  // of a division by zero.
  column = client_width > 0 ? x * map_width / client_width : 0;
  row = client_height > 0 ? y * map_height / client_height : 0;
}
