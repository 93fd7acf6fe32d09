// The viewer's map passes (squares, labels, cursor) and its status-bar panes,
// drawn from the shown model and its square marks.
#include <algorithm>
#include <cstdio>

#include "Source/unit_order.h"
#include "Source/weather_record.h"
#include "platform/gui/gdi.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "shell/gdi_helpers.h"
#include "shell/map_draw.h"
#include "shell/unit_icon_key.h"
#include "shell/text_box.h"
#include "shell/unit_order_draw.h"
#include "shell/unit_texts.h"
#include "viewer/game_viewer_client.h"

using namespace plat;

namespace {

// The position in this table is the weather record's m_current value, because m_weather_pictures
// is loaded with the same index. Reordering the entries changes which picture a record shows.
constexpr PropertyId kWeatherPictures[6] = {PROP_WEATHER_SUN_BMP, PROP_WEATHER_FOG_BMP, PROP_WEATHER_CLOUDS_BMP,
                                            PROP_WEATHER_RAIN_BMP, PROP_WEATHER_STORM_BMP, PROP_WEATHER_FLARES_BMP};

ColorRef colour_ref(SeatColor c) { return rgb(c.red, c.green, c.blue); }

}  // namespace

void GameViewerClient::load_weather_pictures() {
  // Slots that already hold a picture are skipped, so calling this again loads just the missing
  // ones. After a change of m_base_square_size the old pictures stay until free_weather_pictures
  // has emptied the slots.
  for (int kind = 0; kind < 6; ++kind)
    if (!m_weather_pictures[kind])
      m_weather_pictures[kind] = load_bitmap_square(get_string_property(kWeatherPictures[kind]), m_base_square_size);
}

void GameViewerClient::free_weather_pictures() {
  // The loop variable is a reference so that the member slot itself is cleared, not a copy;
  // load_weather_pictures relies on empty slots to know what to load.
  for (Hgdi& picture : m_weather_pictures) delete_object_and_clear(picture);
}

const GameUnit* GameViewerClient::drawn_unit_at(MapLoc square) const {
  // The mark is tested first, so a square without MARK_UNIT costs no unit search. A unit whose
  // square was never marked is therefore not drawn.
  if (!(mark_at(square) & MARK_UNIT)) return nullptr;
  for (int level = 0; level <= 3; ++level) {
    const GameUnit* unit = find_unit_at(square, level);
    if (!unit) continue;
    // A sighting that belongs to a player must also pass sighting_shown. If it fails, the search
    // goes on: with a rejected sighting on level 1 and a real unit on level 2, the unit on level 2
    // is returned.
    if (unit->m_gunit_type == GUNIT_UNIT || unit->m_owner == -1 || sighting_shown(*unit, m_turn)) return unit;
  }
  // Level 4 is the last resort and skips the sighting test. The result may still be null.
  return find_unit_at(square, 4);
}

