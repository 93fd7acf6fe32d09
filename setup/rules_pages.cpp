// The rules table, the page control table and writing the pages from the
// configuration and back.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/window.h"
#include "settings/texts.h"
#include "settings/unit_type.h"
#include "setup/game_setup_client.h"
#include "shell/dialog_toolkit.h"

using namespace plat;

namespace {

// One field of the configuration per rule row (group rows have none).
struct RuleField {
  int text_id;
  bool GameConfig::*config_flag;
  bool RulesRecord::*rule_flag;
  int32_t RulesRecord::*choice;
};

// Each row holds a text id, a kind, the value a choice stores, and a help text id. Kind 1 opens a
// group, kind 3 is an on/off rule and kind 4 is one option of a group that allows a single choice.
// Order matters: a row belongs to the nearest kind 1 row above it, so moving a choice row under
// another heading changes the field it writes. The position of a row is also its index in the tree
// and in click_rule_row.
const std::vector<RuleRow>& rows() {
  static const std::vector<RuleRow> table = {
      {160, 1, -1, 161}, {163, 4, 1, 881}, {164, 4, 2, 881}, {165, 4, 3, 881}, {162, 4, 4, 881},
      {166, 1, -1, 167}, {168, 4, 1, 881}, {169, 4, 2, 881}, {170, 4, 3, 881},
      {185, 1, -1, 186}, {187, 4, 1, 881}, {189, 4, 2, 881}, {188, 4, 3, 881},
      {180, 1, -1, 181}, {184, 4, 1, 881}, {182, 4, 2, 881}, {183, 4, 3, 881},
      {218, 1, -1, 219}, {220, 3, -1, 881}, {223, 3, -1, 881}, {221, 3, -1, 881}, {222, 3, -1, 881}, {224, 3, -1, 881},
      {209, 1, -1, 210}, {217, 3, -1, 881}, {211, 3, -1, 881},
      {212, 1, -1, 213}, {214, 4, 1, 881}, {215, 4, 2, 881}, {216, 4, 3, 881},
      {206, 1, -1, 207}, {208, 3, -1, 881},
      {203, 1, -1, 204}, {205, 3, -1, 881},
      {190, 1, -1, 191}, {194, 3, -1, 881}, {196, 3, -1, 881}, {197, 3, -1, 881}, {193, 3, -1, 881},
      {195, 3, -1, 881}, {192, 3, -1, 881},
      {200, 1, -1, 201}, {202, 3, -1, 881},
      {171, 1, -1, 172}, {178, 3, -1, 881}, {174, 3, -1, 881}, {176, 3, -1, 881}, {175, 3, -1, 881},
      {179, 3, -1, 881}, {177, 3, -1, 881}, {173, 3, -1, 881},
  };
  return table;
}

// Maps an on/off row to the flag behind it. The rule flags live in the nested RulesRecord, while
// the 173 to 179 rows live directly in GameConfig, so both are reached through the one
// configuration reference. The pointer aims into the caller's object and lasts only as long as
// that does.
bool* flag_of(GameConfig& c, int text_id) {
  RulesRecord& r = c.m_rules;
  switch (text_id) {
    case 220: return &r.m_def_prod_cont;
    case 223: return &r.m_def_prod_spec;
    case 221: return &r.m_def_prod_eff;
    case 222: return &r.m_def_prod_drain;
    case 224: return &r.m_def_prod_supp;
    case 217: return &r.m_def_ovl_road;
    case 211: return &r.m_def_ovl_mine;
    case 208: return &r.m_def_nuke_change;
    case 205: return &r.m_def_move_crippled;
    case 194: return &r.m_def_combat_digin;
    case 196: return &r.m_def_combat_ueff;
    case 197: return &r.m_def_combat_uexp;
    case 193: return &r.m_def_combat_deffire;
    case 195: return &r.m_def_combat_repair;
    case 192: return &r.m_def_combat_crippled;
    case 202: return &r.m_def_gift_allow;
    case 178: return &c.m_def_ally_explore;
    case 174: return &c.m_def_ally_spot;
    case 176: return &c.m_def_ally_supp;
    case 175: return &c.m_def_ally_stack;
    case 179: return &c.m_def_ally_reveal;
    case 177: return &c.m_def_ally_teams;
    case 173: return &c.m_def_ally_break;
  }
  // Group rows, choice rows and unknown ids end here, and the callers take null as "not an on/off
  // rule".
  return nullptr;
}

// The group field a choice row stores into, and the row.
int32_t* choice_field(GameConfig& c, int text_id, const RuleRow** row_out) {
  // The table is walked from the top while the last heading seen is remembered, because a choice
  // row does not name its own group. For text id 164 the heading is 160, so the result is
  // m_def_exp_mode, and the row handed back carries the value 2.
  const auto& t = rows();
  int group = -1;
  for (const RuleRow& row : t) {
    if (row.kind == 1) group = row.text_id;
    if (row.text_id == text_id && row.kind == 4) {
      // The row is handed back only on a match, so a caller must test the returned field before
      // using it.
      if (row_out) *row_out = &row;
      RulesRecord& r = c.m_rules;
      switch (group) {
        case 160: return &r.m_def_exp_mode;
        case 166: return &r.m_def_sight_rule;
        case 185: return &r.m_def_city_sel_process;
        case 180: return &r.m_def_bp_placement_type;
        case 212: return &r.m_def_ovl_resource;
      }
    }
  }
  return nullptr;
}

// The page control table: {control, kind 0 check 1 number}, in table order.
struct PageControl {
  int id;
  bool number;
};
// fill_pages refills the controls in this order and page_control_index searches it. A new page
// control needs an entry here as well as a case in check_field or number_field; without the entry,
// store_number ignores the control and fill_pages does not fill it.
constexpr PageControl kPageControls[] = {
    {1047, false}, {2389, false}, {1052, false}, {1053, true},  {1054, true},  {1074, false}, {1075, true},
    {1076, true},  {1078, false}, {1079, true},  {1080, true},  {1083, false}, {1084, true},  {1087, true},
    {1174, false}, {1176, true},  {1178, true},  {2338, false}, {2339, true},  {2340, true},  {2341, true},
    {2387, false}, {1058, false}, {1090, false}, {1091, true},  {1093, true},  {1059, false}, {1060, true},
    {1061, true},  {1071, false}, {1072, true},  {1068, false}, {1069, true},  {1102, false}, {1104, true},
    {1110, true},  {1103, false}, {1112, true},  {1180, true},  {1106, false}, {1107, true},  {1119, true},
    {1121, true},  {1124, false}, {1125, false}, {1127, false}, {1128, true},  {1129, true},  {1131, false},
    {1132, true},  {1133, true},  {1135, true},  {2482, true},  {2483, true},  {2485, true},  {1137, false},
    {1966, false}, {1138, true},  {1139, true},  {1144, false}, {1152, false}, {1156, false}, {1160, false},
    {1413, false}, {1169, false}, {1491, false}, {1499, false}, {1493, true},  {1494, true},  {1496, true},
    {1498, true},  {2336, false}, {2330, false}, {2350, true},
};

// Maps a check box to its flag, or gives null for other ids. fill_control asks here first and
// tries number_field only after a null, so an id must not appear in both switches.
bool* check_field(GameConfig& c, int id) {
  RulesRecord& r = c.m_rules;
  switch (id) {
    case 1047: return &r.m_def_anihilation_loss_vc;
    case 2389: return &r.m_def_anihilation_vc;
    case 1052: return &r.m_def_city_owned_vc;
    case 1074: return &r.m_def_ustr_vc;
    case 1078: return &r.m_def_udam_vc;
    case 1083: return &r.m_def_fp_avg_raise_vc;
    case 1174: return &r.m_def_fp_total_raise_vc;
    case 2338: return &r.m_def_i_cities_vc;
    case 2387: return &r.m_def_cty_kill_vc;
    case 1058: return &r.m_def_cap_kill_vc;
    case 1090: return &r.m_def_ep_drop_vc;
    case 1059: return &r.m_def_cap_bomb_vc;
    case 1071: return &r.m_def_regi_vc;
    case 1068: return &r.m_def_timed_vc;
    case 1102: return &r.m_def_ctf_vc;
    case 1103: return &r.m_def_koth_vc;
    case 1106: return &r.m_score_vc;
    case 1124: return &c.m_def_map_v_wrap;
    case 1125: return &c.m_def_map_h_wrap;
    case 1127: return &c.m_def_map_width_rand;
    case 1131: return &c.m_def_map_height_rand;
    case 1137: return &c.m_def_num_cities_rand;
    case 1966: return &c.m_def_city_override;
    case 1144: return &c.m_def_wb_ci_rand;
    case 1152: return &c.m_def_wb_fm_rand;
    case 1156: return &c.m_def_wb_dw_rand;
    case 1160: return &c.m_def_wb_ch_rand;
    case 1413: return &c.m_def_wb_lw_rand;
    case 1169: return &c.m_def_wb_pr_rand;
    case 1491: return &r.m_use_clocks;
    case 1499: return &r.m_time_save_each_turn;
    case 2336: return &c.m_city_ratio;
    case 2330: return &c.m_record_game;
  }
  return nullptr;
}

// Maps a number box to its field, or gives null when the control holds no number. Reading and
// writing a page both go through this one switch, so a control cannot show one field and store
// into another.
int32_t* number_field(GameConfig& c, int id) {
  RulesRecord& r = c.m_rules;
  switch (id) {
    case 1053: return &r.m_def_city_owned_vc_per;
    case 1054: return &r.m_def_city_owned_vc_turns;
    case 1075: return &r.m_def_ustr_vc_num;
    case 1076: return &r.m_def_ustr_vc_turns;
    case 1079: return &r.m_def_udam_vc_points;
    case 1080: return &r.m_def_udam_vc_turns;
    case 1084: return &r.m_def_fp_avg_raise_vc_eff;
    case 1087: return &r.m_def_fp_avg_raise_vc_turns;
    case 1176: return &r.m_def_fp_total_raise_vc_eff;
    case 1178: return &r.m_def_fp_total_raise_vc_turns;
    case 2339: return &r.m_def_i_cities_vc_per;
    case 2340: return &r.m_def_i_cities_vc_total;
    case 2341: return &r.m_def_i_cities_vc_turns;
    case 1091: return &r.m_def_ep_drop_vc_eff;
    case 1093: return &r.m_def_ep_drop_vc_turns;
    case 1060: return &r.m_def_cap_bomb_vc_eff;
    case 1061: return &r.m_def_cap_bomb_vc_turns;
    case 1072: return &r.m_def_regi_vc_num;
    case 1069: return &r.m_def_timed_vc_turns;
    case 1104: return &r.m_def_ctf_vc_spawns;
    case 1110: return &r.m_def_ctf_vc_points;
    case 1112: return &r.m_def_koth_vc_points;
    case 1180: return &r.m_def_koth_vc_size;
    case 1107: return &r.m_score_vc_points;
    case 1119: return &c.m_def_map_width;
    case 1121: return &c.m_def_map_height;
    case 1128: return &c.m_def_map_width_rand_low;
    case 1129: return &c.m_def_map_width_rand_high;
    case 1132: return &c.m_def_map_height_rand_low;
    case 1133: return &c.m_def_map_height_rand_high;
    case 1135: return &c.m_def_num_cities;
    case 2482: return &c.m_def_city_base_eff;
    case 2483: return &c.m_def_city_var_eff;
    case 2485: return &c.m_def_city_spec_per;
    case 1138: return &c.m_def_num_cities_rand_low;
    case 1139: return &c.m_def_num_cities_rand_high;
    case 1493: return &r.m_time_per_player;
    case 1494: return &r.m_time_per_unit;
    case 1496: return &r.m_turn_one_bonus;
    case 1498: return &r.m_time_notify_client;
    case 2350: return &c.m_city_ratio_val;
  }
  return nullptr;
}

// Reads the digits at the start of a text after skipping spaces. Reading stops at the first other
// character, so " 42 turns" gives 42, while "?", "-5" and an empty text give 0.
int leading_number(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ')) ++i;
  long v = 0;
  bool any = false;
  // The bound is tested before each digit is added, so the largest result is 999999999, which
  // still fits a 32-bit int; further digits are ignored.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && v < 100000000; ++i) {
    v = v * 10 + (text[i] - '0');
    any = true;
  }
  return any ? static_cast<int>(v) : 0;
}

