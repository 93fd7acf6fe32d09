/*
 * Runs the screen on which a game is configured, from choosing the map source, databases, rules
 * and seats up to handing a started game on. Most edits go straight into the controller's
 * configuration, while the seats and the unit and terrain rows stay with the screen until a game
 * begins or a configuration is saved. Control enters through activate, which creates the dialog;
 * init_dialog then loads the default configuration, and dialog_proc finds the screen through
 * g_setup and passes messages to its handlers. Map source, play mode and sub-page together decide
 * which controls a tab shows, so a change to one of them is followed by new captions or a new
 * show_tab. At program start the screen registers itself with the main menu.
 */
#include "setup/game_setup_client.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "control/config_file.h"
#include "dbeditors/install.h"
#include "editor/map_editor.h"
#include "editor/new_map.h"
#include "control/game_controller.h"
#include "control/listing_client.h"
#include "packets/map_file.h"
#include "packets/scenario_file.h"
#include "platform/core/message_box.h"
#include "platform/core/files.h"
#include "platform/core/library.h"
#include "platform/core/user_files.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "playclient/end_of_game.h"
#include "playclient/main_menu_commands.h"
#include "playclient/play_game.h"
#include "playclient/shared_report_windows.h"
#include "settings/ai_registry.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/terrain_db_file.h"
#include "settings/texts.h"
#include "settings/unit_db_file.h"
#include "settings/unit_type.h"
#include "settings/util.h"
#include "setup/game_summary.h"
#include "setup/pbem_windows.h"
#include "setup/remote_connect.h"
#include "setup/screen_templates.h"
#include "shell/dialog_pages.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/list_utils.h"
#include "shell/layout_manager.h"
#include "shell/main_menu.h"
#include "shell/map_view.h"
#include "shell/menus.h"
#include "shell/program.h"
#include "shell/sound.h"
#include "viewer/open_viewer.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

// Set by the constructor and read by dialog_proc, which has no other way from a window message to
// the screen. It is null while no set-up screen exists.
GameSetupClient* g_setup = nullptr;
// Runs on the main window and is stopped by on_timer at its first tick, so each set_timer gives
// one delayed repaint of the lists and the rules tree.
constexpr unsigned TIMER_REPAINT = 1020;
// Runs on the dialog, not on the main window, and is answered in dialog_proc. It delays a click in
// the rules tree until the tree has finished with it.
constexpr unsigned kRuleClickTimer = 1;
// These stay on screen whatever tab is chosen. show_controls keeps them out of m_shown_controls,
// so show_tab does not hide them when it leaves a page.
const std::vector<int> kAlwaysVisible = {1007, 1008, 1009, 1212};
// The Units page's check boxes, one per shown unit row, and their scroll bar.
constexpr int kFirstUnitBox = 1010;
// The boxes take the ids 1010 to 1019 without a gap. on_dialog_command tests for that range with
// plain numbers, so a change here must be made there as well.
constexpr int kUnitBoxes = 10;
constexpr int kUnitScrollBar = 1023;

struct NamedColumn {
  const char* text;
  int width;
};
// The position in this table is the column number used elsewhere: seat_order picks its field by
// it, and on_notify paints columns 9 and 10 in the seat's colours. init_dialog inserts exactly 12
// columns, so an entry added or moved here must be followed in those places.
const NamedColumn kSeatColumnNames[] = {
    {"Player Position", 90}, {"Player Type", 100}, {"AI Data File", 90}, {"Player Name", 100},
    {"Prod. Handicap", 90},  {"Combat Handicap", 100}, {"Neutral Handicap", 100}, {"Buypoints", 70},
    {"Number of Cities", 100}, {"Primary Color", 85}, {"Secondary Color", 95}, {"Units Player Cannot Use", 150},
};

// Builds a file dialog filter as a label and a pattern, each ended by a zero character, for
// example "Maps", 0, "*.qmp", 0. The zeros are appended as single characters because appending a C
// string would stop before them.
std::string filter_of(const char* label, const char* pattern) {
  std::string f = label;
  f += '\0';
  f += pattern;
  f += '\0';
  return f;
}

// Gives the folder a setting names, ending in a slash unless it is empty. A setting without a
// value is resolved as an empty path, so callers need no null check of their own.
std::string folder_of_property(PropertyId id) {
  std::string folder = resolve_path(get_string_property(id) ? get_string_property(id) : "");
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// "folder\\name\\file" of a database a map or scenario names, under the folder setting.
std::string database_file(PropertyId folder, const OwnedString& name, const char* file) {
  // A null name counts as an empty one, so the result is still a path that callers can test with
  // path_exists.
  return join_path(join_path(folder_of_property(folder), name.get() ? name.get() : ""), file);
}

// Clears the database and loads it from the file; its folder becomes the
// database's directory, and the folder's name what a saved configuration names.
template <class Db, class Load>
void load_database(Db& db, const std::string& file, Load load, OwnedString& configured_name) {
  // The old contents go first, so types of two databases cannot mix. For a file
  // ".../Desert/TerrDB.ini" the directory becomes ".../Desert" and the configured name "Desert";
  // database_file later builds the path again from such a name and the folder setting.
  db.clear();
  load(file.c_str(), db);
  const fs::path folder = fs::path(file).parent_path();
  replace_string(db.directory, folder.string().c_str());
  configured_name = folder.filename().string().c_str();
}

// Every control of the dialog except the always-visible ones.
std::vector<int> all_page_controls() {
  // The template is used without a null check, so the set-up templates have to be registered
  // first. make_setup_screen does that before it creates the screen.
  std::vector<int> ids;
  const DialogTemplate* t = find_dialog_template(IDD_GAME_SETUP);
  for (const DialogControl& c : t->controls)
    if (std::find(kAlwaysVisible.begin(), kAlwaysVisible.end(), c.id) == kAlwaysVisible.end()) ids.push_back(c.id);
  return ids;
}

void append(std::vector<int>& to, std::initializer_list<int> ids) { to.insert(to.end(), ids.begin(), ids.end()); }

}  // namespace

// While a hook is set it receives the errors in place of the error window, and nothing is shown to
// the player.
SetupErrorHook g_setup_error_hook;

void GameSetupClient::report_errors(const char* title, const std::vector<ErrorCode>& codes) {
  if (g_setup_error_hook) {
    g_setup_error_hook(title, codes);
    return;
  }
  show_error_list(title, codes);
}

// Tabs are known by the number of their caption text, not by position. m_tabs holds the ones now
// open, in this order; 96 and 97 stand last because they come and go with the network mode.
const std::vector<int>& setup_tab_table() {
  static const std::vector<int> tabs = {81, 90, 89, 82, 95, 91, 96, 97};
  return tabs;
}

// Names the controls of one page. The style matters for tab 82 alone, the sub-page for 89 and for
// 82 with a random map. Tab 89 with sub-page 87, for instance, gives the three page buttons 1593
// to 1595 and the second set of conditions; a sub-page other than 86 and 87 gives the third set.
// An unknown tab gives an empty list.
std::vector<int> setup_page_controls(int tab_text, int style, int sub_page) {
  std::vector<int> v;
  switch (tab_text) {
    case 81: v = {1467}; break;
    case 90:
      v = {1489, 1491, 1490, 1492, 1493, 1494, 1495, 1496, 1497, 1498, 1499, 1116, 1114,
           1955, 1952, 1953, 1954, 1944, 1945, 1948, 1949, 2329, 2330};
      break;
    case 89:
      v = {1593, 1594, 1595};
      if (sub_page == 86)
        append(v, {2388, 2389, 1056, 1052, 1063, 1053, 1064, 1054, 2342, 2338, 2343, 2339, 2344, 2340, 2345, 2341,
                   1082, 1083, 1086, 1084, 1088, 1087, 1081, 1078, 1065, 1079, 1066, 1080, 1118, 1174, 1177, 1176,
                   1179, 1178, 1077, 1074, 1085, 1075, 1067, 1076, 1029});
      else if (sub_page == 87)
        append(v, {1051, 1047, 1057, 1058, 2386, 2387, 1062, 1059, 1095, 1060, 1096, 1061, 1073, 1071, 1097, 1055,
                   1098, 1072, 1089, 1090, 1092, 1091, 1094, 1093, 1035});
      else
        append(v, {1100, 1102, 1105, 1104, 1111, 1110, 1101, 1103, 1113, 1112, 1181, 1180, 1070, 1068, 1099, 1069,
                   1109, 1106, 1108, 1107, 1049});
      break;
    case 82: {
      const std::initializer_list<int> size = {1122, 1120, 1119, 1123, 1121, 1124, 1125};
      const std::initializer_list<int> cities = {1126, 1136, 1135, 1137, 1138, 1140, 1139, 1966,
                                                 2480, 2482, 2481, 2483, 2484, 2485};
      // A map file shows its size and the city settings, a scenario just its size. With a random
      // map the three page buttons come first, and the sub-page decides the rest.
      if (style == 2) {
        append(v, size);
        append(v, cities);
      } else if (style == 3) {
        append(v, size);
      } else {
        v = {1596, 1597, 1598};
        if (sub_page == 98) {
          append(v, size);
          append(v, {1127, 1128, 1130, 1129, 1131, 1132, 1134, 1133, 1600, 1601, 1602, 1603, 2336, 2350});
          append(v, cities);
        } else if (sub_page == 99) {
          append(v, {1141, 1414, 1412, 1191, 1418, 1413, 1145, 1143, 1146, 1421, 1144, 1153, 1151, 1154, 1420, 1152,
                     1157, 1155, 1158, 1419, 1156, 1161, 1159, 1162, 1422, 1160, 2347, 1167, 2349, 1423, 1169});
        } else {
          append(v, {1142, 1163, 1165, 1164, 2333, 2332, 2335, 2334, 1606, 1033, 1034, 1036, 2337});
        }
      }
      break;
    }
    case 95: v = {1024, 1025, 1026, 1027, 1028}; break;
    case 91: v = {1171, 1172, 1173, 1175, 1117}; break;
    case 96:
      v = {1453, 1037, 1452, 1038, 1459, 1040, 1455, 1454, 1461, 1462, 1457, 1039, 1458, 1463, 1464, 1456, 1465};
      break;
    case 97: v = {2486, 2487, 2935, 2459, 2490, 1939, 2491, 2488, 2489}; break;
  }
  return v;
}

