// The play client's drawing passes: the squares (terrain in batches, the top
// unit, decorations), the orders pass with its lines, markers and animations,
// the labels of cities and producers, and the cursor.
#include <algorithm>
#include <cstdio>
#include <string>

#include "Source/combat_event.h"
#include "Source/game_unit.h"
#include "Source/unit_order.h"
#include "playclient/game_play_client.h"
#include "playclient/order_points.h"
#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "settings/util.h"
#include "shell/gdi_helpers.h"
#include "shell/program.h"
#include "shell/square_marks.h"
#include "shell/text_box.h"
#include "shell/unit_icon_key.h"
#include "shell/unit_order_draw.h"

using namespace plat;

namespace {

// Draws the play client's map in passes. draw_squares paints terrain, decorations, units and
// report frames, draw_orders lays routes, markers and animations over a DC, draw_labels adds text
// boxes, and draw_cursor_pass shows the cursor in its on phase. The passes share the overlay bits,
// the display switches and the MapViewInfo that carries scroll position and square size.
// unit_to_draw and label_unit decide which unit stands for a square. The remaining methods draw a
// type's picture for dialogs, tie a window to a square with lines, and flip the display switches.
ColorRef colour_ref(SeatColor c) { return rgb(c.red, c.green, c.blue); }

// Null stands for no current order: an empty list, a negative index or one past the end.
// label_text relies on this when a producer has no production text.
const UnitOrder* current_order(const GameUnit& u) {
  if (u.m_orders.empty() || u.m_cur_order < 0 || static_cast<size_t>(u.m_cur_order) >= u.m_orders.size())
    return nullptr;
  return u.m_orders[static_cast<size_t>(u.m_cur_order)].get();
}

// A pen selected into a DC for the lifetime of the object.
class ScopedPen {
 public:
  // The null brush goes in with the pen, so shapes such as rectangle() come out as outlines and do
  // not cover the map beneath.
  ScopedPen(Hdc dc, int width, ColorRef colour) : m_dc(dc), m_pen(create_pen(PS_SOLID, width, colour)) {
    m_old = select_object(dc, m_pen);
    m_old_brush = select_object(dc, stock_object(NULL_BRUSH));
  }
  // The old objects go back first, because GDI does not properly delete a pen that is still
  // selected into a DC.
  ~ScopedPen() {
    select_object(m_dc, m_old_brush);
    select_object(m_dc, m_old);
    delete_object(m_pen);
  }
  // A copy would restore the DC and delete the same pen twice.
  ScopedPen(const ScopedPen&) = delete;
  ScopedPen& operator=(const ScopedPen&) = delete;

 private:
  Hdc m_dc;
  Hgdi m_pen;
  Hgdi m_old;
  Hgdi m_old_brush;
};

// The path line: a white dot on the first square, markers and 4-pixel lines in
// the colour to each following one, then a thin black line to the end square.
void draw_path_line(Hdc dc, const std::vector<MapLoc>& squares, MapLoc end, ColorRef colour, const MapViewInfo& info,
                    int x0, int y0) {
  // front() and back() below need at least one square.
  if (squares.empty()) return;
  {
    ScopedPen white(dc, 1, rgb(255, 255, 255));
    // ScopedPen has just selected the null brush, so the white one is put over it. It must be
    // swapped out and deleted before the block ends, when ScopedPen restores the brush from
    // before.
    Hgdi brush = create_solid_brush(rgb(255, 255, 255));
    Hgdi old = select_object(dc, brush);
    draw_square_dot(dc, squares.front(), info, x0, y0);
    select_object(dc, old);
    delete_object(brush);
  }
  {
    ScopedPen pen(dc, 4, colour);
    // Starts at 1 because each step joins a square to the one before it. A path of one square gets
    // the white dot and no thick line.
    for (size_t i = 1; i < squares.size(); ++i) {
      draw_square_marker(dc, squares[i], info, x0, y0);
      draw_route_line(dc, squares[i - 1], squares[i], info, x0, y0);
    }
  }
  // The thin line shows a leg that is not yet part of the path. Without the second test it would
  // run from the last square to itself.
  if (!end.is_none() && end != squares.back()) {
    ScopedPen black(dc, 1, 0);
    draw_route_line(dc, squares.back(), end, info, x0, y0);
  }
}

}  // namespace

// ---- what a square shows

