/*
 * Supplies the set-up screen with its texts, player rows, chat lines and menu marks. Player rows
 * keep a pointer to their seat as item data; adding a row stores that pointer, and filling it
 * later reads the seat again and rewrites the columns. Captions go from control id to text id
 * through a fixed map and then to the text itself. The marked seat, the next computer name and the
 * chat entry's earlier window procedure are shared by the whole program.
 */
#include "setup/setup_lists.h"

#include <cstdio>
#include <map>

#include "platform/gui/controls.h"
#include "platform/gui/menu.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/texts.h"
#include "settings/unit_type.h"
#include "shell/sound.h"

using namespace plat;

namespace {

// Compared with a seat's m_seat_index, which counts from 0; -1 marks no seat.
int g_marked_seat = -1;
int g_next_ai_name = 0;

constexpr const char* kComputerNames[] = {"Marshal Quint", "Captain Orrel", "Sergeant Bask", "Old Tamsin",
                                          "Corporal Fenn", "Dunmore",       "Ashby"};

// {control id, text id} of the set-up dialog; a later pair for a control replaces an earlier one.
constexpr int kCaptionPairs[][2] = {
    {1596, 98},   {1597, 99},   {1598, 100},  {1593, 86},   {1594, 87},   {1595, 88},   {1047, 106},  {2389, 104},
    {2338, 108},  {1052, 110},  {1063, 112},  {1064, 113},  {1074, 114},  {1085, 116},  {1067, 117},  {1078, 118},
    {1065, 120},  {1066, 121},  {1083, 122},  {1086, 124},  {1088, 125},  {1174, 126},  {1177, 128},  {1179, 129},
    {1058, 132},  {2387, 130},  {1090, 134},  {1092, 136},  {1094, 137},  {1059, 138},  {1095, 140},  {1096, 141},
    {1071, 142},  {1097, 144},  {1098, 145},  {1102, 146},  {1105, 149},  {1111, 148},  {1103, 150},  {1113, 152},
    {1181, 153},  {1068, 157},  {1099, 159},  {1106, 154},  {1108, 156},  {1122, 227},  {1120, 252},  {1123, 251},
    {1124, 249},  {1125, 250},  {1126, 234},  {1966, 235},  {1127, 247},  {1130, 248},  {1131, 247},  {1134, 248},
    {1136, 236},  {1137, 247},  {1140, 248},  {1141, 253},  {1414, 229},  {1191, 228},  {1145, 233},  {1146, 232},
    {1157, 244},  {1158, 243},  {1153, 246},  {1154, 245},  {1161, 231},  {1162, 230},  {1142, 237},  {1163, 239},
    {1164, 238},  {1122, 227},  {1172, 268},  {1173, 269},  {1175, 271},  {1212, 101},  {1454, 700},  {1037, 697},
    {1038, 698},  {1453, 699},  {1454, 700},  {1457, 701},  {1039, 702},  {1461, 703},  {1463, 704},  {1464, 705},
    {1040, 706},  {1413, 711},  {1144, 711},  {1152, 711},  {1156, 711},  {1160, 711},  {1169, 711},  {2347, 709},
    {2349, 710},  {1036, 708},  {1033, 707},  {1606, 712},  {2330, 714},  {2329, 715},  {2333, 240},  {2332, 242},
    {2334, 241},  {2336, 717},
};

// Built from the pairs on first use and then kept, so later lookups do not build it again.
const std::map<int, int>& caption_map() {
  static const std::map<int, int> map = [] {
    std::map<int, int> m;
    for (const auto& pair : kCaptionPairs) m[pair[0]] = pair[1];
    return m;
  }();
  return map;
}

// Only a null string gets the substitute; an empty one is shown as it is.
const char* text_or(const OwnedString& s, const char* none) { return s.get() ? s.get() : none; }

// Marks one of three consecutive menu items and clears the other two. With first 112 and value 2,
// item 113 is checked. A value outside 1 to 3 would leave the three unchecked, so the callers
// correct it beforehand.
void check_radio(Hmenu menu, int first, int value) {
  for (int i = 0; i < 3; ++i) check_menu_item(menu, first + i, (i + 1 == value ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace

// A missing text becomes an empty string, so callers can build a std::string from the result
// without a null test.
const char* setup_text(int text_id) {
  const char* text = get_text(text_id);
  return text ? text : "";
}

const char* seat_kind_text(int seat_type) {
  switch (seat_type) {
    case SEAT_LOCAL_HUMAN: case SEAT_PBEM_HUMAN: case SEAT_REMOTE_HUMAN: return "Human";
    case SEAT_AI: return "Computer";
    case SEAT_CLOSED: return "No one";
  }
  return "Unknown";
}

// Empty places in the list are skipped. For an empty list this is false, which makes
// has_no_local_seat true.
static bool any_seat_of(const SeatList& seats, int type) {
  for (const auto& s : seats)
    if (s && s->m_seat_type == type) return true;
  return false;
}
bool has_no_local_seat(const SeatList& seats) { return !any_seat_of(seats, SEAT_LOCAL_HUMAN); }
bool has_pbem_seat(const SeatList& seats) { return any_seat_of(seats, SEAT_PBEM_HUMAN); }
bool has_network_seat(const SeatList& seats) { return any_seat_of(seats, SEAT_REMOTE_HUMAN); }

// Returns a pointer to a seat the list still owns, or null. The search goes by the seat's own
// index and not by its place in the list, so the two need not agree.
PlayerConfig* find_player_by_id(const SeatList& seats, int seat_index) {
  for (const auto& s : seats)
    if (s && s->m_seat_index == seat_index) return s.get();
  return nullptr;
}

void set_marked_seat(int seat_index) { g_marked_seat = seat_index; }
int marked_seat() { return g_marked_seat; }

// Builds the twelve column texts of one seat without touching the dialog. Seats are shown counting
// from 1, so index 0 reads "1", or "**1**" when it is the marked seat.
std::vector<std::string> player_row_texts(const PlayerConfig& seat, const GameConfig& config) {
  std::vector<std::string> cols(12);
  const bool marked = seat.m_seat_index == g_marked_seat;
  cols[0] = std::string(marked ? "**" : "") + std::to_string(seat.m_seat_index + 1) + (marked ? "**" : "");
  switch (seat.m_seat_type) {
    case SEAT_PBEM_HUMAN: cols[1] = "Human via PBEM"; break;
    case SEAT_REMOTE_HUMAN: cols[1] = "Human via Network"; break;
    case SEAT_AI: {
      const auto& entries = config.m_ai_registry.entries;
      // The AI index is checked against the registry before use, since a seat may refer to an
      // entry the registry does not hold.
      if (seat.m_ai_index < 0 || seat.m_ai_index >= static_cast<int>(entries.size()))
        cols[1] = "Unknown";
      else {
        const AIRegistryEntry* e = entries[seat.m_ai_index];
        // Falls back from the AI's name to its library name and then to "Unknown", because either
        // may be null.
        cols[1] = e->ai_name ? e->ai_name : (e->dll_name ? e->dll_name : "Unknown");
      }
      break;
    }
    case SEAT_CLOSED: cols[1] = "No Player"; break;
    default: cols[1] = "Human - Local"; break;
  }
  cols[2] = text_or(seat.m_ai_script_file, "None");
  switch (seat.m_seat_type) {
    case SEAT_PBEM_HUMAN: case SEAT_REMOTE_HUMAN: cols[3] = text_or(seat.m_name, "Open"); break;
    case SEAT_AI: cols[3] = text_or(seat.m_name, "Computer"); break;
    case SEAT_CLOSED: cols[3] = "None"; break;
    default: cols[3] = text_or(seat.m_name, ""); break;
  }
  cols[4] = std::to_string(seat.m_prod_handicap);
  cols[5] = std::to_string(seat.m_combat_handicap);
  cols[6] = std::to_string(seat.m_neutral_handicap);
  cols[7] = std::to_string(seat.m_buy_points);
  cols[8] = std::to_string(seat.m_start_cities);
  cols[9] = " ";
  cols[10] = " ";
  for (const BasicId& id : seat.m_excluded_types) {
    const UnitType* type = config.m_unit_db.find_type(id);
    // An excluded type that the unit database does not contain is left out. The separator is added
    // only after a first entry, giving for example "[INF], [ARM]".
    if (!type) continue;
    if (!cols[11].empty()) cols[11] += ", ";
    cols[11] += std::string("[") + (type->abbreviation ? type->abbreviation : "") + "]";
  }
  return cols;
}

void fill_player_row(int row, Hwnd dialog, int list_id, const GameConfig& config) {
  Hwnd list = dialog_item(dialog, list_id);
  // The item data is the seat's address, so a seat must outlive its row, and the list must be
  // refilled when seats are replaced. A row without a seat is left alone.
  auto* seat = reinterpret_cast<PlayerConfig*>(list_view_item_data(list, row));
  if (!seat) return;
  const std::vector<std::string> cols = player_row_texts(*seat, config);
  for (int c = 0; c < static_cast<int>(cols.size()); ++c) list_view_set_item_text(list, row, c, cols[c]);
}

void add_player_row(PlayerConfig* seat, Hwnd dialog, int list_id, const GameConfig& config) {
  if (!seat) return;
  Hwnd list = dialog_item(dialog, list_id);
  // The new row goes to the end, and its seat pointer must be stored at this point, because
  // fill_player_row on the next line finds the seat through it.
  int row = list_view_insert_item(list, list_view_count(list), std::to_string(seat->m_seat_index + 1),
                                  reinterpret_cast<LParam>(seat));
  fill_player_row(row, dialog, list_id, config);
}

void fill_player_rows(Hwnd dialog, int list_id, const GameConfig& config) {
  const int n = list_view_count(dialog_item(dialog, list_id));
  for (int row = 0; row < n; ++row) fill_player_row(row, dialog, list_id, config);
}

void add_list_line(Hwnd dialog, int list_id, const std::string& text) {
  Hwnd list = dialog_item(dialog, list_id);
  // Index -1 appends at the end. The selection is then cleared and the list scrolled to the new
  // line, so the latest message stays in view.
  int index = list_box_insert_string(list, -1, text);
  list_box_set_cur_sel(list, -1);
  list_box_set_top_index(list, index);
}

// Breaks a message into lines by the given width and adds each as its own list entry, since a list
// box does not wrap text. A null text adds nothing.
void append_chat_text(const char* text, Hwnd dialog, int list_id, int width) {
  if (!text) return;
  for (const std::string& line : wrap_chat_text(text, width)) add_list_line(dialog, list_id, line);
}

namespace {
WndProc g_chat_entry_previous = nullptr;

LResult chat_entry_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  // Plays the key sound for typed characters except Enter. The message is still passed on below,
  // so the edit box handles its input as before.
  if (msg == WM_CHAR && wp != '\r' && wp != '\n') play_sound(26);
  return call_window_proc(g_chat_entry_previous, w, msg, wp, lp);
}
}  // namespace

void subclass_chat_entry(Hwnd edit) {
  if (!edit) return;
  // The replaced procedure is kept because chat_entry_proc hands each message on to it. A null
  // result is not stored, so a failed call does not overwrite the earlier value.
  if (WndProc previous = set_window_proc(edit, chat_entry_proc)) g_chat_entry_previous = previous;
}

// Turns line ends into CR LF. The limit counts a closing zero, so at most limit - 1 characters
// come back: "ab\ncd" with limit 5 gives "ab" and one line end, four characters in all.
std::string to_crlf_text(const char* text, std::size_t limit) {
  std::string out;
  if (!text || limit == 0) return out;
  for (const char* p = text; *p && out.size() + 1 < limit; ++p) {
    // Existing carriage returns are dropped and written again with the line feed, so text that
    // already has CR LF is not doubled.
    if (*p == '\r') continue;
    if (*p == '\n') {
      // A line end needs two characters. If only one fits, the text stops before it, so a pair is
      // never split.
      if (out.size() + 2 >= limit) break;
      out += "\r\n";
    } else
      out += *p;
  }
  return out;
}

// Returns 0 for a control without a caption, which set_control_texts takes as "leave this control
// alone".
int setup_caption_id(int control_id) {
  auto it = caption_map().find(control_id);
  return it == caption_map().end() ? 0 : it->second;
}

// The id list must end with -1, as the loop has no other limit.
void set_control_texts(Hwnd dialog, const int* control_ids) {
  for (const int* id = control_ids; *id != -1; ++id)
    if (int text = setup_caption_id(*id)) set_dialog_item_text(dialog, *id, setup_text(text));
}

// Also repairs the configuration: a style outside 1 to 3 becomes 1, even when there is no menu.
// Styles 1 to 3 correspond to menu items 112 to 114.
void check_map_source_menu(Hmenu menu, GameConfig& config) {
  int& style = config.m_rules.m_style;
  if (style < 1 || style > 3) style = 1;
  if (menu) check_radio(menu, 112, style);
}

// Works like the map source menu, with the modes on items 115 to 117 and an invalid mode set to 1.
void check_play_mode_menu(Hmenu menu, GameConfig& config) {
  int& mode = config.m_rules.m_oppo_type;
  if (mode < 1 || mode > 3) mode = 1;
  if (menu) check_radio(menu, 115, mode);
}

// Hands out the names in turn and starts again after the last, so an eighth call without a reset
// repeats the first name. The returned text is static and must not be freed.
const char* next_default_ai_name() {
  const char* name = kComputerNames[g_next_ai_name];
  g_next_ai_name = (g_next_ai_name + 1) % static_cast<int>(std::size(kComputerNames));
  return name;
}

void reset_default_ai_names() { g_next_ai_name = 0; }
