// What the map shows: the unit on each square (with the blinking cursor's
// exception), labels, the terrain view, unit picture keys, the animations and
// their timers, combat texts and playback, road-link marks, and pictures of the
// drawn map with its routes and overlays.
#include <gtest/gtest.h>

#include "Source/combat_event.h"
#include "Source/order_point.h"
#include "shell/map_animations.h"
#include "shell/square_marks.h"
#include "shell/text_box.h"
#include "shell/unit_icon_key.h"
#include "tests/playclient/client_fixture.h"
#include "tests/playclient/map_screen.h"
#include "tests/playclient/dialog_answers.h"

namespace {

using namespace pctest;

// Each test gets a new client from the base fixture, whose SetUp must run first because
// find_unit_pictures works on the unit types in m_units. Tests change the client directly, then
// ask it for a text, a key or a painted window, and most animation steps are driven by calling the
// timer handlers by hand, so no real time has to pass.
class MapDisplay : public ClientFixture {
 protected:
  void SetUp() override {
    ClientFixture::SetUp();
    find_unit_pictures(m_units);
  }
  GameUnit* sighting(const char* type, MapLoc at, int32_t owner, int32_t seen_turn) {
    // The counter is static, so the ids go on rising through every test in the process and no two
    // sightings from this helper share one.
    static int32_t next = 9000;
    auto u = std::make_unique<GameUnit>(0, BasicId(type), LEVEL_GROUND, owner, at, next++, seen_turn, "Seen", false,
                                        nullptr, 100, 0, false, false, false);
    // The plain pointer is taken before the move, as u no longer holds the unit afterwards. The
    // sighting belongs to the client from then on, and the caller may only look at it or change
    // it.
    GameUnit* raw = u.get();
    m_client->add_sighting(std::move(u));
    return raw;
  }
  void show_map(TestClient& c) { show_client_map(c); }
};

// Two units share the square, and the one being processed gives way to the other only while
// several conditions hold together: the cursor is in its off phase, the player is active, and the
// unit has moves left. The test breaks the last two one at a time and expects the orbital unit
// back each time.
TEST_F(MapDisplay, TheBlinkedOffCursorShowsTheUnitBesideTheOneBeingProcessed) {
  TestClient& c = make_client();
  const MapLoc square(4, 4);
  GameUnit* orbital = add_unit("FG", square, 3);
  c.set_unit_level(orbital, LEVEL_ORBITAL);
  GameUnit* ground = add_unit("IN", square, 1);
  c.set_current_unit(orbital);
  c.set_cursor_square(square);
  // Stopping the blink leaves the phase off, as asserted below, and keeps a timer from turning it
  // on between the checks.
  c.stop_cursor_blink();
  c.m_active_player = 0;
  ASSERT_FALSE(c.cursor_phase());
  EXPECT_EQ(c.unit_to_draw(square, SCR_VW_GRND), ground);
  // While another player is active the orbital unit itself shows.
  c.m_active_player = 1;
  EXPECT_EQ(c.unit_to_draw(square, SCR_VW_GRND), orbital);
  // The terrain view draws no unit at all.
  EXPECT_EQ(c.unit_to_draw(square, SCR_VW_TER), nullptr);
  // Without movement left the unit is not waiting for the player: it shows.
  c.m_active_player = 0;
  // The active player was set back to 0 just before, so the missing moves are the only condition
  // that differs from the first check.
  orbital->m_moves = 0;
  EXPECT_EQ(c.unit_to_draw(square, SCR_VW_GRND), orbital);
}

// Walks one city through the label's parts by changing a single switch or field at a time, so the
// order of the steps matters: each expectation rests on the switches left by the one before.
TEST_F(MapDisplay, LabelsJoinTheNameEfficiencySpecialtyAndProduction) {
  TestClient& c = make_client();
  GameUnit* city = add_unit("CI", MapLoc(2, 2), 0);
  city->m_name = "Name";
  city->m_prod_eff = 80;
  city->m_specialty = BasicId("IN");
  const UnitType* specialty = m_units.find_type(BasicId("IN"));
  ASSERT_NE(specialty, nullptr);
  // The expected name is read from the type table, so the test holds whatever the unit data calls
  // the type.
  const std::string specialty_name = specialty->long_name;
  // This must be a reference: the later assignments have to reach the client's own switches, not a
  // copy.
  auto& sw = c.display_switches();
  sw.city_names = true;
  sw.prod_eff = true;
  sw.prod_data = false;
  EXPECT_EQ(c.label_text(city->m_loc), "Name(80% : " + specialty_name + ")");
  // A default BasicId means no specialty, and the " : " separator goes along with the name.
  city->m_specialty = BasicId();
  EXPECT_EQ(c.label_text(city->m_loc), "Name(80%)");
  // The brackets set the details off from the name, so without a name the bare "80%" is left.
  sw.city_names = false;
  EXPECT_EQ(c.label_text(city->m_loc), "80%");

  // What the producer makes: from its production text, else its order.
  sw.prod_eff = false;
  sw.prod_data = true;
  struct Case {
    const char* text;
    std::string label;
  };
  // The leading "Producing" is cut off and the rest is the label: "Producing Tanks" gives "Tanks".
  // With nothing after the word, with or without the space, the result is "(**)".
  for (const Case& k : {Case{"Producing", "(**)"}, Case{"Producing ", "(**)"}, Case{"Producing Tanks", "Tanks"}}) {
    city->m_prod_text = k.text;
    EXPECT_EQ(c.label_text(city->m_loc), k.label) << k.text;
  }
  // A null text is not the same as a text with nothing after "Producing": here the label is "**"
  // without brackets.
  city->m_prod_text = nullptr;
  EXPECT_EQ(c.label_text(city->m_loc), "**");
  city->m_orders.clear();
  city->m_orders.push_back(std::make_unique<ProductionOrder>(ORDER_PRODUCING, BasicId("IN")));
  // The production order is found through the current order index, so it must point at the one
  // order just added.
  city->m_cur_order = 0;
  EXPECT_EQ(c.label_text(city->m_loc), specialty_name);
  sw.city_names = true;
  EXPECT_EQ(c.label_text(city->m_loc), "Name(" + specialty_name + ")");
}

// An enemy's orbital unit seen over an own city leaves the city's label in the
// city's owner's colour.
TEST_F(MapDisplay, ACitysLabelWearsItsOwnersColourUnderAnEnemyInOrbit) {
  TestClient& c = make_client();
  GameUnit* city = add_unit("CI", MapLoc(4, 4), 0);
  city->m_name = "Harbour";
  // Built by hand because the sighting helper places its units on the ground level, and this case
  // needs one in orbit over the city.
  auto orbiter = std::make_unique<GameUnit>(0, BasicId("IN"), LEVEL_ORBITAL, 1, city->m_loc, 9500, 2, "Eye", false,
                                            nullptr, 100, 0, false, false, false);
  c.add_sighting(std::move(orbiter));
  // Without the orbiter in place the colour check below would pass for the wrong reason.
  ASSERT_NE(c.find_unit_at(city->m_loc, LEVEL_ORBITAL), nullptr);
  c.display_switches().city_names = true;
  EXPECT_EQ(c.label_unit(city->m_loc), city);
  // The cursor is moved off the city so that its drawing does not cover the label's pixels.
  MapLoc aside(8, 8);
  c.set_cursor_square(aside);
  show_map(c);
  // The blink is stopped before the repaint, so the pixels counted below do not depend on the
  // phase the timer happened to be in.
  c.stop_cursor_blink();
  c.repaint_map();
  MapViewInfo info;
  c.describe_map(info);
  int x = 0, y = 0;
  square_to_client(city->m_loc, x, y, info);
  // The label's box is written over the top of the city's square, centred on it.
  plat::Hdc win = plat::get_dc(g_main_window);
  int w = 0, h = 0;
  // Measured on the window's own device context with the same text the map draws, so that the box
  // searched has the size of the label.
  measure_text_box(win, nullptr, c.label_text(city->m_loc).c_str(), w, h);
  plat::release_dc(g_main_window, win);
  // With an empty box both counts would be zero and the check for enemy pixels would prove
  // nothing.
  ASSERT_GT(w, 0);
  // The box may stick out of the square: with 32-pixel squares and a label 50 pixels wide, left is
  // x + 16 - 25 = x - 9.
  const int left = x + info.square_size / 2 - w / 2;
  const SeatColor a = c.primary_colour(0), b = c.primary_colour(1);
  const plat::ColorRef own_colour = plat::rgb(a.red, a.green, a.blue), enemy_colour = plat::rgb(b.red, b.green, b.blue);
  // If both seats had one colour, every matching pixel would count for both sides.
  ASSERT_NE(own_colour, enemy_colour);
  int own = 0, enemy = 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const plat::ColorRef p = plat::window_pixel(g_main_window, left + i, y + j);
      own += p == own_colour;
      enemy += p == enemy_colour;
    }
  // Some pixels in the owner's colour show that the label was painted where the test looks. Only
  // then does the zero below mean that the enemy's colour was not used for it.
  EXPECT_GT(own, 0);
  EXPECT_EQ(enemy, 0);
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot_path("map_city_label_under_orbit.png")));
}