const GameUnit* GamePlayClient::unit_to_draw(MapLoc square, int view) const {
  // The terrain view shows no units, and the map check keeps negative coordinates out of the index
  // below.
  if (view == SCR_VW_TER || !on_map(square)) return nullptr;
  const size_t i = static_cast<size_t>(square.x) + static_cast<size_t>(square.y) * static_cast<size_t>(m_width);
  // The occupied bit spares the lookup by level on empty squares. A unit is drawn only where this
  // bit is set, so it has to be kept in step with the units.
  if (i >= m_overlay.size() || !(m_overlay[i] & OVERLAY_OCCUPIED)) return nullptr;
  const GameUnit* unit = nullptr;
  // The lowest level number wins, and a unit whose sighting is not to be shown lets the next level
  // through.
  for (int level = 0; level <= 3 && !unit; ++level) {
    const GameUnit* u = find_unit_at(square, level);
    if (u && sighting_shown(*u, m_turn)) unit = u;
  }
  // Level 4 comes last and is taken without the sighting test.
  if (!unit) unit = find_unit_at(square, 4);
  // While the cursor blinks off over the unit being processed, the square
  // shows what lies beside it.
  const GameUnit* active = m_cur_active_unit;
  // The blink applies only while the active player is this player and the unit still has moves.
  // Otherwise the unit stays drawn in both phases.
  if (unit && square == m_cursor && !m_cursor_phase && active && active->m_moves > 0 && active->m_loc == square &&
      m_active_player == m_player_position) {
    // A carried unit blinks against its host, so the off phase shows the host and not another unit
    // on the square.
    if (active->m_host_id != NO_UNIT_ID) return find_unit(active->m_host_id);
    // Each list leaves out the active unit's own level, and kOrbit leaves out both 0 and 1. For a
    // unit on level 2, the search runs 0, 1, 3, 4. Level 3 falls to the default, kGround.
    static const int kOrbit[] = {2, 3, 4}, kOver[] = {0, 1, 3, 4}, kGround[] = {0, 1, 2, 4}, kSub[] = {0, 1, 2, 3};
    const int* levels = kGround;
    size_t n = 4;
    if (active->in_orbit()) {
      levels = kOrbit;
      n = 3;
    } else if (active->m_level == 2) {
      levels = kOver;
    } else if (active->m_level == 4) {
      levels = kSub;
    }
    for (size_t k = 0; k < n; ++k)
      if (const GameUnit* u = find_unit_at(square, levels[k])) return u;
    // With nothing else on the square, the off phase shows bare terrain and decorations.
    return nullptr;
  }
  return unit;
}

// Finds the first unit, from level 0 up, that has something to say under the present switches.
// With only city names on, a producer that is no city is passed over, and so is a flyer above a
// city. label_text and draw_labels both use it, so text and box colour belong to the same unit.
const GameUnit* GamePlayClient::label_unit(MapLoc square) const {
  const DisplaySwitches& sw = m_switches;
  for (int level = 0; level <= 4; ++level) {
    const GameUnit* u = find_unit_at(square, level);
    if (!u || !u->m_type_rec) continue;
    if ((u->m_type_rec->is_city_type && sw.city_names) ||
        (u->m_type_rec->is_producer && (sw.prod_data || sw.prod_eff)))
      return u;
  }
  return nullptr;
}

// Joins up to three parts in a fixed order: name, efficiency with specialty, product. The written
// flag records that something stands before, which decides whether the next part opens a bracket.
// An empty string means no label, and draw_labels then draws no box.
std::string GamePlayClient::label_text(MapLoc square) const {
  const DisplaySwitches& sw = m_switches;
  const GameUnit* unit = label_unit(square);
  if (!unit) return "";
  const bool city = unit->m_type_rec->is_city_type, producer = unit->m_type_rec->is_producer;
  std::string text;
  bool written = false;
  if (sw.city_names && city) {
    text += unit->m_name.get() ? unit->m_name.get() : "";
    written = true;
  }
  if (sw.prod_eff && producer) {
    // The bracket opened here is closed in one of the two branches below. A city Ab at 80 with
    // specialty Tank gives "Ab(80% : Tank)", without a specialty "Ab(80%)", and with names
    // switched off "80% : Tank".
    text += (written ? "(" : "") + std::to_string(unit->m_prod_eff) + "%";
    const UnitType* specialty = m_unit_db && !unit->m_specialty.IsNone() ? m_unit_db->find_type(unit->m_specialty) : nullptr;
    if (specialty)
      text += std::string(" : ") + (specialty->long_name ? specialty->long_name : "") + (written ? ")" : "");
    else if (written)
      text += ")";
    written = true;
  }
  if (sw.prod_data && producer) {
    // A production text takes precedence; the unit's orders are looked at only when there is none.
    const char* prod = unit->m_prod_text.get();
    if (prod) {
      const std::string p = prod;
      const std::string word = "Producing";
      // The word has 9 letters and the character after it is cut too, so "Producing (Tank)" leaves
      // "(Tank)". The length test makes sure that at least one character remains; any other text
      // shows as "(**)".
      if (p.size() > word.size() + 1 && p.compare(0, word.size(), word) == 0)
        text += p.substr(word.size() + 1);
      else
        text += "(**)";
    } else {
      const UnitOrder* o = current_order(*unit);
      // Both the kind and the class are checked before the cast to ProductionOrder. A producer
      // without such an order shows asterisks in place of a product.
      if (!o || o->m_kind != ORDER_PRODUCING || !o->has_members_of(OrderClass::PRODUCTION)) {
        text += written ? "(**)" : "**";
      } else {
        const UnitType* t = m_unit_db ? m_unit_db->find_type(static_cast<const ProductionOrder*>(o)->m_product) : nullptr;
        const std::string name = t && t->long_name ? t->long_name : "";
        text += written ? "(" + name + ")" : name;
      }
    }
  }
  return text;
}

// ---- squares

