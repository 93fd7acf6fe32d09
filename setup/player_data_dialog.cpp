// The player data dialog (120): adds a seat or edits one of the set-up screen.
#include <algorithm>
#include <string>
#include <vector>

#include "control/game_controller.h"
#include "platform/core/files.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"
#include "setup/game_setup_client.h"

using namespace plat;

namespace {

// One entry of the seat type combo (1118). The choices are kept in the order of the combo's lines,
// so a selected line number is also an index into them. ai_index points into the AI registry and
// is -1 for every kind but a computer player.
struct TypeChoice {
  SeatType type;
  int ai_index;
  bool needs_script;
};

// One included unit type with its tick. The seat stores the opposite: the types it may not build.
struct BuildRow {
  BasicId id;
  std::string text;
  bool may_build;
};

// The dialog's state while it is open; the palettes last for the run.
struct PlayerDialogState {
  int position = -1;  // in the seat list, -1 when adding
  PlayerConfig* seat = nullptr;
  PlayerConfig scratch;  // the seat being added
  PlayerConfig before;   // the edited seat as it was, for Cancel
  // Kept apart from the seat, because type_changed writes the new kind into the seat while the
  // dialog is still open; accept needs the kind it had at the start.
  SeatType type_at_start = SEAT_CLOSED;
  std::vector<TypeChoice> choices;
  std::vector<BuildRow> builds;
  // The row of builds shown in the first check box, 1194.
  int first_build = 0;
  std::string script_file, script_folder;
  // The colours picked so far; the seat gets them only in accept.
  ColorRef primary = 0, secondary = 0;
};
// There is one state for the program, so only one player data dialog can be open at a time. While
// adding, seat points at the scratch member inside this same object.
PlayerDialogState g_state;
std::vector<ColorRef> g_primary_palette, g_secondary_palette;

ColorRef to_ref(const SeatColor& c) { return rgb(c.red, c.green, c.blue); }
SeatColor to_seat(ColorRef c) { return SeatColor{static_cast<uint8_t>(red_of(c)), static_cast<uint8_t>(green_of(c)), static_cast<uint8_t>(blue_of(c))}; }

// Fills both colours whatever n is: a number inside the player colour list takes that set, values
// 0 to 2 for the primary and 3 to 5 for the secondary, and a number outside it gets a random pair.
void colour_set(int n, ColorRef& primary, ColorRef& secondary) {
  const auto& sets = player_colors();
  if (n >= 0 && n < static_cast<int>(sets.size())) {
    const int32_t* v = sets[n].values;
    primary = rgb(v[0], v[1], v[2]);
    secondary = rgb(v[3], v[4], v[5]);
    return;
  }
  PropertyColor a, b;
  make_random_color_pair(a, b);
  primary = rgb(a.red, a.green, a.blue);
  secondary = rgb(b.red, b.green, b.blue);
}

// Fills the two palettes on the first opening only, so the random entries stay the same for the
// run. There are at least 16: with 10 player colour sets, entries 0 to 9 are those sets and 10 to
// 15 are random.
void build_palettes() {
  if (!g_primary_palette.empty()) return;
  const int n = std::max<int>(16, static_cast<int>(player_colors().size()));
  for (int i = 0; i < n; ++i) {
    ColorRef p, s;
    colour_set(i, p, s);
    g_primary_palette.push_back(p);
    g_secondary_palette.push_back(s);
  }
}

// The five check boxes 1194 to 1198 are a window onto builds that starts at first_build: with
// first_build 3, box 1196 shows row 5. Boxes past the last row are hidden. It must run again after
// each change of first_build.
void show_builds(Hwnd d) {
  const int count = static_cast<int>(g_state.builds.size());
  for (int i = 0; i < 5; ++i) {
    Hwnd box = dialog_item(d, 1194 + i);
    const int row = g_state.first_build + i;
    if (row < count) {
      set_window_text(box, g_state.builds[row].text);
      button_set_check(box, g_state.builds[row].may_build ? 1 : 0);
      show_window(box, SW_SHOW);
    } else {
      show_window(box, SW_HIDE);
    }
  }
  Hwnd bar = dialog_item(d, 1193);
  if (count > 4) {
    ScrollInfo si;
    si.min = 0;
    // With a page of 5 the bar's last position is max - 5 + 1, which is count - 5: 12 rows scroll
    // to 7 at most, the same limit WM_VSCROLL applies.
    si.max = count - 1;
    si.page = 5;
    si.pos = g_state.first_build;
    scroll_set_info(bar, si);
    show_window(bar, SW_SHOW);
  } else {
    show_window(bar, SW_HIDE);
  }
}

// The result refers into g_state.choices, or to a fixed "closed" entry when nothing is selected,
// so it holds only until the choices change.
const TypeChoice& chosen(Hwnd d) {
  static const TypeChoice none{SEAT_CLOSED, -1, false};
  const int i = combo_cur_sel(dialog_item(d, 1118));
  return i >= 0 && i < static_cast<int>(g_state.choices.size()) ? g_state.choices[i] : none;
}

// The button doubles as the display of the script file. Any choice that needs no script forgets
// the picked file, so accept asks for a new pick if the player then goes back to an AI that needs
// one.
void show_script_button(Hwnd d, const TypeChoice& c) {
  Hwnd b = dialog_item(d, 1189);
  if (c.type == SEAT_AI && c.needs_script) {
    const char* own = g_state.seat->m_ai_script_file.get();
    set_window_text(b, own ? own : !g_state.script_file.empty() ? g_state.script_file : "File Required");
    show_window(b, SW_SHOW);
  } else {
    show_window(b, SW_HIDE);
    g_state.script_file.clear();
    g_state.script_folder.clear();
  }
}

// Names and passwords follow the kind of seat: only a local human types them.
void show_name_fields(Hwnd d, SeatType type, bool adding) {
  Hwnd name = dialog_item(d, 1190), password = dialog_item(d, 1208);
  const bool local = type == SEAT_LOCAL_HUMAN;
  edit_set_read_only(name, !local);
  edit_set_read_only(password, !local);
  // A local human's name and password are filled in by the callers; the fixed texts below are for
  // the other kinds.
  if (local) return;
  set_window_text(password, "******");
  set_window_text(name, type == SEAT_AI ? "Computer" : type == SEAT_CLOSED ? "Nobody" : "Open");
}

// Reads an optional minus and the leading digits, and gives 0 for an empty box: "12a" is 12. The
// test on v stops a long number before it can overflow: a ninth digit is taken only while v is
// below 100000000, so the largest result is 999999999, and "1234567890" reads as 123456789.
int read_number(Hwnd d, int id) {
  const std::string t = dialog_item_text(d, id);
  long v = 0;
  bool neg = false;
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-') neg = (++i, true);
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9' && v < 100000000; ++i) v = v * 10 + (t[i] - '0');
  return static_cast<int>(neg ? -v : v);
}

void init(Hwnd d, GameSetupClient& s, int position) {
  GameConfig& c = s.config();
  SeatList& seats = s.seats();
  // Must come before everything else here: it drops the seat pointer, the choices, the builds and
  // the script of the last opening.
  g_state = PlayerDialogState{};
  g_state.position = position;
  const bool adding = position < 0;
  g_state.seat = adding ? &g_state.scratch : seats[position].get();
  PlayerConfig& seat = *g_state.seat;
  g_state.type_at_start = adding ? SEAT_CLOSED : seat.m_seat_type;
  // A full copy, since type_changed edits the seat in place and Cancel has to put it all back.
  if (!adding) g_state.before = seat;
  build_palettes();
  set_window_text(d, "Player Data");
  set_dialog_item_text(d, IDOK, adding ? "Add" : "Set");

  Hwnd pos = dialog_item(d, 1117);
  const int n = static_cast<int>(seats.size());
  for (int i = 1; i <= n; ++i) combo_add_string(pos, std::to_string(i));
  combo_add_string(pos, "Last");
  // The combo holds 1 to n and then "Last" at index n, while seat indexes count from 0. With three
  // seats, an edited seat of index 1 selects "2" and a new seat selects "Last", index 3.
  combo_set_cur_sel(pos, adding ? n : seat.m_seat_index);

  Hwnd type = dialog_item(d, 1118);
  auto add_choice = [&](const std::string& text, TypeChoice choice) {
    combo_add_string(type, text);
    g_state.choices.push_back(choice);
  };
  // "Human - Local" is offered only while no seat is local, or when this seat is the local one, so
  // a second local human cannot be chosen.
  if (has_no_local_seat(seats) || (!adding && seat.m_seat_type == SEAT_LOCAL_HUMAN))
    add_choice("Human - Local", {SEAT_LOCAL_HUMAN, -1, false});
  if (c.m_rules.m_oppo_type == 2) add_choice("Human via PBEM", {SEAT_PBEM_HUMAN, -1, false});
  if (c.m_rules.m_oppo_type == 3) add_choice("Human via Network", {SEAT_REMOTE_HUMAN, -1, false});
  for (int i = 0; i < static_cast<int>(c.m_ai_registry.entries.size()); ++i) {
    const AIRegistryEntry* e = c.m_ai_registry.entries[i];
    add_choice(e->ai_name ? e->ai_name : (e->dll_name ? e->dll_name : "Computer"), {SEAT_AI, i, e->needs_file});
  }
  add_choice("No Player", {SEAT_CLOSED, -1, false});
  // The first entry stands when the seat's kind is not on offer. The list is not empty, because
  // "No Player" is added every time. For a computer seat the registry index has to match too, not
  // just the kind.
  int selected = 0;
  if (!adding)
    for (int i = 0; i < static_cast<int>(g_state.choices.size()); ++i)
      if (g_state.choices[i].type == seat.m_seat_type &&
          (seat.m_seat_type != SEAT_AI || g_state.choices[i].ai_index == seat.m_ai_index))
        selected = i;
  combo_set_cur_sel(type, selected);
  const TypeChoice& first = g_state.choices[selected];
  // Loaded before show_script_button runs, which shows it for an AI that needs a script and clears
  // it for any other choice.
  if (!adding && seat.m_ai_script_file.get()) {
    g_state.script_file = seat.m_ai_script_file.get();
    g_state.script_folder = seat.m_ai_script_folder.get() ? seat.m_ai_script_folder.get() : "";
  }
  show_script_button(d, first);

  const char* default_name = get_string_property(PROP_DEF_PLY_NAME);
  const char* default_password = get_string_property(PROP_296);
  if (adding) {
    if (first.type == SEAT_LOCAL_HUMAN) {
      set_dialog_item_text(d, 1190, default_name ? default_name : "");
      set_dialog_item_text(d, 1208, default_password ? default_password : "");
    }
  } else if (seat.m_seat_type == SEAT_LOCAL_HUMAN) {
    set_dialog_item_text(d, 1190, seat.m_name.get() ? seat.m_name.get() : "Open");
    set_dialog_item_text(d, 1208, seat.m_password.get() ? seat.m_password.get() : (default_password ? default_password : ""));
  }
  show_name_fields(d, adding ? first.type : seat.m_seat_type, adding);
  // show_name_fields has just written "Open" for network and mail seats, so the name of a player
  // who already holds the seat is put back afterwards.
  if (!adding && seat.m_seat_type != SEAT_LOCAL_HUMAN && seat.m_seat_type != SEAT_AI && seat.m_seat_type != SEAT_CLOSED)
    set_dialog_item_text(d, 1190, seat.m_name.get() ? seat.m_name.get() : "Open");

  // In the order of the edit ids below: production, combat and neutral handicap, buy points,
  // starting cities. A new seat takes the stored defaults.
  const int values[5] = {adding ? get_int_property(PROP_DEF_PHCAP) : seat.m_prod_handicap,
                         adding ? get_int_property(PROP_DEF_CHCAP) : seat.m_combat_handicap,
                         adding ? get_int_property(PROP_DEF_NHCAP) : seat.m_neutral_handicap,
                         adding ? get_int_property(PROP_DEF_BP) : seat.m_buy_points,
                         adding ? get_int_property(PROP_DEF_START_CITIES) : seat.m_start_cities};
  const int ids[5] = {1191, 1192, 1209, 1199, 1200};
  for (int i = 0; i < 5; ++i) set_dialog_item_text(d, ids[i], std::to_string(values[i]));
  // A new seat takes the colour set whose number is the count of seats: with two seats present it
  // gets set 2, the third one. Once the sets run out the colours are random.
  if (adding)
    colour_set(n, g_state.primary, g_state.secondary);
  else {
    g_state.primary = to_ref(seat.m_primary_color);
    g_state.secondary = to_ref(seat.m_secondary_color);
  }
  for (const auto& row : s.unit_rows())
    if (row->included) g_state.builds.push_back({row->id, row->text, !row->id.IsIn(seat.m_excluded_types)});
  show_builds(d);
}

void type_changed(Hwnd d) {
  const TypeChoice& c = chosen(d);
  PlayerConfig& seat = *g_state.seat;
  const bool adding = g_state.position < 0;
  // Picking the same kind again while editing changes nothing, so a name already typed stays in
  // its box.
  if (!adding && seat.m_seat_type == c.type && (c.type != SEAT_AI || seat.m_ai_index == c.ai_index)) return;
  // Written into the seat at once, not on "Set"; this is why init keeps a copy for Cancel.
  seat.m_seat_type = c.type;
  seat.m_ai_index = c.ai_index;
  if (c.type == SEAT_LOCAL_HUMAN) {
    const char* default_name = get_string_property(PROP_DEF_PLY_NAME);
    if (!seat.m_name.get()) seat.m_name = default_name ? default_name : "";
    set_dialog_item_text(d, 1190, seat.m_name.get());
    // The box may still hold the "******" shown for other kinds, and accept would store that as
    // the local player's password.
    set_dialog_item_text(d, 1208, "");
  } else {
    seat.m_name.clear();
  }
  show_name_fields(d, c.type, adding);
  show_script_button(d, c);
}

// Makes every check before the first write, so a false return leaves the seat list unchanged and
// the dialog open. After that it fills the seat from the controls and g_state, and then renumbers
// the seats.
bool accept(Hwnd d, GameSetupClient& s) {
  SeatList& seats = s.seats();
  const int n = static_cast<int>(seats.size());
  int position = combo_cur_sel(dialog_item(d, 1117));
  if (position < 0 || position > n) position = n;
  const TypeChoice c = chosen(d);
  if (c.type == SEAT_AI && c.needs_script && g_state.script_file.empty()) {
    s.message_box("AI Player needs a script", "AI File Needed", 0);
    return false;
  }
  // The name keys the password's scrambling in every saved game: a seat
  // without one would come back from its next save with no password.
  if (c.type == SEAT_LOCAL_HUMAN &&
      dialog_item_text(d, 1190).find_first_not_of(' ') == std::string::npos) {
    s.message_box("Please enter a player name.", "Player Name Needed", 0);
    set_focus(dialog_item(d, 1190));
    return false;
  }
  const bool adding = g_state.position < 0;
  std::unique_ptr<PlayerConfig> fresh;
  PlayerConfig* seat = g_state.seat;
  const int old_index = seat->m_seat_index;
  // The list owns its seats, so a new one is allocated here; scratch is part of g_state and is
  // wiped at the next opening.
  if (adding) {
    fresh = std::make_unique<PlayerConfig>();
    seat = fresh.get();
  }
  seat->m_seat_type = c.type;
  seat->m_ai_index = c.ai_index;
  // A network or mail seat that was one of those two kinds from the start, and still is, takes
  // neither branch: accept leaves its name and password alone, so changing a handicap does not
  // drop the player who holds it.
  if (c.type == SEAT_LOCAL_HUMAN) {
    seat->m_name = dialog_item_text(d, 1190).c_str();
    seat->m_password = dialog_item_text(d, 1208).c_str();
  } else if (c.type == SEAT_AI || c.type == SEAT_CLOSED || g_state.type_at_start == SEAT_AI ||
             g_state.type_at_start == SEAT_CLOSED || g_state.type_at_start == SEAT_LOCAL_HUMAN) {
    // A local human's password never stays with a seat that someone else takes.
    seat->m_name.clear();
    seat->m_password.clear();
  }
  seat->m_ai_script_folder.clear();
  seat->m_ai_script_file.clear();
  if (c.type == SEAT_AI && c.needs_script) {
    seat->m_ai_script_folder = g_state.script_folder.c_str();
    seat->m_ai_script_file = g_state.script_file.c_str();
  }
  // Handicaps are raised to at least 1, so a blank box, 0 or a negative number all become 1. Buy
  // points and starting cities have no such floor.
  seat->m_prod_handicap = std::max(1, read_number(d, 1191));
  seat->m_combat_handicap = std::max(1, read_number(d, 1192));
  seat->m_neutral_handicap = std::max(1, read_number(d, 1209));
  seat->m_buy_points = read_number(d, 1199);
  seat->m_start_cities = read_number(d, 1200);
  seat->m_primary_color = to_seat(g_state.primary);
  seat->m_secondary_color = to_seat(g_state.secondary);
  // Rebuilt from the unticked rows alone. As builds holds only included unit types, an earlier
  // exclusion of a type that is no longer included disappears here.
  seat->m_excluded_types.clear();
  for (const BuildRow& row : g_state.builds)
    if (!row.may_build) seat->m_excluded_types.push_back(row.id);
  Hwnd dialog = s.dialog();
  if (adding) {
    // Inserting at a position moves the seats from there on up by one: at position 1 among three
    // seats, indexes 1 and 2 become 2 and 3. The vector itself only grows at the end; m_seat_index
    // carries the order.
    if (position >= n) {
      seat->m_seat_index = n;
    } else {
      for (auto& other : seats)
        if (other->m_seat_index >= position) ++other->m_seat_index;
      seat->m_seat_index = position;
    }
    seats.push_back(std::move(fresh));
    // The raw pointer stays good after the move above, because the seat itself does not move, only
    // its ownership.
    if (dialog) add_player_row(seat, dialog, 1171, s.config());
  } else {
    // "Last" is index n, but a seat being moved is already counted, so its highest place is n - 1.
    int k = std::min(position, n - 1);
    const int o = old_index;
    if (k != o) {
      // Only the seats between the old and the new place shift, by one towards the gap, so the
      // indexes stay without holes or duplicates. Of four seats, moving 0 to 2 turns 1 and 2 into
      // 0 and 1; moving 3 to 1 turns 1 and 2 into 2 and 3.
      for (auto& other : seats) {
        if (other.get() == seat) continue;
        if (o < k && other->m_seat_index > o && other->m_seat_index <= k) --other->m_seat_index;
        if (k < o && other->m_seat_index >= k && other->m_seat_index < o) ++other->m_seat_index;
      }
    }
    seat->m_seat_index = k;
  }
  return true;
}

}  // namespace