// Lists the pages the dialog can show, each with a name and its controls, without needing a live
// dialog. Tab 89 counts three times for its sub-pages and tab 82 five times, three for a random
// map and one each for map and scenario; with the six other tabs that makes 14 pages.
std::vector<DialogPage> setup_dialog_pages() {
  std::vector<DialogPage> pages;
  auto add = [&](std::string name, std::vector<int> ids) {
    ids.insert(ids.begin(), kAlwaysVisible.begin(), kAlwaysVisible.end());
    pages.push_back({std::move(name), std::move(ids)});
  };
  for (int text : setup_tab_table()) {
    const std::string tab = setup_text(text);
    if (text == 89) {
      for (int sub : {86, 87, 88}) add(tab + ": " + setup_text(sub), setup_page_controls(text, 1, sub));
    } else if (text == 82) {
      for (int sub : {98, 99, 100}) add(std::string(setup_text(83)) + ": " + setup_text(sub), setup_page_controls(text, 1, sub));
      add(setup_text(84), setup_page_controls(text, 2, 0));
      add(setup_text(85), setup_page_controls(text, 3, 0));
    } else if (text == 95) {
      // As many unit rows as the page shows, with the scroll bar of a longer list.
      std::vector<int> ids = setup_page_controls(text, 1, 0);
      // setup_page_controls leaves the boxes and the bar out because on the live screen
      // show_unit_rows decides how many of them appear.
      for (int i = 0; i < kUnitBoxes; ++i) ids.push_back(kFirstUnitBox + i);
      ids.push_back(kUnitScrollBar);
      add(tab, ids);
    } else {
      add(tab, setup_page_controls(text, 1, 0));
    }
  }
  return pages;
}

namespace {

// Ties a group box to the box that shows its explanation. A text_id of 0 means that the words
// stand in hover_help_text itself, as for the indexes 1 to 3.
struct HoverHelp {
  int index, group, help_box, text_id;
};
// The groups that explain themselves when the mouse is over them.
constexpr HoverHelp kHoverHelp[] = {
    {1, 1489, 1114, 0},    {2, 2329, 1114, 0},    {3, 1955, 1114, 0},    {4, 2388, 1029, 105},
    {5, 1056, 1029, 111},  {6, 2342, 1029, 109},  {7, 1082, 1029, 123},  {8, 1081, 1029, 119},
    {9, 1118, 1029, 127},  {10, 1077, 1029, 115}, {11, 1051, 1035, 107}, {12, 1057, 1035, 133},
    {13, 2386, 1035, 131}, {14, 1062, 1035, 139}, {15, 1073, 1035, 143}, {20, 1089, 1035, 135},
    {16, 1100, 1049, 147}, {17, 1101, 1049, 151}, {18, 1070, 1049, 158}, {19, 1109, 1049, 155},
};

}  // namespace

// Looks in the built-in texts first and then in the table: index 4 has text_id 105 and so gives
// setup_text(105). An unknown index gives null, which on_hover takes as nothing to show.
const char* hover_help_text(int index) {
  switch (index) {
    case 1:
      return "Game Clocks\r\n\r\nA game clock can be used to place time pressure on players in the game.\r\n\r\n"
             "Use Clocks turns the clock on. Secs Per Player gives each player that many seconds per turn; Secs "
             "Per Unit gives that many seconds for each unit the player has. Turn 1 adds seconds to the first "
             "turn. Notify is the value in seconds that the clock will tick down by between the warnings a player "
             "gets. Carry Over Unused Time keeps the seconds a player did not use for the next turn.";
    case 2: return "Game will be recorded for playback after it has ended.";
    case 3:
      return "Weather\r\n\r\nWeather can be added to the game to effect movement and spotting.\r\n\r\n"
             "None plays without weather. Global weather changes over the whole map; Systems moves weather systems "
             "across it. Frequency sets how often weather changes, Max System Sizes how large a system may grow.";
  }
  for (const HoverHelp& h : kHoverHelp)
    if (h.index == index && h.text_id) return setup_text(h.text_id);
  return nullptr;
}

// Writes the explanation of a group into the help box of its page; group 2388, for example, puts
// text 105 into box 1029. A group that is not in the table changes nothing.
void GameSetupClient::on_hover(int group) {
  for (const HoverHelp& h : kHoverHelp)
    if (h.group == group)
      if (const char* text = hover_help_text(h.index)) set_dialog_item_text(m_dialog, h.help_box, text);
}

GameSetupClient* GameSetupClient::instance() { return g_setup; }