void GamePlayClient::draw_weather_icon(MapLoc square, int x, int y, Hdc memory_dc, Hdc window_dc, bool stretch,
                                       const MapViewInfo& info) {
  (void)window_dc;
  // The terrain array is indexed [x][y] right below, so the upper bounds are tested first.
  if (!info.terrain || !m_terr_db || square.x >= info.width || square.y >= info.height) return;
  const TerrainCategory* c = m_terr_db->category_of_terrain(info.terrain[square.x][square.y]);
  if (!c || c->id == CAT_BLANK) return;
  // Global weather is kept as a single entry under NOLOC; local weather has one entry per square
  // key.
  auto it = m_weather.find(m_global_weather ? NOLOC : square.key());
  if (it == m_weather.end()) return;
  const int kind = it->second.m_current;
  // Kinds 1 to 5 have an icon. Kind 0 draws nothing and is no error, while a number outside 0 to 5
  // is reported when assertions are switched on.
  if (kind < 1 || kind > 5) {
    if (kind != 0 && assert_switch_on()) show_assertion("0", "GPCDrawMap", 0);
    return;
  }
  // A reference into the cache, so the bitmap loaded below stays for later squares. Entry 0 of
  // kPictures is not reached, since kind 0 has already returned.
  Hgdi& picture = m_weather_pictures[kind];
  static constexpr PropertyId kPictures[6] = {PROP_WEATHER_SUN_BMP, PROP_WEATHER_FOG_BMP, PROP_WEATHER_CLOUDS_BMP,
                                              PROP_WEATHER_RAIN_BMP, PROP_WEATHER_STORM_BMP, PROP_WEATHER_FLARES_BMP};
  if (!picture) picture = load_bitmap_square(get_string_property(kPictures[kind]), m_base_square_size);
  draw_masked_icon(picture, x, y, memory_dc, memory_dc, stretch, info);
}

// Brings the link marks into line with has_road as it stands now, so the road itself must be added
// or removed before this is called.
void GamePlayClient::update_road_marks(MapLoc square) {
  if (has_road(square)) {
    // Also when the square already joined two roads: its own diagonals join now.
    set_overlay_bit(square, OVERLAY_ROAD_LINK, true);
    mark_road_corner_squares(square, *this, m_overlay);
  } else if (overlay_bit(square, *this, m_overlay, OVERLAY_ROAD_LINK)) {
    recheck_road_corner_marks(square, *this, m_overlay);
    // A removed road leaves a link piece only where two roads still meet.
    recheck_road_corner_mark(square, *this, m_overlay);
  }
}

namespace {
// Callback for draw_square_links. The user pointer must be the GamePlayClient, as the cast cannot
// check it.
bool road_or_link(MapLoc loc, void* user) {
  const auto* client = static_cast<const GamePlayClient*>(user);
  return client->has_road(loc) || overlay_bit(loc, *client, client->overlay(), OVERLAY_ROAD_LINK);
}
bool client_step(MapLoc& loc, int dx, int dy, void* user) {
  return static_cast<const GamePlayClient*>(user)->valid_loc(loc, dx, dy);
}
}  // namespace

