/*
 * Turns a game configuration and its seat list into one plain text, appended section by section:
 * heading, seats, map, victory conditions, options, clock and map generator settings. Selector
 * values are checked just before they index a table of phrases, and a bad one is replaced in the
 * caller's configuration, so building the text can change that configuration. The running game's
 * summary comes from the same builder, fed from the controller. The second half is a modal box
 * that gets its arguments by pointer at WM_INITDIALOG and hands its answer back as the dialog
 * result; its template is registered separately.
 */
#include "setup/game_summary.h"

#include <cstdio>

#include "control/game_controller.h"
#include "engine/ge.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/unit_type.h"
#include "shell/client_base.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"

using namespace plat;

namespace {

// A multi-line edit control breaks a line at the pair of carriage return and line feed, so a bare
// line feed would not do.
const std::string kLine = "\r\n";
// Built from kLine, which therefore has to stay above it: objects of one file are initialized in
// the order they are written. The line break is already inside, so text can follow directly.
const std::string kSeparator = std::string(91, '-') + kLine;
const std::string kRule = "   *** ";

// The result is cut at 1023 characters. The arguments pass through C varargs, so a std::string
// must be given as c_str(); text of unknown length is better joined with +, as the scenario
// description is.
std::string fmt(const char* format, auto... args) {
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

const char* allowed(bool on) { return on ? "allowed" : "not allowed"; }
const char* on_off(bool on) { return on ? "on" : "off"; }
const char* turns(int n) { return n == 1 ? "turn" : "turns"; }

// With random set, 50 and 100 give "(50 ~ 100)" and value is ignored; otherwise a value of 80
// gives "80".
std::string size_text(bool random, int low, int high, int value) {
  return random ? fmt("(%d ~ %d)", low, high) : fmt("%d", value);
}

// A random setting shows as "?" whatever number is stored beside it.
std::string world_value(bool random, int value) { return random ? "?" : fmt("%d", value); }

}  // namespace

// "maps/hills.dll" first loses its last four characters, giving "maps/hills", and then all up to
// the last slash, giving "hills". The empty result for null or a short name lets
// build_game_summary print "None".
std::string ai_dll_display_name(const char* library) {
  if (!library) return {};
  std::string name = library;
  if (name.size() <= 4) return {};
  // The extension is taken off by length, not by a search for the dot, so it has to be a dot and
  // three letters.
  name.resize(name.size() - 4);
  std::size_t cut = name.find_last_of("\\/");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// Writes to config as well as reading it, so it needs the live configuration and not a temporary
// copy if the corrections are to last. The order of the statements is the order of the text.
std::string build_game_summary(GameConfig& config, const SeatList& seats, int accepted, int active) {
  RulesRecord& r = config.m_rules;
  std::string s = kSeparator;
  const char* mode = "Solitaire";
  // Type 1 keeps the "Solitaire" set above. An unknown type keeps it too, and is stored as 1 so
  // that the configuration agrees with the heading.
  switch (r.m_oppo_type) {
    case 1: break;
    case 2: mode = "PBEM"; break;
    case 3: mode = "Network"; break;
    case 4: mode = "Computer Face-Off"; break;
    default: r.m_oppo_type = 1; break;
  }
  s += fmt("%s %s", mode, "Game Summary:") + kLine + kSeparator;
  if (accepted > 0) s += fmt("%d %s", accepted, "Remote Players Connected") + kLine;
  if (has_no_local_seat(seats)) s += kLine + "******* NO LOCAL PLAYER ******" + kLine + kLine;
  const int count = static_cast<int>(seats.size());
  s += fmt("%d %s:", count, "Players") + kLine;
  // The outer loop counts positions and the inner one looks for the seat with that index, so the
  // lines come out in seat order even when the list is ordered differently. Null entries are
  // passed over, and a seat whose index is not below count gets no line.
  for (int j = 0; j < count && j < 50; ++j)
    for (const auto& seat : seats) {
      if (!seat || seat->m_seat_index != j) continue;
      // Positions are shown from 1: index 0 prints as "Position # 1". The active mark compares the
      // stored index, so an active value of -1 marks nobody.
      s += fmt("%s %d : %s - %s %s - %s %s", "Position #", j + 1, "Type", seat_kind_text(seat->m_seat_type), "Name",
               seat->m_name.get() ? seat->m_name.get() : "Unknown", j == active ? "(ACTIVE)" : "") +
           kLine;
    }
  // With 53 seats the loop stops after position 50 and this line reports the other 3.
  if (count > 50) s += fmt("(%d %s)", count - 50, "additonal players not listed") + kLine;
  s += kLine + kSeparator;
  if (config.m_record_game) s += "Game will be recorded." + kLine;
  const char* exploration[] = {"Nothing Visible", "Terrain Visible", "Terrain and City-Types Visible (as Neutrals)",
                               "Terrain and All Units Visible"};
  // The stored values run from 1 to 4 and the table from 0 to 3, hence the check first and the
  // minus one after it. Without the check a damaged setting would read outside the table.
  if (r.m_def_exp_mode < 1 || r.m_def_exp_mode > 4) r.m_def_exp_mode = 1;
  s += fmt("%s: %s", "Exploration Mode", exploration[r.m_def_exp_mode - 1]) + kLine + kSeparator;

  // Corrected here, before the first use, because the style also decides below which sections
  // appear at all: 1 is a random map, 2 a map file, 3 a scenario.
  if (r.m_style < 1 || r.m_style > 3) r.m_style = 1;
  const char* source[] = {"Random Map", "Map File", "Scenario"};
  // The index is a sum of two flags: vertical wrap counts 1 and horizontal wrap counts 2, so both
  // together pick entry 3. The order of the four texts depends on that.
  const char* wraps[] = {"No Wrap", "N-S Wrap", "W-E Wrap", "N-S and W-E Wrap"};
  s += std::string(source[r.m_style - 1]) + ": " +
       size_text(config.m_def_map_width_rand, config.m_def_map_width_rand_low, config.m_def_map_width_rand_high,
                 config.m_def_map_width) +
       " x " +
       size_text(config.m_def_map_height_rand, config.m_def_map_height_rand_low, config.m_def_map_height_rand_high,
                 config.m_def_map_height) +
       "  -  " + wraps[(config.m_def_map_v_wrap ? 1 : 0) + (config.m_def_map_h_wrap ? 2 : 0)] + kLine;
  // A scenario gets no city lines; the remark about replacing cities belongs to a map file alone.
  if (r.m_style != 3) {
    if (r.m_style == 2)
      s += std::string(config.m_def_city_override ? "Will replace cities on the map" : "Will not replace cities on the map") +
           kLine;
    s += (config.m_def_num_cities_rand
              ? fmt("(%d - %d) cities", config.m_def_num_cities_rand_low, config.m_def_num_cities_rand_high)
              : fmt("%d cities", config.m_def_num_cities)) +
         kLine;
    if (config.m_def_num_cities != 0)
      s += fmt("     Base Efficiency: %d, Eff Variance: %d, Special Percentage: %d", config.m_def_city_base_eff,
               config.m_def_city_var_eff, config.m_def_city_spec_per) +
           kLine;
  }
  // A missing database name becomes empty text, because passing null for %s is undefined.
  s += fmt("%s: %s", "Unit Database", config.m_unit_db.db_name ? config.m_unit_db.db_name : "") + kLine;
  s += fmt("%s: %s", "Terrain Database", config.m_terr_db.db_name ? config.m_terr_db.db_name : "") + kLine;
  s += kSeparator + "Victory Conditions:" + kLine;

  // The victory conditions are independent flags, so several lines can appear together, and with
  // none set the heading stands alone.
  if (r.m_def_ctf_vc)
    s += fmt("%s -- %d %s, %d %s.", "Capture The Flag Game", r.m_def_ctf_vc_spawns, "spawn locations",
             r.m_def_ctf_vc_points, "points per capture") +
         kLine;
  if (r.m_def_koth_vc)
    s += fmt("%s -- %d %s, %d %s.", "King of the Hill Game", r.m_def_koth_vc_size, "locations", r.m_def_koth_vc_points,
             "points per turn controlled") +
         kLine;
  if (r.m_def_anihilation_vc) s += kRule + "Win by annihilation of all opponents" + kLine;
  if (r.m_def_anihilation_loss_vc) s += kRule + "Lose if all units are destroyed" + kLine;
  // The doubled percent sign prints one: 60 and 3 give "Win if player controls 60% of all cities
  // for 3 turns". The turn count is passed twice, once as the number and once to choose "turn" or
  // "turns".
  if (r.m_def_city_owned_vc)
    s += fmt("%sWin if player controls %d%% of all cities for %d %s", kRule.c_str(), r.m_def_city_owned_vc_per,
             r.m_def_city_owned_vc_turns, turns(r.m_def_city_owned_vc_turns)) +
         kLine;
  if (r.m_def_cap_kill_vc) s += kRule + "Lose with Capital Loss" + kLine;
  if (r.m_def_cty_kill_vc) s += kRule + "Lose with loss of city-type taking capability" + kLine;
  // Shared by the conditions that need a value held for a time; a value of 40 over 1 turn ends in
  // "40 for 1 turn". It appends to s by reference, so the place of the call fixes the place of the
  // line.
  auto value_for_turns = [&](const char* text, int value, int n) {
    s += fmt("%s%s %d %s %d %s", kRule.c_str(), text, value, "for", n, turns(n)) + kLine;
  };
  if (r.m_def_cap_bomb_vc)
    value_for_turns("Lose with capital production efficiency under", r.m_def_cap_bomb_vc_eff, r.m_def_cap_bomb_vc_turns);
  if (r.m_def_i_cities_vc)
    s += fmt("%s%s %d%% %s %d %s %d %s", kRule.c_str(), "Win by controlling", r.m_def_i_cities_vc_per, "of",
             r.m_def_i_cities_vc_total, "important cities for", r.m_def_i_cities_vc_turns,
             turns(r.m_def_i_cities_vc_turns)) +
         kLine;
  if (r.m_def_timed_vc) s += fmt("%s%s %d", kRule.c_str(), "Game will end on turn", r.m_def_timed_vc_turns) + kLine;
  // The configuration stores only the id of the unit type. If the unit database does not know it,
  // or the type has no short name, the line shows "?" and still gives the number of units.
  if (r.m_def_regi_vc) {
    const UnitType* type = config.m_unit_db.find_type(r.m_def_regi_vc_id);
    const char* name = type && type->short_name ? type->short_name : "?";
    s += fmt("%s%s %s %s. (%s %d)", kRule.c_str(), "Loss if all", name, "units are destroyed", "Start with",
             r.m_def_regi_vc_num) +
         kLine;
  }
  if (r.m_def_ustr_vc)
    value_for_turns("Win if total number of units is at least", r.m_def_ustr_vc_num, r.m_def_ustr_vc_turns);
  if (r.m_def_udam_vc)
    value_for_turns("Win if total damage strength of units is at least", r.m_def_udam_vc_points,
                    r.m_def_udam_vc_turns);
  if (r.m_def_ep_drop_vc)
    value_for_turns("Loss if average production efficiency drops below", r.m_def_ep_drop_vc_eff,
                    r.m_def_ep_drop_vc_turns);
  if (r.m_def_fp_avg_raise_vc)
    value_for_turns("Win if player's average production efficiency is at least", r.m_def_fp_avg_raise_vc_eff,
                    r.m_def_fp_avg_raise_vc_turns);
  if (r.m_def_fp_total_raise_vc)
    value_for_turns("Win if player's total production efficiency is at least", r.m_def_fp_total_raise_vc_eff,
                    r.m_def_fp_total_raise_vc_turns);
  if (r.m_score_vc) s += fmt("%s%s %d", kRule.c_str(), "Win if score reaches", r.m_score_vc_points) + kLine;

  // The description is joined with + and does not pass through fmt, so it is not limited by that
  // function's buffer.
  if (r.m_style == 3)
    s += kSeparator + "Scenario Description:" + kLine + (r.m_scenario_desc.get() ? r.m_scenario_desc.get() : "None") +
         kLine;

  s += kSeparator + "Option Details:" + kLine;
  // A bad sight rule falls back to the middle choice, 2, unlike the other selectors here, which
  // fall back to their lowest value.
  if (r.m_def_sight_rule < 1 || r.m_def_sight_rule > 3) r.m_def_sight_rule = 2;
  const char* sight[] = {"No Opponent Unit Names Shown Revealed", "Only Opponent city-type Unit Names Revealed",
                         "All Opponent Unit Names Revealed"};
  s += kRule + sight[r.m_def_sight_rule - 1] + kLine;
  if (r.m_def_bp_placement_type < 1 || r.m_def_bp_placement_type > 3) r.m_def_bp_placement_type = 1;
  const char* buy[] = {"Buy points not allowed.", "Purchased units placed in cities only.",
                       "Purchased units placed on map."};
  s += kRule + buy[r.m_def_bp_placement_type - 1] + kLine;
  if (r.m_def_city_sel_process < 1 || r.m_def_city_sel_process > 3) r.m_def_city_sel_process = 1;
  const char* selection[] = {"Random city selection.", "Spiral city selection.", "Player selects cities."};
  s += kRule + selection[r.m_def_city_sel_process - 1] + kLine;
  // Label and answer are joined with a space, so a label has to read on into its answer: "Road
  // rules" gives "Road rules allowed", "Gifting is" gives "Gifting is allowed".
  auto rule = [&](const char* text, const char* value) { s += fmt("%s%s %s", kRule.c_str(), text, value) + kLine; };
  rule("Continued production rule", allowed(r.m_def_prod_cont));
  rule("Special types production rule", allowed(r.m_def_prod_spec));
  rule("Production efficiencies", allowed(r.m_def_prod_eff));
  rule("Resource drain rules", allowed(r.m_def_prod_drain));
  rule("Supply unit rules", allowed(r.m_def_prod_supp));
  if (r.m_def_ovl_resource < 1 || r.m_def_ovl_resource > 3) r.m_def_ovl_resource = 1;
  const char* resources[] = {"Resources not allowed.", "Limited Resources.", "Unlimited Resources."};
  s += kRule + resources[r.m_def_ovl_resource - 1] + kLine;
  rule("Road rules", allowed(r.m_def_ovl_road));
  rule("Mine rules", allowed(r.m_def_ovl_mine));
  rule("Nuke attacks create wasteland is", allowed(r.m_def_nuke_change));
  // This selector starts at 0, so it indexes its table without the minus one used for the others.
  // Intensity is shown for 1 and 2, the radius for 2 alone.
  if (r.m_def_weather_sel < 0 || r.m_def_weather_sel > 2) r.m_def_weather_sel = 0;
  const char* weather[] = {"No weather.", "Global weather effects.", "System based weather."};
  s += kRule + weather[r.m_def_weather_sel] + kLine;
  if (r.m_def_weather_sel > 0)
    s += fmt("%s%s: %d", kRule.c_str(), "Weather Intensity", r.m_def_weather_intensity) + kLine;
  if (r.m_def_weather_sel == 2)
    s += fmt("%s%s: %d", kRule.c_str(), "Weather System Radius", r.m_def_weather_radius) + kLine;
  rule("Crippled movement is", on_off(r.m_def_move_crippled));
  rule("Unit readiness rules", allowed(r.m_def_combat_ueff));
  rule("Unit experience rules", allowed(r.m_def_combat_uexp));
  rule("Unit dig-in rules", allowed(r.m_def_combat_digin));
  rule("Unit defensive fire rules", allowed(r.m_def_combat_deffire));
  rule("Crippled combat effects are", on_off(r.m_def_combat_crippled));
  rule("Unit repair rules", allowed(r.m_def_combat_repair));
  rule("Gifting is", allowed(r.m_def_gift_allow));
  rule("Sight treaties are", allowed(config.m_def_ally_spot));
  rule("Stack treaties are", allowed(config.m_def_ally_stack));
  rule("Supply treaties are", allowed(config.m_def_ally_supp));
  rule("Reveal treaties are", allowed(config.m_def_ally_reveal));
  rule("Explore treaties are", allowed(config.m_def_ally_explore));
  rule("Teams are", allowed(config.m_def_ally_teams));
  rule("Breaking treaties is", allowed(config.m_def_ally_break));

  // The time limit is either per player or per unit, so one of the two numbers is shown. The
  // turn-one bonus is printed even when it is zero.
  if (r.m_use_clocks) {
    s += "Game will have a clock with" +
         (r.m_use_per_player_time ? fmt(" %d %s", r.m_time_per_player, "seconds per turn")
                                  : fmt(" %d %s", r.m_time_per_unit, "seconds per unit per turn")) +
         kLine;
    if (r.m_time_save_each_turn) s += "Unused time will carry over." + kLine;
    s += fmt("%d %s", r.m_turn_one_bonus, "extra seconds for turn one") + kLine;
  }
  // The generator settings apply to a random map, so the other two styles leave this block out.
  if (r.m_style == 1) {
    const std::string wb = ai_dll_display_name(config.m_def_wb_dll.get());
    s += kSeparator + fmt("%s:", "Random map details") + kLine;
    // Both arms are made std::string because the conditional operator needs one common type.
    s += "External Map Making DLL: " + (wb.empty() ? std::string("None") : wb) + kLine + kLine;
    // The text made by world_value is a temporary that lives until the end of the full statement,
    // so its c_str() is still valid inside fmt.
    auto world = [&](const char* text, bool random, int value) {
      s += fmt("%s: %s", text, world_value(random, value).c_str()) + kLine;
    };
    world("Continents to Islands", config.m_def_wb_ci_rand, config.m_def_wb_ci);
    world("Flat to Mountanous", config.m_def_wb_fm_rand, config.m_def_wb_fm);
    world("Dry To Wet", config.m_def_wb_dw_rand, config.m_def_wb_dw);
    world("Cold to Hot", config.m_def_wb_ch_rand, config.m_def_wb_ch);
    world("Land to Water", config.m_def_wb_lw_rand, config.m_def_wb_lw);
    world("Poor to Rich", config.m_def_wb_pr_rand, config.m_def_wb_pr);
  }
  // Unit placement is named for random maps and map files, not for scenarios.
  if (r.m_style != 3) {
    const std::string up = ai_dll_display_name(config.m_def_up_dll.get());
    s += kLine + "External Unit Placement DLL: " + (up.empty() ? std::string("None") : up) + kLine;
  }
  return s;
}

// Gives an empty text while there is no controller. Before an engine exists the active index stays
// -1. The seats come from the same configuration that is passed on for correction, so corrections
// reach the controller.
std::string current_game_summary() {
  GameController* controller = game_controller();
  if (!controller) return {};
  int active = -1;
  if (controller->m_engine) active = controller->m_engine->m_cur_player;
  return build_game_summary(controller->m_config, controller->m_config.m_players, controller->accept_count(), active);
}

// ---- dialog 253

namespace {

// Owner-drawn buttons do not paint themselves: the dialog gets WM_DRAWITEM for them and
// ready_to_send_proc has to answer it.
constexpr unsigned kOwnerButton = BS_OWNERDRAW | WS_TABSTOP;
// The numbers 1939, 2459 and 2528 are the ones ready_to_send_proc uses for the message, the stay
// button and the leave button; change them together.
constexpr DialogControl kReadyControls[] = {
    {"Edit", 1939, 7, 7, 226, 58, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_BORDER | WS_VSCROLL, ""},
    {"Button", 2459, 7, 72, 80, 14, kOwnerButton, "Stay And Look"},
    {"Button", 2528, 153, 72, 80, 14, kOwnerButton, "Leave Game"},
};
constexpr DialogTemplate kReadyDialog{IDD_READY_TO_SEND, 240, 93, "MS Sans Serif", 8,
                                      WS_POPUP | WS_CAPTION | WS_VISIBLE, "Ready To Send", kReadyControls};

// Lives on the stack of ask_ready_to_send and borrows the message text. That is enough because the
// call does not return until the dialog has closed.
struct ReadyArgs {
  const char* message;
  bool may_stay;
};

}  // namespace

// Colour messages are tried first: a non-zero brush is the finished answer. For the rest, 1 means
// handled and 0 leaves the message to the default handling.
LResult ready_to_send_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  switch (msg) {
    case WM_INITDIALOG: {
      auto* args = reinterpret_cast<const ReadyArgs*>(lp);
      set_window_text(d, "Ready To Send");
      set_dialog_item_text(d, 1939, args && args->message ? args->message : "");
      show_window(dialog_item(d, 2459), args && args->may_stay ? SW_SHOW : SW_HIDE);
      // The focus is set by hand, so the return value below is 0; a non-zero one would let the
      // dialog manager move the focus to its own default control.
      set_focus(dialog_item(d, 2528));
      return 0;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
      draw_owner_button(d, static_cast<int>(item->ctl_id), item);
      return 1;
    }
    case WM_COMMAND:
      switch (low_word(wp)) {
        // The result 0 means leave and 1 means stay, as ask_ready_to_send expects. IDOK, which the
        // Enter key can send, counts as leaving.
        case IDOK: case 2528: end_dialog(d, 0); return 1;
        case 2459: end_dialog(d, 1); return 1;
      }
      return 0;
  }
  return 0;
}

// Every result other than 1 is taken as leaving, so a box that could not be shown does not keep
// the player in the game.
bool ask_ready_to_send(const char* message, bool may_stay) {
  ReadyArgs args{message, may_stay};
  return show_modal_dialog(IDD_READY_TO_SEND, g_main_window, ready_to_send_proc, reinterpret_cast<LParam>(&args)) == 1;
}

// The registry gets a pointer; the template is a constant of static lifetime, so it stays valid.
void register_ready_to_send_template() { register_dialog_template(&kReadyDialog); }