// Checks the flag word bit group by bit group. The mask 0x1FF8000 covers the ten bits 15 to 24 for
// the sighting's age, and 0x3F00 the six bits 8 to 13 for readiness.
TEST_F(MapDisplay, IconKeysCarryTheStatusAndTheSightingAgeAsTheActivePlayerSeesIt) {
  make_client(0, 5);
  GameUnit* seen = sighting("IN", MapLoc(1, 1), 3, 10);
  UnitIconKey key;
  // Seen in turn 10 and looked at in turn 12, the sighting is two turns old by subtraction. Player
  // 1, who comes before owner 3, gets age 1, while player 5, who comes after, gets age 2 below.
  make_unit_icon_key(key, *seen, 12, 1);
  EXPECT_EQ(key.flags & 0x1FF8000u, 0x8000u);  // age 1
  make_unit_icon_key(key, *seen, 12, 5);
  EXPECT_EQ(key.flags & 0x1FF8000u, 0x10000u);  // age 2
  // Twenty turns have passed, yet the age stops at the tenth mark.
  make_unit_icon_key(key, *seen, 30, 5);
  EXPECT_EQ(key.flags & 0x1FF8000u, static_cast<uint32_t>(ICON_AGE_10));
  // A unit without an owner, here -1, gets no age mark, although ten turns lie between its
  // sighting and the current turn.
  GameUnit* neutral = sighting("IN", MapLoc(2, 1), -1, 2);
  make_unit_icon_key(key, *neutral, 12, 1);
  EXPECT_EQ(key.flags & 0x1FF8000u, 0u);
  // Sightings get no readiness bits.
  EXPECT_EQ(key.flags & 0x3F00u, 0u);

  // An own carrier on sentry with two units aboard.
  GameUnit* carrier = add_unit("TR", MapLoc(3, 3), 2, one_order(ORDER_SENTRY));
  // Two ids in the cargo list are enough for the loaded mark; no passengers are built for them.
  carrier->m_cargo = {1, 2};
  carrier->m_combat_eff = 3;
  make_unit_icon_key(key, *carrier, 12, 0);
  // Sleep is in the mask too, so a sentry order that also set the sleep bit would fail.
  EXPECT_EQ(key.flags & (ICON_LOADED | ICON_SENTRY | ICON_SLEEP), ICON_LOADED | ICON_SENTRY);
  // Each efficiency has its own bit, counted up from ICON_READY_0, so an efficiency of 3 sets the
  // one shifted by three.
  EXPECT_NE(key.flags & (ICON_READY_0 << 3), 0u);
  // The short form keeps only type, owner, markers, efficiency, cargo and dug-in.
  carrier->m_dug_in = true;
  make_unit_icon_key(key, *carrier);
  // The whole word is compared rather than a masked part, so a sentry or readiness bit left over
  // from the call before would fail. The key is reused on purpose: the function has to overwrite
  // it.
  EXPECT_EQ(key.flags, ICON_LOADED | ICON_DUG_IN);
}