// Paints a range of squares into memory_dc. If copy_area_to_screen can serve the range, nothing is
// drawn here. Otherwise the squares are sorted into batches by terrain number, and each square is
// then finished in layers: terrain, decorations, unit, weather, region border, report frame. Later
// layers cover earlier ones, so their order matters.
void GamePlayClient::draw_squares(MapLoc from, MapLoc to, Hdc memory_dc, Hdc window_dc, MapViewInfo& info,
                                  Rect& dirty) {
  if (copy_area_to_screen(from, to, memory_dc, window_dc, info, dirty)) return;
  int x = 0, y = 0, cols = 0, rows = 0, aw = 0, ah = 0;
  map_area_metrics(from, to, x, y, cols, rows, aw, ah, info, dirty);
  if (!info.terrain || !m_terr_db) return;
  ensure_unit_master();
  info.road_images = m_road_images;
  const int s = info.square_size, base = info.base_square_size;
  const size_t squares = static_cast<size_t>(std::max(0, m_width)) * static_cast<size_t>(std::max(0, m_height));
  // 1 means the border has still to be tested, 0 that the last test drew none. A new map size sets
  // every square back to 1.
  if (m_region_border.size() != squares) m_region_border.assign(squares, 1);

  // The walk: column by column, each square's map location and pixel position.
  auto locate = [&](int index, MapLoc& square, int& px, int& py) {
    // The index runs down each column first: with 3 rows, index 7 is column 2, row 1. The max()
    // avoids a division by zero when there are no rows.
    const int c = index / std::max(rows, 1), r = index % std::max(rows, 1);
    px = x + c * s;
    py = y + r * s;
    // Squares that would start beyond the area's right or bottom edge are left out.
    if (px >= aw || py >= ah) return false;
    int mx = from.x + c, my = from.y + r;
    // On a wrapping map 100 squares wide, a start at 98 plus column 3 gives 101, which becomes 1.
    // Only one width is taken off, so a range that runs round a second time fails the grid test
    // below.
    if (mx >= info.width) {
      if (!info.h_wrap) return false;
      mx -= info.width;
    }
    if (my >= info.height) {
      if (!info.v_wrap) return false;
      my -= info.height;
    }
    // Only squares of the grid are read, whatever range was asked for.
    if (mx < 0 || my < 0 || mx >= info.width || my >= info.height) return false;
    square = MapLoc(mx, my);
    return true;
  };
  const int total = cols * rows;
  // At or below the pixel limit, squares are filled with the category's colour instead of a scaled
  // picture.
  const bool flat = s <= info.pixel_limit;
  // One batch per terrain number, in the order the walk first meets each, with
  // its squares in walk order: each strip or brush is selected once.
  struct Spot {
    MapLoc square;
    int x, y;
  };
  // Maps a terrain number to its batch, with one slot for each uint16_t value. All slots must be
  // -1 between calls, which the reset after the walk ensures. Being static and shared, it must not
  // be used from two threads.
  static std::vector<int32_t> batch_of(65536, -1);  // window thread only
  std::vector<uint16_t> numbers;
  std::vector<std::vector<Spot>> batches;
  for (int index = 0; index < total; ++index) {
    Spot spot;
    if (!locate(index, spot.square, spot.x, spot.y)) continue;
    const uint16_t t = info.terrain[spot.square.x][spot.square.y];
    if (batch_of[t] < 0) {
      batch_of[t] = static_cast<int32_t>(batches.size());
      numbers.push_back(t);
      batches.emplace_back();
    }
    batches[static_cast<size_t>(batch_of[t])].push_back(spot);
  }
  // Resets only the slots this call used, which is far cheaper than clearing all 65536. A slot
  // left set would send the next call to a batch that does not exist.
  for (uint16_t t : numbers) batch_of[t] = -1;
  Hdc source = create_compatible_dc(memory_dc);
  Hgdi old_source = nullptr;
  for (size_t b = 0; b < numbers.size(); ++b) {
    const uint16_t t = numbers[b];
    const TerrainCategory* c = m_terr_db->category_of_terrain(t);
    Hgdi brush = nullptr;
    int frame = -1;
    bool have_strip = false;
    if (flat) {
      brush = create_solid_brush(c ? rgb(c->red, c->green, c->blue) : 0);
    } else {
      Hgdi strip = nullptr;
      if (c) {
        // The frame is the terrain number counted from the category's first: with icon_base 300,
        // terrain 304 is frame 4. Blank terrain always takes frame 0.
        frame = c->id == CAT_BLANK ? 0 : static_cast<int>(t) - c->icon_base;
        auto it = m_category_strips[0].find(c->id);
        if (it != m_category_strips[0].end()) strip = it->second;
      }
      // An unknown category, a number below icon_base or a strip that is no bitmap falls back to
      // the blank picture.
      if (frame < 0 || !is_bitmap(strip)) {
        strip = info.blank_terrain_image ? info.blank_terrain_image : m_blank_terrain;
        frame = 0;
      }
      have_strip = is_bitmap(strip);
      if (have_strip) {
        Hgdi previous = select_object(source, strip);
        // Only the first selection returns the DC's original bitmap; later ones return the strip
        // of an earlier batch. The original is needed before the DC is deleted.
        if (!old_source) old_source = previous;
      }
    }
    const bool bordered = c && c->id != CAT_BLANK;
    for (const Spot& spot : batches[b]) {
      const MapLoc square = spot.square;
      const int px = spot.x, py = spot.y;
      // Terrain.
      if (brush)
        fill_rect(memory_dc, Rect{px, py, px + s, py + s}, brush);
      else if (have_strip && s == base)
        bit_blt(memory_dc, px, py, s, s, source, frame * base, 0, SRCCOPY);
      else if (have_strip)
        stretch_blt(memory_dc, px, py, s, s, source, frame * base, 0, base, base, SRCCOPY);
      // Decorations.
      draw_square_overlays(square, px, py, memory_dc, window_dc, info);
      if (const GameUnit* unit = unit_to_draw(square, info.display_view); unit && m_unit_master[0]) {
        UnitIconKey key;
        make_unit_icon_key(key, *unit, m_turn, m_active_player);
        draw_unit_image(key, px, py, memory_dc, memory_dc, m_unit_master[0], s, false,
                        colour_ref(primary_colour(unit->m_owner)), colour_ref(secondary_colour(unit->m_owner)),
                        info.display_view, m_icon_sets, info);
      }
      const size_t cell = static_cast<size_t>(square.x) + static_cast<size_t>(square.y) * static_cast<size_t>(m_width);
      if (m_switches.weather && cell < m_overlay.size() && (m_overlay[cell] & OVERLAY_WEATHER))
        draw_weather_icon(square, px, py, memory_dc, window_dc, true, info);
      // The result is written back, so a square found to have no border is not tested again on
      // later draws.
      if (bordered && cell < m_region_border.size() && m_region_border[cell])
        m_region_border[cell] = draw_region_border(square, px, py, memory_dc, memory_dc, client_step, this,
                                                   info.terrain, m_category_strips[0], info)
                                    ? 1
                                    : 0;
      // The report walks frame the unit of the entry they stand on.
      if (m_recon_walk_index >= 0 && square == m_recon_entry.square)
        draw_report_highlight(m_recon_entry.type, m_recon_entry.owner, 100, px, py, memory_dc, info);
      // When attacker and defender stand on the same square, the attacker's picture is the one
      // shown.
      if (m_combat_walk_index >= 0 && m_combat_entry) {
        const CombatEvent& e = *m_combat_entry;
        if (square == e.m_att_loc)
          draw_report_highlight(e.m_att_type, e.m_att_owner, e.m_att_eff, px, py, memory_dc, info);
        else if (square == e.m_def_loc)
          draw_report_highlight(e.m_def_type, e.m_def_owner, e.m_def_eff, px, py, memory_dc, info);
      }
    }
    if (brush) delete_object(brush);
  }
  // The last strip is taken out of the DC but not deleted, because m_category_strips or the blank
  // picture still holds it for the next draw.
  if (old_source) select_object(source, old_source);
  delete_dc(source);
}

