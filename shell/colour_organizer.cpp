/*
 * Edits the program's player colour sets in a modeless dialog, working on a copy held in the
 * caller's ColourOrganizerState, and carries the stored sets into a game. WM_INITDIALOG fills the
 * copy; commands, scrolling and drawing then turn a control id plus the first shown position into
 * an index in it. Edits stay in the copy until Store or Save As Defaults writes it back, and a
 * flag lets Close ask about edits not yet stored. The window keeps a pointer to the state until
 * WM_DESTROY, so the state must outlive the dialog.
 */
#include "shell/colour_organizer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "Source/game_play_interface.h"
#include "platform/core/files.h"
#include "platform/core/message_box.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"

using namespace plat;

namespace {

// Ids marked "+ row" start a run of six consecutive ids, one per visible row. The runs are packed
// tightly: primary swatches take 2787 to 2792, the total label 2793, secondary swatches 2794 to
// 2799. More rows would make the runs collide, so kColourOrganizerRows cannot grow without
// renumbering.
enum OrganizerId : int {
  IDC_CO_POSITION_HEAD = 2777,
  IDC_CO_PRIMARY_HEAD = 2778,
  IDC_CO_SECONDARY_HEAD = 2779,
  IDC_CO_SCROLL = 2780,
  IDC_CO_POSITION = 2781,  // + row
  IDC_CO_PRIMARY = 2787,   // + row
  IDC_CO_TOTAL = 2793,
  IDC_CO_SECONDARY = 2794,  // + row
  IDC_CO_STORE = 2800,
  IDC_CO_INSERT = 2801,
  IDC_CO_DELETE = 2802,
  IDC_CO_SAVE_DEFAULTS = 2803,
  IDC_CO_SELECT = 2804,  // + row
  IDC_CO_SAVE_FILE = 2810,
  IDC_CO_SWITCH = 2811,  // + row
  IDC_CO_COPY = 2817,    // + row
  IDC_CO_LOAD_FILE = 2823,
};

// Tab stops at the command buttons; the swatches use plain BS_OWNERDRAW and are passed over.
constexpr unsigned kOwnerButton = BS_OWNERDRAW | WS_TABSTOP;
constexpr int kRowTop = 22;
constexpr int kRowStep = 16;

// One visible row, its controls placed by row number. Row 2 has its buttons at 22 + 2 * 16 = 54
// and its label two units lower, at 56, to line up with the button captions.
#define ORGANIZER_ROW(i)                                                                                    \
  {"Static", IDC_CO_POSITION + (i), 7, kRowTop + 2 + (i)*kRowStep, 36, 9, SS_CENTER, "-"},                 \
      {"Button", IDC_CO_PRIMARY + (i), 48, kRowTop + (i)*kRowStep, 44, 13, BS_OWNERDRAW, ""},              \
      {"Button", IDC_CO_SECONDARY + (i), 98, kRowTop + (i)*kRowStep, 44, 13, BS_OWNERDRAW, ""},            \
      {"Button", IDC_CO_SELECT + (i), 150, kRowTop + (i)*kRowStep, 36, 13, kOwnerButton, "Select"},        \
      {"Button", IDC_CO_SWITCH + (i), 190, kRowTop + (i)*kRowStep, 36, 13, kOwnerButton, "Switch"},        \
  {                                                                                                         \
    "Button", IDC_CO_COPY + (i), 230, kRowTop + (i)*kRowStep, 36, 13, kOwnerButton, "= Sel"                 \
  }

// The rows written out here must be as many as kColourOrganizerRows, since the refresh functions
// look up controls for that many.
constexpr DialogControl kOrganizerControls[] = {
    {"Static", IDC_CO_POSITION_HEAD, 7, 9, 36, 9, SS_CENTER, "Position:"},
    {"Static", IDC_CO_PRIMARY_HEAD, 48, 9, 44, 9, SS_CENTER, "Primary:"},
    {"Static", IDC_CO_SECONDARY_HEAD, 98, 9, 44, 9, SS_CENTER, "Secondary:"},
    ORGANIZER_ROW(0),
    ORGANIZER_ROW(1),
    ORGANIZER_ROW(2),
    ORGANIZER_ROW(3),
    ORGANIZER_ROW(4),
    ORGANIZER_ROW(5),
    {"ScrollBar", IDC_CO_SCROLL, 272, kRowTop, 10, 5 * kRowStep + 13, SBS_VERT, ""},
    {"Static", IDC_CO_TOTAL, 7, 124, 160, 9, SS_LEFT, ""},
    {"Button", IDC_CO_STORE, 7, 140, 64, 14, kOwnerButton, "Store"},
    {"Button", IDC_CO_SAVE_DEFAULTS, 77, 140, 64, 14, kOwnerButton, "Save As Defaults"},
    {"Button", IDC_CO_INSERT, 147, 140, 64, 14, kOwnerButton, "Insert"},
    {"Button", IDC_CO_DELETE, 217, 140, 65, 14, kOwnerButton, "Delete"},
    {"Button", IDC_CO_LOAD_FILE, 7, 160, 64, 14, kOwnerButton, "Load File"},
    {"Button", IDC_CO_SAVE_FILE, 77, 160, 64, 14, kOwnerButton, "Save File"},
    {"Button", IDCANCEL, 217, 160, 65, 14, kOwnerButton, "Close"},
};
#undef ORGANIZER_ROW
constexpr DialogTemplate kOrganizerDialog{272, 289, 182, "MS Sans Serif", 8,
                                          WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, "Player Color Organizer",
                                          kOrganizerControls};

constexpr const char* kSchemeFilter = "Quorvale Color Scheme File (*.qsc)\0*.qsc\0";
// The filter holds NUL characters between its parts, so its length has to be given: a string built
// from the pointer alone would end at the first NUL. Subtracting 1 drops only the terminator the
// compiler adds and keeps the written one.
constexpr std::size_t kSchemeFilterSize = sizeof "Quorvale Color Scheme File (*.qsc)\0*.qsc\0" - 1;

// Null until WM_INITDIALOG has stored the pointer and again after WM_DESTROY, so the dialog
// procedure tests it before use.
ColourOrganizerState* state_of(Hwnd d) { return reinterpret_cast<ColourOrganizerState*>(window_user_data(d)); }

int count_of(const ColourOrganizerState& s) { return static_cast<int>(s.sets.size()); }
// The highest first position that still fills every row: 10 sets give 4, showing positions 4 to 9;
// six sets or fewer give 0.
int top_limit(const ColourOrganizerState& s) {
  return count_of(s) > kColourOrganizerRows ? count_of(s) - kColourOrganizerRows : 0;
}
bool valid_selection(const ColourOrganizerState& s) { return s.selected >= 0 && s.selected < count_of(s); }

// A set's values are red, green and blue of the primary colour at 0 to 2 and of the secondary at 3
// to 5. They are 32-bit numbers, so each is clamped to a byte here: 300 becomes 255 and -5 becomes
// 0.
ColorRef set_colour(const PlayerColorSet& set, bool primary) {
  const int32_t* v = set.values + (primary ? 0 : 3);
  auto byte = [](int32_t x) { return x < 0 ? 0 : x > 255 ? 255 : x; };
  return rgb(byte(v[0]), byte(v[1]), byte(v[2]));
}

void refresh_labels(Hwnd d, const ColourOrganizerState& s) {
  char text[32];
  for (int i = 0; i < kColourOrganizerRows; ++i) {
    // Positions are counted from 0 inside and from 1 on screen. With top 4, row 1 is position 5
    // and reads "6", or "* 6 *" when selected.
    const int r = s.top + i;
    if (r >= count_of(s)) std::snprintf(text, sizeof text, "-");
    else if (r == s.selected) std::snprintf(text, sizeof text, "* %d *", r + 1);
    else std::snprintf(text, sizeof text, "%d", r + 1);
    set_dialog_item_text(d, IDC_CO_POSITION + i, text);
  }
}

// Only marks the swatches for repainting; the colours are read from the working list later, when
// WM_DRAWITEM reaches draw_swatch.
void refresh_swatches(Hwnd d) {
  for (int i = 0; i < kColourOrganizerRows; ++i) {
    invalidate(dialog_item(d, IDC_CO_PRIMARY + i));
    invalidate(dialog_item(d, IDC_CO_SECONDARY + i));
  }
}

// Needed whenever the number of sets changes, as it also updates the scroll range, row visibility
// and the total. Changes that keep the count can use the lighter refresh_labels and
// refresh_swatches.
void refresh_rows(Hwnd d, const ColourOrganizerState& s) {
  const int n = count_of(s);
  Hwnd bar = dialog_item(d, IDC_CO_SCROLL);
  if (n > kColourOrganizerRows) {
    ScrollInfo info;
    info.min = 0;
    // With a page of six, the bar's last reachable position is max - page + 1. For 10 sets that is
    // 9 - 6 + 1 = 4, the same as top_limit.
    info.max = n - 1;
    info.page = kColourOrganizerRows;
    info.pos = s.top;
    scroll_set_info(bar, info);
    show_window(bar, SW_SHOW);
  } else {
    show_window(bar, SW_HIDE);
  }
  for (int i = 0; i < kColourOrganizerRows; ++i) {
    // A list longer than the rows fills all of them, because top never passes top_limit; a shorter
    // one starts at 0 and fills the first n.
    const int shown = n > kColourOrganizerRows || i < n ? SW_SHOW : SW_HIDE;
    // Switch and "= Sel" go with their row: on an empty row they could do nothing.
    for (int id : {IDC_CO_POSITION, IDC_CO_PRIMARY, IDC_CO_SECONDARY, IDC_CO_SELECT, IDC_CO_SWITCH, IDC_CO_COPY})
      show_window(dialog_item(d, id + i), shown);
  }
  char total[64];
  std::snprintf(total, sizeof total, "Total Colors In Set: %d", n);
  set_dialog_item_text(d, IDC_CO_TOTAL, total);
  refresh_labels(d, s);
  refresh_swatches(d);
}

void set_top(Hwnd d, ColourOrganizerState& s, int top) {
  const int limit = top_limit(s);
  // Callers may pass any position, such as a page step beyond either end; it is brought into 0 to
  // top_limit first, and an unchanged result repaints nothing.
  top = top < 0 ? 0 : top > limit ? limit : top;
  if (top == s.top) return;
  s.top = top;
  scroll_set_pos(dialog_item(d, IDC_CO_SCROLL), top);
  refresh_labels(d, s);
  refresh_swatches(d);
}

// Copies the working list over the front of the program's list, which grows if needed but is not
// shortened. The count property marks how many entries are in use: storing 5 sets over 8 leaves
// the last three in place but outside the count, where neither WM_INITDIALOG nor
// apply_player_color_sets reads them.
void store(ColourOrganizerState& s) {
  std::vector<PlayerColorSet>& program = player_colors();
  for (std::size_t i = 0; i < s.sets.size(); ++i) {
    if (i < program.size()) program[i] = s.sets[i];
    else program.push_back(s.sets[i]);
  }
  set_int_property(PROP_NUMBER_PLY_COLORS, count_of(s));
  s.changed = false;
}

std::string schemes_folder() {
  const char* install = get_string_property(PROP_1);
  return join_path(resolve_path(install ? install : ""), "Data/colors");
}

void draw_swatch(Hwnd d, const ColourOrganizerState& s, const DrawItemStruct* item) {
  const int id = static_cast<int>(item->ctl_id);
  // The caller passes swatch ids only, so an id below the end of the primary run is primary and
  // the rest are secondary. With top 4, id 2789 is row 2 of the primary column, hence position 6.
  const bool primary = id < IDC_CO_PRIMARY + kColourOrganizerRows;
  const int r = s.top + id - (primary ? IDC_CO_PRIMARY : IDC_CO_SECONDARY);
  if (r >= count_of(s)) {
    // Painting an empty row in the dialog's background wipes the colour left from an earlier set.
    fill_rect(item->hdc, item->rc_item, color_scheme().background_brush);
    return;
  }
  Hgdi brush = create_solid_brush(set_colour(s.sets[static_cast<std::size_t>(r)], primary));
  fill_rect(item->hdc, item->rc_item, brush);
  delete_object(brush);
  frame_rect(item->hdc, item->rc_item, stock_object(BLACK_BRUSH));
  (void)d;
}

// One command of the dialog; true when taken.
bool organizer_command(Hwnd d, ColourOrganizerState& s, int id) {
  // Each run of ids is tested before the switch below, and the row becomes a list position by
  // adding top. With top 4, id 2806 selects position 6.
  if (id >= IDC_CO_SELECT && id < IDC_CO_SELECT + kColourOrganizerRows) {
    s.selected = s.top + id - IDC_CO_SELECT;
    refresh_labels(d, s);
    invalidate(d);
    return true;
  }
  if (id >= IDC_CO_SWITCH && id < IDC_CO_SWITCH + kColourOrganizerRows) {
    const int r = s.top + id - IDC_CO_SWITCH;
    // Without a selection, on the selected row itself or past the end of the list the button does
    // nothing, yet the command still counts as taken.
    if (valid_selection(s) && r != s.selected && r < count_of(s)) {
      // The selection stays with its position, not with the set: after switching positions 1 and 3
      // the mark is still on 1, which now holds the other set. The labels therefore need no
      // refresh.
      std::swap(s.sets[static_cast<std::size_t>(r)], s.sets[static_cast<std::size_t>(s.selected)]);
      s.changed = true;
      refresh_swatches(d);
    }
    return true;
  }
  if (id >= IDC_CO_COPY && id < IDC_CO_COPY + kColourOrganizerRows) {
    const int r = s.top + id - IDC_CO_COPY;
    if (valid_selection(s) && r != s.selected && r < count_of(s)) {
      s.sets[static_cast<std::size_t>(r)] = s.sets[static_cast<std::size_t>(s.selected)];
      s.changed = true;
      refresh_swatches(d);
    }
    return true;
  }
  const bool primary = id >= IDC_CO_PRIMARY && id < IDC_CO_PRIMARY + kColourOrganizerRows;
  const bool secondary = id >= IDC_CO_SECONDARY && id < IDC_CO_SECONDARY + kColourOrganizerRows;
  if (primary || secondary) {
    const int r = s.top + id - (primary ? IDC_CO_PRIMARY : IDC_CO_SECONDARY);
    if (r < count_of(s)) {
      PlayerColorSet& set = s.sets[static_cast<std::size_t>(r)];
      // The picker starts from the clamped colour, and what it returns goes back into the same
      // three values the swatch is drawn from.
      const ColorRef c = quick_pick_color(set_colour(set, primary), {}, d);
      int32_t* v = set.values + (primary ? 0 : 3);
      v[0] = red_of(c);
      v[1] = green_of(c);
      v[2] = blue_of(c);
      s.changed = true;
      invalidate(dialog_item(d, id));
    }
    return true;
  }
  switch (id) {
    case IDC_CO_INSERT:
      if (valid_selection(s) && count_of(s) < kMaxPlayerColorSets) {
        // The new set goes in at the selected position and the old one moves down by one, so the
        // selection now rests on the new set.
        s.sets.insert(s.sets.begin() + s.selected, PlayerColorSet{});
        s.changed = true;
        refresh_rows(d, s);
      } else {
        s.selected = -1;
        refresh_labels(d, s);
      }
      return true;
    case IDC_CO_DELETE:
      if (valid_selection(s)) {
        s.sets.erase(s.sets.begin() + s.selected);
        s.selected = -1;
        // A shorter list may leave top beyond its limit. Deleting one of 10 sets while top is 4
        // lowers the limit to 3, and top follows; otherwise the last row would be empty.
        if (s.top > top_limit(s)) s.top = top_limit(s);
        s.changed = true;
      } else {
        s.selected = -1;
      }
      refresh_rows(d, s);
      return true;
    case IDC_CO_STORE: store(s); return true;
    case IDC_CO_SAVE_DEFAULTS:
      // save_player_colors is handed no list, so the working copy has to reach the program's list
      // first.
      store(s);
      save_player_colors();
      return true;
    case IDC_CO_LOAD_FILE: {
      s.changed = true;
      std::string folder = schemes_folder(), file;
      if (!choose_file_dialog(d, false, folder, file, std::string(kSchemeFilter, kSchemeFilterSize), "qsc",
                              "Select Color Scheme To Load"))
        return true;
      // choose_file_dialog leaves the separator at the end of the folder, so the two parts join
      // directly.
      const std::string path = folder + file;
      read_player_colors(s.sets, path.c_str());
      // The old position and selection refer to the previous list and may lie outside the new one.
      s.top = 0;
      s.selected = -1;
      refresh_rows(d, s);
      return true;
    }
    case IDC_CO_SAVE_FILE: {
      std::string folder = schemes_folder(), file;
      // Makes the folder exist before the file dialog is asked to start in it.
      make_directories(folder);
      if (!choose_file_dialog(d, true, folder, file, std::string(kSchemeFilter, kSchemeFilterSize), "qsc",
                              "Enter Color Scheme To Save"))
        return true;
      const std::string path = folder + file;
      write_player_colors(count_of(s), s.sets, path.c_str());
      return true;
    }
    case IDCANCEL:
      // The question comes only when there are unstored edits; any answer but Yes keeps the dialog
      // open.
      if (s.changed &&
          message_box(d, "You have made changes that are not currently stored...still exit?", "", MB_YESNO) != IDYES)
        return true;
      destroy_window(d);
      return true;
  }
  return false;
}

}  // namespace