// Drives both kinds of explosion tick by tick. An animation starts at step 0, each tick moves it
// on by one, and the tick that would reach the frame count removes it.
TEST_F(MapDisplay, AnimationsRunTheirFramesAndTheNuclearIdsWrap) {
  TestClient& c = make_client();
  MapAnimations& a = c.animations();
  const int id = a.start_explosion(MapLoc(2, 2));
  EXPECT_EQ(id, kEffectFirstId);
  for (int step = 1; step < kEffectFrames; ++step) {
    EXPECT_TRUE(a.on_animation_timer(id));
    // This must be an ASSERT, since at() on the next line throws when the animation has already
    // gone.
    ASSERT_EQ(a.effects().count(id), 1u);
    EXPECT_EQ(a.effects().at(id)->step, step);
  }
  EXPECT_TRUE(a.on_animation_timer(id));  // the sixth tick ends it
  EXPECT_FALSE(a.effects_running());
  EXPECT_TRUE(a.on_animation_timer(id));  // gone: ends quietly
  // The return value tells whether the id is one of this kind's, not whether its animation still
  // runs: the finished id above gives true, while 4000 gives false.
  EXPECT_FALSE(a.on_animation_timer(4000));
  // A finished id is not handed out again at once, so a late tick for the first explosion cannot
  // move the second one on.
  EXPECT_EQ(a.start_explosion(MapLoc(2, 2)), kEffectFirstId + 1);

  // Each one ended at once: the ids go on counting.
  int nuke = 0;
  for (int i = 0; i < 2001; ++i) {
    nuke = a.start_nuclear_explosion(MapLoc(5, 5));
    // Clearing removes the animation but leaves the id counter alone, which is what lets 2001
    // starts reach the wrap with one animation alive at a time.
    a.clear();
    if (i < 2000) {
      EXPECT_EQ(nuke, kNuclearFirstId + i);
    }
  }
  // The start with i = 1999 still expects kNuclearFirstId + 1999, and the one after it, i = 2000,
  // is back at 3000.
  EXPECT_EQ(nuke, 3000);
  EXPECT_FALSE(a.on_nuclear_explosion_timer(5000));
  a.clear();
  const int n = a.start_nuclear_explosion(MapLoc(5, 5));
  for (int step = 1; step < kNuclearFrames; ++step) {
    a.on_nuclear_explosion_timer(n);
    EXPECT_EQ(a.nuclear().at(n)->step, step);
  }
  a.on_nuclear_explosion_timer(n);
  EXPECT_FALSE(a.nuclear_running());
}