// Builds the icon from the report's own type, owner and efficiency, not from a unit on the map, so
// it can show one that has since moved or gone. It covers whatever unit draw_squares has just
// painted there. The frame is drawn even when no unit images are loaded.
void GamePlayClient::draw_report_highlight(BasicId type, int32_t owner, int32_t efficiency, int x, int y, Hdc dc,
                                           const MapViewInfo& info) {
  const int s = info.square_size;
  if (m_unit_master[0]) {
    UnitIconKey key;
    key.type = type;
    key.owner = owner;
    key.efficiency = efficiency;
    draw_unit_image(key, x, y, dc, dc, m_unit_master[0], s, false, colour_ref(primary_colour(owner)),
                    colour_ref(secondary_colour(owner)), info.display_view, m_icon_sets, info);
  }
  Hgdi dark = create_pen(PS_SOLID, 4, 0), light = create_pen(PS_SOLID, 4, rgb(0xBB, 0xBB, 0));
  draw_3d_frame(x, y, x + s, y + s, dark, light, dc);
  delete_object(dark);
  delete_object(light);
}

void GamePlayClient::draw_square_overlays(MapLoc square, int x, int y, Hdc memory_dc, Hdc window_dc,
                                          const MapViewInfo& info) {
  (void)window_dc;
  const size_t cell = static_cast<size_t>(square.x) + static_cast<size_t>(square.y) * static_cast<size_t>(m_width);
  // A cell outside the overlay counts as having no marks, so only has_road can still draw
  // something.
  const uint8_t bits = cell < m_overlay.size() ? m_overlay[cell] : 0;
  if (has_road(square) || (bits & OVERLAY_ROAD_LINK))
    draw_square_links(square, road_or_link, client_step, this, x, y, memory_dc, memory_dc, true, info);
  if (bits & OVERLAY_MINE) draw_masked_icon(m_mine_image, x, y, memory_dc, memory_dc, true, info);
  if (bits & OVERLAY_WASTELAND) draw_masked_icon(m_wasteland_image, x, y, memory_dc, memory_dc, true, info);
  if (bits & OVERLAY_RESOURCE) draw_masked_icon(m_resource_image, x, y, memory_dc, memory_dc, true, info);
  // These two need both the mark on the square and the player's display switch; the marks above
  // have no switch.
  if ((bits & OVERLAY_KOTH) && m_switches.koth) draw_masked_icon(m_koth_image, x, y, memory_dc, memory_dc, true, info);
  if ((bits & OVERLAY_CTF) && m_switches.ctf) draw_masked_icon(m_ctf_image, x, y, memory_dc, memory_dc, true, info);
}

// ---- orders pass

void GamePlayClient::draw_unit_order(Hdc dc, const GameUnit& unit, const MapViewInfo& info, int x0, int y0,
                                     ColorRef box, ColorRef text, ColorRef route) {
  ::draw_unit_order(dc, unit, *this, info, x0, y0, box, text, route);
}

