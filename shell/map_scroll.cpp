/*
 * Keeps the map view's scroll origin and zoom size in step with the scroll bars, and runs the
 * status bar, map cursor, status log and sighting-age dialog. Bar messages and scroll commands end
 * in on_scroll, the wheel in wheel_scroll, and both pass a new origin to scroll_to; center_on and
 * zooming write the origin themselves and mark the frame stale. update_scroll_bars decides which
 * bars show and sets the margins they take, while sync_scroll_positions only moves the thumbs. The
 * dialog procedures are static and reach the view through g_current_map_view, so they check it for
 * null. Status messages also go into a program-wide history that lasts as long as the status bar
 * window.
 */
#include "shell/map_scroll.h"

#include <algorithm>

#include "Source/game_unit.h"
#include "platform/core/message_box.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/map_draw.h"
#include "shell/program.h"
#include "shell/status_log.h"

// Oldest first. set_status_text appends and trims, and destroying the status bar empties it.
std::vector<std::string> g_status_history;
// Index of the message last stepped to, or kHistoryNewest when no stepping has happened since the
// last message.
int g_status_history_cursor = kHistoryNewest;
// The pane tips ask these for their text each time it is requested. While one is null, pane_proc
// neither moves nor shows that pane's tip.
PaneTipCallback g_turn_pane_tip = nullptr;
PaneTipCallback g_picture_pane_tip = nullptr;

