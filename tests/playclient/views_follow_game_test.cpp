// The views of a running game follow it as the player plays against the
// computer: the open Strategic Map and Status Report as a new unit comes and
// walks out of the capital, the orders drawn over the map as the shown unit
// changes, and the labels of the orders and of the capital as they read and
// in whose colour.
#include <gtest/gtest.h>

#include <string>

#include "Source/game_unit.h"
#include "Source/unit_order.h"
#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "playclient/status_report.h"
#include "settings/terrain_db.h"
#include "shell/gdi_helpers.h"
#include "shell/map_draw.h"
#include "shell/mini_map.h"
#include "shell/text_box.h"
#include "shell/unit_order_draw.h"
#include "shell/unit_texts.h"
#include "tests/playclient/play_game_fixture.h"

namespace {

using namespace pgtest;

struct BoxPixels {
  int pixels = 0;
  int matching = 0;
};

class ViewsFollowTheGame : public PlayGameTest {
 protected:
  // The text box as the map draws it at (x, y) of the main window, drawn alone,
  // and how many of its pixels the window shows there now.
  BoxPixels box_on_window(const std::string& text, int x, int y, plat::ColorRef back, plat::ColorRef ink) {
    BoxPixels n;
    plat::Hdc win = plat::get_dc(g_main_window);
    int w = 0, h = 0;
    measure_text_box(win, nullptr, text.c_str(), w, h);
    plat::Hdc dc = plat::create_compatible_dc(win);
    plat::release_dc(g_main_window, win);
    plat::Hgdi bitmap = plat::create_bitmap(w, h);
    plat::Hgdi old = plat::select_object(dc, bitmap);
    plat::Hgdi old_font = plat::select_object(dc, plat::stock_object(plat::DEFAULT_GUI_FONT));
    draw_text_box(dc, nullptr, text.c_str(), 0, 0, back, ink);
    plat::select_object(dc, old_font);
    plat::select_object(dc, old);
    plat::delete_dc(dc);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        ++n.pixels;
        n.matching += plat::window_pixel(g_main_window, x + i, y + j) == plat::bitmap_pixel(bitmap, i, j);
      }
    plat::delete_object(bitmap);
    return n;
  }

  // Where an order's label box goes: centred on the unit's square, one square
  // above it (below it on the first visible row).
  plat::Point order_label_at(const GameUnit& unit, const std::string& text) {
    MapViewInfo info;
    client()->describe_map(info);
    int x = 0, y = 0;
    square_to_client(unit.m_loc, x, y, info);
    plat::Hdc win = plat::get_dc(g_main_window);
    int w = 0, h = 0;
    measure_text_box(win, nullptr, text.c_str(), w, h);
    plat::release_dc(g_main_window, win);
    const int s = info.square_size;
    return {x + s / 2 - w / 2, unit.m_loc.y == info.scroll_y ? y + s : y - s};
  }

  // Turns ended until the queue offers a unit that can move; it is current.
  GameUnit* wait_for_mover() {
    GamePlayClient* c = client();
    auto mover = [&]() -> GameUnit* {
      GameUnit* u = c->current_unit();
      return u && u->m_type_rec && u->m_type_rec->speed > 0 && u->m_moves > 0 ? u : nullptr;
    };
    for (int guard = 0; !mover() && guard < 12; ++guard) {
      const int32_t turn = c->m_turn;
      plat::trigger_menu_item(c->menu(), 2237);
      if (!wait_for_my_turn(turn + 1, 90000)) return nullptr;
    }
    return mover();
  }

  // A display toggle of the menu set to on or off.
  void set_toggle(unsigned id, bool on) {
    GamePlayClient* c = client();
    if (((plat::menu_item_state(c->menu(), id) & plat::MF_CHECKED) != 0) != on) {
      ASSERT_TRUE(plat::trigger_menu_item(c->menu(), id));
    }
    plat::pump_pending();
    ASSERT_EQ((plat::menu_item_state(c->menu(), id) & plat::MF_CHECKED) != 0, on) << id;
  }

  int known_squares() {
    GamePlayClient* c = client();
    int n = 0;
    for (int32_t x = 0; x < c->m_width; ++x)
      for (int32_t y = 0; y < c->m_height; ++y) n += c->is_known_square(MapLoc(x, y));
    return n;
  }
};