// Draws what lies over the squares, from bottom to top. The pointer modes form one else-if chain,
// so at most one of manual move, group selection, quick operation and drag shows its line or box.
// Nuclear explosions come after the routes and therefore cover them.
void GamePlayClient::draw_orders(Hdc dc, MapViewInfo& info, int x0, int y0, int width, int height) {
  (void)width;
  (void)height;
  if (!info.terrain) return;
  const ColorRef selection = get_color_property(PROP_SEL_TOP_PEN_COLOR);
  // A pick in progress is drawn before the modes below and does not exclude them.
  if (m_pick_active && !m_pick_path.empty()) {
    ScopedPen pen(dc, 4, selection);
    draw_marked_route(dc, m_pick_path, info, x0, y0);
  }
  if (const std::vector<MapLoc>* path = order_point_editor_pick_path(); path && !path->empty()) {
    ScopedPen pen(dc, 4, selection);
    draw_marked_route(dc, *path, info, x0, y0);
  }
  if (m_callout_shown) draw_callout_lines(dc, info, x0, y0);
  // The strips are handed over on each pass, before any effect is drawn from them.
  m_animations.set_images(m_explode_strip, m_firing_strip, m_mushroom_strip);
  if (m_animations.combat_shown()) m_animations.draw_combat_unit(dc, info, x0, y0);
  if (m_animations.effects_running()) m_animations.draw_explosions(dc, info, x0, y0);
  if (m_manual_move) {
    draw_path_line(dc, m_route_points, m_route_end, selection, info, x0, y0);
  } else if (m_group_select) {
    Point a, b;
    if (square_top_left(m_group_anchor, a, info, x0, y0) && square_bottom_right(m_group_corner, b, info, x0, y0)) {
      // The line grows with the zoom: squares of 48 pixels give a width of 5, squares under 12 a
      // width of 1.
      ScopedPen pen(dc, info.square_size / 12 + 1, get_color_property(PROP_GROUP_BOX_COLOR));
      rectangle(dc, a.x, a.y, b.x, b.y);
    }
  } else if (m_quick_op) {
    if (!m_quick_route.empty()) {
      // The thin line runs to the pending square, or follows the mouse if there is none. If that
      // finds no square either, end stays none and draw_path_line leaves the line out.
      MapLoc end = m_quick_pending;
      if (end.is_none()) square_under_mouse(end);
      draw_path_line(dc, m_quick_route, end, rgb(255, 255, 0), info, x0, y0);
    }
  } else if (m_dragging) {
    draw_path_line(dc, m_drag_route, m_drag_end, selection, info, x0, y0);
  }
  if (m_animations.nuclear_running()) m_animations.draw_nuclear_explosions(dc, info, x0, y0);
  auto text_at = [&](MapLoc square, const char* text) { draw_square_label(dc, square, text, info, x0, y0); };
  if (m_switches.map_labels)
    for (const auto& [key, text] : m_map_labels) text_at(MapLoc::from_key(key), text.get());
  if (m_location_text)
    for (const auto& [key, note] : m_map_notes)
      if (note) text_at(note->m_note_loc, note->m_text.get());
  if (m_switches.all_unit_orders)
    draw_player_unit_orders(dc, *this, m_player_position, info, x0, y0);
  if (m_switches.cur_unit_orders && m_cur_active_unit && m_cur_active_unit->m_owner == m_player_position)
    draw_unit_order(dc, *m_cur_active_unit, info, x0, y0, rgb(255, 255, 255), rgb(255, 0, 0), rgb(255, 255, 0));
  if (m_switches.order_points) {
    std::vector<int32_t> marked;
    for (const auto& point : m_order_points) {
      if (!point) continue;
      // Several order points may share a square; its marker is drawn once, but each point still
      // gets its own path below.
      if (std::find(marked.begin(), marked.end(), point->m_op_loc.key()) == marked.end()) {
        ScopedPen blue(dc, 4, rgb(0, 0, 255));
        draw_square_marker(dc, point->m_op_loc, info, x0, y0);
        marked.push_back(point->m_op_loc.key());
      }
      if (point->m_commands.empty()) continue;
      // A negative start index counts as the first command, and one past the end leaves the point
      // without a path.
      const size_t i = point->m_start_index < 0 ? 0 : static_cast<size_t>(point->m_start_index);
      if (i >= point->m_commands.size()) continue;
      const UnitOrder* order = point->m_commands[i].get();
      // Only a move-to order has a route to show. Kind and class are both tested before the cast
      // to PathOrder.
      if (order->m_kind != ORDER_MOVE_TO || !order->has_members_of(OrderClass::PATH)) continue;
      const auto* path = static_cast<const PathOrder*>(order);
      if (path->m_path.empty()) continue;
      // The point's own square leads the list and the last path square is held back as the end.
      // For point P with path A, B, C, thick lines join P, A and B, and a thin one goes on to C,
      // which gets its marker below.
      std::vector<MapLoc> listed{point->m_op_loc};
      listed.insert(listed.end(), path->m_path.begin(), path->m_path.end() - 1);
      draw_path_line(dc, listed, path->m_path.back(), rgb(255, 255, 0), info, x0, y0);
      ScopedPen yellow(dc, 4, rgb(255, 255, 0));
      draw_square_marker(dc, path->m_path.back(), info, x0, y0);
    }
  }
  if (m_survey) draw_cursor_image_at(dc, info, m_survey_square, x0, y0);
  if (!m_hover_frame.is_none()) {
    Point a, b;
    if (square_top_left(m_hover_frame, a, info, x0, y0) && square_bottom_right(m_hover_frame, b, info, x0, y0)) {
      ScopedPen yellow(dc, 4, rgb(255, 255, 0));
      rectangle(dc, a.x, a.y, b.x, b.y);
    }
  }
  if (m_show_path_mode && !m_path_squares.empty()) {
    ScopedPen grey(dc, 4, rgb(0x80, 0x80, 0x80));
    for (MapLoc square : m_path_squares) draw_square_marker(dc, square, info, x0, y0);
  }
}

// ---- labels pass