// In each round pair the first number is the side that strikes, 0 for the attacker, and the second
// the hits it makes. The winner's sentence adds up the hits it took: in the first combat only {1,
// 4} struck Alpha, which gives "takes 4 hits".
TEST_F(MapDisplay, CombatTextsNameTheSidesAndTheResult) {
  TestClient& c = make_client();
  auto e = combat('A', true, {{0, 3}, {1, 4}, {0, 5}});
  EXPECT_EQ(combat_status_text(*e, c), "Alpha is attacking Bravo");
  EXPECT_EQ(combat_summary_text(*e, c), "Player 2's Bravo lost. Player 1's Alpha takes 4 hits. ");
  const std::string armour = m_units.find_type(BasicId("AR"))->long_name;
  const std::string infantry = m_units.find_type(BasicId("IN"))->long_name;
  // A side is named by its unit's name if it has one, else by owner and type. An owner of -1 gives
  // "Neutral" in place of a player.
  e->m_def_name = nullptr;
  e->m_def_owner = -1;
  EXPECT_EQ(combat_status_text(*e, c), "Alpha is attacking Neutral " + armour);
  e->m_att_name = nullptr;
  e->m_def_owner = 1;
  EXPECT_EQ(combat_status_text(*e, c), "Player 1's " + infantry + " is attacking Player 2's " + armour);
  // A closed seat has no player to name, so its unit is called "An Unclaimed" one.
  c.m_players[0].m_seat_type = SEAT_CLOSED;
  EXPECT_EQ(combat_status_text(*e, c), "An Unclaimed " + infantry + " is attacking Player 2's " + armour);

  // The attacker lost, with units aboard; the defender was hit and lost some.
  auto lost = combat('A', false, {{0, 2}, {1, 6}});
  lost->m_att_losses = {BasicId("IN"), BasicId("IN")};
  lost->m_def_losses = {BasicId("IN")};
  // Spaces count in this comparison: the summary ends without one after a number of lost units,
  // but with one after plain hits, as in the first combat. The word "units" stays plural even for
  // one.
  EXPECT_EQ(combat_summary_text(*lost, c), "Player 1's Alpha lost (losing 2 units). Player 2's Bravo takes 2 hits (losing 1 units).");
  auto bombed = combat('B', true, {{0, 9}});
  // The single round is the attacker's, so Alpha took no hits and its sentence is left out
  // altogether.
  EXPECT_EQ(combat_summary_text(*bombed, c), "Player 2's Bravo lost (bombed). ");
  // A player without a name is replaced by "Unclaimed" in the summary, even though the seat itself
  // was not closed.
  c.m_players[1].m_name = nullptr;
  EXPECT_EQ(combat_summary_text(*bombed, c), "Unclaimed's Bravo lost (bombed). ");
}