// The six world sliders: slider, read-out, value (poor/rich runs the other way).
struct WorldSlider {
  int slider, readout;
  int32_t GameConfig::*value;
  bool GameConfig::*random;
  // When set, the thumb runs against the stored value: a stored 30 puts the thumb at 70, and
  // on_scroll turns 70 back into 30.
  bool reversed;
};
// world_switch pairs this table by position with its own list of check boxes, so a change of order
// here must be made there too.
constexpr WorldSlider kWorld[] = {
    {1143, 1421, &GameConfig::m_def_wb_ci, &GameConfig::m_def_wb_ci_rand, false},
    {1159, 1422, &GameConfig::m_def_wb_ch, &GameConfig::m_def_wb_ch_rand, false},
    {1155, 1419, &GameConfig::m_def_wb_dw, &GameConfig::m_def_wb_dw_rand, false},
    {1151, 1420, &GameConfig::m_def_wb_fm, &GameConfig::m_def_wb_fm_rand, false},
    {1412, 1418, &GameConfig::m_def_wb_lw, &GameConfig::m_def_wb_lw_rand, false},
    {1167, 1423, &GameConfig::m_def_wb_pr, &GameConfig::m_def_wb_pr_rand, true},
};

}  // namespace

const std::vector<RuleRow>& rules_table() { return rows(); }