namespace {

// Trimming starts when the history reaches 61 lines and drops it to 12, so the erase runs once in
// 49 messages rather than on each one.
constexpr size_t kHistoryTrimAt = 61;
constexpr size_t kHistoryKept = 12;

// Position and size here are only starting values: place() later fits the dialog to its band and
// the control to the whole dialog.
constexpr plat::DialogControl kHScrollControls[] = {
    {"ScrollBar", IDC_SCROLL_BAR, 0, 0, 200, 10, plat::SBS_HORZ, ""},
};
constexpr plat::DialogTemplate kHScroll{IDD_HSCROLL_BAR, 200, 10, "MS Sans Serif", 8, plat::WS_CHILD, "",
                                        kHScrollControls};
constexpr plat::DialogControl kVScrollControls[] = {
    {"ScrollBar", IDC_SCROLL_BAR, 0, 0, 10, 200, plat::SBS_VERT, ""},
};
constexpr plat::DialogTemplate kVScroll{IDD_VSCROLL_BAR, 10, 200, "MS Sans Serif", 8, plat::WS_CHILD, "",
                                        kVScrollControls};
constexpr plat::DialogTemplate kCorner{IDD_SCROLL_CORNER, 10, 10, "MS Sans Serif", 8, plat::WS_CHILD, "", {}};

// layout_status_bar replaces these positions. The three buttons are owner-drawn, so nothing
// appears on them until status_bar_proc answers WM_DRAWITEM.
constexpr plat::DialogControl kStatusControls[] = {
    {"Static", IDC_STATUS_TEXT, 3, 0, 200, 12, plat::SS_LEFT, ""},
    {"Button", IDC_TURN_PANE, 300, 0, 60, 12, plat::BS_OWNERDRAW, ""},
    {"Button", IDC_WHEEL_AXIS, 370, 3, 6, 6, plat::BS_OWNERDRAW, ""},
    {"Button", IDC_PICTURE_PANE, 280, 0, 12, 12, plat::BS_OWNERDRAW, ""},
};
constexpr plat::DialogTemplate kStatusBar{IDD_STATUS_BAR, 400, 12, "MS Sans Serif", 8, plat::WS_CHILD, "",
                                          kStatusControls};

constexpr plat::DialogControl kSightAgeControls[] = {
    {"Static", IDC_SIGHT_AGE_TEXT, 7, 9, 130, 8, plat::SS_LEFT, "Age above which sightings are hidden:"},
    {"Edit", IDC_SIGHT_AGE_EDIT, 140, 7, 30, 12, plat::ES_AUTOHSCROLL | plat::WS_TABSTOP | plat::WS_BORDER, ""},
    {"Button", IDC_SIGHT_AGE_USE, 7, 28, 50, 14, plat::BS_OWNERDRAW | plat::WS_TABSTOP, "Use"},
    {"Button", IDC_SIGHT_AGE_SAVE, 63, 28, 50, 14, plat::BS_OWNERDRAW | plat::WS_TABSTOP, "Save"},
    {"Button", IDC_SIGHT_AGE_CANCEL, 119, 28, 50, 14, plat::BS_OWNERDRAW | plat::WS_TABSTOP, "Cancel"},
};
constexpr plat::DialogTemplate kSightAge{IDD_SIGHTING_AGE, 177, 49, "MS Sans Serif", 8,
                                         plat::WS_POPUP | plat::WS_CAPTION | plat::WS_SYSMENU, "Sighting Age",
                                         kSightAgeControls};

plat::Size client_size() {
  plat::Rect c = plat::client_rect(g_main_window);
  return {c.width(), c.height()};
}

// The checks run in this order so that a null or already destroyed handle never reaches
// is_visible.
bool bar_visible(plat::Hwnd dialog) { return dialog && plat::is_window(dialog) && plat::is_visible(dialog); }

plat::Hwnd bar_of(plat::Hwnd dialog) { return dialog ? plat::dialog_item(dialog, IDC_SCROLL_BAR) : nullptr; }

// Places a bar's dialog and its control over the whole of it.
void place(plat::Hwnd dialog, int x, int y, int w, int h) {
  // A bar that could not be created is skipped, so callers need not check.
  if (!dialog) return;
  // In a very small window the computed width or height can be negative; it becomes 0.
  plat::move_window(dialog, x, y, std::max(0, w), std::max(0, h));
  if (plat::Hwnd bar = bar_of(dialog)) plat::move_window(bar, 0, 0, std::max(0, w), std::max(0, h));
}

// Copies a whole image onto the square at (x, y), stretched to size.
void stretch_image(plat::Hdc dc, plat::Hgdi image, int x, int y, int size) {
  // With no image loaded nothing is drawn, and the square keeps its terrain.
  if (!plat::is_bitmap(image)) return;
  plat::Size s = plat::bitmap_size(image);
  plat::Hdc mem = plat::create_compatible_dc();
  plat::Hgdi old = plat::select_object(mem, image);
  // Dropped rows and columns are discarded instead of being combined with their neighbours, which
  // would spoil the colours of a shrunken image.
  plat::set_stretch_blt_mode(dc, plat::COLORONCOLOR);
  plat::stretch_blt(dc, x, y, size, size, mem, 0, 0, s.cx, s.cy, plat::SRCCOPY);
  // The bitmap must leave the memory DC before the DC is deleted; while it is selected, GDI would
  // refuse to delete it later.
  plat::select_object(mem, old);
  plat::delete_dc(mem);
}

// Where the cursor square lies on the window, or false when it is hidden
// behind a non-wrapping origin.
bool cursor_position(const MapViewInfo& info, MapLoc square, int x0, int y0, int& x, int& y) {
  // On a wrapping axis a coordinate below the origin is not hidden: it comes into view again past
  // the seam, so only non-wrapping axes are tested.
  if (!info.h_wrap && square.x < info.scroll_x) return false;
  if (!info.v_wrap && square.y < info.scroll_y) return false;
  square_to_map_offset(square, x, y, info);
  x += x0;
  y += y0;
  return true;
}

// The status bar's two panes answer their tool-tips' text requests from the
// program-wide callbacks.
plat::WndProc g_turn_pane_previous = nullptr;
// The panes' own window procedures, kept when status_bar_proc subclasses them, so that pane_proc
// can pass on what it does not answer.
plat::WndProc g_picture_pane_previous = nullptr;
// Each pane's tip window (a child of the pane, which answers its text requests).
plat::Hwnd g_turn_pane_tip_window = nullptr;
// Set when the status bar is initialised and cleared when it is destroyed, since the tips die with
// their panes.
plat::Hwnd g_picture_pane_tip_window = nullptr;

// One procedure serves both panes; the control id of the window tells which tip, callback and
// previous procedure apply.
plat::LResult pane_proc(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  const bool turn = plat::control_id(w) == IDC_TURN_PANE;
  if (msg == plat::WM_MOUSEMOVE) {
    // The tip follows the pointer while it rests on the pane, just below it.
    plat::Hwnd tip = turn ? g_turn_pane_tip_window : g_picture_pane_tip_window;
    if (tip && (turn ? g_turn_pane_tip : g_picture_pane_tip)) {
      // The pointer position is packed as two signed 16-bit words. Without the casts a position of
      // -1, possible while the mouse is captured, would read as 65535.
      const plat::Point at = plat::client_to_screen(
          w, {static_cast<int16_t>(plat::low_word(static_cast<std::uintptr_t>(lp))),
              static_cast<int16_t>(plat::high_word(static_cast<std::uintptr_t>(lp))) + 20});
      plat::tooltip_track_position(tip, at.x, at.y);
      plat::tooltip_track_activate(tip, w, plat::control_id(w), true);
    }
  }
  if (msg == plat::WM_NOTIFY && lp) {
    auto* info = reinterpret_cast<plat::NotifyDispInfo*>(lp);
    if (info->hdr.code == plat::TTN_GETDISPINFO) {
      if (PaneTipCallback tip = turn ? g_turn_pane_tip : g_picture_pane_tip) {
        const char* text = tip();
        std::string line = text ? text : "";
        // Cut to leave room for the terminating zero in the fixed buffer of the notification; a
        // longer text loses its end.
        line.resize(std::min(line.size(), sizeof(info->text) - 1));
        std::copy(line.begin(), line.end(), info->text);
        info->text[line.size()] = '\0';
      }
      // Answered even without a callback, in which case the text field stays as it came.
      return 0;
    }
  }
  // A mouse move also gets here after moving the tip, so the button still sees it.
  plat::WndProc previous = turn ? g_turn_pane_previous : g_picture_pane_previous;
  return previous ? plat::call_window_proc(previous, w, msg, wp, lp) : plat::default_window_proc(w, msg, wp, lp);
}

}  // namespace

// Null for any other id, and for both panes while no status bar exists.
plat::Hwnd status_pane_tip_window(int pane) {
  return pane == IDC_TURN_PANE ? g_turn_pane_tip_window : pane == IDC_PICTURE_PANE ? g_picture_pane_tip_window : nullptr;
}

