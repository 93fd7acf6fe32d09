/*
 * Runs the modeless window in which the user picks two unit types and their conditions and reads
 * the odds of one strike. Changes cascade downwards: new types rebuild the attack letters, a new
 * letter rebuilds the terrains, and both end in a recalculation. The controls hold the state;
 * their selections are read back through the item data whenever odds are needed. The arithmetic
 * lies in battle_math, which gets plain values gathered here. On request the same odds also feed a
 * simulation whose report opens in a modal dialog.
 */
#include "dbeditors/battle_odds.h"

#include <climits>
#include <cstring>

#include "dbeditors/battle_math.h"
#include "dbeditors/list_pad.h"
#include "dbeditors/templates.h"
#include "platform/core/message_box.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "settings/unit_type.h"
#include "platform/gui/window.h"
#include "settings/terrain_db.h"
#include "settings/texts.h"
#include "settings/unit_db.h"
#include "settings/util.h"
#include "shell/client_base.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"

using namespace plat;

namespace {

// The calculator that receives the dialog's messages, as the dialog procedure gets no object. The
// one constructed or shown last holds this place.
BattleOddsCalculator* g_calculator = nullptr;

LResult battle_odds_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  if (msg == WM_DRAWITEM) {
    auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
    draw_owner_button(d, static_cast<int>(item->ctl_id), item);
    return 1;
  }
  // Without a calculator the message counts as unhandled. This happens while the destructor
  // destroys the window.
  return g_calculator ? g_calculator->dialog_proc(d, msg, wp, lp) : 0;
}

LResult battle_results_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult r = dbeditor_dialog_prelude(d, msg, wp, lp)) return r;
  switch (msg) {
    case WM_INITDIALOG:
      set_window_text(d, "Battle Results");
      set_dialog_item_text(d, IDC_BR_DONE, "Done");
      // lp is the string address that calculate passes to show_modal_dialog. It is read here,
      // while the dialog is being set up.
      set_dialog_item_text(d, IDC_BR_REPORT, *reinterpret_cast<const std::string*>(lp));
      return 1;
    case WM_COMMAND:
      if (low_word(wp) == IDOK || low_word(wp) == IDC_BR_DONE || low_word(wp) == IDCANCEL) {
        end_dialog(d, IDOK);
        return 1;
      }
      break;
  }
  return 0;
}

// Readiness names (text ids) and their values, in list order.
constexpr struct {
  TextId text;
  // The difference of two of these values goes into the odds, and compute_odds counts 3 points per
  // step: 5 against 3 adds 6.
  int value;
} kReadiness[] = {{423, 5}, {422, 4}, {421, 3}, {420, 2}, {419, 1}, {418, 0}};

std::string type_item_text(const UnitType& t) {
  return std::string(t.abbreviation ? t.abbreviation : "") + " - " + (t.long_name ? t.long_name : "");
}

// Leaves the selection as it was when no item carries the data, so callers must handle that case
// themselves.
void select_combo_data(Hwnd combo, LParam data) {
  for (int i = 0; i < combo_count(combo); ++i)
    if (combo_item_data(combo, i) == data) {
      combo_set_cur_sel(combo, i);
      return;
    }
}

// The test for zero is needed because strchr also finds the terminating null and would report a
// zero letter as a match.
bool range_letter(char l) { return l && std::strchr("XYZL", l); }

}  // namespace

BattleOddsCalculator* current_battle_calculator() { return g_calculator; }

// Both databases are kept as plain pointers and must outlive the calculator. The terrain database
// may be null; the unit database is used without a check.
BattleOddsCalculator::BattleOddsCalculator(UnitDB* units, TerrDB* terrain) : m_units(units), m_terrain(terrain) {
  g_calculator = this;
}

BattleOddsCalculator::~BattleOddsCalculator() {
  // Cleared before the window is destroyed, so that WM_DESTROY does not reach this half-destroyed
  // object. That is why the window is unregistered here and not left to dialog_proc.
  if (g_calculator == this) g_calculator = nullptr;
  if (m_window && is_window(m_window)) {
    unregister_modeless_dialog(m_window);
    destroy_window(m_window);
  }
  m_window = nullptr;
}