// The const is cast away only to share flag_of with toggle_rule; the flag is read and not written.
// An id without a flag reads as false.
bool rule_value(const GameConfig& config, int text_id) {
  bool* f = flag_of(const_cast<GameConfig&>(config), text_id);
  return f && *f;
}

// Flips the flag and returns its new state. A false result can therefore mean either "now off" or
// "no such rule".
bool toggle_rule(GameConfig& config, int text_id) {
  bool* f = flag_of(config, text_id);
  if (!f) return false;
  *f = !*f;
  return *f;
}

// Returns the value stored for the whole group, not whether this row is the chosen one; the caller
// compares it with the row's own value. With 3 stored in m_def_exp_mode, rows 162 to 165 all give
// 3, and only row 165 matches. An id that is no choice row gives -1.
int rule_choice(const GameConfig& config, int text_id) {
  int32_t* f = choice_field(const_cast<GameConfig&>(config), text_id, nullptr);
  return f ? *f : -1;
}

// Storing the row's value replaces the group's earlier choice, since the options of a group share
// one field. Values follow the table and not the text ids: row 189 stores 2 and row 188 stores 3.
// Other ids change nothing.
void set_rule_choice(GameConfig& config, int text_id) {
  const RuleRow* row = nullptr;
  if (int32_t* f = choice_field(config, text_id, &row)) *f = row->value;
}