void register_map_view_dialog_templates() {
  for (const plat::DialogTemplate* t : {&kHScroll, &kVScroll, &kCorner, &kStatusBar, &kSightAge})
    plat::register_dialog_template(t);
}

// ---- scroll bars ----

void MapView::create_scroll_bars() {
  // Each dialog is made only if its handle is still null, so calling this again creates just those
  // that failed or were missing.
  if (!m_hscroll) m_hscroll = plat::create_dialog(kHScroll, g_main_window, scroll_dialog_proc);
  if (!m_vscroll) m_vscroll = plat::create_dialog(kVScroll, g_main_window, scroll_dialog_proc);
  if (!m_corner) m_corner = plat::create_dialog(kCorner, g_main_window, scroll_dialog_proc);
}

// Works out which bars are needed, reserves their bands through the margins, then places them and
// sets their ranges. It must run again whenever the client size, square size or map size changes.
void MapView::update_scroll_bars() {
  MapViewInfo info;
  describe_map(info);
  const plat::Size c = client_size();
  const int s = std::max(1, info.square_size);
  const int avail_w = c.cx - info.right_panel_width;
  const int avail_h = c.cy - info.bottom_band_height - info.status_bar_height;
  // 0 not needed, 1 needed, 2 needed only when the other bar takes its band.
  auto need = [](int map_pixels, int avail) {
    // Suppose the band were 16 pixels and 800 were available: a map of 780 needs no bar, as 796
    // still fits; one of 801 needs it; one of 790 fits only while the other bar does not take its
    // 16 pixels.
    if (map_pixels + kScrollBand < avail) return 0;
    if (avail < map_pixels) return 1;
    return 2;
  };
  const int h_need = need(info.width * s, avail_w);
  const int v_need = need(info.height * s, avail_h);
  bool h_shown = h_need == 1, v_shown = v_need == 1;
  // An undecided axis follows the other one. If both are undecided, both bars stay hidden, because
  // each would be needed only on account of the other.
  if (h_need == 2) h_shown = v_shown;
  if (v_need == 2) v_shown = h_shown;
  set_bottom_margin(h_shown ? kScrollBand : 0);
  set_left_margin(v_shown ? kScrollBand : 0);
  // Described a second time because the margins have just changed, and the placing below takes the
  // band sizes from info.
  describe_map(info);
  if (m_hscroll) {
    if (h_shown) {
      place(m_hscroll, 0, c.cy - info.bottom_band_height - info.hscroll_height,
            c.cx - info.vscroll_width - info.right_panel_width, info.hscroll_height);
      const int area_w = c.cx - info.vscroll_width - info.right_panel_width;
      // Rounded up, so a partly visible column counts as part of the page.
      const int page = (area_w + s - 1) / s;
      plat::ScrollInfo si;
      si.min = 0;
      si.page = page;
      // A scroll bar's thumb stops at max - page + 1. With 100 columns of 32 pixels in 650 pixels,
      // the page is 21. Wrapping gives max 119 and a last position of 99, so any column can be the
      // origin. Not wrapping gives max 100 and a last position of 80, the same limit that
      // on_scroll applies.
      si.max = info.h_wrap ? info.width - 1 + area_w / s : info.width;
      si.pos = info.scroll_x;
      plat::scroll_set_info(bar_of(m_hscroll), si);
    }
    // Shown only after it has been placed and given its range, so it does not flash up at its old
    // position.
    plat::show_window(m_hscroll, h_shown ? plat::SW_SHOW : plat::SW_HIDE);
  }
  if (m_vscroll) {
    if (v_shown) {
      const int area_h = c.cy - info.hscroll_height - info.bottom_band_height - info.status_bar_height;
      place(m_vscroll, c.cx - info.vscroll_width - info.right_panel_width, info.status_bar_height, info.vscroll_width,
            area_h);
      plat::ScrollInfo si;
      si.min = 0;
      si.page = (area_h + s - 1) / s;
      // Same reckoning as for the columns, with rows.
      si.max = info.v_wrap ? info.height - 1 + area_h / s : info.height;
      si.pos = info.scroll_y;
      plat::scroll_set_info(bar_of(m_vscroll), si);
    }
    plat::show_window(m_vscroll, v_shown ? plat::SW_SHOW : plat::SW_HIDE);
  }
  if (m_corner) {
    // The corner fills the square where the two bands meet, which exists only while both bars
    // show.
    const bool both = h_shown && v_shown;
    if (both)
      place(m_corner, c.cx - info.vscroll_width - info.right_panel_width,
            c.cy - info.bottom_band_height - info.hscroll_height, info.vscroll_width, info.hscroll_height);
    plat::show_window(m_corner, both ? plat::SW_SHOW : plat::SW_HIDE);
  }
}

// Moves the thumbs only, leaving ranges and visibility alone. Needed after a change of origin that
// did not come through on_scroll.
void MapView::sync_scroll_positions() {
  if (plat::Hwnd bar = bar_of(m_hscroll)) plat::scroll_set_pos(bar, m_scroll_x);
  if (plat::Hwnd bar = bar_of(m_vscroll)) plat::scroll_set_pos(bar, m_scroll_y);
}