void BattleOddsCalculator::show() {
  // Must come before create_dialog, which sends WM_INITDIALOG before it returns; battle_odds_proc
  // would otherwise have no object to pass it to.
  g_calculator = this;
  if (m_window && is_window(m_window)) {
    show_window(m_window, SW_SHOWNORMAL);
    return;
  }
  m_window = create_dialog(IDD_BATTLE_ODDS, g_main_window, battle_odds_proc, 0);
  if (m_window) show_window(m_window, SW_SHOWNORMAL);
}

// The window is kept, so its selections and fields are still there at the next show.
void BattleOddsCalculator::hide() {
  if (m_window) show_window(m_window, SW_HIDE);
}

// Returns the data of the selected item, not its position. A missing control or an empty selection
// gives none, which callers choose as a harmless default or as a sign to stop.
int BattleOddsCalculator::selected_data(int id, int none) const {
  Hwnd combo = dialog_item(m_window, id);
  const int sel = combo ? combo_cur_sel(combo) : -1;
  return sel < 0 ? none : static_cast<int>(combo_item_data(combo, sel));
}

void BattleOddsCalculator::init_dialog(Hwnd d) {
  // Stored at once, because create_dialog has not returned yet and the methods called from here
  // work on m_window.
  m_window = d;
  register_modeless_dialog(d);
  set_window_text(d, "Battle Odds Calculator");
  set_dialog_item_text(d, IDC_BO_ATT_GROUP, "Attacker");
  set_dialog_item_text(d, IDC_BO_LETTER_LABEL, "Att Type:");
  set_dialog_item_text(d, IDC_BO_ATT_HANDICAP_LABEL, "Handicap:");
  // Setting a handicap can already trigger a recalculation through EN_CHANGE. No unit types are
  // listed at this point, so calculate just shows "--".
  set_dialog_item_text(d, IDC_BO_ATT_HANDICAP, "100");
  set_dialog_item_text(d, IDC_BO_ATT_READINESS_LABEL, "Readiness:");
  set_dialog_item_text(d, IDC_BO_CRIPPLED, "Crippled Unit");
  check_dialog_button(d, IDC_BO_CRIPPLED, 0);
  set_dialog_item_text(d, IDC_BO_NEUTRAL, "Use Neutral Handicap:");
  set_dialog_item_text(d, IDC_BO_NEUTRAL_HANDICAP, "100");
  set_dialog_item_text(d, IDC_BO_DEF_GROUP, "Defender");
  set_dialog_item_text(d, IDC_BO_DEF_HANDICAP_LABEL, "Handicap:");
  set_dialog_item_text(d, IDC_BO_DEF_HANDICAP, "100");
  set_dialog_item_text(d, IDC_BO_TERRAIN_LABEL, "Terrain:");
  set_dialog_item_text(d, IDC_BO_DEF_READINESS_LABEL, "Readiness:");
  set_dialog_item_text(d, IDC_BO_LEVEL_LABEL, "Level");
  set_dialog_item_text(d, IDC_BO_DUG_IN, "Unit is dug in");
  set_dialog_item_text(d, IDC_BO_LANDED, "Unit is landed");
  set_dialog_item_text(d, IDC_BO_CALC, "Battle Calc");
  set_dialog_item_text(d, IDC_BO_ODDS, "--");
  set_dialog_item_text(d, IDC_BO_DONE, "Done");
  Hwnd level = dialog_item(d, IDC_BO_LEVEL);
  // The data is the level number that odds_terrain_bonus tests: 0 and 1 for orbit, 4 for below
  // ground. The start value 3 is none of these.
  for (int i = 0; i <= 4; ++i) combo_set_item_data(level, combo_add_string(level, level_name(i)), i);
  combo_set_cur_sel(level, 3);
  for (int id : {IDC_BO_ATT_READINESS, IDC_BO_DEF_READINESS}) {
    Hwnd list = dialog_item(d, id);
    for (const auto& r : kReadiness) {
      const char* text = get_text(r.text);
      combo_set_item_data(list, combo_add_string(list, text ? text : ""), r.value);
    }
    // Position 2 of kReadiness has the value 3, the same that calculate assumes when nothing is
    // selected.
    combo_set_cur_sel(list, 2);  // "Ready"
  }
  refresh_types();
}

