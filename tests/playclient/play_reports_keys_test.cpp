// The play client's reports, modes and keys in a real game against the
// computer: the group report that the group box opens and the questions its
// commands ask over it, processing letting go of a map pick, the range line
// of a route, the fast keys' step, the small report windows taking the keys
// typed over them, and the map's tips and the shown unit's sound.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Source/order_lookups.h"
#include "platform/gui/controls.h"
#include "platform/gui/keyboard.h"
#include "platform/gui/menu.h"
#include "platform/gui/sound.h"
#include "playclient/production_report.h"
#include "playclient/report_commands.h"
#include "playclient/report_dialogs.h"
#include "playclient/status_report.h"
#include "playclient/summaries.h"
#include "playclient/unit_report_window.h"
#include "playclient/unit_type_info.h"
#include "shell/dialog_toolkit.h"
#include "shell/map_view.h"
#include "shell/sound.h"
#include "shell/unit_texts.h"
#include "tests/playclient/dialog_answers.h"
#include "tests/playclient/play_game_fixture.h"

namespace {

using namespace pgtest;
using pctest::DialogAnswers;

unsigned fkey(int n) { return plat::VK_F1 + static_cast<unsigned>(n - 1); }

// A key on the map, as after a click on it.
void press(unsigned vk, unsigned modifiers = 0) {
  plat::set_focus(g_main_window);
  if (modifiers & plat::MOD_SHIFT) plat::simulate_key_down(g_main_window, plat::VK_SHIFT, plat::MOD_SHIFT);
  plat::simulate_key(g_main_window, vk, modifiers);
  plat::pump_pending();  // the key is handled while Shift is still down
  if (modifiers & plat::MOD_SHIFT) plat::simulate_key_up(g_main_window, plat::VK_SHIFT);
  plat::pump_pending();
}

// The status bar's newest line holding the text (it may wait behind a paused message).
std::string status_line_with(const std::string& text) {
  std::string line;
  pump_until([&] {
    for (auto it = g_status_history.rbegin(); it != g_status_history.rend(); ++it)
      if (it->find(text) != std::string::npos) {
        line = *it;
        return true;
      }
    return false;
  }, 5000);
  return line;
}

// A key typed wherever the keyboard is.
void type_key(unsigned vk) {
  plat::Hwnd at = plat::focus_window();
  plat::simulate_key(at ? at : g_main_window, vk);
  plat::pump_pending();
}

bool inside(plat::Hwnd w, plat::Hwnd top) {
  for (; w; w = plat::parent_window(w))
    if (w == top) return true;
  return false;
}

// The unit ids of the report's rows, in row order.
std::vector<int32_t> row_units(plat::Hwnd report) {
  std::vector<int32_t> ids;
  plat::Hwnd list = plat::dialog_item(report, IDC_REPORT_LIST);
  for (int i = 0; i < plat::list_view_count(list); ++i)
    ids.push_back(reinterpret_cast<const GameUnit*>(plat::list_view_item_data(list, i))->m_unit_id);
  return ids;
}

void select_rows(plat::Hwnd report, const std::vector<int32_t>& units) {
  plat::Hwnd list = plat::dialog_item(report, IDC_REPORT_LIST);
  const std::vector<int32_t> rows = row_units(report);
  for (size_t i = 0; i < rows.size(); ++i)
    plat::list_view_set_selected(list, static_cast<int>(i),
                                 std::find(units.begin(), units.end(), rows[i]) != units.end());
}

class PlayReportsKeysTest : public PlayGameTest {
 protected:
  // The keys of a player who binds the modes and the fast keys.
  void bind_keys() {
    std::ofstream keys(m_saves.file("keys.txt"), std::ios::binary);
    keys << "[**][GAME_CLIENT]\r\n[MV_E][RIGHT]\r\n[MV_W][LEFT]\r\n[MV_S][DOWN]\r\n[MV_E_A][RIGHT][S]\r\n"
            "[MV_W_A][LEFT][S]\r\n[ACT_WAIT][W]\r\n[ACT_RNG_FIRE][F]\r\n[ACT_MOVE_TO][F2]\r\n[ACT_GROUP_BOX][F6]\r\n"
            "[ACT_SURVEY][F7]\r\n[ACT_BREAK][F12]\r\n[**][DONE]\r\n";
    keys.close();
    set_string_property(PROP_KEY_FILE, m_saves.file("keys.txt").c_str());
  }