// The Strategic Map and the Status Report stay open while the game goes on: the
// capital's new unit counts in the report, and the squares it sees as it walks
// out appear on the Strategic Map in their terrain's colours.
TEST_F(ViewsFollowTheGame, TheOpenStrategicMapAndStatusReportFollowAUnitThatComesAndExplores) {
  GameWindowPanels* window = nullptr;
  GameUnit* capital = nullptr;
  ASSERT_NO_FATAL_FAILURE(start_with_window(window, capital));
  GamePlayClient* c = client();
  ASSERT_TRUE(plat::trigger_menu_item(c->menu(), 2942));  // View Strategic Map
  ASSERT_TRUE(plat::trigger_menu_item(c->menu(), 2217));  // Status Report
  plat::pump_pending();
  plat::Hwnd mini = mini_map_window();
  plat::Hwnd report = status_report_window();
  ASSERT_NE(mini, nullptr);
  ASSERT_NE(report, nullptr);
  auto shown_units = [&] { return plat::window_text(plat::dialog_item(report, IDC_STATUS_UNITS)); };
  const std::string units_before = shown_units();
  ASSERT_EQ(units_before, std::to_string(compute_status_figures(*c, VIEW_COMBINED).total_units));

  // Turns go by until the capital has made another unit.
  auto own_units = [&] {
    int n = 0;
    for (const auto& [uid, u] : c->m_units) n += u && u->m_owner == c->player();
    return n;
  };
  const int units_at_start = own_units();
  for (int guard = 0; own_units() == units_at_start && guard < 12; ++guard) {
    const int32_t turn = c->m_turn;
    plat::trigger_menu_item(c->menu(), 2237);
    ASSERT_TRUE(wait_for_my_turn(turn + 1, 90000)) << "hang after turn " << turn;
  }
  ASSERT_GT(own_units(), units_at_start) << "no new unit by turn " << c->m_turn;
  const std::string units_after = shown_units();
  EXPECT_EQ(units_after, std::to_string(compute_status_figures(*c, VIEW_COMBINED).total_units));
  EXPECT_NE(units_after, units_before) << "the open Status Report missed the new unit";
  EXPECT_TRUE(plat::save_window_png(report, screenshot("views_status_report_after_new_unit.png")));

  // A unit that can move goes out by the arrow keys until it sees squares not known before.
  GameUnit* walker = wait_for_mover();
  ASSERT_NE(walker, nullptr) << "no unit came to move by turn " << c->m_turn;
  const int32_t id = walker->m_unit_id;
  const int known_before = known_squares();
  // Towards the middle of the map, where the player has not looked yet; by
  // the numeric pad's keys, turn after turn.
  auto key_towards = [](int dx, int dy) -> unsigned {
    static const unsigned kKeys[3][3] = {{plat::VK_HOME, plat::VK_LEFT, plat::VK_END},
                                         {plat::VK_UP, 0, plat::VK_DOWN},
                                         {plat::VK_PRIOR, plat::VK_RIGHT, plat::VK_NEXT}};
    return kKeys[dx + 1][dy + 1];
  };
  for (int steps = 0; steps < 40 && known_squares() == known_before; ++steps) {
    const GameUnit* u = c->find_unit(id);
    ASSERT_NE(u, nullptr);
    if (u->m_moves == 0) {
      const int32_t turn = c->m_turn;
      plat::trigger_menu_item(c->menu(), 2237);
      ASSERT_TRUE(wait_for_my_turn(turn + 1, 90000)) << "hang after turn " << turn;
      continue;
    }
    if (c->current_unit() != u) {
      plat::simulate_click(g_main_window, centre_of(u->m_loc));
      pump_until([&] { return c->current_unit() == c->find_unit(id); }, 3000);
    }
    const MapLoc from = u->m_loc;
    const int dx = (c->m_width / 2 > from.x) - (c->m_width / 2 < from.x);
    const int dy = (c->m_height / 2 > from.y) - (c->m_height / 2 < from.y);
    // Straight on, else a step aside of it.
    for (const auto& [kx, ky] : {std::pair{dx, dy}, std::pair{dx, 0}, std::pair{0, dy}, std::pair{dx, -dy},
                                 std::pair{-dx, dy}}) {
      if (kx == 0 && ky == 0) continue;
      plat::simulate_key(g_main_window, key_towards(kx, ky));
      pump_until([&] { const GameUnit* v = c->find_unit(id); return !v || v->m_loc != from || v->m_moves == 0; },
                 1500);
      plat::pump_pending();
      const GameUnit* v = c->find_unit(id);
      if (!v || v->m_loc != from || v->m_moves == 0) break;
    }
    // No step it could pay for with the points left: it goes on next turn.
    if (const GameUnit* v = c->find_unit(id); v && v->m_loc == from && v->m_moves > 0) {
      const int32_t turn = c->m_turn;
      plat::trigger_menu_item(c->menu(), 2237);
      ASSERT_TRUE(wait_for_my_turn(turn + 1, 90000)) << "hang after turn " << turn;
    }
  }
  ASSERT_GT(known_squares(), known_before) << "the walk showed no new square";

  // The open map's picture is the map as the player now knows it, square by square...
  MapViewInfo info;
  c->describe_map(info);
  plat::Hgdi fresh = build_mini_map_bitmap(info, mini_map_show_units());
  ASSERT_NE(fresh, nullptr);
  ASSERT_NE(mini_map_bitmap(), nullptr);
  int differing = 0;
  for (int x = 0; x < info.width; ++x)
    for (int y = 0; y < info.height; ++y)
      differing += plat::bitmap_pixel(mini_map_bitmap(), x, y) != plat::bitmap_pixel(fresh, x, y);
  plat::delete_object(fresh);
  EXPECT_EQ(differing, 0) << "squares of the Strategic Map do not show what the player knows of them";

  // ... and its window shows each known square in its terrain's colour.
  plat::update_window(mini);
  plat::pump_pending();
  const plat::Rect r = plat::client_rect(mini);
  ASSERT_GT(r.width(), info.width);
  ASSERT_GT(r.height(), info.height);
  int known = 0, wrong = 0;
  for (int x = 0; x < info.width; ++x)
    for (int y = 0; y < info.height; ++y) {
      const MapLoc square(x, y);
      if (!c->is_known_square(square) || c->top_unit_at(square)) continue;
      const TerrainCategory* cat = c->m_terr_db->category_of_terrain(c->terrain_at(square));
      if (!cat) continue;
      ++known;
      const int px = (2 * x + 1) * r.width() / (2 * info.width), py = (2 * y + 1) * r.height() / (2 * info.height);
      wrong += plat::window_pixel(mini, px, py) != plat::rgb(cat->red, cat->green, cat->blue);
    }
  EXPECT_GT(known, 0);
  EXPECT_EQ(wrong, 0) << "of " << known << " known squares";
  EXPECT_TRUE(plat::save_window_png(mini, screenshot("views_strategic_map_after_walk.png")));
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("views_map_after_walk.png")));
  close_mini_map();
  close_status_report();
  c->set_panels(std::make_unique<InfoPanels>());  // before the game's databases go
}