void GameSetupClient::player_dialog(int seat_position) {
  // Taken before the dialog opens, since accept may renumber the seats or change their kinds;
  // follow_seats then compares against this earlier state. Any result but 1 means cancelled, and
  // nothing needs refreshing.
  const SeatHolders holders = seat_holders();
  if (show_modal_dialog(IDD_PLAYER_DATA, g_main_window, player_data_proc, seat_position) != 1) return;
  // A joined player keeps the seat it was given wherever that seat moved; a
  // seat that stopped being a network seat lets its player go.
  follow_seats(holders);
  refresh_connection_rows();
  fill_position_combo();
  refresh_summary();
  if (m_dialog) refresh_seat_rows();
}

LResult GameSetupClient::player_data_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  GameSetupClient* s = instance();
  if (!s) return 0;
  switch (msg) {
    case WM_INITDIALOG: init(d, *s, static_cast<int>(lp)); return 1;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
      if (item->ctl_id == 1214 || item->ctl_id == 1222)
        draw_colour_swatch(item, item->ctl_id == 1214 ? g_state.primary : g_state.secondary, true);
      else
        draw_owner_button(d, static_cast<int>(item->ctl_id), item);
      return 1;
    }
    case WM_VSCROLL: {
      const int count = static_cast<int>(g_state.builds.size());
      int p = g_state.first_build;
      switch (low_word(wp)) {
        case SB_LINEUP: --p; break;
        case SB_LINEDOWN: ++p; break;
        case SB_PAGEUP: p -= 10; break;
        case SB_PAGEDOWN: p += 10; break;
        case SB_THUMBPOSITION: case SB_THUMBTRACK: p = high_word(wp); break;
      }
      // The outer max has to be applied last: with three rows, count - 5 is -2 and the position
      // must still end at 0.
      p = std::max(0, std::min(p, count - 5));
      if (p != g_state.first_build) {
        g_state.first_build = p;
        show_builds(d);
      }
      return 0;
    }
    case WM_COMMAND: {
      const int id = low_word(wp);
      if (id >= 1194 && id <= 1198) {
        const int row = g_state.first_build + (id - 1194);
        // Ticks go into builds at once, because scrolling reuses the same five boxes for other
        // rows. With first_build 4, box 1196 sets row 6.
        if (row < static_cast<int>(g_state.builds.size()))
          g_state.builds[row].may_build = dialog_button_checked(d, id) == 1;
        return 1;
      }
      switch (id) {
        case 1118:
          // The combo sends other notifications under the same id; only a changed selection
          // counts.
          if (high_word(wp) == CBN_SELCHANGE) type_changed(d);
          return 1;
        case 1214: case 1222: {
          const bool primary = id == 1214;
          ColorRef& colour = primary ? g_state.primary : g_state.secondary;
          colour = quick_pick_color(colour, primary ? g_primary_palette : g_secondary_palette, d);
          invalidate(dialog_item(d, id));
          return 1;
        }
        case 1189: {
          std::string folder = resolve_path(get_string_property(PROP_QAI_FILE_PATH) ? get_string_property(PROP_QAI_FILE_PATH) : "");
          std::string file;
          // The filter is pairs of description and pattern, each ended by a zero character. The
          // zeros are appended one by one because a zero inside a literal would end the text
          // there.
          std::string filter = "Quorvale AI Script File(*.qai)";
          filter += '\0';
          filter += "*.qai";
          filter += '\0';
          if (choose_file_dialog(d, false, folder, file, filter, "qai", "Enter AI Script File Name")) {
            g_state.script_file = file;
            g_state.script_folder = folder;
            set_dialog_item_text(d, 1189, file);
          }
          return 1;
        }
        case IDOK:
          if (accept(d, *s)) end_dialog(d, 1);
          return 1;
        case IDCANCEL:
          // Cancel leaves the seat as it was, also after a change of its kind.
          if (g_state.position >= 0) *g_state.seat = g_state.before;
          end_dialog(d, 0);
          return 1;
      }
      return 0;
    }
  }
  return 0;
}