void GameViewerClient::draw_squares(MapLoc from, MapLoc to, Hdc memory_dc, Hdc window_dc, MapViewInfo& info,
                                    Rect& dirty) {
  // Cells are drawn one by one only when this call reports that it did not deal with the area.
  if (copy_area_to_screen(from, to, memory_dc, window_dc, info, dirty)) return;
  int x = 0, y = 0, cols = 0, rows = 0, aw = 0, ah = 0;
  map_area_metrics(from, to, x, y, cols, rows, aw, ah, info, dirty);
  // The width and height divide in the wrap below, so a map without size must leave here.
  if (!info.terrain || info.width <= 0 || info.height <= 0) return;
  ensure_unit_master();
  const int s = info.square_size;
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r) {
      // A cell is skipped when its top left corner lies at or past the edge; a cell that is cut by
      // the edge is still drawn. With x = 0, s = 32 and aw = 100, columns 0 to 3 start at 0, 32,
      // 64 and 96 and are drawn, while column 4 at 128 is not.
      if (x + c * s >= aw || y + r * s >= ah) continue;
      // The area may run over the map's edge and wraps round: on a map 100 wide, from.x = 98 and c
      // = 3 give column 1.
      const MapLoc square(static_cast<uint16_t>((from.x + c) % info.width),
                          static_cast<uint16_t>((from.y + r) % info.height));
      const int sx = x + c * s, sy = y + r * s;
      // The order of the steps from here on is the stacking order: terrain lies at the bottom, and
      // weather and region borders go over the unit.
      draw_terrain_cell(square, sx, sy, memory_dc, info);
      const uint8_t marks = mark_at(square);
      if ((marks & MARK_RESOURCE) && m_resource_image && resource_at(square))
        draw_masked_icon(m_resource_image, sx, sy, memory_dc, memory_dc, true, info);
      if (marks & MARK_ROAD)
        draw_square_links(square, gpi_road_callback, gpi_step_callback, static_cast<GamePlayInterface*>(this), sx, sy,
                          memory_dc, memory_dc, true, info);
      if ((marks & MARK_MINE) && m_mine_image) draw_masked_icon(m_mine_image, sx, sy, memory_dc, memory_dc, true, info);
      if ((marks & MARK_WASTELAND) && m_wasteland_image)
        draw_masked_icon(m_wasteland_image, sx, sy, memory_dc, memory_dc, true, info);
      // The flag needs the square's mark, the game option and the viewer's own toggle together;
      // the hill below works the same way.
      if ((marks & MARK_CTF) && m_ctf_on && m_tog_ctf && m_ctf_image)
        draw_masked_icon(m_ctf_image, sx, sy, memory_dc, memory_dc, true, info);
      if ((marks & MARK_KOTH) && m_koth_on && m_tog_koth && m_koth_image)
        draw_masked_icon(m_koth_image, sx, sy, memory_dc, memory_dc, true, info);
      const GameUnit* unit = m_display_view == SCR_VW_TER ? nullptr : drawn_unit_at(square);
      if (unit) draw_unit_at(*unit, sx, sy, memory_dc, info);
      if (m_tog_weather && (marks & MARK_WEATHER)) {
        const auto it = m_weather.find(square.key());
        // Kind 0 draws nothing on the map, although draw_picture_pane does show its picture. The
        // lookup can miss even when the mark is set, hence the test against end().
        if (it != m_weather.end() && it->second.m_current >= 1 && it->second.m_current <= 5 &&
            m_weather_pictures[it->second.m_current])
          draw_masked_icon(m_weather_pictures[it->second.m_current], sx, sy, memory_dc, memory_dc, true, info);
      }
      // Flags are stored row by row: with m_width = 100, square (3, 2) has cell 203. The size test
      // below covers a vector that has not been filled yet.
      const size_t cell = static_cast<size_t>(square.x) + static_cast<size_t>(square.y) * static_cast<size_t>(m_width);
      if (cell < m_region_border.size() && m_region_border[cell] && info.terrain_database) {
        const TerrainCategory* category = info.terrain_database->category_of_terrain(info.terrain[square.x][square.y]);
        // The flag remembers the result. A square that turns out to have no border gets 0 and is
        // skipped by later passes, until load_game_state sets the flags back to 1. Blank terrain
        // leaves its flag as it was.
        if (category && category->id != CAT_BLANK)
          m_region_border[cell] = draw_region_border(square, sx, sy, memory_dc, memory_dc, gpi_step_callback,
                                                     static_cast<GamePlayInterface*>(this), info.terrain,
                                                     m_category_strips[0], info)
                                      ? 1
                                      : 0;
      }
    }
}

void GameViewerClient::draw_orders(Hdc dc, MapViewInfo& info, int x0, int y0, int, int) {
  if (!info.terrain) return;
  // The strips are handed over in each pass, before any drawing, so the animations work with the
  // handles the viewer holds now.
  m_animations.set_images(m_explode_strip, m_firing_strip, m_mushroom_strip);
  if (m_animations.combat_shown()) m_animations.draw_combat_unit(dc, info, x0, y0);
  if (m_animations.effects_running()) m_animations.draw_explosions(dc, info, x0, y0);
  if (m_animations.nuclear_running()) m_animations.draw_nuclear_explosions(dc, info, x0, y0);
  if (m_tog_mlabs)
    for (const auto& [key, text] : m_map_labels) draw_square_label(dc, MapLoc::from_key(key), text.get(), info, x0, y0);
  if (m_tog_all_uord) draw_player_unit_orders(dc, *this, m_player_position, info, x0, y0);
  // Neutral units have owner -1 and m_player_position can be -1 as well, so equal numbers alone
  // would let a neutral unit through. Drawn last, the shown unit's order lies over the others.
  if (m_tog_uord && m_shown_unit && m_shown_unit->m_owner == m_player_position && m_player_position >= 0)
    draw_unit_order(dc, *m_shown_unit, *this, info, x0, y0, rgb(255, 255, 255), rgb(255, 0, 0), rgb(255, 255, 0));
}

void GameViewerClient::draw_unit_at(const GameUnit& unit, int x, int y, Hdc dc, const MapViewInfo& info) {
  if (!m_unit_master[0]) return;
  UnitIconKey key;
  make_unit_icon_key(key, unit, m_turn, m_active_player);
  draw_unit_image(key, x, y, dc, dc, m_unit_master[0], info.square_size, false,
                  colour_ref(primary_colour(unit.m_owner)), colour_ref(secondary_colour(unit.m_owner)),
                  info.display_view, m_icon_sets, info);
}