void BattleOddsCalculator::refresh_types() {
  if (!m_window) return;
  Hwnd att = dialog_item(m_window, IDC_BO_ATTACKER), def = dialog_item(m_window, IDC_BO_DEFENDER);
  // Remembered as type ids and not as positions, since the types may have changed since the lists
  // were filled. A type that is gone is replaced by the first in the list.
  const int a = selected_data(IDC_BO_ATTACKER, -1), d = selected_data(IDC_BO_DEFENDER, -1);
  combo_reset(att);
  combo_reset(def);
  for (const UnitType* t : m_units->types) {
    const std::string text = type_item_text(*t);
    combo_set_item_data(att, combo_add_string(att, text), t->basic_id.Value());
    combo_set_item_data(def, combo_add_string(def, text), t->basic_id.Value());
  }
  if (a >= 0) select_combo_data(att, a);
  if (d >= 0) select_combo_data(def, d);
  if (!m_units->types.empty()) {
    if (combo_cur_sel(att) < 0) combo_set_cur_sel(att, 0);
    if (combo_cur_sel(def) < 0) combo_set_cur_sel(def, 0);
  }
  // The attack letters depend on the pair of types; this call also brings the terrains and the
  // odds up to date.
  refresh_attack_types();
}

void BattleOddsCalculator::refresh_attack_types() {
  if (!m_window) return;
  Hwnd letters = dialog_item(m_window, IDC_BO_LETTER);
  // Read before the list is emptied, or the user's choice would be lost.
  const int remembered = selected_data(IDC_BO_LETTER, '0');
  combo_reset(letters);
  const int a = selected_data(IDC_BO_ATTACKER, -1), d = selected_data(IDC_BO_DEFENDER, -1);
  if (a < 0 || d < 0) {
    check_dialog_button(m_window, IDC_BO_CRIPPLED, 0);
    calculate(false);
    return;
  }
  const UnitType* att = m_units->find_type(a);
  // A unit with a strength below 2 cannot be crippled, so an old tick must not stay behind when
  // the attacker changes.
  if (att && att->max_strength < 2) check_dialog_button(m_window, IDC_BO_CRIPPLED, 0);
  const char r = m_units->find_range_attack(a, d).attack_type;
  const char m = m_units->find_move_attack(a, d).attack_type;
  auto add = [&](char l, bool select) {
    const int i = combo_add_string(letters, get_attack_type_text(l));
    combo_set_item_data(letters, i, static_cast<unsigned char>(l));
    if (select) combo_set_cur_sel(letters, i);
  };
  // With one kind of attack missing, the other is the sole choice. If both are missing, ATT_CANT
  // itself is listed and calculate answers "--".
  if (r == ATT_CANT) add(m, true);
  else if (m == ATT_CANT) add(r, true);
  else {
    // The range attack is selected only if its letter was chosen before; otherwise the move attack
    // is. With 'X' and 'B' on offer, a remembered 'X' stays and a remembered 'C' becomes 'B'.
    add(r, r == remembered);
    add(m, r != remembered);
  }
  // The order matters: calculate reads the terrain selection that this call sets up.
  refresh_terrains();
  calculate(false);
}