void GamePlayClient::draw_labels(Hdc dc, MapViewInfo& info, int x0, int y0, int width, int height) {
  (void)width;
  (void)height;
  if (!info.terrain || !(m_switches.city_names || m_switches.prod_data || m_switches.prod_eff)) return;
  int area_w = 0, area_h = 0;
  ::map_area_size(info, area_w, area_h);
  const int s = std::max(1, info.square_size);
  // The extra column and row cover squares only partly in view: 500 pixels at size 48 give 11
  // columns. The map's size is the upper limit, so a wrapping map smaller than the window has no
  // square labelled twice.
  const int cols = std::min(info.width, area_w / s + 1), rows = std::min(info.height, area_h / s + 1);
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r) {
      // Set afresh for each square, because valid_loc moves the location it is given.
      MapLoc square(info.scroll_x, info.scroll_y);
      if (!valid_loc(square, c, r)) continue;
      const size_t cell = static_cast<size_t>(square.x) + static_cast<size_t>(square.y) * static_cast<size_t>(m_width);
      if (cell >= m_overlay.size() || !(m_overlay[cell] & OVERLAY_OCCUPIED)) continue;
      const std::string text = label_text(square);
      if (text.empty()) continue;
      // The box wears the colour of the unit it names, not of whatever flies over it.
      const GameUnit* unit = label_unit(square);
      Point at;
      if (!unit || !square_top_left(square, at, info, x0, y0)) continue;
      int w = 0, line = 0;
      measure_text_box(dc, nullptr, text.c_str(), w, line);
      ColorRef box = rgb(255, 255, 255), ink = 0;
      // A unit with owner -1 keeps the white box with black text; otherwise the ink is chosen to
      // contrast with the owner's colour.
      if (unit->m_owner != -1) {
        box = colour_ref(primary_colour(unit->m_owner));
        ink = contrast_text_color(box);
      }
      // Centred on the square and allowed to stick out: text 60 wide on a 48 pixel square starts 6
      // pixels to its left.
      draw_text_box(dc, nullptr, text.c_str(), at.x + s / 2 - w / 2, at.y, box, ink);
    }
}

void GamePlayClient::draw_cursor_pass(Hdc dc, MapViewInfo& info, int x0, int y0, int, int) {
  // The off phase draws no cursor. In that same phase unit_to_draw hides the active unit, so the
  // two blink together.
  if (!info.terrain || !m_cursor_phase) return;
  draw_cursor(dc, info, m_cur_active_unit, m_active_player, m_player_position, x0, y0);
}

void GamePlayClient::set_cursor_square(MapLoc square) {
  MapView::set_cursor_square(square);
  redraw_picture_pane();
}

// Draws straight to the window's DC instead of waiting for a paint message. A DC from get_dc must
// be given back with release_dc.
void GamePlayClient::repaint_map() {
  if (!g_main_window) return;
  MapViewInfo info;
  describe_map(info);
  Rect dirty{-1, -1, -1, -1};
  Hdc dc = get_dc(g_main_window);
  draw_map(dc, info, dirty);
  release_dc(g_main_window, dc);
}

// ---- a unit type's picture for the dialogs

void GamePlayClient::draw_type_picture(const UnitIconKey& key, Hwnd button, Hdc dc) {
  const Rect r = client_rect(button);
  draw_type_picture_in(key, dc, Rect{0, 0, r.right - r.left, r.bottom - r.top}, true);
}

// Draws the icon at the map's square size, scales it to the target and copies it over, either on a
// grey ground or with the ground left transparent. The result tells whether unit images were
// there; on false with a valid size and background set, the grey ground has still been painted.
bool GamePlayClient::draw_type_picture_in(const UnitIconKey& key, Hdc dc, const Rect& r, bool background) {
  ensure_unit_master();
  const int s = m_square_size, w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  MapViewInfo info;
  describe_map(info);
  // Drawn on the key colour, so that only the picture itself lands on the DC.
  const ColorRef key_colour = rgb(249, 0, 249);
  // Three bitmaps, each with its own DC: the icon at map size, the scaled copy, and a one-bit mask
  // for the transparent case.
  Hgdi square = create_bitmap(s, s), sized = create_bitmap(w, h), mono = create_mono_bitmap(w, h);
  Hdc mem = create_compatible_dc(dc), out = create_compatible_dc(dc), mask = create_compatible_dc(dc);
  Hgdi old = select_object(mem, square), old_out = select_object(out, sized), old_mask = select_object(mask, mono);
  Hgdi brush = create_solid_brush(background ? rgb(188, 188, 188) : key_colour);
  fill_rect(mem, Rect{0, 0, s, s}, brush);
  delete_object(brush);
  if (m_unit_master[0])
    draw_unit_image(key, 0, 0, mem, mem, m_unit_master[0], s, false, colour_ref(primary_colour(key.owner)),
                    colour_ref(secondary_colour(key.owner)), SCR_VW_GRND, m_icon_sets, info);
  // This mode drops or repeats pixels and does not blend them. Blended edges would no longer equal
  // the key colour and would show as a fringe. It has to be set before the stretch.
  set_stretch_blt_mode(out, COLORONCOLOR);
  stretch_blt(out, 0, 0, w, h, mem, 0, 0, s, s, SRCCOPY);
  if (background)
    bit_blt(dc, r.left, r.top, w, h, out, 0, 0, SRCCOPY);
  else
    draw_transparent(dc, r.left, r.top, w, h, out, 0, 0, mask, key_colour);
  // The bitmaps must leave their DCs before either is deleted.
  select_object(mem, old);
  select_object(out, old_out);
  select_object(mask, old_mask);
  for (Hdc d : {mem, out, mask}) delete_dc(d);
  for (Hgdi g : {square, sized, mono}) delete_object(g);
  return m_unit_master[0] != nullptr;
}