int page_control_index(int control_id) {
  for (int i = 0; i < static_cast<int>(std::size(kPageControls)); ++i)
    if (kPageControls[i].id == control_id) return i;
  return -1;
}

// Shows the two shares of a world setting, which add up to 100: a value of 30 reads "70 / 30".
static std::string world_readout(int value) {
  return std::to_string(100 - value) + " / " + std::to_string(value);
}

// Writes one control from the configuration, choosing the form by which lookup knows the id: a
// check mark, a number, or one of four texts that repeat the map size and wrap settings. Other ids
// are left untouched.
void GameSetupClient::fill_control(int id) {
  GameConfig& c = config();
  Hwnd d = m_dialog;
  // The earlier state of the flag is kept and put back at the end. fill_pages calls this in a loop
  // with the flag already raised, and simply clearing it here would drop it after the first
  // control.
  const bool was = m_filling;
  m_filling = true;
  if (bool* f = check_field(c, id))
    check_dialog_button(d, id, *f ? 1 : 0);
  else if (int32_t* n = number_field(c, id))
    set_dialog_item_text(d, id, std::to_string(*n));
  else if (id == 1168)
    set_dialog_item_text(d, id, std::to_string(c.m_def_map_width));
  else if (id == 2348)
    set_dialog_item_text(d, id, std::to_string(c.m_def_map_height));
  else if (id == 1166)
    set_dialog_item_text(d, id, std::string("North-South Map Wrap : ") + (c.m_def_map_v_wrap ? "On" : "Off"));
  else if (id == 2346)
    set_dialog_item_text(d, id, std::string("East-West Map Wrap : ") + (c.m_def_map_h_wrap ? "On" : "Off"));
  m_filling = was;
}