void MapView::on_scroll(bool horizontal, unsigned code, int position) {
  // A hidden bar means no scrolling on that axis, and this holds for scroll commands too, since
  // they arrive here.
  if (!bar_visible(horizontal ? m_hscroll : m_vscroll)) return;
  MapViewInfo info;
  describe_map(info);
  const plat::Size c = client_size();
  const int s = std::max(1, info.square_size);
  const int size = horizontal ? info.width : info.height;
  const bool wrap = horizontal ? info.h_wrap != 0 : info.v_wrap != 0;
  const int page = horizontal ? (c.cx - info.vscroll_width) / s
                              : (c.cy - info.bottom_band_height - info.status_bar_height - info.hscroll_height) / s;
  const int origin = horizontal ? m_scroll_x : m_scroll_y;
  // Starts at the present origin so that the relative codes can add to it; only the two thumb
  // codes use position.
  int next = origin;
  switch (code) {
    case plat::SB_LINELEFT: next -= 1; break;
    case plat::SB_LINERIGHT: next += 1; break;
    case plat::SB_PAGELEFT: next -= page; break;
    case plat::SB_PAGERIGHT: next += page; break;
    case plat::SB_THUMBPOSITION:
    case plat::SB_THUMBTRACK: next = position; break;
    // Other codes, such as the end-of-scroll notice, move nothing.
    default: return;
  }
  if (wrap && size > 0) {
    // With 100 columns, an origin of 95 and a page of 20 give 115, which becomes 15; one step left
    // from 0 gives -1, which becomes 99.
    if (next < 0) next += size;
    if (next >= size) next -= size;
  } else {
    const int visible =
        horizontal ? (c.cx - info.vscroll_width - info.right_panel_width) / s
                   : (c.cy - info.bottom_band_height - info.status_bar_height - info.hscroll_height) / s;
    // The lower bound is applied last: when the map is smaller than the area, size - visible is
    // negative and the origin must still be 0.
    next = std::max(0, std::min(next, size - visible));
  }
  // At an edge, or when a drag stays within one square, nothing changed, and the redraw is spared.
  if (next == origin) return;
  plat::scroll_set_pos(bar_of(horizontal ? m_hscroll : m_vscroll), next);
  scroll_to(horizontal ? next : m_scroll_x, horizontal ? m_scroll_y : next);
}

// Translates a command into the codes a scroll bar would send. A diagonal command becomes two
// on_scroll calls, horizontal first, so one axis can still move when the other is at its edge or
// has no bar.
void MapView::scroll_command(int command_id) {
  // Not 0, because 0 is itself a valid code (SB_LINELEFT and SB_LINEUP).
  constexpr int kNone = -1;
  struct Row {
    int id;
    int h;
    int v;
  };
  using plat::SB_LINEDOWN, plat::SB_LINELEFT, plat::SB_LINERIGHT, plat::SB_LINEUP, plat::SB_PAGEDOWN,
      plat::SB_PAGELEFT, plat::SB_PAGERIGHT, plat::SB_PAGEUP;
  static constexpr Row kRows[] = {
      {SB_LINE_RIGHT, SB_LINERIGHT, kNone},     {SB_LINE_LEFT, SB_LINELEFT, kNone},
      {SB_LINE_UP, kNone, SB_LINEUP},           {SB_LINE_RUP, SB_LINERIGHT, SB_LINEUP},
      {SB_LINE_LUP, SB_LINELEFT, SB_LINEUP},    {SB_LINE_DOWN, kNone, SB_LINEDOWN},
      {SB_LINE_RDOWN, SB_LINERIGHT, SB_LINEDOWN}, {SB_LINE_LDOWN, SB_LINELEFT, SB_LINEDOWN},
      {SB_PAGE_RIGHT, SB_PAGERIGHT, kNone},     {SB_PAGE_LEFT, SB_PAGELEFT, kNone},
      {SB_PAGE_UP, kNone, SB_PAGEUP},           {SB_PAGE_RUP, SB_PAGERIGHT, SB_PAGEUP},
      {SB_PAGE_LUP, SB_PAGELEFT, SB_PAGEUP},    {SB_PAGE_DOWN, kNone, SB_PAGEDOWN},
      {SB_PAGE_RDOWN, SB_PAGERIGHT, SB_PAGEDOWN}, {SB_PAGE_LDOWN, SB_PAGELEFT, SB_PAGEDOWN},
  };
  for (const Row& r : kRows) {
    if (r.id != command_id) continue;
    // The position of 0 is a filler: the table holds only line and page codes, which ignore it.
    if (r.h != kNone) on_scroll(true, static_cast<unsigned>(r.h), 0);
    if (r.v != kNone) on_scroll(false, static_cast<unsigned>(r.v), 0);
    return;
  }
}

namespace {
// Fits step_loc to the MapStepFunc signature. user must point to a MapViewInfo that outlives the
// call, as the one in zoom_keeping_centre does.
bool step_in_view(MapLoc& loc, int dx, int dy, void* user) {
  const auto& info = *static_cast<const MapViewInfo*>(user);
  return step_loc(loc, dx, dy, info.width, info.height, info.h_wrap != 0, info.v_wrap != 0);
}
}  // namespace