// With All Unit Orders on, the capital's order reads as the order is described
// from its square; with Cur. Unit Orders on, the current unit's label goes
// from the map once a click on another square leaves it.
TEST_F(ViewsFollowTheGame, DrawnOrdersReadAsDescribedAndLeaveWithTheUnitTheyBelongTo) {
  GameWindowPanels* window = nullptr;
  GameUnit* capital = nullptr;
  ASSERT_NO_FATAL_FAILURE(start_with_window(window, capital));
  GamePlayClient* c = client();
  for (unsigned id : {2135u, 2136u, 2137u, 2138u}) ASSERT_NO_FATAL_FAILURE(set_toggle(id, false));
  c->center_on(capital->m_loc);
  c->stop_cursor_blink();

  // The capital's production, in the words the Orders tab uses.
  ASSERT_NO_FATAL_FAILURE(set_toggle(2530, true));
  ASSERT_GE(capital->m_cur_order, 0);
  const UnitOrder& producing = *capital->m_orders[static_cast<size_t>(capital->m_cur_order)];
  const std::string words = describe_command(producing, capital->m_loc, *c, true);
  EXPECT_EQ(order_label(*capital, producing, *c), words);
  EXPECT_NE(words, order_kind_name(producing.m_kind));
  c->repaint_map();
  plat::pump_pending();
  plat::Point at = order_label_at(*capital, words);
  BoxPixels box = box_on_window(words, at.x, at.y, plat::rgb(255, 255, 255), 0);
  EXPECT_EQ(box.matching, box.pixels) << "the capital's label does not read \"" << words << "\"";
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("views_all_unit_orders.png")));
  ASSERT_NO_FATAL_FAILURE(set_toggle(2530, false));

  // The unit the queue offers wears its label in red while it is current...
  ASSERT_NO_FATAL_FAILURE(set_toggle(2529, true));
  GameUnit* walker = wait_for_mover();
  ASSERT_NE(walker, nullptr) << "no unit came to move by turn " << c->m_turn;
  c->center_on(walker->m_loc);
  c->stop_cursor_blink();
  c->repaint_map();
  plat::pump_pending();
  const std::string none = "No Orders";
  at = order_label_at(*walker, none);
  box = box_on_window(none, at.x, at.y, plat::rgb(255, 255, 255), plat::rgb(255, 0, 0));
  EXPECT_EQ(box.matching, box.pixels) << "the current unit wears no label";
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("views_current_unit_order.png")));

  // ... and a click on a free square away from it takes the label away with it.
  MapLoc away = walker->m_loc;
  bool found = false;
  for (int k = 3; k >= 2 && !found; --k)
    for (int d = 0; d < 8 && !found; ++d) {
      away = walker->m_loc;
      found = c->valid_loc(away, k * XDir(d), k * YDir(d)) && !c->top_unit_at(away);
    }
  ASSERT_TRUE(found);
  plat::simulate_click(g_main_window, centre_of(away));
  ASSERT_TRUE(pump_until([&] { return c->cursor_square() == away && c->current_unit() == nullptr; }, 3000));
  plat::pump_pending();
  box = box_on_window(none, at.x, at.y, plat::rgb(255, 255, 255), plat::rgb(255, 0, 0));
  EXPECT_LT(box.matching * 2, box.pixels) << "the label of the unit left behind stays on the map";
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("views_current_unit_order_left.png")));
  c->set_panels(std::make_unique<InfoPanels>());
}