// Brings the pages in line with the configuration, for use after the configuration changed as a
// whole. m_filling stays raised until the end, marking these writes as the program's own and not
// the user's.
void GameSetupClient::fill_pages() {
  GameConfig& c = config();
  Hwnd d = m_dialog;
  m_filling = true;
  // This must come before the "?" texts below, because it writes the stored numbers into the same
  // boxes.
  for (const PageControl& p : kPageControls) fill_control(p.id);
  // Random sizes and cities show "?".
  if (c.m_def_map_width_rand) set_dialog_item_text(d, 1119, "?");
  if (c.m_def_map_height_rand) set_dialog_item_text(d, 1121, "?");
  if (c.m_def_num_cities_rand) set_dialog_item_text(d, 1135, "?");
  edit_set_read_only(dialog_item(d, 1135), c.m_def_num_cities_rand);
  Hwnd regicide = dialog_item(d, 1055);
  combo_reset(regicide);
  // The first entry is the fallback when the stored regicide type is not in the unit database; an
  // empty list gets -1, meaning no selection.
  int selected = 0;
  for (UnitType* t : c.m_unit_db.types) {
    int i = combo_add_string(regicide, t->abbreviation ? t->abbreviation : "");
    // The item carries the type's id, so a selection can be traced back to a unit type without
    // comparing abbreviations.
    combo_set_item_data(regicide, i, BasicId::ToInt(t->basic_id));
    if (t->basic_id == c.m_rules.m_def_regi_vc_id) selected = i;
  }
  combo_set_cur_sel(regicide, combo_count(regicide) ? selected : -1);
  for (const WorldSlider& w : kWorld) {
    Hwnd s = dialog_item(d, w.slider);
    trackbar_set_range(s, 0, 100);
    trackbar_set_page(s, 10);
    const int value = c.*w.value;
    trackbar_set_pos(s, w.reversed ? 100 - value : value);
    // The read-out takes the stored value and not the thumb position, so a reversed slider still
    // shows the same figures as the configuration. A random setting hides the figures and locks
    // the slider.
    set_dialog_item_text(d, w.readout, (c.*w.random) ? "? / ?" : world_readout(value));
    enable_window(s, !(c.*w.random));
  }
  check_radio_button(d, 1490, 1492, c.m_rules.m_use_per_player_time ? 1490 : 1492);
  Hwnd freq = dialog_item(d, 1945);
  trackbar_set_range(freq, 0, 100);
  trackbar_set_page(freq, 10);
  trackbar_set_pos(freq, c.m_rules.m_def_weather_intensity);
  set_dialog_item_text(d, 1944, "Frequency (" + std::to_string(c.m_rules.m_def_weather_intensity) + ")");
  Hwnd radius = dialog_item(d, 1949);
  trackbar_set_range(radius, 1, 10);
  trackbar_set_page(radius, 1);
  trackbar_set_pos(radius, c.m_rules.m_def_weather_radius);
  set_dialog_item_text(d, 1948, "Max System Sizes: " + std::to_string(c.m_rules.m_def_weather_radius));
  const int weather = c.m_rules.m_def_weather_sel;
  enable_window(freq, weather != 0);
  // Weather selection 0 disables both sliders, 1 leaves only the frequency usable, and other
  // values enable both.
  enable_window(radius, weather != 0 && weather != 1);
  select_button_in_group(d, weather == 0 ? 1952 : weather == 1 ? 1953 : 1954);
  select_button_in_group(d, 1596);
  set_dialog_item_text(d, 1034, c.m_terr_db.db_name ? c.m_terr_db.db_name : "");
  ScrollInfo si;
  si.min = 0;
  si.max = 200;
  si.page = 10;
  si.pos = c.m_def_map_height;
  scroll_set_info(dialog_item(d, 1601), si);
  // The same structure serves both bars: the range and page stay as set, and only the position
  // changes from height to width.
  si.pos = c.m_def_map_width;
  scroll_set_info(dialog_item(d, 1602), si);
  const int mode = c.m_rules.m_oppo_type;
  // Modes 1 to 3 use texts 272 to 274. Another mode leaves the caption as it was.
  if (mode >= 1 && mode <= 3) set_dialog_item_text(d, 1117, setup_text(271 + mode));
  // These four texts are not in kPageControls, so the loop above does not reach them.
  for (int id : {1166, 2346, 1168, 2348}) fill_control(id);
  m_filling = false;
}