void BattleOddsCalculator::refresh_terrains() {
  if (!m_window) return;
  Hwnd list = dialog_item(m_window, IDC_BO_TERRAIN);
  const int remembered = selected_data(IDC_BO_TERRAIN, 0xFFFF);
  combo_reset(list);
  // "Don't Care" is always present and selected first, so the list has a valid choice even if the
  // loop below finds no match. Its 0xFFFF makes odds_terrain_bonus return 0.
  combo_set_item_data(list, combo_add_string(list, "Don't Care"), 0xFFFF);
  combo_set_cur_sel(list, 0);
  const int a = selected_data(IDC_BO_ATTACKER, -1), d = selected_data(IDC_BO_DEFENDER, -1);
  const char l = static_cast<char>(selected_data(IDC_BO_LETTER, '0'));
  if (a < 0 || d < 0 || l == ATT_CANT) return;
  const UnitAttack entry = std::strchr("XYZL", l) ? m_units->find_range_attack(a, d) : m_units->find_move_attack(a, d);
  for (const TerrainValue& tb : entry.terrain_bonus) {
    // The same low 16 bits that odds_terrain_bonus compares, so the id stored here finds its bonus
    // again. Without a category, id 0x41 shows as "[A]".
    const uint16_t id = static_cast<uint16_t>(tb.terrain & 0xFFFF);
    const TerrainCategory* c = m_terrain ? m_terrain->find_category(id) : nullptr;
    // A bonus for a category the terrain database lacks shows its letter.
    const std::string text = c && c->name ? std::string(c->name) : std::string("[") + static_cast<char>(id & 0xFF) + "]";
    const int i = combo_add_string(list, text);
    combo_set_item_data(list, i, id);
    // Keeps the earlier terrain when the new attack entry has a bonus for it too.
    if (id == remembered) combo_set_cur_sel(list, i);
  }
}

// Refreshes the odds field from the controls, and with show_results also simulates and shows the
// report. It may be called at any time: without a window it does nothing, and with an incomplete
// choice it shows "--".
void BattleOddsCalculator::calculate(bool show_results) {
  if (!m_window) return;
  const int a = selected_data(IDC_BO_ATTACKER, -1), d = selected_data(IDC_BO_DEFENDER, -1);
  const char l = static_cast<char>(selected_data(IDC_BO_LETTER, '0'));
  const int terrain = selected_data(IDC_BO_TERRAIN, 0xFFFF);
  if (a < 0 || d < 0 || l == ATT_CANT) {
    set_dialog_item_text(m_window, IDC_BO_ODDS, "--");
    return;
  }
  const UnitType* att = m_units->find_type(a);
  const UnitType* def = m_units->find_type(d);
  if (!att || !def) {
    set_dialog_item_text(m_window, IDC_BO_ODDS, "--");
    return;
  }
  if (!att->has_move_attack(0) && !att->has_range_attack(0)) {
    set_dialog_item_text(m_window, IDC_BO_ODDS, "Att = 0");
    return;
  }
  auto read = [&](int id) {
    std::string text = dialog_item_text(m_window, id);
    // Limits what is parsed to the first 99 characters of the field.
    if (text.size() > 99) text.resize(99);
    return int64_t{parse_decimal(text.c_str())};
  };
  OddsInput in;
  // A tick counts only if the unit type allows the condition, here and for dug in and landed
  // below, since a box can stay ticked after the type has changed.
  in.crippled = att->max_strength > 1 && dialog_button_checked(m_window, IDC_BO_CRIPPLED);
  in.attacker_handicap = read(IDC_BO_ATT_HANDICAP);
  in.defender_handicap = read(IDC_BO_DEF_HANDICAP);
  in.neutral = dialog_button_checked(m_window, IDC_BO_NEUTRAL);
  // With the box clear, 100 leaves the odds unchanged and the field's content does not matter.
  in.neutral_handicap = in.neutral ? read(IDC_BO_NEUTRAL_HANDICAP) : 100;
  in.dug_in = def->can_dig_in && dialog_button_checked(m_window, IDC_BO_DUG_IN);
  const bool landed = def->can_land && !def->land_terrain.empty() && dialog_button_checked(m_window, IDC_BO_LANDED);
  const int level = selected_data(IDC_BO_LEVEL, 3);
  in.readiness_difference = selected_data(IDC_BO_ATT_READINESS, 3) - selected_data(IDC_BO_DEF_READINESS, 3);
  // The move entry is tried first; if its letter is not the chosen one, the range entry is taken.
  UnitAttack entry = m_units->find_move_attack(a, d);
  if (entry.attack_type != l) entry = m_units->find_range_attack(a, d);
  // For other letters, 'Z' among them, base stays empty and compute_odds answers with
  // ImpossibleProbability.
  if (std::strchr("BCDKckl", l) || std::strchr("XYL", l)) {
    in.base = entry.probability;
    // A detonating attacker gets neither terrain bonus nor landed factor. The sum is made in 64
    // bits, so two large values cannot overflow; compute_odds clamps it.
    in.terrain = att->can_detonate ? 0
                                   : int64_t{odds_terrain_bonus(entry, *def, static_cast<uint16_t>(terrain), landed, level)} +
                                         (landed ? int64_t{def->land_combat_factor} : 0);
  }
  // With base 60, terrain -10, handicaps of 100 and equal readiness, both sides get 50. A dug-in
  // defender lowers the attacker's share to 50 / 2 + 1 = 26, and 2600 / 76 gives 34%.
  const OddsResult result = compute_odds(in);
  set_dialog_item_text(m_window, IDC_BO_ODDS, odds_text(result));
  if (!show_results || result.status != OddsStatus::Ok) return;
  BattleRecord record;
  // Halved and rounded down, so a strength of 5 becomes 2. It cannot reach 0, because in.crippled
  // requires a strength above 1.
  record.attacker_hits = in.crippled ? att->max_strength / 2 : att->max_strength;
  record.defender_hits = def->max_strength;
  record.attacker_damage = att->damage;
  record.defender_damage = def->damage;
  if (range_letter(l)) {
    // A range attacker has a single hit to lose, so the first strike lost to a defender that deals
    // damage ends the battle.
    record.attacker_hits = 1;
    record.attacker_damage = att->fire_damage;
  }
  record.odds = result.odds;
  simulate_battles(record);
  m_report = battle_report(record);
  // The report is a member, so its address stays valid while the dialog is open. The simulation
  // starts from a fixed seed, so equal inputs give the same report.
  show_modal_dialog(IDD_BATTLE_RESULTS, g_main_window, battle_results_proc, reinterpret_cast<LParam>(&m_report));
}