// Builds up to three parts, with brackets only where something stands before them. For a city
// named Alpha at 80 percent that makes Tank under an order of kind 29, all toggles on give
// "Alpha(80% : Tank)(Tank)"; with only the efficiency toggle the text is "80% : Tank".
std::string GameViewerClient::map_label_text(const GameUnit& unit) const {
  const UnitType* type = unit.m_type_rec;
  if (!type) return {};
  const bool city = m_tog_city && type->is_city_type;
  const bool producer = type->is_producer;
  // The type the unit's current order produces, if it is a production order.
  const ProductionOrder* production = nullptr;
  // An index outside the order list means no current order. The cast gives null for other kinds of
  // order, so production stays null in both cases.
  if (unit.m_cur_order >= 0 && static_cast<std::size_t>(unit.m_cur_order) < unit.m_orders.size())
    production = dynamic_cast<const ProductionOrder*>(unit.m_orders[static_cast<std::size_t>(unit.m_cur_order)].get());
  const UnitType* product = production && m_unit_db ? m_unit_db->find_type(production->m_product) : nullptr;
  const char* product_name = product && product->long_name ? product->long_name : nullptr;
  std::string text;
  char part[160];
  if (city && unit.m_name.get()) text = unit.m_name.get();
  if (m_tog_peff && producer) {
    const bool after = !text.empty();
    // With a name in front the bracket is left open here; it is closed together with the product
    // name, or on its own when there is none.
    std::snprintf(part, sizeof part, after ? "(%d%%" : "%d%%", static_cast<int>(unit.m_prod_eff));
    text += part;
    if (product_name) {
      std::snprintf(part, sizeof part, after ? " : %s)" : " : %s", product_name);
      text += part;
    } else if (after) {
      text += ")";
    }
  }
  if (m_tog_pdata && producer) {
    const bool after = !text.empty();
    // This part names the product only for an order of kind 29, while the efficiency part names it
    // for any production order. Otherwise two stars show that nothing is being made.
    const bool producing = production && production->m_kind == 29 && product_name;
    if (producing)
      std::snprintf(part, sizeof part, after ? "(%s)" : "%s", product_name);
    else
      std::snprintf(part, sizeof part, "%s", after ? "(**)" : "**");
    text += part;
  }
  return text;
}

void GameViewerClient::draw_labels(Hdc dc, MapViewInfo& info, int x0, int y0, int, int) {
  if (!info.terrain || !(m_tog_city || m_tog_peff || m_tog_pdata)) return;
  for (const auto* list : {&m_units, &m_sightings})
    for (const auto& [id, unit] : *list) {
      if (!unit || !unit->m_type_rec) continue;
      const UnitType& type = *unit->m_type_rec;
      // The unit must match a toggle by its type; map_label_text may still come back empty, for
      // example for a city without a name.
      if (!((type.is_city_type && m_tog_city) || (type.is_producer && (m_tog_peff || m_tog_pdata)))) continue;
      const std::string text = map_label_text(*unit);
      if (text.empty()) continue;
      Point p;
      if (!square_top_left(unit->m_loc, p, info, x0, y0)) continue;
      int width = 0, line = 0;
      measure_text_box(dc, nullptr, text.c_str(), width, line);
      const bool neutral = unit->m_owner == -1;
      // Owner -1 has no seat to take colours from, so neutral labels use fixed white on black.
      const ColorRef background = neutral ? rgb(0, 0, 0) : colour_ref(primary_colour(unit->m_owner));
      const ColorRef foreground = neutral ? rgb(255, 255, 255) : colour_ref(secondary_colour(unit->m_owner));
      // The label is centred below the square. A label 50 wide under a square of 32 starts at p.x
      // - 9 and sticks out 9 on each side.
      draw_text_box(dc, nullptr, text.c_str(), p.x + (info.square_size - width) / 2, p.y + info.square_size,
                    background, foreground);
    }
}

void GameViewerClient::draw_cursor_pass(Hdc dc, MapViewInfo& info, int x0, int y0, int, int) {
  if (!info.terrain || !m_cursor_phase) return;
  draw_cursor(dc, info, m_shown_unit, m_active_player, m_player_position, x0, y0);
}

std::string GameViewerClient::turn_pane_text() const {
  char text[40];
  // A clock value of 0 means no clock is shown: turn 12 gives "12", and with 90 on the clock "12
  // (90)".
  if (m_clock_value != 0)
    std::snprintf(text, sizeof text, "%d (%d)", static_cast<int>(m_turn), static_cast<int>(m_clock_value));
  else
    std::snprintf(text, sizeof text, "%d", static_cast<int>(m_turn));
  return text;
}

void GameViewerClient::draw_turn_pane(const DrawItemStruct* item) {
  paint_turn_pane(item, colour_ref(primary_colour(m_active_player)), turn_pane_text());
}

void GameViewerClient::draw_picture_pane(const DrawItemStruct* item) {
  if (!item || !item->hdc) return;
  // Global weather is stored under the NOLOC key; otherwise the cursor's square decides. A missing
  // record counts as kind 0.
  const auto it = m_weather.find(m_global_weather ? NOLOC : m_cursor.key());
  const int kind = it == m_weather.end() ? 0 : it->second.m_current;
  if (kind < 0 || kind >= 6) return;
  paint_stretched_image(m_weather_pictures[kind], item->hwnd_item, item->hdc);
}

void GameViewerClient::redraw_turn_pane() {
  // This only marks the pane for repainting, and does nothing while there is no status bar.
  if (m_status_bar) invalidate(dialog_item(m_status_bar, IDC_TURN_PANE));
}