// Only a state of exactly 1 counts as checked. The summary is refreshed even when the id has no
// flag.
void GameSetupClient::store_check(int id) {
  if (bool* f = check_field(config(), id)) *f = dialog_button_checked(m_dialog, id) == 1;
  refresh_summary();
}

void GameSetupClient::store_number(int id) {
  const int value = leading_number(dialog_item_text(m_dialog, id));
  // Ids outside the page table leave before anything is stored or the summary is refreshed.
  if (page_control_index(id) < 0) return;
  if (int32_t* n = number_field(config(), id)) *n = value;
  refresh_summary();
}

// Turns one world setting between random and fixed. The stored value is not touched, so switching
// random off brings back the figures from before.
void GameSetupClient::world_switch(int index) {
  // The check boxes stand in the order of kWorld, and index counts into both, so it must be 0 to
  // 5. Index 1, for example, joins check box 1160 with slider 1159 and read-out 1422.
  const int switches[] = {1144, 1160, 1156, 1152, 1413, 1169};
  const WorldSlider& w = kWorld[index];
  GameConfig& c = config();
  c.*w.random = dialog_button_checked(m_dialog, switches[index]) == 1;
  enable_window(dialog_item(m_dialog, w.slider), !(c.*w.random));
  set_dialog_item_text(m_dialog, w.readout, (c.*w.random) ? "? / ?" : world_readout(c.*w.value));
  refresh_summary();
}