// The capital's label joins its name and its efficiency without a blank and
// wears the capital's owner's colour.
TEST_F(ViewsFollowTheGame, TheCapitalsLabelReadsItsNameAndEfficiencyInItsOwnersColour) {
  GameWindowPanels* window = nullptr;
  GameUnit* capital = nullptr;
  ASSERT_NO_FATAL_FAILURE(start_with_window(window, capital));
  GamePlayClient* c = client();
  for (unsigned id : {2136u, 2138u, 2529u, 2530u}) ASSERT_NO_FATAL_FAILURE(set_toggle(id, false));
  ASSERT_NO_FATAL_FAILURE(set_toggle(2135, true));
  ASSERT_NO_FATAL_FAILURE(set_toggle(2137, true));
  MapLoc aside = capital->m_loc;
  ASSERT_TRUE(c->valid_loc(aside, 3, 0) || c->valid_loc(aside, -3, 0));
  c->set_cursor_square(aside);
  c->stop_cursor_blink();
  c->center_on(capital->m_loc);
  c->repaint_map();
  plat::pump_pending();
  ASSERT_TRUE(capital->m_name.get());
  std::string text = std::string(capital->m_name.get()) + "(" + std::to_string(capital->m_prod_eff) + "%";
  if (const UnitType* s = capital->m_specialty.IsNone() ? nullptr : c->m_unit_db->find_type(capital->m_specialty))
    text += std::string(" : ") + s->long_name;
  text += ")";
  EXPECT_EQ(c->label_text(capital->m_loc), text);
  EXPECT_EQ(c->label_unit(capital->m_loc), capital);
  const SeatColor own = c->primary_colour(c->player());
  const plat::ColorRef back = plat::rgb(own.red, own.green, own.blue);
  MapViewInfo info;
  c->describe_map(info);
  int x = 0, y = 0;
  square_to_client(capital->m_loc, x, y, info);
  plat::Hdc win = plat::get_dc(g_main_window);
  int w = 0, h = 0;
  measure_text_box(win, nullptr, text.c_str(), w, h);
  plat::release_dc(g_main_window, win);
  const BoxPixels box = box_on_window(text, x + info.square_size / 2 - w / 2, y, back, contrast_text_color(back));
  EXPECT_EQ(box.matching, box.pixels) << "the capital's label is not \"" << text << "\" in its owner's colour";
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("views_capital_label.png")));
  c->set_panels(std::make_unique<InfoPanels>());
}

}  // namespace