// ---- a window beside a square

void GamePlayClient::place_window_beside_square(Hwnd window, MapLoc square) {
  if (!window || !g_main_window) return;
  m_callout_window = window;
  m_callout_square = square;
  // Scrolling moves the square on the screen, so this has to come before describe_map and the
  // position taken from it.
  bring_into_view(square, 2);
  MapViewInfo info;
  describe_map(info);
  Point at;
  if (!square_top_left(square, at, info, 0, 0)) return;
  const Point screen_at = client_to_screen(g_main_window, at);
  const int s = info.square_size;
  const Rect wr = window_rect(window);
  const int width = wr.right - wr.left, height = wr.bottom - wr.top;
  const Size screen = screen_size();
  const Rect main = window_rect(g_main_window);
  // Centres the window on the square's height: a square at y 400, 48 pixels high, and a window of
  // 200 give 324.
  int top = screen_at.y + (s - height) / 2;
  top = std::max(top, 0);
  if (top + height > screen.cy) top = screen.cy - height;
  if (top < main.top) top = main.top;
  // Applied last, so the main window's limits win over the screen's. A window taller than the main
  // window is aligned with its top.
  if (top + height > main.bottom) top = std::max(main.top, main.bottom - height);
  // The window goes to the side with more room, half a square away. On a screen 1920 wide with 48
  // pixel squares, x 300 puts it at 372 on the right; x 1200 with a width of 400 puts it at 776 on
  // the left.
  int left = screen_at.x < screen.cx / 2 ? screen_at.x + s * 3 / 2 : screen_at.x - s / 2 - width;
  // Set before redraw_map, since draw_orders draws the connecting lines only while this flag is
  // on.
  m_callout_shown = true;
  move_window(window, left, top, width, height, true);
  redraw_map();
}

// Draws two lines from the square to the window's edge, reading the window's position anew each
// time, so a moved window is followed at the next redraw.
void GamePlayClient::draw_callout_lines(Hdc dc, const MapViewInfo& info, int x0, int y0) {
  if (!m_callout_window || !g_main_window) return;
  Point at;
  if (!square_top_left(m_callout_square, at, info, x0, y0)) return;
  const int s = info.square_size;
  const Rect wr = window_rect(m_callout_window);
  const Rect main = window_rect(g_main_window);
  // Top and bottom are held within the main window, so the lines end at the part of the callout
  // that lies beside the map.
  Point top_left = screen_to_client(g_main_window, Point{wr.left, std::max(wr.top, main.top)});
  Point bottom_right = screen_to_client(g_main_window, Point{wr.right, std::min(wr.bottom, main.bottom)});
  ScopedPen grey(dc, 2, rgb(0x80, 0x80, 0x80));
  // With the window to the right, the lines start at the square's left edge and end at the
  // window's left edge. Otherwise they run from the square's right edge to the window's right
  // edge.
  if (top_left.x > at.x) {
    move_to(dc, at.x + 1, at.y);
    line_to(dc, top_left.x, top_left.y);
    move_to(dc, at.x + 1, at.y + s);
    line_to(dc, top_left.x, bottom_right.y);
  } else {
    move_to(dc, at.x + s - 1, at.y - 1);
    line_to(dc, bottom_right.x, top_left.y);
    move_to(dc, at.x + s - 1, at.y + s);
    line_to(dc, bottom_right.x, bottom_right.y);
  }
}

// Forgets the window, so that its handle is not used after it closes, and asks for a repaint to
// remove the lines.
void GamePlayClient::end_window_beside_square() {
  m_callout_shown = false;
  m_callout_window = nullptr;
  if (g_main_window) invalidate(g_main_window);
}

// ---- display switches of the map menu

bool GamePlayClient::display_command(int id) {
  // Each menu id maps to one switch, and the common code below flips it. False tells the caller
  // that the id is no display switch and nothing was changed.
  bool* flag = nullptr;
  switch (id) {
    case 2132: flag = &m_switches.weather; break;
    case 2133: flag = &m_switches.koth; break;
    case 2134: flag = &m_switches.ctf; break;
    case 2559: flag = &m_switches.order_points; break;
    case 2135: flag = &m_switches.city_names; break;
    case 2136: flag = &m_switches.prod_data; break;
    case 2137: flag = &m_switches.prod_eff; break;
    case 2138: flag = &m_switches.map_labels; break;
    case 2952: flag = &m_switches.location_text; break;
    case 2529: flag = &m_switches.cur_unit_orders; break;
    case 2530: flag = &m_switches.all_unit_orders; break;
    default: return false;
  }
  *flag = !*flag;
  // The tick is taken from the flag after the flip, so menu and map agree. Without a menu the
  // switch still works.
  if (m_menu) check_menu_item(m_menu, static_cast<unsigned>(id), MF_BYCOMMAND | (*flag ? MF_CHECKED : 0));
  rebuild_map();
  return true;
}