// Follows the playback from one effect to the next. Each effect's last tick starts what comes
// after it, so the test finds the running effect, ticks it to its end and looks at what replaced
// it.
TEST_F(MapDisplay, AFiringAttackStartsOnTheAttackerAndEndsWhenTheDefenderStrikes) {
  TestClient& c = make_client();
  show_map(c);
  MapAnimations& a = c.animations();
  auto e = combat('X', true, {{0, 5}, {1, 2}, {0, 5}});
  a.start_combat_display(*e, c, true, 0, 0);
  ASSERT_TRUE(a.combat_shown());
  // The firing stage comes before the rounds, so no round has been reached yet.
  EXPECT_EQ(a.combat()->round_index, -1);
  ASSERT_EQ(a.effects().size(), 1u);
  const MapAnimation& first = *a.effects().begin()->second;
  EXPECT_EQ(first.firing, 1);
  EXPECT_EQ(first.location, e->m_att_loc);
  // The id is copied out because the effect that first refers to is removed by its last tick,
  // after which the reference must not be used.
  int id = first.timer_id;
  for (int i = 0; i < kEffectFrames; ++i) a.on_animation_timer(id);
  // Round 0: the attacker strikes, the defender's square explodes.
  ASSERT_EQ(a.effects().size(), 1u);
  EXPECT_EQ(a.effects().begin()->second->location, e->m_def_loc);
  EXPECT_EQ(a.effects().begin()->second->firing, 0);
  c.repaint_map();
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot_path("combat_playback.png")));
  // The explosion has an id of its own, so it is read afresh; ticking the old one would move
  // nothing.
  id = a.effects().begin()->first;
  for (int i = 0; i < kEffectFrames; ++i) a.on_animation_timer(id);
  // Round 1 has the defender striking: the display ends with the summary.
  EXPECT_FALSE(a.combat_shown());
  // The third round, {0, 5}, is not played either: nothing is left running once the defender's
  // turn has come.
  EXPECT_FALSE(a.effects_running());
}

// Only the saving of the pictures is checked; how the frames look is left to whoever opens them.
// Each animation is ticked part of the way, as a finished one would draw nothing.
TEST_F(MapDisplay, ExplosionAndNuclearFramesDrawOverTheMap) {
  TestClient& c = make_client();
  add_unit("IN", MapLoc(3, 3), 1);
  show_map(c);
  MapAnimations& a = c.animations();
  const int id = a.start_explosion(MapLoc(3, 3));
  a.on_animation_timer(id);
  a.on_animation_timer(id);
  c.repaint_map();
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot_path("explosion_frame.png")));
  // Cleared between the two pictures so that the second shows the nuclear explosion alone.
  a.clear();
  const int n = a.start_nuclear_explosion(MapLoc(5, 5));
  for (int i = 0; i < 5; ++i) a.on_nuclear_explosion_timer(n);
  c.repaint_map();
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot_path("nuclear_frame.png")));
  a.clear();
}