namespace {

// Compares red first, then green, then blue, so (10, 200, 0) comes before (20, 0, 0). Zero means
// the same colour.
int colour_order(const SeatColor& a, const SeatColor& b) {
  if (a.red != b.red) return a.red < b.red ? -1 : 1;
  if (a.green != b.green) return a.green < b.green ? -1 : 1;
  if (a.blue != b.blue) return a.blue < b.blue ? -1 : 1;
  return 0;
}

// Compares instead of subtracting, so numbers far apart cannot overflow and turn the order round.
int number_order(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace

// Gives the ascending order of two seats by one list column: negative, zero or positive.
// compare_seats turns it round where a descending list is wanted.
int seat_order(const PlayerConfig& a, const PlayerConfig& b, int column) {
  switch (column) {
    case 0: return number_order(a.m_seat_index, b.m_seat_index);
    case 2: {
      const char* x = a.m_ai_script_file.get();
      const char* y = b.m_ai_script_file.get();
      // A seat without a script file comes before one that has a file, and two without count as
      // equal. This test also keeps null pointers away from strcmp.
      if (!x || !y) return x ? 1 : y ? -1 : 0;
      const int c = std::strcmp(x, y);
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case 4: return number_order(a.m_prod_handicap, b.m_prod_handicap);
    case 5: return number_order(a.m_combat_handicap, b.m_combat_handicap);
    case 6: return number_order(a.m_neutral_handicap, b.m_neutral_handicap);
    case 7: return number_order(a.m_buy_points, b.m_buy_points);
    case 8: return number_order(a.m_start_cities, b.m_start_cities);
    case 9: return colour_order(a.m_primary_color, b.m_primary_color);
    case 10: return colour_order(a.m_secondary_color, b.m_secondary_color);
    case 11:
      return number_order(static_cast<int>(a.m_excluded_types.size()), static_cast<int>(b.m_excluded_types.size()));
  }
  // Reached by columns without a case of their own, such as the player type. Two computer seats
  // have the same type, so the number of their computer player tells them apart.
  if (a.m_seat_type == SEAT_AI && b.m_seat_type == SEAT_AI) return number_order(a.m_ai_index, b.m_ai_index);
  return number_order(a.m_seat_type, b.m_seat_type);
}

// Called by the list for pairs of rows. Each row's item data is the address of its PlayerConfig,
// and the last argument is the screen, which holds the column and its direction.
int GameSetupClient::compare_seats(LParam a, LParam b, LParam self) {
  auto* s = reinterpret_cast<GameSetupClient*>(self);
  const int column = s->m_sort_column;
  const int order = seat_order(*reinterpret_cast<const PlayerConfig*>(a), *reinterpret_cast<const PlayerConfig*>(b), column);
  // The first click puts the largest number first and the texts in ascending order.
  const bool text = column == 2;
  // on_notify flips the flag before it sorts. With the flag set, column 7 is descending: for 50
  // and 20 buy points seat_order gives 1, which becomes -1, so 50 stands first. Column 2 with the
  // same flag stays ascending.
  const bool descending = s->m_sort_up[column] != text;
  return descending ? -order : order;
}

// Registers the screen in g_setup before there is a dialog, because dialog_proc needs it for
// WM_INITDIALOG, the message that runs init_dialog.
GameSetupClient::GameSetupClient(GameController* controller) : LobbyHost(controller), m_controller(controller) {
  g_setup = this;
}

// Advertising and listing requests end before the window goes, and g_setup is cleared last, so
// dialog_proc still finds the screen while the window is being destroyed.
GameSetupClient::~GameSetupClient() {
  withdraw_advertisement_for_good();
  // No answer of the listing service may reach a screen that is gone.
  stop_listing_requests();
  if (m_dialog) {
    unregister_modeless_dialog(m_dialog);
    destroy_window(m_dialog);
  }
  if (m_rule_images) image_list_destroy(m_rule_images);
  if (m_rule_bitmap) delete_object(m_rule_bitmap);
  // A newer set-up screen may already have registered itself; its entry must stay.
  if (g_setup == this) g_setup = nullptr;
}

// Refers to the controller's own configuration, not to a copy, so whatever the screen changes
// through it is at once what the controller holds.
GameConfig& GameSetupClient::config() const { return m_controller->m_config; }

// Brings the screen up and returns 0, or 1 if the dialog could not be created. The dialog comes
// last because init_dialog loads the default configuration, and by then the menu, the tree's
// pictures and the list of computer players should be in place.
int GameSetupClient::activate() {
  g_map_bands = MapBands{};
  if (g_main_window) {
    Hmenu menu = create_menu_by_id(105);
    Hmenu old = window_menu(g_main_window);
    set_menu(g_main_window, menu);
    // The old menu is destroyed only if this screen had put it there. A menu of another owner is
    // just taken off the window.
    if (old && old == m_menu) destroy_menu(old);
    m_menu = menu;
    update_sound_menu_checks(m_menu);
  }
  // The rules tree's pictures: heading, off, on, not chosen, chosen.
  if (const char* tree = get_string_property(PROP_TREE_BMP_FILE)) {
    // Without the setting, or if the file cannot be loaded, the tree does without pictures. The
    // bitmap and the image list stay with the screen until the destructor frees them.
    m_rule_bitmap = load_bitmap_file(resolve_path(tree).c_str());
    if (m_rule_bitmap) {
      m_rule_images = image_list_create(16, 16);
      image_list_add(m_rule_images, m_rule_bitmap);
    }
  }
  m_chat_name = get_string_property(PROP_HOST_CHAT_NAME) ? get_string_property(PROP_HOST_CHAT_NAME) : "";
  set_chat_name(m_chat_name);
  install_pbem_windows(*m_controller);
  // The computer players this installation offers.
  config().m_ai_registry.clear();
  const std::string ai = join_path(folder_of_property(PROP_AI_DATABASE_FILE_PATH), "AI.ini");
  // A failure is reported but does not stop the screen from opening.
  if (ErrorCode code = read_ai_registry(ai.c_str(), config().m_ai_registry)) report_errors("Loading AI Database", {code});
  m_dialog = create_dialog(IDD_GAME_SETUP, g_main_window, dialog_proc, reinterpret_cast<LParam>(this));
  return m_dialog ? 0 : 1;
}

// Captions from the text table come first, then the fixed ones, and last the blanks for group
// boxes whose heading is shown by their check box. The blanks must stay last, or an earlier step
// could leave a heading under the check box.
void set_setup_captions(Hwnd d) {
  for (const DialogControl& c : find_dialog_template(IDD_GAME_SETUP)->controls)
    if (int text = setup_caption_id(c.id)) set_dialog_item_text(d, c.id, setup_text(text));
  const std::pair<int, const char*> fixed[] = {
      {1952, "None"}, {1953, "Global"}, {1954, "Systems"}, {2459, "Page"}, {1955, "Weather Rules"},
      {1489, "Game Clocks"}, {1491, "Use Clocks"}, {1490, "Secs Per Player"}, {1492, "Secs Per Unit"},
      {1495, "Turn 1"}, {1497, "Notify"}, {1499, "Carry Over Unused Time"}, {2343, "Percent Controlled"},
      {2344, "Total Number"}, {2345, "Turns of Control"}, {2480, "Base Eff:"}, {2481, "%Var:"}, {2484, "%Spec:"},
      {2486, "Server List"}, {2490, "Title (up to 50 characters"}, {2491, "Description (up to 200 characters)"},
      {2489, "Start Advertising"}};
  set_dialog_item_text(d, 1007, setup_text(80));
  set_dialog_item_text(d, 1026, setup_text(102));
  set_dialog_item_text(d, 1028, setup_text(103));
  for (const auto& [id, text] : fixed) set_dialog_item_text(d, id, text);
  // The group boxes of the victory conditions carry their switch's caption.
  const std::pair<int, int> groups[] = {{2388, 2389}, {1056, 1052}, {2342, 2338}, {1082, 1083}, {1081, 1078},
                                        {1118, 1174}, {1077, 1074}, {1051, 1047}, {1057, 1058}, {2386, 2387},
                                        {1062, 1059}, {1073, 1071}, {1089, 1090}, {1100, 1102}, {1101, 1103},
                                        {1070, 1068}, {1109, 1106}};
  for (const auto& [group, check] : groups) set_dialog_item_text(d, group, "");
  set_dialog_item_text(d, 1936, "");
  char note[400];
  // A setting of 300 makes the note say "up to 300 x 300"; zero or a negative value gives 200 x
  // 200.
  const int largest = get_int_property(98) > 0 ? get_int_property(98) : 200;
  std::snprintf(note, sizeof note,
                "The Scroll bars will only make\r\nmaps up to %d x %d.\r\n\r\nYou must enter the width\r\n and height "
                "by hand if\r\nyou desire a larger map.",
                largest, largest);
  set_dialog_item_text(d, 1603, note);
  set_dialog_item_text(d, 2337,
                       "\r\nThese options are only needed if you\r\nintend to use a different World Building\r\nDLL or "
                       "Terrain Database for the game\r\nthan the built-in ones.\r\n\r\nSee the manual for more details.");
}

// Turns a tab's text number into its present position. With the tabs 81, 90, 89, 82, 95 and 91
// open, 91 is at position 5. A tab that is not open gives 0, so showing it leads to the first tab.
int GameSetupClient::tab_position(int text_id) const {
  for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i)
    if (m_tabs[i] == text_id) return i;
  return 0;
}

// Rebuilds the captions from the present style and mode. A tab equal to tab_text gets caption_text
// instead, but that is not remembered and the next call drops it. Calling it with (0, 0) matches
// no tab and simply refreshes the captions.
void GameSetupClient::set_tab_caption(int tab_text, int caption_text) {
  // The tab control has no item text setter: the tabs are inserted again.
  Hwnd tab = dialog_item(m_dialog, 1009);
  // Emptying the control loses the selection, so the position is read here and set again once the
  // tabs are back.
  const int selected = tab_cur_sel(tab);
  tab_delete_all(tab);
  const int style = config().m_rules.m_style, mode = config().m_rules.m_oppo_type;
  for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
    int text = m_tabs[i];
    // m_tabs keeps the base number 82 or 91 and only the caption varies: 82 reads as text 84 for a
    // map file, 85 for a scenario and 83 otherwise. Searches through tab_position therefore work
    // in any style.
    if (text == 82) text = style == 2 ? 84 : style == 3 ? 85 : 83;
    if (text == 91) text = mode == 2 ? 93 : mode == 3 ? 94 : 92;
    if (m_tabs[i] == tab_text) text = caption_text;
    tab_insert_item(tab, i, setup_text(text));
  }
  tab_set_cur_sel(tab, selected);
}

// Prepares the new dialog in an order that matters: the layout and the list columns first, then
// the tabs, then the default configuration, which fills rows and pages and may switch tabs. Last
// it hides the page controls and opens the seats tab.
void GameSetupClient::init_dialog(Hwnd d) {
  m_dialog = d;
  register_modeless_dialog(d);
  set_dialog_background(d);
  std::vector<int> ids;
  for (const DialogControl& c : find_dialog_template(IDD_GAME_SETUP)->controls) ids.push_back(c.id);
  // LayoutManager gets a bare pointer without a length, so -1 marks the end of the list. The list
  // for keep_height below ends the same way.
  ids.push_back(-1);
  m_layout = std::make_unique<LayoutManager>(d, ids.data());
  const int keep[] = {1055, 1458, 1030, 1024, 2935, -1};
  m_layout->keep_height(keep);
  if (g_main_window) {
    Rect r = client_rect(g_main_window);
    move_window(d, 0, 0, r.width(), r.height());
  }
  set_marked_seat(-1);
  Hwnd seats = dialog_item(d, 1171);
  list_view_set_extended_style(seats, LVS_EX_FULLROWSELECT);
  for (int i = 0; i < 12; ++i) list_view_insert_column(seats, i, kSeatColumnNames[i].text, kSeatColumnNames[i].width);
  Hwnd connections = dialog_item(d, 1462);
  list_view_set_extended_style(connections, LVS_EX_FULLROWSELECT);
  list_view_insert_column(connections, 0, "Player Name", 100);
  list_view_insert_column(connections, 1, "Position", 70);
  // The listing-service hosts of the settings.
  fill_service_host_lists(d, 2487, 2935);
  // The limits of 50 and 200 characters match what the captions of these two boxes promise.
  edit_set_limit(dialog_item(d, 1939), 50);
  edit_set_limit(dialog_item(d, 2488), 200);

  set_setup_captions(d);
  set_dialog_item_text(d, 1939, get_string_property(PROP_CONN_TITLE) ? get_string_property(PROP_CONN_TITLE) : "");
  set_dialog_item_text(d, 2488, get_string_property(PROP_CONN_DESC) ? get_string_property(PROP_CONN_DESC) : "");
  set_dialog_item_text(d, 1452, std::to_string(get_int_property(PROP_CONN_ACCEPT_NUM)));
  set_dialog_item_text(d, 1459, std::to_string(config().m_accept_port));
  // The game password is shown masked only (the edit is a password field).
  set_dialog_item_text(d, 1455, config().m_password.get() ? config().m_password.get() : "");

  // The tabs must be filled before the configuration is loaded. m_dialog is already set, so
  // use_random_map and its companions look up m_tabs[m_current_tab] during the load.
  m_tabs.clear();
  for (int text : setup_tab_table())
    if (text != 96 && text != 97) m_tabs.push_back(text);
  load_default_configuration();
  if (config().m_rules.m_oppo_type == 3)
    for (int text : {96, 97}) m_tabs.push_back(text);
  set_tab_caption(0, 0);
  check_map_source_menu(m_menu, config());
  check_play_mode_menu(m_menu, config());
  select_button_in_group(d, 1593);

  // Loading may already have shown some controls. Hiding the page controls and emptying the list
  // bring the two into agreement before show_tab opens the first page.
  for (int id : all_page_controls()) show_window(dialog_item(d, id), SW_HIDE);
  m_shown_controls.clear();
  show_tab(tab_position(91));
  fill_player_rows(d, 1171, config());
  fill_position_combo();
  subclass_chat_entry(dialog_item(d, 1465));
  set_focus(dialog_item(d, 1212));
}

// Shows the controls and notes them for hiding when the page changes. A control may be noted
// twice, as happens when the unit list is shown again; hiding it a second time has no effect.
void GameSetupClient::show_controls(const std::vector<int>& ids) {
  for (int id : ids) {
    show_window(dialog_item(m_dialog, id), SW_SHOW);
    if (std::find(kAlwaysVisible.begin(), kAlwaysVisible.end(), id) == kAlwaysVisible.end())
      m_shown_controls.push_back(id);
  }
}

// Replaces the page on view: it hides what the last one showed, then shows the controls that fit
// the tab, the map source and the sub-page. An index out of range opens the first tab. Calling it
// for the tab already open is how a changed style or sub-page reaches the screen.
void GameSetupClient::show_tab(int index) {
  if (!m_dialog) return;
  for (int id : m_shown_controls) show_window(dialog_item(m_dialog, id), SW_HIDE);
  m_shown_controls.clear();
  if (index < 0 || index >= static_cast<int>(m_tabs.size())) index = 0;
  tab_set_cur_sel(dialog_item(m_dialog, 1009), index);
  // Must be set before show_unit_rows runs below, which shows its boxes only if the current tab is
  // 95.
  m_current_tab = index;
  const int text = m_tabs[index];
  show_controls(setup_page_controls(text, config().m_rules.m_style, text == 89 ? m_vc_page : m_map_page));
  if (text == 95) show_unit_rows();
  if (text == 81) refresh_summary();
  // The help boxes start with the first group of their page.
  if (text == 89) on_hover(m_vc_page == 86 ? 2388 : m_vc_page == 87 ? 1051 : 1100);
  // The help box is filled only while it is empty, so the last explanation read there is still
  // present when the player returns to the tab.
  if (text == 90 && dialog_item_text(m_dialog, 1114).empty()) on_hover(1489);
}

void GameSetupClient::refresh_summary() {
  // The lobby shows it and sends it to the joined players.
  if (!m_dialog) return;
  // Named with its class because this method replaces the lobby's own; a plain call would call
  // itself without end.
  LobbyHost::refresh_summary();
  fill_position_combo();
}

void GameSetupClient::refresh_seat_rows() { fill_player_rows(m_dialog, 1171, config()); }

// ---- modes

bool GameSetupClient::can_switch_mode(int mode) {
  // Decides whether the mode may change, and reports the reason if not. From play by e-mail to
  // solitaire, e-mail seats stand in the way; from a network game to solitaire, network seats or
  // connected players do. From a network game to e-mail only connections matter, since set_mode
  // converts the seats. Other changes are allowed.
  const int from = config().m_rules.m_oppo_type;
  const bool connected = m_controller->accept_count() > 0;
  if (mode == 1 && from == 2 && has_pbem_seat(m_seats)) {
    report_errors("Cannot Switch To Solitaire", {75});
    return false;
  }
  if (mode == 1 && from == 3) {
    // Seats are asked about before connections, so with both in the way the player hears of the
    // seats first.
    if (has_network_seat(m_seats)) {
      report_errors("Cannot Switch To Solitaire", {77});
      return false;
    }
    if (connected) {
      report_errors("Cannot Switch To Solitaire", {76});
      return false;
    }
  }
  if (mode == 2 && from == 3 && connected) {
    report_errors("Cannot Switch To Network", {76});
    return false;
  }
  return true;
}

// Changes the mode without asking whether it is allowed: switch_mode checks first, and
// load_configuration makes its own choice. Remote seats become e-mail seats and the reverse when
// changing between modes 3 and 2, and the network tabs follow mode 3.
void GameSetupClient::set_mode(int mode) {
  const int from = config().m_rules.m_oppo_type;
  auto drop_network_tabs = [&] {
    for (int text : {97, 96}) m_tabs.erase(std::remove(m_tabs.begin(), m_tabs.end(), text), m_tabs.end());
  };
  auto convert = [&](int a, int b) {
    for (auto& s : m_seats)
      if (s->m_seat_type == a) s->m_seat_type = static_cast<SeatType>(b);
    refresh_seat_rows();
  };
  if (from == 3 && mode != 3) {
    if (mode == 2) convert(SEAT_REMOTE_HUMAN, SEAT_PBEM_HUMAN);
    drop_network_tabs();
  } else if (mode == 3 && from != 3) {
    if (from == 2) convert(SEAT_PBEM_HUMAN, SEAT_REMOTE_HUMAN);
    // Removing the two tabs before adding them keeps them from appearing twice if they were
    // already open.
    drop_network_tabs();
    m_tabs.push_back(96);
    m_tabs.push_back(97);
  }
  config().m_rules.m_oppo_type = mode;
  if (m_dialog) {
    // The caption is chosen by number: modes 1, 2 and 3 give the texts 272, 273 and 274.
    set_dialog_item_text(m_dialog, 1117, setup_text(271 + mode));
    set_tab_caption(0, 0);
  }
}

bool GameSetupClient::switch_mode(int mode) {
  // Choosing the mode already in force counts as success and leaves the current tab where it is.
  if (config().m_rules.m_oppo_type == mode) return true;
  if (!can_switch_mode(mode)) return false;
  set_mode(mode);
  // set_mode may have removed the tab that was on view. The seats tab is open in every mode, so
  // going there gives m_current_tab a valid position again.
  show_tab(tab_position(91));
  check_play_mode_menu(m_menu, config());
  refresh_summary();
  return true;
}

// ---- configurations

bool GameSetupClient::load_configuration(const std::string& path) {
  // Returns false only when the file is not found. A map or scenario that cannot be used is
  // reported and replaced by a random map, and the load still succeeds. The old mode is kept here
  // because load_config writes the file's mode over it.
  const int mode = config().m_rules.m_oppo_type;
  std::vector<BasicId> excluded;
  SeatList loaded;
  ConfigLoadResult result = load_config(path, config(), excluded, loaded);
  if (!result.found) return false;
  const int loaded_mode = config().m_rules.m_oppo_type;
  // The old mode goes back in first, so that set_mode sees the real change and adjusts seats and
  // tabs. If it saw the loaded mode on both sides, it would do nothing.
  config().m_rules.m_oppo_type = mode;
  // Players who are connected keep the game a network game even if the file says otherwise.
  // Without connections a mode outside 1 to 3, such as 0, becomes 1.
  if (loaded_mode != 3 && m_controller->accept_count() > 0)
    set_mode(3);
  else
    set_mode(loaded_mode >= 1 && loaded_mode <= 3 ? loaded_mode : 1);
  const int style = config().m_rules.m_style;
  if (style == 2) {
    MapSummary summary;
    const char* file = config().m_map_path.get();
    // A missing file name is given code 1 and so takes the same way as a file that cannot be read.
    if (int code = file ? read_map_summary_file(summary, resolve_path(file).c_str()) : 1) {
      report_errors("While Loading A Map", {code});
      use_random_map();
    } else
      use_map_file(file, summary);
  } else if (style == 3) {
    ScenarioSummary summary;
    const char* file = config().m_scenario_path.get();
    if (int code = file ? read_scenario_summary_file(summary, resolve_path(file).c_str()) : 1) {
      report_errors("While Loading A Scenario", {code});
      use_random_map();
    } else {
      // The terrain database is looked for before use_scenario is called, because that method
      // replaces databases and seats straight away.
      const std::string terr = database_file(PROP_TERR_DATABASE_FILE_PATH, summary.map.terrain_db_name, "TerrDB.ini");
      if (!path_exists(terr)) {
        report_errors("While Confirming Terrain DB", {1});
        use_random_map();
      } else
        use_scenario(file, summary);
    }
  } else {
    use_random_map();
  }
  check_play_mode_menu(m_menu, config());
  check_map_source_menu(m_menu, config());
  // A scenario has already made its seats from its sides, so the file's seats are dropped. If the
  // scenario failed, use_random_map has set the style to 1 and the file's seats are used after
  // all.
  if (config().m_rules.m_style != 3) {
    remove_all_seat_rows();
    for (auto& seat : loaded) {
      m_seats.push_back(std::move(seat));
      // The row keeps the address of the record, not a position in m_seats. The records are held
      // by pointer, so the address stays good when the vector grows or is reordered.
      if (m_dialog) add_player_row(m_seats.back().get(), m_dialog, 1171, config());
    }
  }
  if (m_dialog) {
    set_dialog_item_text(m_dialog, 1008, config().m_config_name.get() ? config().m_config_name.get() : "");
    // The rows are built from the database now in force, with the file's excluded types unticked.
    // It has to follow the choice of map source above, which may have loaded another unit
    // database.
    fill_unit_rows(excluded);
    fill_terrain_rows();
    fill_pages();
    build_rules_tree();
    show_world_builder_names();
    refresh_summary();
    update_map_width_state();
    update_map_height_state();
    refresh_seat_rows();
    set_timer(g_main_window, TIMER_REPAINT, 10);
  }
  return true;
}

// Starts from a random map with no files named, then loads the configuration named in the
// settings. The result is also false if unit pictures are missing, although the configuration has
// been loaded by then.
bool GameSetupClient::load_default_configuration() {
  config().m_rules.m_style = 1;
  config().m_scenario_path = "";
  config().m_map_path = "";
  const char* name = get_string_property(PROP_DEFAULT_CONFIG_FILE_NAME);
  const std::string path = join_path(folder_of_property(PROP_CONFIGURATION_FILE_PATH), name ? name : "");
  if (!load_configuration(path)) {
    message_box(name ? name : "", setup_text(6), 0);
    return false;
  }
  std::vector<std::string> missing;
  config().m_unit_db.collect_icon_files(missing);
  if (!missing.empty()) {
    std::string text = std::string("The following Unit Image Files are missing from this Unit Database. ") +
                       (config().m_unit_db.db_name ? config().m_unit_db.db_name : "") + "\r\n\r\n ";
    for (const std::string& f : missing) text += f + "\r\n";
    message_box(text.c_str(), "", 0);
    return false;
  }
  return true;
}

void GameSetupClient::show_world_builder_names() {
  set_dialog_item_text(m_dialog, 1165, ai_dll_display_name(config().m_def_wb_dll.get()));
  set_dialog_item_text(m_dialog, 2335, ai_dll_display_name(config().m_def_up_dll.get()));
}

void GameSetupClient::load_config_command() {
  std::string folder = folder_of_property(PROP_CONFIGURATION_FILE_PATH), file;
  if (!choose_file_dialog(g_main_window, false, folder, file, filter_of("Quorvale Configuration(*.qcf)", "*.qcf"),
                          "qcf", "Select Configuration File To Load"))
    return;
  if (!load_configuration(join_path(folder, file))) message_box("Unable To Load Config File", "", 0);
  invalidate(g_main_window);
}

// The name in box 1008 enters the configuration before the file is chosen, so it stays there even
// if the player cancels.
void GameSetupClient::save_config_command() {
  config().m_config_name = dialog_item_text(m_dialog, 1008).c_str();
  std::string folder = folder_of_property(PROP_CONFIGURATION_FILE_PATH), file;
  if (!choose_file_dialog(g_main_window, true, folder, file, filter_of("Quorvale Configuration(*.qcf)", "*.qcf"),
                          "qcf", "Select Configuration File To Save"))
    return;
  // The file records the types left out, not those included. load_configuration passes the same
  // list to fill_unit_rows, which unticks them again.
  std::vector<BasicId> excluded;
  for (const auto& row : m_unit_rows)
    if (!row->included) excluded.push_back(row->id);
  // Clears any earlier failure, so that the reason shown below belongs to this save.
  clear_file_failure();
  if (!save_config(join_path(folder, file), config(), excluded, m_seats)) {
    const std::string why = take_file_failure();
    message_box(why.empty() ? "Unable To Properly Save Config File"
                            : ("Unable To Properly Save Config File\r\n\r\n" + why).c_str(),
                "", 0);
  }
}

// ---- seats

void GameSetupClient::remove_seat_row(int row) {
  // Accepts -1, which is what arrives when no row is selected, and does nothing then. The row
  // number says nothing about the place in m_seats, because the list can be sorted; the seat is
  // found through the address in the row.
  if (row < 0 || !m_dialog) return;
  Hwnd list = dialog_item(m_dialog, 1171);
  auto* seat = reinterpret_cast<PlayerConfig*>(list_view_item_data(list, row));
  list_view_delete_item(list, row);
  auto it = std::find_if(m_seats.begin(), m_seats.end(), [&](const auto& s) { return s.get() == seat; });
  if (it == m_seats.end()) return;
  // Read before the erase below, which destroys the seat and would leave the pointer dangling.
  const int index = seat->m_seat_index;
  seat_index_removed(index);
  m_seats.erase(it);
  // Closes the gap in the numbering: with seats 0, 1, 2 and 3, removing 1 turns 2 into 1 and 3
  // into 2. commit_seats looks the seats up by these numbers.
  for (auto& s : m_seats)
    if (s->m_seat_index > index) --s->m_seat_index;
  refresh_seat_rows();
  refresh_summary();
  fill_position_combo();
  refresh_connection_rows();
}

// Removes the rows one at a time through remove_seat_row, so the lobby is told of each seat that
// goes. The loop ends because a row is deleted even if no seat belongs to it. Without a dialog
// there are no rows and the seats are simply dropped.
void GameSetupClient::remove_all_seat_rows() {
  if (!m_dialog) {
    m_seats.clear();
    return;
  }
  while (list_view_count(dialog_item(m_dialog, 1171)) > 0) remove_seat_row(0);
  // Takes care of seats that had no row in the list.
  m_seats.clear();
}

void GameSetupClient::remove_selected_seat() {
  // The seats of a scenario come from its sides and cannot be removed one by one.
  if (config().m_rules.m_style == 3) return;
  remove_seat_row(list_view_next_selected(dialog_item(m_dialog, 1171)));
}

// Moves the seats into the configuration in the order of their index and leaves m_seats empty;
// seats stored there before are destroyed. Computer seats without a name get one here.
// restore_seats is the way back if the start fails.
void GameSetupClient::commit_seats() {
  auto& target = config().m_players;
  target.clear();
  // The count is taken once because m_seats shrinks in the loop. Seats with the indexes 2, 0 and 1
  // go over as 0, 1, 2. With the indexes 0 and 2 the count is 2, so the loop finds just 0, and
  // seat 2 is moved by the second loop.
  const int n = static_cast<int>(m_seats.size());
  for (int index = 0; index < n; ++index) {
    auto it = std::find_if(m_seats.begin(), m_seats.end(), [&](const auto& s) { return s && s->m_seat_index == index; });
    if (it == m_seats.end()) continue;
    if ((*it)->m_seat_type == SEAT_AI && !(*it)->m_name.get()) (*it)->m_name = next_default_ai_name();
    target.push_back(std::move(*it));
    m_seats.erase(it);
  }
  // Seats whose index is out of order still go, after the others.
  for (auto& s : m_seats) target.push_back(std::move(s));
  m_seats.clear();
}

// Takes the seats back from the configuration after a failed start. Computer seats lose name and
// password, so the next commit_seats gives them new names instead of keeping those of the failed
// attempt.
void GameSetupClient::restore_seats() {
  for (auto& seat : config().m_players) {
    if (seat->m_seat_type == SEAT_AI) {
      seat->m_name.clear();
      seat->m_password.clear();
    }
    m_seats.push_back(std::move(seat));
  }
  config().m_players.clear();
  if (!m_dialog) return;
  // The rows point at the same records, which moved back unchanged.
  Hwnd list = dialog_item(m_dialog, 1171);
  // Emptying the list control alone does not touch the seats; remove_all_seat_rows would destroy
  // them.
  list_view_delete_all(list);
  for (auto& s : m_seats) add_player_row(s.get(), m_dialog, 1171, config());
}

void GameSetupClient::add_player() {
  if (config().m_rules.m_style == 3) return;
  // An index of -1 asks for a new seat; edit_selected_player passes the position of an existing
  // one.
  player_dialog(-1);
}

// With no row selected it adds a player instead. Otherwise it turns the row's seat address into a
// position in m_seats, since after sorting the row number need not match.
void GameSetupClient::edit_selected_player() {
  const int row = list_view_next_selected(dialog_item(m_dialog, 1171));
  if (row < 0) {
    add_player();
    return;
  }
  auto* seat = reinterpret_cast<PlayerConfig*>(list_view_item_data(dialog_item(m_dialog, 1171), row));
  for (int i = 0; i < static_cast<int>(m_seats.size()); ++i)
    if (m_seats[i].get() == seat) player_dialog(i);
}

// ---- map source and databases

void GameSetupClient::use_random_map() {
  // Makes the random map the source and forgets any map or scenario file. The size in the
  // configuration is kept. With a dialog it also opens again what use_map_file and use_scenario
  // lock: the size boxes, their scroll bars and the buttons for the unit database and the seats.
  GameConfig& c = config();
  c.m_rules.m_style = 1;
  c.m_map_path.clear();
  c.m_scenario_path.clear();
  c.m_rules.m_scenario_desc.clear();
  if (!m_dialog) return;
  for (int id : {1124, 1125, 1119, 1121}) fill_control(id);
  edit_set_read_only(dialog_item(m_dialog, 1119), false);
  edit_set_read_only(dialog_item(m_dialog, 1121), false);
  for (int id : {1028, 1124, 1125, 1175, 1172}) enable_window(dialog_item(m_dialog, id), true);
  set_tab_caption(0, 0);
  // Tab 82 has different controls for each map source, so it must be shown again if it is the one
  // on view.
  if (m_tabs[m_current_tab] == 82) show_tab(m_current_tab);
}

static std::string missing_list(const std::vector<std::string>& files) {
  std::string s;
  for (const std::string& f : files) s += f + "\r\n";
  return s;
}

// Makes a map file the source and takes size and wrapping from its summary. If the map's terrain
// or unit database is not found, that is reported and the one loaded before stays in force; a map
// that names no unit database also keeps the present one. The seats are not touched.
void GameSetupClient::use_map_file(const std::string& path, const MapSummary& summary) {
  GameConfig& c = config();
  c.m_rules.m_style = 2;
  const std::string terr_folder = join_path(folder_of_property(PROP_TERR_DATABASE_FILE_PATH),
                                            summary.terrain_db_name.get() ? summary.terrain_db_name.get() : "");
  if (!summary.terrain_db_name.get() || !path_exists(join_path(terr_folder, "TerrDB.ini"))) {
    report_errors("While Confirming Terrain DB", {1});
  } else {
    load_database(c.m_terr_db, join_path(terr_folder, "TerrDB.ini"), load_terr_db, c.m_terr_db_name);
    std::vector<std::string> missing;
    c.m_terr_db.collect_image_files(missing);
    if (!missing.empty())
      message_box((std::string("The following Terrain Image Files are missing from this Terrain Database. ") +
                   (c.m_terr_db.db_name ? c.m_terr_db.db_name : "") + "\r\n\r\n " + missing_list(missing))
                      .c_str(),
                  "", 0);
  }
  // When load_configuration calls, the path came from m_map_path itself. The std::string argument
  // holds its own copy of the text, so replacing the field does not pull it away.
  c.m_map_path = path.c_str();
  c.m_scenario_path.clear();
  c.m_rules.m_scenario_desc.clear();
  c.m_def_map_width = summary.width;
  c.m_def_map_height = summary.height;
  c.m_def_map_v_wrap = summary.wrap_y;
  c.m_def_map_h_wrap = summary.wrap_x;
  // The file fixes the size, so the random choice of width and height is switched off.
  c.m_def_map_width_rand = c.m_def_map_height_rand = false;
  if (summary.unit_db_name.get() && *summary.unit_db_name.get()) {
    const std::string unit = database_file(PROP_UNIT_DATABASE_FILE_PATH, summary.unit_db_name, "UnitDB.ini");
    if (!path_exists(unit))
      report_errors("While Confirming Unit DB", {1});
    else {
      load_database(c.m_unit_db, unit, load_unit_db, c.m_unit_db_name);
    }
  }
  if (!m_dialog) return;
  for (int id : {1124, 1125, 1119, 1121, 1166, 2346, 1168, 2348}) fill_control(id);
  enable_window(dialog_item(m_dialog, 1124), false);
  enable_window(dialog_item(m_dialog, 1125), false);
  edit_set_read_only(dialog_item(m_dialog, 1119), true);
  edit_set_read_only(dialog_item(m_dialog, 1121), true);
  enable_window(dialog_item(m_dialog, 1175), true);
  enable_window(dialog_item(m_dialog, 1172), true);
  // A map's units come with its own database or the one in force: no change here.
  enable_window(dialog_item(m_dialog, 1028), false);
  set_tab_caption(0, 0);
  if (m_tabs[m_current_tab] == 82) show_tab(m_current_tab);
}

// Makes a scenario the source: it loads both databases, takes size, wrapping and description, and
// replaces the seats by one for each side. Both callers make sure of the terrain database file
// first and leave everything unchanged or fall back to a random map if it is absent.
void GameSetupClient::use_scenario(const std::string& path, const ScenarioSummary& summary) {
  GameConfig& c = config();
  c.m_rules.m_style = 3;
  c.m_map_path.clear();
  c.m_scenario_path = path.c_str();
  c.m_def_map_width = summary.map.width;
  c.m_def_map_height = summary.map.height;
  c.m_def_map_v_wrap = summary.map.wrap_y;
  c.m_def_map_h_wrap = summary.map.wrap_x;
  c.m_def_map_width_rand = c.m_def_map_height_rand = false;
  const std::string terr = database_file(PROP_TERR_DATABASE_FILE_PATH, summary.map.terrain_db_name, "TerrDB.ini");
  const std::string unit = database_file(PROP_UNIT_DATABASE_FILE_PATH, summary.map.unit_db_name, "UnitDB.ini");
  load_database(c.m_terr_db, terr, load_terr_db, c.m_terr_db_name);
  load_database(c.m_unit_db, unit, load_unit_db, c.m_unit_db_name);
  std::vector<std::string> missing;
  c.m_terr_db.collect_image_files(missing);
  c.m_unit_db.collect_icon_files(missing);
  if (!missing.empty())
    message_box((std::string("The following Image Files are missing from the Databases. (") +
                 (c.m_terr_db.db_name ? c.m_terr_db.db_name : "") + ", " + (c.m_unit_db.db_name ? c.m_unit_db.db_name : "") +
                 ")\r\n\r\n " + missing_list(missing))
                    .c_str(),
                "", 0);
  c.m_rules.m_scenario_desc = summary.description.get();
  // The scenario's sides become closed seats; the host chooses who plays them.
  remove_all_seat_rows();
  int i = 0;
  for (const auto& side : summary.sides) {
    auto seat = std::make_unique<PlayerConfig>();
    // The numbering follows the order of the sides from 0 without gaps, as commit_seats expects.
    seat->m_seat_index = i++;
    seat->m_seat_type = SEAT_CLOSED;
    seat->m_prod_handicap = seat->m_combat_handicap = seat->m_neutral_handicap = 100;
    // The map editor keeps each side's buy points and starting cities in its two values.
    seat->m_buy_points = side->first_value;
    seat->m_start_cities = side->second_value;
    seat->m_primary_color = side->primary;
    seat->m_secondary_color = side->secondary;
    seat->m_excluded_types = side->excluded_types;
    // Buy points in a scenario do not go with placement type 1, which becomes 2. After the first
    // such seat the condition no longer holds, so the rules tree is rebuilt at most once.
    if (seat->m_buy_points > 0 && c.m_rules.m_def_bp_placement_type == 1) {
      c.m_rules.m_def_bp_placement_type = 2;
      if (m_dialog) build_rules_tree();
    }
    m_seats.push_back(std::move(seat));
    if (m_dialog) add_player_row(m_seats.back().get(), m_dialog, 1171, c);
  }
  if (!m_dialog) return;
  for (int id : {1124, 1125, 1119, 1121, 1166, 2346, 1168, 2348}) fill_control(id);
  edit_set_read_only(dialog_item(m_dialog, 1119), true);
  edit_set_read_only(dialog_item(m_dialog, 1121), true);
  for (int id : {1028, 1124, 1125}) enable_window(dialog_item(m_dialog, id), false);
  const bool fixed = !summary.sides.empty();
  enable_window(dialog_item(m_dialog, 1175), !fixed);
  enable_window(dialog_item(m_dialog, 1172), !fixed);
  // The unit database was replaced, so the rows are made anew with nothing excluded.
  fill_unit_rows({});
  set_tab_caption(0, 0);
  if (m_tabs[m_current_tab] == 82) show_tab(m_current_tab);
}

// Makes one row for each unit type of the database and ticks those not in the excluded list. The
// rows are built even without a dialog, since they are also what saving and starting a game read.
// The view goes back to the top and the description to the first type.
void GameSetupClient::fill_unit_rows(const std::vector<BasicId>& excluded) {
  m_unit_rows.clear();
  const UnitDB& db = config().m_unit_db;
  for (int i = 0; i < static_cast<int>(db.types.size()); ++i) {
    const UnitType* t = db.types[i];
    auto row = std::make_unique<UnitTypeRow>();
    row->id = t->basic_id;
    row->text = std::string("[") + (t->abbreviation ? t->abbreviation : "") + "] " + (t->long_name ? t->long_name : "");
    row->value = t->description ? t->description : "";
    row->index = i;
    row->included = !t->basic_id.IsIn(excluded);
    m_unit_rows.push_back(std::move(row));
  }
  // With 25 types 10 rows are visible, with 4 types just 4.
  m_visible_unit_rows = std::min<int>(kUnitBoxes, static_cast<int>(m_unit_rows.size()));
  m_first_unit_row = 0;
  if (!m_dialog) return;
  set_dialog_item_text(m_dialog, 1027, db.db_name ? db.db_name : "");
  Hwnd combo = dialog_item(m_dialog, 1024);
  combo_reset(combo);
  for (const auto& row : m_unit_rows) combo_add_string(combo, row->text);
  // An empty database has no choice, marked by -1; show_unit_rows then leaves the description
  // blank.
  m_unit_choice = m_unit_rows.empty() ? -1 : 0;
  combo_set_cur_sel(combo, m_unit_choice);
}

// Lays the ten check boxes over the part of the list that starts at m_first_unit_row. Texts and
// ticks are refreshed whichever tab is open, but boxes and scroll bar are made visible only on the
// units tab.
void GameSetupClient::show_unit_rows() {
  if (!m_dialog) return;
  const bool units_tab = m_tabs[m_current_tab] == 95;
  set_dialog_item_text(m_dialog, 1025,
                       m_unit_choice >= 0 && m_unit_choice < static_cast<int>(m_unit_rows.size())
                           ? to_crlf_text(m_unit_rows[m_unit_choice]->value.c_str(), 10000)
                           : "");
  // While this is set, on_dialog_command ignores what the controls send, so filling the boxes is
  // not mistaken for clicks by the player.
  m_filling = true;
  for (int i = 0; i < kUnitBoxes; ++i) {
    Hwnd box = dialog_item(m_dialog, kFirstUnitBox + i);
    // With the first row at 5, box 1012 has i = 2 and shows row 7. on_dialog_command does the same
    // sum to find the row a box stands for.
    const int row = m_first_unit_row + i;
    if (i < m_visible_unit_rows && row < static_cast<int>(m_unit_rows.size())) {
      set_window_text(box, m_unit_rows[row]->text);
      button_set_check(box, m_unit_rows[row]->included ? 1 : 0);
      if (units_tab) show_controls({kFirstUnitBox + i});
    } else
      show_window(box, SW_HIDE);
  }
  Hwnd bar = dialog_item(m_dialog, kUnitScrollBar);
  if (static_cast<int>(m_unit_rows.size()) <= kUnitBoxes)
    show_window(bar, SW_HIDE);
  else {
    ScrollInfo si;
    si.min = 0;
    // The largest value is the last row, not the last starting row: a scroll bar takes the page
    // size off by itself. For 25 rows it is set to 0 to 24 with a page of 10, so the highest
    // position is 15 and shows the rows 15 to 24.
    si.max = static_cast<int>(m_unit_rows.size()) - 1;
    si.page = m_visible_unit_rows;
    si.pos = m_first_unit_row;
    scroll_set_info(bar, si);
    if (units_tab) show_controls({kUnitScrollBar});
  }
  m_filling = false;
}

// Makes a row for each terrain category with all of them included. When a game begins, the
// categories whose rows are not included are removed from the database.
void GameSetupClient::fill_terrain_rows() {
  m_terrain_rows.clear();
  const TerrDB& db = config().m_terr_db;
  for (int i = 0; i < static_cast<int>(db.categories.size()); ++i) {
    auto row = std::make_unique<TerrainRow>();
    row->id = db.categories[i]->id;
    row->text = db.categories[i]->name ? db.categories[i]->name : "";
    row->index = i;
    row->included = true;
    m_terrain_rows.push_back(std::move(row));
  }
  if (m_dialog) set_dialog_item_text(m_dialog, 1034, db.db_name ? db.db_name : "");
}

void GameSetupClient::change_database(bool terrain) {
  std::string folder = folder_of_property(terrain ? PROP_TERR_DATABASE_FILE_PATH : PROP_UNIT_DATABASE_FILE_PATH);
  std::string file = terrain ? "TerrDB.ini" : "UnitDB.ini";
  const std::string filter = terrain ? filter_of("Quorvale Terrain Database File(TerrDB.ini)", "TerrDB.ini")
                                     : filter_of("Quorvale Unit Database File(UnitDB.ini)", "UnitDB.ini");
  // Cancelling leaves the database in force untouched; clearing and loading happen only after a
  // file is chosen.
  if (!choose_file_dialog(g_main_window, false, folder, file, filter, "ini", "Select The Database File To Load")) return;
  const std::string path = join_path(folder, file);
  GameConfig& c = config();
  std::vector<std::string> missing;
  if (terrain) {
    load_database(c.m_terr_db, resolve_path(path), load_terr_db, c.m_terr_db_name);
    c.m_terr_db.collect_image_files(missing);
  } else {
    load_database(c.m_unit_db, resolve_path(path), load_unit_db, c.m_unit_db_name);
    c.m_unit_db.collect_icon_files(missing);
  }
  if (!missing.empty()) {
    message_box(("The following Image Files are missing from the Database. \r\n\r\n " + missing_list(missing)).c_str(),
                "", 0);
    return;
  }
  if (terrain) {
    fill_terrain_rows();
  } else {
    fill_unit_rows({});
    show_unit_rows();
    // The seats' excluded types are ids from the old database, so they are dropped along with it.
    for (auto& s : m_seats) s->m_excluded_types.clear();
    refresh_seat_rows();
  }
  refresh_summary();
}

void GameSetupClient::find_library(bool terrain) {
  // The plug-in folders, the installation's and the player's, listed together.
  std::string folder = plugin_directory(), file;
  if (!choose_file_dialog(g_main_window, false, folder, file,
                          filter_of("Quorvale World Build Plug-in(*.so)", "*.so"), "so",
                          "Select The World Build To Load"))
    return;
  // The configuration names the plug-in as data does; the loader finds its file.
  const std::string name = world_builder_name(file);
  // An empty name keeps the former choice. Otherwise the name is stored with ".dll" added,
  // whatever the ending of the file picked: the name "Islands" becomes "Islands.dll".
  if (name.empty()) return;
  (terrain ? config().m_def_wb_dll : config().m_def_up_dll) = (name + ".dll").c_str();
  show_world_builder_names();
  refresh_summary();
}

// ---- menu commands

void GameSetupClient::map_source_command(int command) {
  // Command 112 stands for a random map, 113 for a map file and 114 for a scenario. A random map
  // also unlocks the two numbers that a file may have fixed.
  if (command == 112) {
    use_random_map();
    refresh_summary();
    edit_set_read_only(dialog_item(m_dialog, 1104), false);
    edit_set_read_only(dialog_item(m_dialog, 1180), false);
  } else {
    const bool map = command == 113;
    std::string folder = folder_of_property(map ? PROP_QMP_FILE_PATH : PROP_QSN_FILE_PATH), file;
    if (choose_file_dialog(g_main_window, false, folder, file,
                           map ? filter_of("Quorvale Map(*.qmp)", "*.qmp") : filter_of("Quorvale Scenario(*.qsn)", "*.qsn"),
                           map ? "qmp" : "qsn", map ? "Enter Map File Name" : "Enter Scenario File Name")) {
      const std::string path = join_path(folder, file);
      int spawns = 0, region = 0;
      if (map) {
        MapSummary summary;
        // The summary is read before anything is changed, so a file that cannot be read leaves the
        // present map source as it was.
        if (int code = read_map_summary_file(summary, path.c_str())) {
          report_errors("While Loading A Map", {code});
          return;
        }
        use_map_file(path, summary);
        spawns = summary.ctf_spawn_count;
        region = summary.koth_square_count;
      } else {
        ScenarioSummary summary;
        if (int code = read_scenario_summary_file(summary, path.c_str())) {
          report_errors("While Loading A Scenario", {code});
          return;
        }
        const std::string terr = database_file(PROP_TERR_DATABASE_FILE_PATH, summary.map.terrain_db_name, "TerrDB.ini");
        if (!path_exists(terr)) {
          report_errors("While Confirming Terrain DB", {1});
          return;
        }
        use_scenario(path, summary);
        spawns = summary.map.ctf_spawn_count;
        region = summary.map.koth_square_count;
      }
      // A count found in the file fills its box and locks it; with 4 spawns box 1104 shows 4 and
      // is read-only. A count of 0 keeps the number already there and lets the player edit it.
      if (spawns) set_dialog_item_text(m_dialog, 1104, std::to_string(spawns));
      edit_set_read_only(dialog_item(m_dialog, 1104), spawns != 0);
      if (region) set_dialog_item_text(m_dialog, 1180, std::to_string(region));
      edit_set_read_only(dialog_item(m_dialog, 1180), region != 0);
      refresh_summary();
    }
  }
  // Also runs when the file dialog was cancelled, and then shows the unchanged source. The error
  // paths above return before it.
  set_tab_caption(0, 0);
  show_tab(tab_position(82));
  check_map_source_menu(m_menu, config());
}

// Answers the main window's menu. Commands it does not know go to the base class, with the main
// window as their source.
int GameSetupClient::on_command(Hwnd, WParam wp, LParam) {
  const int id = low_word(wp);
  switch (id) {
    case 107:
      // Leaving would strand the connected players, so the main menu is refused while there are
      // any.
      if (m_controller->accept_count() > 0) {
        report_errors("Cannot Switch To Main Menu", {76});
        return 0;
      }
      show_window(m_dialog, SW_HIDE);
      switch_to(make_main_menu());
      return 0;
    case 112: case 113: case 114: map_source_command(id); return 0;
    case 115: case 116: case 117:
      // Turns the commands 115, 116 and 117 into the modes 1, 2 and 3.
      switch_mode(id - 114);
      set_timer(g_main_window, TIMER_REPAINT, 10);
      return 0;
    case 221: load_config_command(); return 0;
    case 2669: edit_new_player_defaults(); return 0;
    case 222: save_config_command(); return 0;
    case 2352: {
      std::string folder = folder_of_property(PROP_CONFIGURATION_FILE_PATH), file;
      if (choose_file_dialog(g_main_window, false, folder, file, filter_of("Quorvale Configuration(*.qcf)", "*.qcf"),
                             "qcf", "Select Configuration File To set As Default")) {
        // Keeps just the file's name, because load_default_configuration joins it to the
        // configuration folder of the settings.
        set_string_property(PROP_DEFAULT_CONFIG_FILE_NAME, file.c_str());
        save_string_property(PROP_DEFAULT_CONFIG_FILE_NAME);
      }
      return 0;
    }
  }
  return ClientBase::on_command(g_main_window, wp, 0);
}

int GameSetupClient::on_size(Hwnd, WParam wp, LParam lp) {
  // A minimised window has no useful size, so the dialog keeps its own. Otherwise it is made to
  // fill the main window.
  if (m_dialog && wp != 1 /* minimised */) {
    Rect r = client_rect(g_main_window);
    move_window(m_dialog, 0, 0, r.width(), r.height());
  }
  return 0;
}

int GameSetupClient::on_timer(Hwnd w, WParam wp, LParam) {
  // The lobby is asked first and its own timers end here.
  if (on_lobby_timer(static_cast<unsigned>(wp))) return 0;
  if (wp == TIMER_REPAINT) {
    kill_timer(w, TIMER_REPAINT);
    if (m_dialog) {
      invalidate(dialog_item(m_dialog, 1171));
      invalidate(dialog_item(m_dialog, 1462));
      invalidate(dialog_item(m_dialog, 1116));
    }
  }
  return 0;
}

// ---- the dialog procedure

bool GameSetupClient::on_dialog_command(int id, int code) {
  // Returns true when the command was dealt with. The order counts: commands are dropped while the
  // screen fills its own controls, then the lobby has its turn, then come the controls with a
  // special effect, the unit boxes, and at last the plain settings that are stored by their id.
  GameConfig& c = config();
  const bool chat_focus = focus_window() == dialog_item(m_dialog, 1465);
  if (m_filling) return true;
  if (on_lobby_command(id, code)) return true;
  switch (id) {
    // Enter sends the chat line if the cursor is in the chat box. Elsewhere it begins the game,
    // except on the two network tabs, where it does nothing.
    case IDOK:
      if (chat_focus)
        send_chat();
      else if (m_tabs[m_current_tab] != 96 && m_tabs[m_current_tab] != 97)
        begin_game();
      return true;
    case 1212:
      // With the cursor still in the chat box the command is ignored, so an Enter meant for the
      // chat cannot start or cancel a game.
      if (!chat_focus) begin_game();
      return true;
    case 1024:
      if (code == CBN_SELCHANGE) {
        m_unit_choice = combo_cur_sel(dialog_item(m_dialog, 1024));
        show_unit_rows();
      }
      return true;
    case 1028: change_database(false); return true;
    case 1036: change_database(true); return true;
    case 1055:
      if (code == CBN_SELCHANGE) {
        Hwnd combo = dialog_item(m_dialog, 1055);
        // The id travels as the item data of the combo's entry, so it does not depend on the
        // entry's position or text.
        c.m_rules.m_def_regi_vc_id = BasicId(static_cast<int>(combo_item_data(combo, combo_cur_sel(combo))));
        refresh_summary();
      }
      return true;
    case 1593: case 1594: case 1595:
      select_button_in_group(m_dialog, id);
      // The three buttons have consecutive ids, as do the pages: 1594 gives 86 + 1 = 87.
      if (m_vc_page != 86 + (id - 1593)) {
        m_vc_page = 86 + (id - 1593);
        show_tab(m_current_tab);
      }
      return true;
    case 1596: case 1597: case 1598:
      select_button_in_group(m_dialog, id);
      // The same sum as above for the map pages: 1598 gives 98 + 2 = 100.
      if (m_map_page != 98 + (id - 1596)) {
        m_map_page = 98 + (id - 1596);
        show_tab(m_current_tab);
      }
      return true;
    case 1119: case 1121:
      // A "?" stands for a random value and is no number, so it must not be stored.
      if (code == EN_CHANGE && dialog_item_text(m_dialog, id) != "?") {
        store_number(id);
        keep_city_ratio();
        invalidate(dialog_item(m_dialog, 1600));
        // Each size box has its own scroll bar, width 1119 with 1602 and height 1121 with 1601,
        // and the bar follows what is typed.
        scroll_set_pos(dialog_item(m_dialog, id == 1119 ? 1602 : 1601), id == 1119 ? c.m_def_map_width : c.m_def_map_height);
        refresh_summary();
      }
      return true;
    case 1135:
      if (code == EN_CHANGE && dialog_item_text(m_dialog, id) != "?") store_number(id);
      return true;
    case 1127: store_check(id); update_map_width_state(); return true;
    case 1131: store_check(id); update_map_height_state(); return true;
    case 1137:
      store_check(id);
      edit_set_read_only(dialog_item(m_dialog, 1135), c.m_def_num_cities_rand);
      // The "?" replaces the number only in the box. The configured number survives, since case
      // 1135 does not store a "?", and it comes back when the random choice is switched off.
      set_dialog_item_text(m_dialog, 1135, c.m_def_num_cities_rand ? "?" : std::to_string(c.m_def_num_cities));
      return true;
    case 2336: store_check(id); keep_city_ratio(); return true;
    case 2350:
      if (code == EN_CHANGE) {
        store_number(id);
        keep_city_ratio();
      }
      return true;
    case 1144: world_switch(0); return true;
    case 1160: world_switch(1); return true;
    case 1156: world_switch(2); return true;
    case 1152: world_switch(3); return true;
    case 1413: world_switch(4); return true;
    case 1169: world_switch(5); return true;
    case 1164: find_library(true); return true;
    case 2334: find_library(false); return true;
    case 1172: add_player(); return true;
    case 1173: edit_selected_player(); return true;
    case 1175: remove_selected_seat(); return true;
    case 1490: case 1492:
      // The two buttons are alternatives, so reading 1490 settles both.
      c.m_rules.m_use_per_player_time = dialog_button_checked(m_dialog, 1490) == 1;
      refresh_summary();
      return true;
    case 1952: case 1953: case 1954:
      select_button_in_group(m_dialog, id);
      // Maps 1952, 1953 and 1954 to 0, 1 and 2. Control 1945 is usable with either kind of
      // weather, 1949 only with weather systems.
      c.m_rules.m_def_weather_sel = id - 1952;
      enable_window(dialog_item(m_dialog, 1945), id != 1952);
      enable_window(dialog_item(m_dialog, 1949), id == 1954);
      refresh_summary();
      return true;
  }
  if (id >= 1010 && id <= 1019) {
    const int row = m_first_unit_row + (id - 1010);
    if (row < static_cast<int>(m_unit_rows.size())) m_unit_rows[row]->included = dialog_button_checked(m_dialog, id) == 1;
    refresh_summary();
    return true;
  }
  const int index = page_control_index(id);
  if (index >= 0) {
    // Check boxes and number boxes share one table of ids, so the window class tells them apart.
    // Other notices from a number box, such as gaining the focus, count as handled but store
    // nothing.
    if (window_class_name(dialog_item(m_dialog, id)) == "Button")
      store_check(id);
    else if (code == EN_CHANGE)
      store_number(id);
    return true;
  }
  return false;
}

LResult GameSetupClient::on_notify(LParam lp) {
  // Sorts the notices by control and code: a change of tab, the painting of the two lists,
  // sorting, a double click on a seat and a selection in the rules tree. The value returned
  // matters for painting, where it tells the list how to go on.
  auto* hdr = reinterpret_cast<const NotifyHeader*>(lp);
  if (hdr->id == 1009 && hdr->code == TCN_SELCHANGE) {
    show_tab(tab_cur_sel(dialog_item(m_dialog, 1009)));
    return 0;
  }
  if (hdr->id == 1171 && hdr->code == NM_CUSTOMDRAW) {
    auto* cd = reinterpret_cast<NotifyListViewCustomDraw*>(lp);
    // Asks the list to report each row as it is painted; without this answer the colours below
    // would not be requested.
    if (cd->draw_stage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    auto* seat = reinterpret_cast<const PlayerConfig*>(cd->item_data);
    if (seat && (cd->subitem == 9 || cd->subitem == 10)) {
      const SeatColor& col = cd->subitem == 9 ? seat->m_primary_color : seat->m_secondary_color;
      cd->back_color = rgb(col.red, col.green, col.blue);
      // The text is black on light colours and white on dark ones. For (200, 200, 0) the mean is
      // 133 and the text black; for (255, 0, 0) it is 85 and the text white.
      cd->text_color = (col.red + col.green + col.blue) / 3 >= 128 ? rgb(0, 0, 0) : rgb(255, 255, 255);
      return CDRF_NEWFONT;
    }
    return draw_list_stripes(lp);
  }
  if (hdr->id == 1462 && hdr->code == NM_CUSTOMDRAW) return draw_list_stripes(lp);
  if (hdr->id == 1171 && hdr->code == LVN_COLUMNCLICK) {
    const int column = reinterpret_cast<const NotifyListView*>(lp)->subitem;
    if (column >= 0 && column < 12) {
      // Column and direction are set before the sort because compare_seats reads them from the
      // screen during it.
      m_sort_up[column] = !m_sort_up[column];
      m_sort_column = column;
      list_view_sort(dialog_item(m_dialog, 1171), &GameSetupClient::compare_seats, reinterpret_cast<LParam>(this));
    }
    return 0;
  }
  if (hdr->id == 1171 && hdr->code == NM_DBLCLK) edit_selected_player();
  // The tree tells of a click by the row it selects; rule rows are rebuilt
  // unselected, so that the next click on the same row tells again.
  if (hdr->id == 1116 && hdr->code == TVN_SELCHANGED && !m_filling) {
    auto* tv = reinterpret_cast<const NotifyTreeView*>(lp);
    if (tv->new_item) {
      m_clicked_rule = static_cast<int>(tv->item_data);
      // The click is only noted here; dialog_proc carries it out through click_rule_row when the
      // timer fires.
      set_timer(m_dialog, kRuleClickTimer, 1);
    }
  }
  return 0;
}

// Receives the dialog's messages as a static function. Colour requests are answered first, even
// when no screen is registered; for other messages a missing screen means there is nothing to do.
LResult GameSetupClient::dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  GameSetupClient* s = g_setup;
  if (!s) return 0;
  switch (msg) {
    case WM_INITDIALOG:
      s->init_dialog(d);
      return 0;
    case WM_TIMER:
      // A click in the rules tree, taken once the tree's own handling is over.
      if (wp == kRuleClickTimer) {
        kill_timer(d, kRuleClickTimer);
        const int row = s->m_clicked_rule;
        // Cleared before the call, not after it, so a click noted while click_rule_row is at work
        // would not be wiped out.
        s->m_clicked_rule = -1;
        s->click_rule_row(row);
      }
      return 0;
    case WM_DESTROY: unregister_modeless_dialog(d); return 0;
    case WM_SIZE:
      // The layout does not exist until init_dialog has made it, and a size of zero is skipped.
      // The low half of lp is the width, the high half the height.
      if (s->m_layout && lp) s->m_layout->resize(d, static_cast<int>(lp & 0xFFFF), static_cast<int>((lp >> 16) & 0xFFFF));
      return 0;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
      if (item->ctl_id == 1600) {
        Rect r = item->rc_item;
        Hgdi black = create_solid_brush(0);
        fill_rect(item->hdc, r, black);
        delete_object(black);
        // The frame stands for a map of 200 by 200. In a frame 300 pixels wide a map of width 100
        // takes 300 * 100 / 200 = 150 pixels; larger maps are cut off at the frame below.
        const int w = r.width() * s->config().m_def_map_width / 200, h = r.height() * s->config().m_def_map_height / 200;
        Hgdi grey = create_solid_brush(0x808080);
        Rect g{r.left, r.top, r.left + std::min(w, r.width()), r.top + std::min(h, r.height())};
        // A white edge keeps the map's size readable against the dialog's own grey.
        Hgdi white = create_solid_brush(0xFFFFFF);
        // One pixel larger than the grey area and painted before it, so that just a thin line
        // remains at the right and at the bottom.
        fill_rect(item->hdc, Rect{g.left, g.top, std::min(g.right + 1, r.right), std::min(g.bottom + 1, r.bottom)}, white);
        delete_object(white);
        fill_rect(item->hdc, g, grey);
        delete_object(grey);
      } else {
        draw_owner_button(d, static_cast<int>(item->ctl_id), item);
      }
      return 1;
    }
    case WM_NOTIFY: return s->on_notify(lp);
    case WM_MOUSEMOVE: {
      // The coordinates are read as signed 16-bit numbers because they can be negative, and turned
      // into screen coordinates because window_rect gives those.
      const Point at = client_to_screen(d, {static_cast<short>(lp & 0xFFFF), static_cast<short>((lp >> 16) & 0xFFFF)});
      for (const HoverHelp& h : kHoverHelp) {
        Hwnd group = dialog_item(d, h.group);
        const Rect r = window_rect(group);
        // Groups of other pages keep their place in the dialog while hidden, so without the test
        // for visibility they could answer for a spot they do not show.
        if (is_visible(group) && at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom) s->on_hover(h.group);
      }
      return 0;
    }
    case WM_COMMAND: return s->on_dialog_command(low_word(wp), high_word(wp)) ? 1 : 0;
    case WM_HSCROLL: case WM_VSCROLL: {
      Hwnd bar = reinterpret_cast<Hwnd>(lp);
      // A scroll message without a control handle is passed on with the id 0.
      s->on_scroll(bar ? control_id(bar) : 0, low_word(wp), high_word(wp));
      return 0;
    }
  }
  return 0;
}