// Returns whether the size changed, so that the caller can skip its rebuild when it did not.
bool MapView::zoom_keeping_centre(int new_size) {
  if (new_size == m_square_size) return false;
  MapViewInfo info;
  describe_map(info);
  int x = m_scroll_x, y = m_scroll_y;
  // Must come before m_square_size is changed: info has to describe the old size for the origin at
  // the new one to be worked out from it.
  zoom_scroll_origin(info, new_size, x, y, step_in_view, &info);
  m_square_size = new_size;
  m_scroll_x = x;
  m_scroll_y = y;
  m_frame_stale = true;
  // The square size decides which bars are needed and how long their pages are, so a zoom needs
  // the full update and not just new thumb positions.
  update_scroll_bars();
  sync_scroll_positions();
  return true;
}

void MapView::zoom_to_level(int level, const GameUnit* shown, const GamePlayInterface& colours) {
  if (zoom_keeping_centre(zoom_size(level))) {
    // draw_cursor copies the unit image without stretching it, so the image has to be made anew
    // after a change of size.
    if (shown) set_unit_cursor(shown, colours);
    rebuild_map();
  }
  // Stored even if the size stayed the same, so the last level asked for is the one remembered.
  set_int_property(PROP_LAST_ZOOM, level);
  save_int_property(PROP_LAST_ZOOM);
}

// Moves the origin so that the square lies near the middle of the view, as far as a non-wrapping
// edge allows.
void MapView::center_on(MapLoc square) {
  MapViewInfo info;
  describe_map(info);
  // A square off the map (a peer may name any) leaves the view where it is.
  if (square.is_none() || square.x >= info.width || square.y >= info.height) return;
  const plat::Size area = map_area_size(info);
  const int s = std::max(1, info.square_size);
  // With 100 columns and 20 visible, column 5 gives 5 - 10 = -5: origin 95 if the map wraps, 0 if
  // not. When the whole map fits, a wrapping one is turned so that the square is in its middle,
  // and a non-wrapping one starts at 0.
  auto origin_for = [](int at, int visible, int size, bool wrap) {
    int o = 0;
    if (visible < size)
      o = at - visible / 2;
    else if (wrap)
      o = at - size / 2;
    if (o < 0) o = wrap ? o + size : 0;
    return o;
  };
  m_scroll_x = origin_for(square.x, (area.cx + s - 1) / s, info.width, info.h_wrap != 0);
  m_scroll_y = origin_for(square.y, (area.cy + s - 1) / s, info.height, info.v_wrap != 0);
  // Every square moved.
  m_frame_stale = true;
  // The margins and bars are brought up to date before the thumbs are set to the new origin.
  on_resize();
  sync_scroll_positions();
}

void MapView::center_on_cursor() { center_on(m_cursor); }

// Whether the square is in view and at least margin squares from each side. The view then need not
// be moved.
bool MapView::square_well_in_view(MapLoc square, int margin) {
  MapViewInfo info;
  describe_map(info);
  const plat::Size area = map_area_size(info);
  const int s = std::max(1, info.square_size);
  const int cols = area.cx / s, rows = area.cy / s;
  // Counts squares from the origin to the target, going round the seam on a wrapping axis. With
  // 100 columns and an origin of 95, column 3 is at index 8. Gives -1 when the target is not met
  // within count steps or the map ends first.
  auto index_of = [](int origin, int count, int size, bool wrap, int target) {
    int v = origin;
    for (int k = 0; k <= count; ++k) {
      if (v == target) return k;
      if (++v >= size) {
        if (!wrap) return -1;
        v = 0;
      }
    }
    return -1;
  };
  const int k = index_of(m_scroll_x, cols, info.width, info.h_wrap != 0, square.x);
  const int l = index_of(m_scroll_y, rows, info.height, info.v_wrap != 0, square.y);
  if (k < 0 || l < 0) return false;
  // With 20 whole columns and a margin of 2, indexes 2 to 18 pass.
  return k >= margin && l >= margin && cols - k >= margin && rows - l >= margin;
}

void MapView::bring_into_view(MapLoc square, int margin) {
  // A square already well inside leaves the view still, which avoids a jump and a full redraw at
  // each call.
  if (!square_well_in_view(square, margin)) center_on(square);
}

// A positive step moves towards row or column 0, a negative one away from it. Unlike on_scroll it
// does not ask for a visible bar.
void MapView::wheel_scroll(int step) {
  MapViewInfo info;
  describe_map(info);
  const plat::Size area = map_area_size(info);
  const int s = std::max(1, info.square_size);
  const bool vertical = m_wheel_vertical;
  const int size = vertical ? info.height : info.width;
  const bool wrap = vertical ? info.v_wrap != 0 : info.h_wrap != 0;
  // Rounded up, so a partly shown square counts; the + 1 in the limit below allows for it. With
  // 100 rows and 650 pixels of 32-pixel squares, visible is 21 and the last origin 80.
  const int visible = ((vertical ? area.cy : area.cx) + s - 1) / s;
  const int origin = vertical ? m_scroll_y : m_scroll_x;
  int next = origin - step;
  if (step < 1) {
    if (wrap) {
      while (size > 0 && next >= size) next -= size;
    } else {
      next = std::max(0, std::min(next, size - visible + 1));
    }
  } else if (next < 0) {
    next = wrap ? next + size : 0;
  }
  if (next == origin) return;
  scroll_to(vertical ? m_scroll_x : next, vertical ? next : m_scroll_y);
  // scroll_to is given only the origin, so the thumbs are moved here.
  sync_scroll_positions();
}