void register_colour_organizer_template() { register_dialog_template(&kOrganizerDialog); }

LResult colour_organizer(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  // Colour messages are answered before the state is looked at, since they depend only on the
  // colour scheme. Any other message yields 0 here and goes on to the switch.
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  ColourOrganizerState* s = state_of(d);
  switch (msg) {
    case WM_INITDIALOG: {
      set_window_user_data(d, lp);
      // The pointer read above predates the line that stores it, so it is taken from lp here.
      s = reinterpret_cast<ColourOrganizerState*>(lp);
      if (!s) return 1;
      s->dialog = d;
      s->changed = false;
      register_modeless_dialog(d);
      set_window_text(d, "Player Color Organizer");
      const int count = get_int_property(PROP_NUMBER_PLY_COLORS);
      const std::vector<PlayerColorSet>& program = player_colors();
      // The stored count is not relied on alone: a negative one gives an empty list, and one
      // larger than the program's list is cut to its size.
      const std::size_t n = count < 0 ? 0 : std::min(static_cast<std::size_t>(count), program.size());
      s->sets.assign(program.begin(), program.begin() + static_cast<std::ptrdiff_t>(n));
      s->top = 0;
      s->selected = -1;
      refresh_rows(d, *s);
      return 1;
    }
    case WM_DESTROY:
      unregister_modeless_dialog(d);
      // Clearing both links tells show_colour_organizer that the dialog is closed and keeps late
      // messages from reaching the state.
      if (s) s->dialog = nullptr;
      set_window_user_data(d, 0);
      return 1;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
      if (!item) return 1;
      const int id = static_cast<int>(item->ctl_id);
      // The two swatch runs are tested as one range, with the total label that sits between them,
      // 2793, left out. Everything else owner-drawn is an ordinary button.
      if (s && id >= IDC_CO_PRIMARY && id < IDC_CO_SECONDARY + kColourOrganizerRows && id != IDC_CO_TOTAL) {
        draw_swatch(d, *s, item);
        return 1;
      }
      draw_owner_button(d, id, item);
      return 1;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
      if (!s) return 0;
      const unsigned code = low_word(wp);
      const ScrollInfo info = scroll_info(dialog_item(d, IDC_CO_SCROLL));
      int top = s->top;
      switch (code) {
        case SB_LINEUP: top -= 1; break;
        case SB_LINEDOWN: top += 1; break;
        case SB_PAGEUP: top -= kColourOrganizerRows; break;
        case SB_PAGEDOWN: top += kColourOrganizerRows; break;
        case SB_THUMBPOSITION: top = static_cast<int>(high_word(wp)); break;
        // While the thumb is dragged the position comes from the scroll bar itself; the message's
        // high word, used on release, carries only 16 bits.
        case SB_THUMBTRACK: top = info.track_pos; break;
        default: return 1;
      }
      set_top(d, *s, top);
      return 1;
    }
    case WM_COMMAND:
      if (!s) return 0;
      return organizer_command(d, *s, static_cast<int>(low_word(wp))) ? 1 : 0;
  }
  return 0;
}