// ---- wiring into the program

static ClientBase* make_setup_screen() {
  // Must come before the screen is made, since the set-up code looks up its dialog template
  // without checking for null.
  register_setup_dialog_templates();
  return new GameSetupClient(g_game_controller);
}

static OwnedString summary_for_snapshots() { return OwnedString(current_game_summary().c_str()); }

// Hooks this screen and the others above the shell into the program. No set-up screen is created
// here; that happens when command 106 of the main menu runs the function stored for it.
void install_game_setup_screen() {
  register_screen_dialog_templates();
  set_main_menu_command(106, [](MainMenuBase& menu) { menu.switch_to(make_setup_screen()); });
  // The other screens above the shell answer their own main-menu commands.
  register_play_client_menu_commands();
  wrap_saved_game_commands();
  install_database_editors();
  register_map_editor_screen();
  register_viewer_screen();
  install_shared_report_windows();
  set_after_play_viewer(&make_viewer_after_play);
  install_remote_connect_screen();
  set_game_summary_builder(&summary_for_snapshots);
}

namespace {
// The program links this library whole, so that the main menu finds the screen
// without the shell knowing of it.
struct InstallAtStart {
  // Runs while the program's global objects are built, before main, so the commands are in place
  // when the main menu first appears.
  InstallAtStart() { install_game_setup_screen(); }
} g_install_at_start;
}  // namespace

// Decides where a started game goes. The play client is tried first; if it does not take the game
// and no human is in play, the viewer is tried. If neither takes it, the game is shut down, the
// player is told why and the main menu returns, so a running game is not left without a screen.
void hand_game_to_play_client(GameSetupClient& screen) {
  show_window(screen.dialog(), SW_HIDE);
  GameController* controller = g_game_controller;
  if (controller && open_play_client(*controller)) return;
  // A game of computers alone is watched in the game viewer.
  if (controller && !controller->has_human_in_play() && open_game_in_viewer(*controller)) return;
  if (controller) controller->shut_down_game(false);
  screen.message_box("This game has no player at this machine to play it here.", "Game Setup", MB_OK);
  screen.switch_to(make_main_menu());
}