// Shared by both bars and the corner. The bar controls send their messages to the dialog that
// holds them, and the message itself tells the axis.
plat::LResult MapView::scroll_dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp) {
  // A non-zero answer is the brush for a colour request and has to be returned at once as the
  // result.
  if (plat::LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  switch (msg) {
    case plat::WM_INITDIALOG: return 1;
    case plat::WM_HSCROLL:
    case plat::WM_VSCROLL:
      if (g_current_map_view)
        g_current_map_view->on_scroll(msg == plat::WM_HSCROLL, plat::low_word(wp), plat::high_short(wp));
      return 1;
  }
  return 0;
}

// ---- status bar ----

void MapView::create_status_bar() {
  // status_bar_proc has already stored the handle and laid out the bar by the time create_dialog
  // returns, provided a current view exists.
  if (!m_status_bar) m_status_bar = plat::create_dialog(kStatusBar, g_main_window, status_bar_proc);
  if (!m_status_bar) return;
  plat::show_window(m_status_bar, plat::SW_SHOW);
  layout_status_bar();
}

void MapView::layout_status_bar() {
  if (!m_status_bar) return;
  MapViewInfo info;
  describe_map(info);
  const int h = info.status_bar_height;
  plat::move_window(m_status_bar, 0, 0, client_size().cx, h);
  // Measured after the move, because all positions below are counted from the new right edge.
  const int w = plat::client_rect(m_status_bar).width();
  auto put = [&](int id, int x, int y, int cw, int ch) {
    if (plat::Hwnd c = plat::dialog_item(m_status_bar, id)) plat::move_window(c, x, y, std::max(0, cw), std::max(0, ch));
  };
  // For a width of 1000 and a height of 20: turn pane 900 to 980, picture pane 870 to 890, text 5
  // to 870, and the wheel-axis button 986 to 996, half the bar's height and centred in it. The
  // text takes whatever the others leave.
  put(IDC_TURN_PANE, w - 5 * h, 0, 4 * h, h);
  put(IDC_STATUS_TEXT, 5, 0, w - 5 * h - h - 15, h);
  put(IDC_PICTURE_PANE, w - 5 * h - h - 10, 0, h, h);
  put(IDC_WHEEL_AXIS, w - h / 2 - 4, h / 4, h / 2, h / 2);
}

plat::LResult MapView::status_bar_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp) {
  if (plat::LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  MapView* view = g_current_map_view;
  switch (msg) {
    case plat::WM_INITDIALOG:
      // The previous procedure is kept only if non-null, so a failed call does not wipe out a good
      // one.
      if (plat::WndProc p = plat::set_window_proc(plat::dialog_item(d, IDC_TURN_PANE), pane_proc))
        g_turn_pane_previous = p;
      if (plat::WndProc p = plat::set_window_proc(plat::dialog_item(d, IDC_PICTURE_PANE), pane_proc))
        g_picture_pane_previous = p;
      for (int pane : {IDC_TURN_PANE, IDC_PICTURE_PANE}) {
        plat::Hwnd control = plat::dialog_item(d, pane);
        plat::Hwnd tip = control ? plat::tooltip_create(control) : nullptr;
        if (tip) plat::tooltip_add_tool(tip, control, pane, "", true);
        (pane == IDC_TURN_PANE ? g_turn_pane_tip_window : g_picture_pane_tip_window) = tip;
      }
      if (view) {
        // Set here already, since create_dialog has not yet returned and layout_status_bar does
        // nothing without the handle.
        view->m_status_bar = d;
        plat::set_dialog_item_text(d, IDC_STATUS_TEXT, "");
        view->layout_status_bar();
      }
      return 1;
    case plat::WM_DRAWITEM: {
      auto* item = reinterpret_cast<const plat::DrawItemStruct*>(lp);
      if (!view || !item) return 1;
      if (item->ctl_id == IDC_TURN_PANE) view->draw_turn_pane(item);
      if (item->ctl_id == IDC_PICTURE_PANE) view->draw_picture_pane(item);
      if (item->ctl_id == IDC_WHEEL_AXIS)
        paint_stretched_image(view->m_wheel_vertical ? view->m_vert_indicator : view->m_horz_indicator,
                              item->hwnd_item, item->hdc);
      return 1;
    }
    case plat::WM_COMMAND:
      if (plat::low_word(wp) == IDC_WHEEL_AXIS && plat::high_word(wp) == plat::BN_CLICKED && view)
        view->toggle_wheel_axis();
      return 1;
    case plat::WM_DESTROY:
      // The history belongs to this window's lifetime; a new status bar starts with none.
      g_status_history.clear();
      g_status_history_cursor = kHistoryNewest;
      // The tips go with their panes.
      g_turn_pane_tip_window = nullptr;
      g_picture_pane_tip_window = nullptr;
      // Cleared only if it still names this window, so a newer bar's handle is not lost.
      if (view && view->m_status_bar == d) view->m_status_bar = nullptr;
      return 0;
  }
  return 0;
}

void MapView::show_status(const char* text, bool log) {
  // A result of 1 means the message was taken for later, so it must not be shown or put into the
  // history now.
  if (defer_status_message(text, log) == 1) return;
  set_status_text(text, log);
}

// Shows the message at once. Without a status bar it still reaches the history and, if asked for,
// the log. Null counts as an empty line.
void MapView::set_status_text(const char* text, bool log) {
  const std::string line = text ? text : "";
  if (m_status_bar) plat::set_dialog_item_text(m_status_bar, IDC_STATUS_TEXT, line);
  if (log) add_status_log_line(line.c_str());
  g_status_history.push_back(line);
  // A new message ends any stepping back, since the text on show is the newest again. It also
  // keeps the cursor valid when the trim below shifts the indexes.
  g_status_history_cursor = kHistoryNewest;
  if (g_status_history.size() >= kHistoryTrimAt)
    g_status_history.erase(g_status_history.begin(),
                           g_status_history.begin() + static_cast<long>(g_status_history.size() - kHistoryKept));
}

// Shows an older or newer message without adding one to the history. At either end the cursor
// stays where it is.
void MapView::step_status_history(bool backward) {
  if (g_status_history.empty()) return;
  const int last = static_cast<int>(g_status_history.size()) - 1;
  int& cursor = g_status_history_cursor;
  // Stepping starts from the newest message, which is already on show. With five messages the
  // first step back therefore shows index 3, not 4.
  if (cursor == kHistoryNewest || cursor > last) cursor = last;
  cursor = backward ? std::max(0, cursor - 1) : std::min(last, cursor + 1);
  if (m_status_bar)
    plat::set_dialog_item_text(m_status_bar, IDC_STATUS_TEXT, g_status_history[static_cast<size_t>(cursor)]);
}

void MapView::toggle_wheel_axis() {
  m_wheel_vertical = !m_wheel_vertical;
  // The button picks its picture from m_wheel_vertical when drawn, so it has to be repainted.
  if (m_status_bar)
    if (plat::Hwnd button = plat::dialog_item(m_status_bar, IDC_WHEEL_AXIS)) plat::invalidate(button);
  show_status(m_wheel_vertical ? kWheelVerticalText : kWheelHorizontalText, false);
}

// ---- cursor ----

void MapView::load_cursor_image() {
  // The old image is freed first, as the handle is about to be overwritten. The new one is loaded
  // at the base size and stretched to the zoom size when drawn, so zooming does not need a reload.
  delete_object_and_clear(m_cursor_frame_image);
  m_cursor_frame_image = load_cursor_bitmap(m_base_square_size, get_string_property(PROP_SURVEY_CURSOR_BMP));
}

void MapView::load_active_cursor_image() {
  delete_object_and_clear(m_active_cursor_image);
  m_active_cursor_image = load_cursor_bitmap(m_base_square_size, get_string_property(PROP_ACTIVE_CURSOR_BMP));
}

// Afterwards draw_cursor draws only the coloured frame for a unit, until a new image is set.
void MapView::clear_unit_cursor() { delete_object_and_clear(m_unit_cursor_image); }

// Begins with the phase on and draws at once, so the cursor is seen before the first half second
// has passed. The timer is killed first to restart the interval in full.
void MapView::start_cursor_blink() {
  plat::kill_timer(g_main_window, TIMER_CURSOR_BLINK);
  m_cursor_phase = true;
  redraw_square(m_cursor);
  plat::set_timer(g_main_window, TIMER_CURSOR_BLINK, 500);
}

void MapView::toggle_cursor() {
  m_cursor_phase = !m_cursor_phase;
  redraw_square(m_cursor);
}

// The phase is switched off before the redraw, so the square is not left in the lit state.
void MapView::stop_cursor_blink() {
  plat::kill_timer(g_main_window, TIMER_CURSOR_BLINK);
  m_cursor_phase = false;
  redraw_square(m_cursor);
}

// m_cursor changes before the old square is redrawn, so that square is no longer the cursor's when
// it is painted. The new square is not redrawn here; that is left to the caller.
void MapView::set_cursor_square(MapLoc square) {
  if (square == m_cursor) return;
  const MapLoc old = m_cursor;
  m_cursor = square;
  m_cursor_phase = false;
  redraw_square(old);
}

// Without a unit it draws one of the two cursor images, chosen by whose turn it is; with a unit it
// draws the unit's image and a coloured frame around it.
void MapView::draw_cursor(plat::Hdc dc, const MapViewInfo& info, const GameUnit* unit, int active_player,
                          int own_player, int x0, int y0) {
  int x = 0, y = 0;
  if (!cursor_position(info, m_cursor, x0, y0, x, y)) return;
  const int s = info.square_size;
  const bool own_turn = active_player == own_player;
  if (!unit) {
    stretch_image(dc, own_turn ? m_active_cursor_image : m_cursor_frame_image, x, y, s);
    return;
  }
  if (plat::is_bitmap(m_unit_cursor_image)) {
    plat::Size size = plat::bitmap_size(m_unit_cursor_image);
    plat::Hdc mem = plat::create_compatible_dc();
    plat::Hgdi old = plat::select_object(mem, m_unit_cursor_image);
    // Copied pixel for pixel, so the image must already have the present zoom size.
    plat::bit_blt(dc, x, y, size.cx, size.cy, mem, 0, 0, plat::SRCCOPY);
    plat::select_object(mem, old);
    plat::delete_dc(mem);
  }
  // The owner gives the basic colour. Moves left during the own turn override it, with a separate
  // colour while a move is pending.
  PropertyId colour = unit->m_owner == own_player ? PROP_INACTIVE_UNIT_COLOR : PROP_ENEMY_UNIT_COLOR;
  if (unit->m_moves > 0 && own_turn) colour = m_pending_move ? PROP_PENDING_MV_UNIT_COLOR : PROP_ACTIVE_MV_UNIT_COLOR;
  // Thickness grows with the zoom and is at least 1: 8-pixel squares give 1, 32-pixel squares give
  // 3.
  plat::Hgdi pen = plat::create_pen(plat::PS_SOLID, s / 12 + 1, get_color_property(colour));
  draw_3d_frame(x, y, x + s, y + s, pen, pen, dc);
  plat::delete_object(pen);
}

// Draws at any square, not just m_cursor, and chooses the image by the blink phase instead of by
// whose turn it is.
void MapView::draw_cursor_image_at(plat::Hdc dc, const MapViewInfo& info, MapLoc square, int x0, int y0) {
  int x = 0, y = 0;
  if (!cursor_position(info, square, x0, y0, x, y)) return;
  stretch_image(dc, m_cursor_phase ? m_active_cursor_image : m_cursor_frame_image, x, y, info.square_size);
}

// ---- status log and display settings ----

void MapView::create_status_log() {
  // A handle whose window has been destroyed counts as none, so the log can be made again after it
  // was closed.
  if ((m_status_log && plat::is_window(m_status_log)) || !g_main_window) return;
  m_status_log = create_status_log_dialog(g_main_window);
  set_status_log_window(m_status_log);
}

void MapView::show_status_log() {
  create_status_log();
  if (!m_status_log) return;
  // Restoring comes first because showing alone would leave a minimised window minimised.
  plat::show_window(m_status_log, plat::SW_RESTORE);
  plat::show_window(m_status_log, plat::SW_SHOW);
}

// Copies the stored settings into the view. This replaces a hide age that was set with Use but not
// saved.
void MapView::read_display_settings() {
  m_show_moved = get_bool_property(PROP_TOG_MOVED);
  m_show_readiness = get_bool_property(PROP_TOG_READY);
  m_show_crippled = get_bool_property(PROP_TOG_CRIP);
  m_map_tooltips = get_bool_property(PROP_TOG_TT_MAP);
  m_location_text = get_bool_property(PROP_TOG_LOCTEXT);
  m_sight_hide_age = get_int_property(PROP_SIGHT_HIDE_AGE);
}

// ---- sighting-age dialog ----

void MapView::open_sighting_age_dialog() {
  // At most one of these dialogs is open at a time; asking again while it is open does nothing.
  if (m_sighting_age_dialog && plat::is_window(m_sighting_age_dialog)) return;
  m_sighting_age_dialog = plat::create_dialog(kSightAge, g_main_window, sighting_age_dialog_proc);
  if (m_sighting_age_dialog) plat::show_window(m_sighting_age_dialog, plat::SW_SHOW);
}

plat::LResult MapView::sighting_age_dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp) {
  if (plat::LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  MapView* view = g_current_map_view;
  switch (msg) {
    case plat::WM_INITDIALOG:
      // A modeless dialog gets its Tab and Enter handling from the message loop, which must know
      // of it; WM_DESTROY takes it off again.
      register_modeless_dialog(d);
      if (view) plat::set_dialog_item_text(d, IDC_SIGHT_AGE_EDIT, std::to_string(view->m_sight_hide_age));
      return 1;
    case plat::WM_DRAWITEM: {
      auto* item = reinterpret_cast<const plat::DrawItemStruct*>(lp);
      if (item) draw_owner_button(d, static_cast<int>(item->ctl_id), item);
      return 1;
    }
    case plat::WM_COMMAND: {
      const unsigned id = plat::low_word(wp);
      // Messages from other controls, such as the edit field's change notices, must not close the
      // dialog.
      if (id != IDC_SIGHT_AGE_USE && id != plat::IDOK && id != IDC_SIGHT_AGE_SAVE && id != IDC_SIGHT_AGE_CANCEL &&
          id != plat::IDCANCEL)
        return 0;
      if (view && id != IDC_SIGHT_AGE_CANCEL && id != plat::IDCANCEL) {
        // Use, Save and the Enter key all apply the age to the view; only Save also stores it, so
        // otherwise it lasts until the settings are next read.
        view->m_sight_hide_age = parse_decimal(plat::dialog_item_text(d, IDC_SIGHT_AGE_EDIT).c_str());
        if (id == IDC_SIGHT_AGE_SAVE) {
          set_int_property(PROP_SIGHT_HIDE_AGE, view->m_sight_hide_age);
          save_int_property(PROP_SIGHT_HIDE_AGE);
        }
        // The age decides which sightings appear on the map, so the map is built again.
        view->rebuild_map();
      }
      // Forgotten before the window goes, so that nothing finds a dying handle; WM_DESTROY does
      // the same for a dialog destroyed in another way.
      if (view && view->m_sighting_age_dialog == d) view->m_sighting_age_dialog = nullptr;
      plat::destroy_window(d);
      return 1;
    }
    case plat::WM_DESTROY:
      unregister_modeless_dialog(d);
      if (view && view->m_sighting_age_dialog == d) view->m_sighting_age_dialog = nullptr;
      return 0;
  }
  return 0;
}