  // The one question the command asks, answered; its text and the window it was shown over.
  struct Question {
    std::string text;
    plat::Hwnd owner = nullptr;
  };
  Question ask(const std::function<void()>& act, int answer, unsigned popup_item = 0) {
    Question q;
    bool chosen = popup_item == 0, answered = false;
    DialogAnswers answers([&]() -> plat::Hwnd {
      if (!chosen && plat::choose_popup_item(popup_item)) chosen = true;
      if (!answered && !plat::shown_message_box_text().empty()) {
        q.text = plat::shown_message_box_text();
        q.owner = plat::shown_message_box_owner();
        answered = plat::answer_message_box(answer);
      }
      return nullptr;
    });
    act();
    EXPECT_TRUE(pump_until([&] { return chosen && answered; }, 5000)) << "no question came";
    plat::pump_pending();
    return q;
  }

  void right_click_report(plat::Hwnd report) {
    plat::simulate_click(plat::dialog_item(report, IDC_REPORT_LIST), {20, 30}, plat::MouseButton::Right);
  }

  // Which way from the square the map has room for `steps` squares.
  unsigned roomy_side(GamePlayClient& c, MapLoc square, int steps) {
    return static_cast<int>(square.x) + steps < c.m_width ? plat::VK_RIGHT : plat::VK_LEFT;
  }
};

TEST_F(PlayReportsKeysTest, TheGroupBoxOpensTheGroupReportWhoseCommandsActAndAskOverIt) {
  bind_keys();
  GameWindowPanels* window = nullptr;
  GameUnit* capital = nullptr;
  ASSERT_NO_FATAL_FAILURE(start_with_window(window, capital));
  GamePlayClient* c = client();
  const int32_t capital_id = capital->m_unit_id;
  const std::vector<int32_t> cargo(capital->m_cargo.begin(), capital->m_cargo.end());
  ASSERT_GE(cargo.size(), 2u);

  // The box drawn by keys round the capital's square and closed again.
  c->place_cursor(capital->m_loc, true);
  press(fkey(6));
  ASSERT_TRUE(c->group_select_mode());
  press(plat::VK_DOWN);
  press(fkey(6));
  ASSERT_FALSE(c->group_select_mode());
  UnitGroupingWindow* report = group_report();
  ASSERT_NE(report, nullptr);
  plat::Hwnd d = report->window();
  ASSERT_TRUE(d && plat::is_visible(d));
  EXPECT_EQ(plat::window_text(d), "Unit Grouping");
  const std::vector<int32_t> rows = row_units(d);
  for (int32_t id : {capital_id, cargo[0], cargo[1]})
    EXPECT_NE(std::find(rows.begin(), rows.end(), id), rows.end()) << id;
  plat::pump_pending();
  EXPECT_TRUE(plat::save_window_png(d, screenshot("play_group_report.png")));

  // Sleep from its menu for the two units in the capital.
  select_rows(d, cargo);
  bool chosen = false;
  {
    DialogAnswers picker([&]() -> plat::Hwnd {
      if (!chosen && plat::choose_popup_item(2455)) chosen = true;
      return nullptr;
    });
    right_click_report(d);
    ASSERT_TRUE(pump_until([&] { return chosen; }, 3000));
  }
  ASSERT_TRUE(pump_until([&] {
    for (int32_t id : cargo) {
      const GameUnit* u = c->find_unit(id);
      if (!u || u->m_orders.empty() || u->m_orders.front()->m_kind != ORDER_SLEEP) return false;
    }
    return true;
  }, 5000)) << "the group report's Sleep never reached the engine";

  // Focus on Unit shows the first of them; its Disband button asks over the report.
  select_rows(d, {cargo[0]});
  chosen = false;
  {
    DialogAnswers picker([&]() -> plat::Hwnd {
      if (!chosen && plat::choose_popup_item(2449)) chosen = true;
      return nullptr;
    });
    right_click_report(d);
    ASSERT_TRUE(pump_until([&] { return chosen && window->info_unit() && window->info_unit()->m_unit_id == cargo[0]; },
                           3000));
  }
  choose_tab(*window, INFO_TAB_ACTION);
  plat::Hwnd disband = plat::dialog_item(window->docked(), 2031);
  ASSERT_NE(disband, nullptr);
  Question q = ask([&] { plat::simulate_click(disband); }, plat::IDNO);
  EXPECT_EQ(q.text.rfind("Want to disband ", 0), 0u) << q.text;
  EXPECT_EQ(q.owner, d);
  // With the report minimised the main window asks.
  plat::show_window(d, plat::SW_MINIMIZE);
  plat::pump_pending();
  q = ask([&] { plat::simulate_click(disband); }, plat::IDNO);
  EXPECT_EQ(q.owner, g_main_window);
  plat::show_window(d, plat::SW_RESTORE);
  plat::pump_pending();
  ASSERT_NE(c->find_unit(cargo[0]), nullptr);

  // Disband of both from the report: one question over it; No keeps them, Yes disbands them.
  select_rows(d, cargo);
  q = ask([&] { right_click_report(d); }, plat::IDNO, 2456);
  EXPECT_EQ(q.text, "Disband all selected units in report?");
  EXPECT_EQ(q.owner, d);
  ASSERT_NE(c->find_unit(cargo[1]), nullptr);
  select_rows(d, cargo);
  ask([&] { right_click_report(d); }, plat::IDYES, 2456);
  EXPECT_TRUE(pump_until([&] { return !c->find_unit(cargo[0]) && !c->find_unit(cargo[1]); }, 5000));
  EXPECT_TRUE(row_units(d) == std::vector<int32_t>{capital_id}) << row_units(d).size();

  // Closed, the report comes back with the next box.
  plat::simulate_click(plat::dialog_item(d, IDC_REPORT_CLOSE));
  plat::pump_pending();
  ASSERT_FALSE(report->window() && plat::is_visible(report->window()));
  c->place_cursor(capital->m_loc, true);
  press(fkey(6));
  press(fkey(6));
  ASSERT_TRUE(report->window() && plat::is_visible(report->window()));
  EXPECT_TRUE(row_units(report->window()) == std::vector<int32_t>{capital_id});
  c->set_panels(std::make_unique<InfoPanels>());
}

TEST_F(PlayReportsKeysTest, ProcessingLetsGoOfAPickAndRoutesShowTheUnitAndStepByTheKeyStepValue) {
  bind_keys();
  set_int_property(PROP_KEY_STEP_FACTOR, 3);  // the seat's preferences carry it into the game
  GameWindowPanels* window = nullptr;
  GameUnit* capital = nullptr;
  ASSERT_NO_FATAL_FAILURE(start_with_window(window, capital));
  GamePlayClient* c = client();
  ASSERT_EQ(get_int_property(PROP_KEY_STEP_FACTOR), 3);

  // The capital's Production tab counts what is made, its standing order counted once.
  plat::simulate_double_click(g_main_window, centre_of(capital->m_loc));
  ASSERT_TRUE(pump_until([&] { return window->info_unit() == capital && window->expanded(); }, 3000));
  ASSERT_EQ(window->current_tab(), INFO_TAB_PROD);
  const int made = current_production_type_index(capital, window->prod_types());
  ASSERT_GE(made, 0) << "the capital makes nothing";
  const int row = made - window->prod_first();
  ASSERT_TRUE(row >= 0 && row < 8);
  const BasicId made_type = window->prod_types()[static_cast<size_t>(made)];
  EXPECT_EQ(plat::window_text(plat::dialog_item(window->docked(), 1287 + row)), std::to_string(c->type_count(made_type)));

  // The capital's range fire waits for its target square; Wait instead, and
  // processing goes on to the next unit: the pick lets go.
  c->show_unit_info(capital, 80);
  plat::simulate_mouse_move(g_main_window, centre_of(capital->m_loc));  // the pointer back over the map
  press('F');
  ASSERT_EQ(c->pick_mode(), 3);
  press('W');
  ASSERT_TRUE(pump_until([&] { return !c->busy() && !c->turn_locked() && !c->processing_pending(); }, 5000));
  EXPECT_EQ(c->pick_mode(), 0);

  // Manual move to from the capital: the range line starts with the unit's own line.
  c->show_unit_info(capital, 80);
  c->place_cursor(capital->m_loc, true);
  c->show_unit_info(capital, 80);
  press(fkey(2));
  ASSERT_TRUE(c->manual_move_mode());
  const unsigned side = roomy_side(*c, capital->m_loc, 4);
  const int dx = side == plat::VK_RIGHT ? 1 : -1;
  press(side);
  const MapLoc end = c->route_end();
  EXPECT_EQ(static_cast<int>(end.x), capital->m_loc.x + dx);
  const std::string unit_line = describe_unit(*capital, *c, c->at_range_limit(*capital)) + "   ";
  char range[120];
  std::snprintf(range, sizeof range, "Range is 1 for [%d,%d] to [%d,%d] (Total Distance 1)", capital->m_loc.x,
                capital->m_loc.y, end.x, end.y);
  const std::string line = status_line_with(range);
  EXPECT_EQ(line, unit_line + range);
  // The fast key steps by the Key Step Value.
  press(side, plat::MOD_SHIFT);
  EXPECT_EQ(static_cast<int>(c->route_end().x), capital->m_loc.x + 4 * dx);
  EXPECT_EQ(capital->m_loc, c->find_unit(capital->m_unit_id)->m_loc);
  press(fkey(12));
  ASSERT_FALSE(c->manual_move_mode());

  // The survey square the same; the group box corner only one square.
  c->place_cursor(capital->m_loc, true);
  press(fkey(7));
  ASSERT_TRUE(c->survey_mode());
  press(side, plat::MOD_SHIFT);
  EXPECT_EQ(static_cast<int>(c->survey_square().x), capital->m_loc.x + 3 * dx);
  press(fkey(7));
  ASSERT_FALSE(c->survey_mode());
  press(fkey(6));
  ASSERT_TRUE(c->group_select_mode());
  press(side, plat::MOD_SHIFT);
  EXPECT_EQ(static_cast<int>(c->group_corner().x), capital->m_loc.x + dx);
  press(fkey(12));
  c->set_panels(std::make_unique<InfoPanels>());
}

TEST_F(PlayReportsKeysTest, TheReportWindowsTakeTheKeysTypedWithThePointerOverThem) {
  bind_keys();
  GameWindowPanels* window = nullptr;
  GameUnit* capital = nullptr;
  ASSERT_NO_FATAL_FAILURE(start_with_window(window, capital));
  GamePlayClient* c = client();
  c->show_unit_info(capital, 80);
  // The group box is open, so an arrow key reaching the map moves its corner.
  c->place_cursor(capital->m_loc, true);
  press(fkey(6));
  ASSERT_TRUE(c->group_select_mode());
  const MapLoc corner = c->group_corner();

  struct Report {
    const char* name;
    int command;
    std::function<plat::Hwnd()> window;
  };
  const std::vector<Report> reports = {
      {"Status Report", 2217, [] { return status_report_window(); }},
      {"Unit Information", 2902, [] { return unit_type_info_window(); }},
      {"Order Points", 2555, [] { return order_points_window(); }},
      {"Game Summary", 2436, [] { return show_game_summary(); }},
      {"Teams and Scoring", 197, [c] { return fill_teams_and_scores(*c, true); }},
      {"Proposed Treaties", 194, [] { return proposals_window(); }},
      {"Pending Gifts", 195, [] { return gifts_window(); }},
      {"Production Report", 2311, [] { return ProductionReport::window(); }},
  };
  for (const Report& r : reports) {
    SCOPED_TRACE(r.name);
    plat::post_message(g_main_window, plat::WM_COMMAND, static_cast<plat::WParam>(r.command), 0);
    plat::pump_pending();
    plat::Hwnd w = r.window();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(plat::is_visible(w));
    plat::set_focus(g_main_window);
    plat::pump_pending();
    ASSERT_EQ(plat::focus_window(), g_main_window);
    plat::simulate_mouse_move(w, {2, 2});
    plat::pump_pending();
    EXPECT_TRUE(inside(plat::focus_window(), w));
    type_key(plat::VK_RIGHT);
    type_key(plat::VK_DOWN);
    EXPECT_EQ(c->group_corner(), corner);
    EXPECT_TRUE(c->group_select_mode());
    plat::show_window(w, plat::SW_HIDE);
    plat::pump_pending();
  }
  // Over the map the keys are the map's again.
  plat::simulate_mouse_move(g_main_window, centre_of(capital->m_loc));
  plat::pump_pending();
  ASSERT_EQ(plat::focus_window(), g_main_window);
  type_key(plat::VK_DOWN);
  EXPECT_NE(c->group_corner(), corner);
  press(fkey(12));
  c->set_panels(std::make_unique<InfoPanels>());
}

TEST_F(PlayReportsKeysTest, TheMapTipWaitsForTheMenuTellsTheUnitAndTheSurveyTipAndSoundFollowTheWindow) {
  bind_keys();
  set_int_property(PROP_TT_SHOW_TIME, 100);
  set_int_property(PROP_TT_HIDE_TIME, 60000);
  auto recording = std::make_unique<plat::RecordingSoundBackend>();
  std::unique_ptr<plat::SoundBackend> old_sound = plat::set_sound_backend(std::move(recording));
  GameWindowPanels* window = nullptr;
  GameUnit* capital = nullptr;
  ASSERT_NO_FATAL_FAILURE(start_with_window(window, capital));
  GamePlayClient* c = client();

  // Map tips switched on from the menu when the player's preferences have them off.
  if (!(plat::menu_item_state(c->menu(), 2148) & plat::MF_CHECKED)) plat::trigger_menu_item(c->menu(), 2148);
  plat::pump_pending();
  ASSERT_TRUE(plat::menu_item_state(c->menu(), 2148) & plat::MF_CHECKED);

  // The pointer comes to the shown capital and the right button opens its menu
  // at once: no tip comes over the menu however long it stays open.
  c->show_unit_info(capital, 80);
  const plat::Point at = centre_of(capital->m_loc);
  plat::simulate_mouse_move(g_main_window, {at.x - 1, at.y});
  plat::simulate_mouse_move(g_main_window, at);
  bool opened = false, tip_over_menu = false;
  const auto opened_at = std::chrono::steady_clock::now();
  {
    DialogAnswers menu([&]() -> plat::Hwnd {
      if (!plat::running_popup_menu()) return nullptr;
      opened = true;
      if (c->map_tip() && plat::tooltip_shown(c->map_tip())) tip_over_menu = true;
      if (std::chrono::steady_clock::now() - opened_at > std::chrono::milliseconds(400) &&
          !plat::choose_popup_item(140))  // Center On Location
        ADD_FAILURE() << "the menu has no Center On Location", plat::choose_popup_item(5000);
      return nullptr;
    });
    plat::simulate_click(g_main_window, at, plat::MouseButton::Right);
    ASSERT_TRUE(pump_until([&] { return opened && !plat::running_popup_menu(); }, 5000));
  }
  EXPECT_FALSE(tip_over_menu);
  // Coming back to the square afterwards, the tip tells the own unit as its tip text does.
  MapViewInfo info;
  c->describe_map(info);
  const plat::Point now_at = centre_of(capital->m_loc);  // the menu's choice centred the map there
  plat::simulate_mouse_move(g_main_window, {now_at.x + info.square_size, now_at.y});
  plat::simulate_mouse_move(g_main_window, now_at);
  const GameUnit* top = c->top_unit_at(capital->m_loc);
  ASSERT_NE(top, nullptr);
  ASSERT_TRUE(pump_until([&] { return c->map_tip() && plat::tooltip_shown(c->map_tip()); }, 3000));
  const std::string tip = plat::tooltip_shown_text(c->map_tip());
  const std::string expected = "\r\n" + unit_tip_text(*top, *c) + "\r\n-";
  EXPECT_NE(tip.find(expected), std::string::npos) << tip;

  // The survey tip stays beside its square when the window moves.
  c->place_cursor(capital->m_loc, true);
  press(fkey(7));
  ASSERT_TRUE(c->survey_mode());
  const plat::Point before = plat::tooltip_shown_position(c->survey_tip());
  const plat::Rect frame = plat::window_rect(g_main_window);
  plat::move_window(g_main_window, frame.left + 40, frame.top + 30, frame.width(), frame.height());
  ASSERT_TRUE(pump_until([&] { return plat::window_rect(g_main_window).left == frame.left + 40; }, 3000));
  plat::pump_pending();
  const plat::Point after = plat::tooltip_shown_position(c->survey_tip());
  EXPECT_EQ(after.x - before.x, 40);
  EXPECT_EQ(after.y - before.y, 30);
  press(fkey(7));

  // The shown unit's sound stops with the window on the task bar and comes back with it.
  UnitType* type = c->m_unit_db->find_type(capital->m_type);
  ASSERT_NE(type, nullptr);
  replace_string(type->move_sound, "QRVLSTK_IN_M");
  load_unit_sounds(*c->m_unit_db);
  g_sound_mask = -1;  // the player has every kind of sound on
  c->show_unit_info(capital, 80);
  ASSERT_GE(g_current_sound, FIRST_UNIT_SOUND_ID);
  const int sound = g_current_sound;
  plat::show_window(g_main_window, plat::SW_MINIMIZE);
  ASSERT_TRUE(pump_until([] { return g_current_sound == 0; }, 3000));
  plat::show_window(g_main_window, plat::SW_RESTORE);
  EXPECT_TRUE(pump_until([&] { return g_current_sound == sound; }, 3000));
  c->set_panels(std::make_unique<InfoPanels>());
  plat::set_sound_backend(std::move(old_sound));
}

}  // namespace