LResult BattleOddsCalculator::dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  switch (msg) {
    case WM_INITDIALOG: init_dialog(d); return 1;
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      const unsigned code = high_word(wp);
      switch (id) {
        case IDC_BO_CALC:
        case IDOK: calculate(true); return 1;
        case IDC_BO_DONE:
        case IDCANCEL: hide(); return 1;
        case IDC_BO_ATT_HANDICAP:
        case IDC_BO_DEF_HANDICAP:
        case IDC_BO_NEUTRAL_HANDICAP:
          // Recalculates while the user types, so a half-entered handicap must be expected;
          // compute_odds turns 0 into "Not computable".
          if (code == EN_CHANGE) calculate(false);
          return 1;
        case IDC_BO_ATTACKER:
        case IDC_BO_DEFENDER:
          if (code == CBN_SELCHANGE) refresh_attack_types();
          return 1;
        case IDC_BO_LETTER:
          if (code == CBN_SELCHANGE) {
            // A range and a move attack have separate terrain bonuses, so the terrain list has to
            // follow the letter before the odds are computed.
            refresh_terrains();
            calculate(false);
          }
          return 1;
        case IDC_BO_CRIPPLED:
        case IDC_BO_DUG_IN:
        case IDC_BO_NEUTRAL:
        case IDC_BO_LANDED:
          if (code == BN_CLICKED) calculate(false);
          return 1;
        case IDC_BO_TERRAIN:
        case IDC_BO_LEVEL:
        case IDC_BO_DEF_READINESS:
        case IDC_BO_ATT_READINESS:
          if (code == CBN_SELCHANGE) calculate(false);
          return 1;
      }
      return 0;
    }
    // Closing hides the window and does not destroy it, like Done and Cancel.
    case WM_CLOSE: hide(); return 1;
    case WM_MOUSEMOVE: set_focus(d); return 0;
    case WM_DESTROY:
      unregister_modeless_dialog(d);
      // Forgets the window when it is destroyed from outside, so that show creates a new one. The
      // comparison spares the window of another calculator.
      if (m_window == d) m_window = nullptr;
      return 0;
  }
  return 0;
}
