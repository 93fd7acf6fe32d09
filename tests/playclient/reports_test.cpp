// The report windows of the play client: the status report's figures and
// window, the production report's lines and the scores and teams.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Source/player_events.h"
#include "Source/player_stats.h"
#include "playclient/end_of_game.h"
#include "playclient/order_points.h"
#include "playclient/production_report.h"
#include "playclient/report_commands.h"
#include "playclient/report_dialogs.h"
#include "playclient/unit_report_window.h"
#include "playclient/unit_type_info.h"
#include "playclient/status_report.h"
#include "playclient/summaries.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/synthetic_input.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "tests/playclient/client_fixture.h"
#include "tests/playclient/dialog_driver.h"
#include "tests/support/dialog_checks.h"

namespace {

using namespace pctest;

// Exercises the play client's report windows against game state set by hand. A test builds a
// client with make_client, adds units or fills its scores, teams and statistics directly, then
// calls the function that computes or opens a report and reads the controls back by id. Menu
// commands go as messages to g_main_window, and clicks are simulated on the dialog's own controls.
// Several windows are hidden rather than destroyed, so their handles stay usable across steps. The
// statistics must be in place before a status report is asked for, since it does not open without
// them.
class Reports : public ClientFixture {
 protected:
  // The windows are reached through free functions rather than through the fixture, so one left
  // open could still be found by the next test. They are closed before the base class takes its
  // own state down.
  void TearDown() override {
    close_report_windows();
    ClientFixture::TearDown();
  }
  void menu(int id) { plat::send_message(g_main_window, plat::WM_COMMAND, static_cast<plat::WParam>(id), 0); }
  // Returns the two-character id of the first type in table order that passes the test, skipping
  // null entries, or an empty string when none passes. The parameter is a plain function pointer,
  // so a lambda given here cannot capture anything.
  std::string type_of(bool (*pick)(const UnitType&)) const {
    for (const UnitType* t : m_units.types)
      if (t && pick(*t)) return {static_cast<char>(t->basic_id.FirstChar()), static_cast<char>(t->basic_id.SecondChar())};
    return "";
  }
  std::string city() const {
    return type_of([](const UnitType& t) { return t.is_city_type && t.is_producer; });
  }
  // Leaving out city types guarantees that this never returns the same id as city(), which keeps
  // the counts per type in the tests below apart.
  std::string fighter() const {
    return type_of([](const UnitType& t) { return !t.is_city_type && t.has_move_attack(0); });
  }
  // ADD_FAILURE does not stop the test, so one run reports all faults of a window. The failures
  // carry this helper's line, so only the message tells which control is meant.
  static void expect_clean_layout(plat::Hwnd d) {
    for (const std::string& f : dialogchecks::layout_faults(d)) ADD_FAILURE() << f;
    for (const std::string& f : dialogchecks::clipped_texts(d)) ADD_FAILURE() << f;
  }
};

TEST(StatusFormulas, EfficienciesAreCappedAndTheDrainCountsAsAtLeastOneHundred) {
  // With the second value raised to at least 100, the rows fit 1,000,000 / (first * second),
  // capped at 999. So 100 and 200 give 50, 50 and 100 give 200, 5 and 100 would give 2000 but stop
  // at 999, and a second value of 80 or 0 counts as 100.
  const struct {
    int p, d, expected;
  } prod[] = {{100, 80, 100}, {100, 200, 50}, {50, 100, 200}, {5, 100, 999}, {100, 0, 100}};
  for (const auto& k : prod) EXPECT_EQ(production_efficiency_percent(k.p, k.d), k.expected) << k.p << " " << k.d;
  // These fit 10,000 / factor with the same cap: 5 would give 2000 and is held at 999, while 200
  // gives 50.
  EXPECT_EQ(factor_efficiency_percent(5), 999);
  EXPECT_EQ(factor_efficiency_percent(100), 100);
  EXPECT_EQ(factor_efficiency_percent(200), 50);
}

TEST_F(Reports, TheStatusFiguresCountTheOwnUnitsAndTheChosenOpponentsLosses) {
  TestClient& c = make_client();
  c.m_stats = std::make_unique<PlayerStats>();
  const std::string town = city(), unit = fighter();
  ASSERT_FALSE(town.empty());
  ASSERT_FALSE(unit.empty());
  GameUnit* a = add_unit(town.c_str(), MapLoc(1, 1), 0);
  GameUnit* b = add_unit(town.c_str(), MapLoc(3, 1), 0);
  // An odd sum shows the rounding: 100 + 51 is 151, and half of that is cut down to 75, not
  // rounded to 76.
  a->m_prod_eff = 100;
  b->m_prod_eff = 51;
  // Both cities produce the same type and their orders differ only in the fourth argument, 4 here
  // and 3 below. The type's soonest figure must be the smaller one, 3. Setting m_cur_order to 0
  // makes the order just added the current one.
  a->m_orders.push_back(std::make_unique<ProductionOrder>(ORDER_PRODUCING, BasicId(unit.c_str()), 2, 4, 1, 1));
  a->m_cur_order = 0;
  b->m_orders.push_back(std::make_unique<ProductionOrder>(ORDER_PRODUCING, BasicId(unit.c_str()), 2, 3, 1, 1));
  b->m_cur_order = 0;
  add_unit(unit.c_str(), MapLoc(2, 2), 1);
  add_unit(town.c_str(), MapLoc(8, 8), 0, {}, 1);  // a sighted city of player 2
  c.m_scores[0] = 17;
  c.m_players[0].m_prod_handicap = 100;
  c.m_players[0].m_combat_handicap = 5;
  const BasicId u(unit.c_str());
  // Two kills and two losses of one type are booked in four different ways. The combined view must
  // add up both pairs, the neutral view finds just the kill booked under -1, and the view of the
  // own seat 0 finds one loss and no kill.
  c.m_stats->count_destroyed(u, 1);
  c.m_stats->count_destroyed(u, -1);
  c.m_stats->count_lost_to(1, u);
  c.m_stats->count_lost_reason6(u);

  const StatusFigures f = compute_status_figures(c, VIEW_COMBINED);
  // The two own cities make controlled 2, and with the fighter total_units 3. The sighted city of
  // the other player raises known to 3 but enters neither of the own totals.
  EXPECT_EQ(f.controlled, 2);
  EXPECT_EQ(f.known, 3);
  EXPECT_EQ(f.total_units, 3);
  EXPECT_EQ(f.total_efficiency, 151);
  EXPECT_EQ(f.average_efficiency, 75);
  // The combat handicap of 5 set above runs into the same cap as factor_efficiency_percent(5).
  EXPECT_EQ(f.combat, 999);
  EXPECT_EQ(f.score, 17);
  // There is one row for each entry of the unit table, whether or not anything was counted for it.
  // The window relies on this when it scrolls by type index.
  ASSERT_EQ(f.rows.size(), m_units.types.size());
  // Looks a row up by type, so the checks do not depend on table order. A type that is missing
  // yields a default row.
  const auto row = [&](const StatusFigures& s) {
    for (const StatusRow& r : s.rows)
      if (r.type == u) return r;
    return StatusRow{};
  };
  EXPECT_EQ(row(f).soonest, 3);
  EXPECT_EQ(row(f).killed, 2);
  EXPECT_EQ(row(f).lost, 2);
  const StatusFigures neutral = compute_status_figures(c, VIEW_NEUTRAL);
  EXPECT_EQ(row(neutral).killed, 1);
  EXPECT_EQ(row(neutral).lost, 0);
  // The chosen opponent changes the killed and lost columns, while the city count and the soonest
  // completion describe the own side and stay the same.
  EXPECT_EQ(neutral.controlled, f.controlled);
  EXPECT_EQ(row(neutral).soonest, 3);
  const StatusFigures self = compute_status_figures(c, 0);
  EXPECT_EQ(row(self).killed, 0);
  EXPECT_EQ(row(self).lost, 1);
}

TEST_F(Reports, TheStatusReportWindowShowsTheFiguresAndFollowsTheViewChoice) {
  TestClient& c = make_client();
  show_status_report(c, c);
  EXPECT_EQ(status_report_window(), nullptr);  // no statistics, no report
  c.m_stats = std::make_unique<PlayerStats>();
  const BasicId u(fighter().c_str());
  c.m_stats->count_destroyed(u, -1);
  add_unit(city().c_str(), MapLoc(1, 1), 0);
  show_status_report(c, c);
  plat::Hwnd d = status_report_window();
  ASSERT_NE(d, nullptr);
  plat::pump_pending();
  EXPECT_EQ(plat::window_text(d), "Status Report");
  EXPECT_EQ(plat::dialog_item_text(d, IDC_STATUS_CONTROLLED), "1");
  EXPECT_EQ(plat::dialog_item_text(d, IDC_STATUS_PROD), "100%");
  plat::Hwnd combo = plat::dialog_item(d, IDC_STATUS_AGAINST);
  // Entry 0 is the combined view, entry 1 the neutral one, as the selection further down shows,
  // and the players follow from entry 2.
  ASSERT_EQ(plat::combo_count(combo), 4);
  EXPECT_EQ(plat::combo_text(combo, 0), "Combined Stats");
  EXPECT_EQ(plat::combo_text(combo, 2), "Player 1");
  expect_clean_layout(d);
  EXPECT_TRUE(plat::save_window_png(d, screenshot_path("status_report_234.png")));

  // More types than rows: the bar scrolls the table.
  const int n = static_cast<int>(m_units.types.size());
  // This has to be fatal: with no more types than rows, the index STATUS_ROWS used below would lie
  // outside the table.
  ASSERT_GT(n, STATUS_ROWS);
  EXPECT_TRUE(plat::is_visible(plat::dialog_item(d, IDC_STATUS_SCROLL)));
  // A page is exactly STATUS_ROWS types, so after one page down the first visible row shows the
  // type with that index.
  plat::send_message(d, plat::WM_VSCROLL, plat::make_wparam(plat::SB_PAGEDOWN, 0), 0);
  EXPECT_EQ(plat::dialog_item_text(d, IDC_STATUS_ROW_NAME), m_units.types[STATUS_ROWS]->long_name);

  plat::combo_set_cur_sel(combo, 1);
  // By the Windows convention that these messages follow, setting a combo selection from code
  // sends no CBN_SELCHANGE. The test therefore sends the notification that a user's choice would
  // cause.
  plat::send_message(d, plat::WM_COMMAND, plat::make_wparam(IDC_STATUS_AGAINST, plat::CBN_SELCHANGE),
                     reinterpret_cast<plat::LParam>(combo));
  const StatusFigures f = compute_status_figures(c, VIEW_NEUTRAL);
  // The table is still scrolled by one page, and changing the view must not move it back: row r
  // shows type STATUS_ROWS + r. The controls of a column have consecutive ids, so adding r reaches
  // each row.
  for (int r = 0; r < STATUS_ROWS; ++r)
    EXPECT_EQ(plat::dialog_item_text(d, IDC_STATUS_ROW_KILLED + r), std::to_string(f.rows[static_cast<size_t>(STATUS_ROWS + r)].killed));
  plat::simulate_click(plat::dialog_item(d, IDC_STATUS_OK));
  plat::pump_pending();
  EXPECT_EQ(status_report_window(), nullptr);
}

TEST_F(Reports, TheProductionReportListsTheNewestFirstAndSkipsUnitsItCannotFind) {
  TestClient& c = make_client();
  const std::string town = city(), unit = fighter();
  GameUnit* p1 = add_unit(town.c_str(), MapLoc(2, 3), 0);
  GameUnit* p2 = add_unit(town.c_str(), MapLoc(5, 6), 0);
  GameUnit* a = add_unit(unit.c_str(), MapLoc(2, 3), 0);
  GameUnit* b = add_unit(unit.c_str(), MapLoc(2, 3), 0);
  GameUnit* cc = add_unit(unit.c_str(), MapLoc(5, 6), 0);
  p1->m_name = "Avon";
  p2->m_name = "Brill";
  a->m_name = "A";
  b->m_name = "B";
  cc->m_name = "C";
  // The report keeps its lines in static state, so these two checks also show that no lines are
  // left from an earlier test. Without a selection the unit id is -1.
  EXPECT_EQ(ProductionReport::line_count(), 0);
  EXPECT_EQ(ProductionReport::selected_unit(), -1);
  // Each pair is a producer's id and the new unit's id; the first list is worded "produces" and
  // the second "constructs". No unit has the id 99999, so its pair is dropped and four pairs give
  // three lines.
  ProductionReport::fill(c, {{p1->m_unit_id, a->m_unit_id}, {p1->m_unit_id, b->m_unit_id}, {p1->m_unit_id, 99999}},
                         {{p2->m_unit_id, cc->m_unit_id}}, 7);
  ASSERT_EQ(ProductionReport::line_count(), 3);
  // The order is that of putting each new line on top while going through the produced list and
  // then the constructed one: A, B, C reads back as C, B, A.
  EXPECT_EQ(ProductionReport::line(0), "Brill constructs C  --- [5, 6]");
  EXPECT_EQ(ProductionReport::line(1), "Avon produces B  --- [2, 3]");
  EXPECT_EQ(ProductionReport::line(2), "Avon produces A  --- [2, 3]");
  plat::Hwnd d = ProductionReport::window();
  // Filling already creates the window and sets its title but leaves it hidden until show() is
  // called.
  EXPECT_FALSE(plat::is_visible(d));
  EXPECT_EQ(plat::window_text(d), "Production for Turn 7");
  plat::list_box_set_cur_sel(plat::dialog_item(d, IDC_PRODUCTION_LIST), 0);
  EXPECT_EQ(ProductionReport::selected_unit(), p2->m_unit_id);
  // "Focus on Unit" acts on the producer, not on the new unit.
  plat::send_message(g_main_window, plat::WM_COMMAND, 2315, 0);
  EXPECT_EQ(c.cursor_square(), p2->m_loc);
  ProductionReport::show(c);
  plat::pump_pending();
  EXPECT_TRUE(plat::is_visible(d));
  expect_clean_layout(d);
  EXPECT_TRUE(plat::save_window_png(d, screenshot_path("production_report_241.png")));
  plat::simulate_click(plat::dialog_item(d, IDC_PRODUCTION_CLOSE));
  plat::pump_pending();
  EXPECT_FALSE(plat::is_visible(d));
  EXPECT_EQ(ProductionReport::window(), d);  // hidden, not destroyed
}

TEST_F(Reports, ScoresListPlayersByScoreAndTeamsByCombinedScore) {
  TestClient& c = make_client(0, 3);  // three humans and a computer seat
  c.m_scores = {{0, 5}, {1, 9}, {2, 9}, {3, 6}};
  // Seat 3 has a score of 6 but no player entry after this, so it must drop out of the ranking.
  // Seats 1 and 2 tie at 9 and keep seat order.
  c.m_players.resize(3);
  EXPECT_EQ(players_by_score(c), (std::vector<int32_t>{1, 2, 0}));
  EXPECT_EQ(score_lines(c), (std::vector<std::string>{"[9] - Player 2", "[9] - Player 3", "[5] - Player 1"}));

  TestClient& t = c;
  PlayerEntry fourth;
  fourth.m_seat_type = SEAT_AI;
  fourth.m_name = "Player 4";
  t.m_players.push_back(fourth);
  t.m_scores = {{0, 1}, {1, 2}, {2, 4}, {3, 6}};
  t.m_teams = {{0, 1}, {2, 3}};
  // Teams are sorted by their sum, highest first: seats 2 and 3 make 4 + 6 = 10, seats 0 and 1
  // make 1 + 2 = 3. The last member of a team has no comma after it.
  EXPECT_EQ(teams_text(t),
            "Members: \r\n* Player 3,\r\n* Player 4\r\nCombined Score [10] \r\n........................\r\n\r\n"
            "Members: \r\n* Player 1,\r\n* Player 2\r\nCombined Score [3] \r\n........................\r\n\r\n");
  // A closed seat keeps its place and score and just loses its name. The scores sort as 6, 4, 2,
  // 1, so seat 1 with 2 points is at index 2.
  t.m_players[1].m_seat_type = SEAT_CLOSED;
  EXPECT_EQ(score_lines(t)[2], "[2] - Empty");

  plat::Hwnd d = fill_teams_and_scores(t, true);
  ASSERT_NE(d, nullptr);
  plat::pump_pending();
  EXPECT_EQ(plat::list_box_count(plat::dialog_item(d, IDC_SCORE_LIST)), 4);
  expect_clean_layout(d);
  EXPECT_TRUE(plat::save_window_png(d, screenshot_path("teams_and_scores_196.png")));
  // A null summary is a valid input here and shows a placeholder text.
  plat::Hwnd s = set_game_summary_text(nullptr, true);
  plat::pump_pending();
  EXPECT_EQ(plat::dialog_item_text(s, IDC_SUMMARY_TEXT), "No Summary");
  expect_clean_layout(s);
  EXPECT_TRUE(plat::save_window_png(s, screenshot_path("game_summary_248.png")));
}

TEST_F(Reports, TreatyProposalsAreAnsweredOnceAndGiftsRejectedWithoutACommand) {
  TestClient& c = make_client(0, 2);
  c.m_proposed_treaties = {{1, -1, 4}, {2, -1, 0}};
  refresh_proposed_treaties(c);
  plat::Hwnd d = proposals_window();
  ASSERT_NE(d, nullptr);
  plat::pump_pending();
  EXPECT_TRUE(plat::is_visible(d));
  plat::Hwnd list = plat::dialog_item(d, IDC_PROPOSAL_LIST);
  // A proposal nobody has answered yet is listed as rejecting. Seat 1 appears as "Player 2"
  // because the names count from one.
  EXPECT_EQ(plat::list_box_text(list, 0), "[Stack] with Player 2) - Rejecting");
  expect_clean_layout(d);
  EXPECT_TRUE(plat::save_window_png(d, screenshot_path("proposed_treaties_192.png")));
  plat::list_box_set_sel(list, 0, true);
  plat::simulate_click(plat::dialog_item(d, IDC_ACCEPT_SELECTED));
  // The same entry is selected and accepted a second time; as it is already accepting, the count
  // of sent commands must stay at 1.
  plat::list_box_set_sel(list, 0, true);
  plat::simulate_click(plat::dialog_item(d, IDC_ACCEPT_SELECTED));
  EXPECT_EQ(count_sent(CMD_ACCEPT_TREATY), 1);
  EXPECT_EQ(plat::list_box_text(list, 0), "[Stack] with Player 2) - Accepting");
  plat::simulate_click(plat::dialog_item(d, IDC_REJECT_ALL));
  EXPECT_EQ(count_sent(CMD_REFUSE_TREATY), 1);  // the second was rejecting already
  clear_proposed_treaties(c);
  refresh_proposed_treaties(c);
  // With no proposals left, a refresh hides the window but keeps it, so the list handle taken
  // earlier can still be read.
  EXPECT_FALSE(plat::is_visible(d));
  EXPECT_EQ(plat::list_box_text(list, 0), "No Pending Treaties");

  // The gift is a copy of the unit on the map, and the client owns that copy through the pending
  // list.
  c.m_pending_gifts.push_back(std::make_unique<GameUnit>(*add_unit("IN", MapLoc(3, 3), 3, {}, 1)));
  refresh_pending_gifts(c);
  plat::Hwnd g = gifts_window();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(plat::is_visible(g));
  plat::simulate_click(plat::dialog_item(g, IDC_ACCEPT_ALL));
  EXPECT_EQ(count_sent(CMD_ACCEPT_GIFTS), 1);
  // Rejecting sends nothing, so the count stays at the one command from accepting; it is a purely
  // local step that ends with an empty list and a hidden window.
  plat::simulate_click(plat::dialog_item(g, IDC_REJECT_ALL));
  EXPECT_EQ(count_sent(CMD_ACCEPT_GIFTS), 1);
  EXPECT_TRUE(c.m_pending_gifts.empty());
  EXPECT_FALSE(plat::is_visible(g));
}

TEST_F(Reports, TheMenuCommandsOpenTheReportWindows) {
  TestClient& c = make_client();
  // Command 2217 below needs the statistics, since the status report does not open without them.
  c.m_stats = std::make_unique<PlayerStats>();
  auto p = std::make_unique<OrderPoint>(7, 0, MapLoc(2, 5), "Depot");
  c.m_order_points.push_back(std::move(p));
  menu(2555);
  ASSERT_NE(order_points_window(), nullptr);
  plat::Hwnd list = plat::dialog_item(order_points_window(), IDC_ORDER_POINT_LIST);
  ASSERT_EQ(plat::list_box_count(list), 1);
  EXPECT_EQ(plat::list_box_text(list, 0), "[2, 5] Depot");
  plat::list_box_set_cur_sel(list, 0);
  // The answer stands in for the user's reply to the confirmation box. With No the removal must
  // not reach the server, with Yes it is sent once.
  c.box_answer = plat::IDNO;
  menu(2557);
  EXPECT_EQ(count_sent(CMD_REMOVE_ORDER_POINT), 0);
  c.box_answer = plat::IDYES;
  menu(2557);
  EXPECT_EQ(count_sent(CMD_REMOVE_ORDER_POINT), 1);
  menu(2119);
  ASSERT_NE(unit_report(), nullptr);
  EXPECT_EQ(unit_report()->kind(), REPORT_CONSTRUCTORS);
  menu(2217);
  EXPECT_NE(status_report_window(), nullptr);
  menu(2436);
  menu(197);
  menu(2311);
  EXPECT_TRUE(plat::is_visible(ProductionReport::window()));
}

TEST(ReportTemplates, EveryTemplateOfTheReportsHasUniqueControlIds) {
  // This test runs without the client fixture, so it registers every template it looks up itself.
  register_end_of_game_templates();
  register_status_report_template();
  ProductionReport::register_template();
  register_summary_templates();
  register_report_dialog_templates();
  register_order_point_editor_template();
  register_unit_report_template();
  register_unit_type_info_template();
  for (int id : std::initializer_list<int>{IDD_RESULT_BOX, IDD_PERSPECTIVE, 193, IDD_STATUS_REPORT, IDD_PRODUCTION_REPORT, IDD_GAME_SUMMARY,
                 IDD_TEAMS_AND_SCORES, IDD_ORDER_POINTS, IDD_PROPOSALS, IDD_ORDER_POINT_EDITOR, IDD_UNIT_REPORT, IDD_UNIT_TYPE_INFO}) {
    SCOPED_TRACE(id);
    const plat::DialogTemplate* t = plat::find_dialog_template(id);
    ASSERT_NE(t, nullptr);
    std::set<int> ids;
    // insert() returns false in second when the id is already in the set. Controls are looked up
    // by id, so two sharing one could not be told apart.
    for (const plat::DialogControl& c : t->controls) EXPECT_TRUE(ids.insert(c.id).second) << c.id;
  }
}

TEST_F(Reports, TheUnitTypeInformationDescribesTheTypeAndFollowsTheList) {
  TestClient& c = make_client();
  // The loop keeps the last type whose speed is 0. Such a type must get the sentence about not
  // moving instead of a speed line.
  const UnitType* still = nullptr;
  for (const UnitType* t : m_units.types)
    if (t && t->speed == 0) still = t;
  ASSERT_NE(still, nullptr);
  const std::string text = unit_type_description(still->basic_id, m_units, m_terrain);
  EXPECT_NE(text.find("Cannot Move By Itself"), std::string::npos);
  EXPECT_EQ(text.find("Speed :"), std::string::npos);
  EXPECT_EQ(unit_type_description(BasicId("@@"), m_units, m_terrain), "No Data Available");
  const UnitType* infantry = m_units.find_type(BasicId("IN"));
  ASSERT_NE(infantry, nullptr);
  EXPECT_NE(unit_type_description(infantry->basic_id, m_units, m_terrain).find("Speed : "), std::string::npos);

  // From the status report's icon of the first row.
  c.m_stats = std::make_unique<PlayerStats>();
  show_status_report(c, c);
  ASSERT_NE(status_report_window(), nullptr);
  plat::simulate_click(plat::dialog_item(status_report_window(), IDC_STATUS_ROW_ICON));
  plat::pump_pending();
  plat::Hwnd d = unit_type_info_window();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(unit_type_info_current(), m_units.types[0]->basic_id);
  EXPECT_EQ(plat::window_text(d), unit_type_title(m_units.types[0]->basic_id, m_units));
  plat::Hwnd box = plat::dialog_item(d, IDC_TYPE_INFO_LIST);
  // Each entry carries the type's numeric id as item data, so infantry is found whatever its
  // position. If it were missing, the selection would stay and the check on the current type would
  // fail.
  for (int i = 0; i < plat::combo_count(box); ++i)
    if (static_cast<int>(plat::combo_item_data(box, i)) == infantry->basic_id.Value()) plat::combo_set_cur_sel(box, i);
  plat::send_message(d, plat::WM_COMMAND, plat::make_wparam(IDC_TYPE_INFO_LIST, plat::CBN_SELCHANGE),
                     reinterpret_cast<plat::LParam>(box));
  EXPECT_EQ(unit_type_info_current(), infantry->basic_id);
  expect_clean_layout(d);
  EXPECT_TRUE(plat::save_window_png(d, screenshot_path("unit_type_info_2838.png")));
}

TEST_F(Reports, AnOpenScoresWindowFollowsEachScoreAndTeamChange) {
  TestClient& c = make_client(0, 2);
  c.m_scores = {{0, 1}, {1, 2}, {2, 0}};
  // Nothing opens by itself on a change.
  c.dispatch_event(std::make_unique<ScoreEvent>(0, std::map<int32_t, int32_t>{{0, 3}, {1, 2}, {2, 0}}, 0));
  plat::pump_pending();
  menu(197);
  plat::Hwnd d = fill_teams_and_scores(c, false);
  plat::Hwnd list = plat::dialog_item(d, IDC_SCORE_LIST);
  EXPECT_EQ(plat::list_box_text(list, 0), "[3] - Player 1");
  // Nothing is refilled by hand after this event: handling it must rewrite the open list and sort
  // it again, which moves the second player with 7 points to the top.
  c.dispatch_event(std::make_unique<ScoreEvent>(0, std::map<int32_t, int32_t>{{0, 3}, {1, 7}, {2, 0}}, 1));
  EXPECT_EQ(plat::list_box_text(list, 0), "[7] - Player 2");
  EXPECT_EQ(plat::list_box_text(list, 1), "[3] - Player 1");
  // The team text has to use the current scores: seats 0 and 1 now have 3 + 7 = 10.
  c.dispatch_event(std::make_unique<RelationsEvent>(EVENT_RELATIONS, 0, TeamLists{{0, 1}, {2}}));
  EXPECT_NE(plat::dialog_item_text(d, IDC_SCORE_TEAMS).find("Combined Score [10]"), std::string::npos);
}

}  // namespace