void GameSetupClient::on_scroll(int id, int code, int pos) {
  GameConfig& c = config();
  for (const WorldSlider& w : kWorld)
    if (w.slider == id) {
      // Sliders are asked for their position directly; code and pos matter only for the scroll
      // bars further down.
      const int p = trackbar_pos(dialog_item(m_dialog, id));
      c.*w.value = w.reversed ? 100 - p : p;
      set_dialog_item_text(m_dialog, w.readout, world_readout(c.*w.value));
      return;
    }
  if (id == 1945) {
    c.m_rules.m_def_weather_intensity = trackbar_pos(dialog_item(m_dialog, id));
    set_dialog_item_text(m_dialog, 1944, "Frequency (" + std::to_string(c.m_rules.m_def_weather_intensity) + ")");
    refresh_summary();
    return;
  }
  if (id == 1949) {
    c.m_rules.m_def_weather_radius = trackbar_pos(dialog_item(m_dialog, id));
    set_dialog_item_text(m_dialog, 1948, "Max System Sizes: " + std::to_string(c.m_rules.m_def_weather_radius));
    refresh_summary();
    return;
  }
  // Turns a scroll code into a new value without limiting it; each caller applies its own bounds.
  // Codes not listed return the value unchanged, so an end-of-scroll notice moves nothing.
  auto step = [&](int value, int page_up, int page_down) {
    switch (code) {
      case SB_LINEUP: return value - 1;
      case SB_LINEDOWN: return value + 1;
      case SB_PAGEUP: return value - page_up;
      case SB_PAGEDOWN: return value + page_down;
      case SB_THUMBPOSITION: case SB_THUMBTRACK: return pos;
    }
    return value;
  };
  if (id == 1601 || id == 1602) {
    int32_t& field = id == 1602 ? c.m_def_map_width : c.m_def_map_height;
    int v = step(field, 10, 10);
    // A page up from 5 gives -5, which is held at 0 before it reaches the configuration.
    if (v < 0) v = 0;
    field = v;
    set_dialog_item_text(m_dialog, id == 1602 ? 1119 : 1121, std::to_string(v));
    scroll_set_pos(dialog_item(m_dialog, id), v);
    return;
  }
  if (id == 1023) {
    int v = step(m_first_unit_row, m_visible_unit_rows, 10);
    const int top = static_cast<int>(m_unit_rows.size()) - m_visible_unit_rows;
    // The upper limit has to be applied first. With 4 rows and room for 10, top is -6, and the
    // test against 0 that follows brings the result back to the first row.
    if (v > top) v = top;
    if (v < 0) v = 0;
    // The rows are redrawn only when the first row really moved.
    if (v != m_first_unit_row) {
      m_first_unit_row = v;
      show_unit_rows();
    }
  }
}

// Derives the number of cities from the map area when the ratio option is on. A map of 100 by 60
// with a ratio of 50 gives 120 cities, and a random range of 108 to 132, ten per cent either way,
// rounded down.
void GameSetupClient::keep_city_ratio() {
  GameConfig& c = config();
  // The ratio is a divisor, so zero and negative values stop here. A random width or height stops
  // it too, because the area is not yet known.
  if (!c.m_city_ratio || c.m_city_ratio_val <= 0 || c.m_def_map_width_rand || c.m_def_map_height_rand) return;
  const int cities = c.m_def_map_width * c.m_def_map_height / c.m_city_ratio_val;
  c.m_def_num_cities = cities;
  c.m_def_num_cities_rand_low = cities * 90 / 100;
  c.m_def_num_cities_rand_high = cities * 110 / 100;
  for (int id : {1135, 1138, 1139}) fill_control(id);
}