// An open dialog keeps its working list and edits. Otherwise WM_INITDIALOG replaces whatever the
// state held with the program's sets.
void show_colour_organizer(ColourOrganizerState& state) {
  if (state.dialog && is_window(state.dialog)) {
    show_window(state.dialog, SW_RESTORE);
    set_focus(state.dialog);
    return;
  }
  register_colour_organizer_template();
  create_dialog(kOrganizerDialog, g_main_window, colour_organizer, reinterpret_cast<LParam>(&state));
}

void close_colour_organizer(ColourOrganizerState& state) {
  // Destroys the window directly, so the question about unstored changes that IDCANCEL asks does
  // not appear.
  if (state.dialog && is_window(state.dialog)) destroy_window(state.dialog);
  state.dialog = nullptr;
}

SeatColor player_colour(const GamePlayInterface& game, int32_t player, bool primary) {
  if (player != -1)
    return primary ? game.GamePlayInterface::primary_colour(player) : game.GamePlayInterface::secondary_colour(player);
  // The property packs red in the lowest byte, then green, then blue: 0x00102030 gives red 0x30,
  // green 0x20 and blue 0x10.
  const uint32_t c = get_color_property(primary ? PROP_NEUTRAL_PLAYER_PRIMARY_COLOR : PROP_NEUTRAL_PLAYER_SECONDARY_COLOR);
  return SeatColor{static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
                   static_cast<uint8_t>((c >> 16) & 0xFF)};
}

void apply_player_color_sets(GamePlayInterface& game) {
  const std::vector<PlayerColorSet>& sets = player_colors();
  const int count = get_int_property(PROP_NUMBER_PLY_COLORS);
  auto byte = [](int32_t x) { return static_cast<uint8_t>(x < 0 ? 0 : x > 255 ? 255 : x); };
  // Stops at the smallest of the stored count, the game's players and the sets; players beyond
  // that keep the colours they have. A count of zero or less changes nothing.
  for (std::size_t i = 0; static_cast<int>(i) < count && i < game.m_players.size() && i < sets.size(); ++i) {
    const int32_t* v = sets[i].values;
    game.m_players[i].m_primary_color = SeatColor{byte(v[0]), byte(v[1]), byte(v[2])};
    game.m_players[i].m_secondary_color = SeatColor{byte(v[3]), byte(v[4]), byte(v[5])};
  }
}