// A square gets the link mark when two roads meet diagonally across its corner. With y growing
// southwards, roads on (5, 5) and (6, 4) touch only at a corner, and the squares beside both are
// (5, 4) and (6, 5).
TEST_F(MapDisplay, ARoadMarksTheSquaresBetweenItAndADiagonalRoad) {
  TestClient& c = make_client();
  // The client hands out its overlay as const, but the marking functions write to it. The cast
  // keeps the reference on the client's own grid, so the marks land there.
  OverlayGrid& grid = const_cast<OverlayGrid&>(c.overlay());
  const MapLoc square(5, 5), ne(6, 4), north(5, 4), east(6, 5);
  c.set_road(ne);
  c.set_road(square);
  mark_road_corner_squares(square, c, grid);
  EXPECT_TRUE(overlay_bit(north, c, grid, OVERLAY_ROAD_LINK));
  EXPECT_TRUE(overlay_bit(east, c, grid, OVERLAY_ROAD_LINK));
  // The western square touches only one of the two roads, so no corner pair meets at it.
  EXPECT_FALSE(overlay_bit(MapLoc(4, 5), c, grid, OVERLAY_ROAD_LINK));
  // Removing the road clears the mark unless another corner pair meets there.
  c.set_road(MapLoc(4, 4));  // west of north; with north's... no pair yet
  c.clear_road(square);
  recheck_road_corner_marks(square, c, grid);
  // Roads remain on (4, 4) and (6, 4), west and east of this square. They lie on opposite sides
  // and share no corner of it, so the mark goes.
  EXPECT_FALSE(overlay_bit(north, c, grid, OVERLAY_ROAD_LINK));
  EXPECT_FALSE(overlay_bit(east, c, grid, OVERLAY_ROAD_LINK));
  c.set_road(MapLoc(5, 3));  // north of north, with its east neighbour (6, 4) a pair meets
  recheck_road_corner_mark(north, c, grid);
  EXPECT_TRUE(overlay_bit(north, c, grid, OVERLAY_ROAD_LINK));
  // On the edge of a map that does not wrap, missing neighbours have no road.
  recheck_road_corner_mark(MapLoc(0, 0), c, grid);
  EXPECT_FALSE(overlay_bit(MapLoc(0, 0), c, grid, OVERLAY_ROAD_LINK));

  // The mark is worked out from the units standing there when the function is called, so it is
  // called again after the unit has been added.
  mark_square_occupied(MapLoc(8, 8), c, grid);
  EXPECT_FALSE(overlay_bit(MapLoc(8, 8), c, grid, OVERLAY_OCCUPIED));
  add_unit("IN", MapLoc(8, 8), 1);
  mark_square_occupied(MapLoc(8, 8), c, grid);
  EXPECT_TRUE(overlay_bit(MapLoc(8, 8), c, grid, OVERLAY_OCCUPIED));
}

// Puts every kind of line on one map: a walking unit's path, an order point's commands and a route
// still being drawn. The switches are set before the map is shown.
TEST_F(MapDisplay, TheMapShowsRoutesOrderPointsAndOrders) {
  TestClient& c = make_client();
  GameUnit* mover = add_unit("IN", MapLoc(2, 2), 1);
  mover->m_name = "Scout";
  OrderList orders;
  orders.push_back(std::make_unique<PathOrder>(ORDER_MOVE_TO, std::vector<MapLoc>{{3, 3}, {4, 4}, {5, 4}}, 0));
  GameUnit* walker = add_unit("IN", MapLoc(2, 5), 1, std::move(orders));
  GameUnit* city = add_unit("CI", MapLoc(8, 2), 0);
  city->m_name = "Harbour";
  auto point = std::make_unique<OrderPoint>(1, 0, MapLoc(6, 6), "Gate");
  point->m_commands.push_back(std::make_unique<PathOrder>(ORDER_MOVE_TO, std::vector<MapLoc>{{7, 7}, {9, 7}}, 0));
  // The start index picks a command by position, so it is set once the list holds that command.
  point->m_start_index = 0;
  c.m_order_points.push_back(std::move(point));
  c.display_switches().all_unit_orders = true;
  c.display_switches().city_names = true;
  c.set_current_unit(mover);
  c.set_cursor_square(mover->m_loc);
  show_map(c);
  // The same call switches the mode both ways: here it begins a route for the current unit, and
  // below it ends the mode and sends the route.
  c.manual_move_to(false);
  ASSERT_TRUE(c.manual_move_mode());
  c.move_path_end(2, 3);
  c.add_route_point();
  c.move_path_end(4, 2);
  c.repaint_map();
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot_path("map_routes_and_orders.png")));
  (void)walker;
  // Emptied just before the mode ends, so the count covers only what ending it sends.
  g_sent.clear();
  c.manual_move_to(false);
  EXPECT_FALSE(c.manual_move_mode());
  // Either command is accepted, as long as exactly one of them goes out.
  EXPECT_EQ(count_sent(CMD_SET_ORDERS) + count_sent(CMD_SET_ORDERS_EXECUTE), 1);
}

}  // namespace