// Puts the controls of one map dimension into their random or fixed state. Width and height share
// this code, and the flag selects the edit box, scroll bar and fields.
static void update_size_state(GameSetupClient& s, bool width) {
  GameConfig& c = s.config();
  Hwnd d = s.dialog();
  const int edit = width ? 1119 : 1121, bar = width ? 1602 : 1601;
  const bool random = width ? c.m_def_map_width_rand : c.m_def_map_height_rand;
  const bool other_random = width ? c.m_def_map_height_rand : c.m_def_map_width_rand;
  if (random) {
    edit_set_read_only(dialog_item(d, edit), true);
    set_dialog_item_text(d, edit, "?");
    enable_window(dialog_item(d, bar), false);
    // The city ratio needs a known area, so a random dimension turns the option off in the
    // configuration and in its check box. Making the size fixed again enables the option but does
    // not switch it back on.
    if (c.m_city_ratio) {
      c.m_city_ratio = false;
      check_dialog_button(d, 2336, 0);
    }
    enable_window(dialog_item(d, 2336), false);
    enable_window(dialog_item(d, 2350), false);
  } else {
    enable_window(dialog_item(d, bar), true);
    edit_set_read_only(dialog_item(d, edit), false);
    set_dialog_item_text(d, edit, std::to_string(width ? c.m_def_map_width : c.m_def_map_height));
    // Both dimensions must be fixed before the ratio controls are usable again, so the other one
    // is checked too.
    if (!other_random) {
      enable_window(dialog_item(d, 2336), true);
      enable_window(dialog_item(d, 2350), true);
    }
  }
}

void GameSetupClient::update_map_width_state() { update_size_state(*this, true); }
void GameSetupClient::update_map_height_state() { update_size_state(*this, false); }

void GameSetupClient::build_rules_tree() {
  Hwnd tree = dialog_item(m_dialog, 1116);
  m_filling = true;
  // A rebuild keeps the groups open or closed as the host left them.
  std::vector<bool> open;
  for (Htreeitem group = tree_root(tree); group; group = tree_next_sibling(tree, group))
    open.push_back(tree_expanded(tree, group));
  // An empty tree means there is no earlier state to keep, and then the groups all start open.
  const bool first_build = open.empty();
  tree_delete_all(tree);
  if (m_rule_images) tree_set_image_list(tree, m_rule_images);
  const auto& t = rules_table();
  // Runs parallel to the rules table: the item at index i belongs to table row i.
  m_rule_items.assign(t.size(), nullptr);
  Htreeitem group = nullptr;
  std::vector<Htreeitem> groups;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const RuleRow& row = t[i];
    TreeInsert ins;
    ins.text = setup_text(row.text_id);
    // The table index travels with the item, and it is the number click_rule_row expects.
    ins.data = static_cast<LParam>(i);
    if (row.kind == 1) {
      ins.parent = TVI_ROOT;
      // Image 0 marks a group, 1 and 2 an on/off rule that is off or on, and 3 and 4 an option
      // that is not chosen or chosen.
      ins.image = ins.selected_image = 0;
      group = tree_insert(tree, ins);
      groups.push_back(group);
      m_rule_items[i] = group;
      continue;
    }
    ins.parent = group;
    if (row.kind == 3)
      ins.image = rule_value(config(), row.text_id) ? 2 : 1;
    else
      ins.image = rule_choice(config(), row.text_id) == row.value ? 4 : 3;
    ins.selected_image = ins.image;
    m_rule_items[i] = tree_insert(tree, ins);
  }
  // Groups are opened after their children exist, since a tree item without children has nothing
  // to expand. Old and new groups are matched by position, which works because the table does not
  // change while the program runs.
  for (std::size_t g = 0; g < groups.size(); ++g)
    if (first_build || (g < open.size() && open[g])) tree_expand(tree, groups[g], TVE_EXPAND);
  m_filling = false;
}

// Acts on a click by table index and ignores an index outside the table. Rules and choices change
// the configuration, while a group row only shows its help text.
void GameSetupClient::click_rule_row(int index) {
  const auto& t = rules_table();
  if (index < 0 || index >= static_cast<int>(t.size())) return;
  const RuleRow& row = t[index];
  if (row.kind == 3) {
    toggle_rule(config(), row.text_id);
    refresh_summary();
    build_rules_tree();
  } else if (row.kind == 4) {
    set_rule_choice(config(), row.text_id);
    refresh_summary();
    // The whole tree is rebuilt because one choice also changes its neighbours: picking row 165
    // gives it image 4 and returns the row chosen before to image 3.
    build_rules_tree();
  } else {
    set_dialog_item_text(m_dialog, 1114, setup_text(row.help));
  }
}
