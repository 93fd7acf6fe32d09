/*
 * Keeps the editable state of one map or scenario in memory and carries out the loading, saving,
 * painting, area work, undo and redo done on it. Terrain is a grid of letters indexed [x][y], the
 * map layers are collections keyed by MapLoc::key(), and units are owned by m_units, with
 * m_units_by_level pointing at the uncarried ones by level class and square. An edit changes these
 * members, puts an undo record on m_undo if there is one to keep, then asks for terrain variants
 * and a redraw through m_hooks. Loading and make_blank begin with reset(), so a failed attempt
 * leaves an empty document.
 */
#include "editor/editor_document.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>

#include "engine/map_checks.h"
#include "engine/terrain_variants.h"
#include "engine/world_builder_bridge.h"
#include "platform/core/files.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "settings/unit_names.h"
#include "settings/util.h"

namespace {

// The id the next new unit gets. It is shared by every document and reset() leaves it alone, so
// ids given out while editing keep rising from one map to the next.
uint32_t g_unit_counter = 0;

// Text beyond 511 characters is cut off, because vsnprintf stops at the buffer size and still
// writes the end mark. Lists of unknown length are therefore appended to the returned string by
// the caller.
std::string format(const char* fmt, ...) {
  char buffer[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  return buffer;
}

// Without a database, the answer is null. Units keep this pointer in m_unit_type, which is why the
// code tests that field before reading from it.
const UnitType* type_of(const UnitDB* db, BasicId type) { return db ? db->find_type(type) : nullptr; }

const char* short_name(const UnitType* type) { return type && type->short_name ? type->short_name : ""; }

// From the highest level down. The unit area actions walk a square in this order, which also fixes
// the order of the units on the clipboard.
constexpr int kLevelOrder[4] = {LEVEL_ORBITAL, LEVEL_OVERFLIGHT, LEVEL_GROUND, LEVEL_SUB_GROUND};

// The layers in the order a brush records them, with their status words.
struct LayerInfo {
  MapLayer layer;
  // Index into m_layer_tools, the armed flags; layer above selects the data that is changed.
  LayerTool tool;
  const char* word;
};
// Each layer tool that can be armed needs a row here: apply_tool and erase_layers search this
// table for the armed tool and then use the row without a null test. If several are armed, the
// first row wins.
constexpr LayerInfo kLayers[6] = {
    {LAYER_RESOURCES, TOOL_RESOURCE, "Resources"}, {LAYER_MINES, TOOL_MINE, "Mines"},
    {LAYER_CTF_SPAWNS, TOOL_CTF, "Ctf Spawn"},     {LAYER_KOTH, TOOL_KOTH, "Koth"},
    {LAYER_WASTELAND, TOOL_WASTELAND, "Wasteland"}, {LAYER_ROADS, TOOL_ROAD, "Road"},
};

// The closed ranges an axis of a changed area grows to, cut at the map edge.
std::vector<std::pair<int, int>> grown_ranges(int s, int e, int n, bool wrap) {
  // A fixed axis grows by one square on both sides and stops at the edges: with n = 10, 0..4
  // becomes 0..5.
  if (!wrap) return {{std::max(0, s - 1), std::min(n - 1, e + 1)}};
  if (s <= e) {
    // These spans reach all the way round once grown. Without this test, n = 10 with 0..8 would
    // give lo = 9 and hi = 9, a single column instead of the whole axis.
    if ((s == 0 && e >= n - 2) || (s <= 1 && e == n - 1)) return {{0, n - 1}};
    const int lo = s == 0 ? n - 1 : s - 1;
    const int hi = e == n - 1 ? 0 : e + 1;
    // A span that touched the seam has lo and hi on opposite sides of it and is split in two. With
    // n = 10, 3..5 gives 2..6 in one piece, while 0..4 gives lo = 9 and hi = 5, so 9..9 and 0..5.
    if (lo <= hi) return {{lo, hi}};
    return {{lo, n - 1}, {0, hi}};
  }
  // Here the span already crosses the seam, as in 8..1. A gap of one square between e and s would
  // be covered from both sides and the two pieces would overlap, so the whole axis is returned.
  // With n = 10, 8..1 grows to 7..9 and 0..2.
  if (s - e <= 2) return {{0, n - 1}};
  const int hi = e == n - 1 ? 0 : e + 1;
  return {{s - 1, n - 1}, {0, hi}};
}

// lo..hi of an axis, continued across a wrapping edge or clipped at a fixed one.
std::vector<std::pair<int, int>> cut_range(int lo, int hi, int n, bool wrap) {
  // A caller passes a range around a square on the map, so lo may be negative and hi may be n or
  // more. With n = 10 and wrapping, -1..1 becomes 9..9 and 0..1, and 8..10 becomes 8..9 and 0..0.
  if (!wrap) return {{std::max(0, lo), std::min(n - 1, hi)}};
  // Must come before the two seam cases: once the range is shorter than the axis, it can cross
  // only one end, and the pieces cannot overlap.
  if (hi - lo + 1 >= n) return {{0, n - 1}};
  if (lo < 0) return {{lo + n, n - 1}, {0, hi}};
  if (hi >= n) return {{lo, n - 1}, {0, hi - n}};
  return {{lo, hi}};
}

// Pairs each column range with each row range. An area crossing both seams has two of each and so
// yields four rectangles, stored as x0, y0, x1, y1 with inclusive ends.
std::vector<std::array<int, 4>> combine(const std::vector<std::pair<int, int>>& xs,
                                        const std::vector<std::pair<int, int>>& ys) {
  std::vector<std::array<int, 4>> out;
  for (auto [x0, x1] : xs)
    for (auto [y0, y1] : ys) out.push_back({x0, y0, x1, y1});
  return out;
}

}  // namespace

// ---- EditorUnit

EditorUnit::EditorUnit(MapLoc loc, int level, int owner, BasicId type, const std::string& name, const UnitDB* db)
    : m_id(static_cast<int>(g_unit_counter++)), m_loc(loc), m_level(level), m_owner(owner), m_type(type),
      m_name(name), m_unit_type(type_of(db, type)) {}

// Keeps the stored id, since other stored units may name it as their host. Cargo is not linked
// here; that happens when adopt_unit takes the carried units.
EditorUnit::EditorUnit(const MapCity& r, const UnitDB* db)
    : m_id(r.unit_id), m_loc(r.loc), m_level(r.level), m_owner(r.owner), m_host(r.host_id), m_type(r.type),
      m_flag_a(r.capital), m_flag_b(r.important), m_efficiency(r.prod_eff), m_specialty(r.specialty),
      m_name(r.name.get() ? r.name.get() : ""), m_unit_type(type_of(db, r.type)) {
  // Moves the counter past a stored id so that a later new unit cannot take it: after loading id
  // 41 the next new id is at least 42. The id must not be negative, which adopt_stored_units
  // checks first.
  if (g_unit_counter <= static_cast<uint32_t>(r.unit_id)) g_unit_counter = static_cast<uint32_t>(r.unit_id) + 1;
}

// Copies everything but the id, the name and the cargo list. The list would name the original's
// cargo, so it stays empty until clone_unit_tree fills it with the ids of the copies.
EditorUnit::EditorUnit(const EditorUnit& o, const std::string& name)
    : m_id(static_cast<int>(g_unit_counter++)), m_loc(o.m_loc), m_level(o.m_level), m_owner(o.m_owner),
      m_host(o.m_host), m_type(o.m_type), m_flag_a(o.m_flag_a), m_flag_b(o.m_flag_b),
      m_efficiency(o.m_efficiency), m_specialty(o.m_specialty), m_name(name), m_unit_type(o.m_unit_type) {}

// Only looks at the counter. new_unit_name runs while the constructor arguments are being
// evaluated, so the number it reads here is the id that the unit under construction then receives.
uint32_t EditorUnit::next_id() { return g_unit_counter; }

// ---- life cycle

MapEditorDocument::MapEditorDocument() { neutral_colours(); }

MapEditorDocument::~MapEditorDocument() = default;

void MapEditorDocument::status(const std::string& text) const {
  if (m_hooks.status) m_hooks.status(text);
}

// Owner -1 is the neutral side. Its colours have to be put back whenever the colour tables are
// cleared, because loading a scenario fills in only the seats from 0 up.
void MapEditorDocument::neutral_colours() {
  const PropertyColor p = get_color_property_rgb(PROP_NEUTRAL_PLAYER_PRIMARY_COLOR);
  const PropertyColor s = get_color_property_rgb(PROP_NEUTRAL_PLAYER_SECONDARY_COLOR);
  m_primary_colours[-1] = SeatColor{p.red, p.green, p.blue};
  m_secondary_colours[-1] = SeatColor{s.red, s.green, s.blue};
}

void MapEditorDocument::reset() {
  m_terrain.clear();
  m_square_flags.clear();
  m_terrain_clipboard.clear();
  m_clipboard_width = m_clipboard_height = 0;
  m_unit_clipboard.clear();
  // These are plain pointers into m_units, so they are dropped before the units they point at are
  // destroyed.
  m_units_by_level = {};
  m_units.clear();
  m_unit_db.reset();
  m_terr_db.reset();
  m_resources.clear();
  for (auto* layer : {&m_roads, &m_mines, &m_ctf_spawns, &m_koth_squares, &m_wasteland}) layer->clear();
  m_primary_colours.clear();
  m_secondary_colours.clear();
  neutral_colours();
  m_labels.clear();
  m_players.clear();
  m_description.clear();
  m_alliances.clear();
  m_terrain_categories.clear();
  m_map_width = m_map_height = 0;
  m_current_player = -1;
  // A selected terrain or unit is an index into lists that come from the databases just released,
  // so it would pick something else, or nothing, in the next map.
  disarm_tools();
  // The histories describe squares of the map they were made on.
  clear_undo_stacks();
}

// The list borrows its pointers from m_terr_db and has to be rebuilt whenever that database is
// replaced. m_selected_terrain is an index into this list, not a category id.
void MapEditorDocument::refresh_terrain_categories() {
  m_terrain_categories.clear();
  if (!m_terr_db) return;
  // Edge squares are never painted: the brushes leave them alone and could not undo them.
  for (const TerrainCategory* c : m_terr_db->categories)
    if (c && c->id != CAT_BLANK && c->id != 'E') m_terrain_categories.push_back(c);
}

bool MapEditorDocument::make_blank(std::unique_ptr<TerrDB> terr_db, std::unique_ptr<UnitDB> unit_db, int width,
                                   int height, bool h_wrap, bool v_wrap, uint16_t category) {
  // The old document is dropped before the arguments are checked, so a false return leaves an
  // empty document and not the previous one.
  reset();
  if (!terr_db || width < 1 || height < 1 || width > 1000 || height > 1000) return false;
  // The pointer stays valid after the move below, since moving a unique_ptr hands over the
  // database without relocating it.
  const TerrainCategory* c = terr_db->find_category(category);
  if (!c) return false;
  m_terr_db = std::move(terr_db);
  m_unit_db = std::move(unit_db);
  m_map_width = width;
  m_map_height = height;
  m_h_wrap = h_wrap;
  m_v_wrap = v_wrap;
  m_terrain.assign(static_cast<std::size_t>(width),
                   std::vector<uint16_t>(static_cast<std::size_t>(height), static_cast<uint16_t>(c->icon_base)));
  m_square_flags.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  refresh_terrain_categories();
  set_terrain_area_to_map();
  set_unit_area_to_map();
  return true;
}

// ---- files

bool MapEditorDocument::confirm_databases(const std::string& terr_name, const char* unit_name, bool scenario,
                                          const std::string& terr_root, const std::string& unit_root,
                                          EditorFileResult& result) {
  // The names come from the file: only plain folder names inside the database folders.
  const std::string terr_folder = plat::join_path(terr_root, terr_name);
  if (!is_plain_file_name(terr_name.c_str()) || !plat::is_directory(terr_folder)) {
    result.code = 1;
    result.title = "While Confirming Terrain DB";
    result.fold_tool_panel = true;
    return false;
  }
  m_terr_db = std::make_unique<TerrDB>();
  load_terr_db(plat::join_path(terr_folder, "TerrDB.ini").c_str(), *m_terr_db);
  replace_string(m_terr_db->directory, terr_folder.c_str());
  // A scenario gets a unit database object even when its name is empty or not a plain folder name;
  // it then stays unloaded. The message below relies on this when it reads m_unit_db for a
  // scenario.
  if (scenario || (unit_name && *unit_name)) {
    m_unit_db = std::make_unique<UnitDB>();
    const std::string name = unit_name ? unit_name : "";
    if (is_plain_file_name(name.c_str())) {
      const std::string unit_folder = plat::join_path(unit_root, name);
      load_unit_db(plat::join_path(unit_folder, "UnitDB.ini").c_str(), *m_unit_db);
      replace_string(m_unit_db->directory, unit_folder.c_str());
    }
  }
  std::vector<std::string> missing;
  m_terr_db->collect_image_files(missing);
  if (m_unit_db) m_unit_db->collect_icon_files(missing);
  if (missing.empty()) return true;
  auto display = [](const char* name) { return std::string(name ? name : ""); };
  std::string text =
      scenario ? format("The following Image Files are missing from the Databases. (%s, %s)\r\n\r\n ",
                        display(m_terr_db->db_name).c_str(), display(m_unit_db->db_name).c_str())
               : format("The following Terrain Image Files are missing from this Terrain Database. %s\r\n\r\n ",
                        display(m_terr_db->db_name).c_str());
  // Appended outside format, whose buffer would cut a long list of files short.
  for (const std::string& file : missing) text += file + "\r\n";
  result.message = text;
  return false;
}

EditorFileResult MapEditorDocument::load_map(const std::string& path, const std::string& terr_root,
                                             const std::string& unit_root) {
  return load_file(path, false, terr_root, unit_root);
}

EditorFileResult MapEditorDocument::load_scenario(const std::string& path, const std::string& terr_root,
                                                  const std::string& unit_root) {
  return load_file(path, true, terr_root, unit_root);
}

// Reads the file twice: first the summary, which names the databases, then the full body, whose
// letters can be judged only once the terrain database is loaded. Later steps depend on earlier
// ones: map size before the square tests, players before unit owners, units and databases before
// the variant pass.
EditorFileResult MapEditorDocument::load_file(const std::string& path, bool scenario, const std::string& terr_root,
                                              const std::string& unit_root) {
  reset();
  EditorFileResult result;
  const char* title = scenario ? "While Loading A Scenario" : "While Loading A Map";
  // Every failure after this point that goes through here empties the document again, so no
  // half-loaded map remains. The message and the panel flag already set in result are kept.
  auto fail = [&](int code, const char* step) {
    reset();
    result.code = code;
    result.title = step;
    return result;
  };
  std::string terr_name, unit_name;
  if (scenario) {
    ScenarioSummary summary;
    if (int r = read_scenario_summary_file(summary, path.c_str())) {
      result.fold_tool_panel = true;
      return fail(r, title);
    }
    terr_name = summary.map.terrain_db_name.get() ? summary.map.terrain_db_name.get() : "";
    unit_name = summary.map.unit_db_name.get() ? summary.map.unit_db_name.get() : "";
  } else {
    MapSummary summary;
    if (int r = read_map_summary_file(summary, path.c_str())) {
      result.fold_tool_panel = true;
      return fail(r, title);
    }
    terr_name = summary.terrain_db_name.get() ? summary.terrain_db_name.get() : "";
    unit_name = summary.unit_db_name.get() ? summary.unit_db_name.get() : "";
  }
  if (!confirm_databases(terr_name, unit_name.c_str(), scenario, terr_root, unit_root, result)) {
    const EditorFileResult kept = result;
    reset();
    return kept;
  }

  MapBody body;
  ScenarioSides sides;
  OwnedString description;
  std::vector<TreatyRecord> treaties;
  std::FILE* file = plat::open_file(path, "rb");
  if (!file) return fail(78, title);
  // In a scenario file the header stands before the map body, so both are read in this order from
  // the same open file. After a failed header the body is not tried.
  bool ok = !scenario || read_scenario_header(file, sides, description, treaties);
  ok = ok && read_map_body(file, body);
  std::fclose(file);
  // The same checks as a game start: the grid's shape and letters, then every
  // square, owner, level and id below.
  if (!ok || body.width > 1000 || body.height > 1000 || !map_grid_usable(body, *m_terr_db)) return fail(78, title);

  m_map_width = body.width;
  m_map_height = body.height;
  m_h_wrap = body.wrap_x;
  m_v_wrap = body.wrap_y;
  m_terrain = std::move(body.grid);
  m_square_flags.assign(static_cast<std::size_t>(m_map_width) * static_cast<std::size_t>(m_map_height), 0);
  auto on_map = [&](MapLoc loc) { return square_on_map(loc, m_map_width, m_map_height); };
  // Entries for squares outside the map are dropped without failing the load, here and for the
  // other layers and the labels.
  for (const auto& [key, amount] : body.resources)
    if (on_map(MapLoc::from_key(key))) m_resources[key] = amount;
  const std::pair<std::vector<MapLoc>*, std::set<int32_t>*> lists[] = {{&body.roads, &m_roads},
                                                                       {&body.mines, &m_mines},
                                                                       {&body.ctf_spawns, &m_ctf_spawns},
                                                                       {&body.koth_squares, &m_koth_squares},
                                                                       {&body.wasteland, &m_wasteland}};
  for (const auto& [list, set] : lists)
    for (MapLoc loc : *list)
      if (on_map(loc)) set->insert(loc.key());
  for (const auto& [key, text] : body.labels)
    if (on_map(MapLoc::from_key(key))) m_labels[key] = text.get() ? text.get() : "";

  if (scenario) {
    // Has to happen before adopt_stored_units, which checks each owner against the number of
    // players. A plain map leaves the list empty, so owners are checked against zero players.
    m_players = std::move(sides);
    m_description = description.get() ? description.get() : "";
    if (m_description.size() > kMaxDescription) m_description.resize(kMaxDescription);
    const auto players = static_cast<int32_t>(m_players.size());
    for (const TreatyRecord& t : treaties)
      if (treaty_parties_valid(t, players)) m_alliances.push_back(t);
    for (int32_t i = 0; i < players; ++i) {
      m_primary_colours[i] = m_players[static_cast<std::size_t>(i)]->primary;
      m_secondary_colours[i] = m_players[static_cast<std::size_t>(i)]->secondary;
    }
  }

  adopt_stored_units(body.units);

  // The variants of the loaded letters.
  unload_world_builder();
  // The world builder is needed only for this one pass. It is unloaded before and after, and on
  // the failure path too, so that it does not keep pointers to databases that reset() is about to
  // free.
  if (!load_world_builder(nullptr)) return fail(23, "While Initializing Internal WB");
  if (int k = wb_set_databases(m_unit_db.get(), m_terr_db.get())) {
    unload_world_builder();
    return fail(k, title);
  }
  // The vertical wrap flag goes before the horizontal one here, the reverse of step_loc.
  make_map_pretty(m_terrain, m_map_width, m_map_height, m_v_wrap, m_h_wrap, nullptr);
  unload_world_builder();

  refresh_terrain_categories();
  set_terrain_area_to_map();
  set_unit_area_to_map();
  status(format(scenario ? "Scenario %s has been loaded" : "Map %s has been loaded", path.c_str()));
  return result;
}

// Works in two stages: the usable records become units in waiting, then these are placed,
// uncarried ones first. Returns how many carried units name a host whose id is not in ids; a ring
// of hosts that all exist adds nothing to that number.
int MapEditorDocument::adopt_stored_units(std::vector<MapCity>& units) {
  // Units: admitted as the engine admits them, a type the unit database knows,
  // uncarried ones one per square and level class; cargo boards outside-in, and
  // a unit whose host never boards stands on its own square when that is free.
  std::set<int32_t> ids;
  std::vector<std::unique_ptr<EditorUnit>> waiting;
  const auto players = static_cast<int32_t>(m_players.size());
  for (MapCity& stored : units) {
    if (stored.unit_id < 0 || !type_of(m_unit_db.get(), stored.type)) continue;
    if (!stored_unit_admissible(stored.loc, stored.level, stored.unit_id, m_map_width, m_map_height, ids)) continue;
    stored.owner = checked_owner(stored.owner, players);
    auto unit = std::make_unique<EditorUnit>(stored, m_unit_db.get());
    // A unit that names itself as host would wait for itself forever, so it is treated as
    // uncarried.
    if (unit->m_host == unit->m_id) unit->m_host = -1;
    waiting.push_back(std::move(unit));
  }
  // Places a unit on its own square. If that square and level class are taken, the unit is
  // destroyed on return; its cargo then finds no host and is stood on its own in a later round.
  auto stand = [&](std::unique_ptr<EditorUnit> unit) {
    unit->m_host = -1;
    auto& level_map = m_units_by_level[static_cast<std::size_t>(level_class(unit->m_level))];
    if (level_map.count(unit->m_loc.key())) return;
    adopt_unit(std::move(unit));
  };
  std::vector<std::unique_ptr<EditorUnit>> carried;
  int orphans = 0;
  for (auto& unit : waiting) {
    if (unit->m_host == -1) {
      stand(std::move(unit));
    } else {
      if (!ids.count(unit->m_host)) ++orphans;
      carried.push_back(std::move(unit));
    }
  }
  // find_unit sees only adopted units, so a unit can board only after its host has. If 5 rides in
  // 6, 6 rides in 7 and they are listed in that order, 7 stands first, the first pass boards 6 and
  // the second boards 5. Each round removes at least one unit from the list, so the loop ends.
  while (!carried.empty()) {
    bool progress = false;
    for (auto it = carried.begin(); it != carried.end();) {
      EditorUnit* host = find_unit((*it)->m_host);
      if (!host) {
        ++it;
        continue;
      }
      (*it)->m_loc = host->m_loc;
      adopt_unit(std::move(*it));
      it = carried.erase(it);
      progress = true;
    }
    if (!progress) {
      // A missing host or a ring of hosts: the first such unit stands alone.
      stand(std::move(carried.front()));
      carried.erase(carried.begin());
    }
  }
  return orphans;
}

// Collects the document into the form the file writers take. It walks m_units, which also owns the
// clipboard copies, so the clipboard must be emptied first or its units would be written with area
// offsets as their squares.
MapBody MapEditorDocument::make_body(bool scenario) const {
  MapBody body;
  if (m_unit_db && m_unit_db->icon_name) body.unit_db_name = m_unit_db->icon_name;
  body.width = m_map_width;
  body.height = m_map_height;
  body.wrap_x = m_h_wrap;
  body.wrap_y = m_v_wrap;
  body.grid = m_terrain;
  body.resources = m_resources;
  const std::pair<const std::set<int32_t>*, std::vector<MapLoc>*> lists[] = {{&m_roads, &body.roads},
                                                                             {&m_mines, &body.mines},
                                                                             {&m_ctf_spawns, &body.ctf_spawns},
                                                                             {&m_koth_squares, &body.koth_squares},
                                                                             {&m_wasteland, &body.wasteland}};
  for (const auto& [set, list] : lists)
    for (int32_t key : *set) list->push_back(MapLoc::from_key(key));
  for (const auto& [key, text] : m_labels) body.labels[key] = text.c_str();
  for (const auto& [id, unit] : m_units) {
    const bool city = unit->m_unit_type && unit->m_unit_type->is_city_type;
    // A plain map has no players, so it keeps only neutral units and cities, and the cities are
    // written as neutral. A city of player 2 is saved with owner -1, while other units of that
    // player are left out. A scenario keeps every unit and its owner.
    if (!scenario && unit->m_owner != -1 && !city) continue;
    MapCity c;
    c.unit_id = unit->m_id;
    c.loc = unit->m_loc;
    c.level = unit->m_level;
    c.owner = scenario ? unit->m_owner : -1;
    c.host_id = unit->m_host;
    c.type = unit->m_type;
    c.capital = unit->m_flag_a;
    c.important = unit->m_flag_b;
    c.prod_eff = unit->m_efficiency;
    c.specialty = unit->m_specialty;
    c.name = unit->m_name.c_str();
    body.units.push_back(std::move(c));
  }
  return body;
}

EditorFileResult MapEditorDocument::save_map(const std::string& folder, const std::string& name) {
  EditorFileResult result;
  if (!m_terr_db || !has_document()) return result;
  // The copies live in m_units and would otherwise be saved with the map. As a result, nothing is
  // left to paste after a save.
  clear_unit_clipboard();
  const MapBody body = make_body(false);
  if (int r = save_map_file(folder.c_str(), name.c_str(), *m_terr_db, body)) {
    result.code = r;
    result.title = "While Saving A Map";
  }
  return result;
}

EditorFileResult MapEditorDocument::save_scenario(const std::string& folder, const std::string& name) {
  EditorFileResult result;
  if (!m_terr_db || !m_unit_db || !has_document()) return result;
  // Tested before the clipboard is cleared, so a refused save leaves the clipboard as it was.
  if (m_players.empty()) {
    result.title = "No Players";
    result.message = "This scenario has no players. Please save as a map.";
    return result;
  }
  clear_unit_clipboard();
  const MapBody body = make_body(true);
  if (int r = save_scenario_file(folder.c_str(), name.c_str(), *m_terr_db, body, m_players,
                                 OwnedString(m_description.c_str()), m_alliances)) {
    result.code = r;
    result.title = "While Saving A Map";
  }
  return result;
}

// ---- geometry

bool MapEditorDocument::step_location(MapLoc& loc, int dx, int dy) const {
  if (!has_document()) return false;
  if (dx == 0 && dy == 0) return square_on_map(loc, m_map_width, m_map_height);
  return step_loc(loc, dx, dy, m_map_width, m_map_height, m_h_wrap, m_v_wrap);
}

// Turns a level into an index from 0 to 3 for m_units_by_level. Any value other than the three
// listed goes to class 3, so the index is always in range.
int MapEditorDocument::level_class(int level) {
  switch (level) {
    case LEVEL_SUB_GROUND: return 0;
    case LEVEL_GROUND: return 1;
    case LEVEL_OVERFLIGHT: return 2;
    default: return 3;
  }
}

// On a fixed axis the corners must be in order and stay off the outermost squares: with width 20,
// columns 1 to 18. On a wrapping axis the first corner may be the larger one, and the area then
// runs across the seam. The area methods test this before they touch a square.
bool MapEditorDocument::area_is_valid(MapLoc ul, MapLoc lr) const {
  const int w = m_map_width, h = m_map_height;
  if (ul.is_none() || lr.is_none() || ul.x >= w || lr.x >= w || ul.y >= h || lr.y >= h) return false;
  if (!m_h_wrap && !(1 <= ul.x && ul.x <= lr.x && lr.x <= w - 2)) return false;
  if (!m_v_wrap && !(1 <= ul.y && ul.y <= lr.y && lr.y <= h - 2)) return false;
  return true;
}

// Gives the offset of the last column and row, one less than their number, so loops run up to and
// including it. On a wrapping map 20 wide, columns 18 to 2 give -16 + 20 = 4: the five columns 18,
// 19, 0, 1 and 2.
void MapEditorDocument::area_extent(MapLoc ul, MapLoc lr, int& columns, int& rows) const {
  columns = lr.x - ul.x;
  if (columns < 0) columns += m_map_width;
  rows = lr.y - ul.y;
  if (rows < 0) rows += m_map_height;
}

bool MapEditorDocument::area_contains(MapLoc s, MapLoc ul, MapLoc lr) const {
  // When a is greater than b the range crosses the seam and consists of two ends. For 18..2, both
  // 19 and 1 are inside and 10 is not.
  auto in = [](int v, int a, int b) { return a <= b ? (v >= a && v <= b) : (v >= a || v <= b); };
  return in(s.x, ul.x, lr.x) && in(s.y, ul.y, lr.y);
}

// Turns offsets inside an area into a map square. One subtraction is enough because both the
// corner and the offset are smaller than the map size: 18 + 3 on a width of 20 gives 1.
MapLoc MapEditorDocument::area_square(MapLoc ul, int i, int j) const {
  int x = ul.x + i, y = ul.y + j;
  if (x >= m_map_width) x -= m_map_width;
  if (y >= m_map_height) y -= m_map_height;
  return MapLoc(x, y);
}

std::vector<MapLoc> MapEditorDocument::area_squares(MapLoc ul, MapLoc lr) const {
  int cols = 0, rows = 0;
  area_extent(ul, lr, cols, rows);
  std::vector<MapLoc> out;
  for (int i = 0; i <= cols; ++i)
    for (int j = 0; j <= rows; ++j) out.push_back(area_square(ul, i, j));
  return out;
}

// The area with a border of one square, since the variant of a square next to the area can depend
// on what changed inside it.
std::vector<std::array<int, 4>> MapEditorDocument::refresh_rectangles(MapLoc ul, MapLoc lr) const {
  return combine(grown_ranges(ul.x, lr.x, m_map_width, m_h_wrap), grown_ranges(ul.y, lr.y, m_map_height, m_v_wrap));
}

std::vector<std::array<int, 4>> MapEditorDocument::brush_rectangles(MapLoc centre, int size) const {
  // The brush radius plus one square of border. Size 3 has radius 1, so c is 2 and the rectangle
  // is five squares wide before it is cut.
  const int c = (size - 1) / 2 + 1;
  return combine(cut_range(centre.x - c, centre.x + c, m_map_width, m_h_wrap),
                 cut_range(centre.y - c, centre.y + c, m_map_height, m_v_wrap));
}

// Lists the squares from the centre outwards, ring by ring. An even size acts like the odd size
// below it: 3 and 4 both have radius 1 and give at most nine squares. Squares beyond a fixed edge
// are left out.
std::vector<MapLoc> MapEditorDocument::brush_squares(MapLoc centre, int size) const {
  std::vector<MapLoc> out;
  const int r = (std::clamp(size, 1, kMaxBrushSize) - 1) / 2;
  std::set<int32_t> seen;  // a small wrapping map meets a square twice
  for (int d = 0; d <= r; ++d)
    for (int dx = -d; dx <= d; ++dx)
      for (int dy = -d; dy <= d; ++dy) {
        // Keeps only the outline at distance d; the squares inside it were listed by the smaller
        // rings.
        if (std::abs(dx) != d && std::abs(dy) != d) continue;
        MapLoc s = centre;
        if (!step_location(s, dx, dy)) continue;
        if (seen.insert(s.key()).second) out.push_back(s);
      }
  return out;
}

// ---- variants and redraw

void MapEditorDocument::ensure_variant_database() const {
  // The world builder holds one current pair of databases for the whole program. Comparing the
  // terrain pointer avoids setting it again for each rectangle of a refresh.
  if (wb_current_terrain_db() != m_terr_db.get()) wb_set_databases(m_unit_db.get(), m_terr_db.get());
}

void MapEditorDocument::refresh_rectangle(int x0, int y0, int x1, int y1, bool variants) {
  if (variants) {
    ensure_variant_database();
    // The two sizes are passed as the distance from first to last square, without adding one, as
    // area_extent counts them.
    make_map_region_pretty(m_terrain, x0, y0, x1 - x0, y1 - y0, m_map_width, m_map_height, m_v_wrap, m_h_wrap,
                           false, nullptr);
  }
  if (m_hooks.redraw_rect) m_hooks.redraw_rect(x0, y0, x1, y1);
}

void MapEditorDocument::refresh_brush_area(MapLoc centre, int size) {
  for (const auto& r : brush_rectangles(centre, size)) refresh_rectangle(r[0], r[1], r[2], r[3], m_selected_terrain >= 0);
}

// For area actions: all rectangles get their variants first, and the display is rebuilt once at
// the end instead of once for each rectangle.
void MapEditorDocument::refresh_terrain_between(MapLoc ul, MapLoc lr) {
  ensure_variant_database();
  for (const auto& r : refresh_rectangles(ul, lr))
    make_map_region_pretty(m_terrain, r[0], r[1], r[2] - r[0], r[3] - r[1], m_map_width, m_map_height, m_v_wrap,
                           m_h_wrap, false, nullptr);
  if (m_hooks.rebuild) m_hooks.rebuild();
}

// ---- tools

bool MapEditorDocument::layer_tool_armed() const {
  return std::any_of(m_layer_tools.begin(), m_layer_tools.end(), [](bool b) { return b; });
}

bool MapEditorDocument::tool_armed() const {
  return m_selected_terrain >= 0 || m_selected_neutral_unit >= 0 || m_selected_player_unit >= 0 || layer_tool_armed();
}

void MapEditorDocument::disarm_tools() {
  m_selected_terrain = m_selected_neutral_unit = m_selected_player_unit = -1;
  m_layer_tools = {};
}

bool MapEditorDocument::layer_has(MapLayer layer, MapLoc s) const {
  const int32_t key = s.key();
  switch (layer) {
    case LAYER_RESOURCES: return m_resources.count(key) != 0;
    case LAYER_MINES: return m_mines.count(key) != 0;
    case LAYER_CTF_SPAWNS: return m_ctf_spawns.count(key) != 0;
    case LAYER_KOTH: return m_koth_squares.count(key) != 0;
    case LAYER_WASTELAND: return m_wasteland.count(key) != 0;
    case LAYER_ROADS: return m_roads.count(key) != 0;
  }
  return false;
}

// Resources carry an amount and live in a map, while the other layers only record whether a square
// is present. The amount is ignored for those, and a layer not named below means roads.
void MapEditorDocument::set_layer(MapLayer layer, MapLoc s, bool present, int32_t amount) {
  const int32_t key = s.key();
  if (layer == LAYER_RESOURCES) {
    if (present)
      m_resources[key] = amount;
    else
      m_resources.erase(key);
    return;
  }
  std::set<int32_t>* set = layer == LAYER_MINES        ? &m_mines
                           : layer == LAYER_CTF_SPAWNS ? &m_ctf_spawns
                           : layer == LAYER_KOTH       ? &m_koth_squares
                           : layer == LAYER_WASTELAND  ? &m_wasteland
                                                       : &m_roads;
  if (present)
    set->insert(key);
  else
    set->erase(key);
}

// One stroke of the armed tool. Terrain comes before layers, layers before units, and the player
// palette before the neutral one. The record created for that choice gathers the changes of the
// whole brush, so one undo takes back one stroke.
void MapEditorDocument::apply_tool(MapLoc square, bool with_sound) {
  if (!has_document() || !step_location(square, 0, 0)) return;
  std::unique_ptr<UndoRecord> record;
  const LayerInfo* layer = nullptr;
  const TerrainCategory* category = nullptr;
  if (m_selected_terrain >= 0 && m_selected_terrain < static_cast<int>(m_terrain_categories.size())) {
    category = m_terrain_categories[static_cast<std::size_t>(m_selected_terrain)];
    record = std::make_unique<TerrainBrushRecord>(m_brush_size, square.x, square.y);
  } else if (layer_tool_armed()) {
    for (const LayerInfo& l : kLayers)
      if (m_layer_tools[l.tool]) {
        layer = &l;
        break;
      }
    record = std::make_unique<LayerBrushRecord>(square.x, square.y, m_brush_size, layer->layer);
  }
  const UnitType* unit_type = nullptr;
  bool player_palette = false;
  if (!record && m_unit_db) {
    const int index = m_selected_player_unit >= 0 ? m_selected_player_unit : m_selected_neutral_unit;
    player_palette = m_selected_player_unit >= 0;
    if (index >= 0 && index < static_cast<int>(m_unit_db->types.size())) {
      unit_type = m_unit_db->types[static_cast<std::size_t>(index)];
      record = std::make_unique<UnitPlacementRecord>();
    }
  }
  // No tool is armed, or the selected index lies outside its list.
  if (!record) return;
  bool refused_loudly = false;
  for (MapLoc s : brush_squares(square, m_brush_size)) {
    const TerrainCategory* here = m_terr_db ? m_terr_db->category_of_terrain(terrain_at(s)) : nullptr;
    // Edge squares are left as they are by every tool.
    if (here && here->id == 'E') continue;
    if (category) {
      // Compares categories and not letters, because one category has many variant letters.
      // Repainting a square with its own category would otherwise replace its variant and fill the
      // record with changes that mean nothing.
      if (here == category || (here && here->id == category->id)) continue;
      auto& r = static_cast<TerrainBrushRecord&>(*record);
      r.m_before[s.key()] = terrain_at(s);
      m_terrain[s.x][s.y] = static_cast<uint16_t>(category->icon_base);
      // The stored letter is the plain base of the category. Variants are chosen later, by the
      // refresh after the whole brush is painted.
      r.m_after[s.key()] = m_terrain[s.x][s.y];
      status(format("%s %s [ %d, %d ]", category->name ? category->name : "", "placed at ", s.x, s.y));
    } else if (layer) {
      // A square that already has the layer keeps its old resource amount and stays out of the
      // record, so undo does not remove what was there before the stroke.
      if (layer_has(layer->layer, s)) continue;
      auto& r = static_cast<LayerBrushRecord&>(*record);
      r.m_before[s.key()] = false;
      r.m_after[s.key()] = true;
      r.m_amount_after[s.key()] = m_default_resource;
      set_layer(layer->layer, s, true, m_default_resource);
      status(format("%s %s [ %d, %d ]", layer->word, "placed at ", s.x, s.y));
    } else if (unit_type) {
      place_unit(unit_type->basic_id, player_palette ? m_current_player : -1, player_palette, s,
                 static_cast<UnitPlacementRecord&>(*record), refused_loudly);
    }
  }
  // One sound for the stroke, however many squares refused the unit.
  if (with_sound && refused_loudly && m_hooks.error_sound) m_hooks.error_sound();
  record_undo(std::move(record));
  refresh_brush_area(square, m_brush_size);
}

// An empty square and level class receives the unit directly; on an occupied one it tries to board
// the unit standing there. Owner, carrying rule and room are tested in that order, and the first
// refusal ends the attempt. Only a placed unit enters the undo record.
void MapEditorDocument::place_unit(BasicId type, int owner, bool owner_test, MapLoc s, UnitPlacementRecord& record,
                                   bool& refused_loudly) {
  const UnitType* t = type_of(m_unit_db.get(), type);
  if (!t) return;
  EditorUnit* carrier = find_square_unit(s, m_current_level);
  if (!carrier) {
    EditorUnit* unit = adopt_unit(
        std::make_unique<EditorUnit>(s, m_current_level, owner, type, new_unit_name(type), m_unit_db.get()));
    record.m_unit_ids.push_back(unit->m_id);
    status(format("%s %s [ %d, %d ]", unit->m_name.c_str(), "placed at ", s.x, s.y));
    return;
  }
  // Applies to the player palette only. A neutral unit is let through with owner -1 whoever owns
  // the carrier.
  if (owner_test && carrier->m_owner != owner) {
    status("Cannot Stack Units of different players");
    return;
  }
  if (!m_unit_db->can_carry(carrier->m_type, type)) {
    status(format("%s %s %s", short_name(t), "cannot be carried by", short_name(carrier->m_unit_type)));
    refused_loudly = true;
    return;
  }
  // The sum starts with the new unit and adds the direct cargo; what the cargo itself carries is
  // not counted. With capacity 4 and cargo worth 2 and 1, a new unit worth 1 makes 4 and fits, one
  // worth 2 makes 5 and is refused.
  int64_t load = t->portage_value;
  for (int id : carrier->m_cargo)
    if (const EditorUnit* cargo = find_unit(id)) load += cargo->m_unit_type ? cargo->m_unit_type->portage_value : 0;
  const int64_t capacity = carrier->m_unit_type ? carrier->m_unit_type->portage_capacity : 0;
  if (load > capacity) {
    status(format("%s %s %s", carrier->m_name.c_str(), "is too full to carry another", short_name(t)));
    refused_loudly = true;
    return;
  }
  auto unit = std::make_unique<EditorUnit>(s, m_current_level, owner, type, new_unit_name(type), m_unit_db.get());
  unit->m_host = carrier->m_id;
  EditorUnit* placed = adopt_unit(std::move(unit));
  record.m_unit_ids.push_back(placed->m_id);
  status(format("%s %s %s", placed->m_name.c_str(), "loaded onto", carrier->m_name.c_str()));
}

// Takes ownership and links the unit in one of two ways: an uncarried unit enters the level index,
// a carried one is added to its host's cargo by id. The host must be adopted first, and an
// uncarried unit needs a free square, because the index entry is overwritten.
EditorUnit* MapEditorDocument::adopt_unit(std::unique_ptr<EditorUnit> unit) {
  EditorUnit* raw = unit.get();
  m_units[raw->m_id] = std::move(unit);
  if (raw->m_host == -1) {
    m_units_by_level[static_cast<std::size_t>(level_class(raw->m_level))][raw->m_loc.key()] = raw;
    update_unit_mark(raw->m_loc);
  } else if (EditorUnit* host = find_unit(raw->m_host)) {
    host->m_cargo.push_back(raw->m_id);
  }
  return raw;
}

// The counterpart of apply_tool for layers. Only squares that have the layer are changed and
// recorded, so erasing over bare squares leaves nothing to undo.
void MapEditorDocument::erase_layers(MapLoc square) {
  if (!has_document() || !layer_tool_armed() || !step_location(square, 0, 0)) return;
  const LayerInfo* layer = nullptr;
  for (const LayerInfo& l : kLayers)
    if (m_layer_tools[l.tool]) {
      layer = &l;
      break;
    }
  auto record = std::make_unique<LayerBrushRecord>(square.x, square.y, m_brush_size, layer->layer);
  for (MapLoc s : brush_squares(square, m_brush_size)) {
    const TerrainCategory* here = m_terr_db ? m_terr_db->category_of_terrain(terrain_at(s)) : nullptr;
    if (here && here->id == 'E') continue;
    if (!layer_has(layer->layer, s)) continue;
    record->m_before[s.key()] = true;
    record->m_after[s.key()] = false;
    // The amount has to be read before set_layer erases it, since undo needs it to restore the
    // same deposit.
    if (layer->layer == LAYER_RESOURCES) record->m_amount_before[s.key()] = m_resources[s.key()];
    set_layer(layer->layer, s, false, 0);
  }
  record_undo(std::move(record));
  refresh_brush_area(square, m_brush_size);
}

// Finds only the unit standing on the square; its cargo is reached through m_cargo. Levels of the
// same class share one place.
EditorUnit* MapEditorDocument::find_square_unit(MapLoc s, int level) const {
  const auto& map = m_units_by_level[static_cast<std::size_t>(level_class(level))];
  auto it = map.find(s.key());
  return it == map.end() ? nullptr : it->second;
}

EditorUnit* MapEditorDocument::find_unit(int id) const {
  auto it = m_units.find(id);
  return it == m_units.end() ? nullptr : it->second.get();
}

std::string MapEditorDocument::new_unit_name(BasicId type) const {
  const UnitType* t = type_of(m_unit_db.get(), type);
  if (!t) return "";
  if (char* listed = m_unit_db ? next_unit_name(t, *m_unit_db) : nullptr) {
    // Both name functions return an array that the caller must release with delete[], so the text
    // is copied first.
    std::string name = listed;
    delete[] listed;
    return name;
  }
  char* made = make_unit_ordinal_name(static_cast<int>(EditorUnit::next_id()), t, nullptr, 0);
  std::string name = made ? made : "";
  delete[] made;
  return name;
}

// Sets the top bit of the square's flags when a unit stands there on any level and leaves the
// other seven bits alone. It reads the level index, so it must run after the index has changed.
// The flags are one flat array by rows, y * width + x, unlike the terrain grid.
void MapEditorDocument::update_unit_mark(MapLoc s) {
  if (!square_on_map(s, m_map_width, m_map_height) || m_square_flags.empty()) return;
  bool any = false;
  for (const auto& map : m_units_by_level) any = any || map.count(s.key());
  uint8_t& flag = m_square_flags[static_cast<std::size_t>(s.y) * m_map_width + s.x];
  flag = any ? (flag | 0x80) : (flag & 0x7F);
}

// Destroys units with everything they carry, cargo first. It does not touch the level index or the
// cargo list of a surviving host: callers must remove those links first, or the index would keep
// pointers to destroyed units. Unknown ids are skipped.
void MapEditorDocument::delete_units(const std::vector<int>& ids) {
  for (int id : ids) {
    auto it = m_units.find(id);
    if (it == m_units.end()) continue;
    const std::vector<int> cargo = it->second->m_cargo;
    delete_units(cargo);
    // Looked up again because the nested call has erased entries from m_units.
    it = m_units.find(id);
    if (it == m_units.end()) continue;
    const MapLoc loc = it->second->m_loc;
    m_units.erase(it);
    update_unit_mark(loc);
  }
}

void MapEditorDocument::unlink_unit(EditorUnit& unit) {
  if (unit.m_host == -1) {
    auto& map = m_units_by_level[static_cast<std::size_t>(level_class(unit.m_level))];
    auto it = map.find(unit.m_loc.key());
    // The entry is removed only if it is this unit's own; another unit may hold the same square
    // and level class by now.
    if (it != map.end() && it->second == &unit) map.erase(it);
  } else if (EditorUnit* host = find_unit(unit.m_host)) {
    auto it = std::find(host->m_cargo.begin(), host->m_cargo.end(), unit.m_id);
    if (it != host->m_cargo.end()) host->m_cargo.erase(it);
  }
}

void MapEditorDocument::delete_square_units(MapLoc square) {
  std::vector<int> ids;
  for (auto& map : m_units_by_level) {
    auto it = map.find(square.key());
    if (it == map.end()) continue;
    ids.push_back(it->second->m_id);
    // Taken out of the index before delete_units runs, as that call requires.
    map.erase(it);
  }
  delete_units(ids);
  update_unit_mark(square);
}

void MapEditorDocument::set_tree_owner(EditorUnit& unit, int owner) {
  unit.m_owner = owner;
  for (int id : unit.m_cargo)
    if (EditorUnit* c = find_unit(id)) set_tree_owner(*c, owner);
}

// Changes positions only. An uncarried unit must be taken out of the level index before and
// entered again after, as move_units_in_area does.
void MapEditorDocument::move_unit_tree(EditorUnit& unit, MapLoc square) {
  unit.m_loc = square;
  for (int id : unit.m_cargo)
    if (EditorUnit* c = find_unit(id)) move_unit_tree(*c, square);
}

EditorUnit* MapEditorDocument::top_host(EditorUnit& unit) {
  EditorUnit* u = &unit;
  // The count stops the walk if hosts ever form a ring, since no real chain is longer than the
  // number of units. A host that cannot be found also ends it, and the last unit reached is
  // returned.
  for (std::size_t guard = 0; u->m_host != -1 && guard <= m_units.size(); ++guard) {
    EditorUnit* h = find_unit(u->m_host);
    if (!h) break;
    u = h;
  }
  return u;
}

// Cargo comes before its carrier, so a caller going through the list meets the innermost units
// first.
void MapEditorDocument::collect_unit_tree(EditorUnit& unit, std::vector<EditorUnit*>& list) {
  for (int id : unit.m_cargo)
    if (EditorUnit* c = find_unit(id)) collect_unit_tree(*c, list);
  list.push_back(&unit);
}

// ---- undo and redo

void MapEditorDocument::clear_undo_stacks() {
  m_undo.clear();
  m_redo.clear();
}

// An action that changed nothing is not kept, and the redo steps survive it. A real change clears
// them, because they describe a state that no longer follows from the map.
void MapEditorDocument::record_undo(std::unique_ptr<UndoRecord> record) {
  if (!record) return;
  bool empty = false;
  switch (record->kind) {
    case UNDO_UNITS_PLACED: empty = static_cast<UnitPlacementRecord&>(*record).m_unit_ids.empty(); break;
    case UNDO_TERRAIN_BRUSH: empty = static_cast<TerrainBrushRecord&>(*record).m_after.empty(); break;
    case UNDO_LAYER_BRUSH: empty = static_cast<LayerBrushRecord&>(*record).m_after.empty(); break;
    case UNDO_TERRAIN_AREA: empty = static_cast<TerrainAreaRecord&>(*record).m_after.empty(); break;
    // A fill keeps no map of new letters, only the one value it wrote, so its old letters show
    // whether it did anything.
    case UNDO_TERRAIN_FILL: empty = static_cast<TerrainFillRecord&>(*record).m_before.empty(); break;
  }
  if (empty) return;
  m_redo.clear();
  // Trimmed in batches: once the stack is larger than kUndoTrimAbove, the oldest records go until
  // kUndoTrimTo remain, and then the new one is added.
  if (m_undo.size() > static_cast<std::size_t>(kUndoTrimAbove))
    while (m_undo.size() > static_cast<std::size_t>(kUndoTrimTo)) m_undo.pop_front();
  m_undo.push_back(std::move(record));
}

// Units deleted since the stroke are skipped. Anything loaded onto a placed unit later is removed
// with it. The unit is unlinked while it still exists, and its square is copied because the mark
// can be updated only after the erase.
void MapEditorDocument::remove_placed_units(const UnitPlacementRecord& record) {
  for (int id : record.m_unit_ids) {
    EditorUnit* unit = find_unit(id);
    if (!unit) continue;
    const std::vector<int> cargo = unit->m_cargo;
    delete_units(cargo);
    unlink_unit(*unit);
    const MapLoc loc = unit->m_loc;
    m_units.erase(id);
    update_unit_mark(loc);
  }
}

void MapEditorDocument::undo() {
  if (m_undo.empty()) {
    status("Nothing left to undo");
    return;
  }
  std::unique_ptr<UndoRecord> record = std::move(m_undo.back());
  m_undo.pop_back();
  switch (record->kind) {
    case UNDO_UNITS_PLACED: {
      auto& r = static_cast<UnitPlacementRecord&>(*record);
      remove_placed_units(r);
      status(format("%d unit(s) removed (Cannot be re-done)", static_cast<int>(r.m_unit_ids.size())));
      // Dropping the record here keeps it off the redo stack, so placed units cannot be brought
      // back.
      record.reset();
      break;
    }
    case UNDO_TERRAIN_BRUSH: {
      auto& r = static_cast<TerrainBrushRecord&>(*record);
      for (auto [key, value] : r.m_before) {
        const MapLoc s = MapLoc::from_key(key);
        if (square_on_map(s, m_map_width, m_map_height)) m_terrain[s.x][s.y] = value;
      }
      status(format("%d square(s) undone", static_cast<int>(r.m_before.size())));
      refresh_brush_area(MapLoc(r.centre_x, r.centre_y), r.brush_size);
      break;
    }
    case UNDO_LAYER_BRUSH: {
      auto& r = static_cast<LayerBrushRecord&>(*record);
      for (auto [key, was] : r.m_before) {
        const MapLoc s = MapLoc::from_key(key);
        if (!square_on_map(s, m_map_width, m_map_height)) continue;
        // Only squares whose present state differs from the old one are changed, so a deposit that
        // is already there again keeps its amount.
        const bool now = layer_has(r.m_layer, s);
        if (was && !now) {
          auto amount = r.m_amount_before.find(key);
          set_layer(r.m_layer, s, true, amount != r.m_amount_before.end() ? amount->second : m_default_resource);
        } else if (!was && now) {
          set_layer(r.m_layer, s, false, 0);
        }
      }
      status(format("%d square(s) undone", static_cast<int>(r.m_before.size())));
      refresh_brush_area(MapLoc(r.centre_x, r.centre_y), r.brush_size);
      break;
    }
    case UNDO_TERRAIN_AREA:
    case UNDO_TERRAIN_FILL: {
      const bool fill = record->kind == UNDO_TERRAIN_FILL;
      const auto& before = fill ? static_cast<TerrainFillRecord&>(*record).m_before
                                : static_cast<TerrainAreaRecord&>(*record).m_before;
      for (auto [key, value] : before) {
        const MapLoc s = MapLoc::from_key(key);
        if (square_on_map(s, m_map_width, m_map_height)) m_terrain[s.x][s.y] = value;
      }
      status("Terrain Area Undone");
      if (fill)
        refresh_terrain_between(static_cast<TerrainFillRecord&>(*record).upper_left,
                                static_cast<TerrainFillRecord&>(*record).lower_right);
      else
        refresh_terrain_between(static_cast<TerrainAreaRecord&>(*record).upper_left,
                                static_cast<TerrainAreaRecord&>(*record).lower_right);
      break;
    }
  }
  // The newest undone step goes to the front, where redo takes it first.
  if (record) m_redo.push_front(std::move(record));
  if (m_hooks.rebuild) m_hooks.rebuild();
}

void MapEditorDocument::redo() {
  if (m_redo.empty()) return;
  std::unique_ptr<UndoRecord> record = std::move(m_redo.front());
  m_redo.pop_front();
  auto set_terrain = [&](int32_t key, int value) {
    const MapLoc s = MapLoc::from_key(key);
    if (square_on_map(s, m_map_width, m_map_height)) m_terrain[s.x][s.y] = static_cast<uint16_t>(value);
  };
  switch (record->kind) {
    case UNDO_UNITS_PLACED: break;  // never on the redo stack
    case UNDO_TERRAIN_BRUSH: {
      auto& r = static_cast<TerrainBrushRecord&>(*record);
      for (auto [key, value] : r.m_after) set_terrain(key, value);
      status(format("%d square(s) re-done", static_cast<int>(r.m_after.size())));
      refresh_brush_area(MapLoc(r.centre_x, r.centre_y), r.brush_size);
      break;
    }
    case UNDO_LAYER_BRUSH: {
      auto& r = static_cast<LayerBrushRecord&>(*record);
      for (auto [key, is] : r.m_after) {
        const MapLoc s = MapLoc::from_key(key);
        if (!square_on_map(s, m_map_width, m_map_height)) continue;
        const bool now = layer_has(r.m_layer, s);
        if (is && !now) {
          auto amount = r.m_amount_after.find(key);
          set_layer(r.m_layer, s, true, amount != r.m_amount_after.end() ? amount->second : m_default_resource);
        } else if (!is && now) {
          set_layer(r.m_layer, s, false, 0);
        }
      }
      status(format("%d square(s) re-done", static_cast<int>(r.m_after.size())));
      refresh_brush_area(MapLoc(r.centre_x, r.centre_y), r.brush_size);
      break;
    }
    case UNDO_TERRAIN_AREA: {
      auto& r = static_cast<TerrainAreaRecord&>(*record);
      for (auto [key, value] : r.m_after) set_terrain(key, value);
      status("Terrain Area Redone");
      refresh_terrain_between(r.upper_left, r.lower_right);
      break;
    }
    case UNDO_TERRAIN_FILL: {
      auto& r = static_cast<TerrainFillRecord&>(*record);
      // The old letters are used only for their keys; every square gets the single fill value.
      for (auto [key, value] : r.m_before) set_terrain(key, r.m_fill_value);
      status("Terrain Area Re-done");
      refresh_terrain_between(r.upper_left, r.lower_right);
      break;
    }
  }
  // Pushed directly and not through record_undo, which would clear the redo steps still waiting.
  m_undo.push_back(std::move(record));
  if (m_hooks.rebuild) m_hooks.rebuild();
}

// ---- terrain area

void MapEditorDocument::whole_map_corners(MapLoc& ul, MapLoc& lr) const {
  ul = MapLoc(0, 0);
  lr = MapLoc(m_map_width - 1, m_map_height - 1);
  if (!m_v_wrap) ul.y = 1, lr.y = static_cast<uint16_t>(m_map_height - 2);
  if (!m_h_wrap) ul.x = 1, lr.x = static_cast<uint16_t>(m_map_width - 2);
}

void MapEditorDocument::set_terrain_area_to_map() {
  whole_map_corners(m_terrain_area_upper_left, m_terrain_area_lower_right);
  if (m_show_terrain_area && m_hooks.rebuild) m_hooks.rebuild();
  status("Terrain Area Set To Entire Map");
}

void MapEditorDocument::fill_terrain_area(uint16_t category_id) {
  const MapLoc ul = m_terrain_area_upper_left, lr = m_terrain_area_lower_right;
  if (!has_document() || !area_is_valid(ul, lr)) return;
  const TerrainCategory* c = m_terr_db->find_category(category_id);
  if (!c) return;
  auto record = std::make_unique<TerrainFillRecord>(ul, lr, c->icon_base);
  for (MapLoc s : area_squares(ul, lr)) {
    // The old letter with its exact variant is saved before the base letter replaces it, so undo
    // restores the square as it looked.
    record->m_before[s.key()] = terrain_at(s);
    m_terrain[s.x][s.y] = static_cast<uint16_t>(c->icon_base);
  }
  record_undo(std::move(record));
  refresh_terrain_between(ul, lr);
  status("Terrain Area Filled");
}

// Moves each letter from offset (i, j) to the offset that target returns. target has to reach
// every offset of the area exactly once, or some squares would end up with zero. The result is
// built in a separate image, because writing in place would overwrite letters not yet read.
void MapEditorDocument::remap_terrain_area(MapLoc ul, MapLoc lr, const std::function<void(int, int, int&, int&)>& target) {
  int cols = 0, rows = 0;
  area_extent(ul, lr, cols, rows);
  const int w = cols + 1, h = rows + 1;
  auto record = std::make_unique<TerrainAreaRecord>(ul, lr);
  Grid image(static_cast<std::size_t>(w), std::vector<uint16_t>(static_cast<std::size_t>(h)));
  for (int i = 0; i < w; ++i)
    for (int j = 0; j < h; ++j) {
      const MapLoc s = area_square(ul, i, j);
      record->m_before[s.key()] = terrain_at(s);
      int ti = 0, tj = 0;
      target(i, j, ti, tj);
      image[static_cast<std::size_t>(ti)][static_cast<std::size_t>(tj)] = terrain_at(s);
    }
  for (int i = 0; i < w; ++i)
    for (int j = 0; j < h; ++j) {
      const MapLoc s = area_square(ul, i, j);
      m_terrain[s.x][s.y] = image[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      record->m_after[s.key()] = m_terrain[s.x][s.y];
    }
  record_undo(std::move(record));
}

// Only a square area can be turned, since the result has to fit the same corners; otherwise
// nothing changes and false is returned. Clockwise, (a, b) lands at (n-1-b, a): with n = 3 the
// corner (0, 0) goes to (2, 0), and counter-clockwise to (0, 2).
bool MapEditorDocument::rotate_terrain_area(bool ccw) {
  const MapLoc ul = m_terrain_area_upper_left, lr = m_terrain_area_lower_right;
  int cols = 0, rows = 0;
  area_extent(ul, lr, cols, rows);
  if (!has_document() || !area_is_valid(ul, lr) || cols != rows) return false;
  const int n = cols + 1;
  // counter-clockwise: (i, j) takes (n-1-j, i), so the old (a, b) lands at (b, n-1-a).
  remap_terrain_area(ul, lr, [&](int i, int j, int& ti, int& tj) {
    ti = ccw ? j : n - 1 - j;
    tj = ccw ? n - 1 - i : i;
  });
  refresh_terrain_between(ul, lr);
  status("Terrain Area Rotated");
  return true;
}

void MapEditorDocument::flip_terrain_area(bool left_right) {
  const MapLoc ul = m_terrain_area_upper_left, lr = m_terrain_area_lower_right;
  if (!has_document() || !area_is_valid(ul, lr)) return;
  int cols = 0, rows = 0;
  area_extent(ul, lr, cols, rows);
  status("Terrain Area flipped");
  remap_terrain_area(ul, lr, [&](int i, int j, int& ti, int& tj) {
    // cols is the last offset, so in five columns 0 and 4 change places, 1 and 3 do too, and 2
    // stays.
    ti = left_right ? cols - i : i;
    tj = left_right ? j : rows - j;
  });
  refresh_terrain_between(ul, lr);
}

void MapEditorDocument::copy_terrain_area() {
  const MapLoc ul = m_terrain_area_upper_left, lr = m_terrain_area_lower_right;
  if (!has_document() || !area_is_valid(ul, lr)) return;
  int cols = 0, rows = 0;
  area_extent(ul, lr, cols, rows);
  // The extent is one less than the number of columns and rows. Letters are copied with their
  // variants and stay on the clipboard until the next copy or reset.
  m_clipboard_width = cols + 1;
  m_clipboard_height = rows + 1;
  m_terrain_clipboard.assign(static_cast<std::size_t>(m_clipboard_width),
                             std::vector<uint16_t>(static_cast<std::size_t>(m_clipboard_height)));
  for (int i = 0; i < m_clipboard_width; ++i)
    for (int j = 0; j < m_clipboard_height; ++j)
      m_terrain_clipboard[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = terrain_at(area_square(ul, i, j));
  status("Terrain Area Copied");
}

void MapEditorDocument::paste_terrain_area() {
  const MapLoc ul = m_terrain_area_upper_left, lr = m_terrain_area_lower_right;
  if (!has_document() || !area_is_valid(ul, lr)) return;
  int cols = 0, rows = 0;
  area_extent(ul, lr, cols, rows);
  // Pastes from the upper left corner, no further than the area and the clipboard both reach. A 5
  // by 3 clipboard in a 4 by 6 area changes 4 by 3 squares and leaves the rest. An empty clipboard
  // gives an empty record, which record_undo drops.
  const int n = std::min(cols + 1, m_clipboard_width), m = std::min(rows + 1, m_clipboard_height);
  auto record = std::make_unique<TerrainAreaRecord>(ul, lr);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const MapLoc s = area_square(ul, i, j);
      record->m_before[s.key()] = terrain_at(s);
      m_terrain[s.x][s.y] = m_terrain_clipboard[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      record->m_after[s.key()] = m_terrain[s.x][s.y];
    }
  record_undo(std::move(record));
  status("Terrain Area Pasted");
  refresh_terrain_between(ul, lr);
}

// ---- unit area

void MapEditorDocument::set_unit_area_to_map() {
  whole_map_corners(m_unit_area_upper_left, m_unit_area_lower_right);
  if (m_show_unit_area && m_hooks.rebuild) m_hooks.rebuild();
  status("Unit Area Set To Entire Map");
}

// Deletes on all four level classes, cargo included, and makes no undo record.
void MapEditorDocument::delete_units_in_area() {
  const MapLoc ul = m_unit_area_upper_left, lr = m_unit_area_lower_right;
  if (!has_document() || !area_is_valid(ul, lr)) return;
  for (MapLoc s : area_squares(ul, lr))
    for (int level : kLevelOrder) {
      EditorUnit* unit = find_square_unit(s, level);
      if (!unit) continue;
      // delete_units leaves the index alone, so the entry goes first; its square mark then comes
      // out right as well.
      m_units_by_level[static_cast<std::size_t>(level_class(level))].erase(s.key());
      delete_units({unit->m_id});
    }
}

// All units are lifted from the index first and set down afterwards. In one pass a unit moved from
// column 0 to column 4 would be picked up again when the loop got there, or would overwrite one
// still waiting. The pointers stay good because m_units is not changed. target must not send two
// squares to one.
bool MapEditorDocument::move_units_in_area(MapLoc ul, MapLoc lr,
                                           const std::function<void(int, int, int&, int&)>& target) {
  int cols = 0, rows = 0;
  area_extent(ul, lr, cols, rows);
  std::vector<EditorUnit*> moved;
  for (int i = 0; i <= cols; ++i)
    for (int j = 0; j <= rows; ++j) {
      const MapLoc source = area_square(ul, i, j);
      int ti = 0, tj = 0;
      target(i, j, ti, tj);
      const MapLoc dest = area_square(ul, ti, tj);
      for (int level : kLevelOrder) {
        EditorUnit* unit = find_square_unit(source, level);
        if (!unit) continue;
        m_units_by_level[static_cast<std::size_t>(level_class(level))].erase(source.key());
        move_unit_tree(*unit, dest);
        moved.push_back(unit);
      }
      update_unit_mark(source);
    }
  for (EditorUnit* unit : moved) {
    m_units_by_level[static_cast<std::size_t>(level_class(unit->m_level))][unit->m_loc.key()] = unit;
    update_unit_mark(unit->m_loc);
  }
  return true;
}

bool MapEditorDocument::rotate_unit_area(bool ccw) {
  const MapLoc ul = m_unit_area_upper_left, lr = m_unit_area_lower_right;
  int cols = 0, rows = 0;
  area_extent(ul, lr, cols, rows);
  if (!has_document() || !area_is_valid(ul, lr) || cols != rows) return false;
  const int n = cols + 1;
  // The same mapping as rotate_terrain_area, so units keep their place on the terrain when both
  // areas have the same corners.
  move_units_in_area(ul, lr, [&](int i, int j, int& ti, int& tj) {
    ti = ccw ? j : n - 1 - j;
    tj = ccw ? n - 1 - i : i;
  });
  if (m_hooks.rebuild) m_hooks.rebuild();
  status("Unit Area Rotated");
  return true;
}

void MapEditorDocument::flip_unit_area(bool left_right) {
  const MapLoc ul = m_unit_area_upper_left, lr = m_unit_area_lower_right;
  if (!has_document() || !area_is_valid(ul, lr)) return;
  int cols = 0, rows = 0;
  area_extent(ul, lr, cols, rows);
  move_units_in_area(ul, lr, [&](int i, int j, int& ti, int& tj) {
    ti = left_right ? cols - i : i;
    tj = left_right ? j : rows - j;
  });
  status("Unit Area flipped");
  if (m_hooks.rebuild) m_hooks.rebuild();
}

// Copies a unit with all it carries, innermost first, under new ids and names. The copy is owned
// by m_units but is uncarried and not in the level index, and it still has the original's square.
// The caller has to move it and then either index it or keep its id on the clipboard.
EditorUnit* MapEditorDocument::clone_unit_tree(EditorUnit& unit) {
  std::vector<EditorUnit*> cargo;
  const std::vector<int> ids = unit.m_cargo;
  for (int id : ids)
    if (EditorUnit* c = find_unit(id)) cargo.push_back(clone_unit_tree(*c));
  // The name is made after the cargo has been copied, so the number it may contain is the id this
  // copy gets.
  auto copy = std::make_unique<EditorUnit>(unit, new_unit_name(unit.m_type));
  copy->m_host = -1;
  EditorUnit* raw = copy.get();
  m_units[raw->m_id] = std::move(copy);
  for (EditorUnit* c : cargo) {
    c->m_host = raw->m_id;
    raw->m_cargo.push_back(c->m_id);
  }
  return raw;
}

void MapEditorDocument::clear_unit_clipboard() {
  const std::vector<int> ids = std::move(m_unit_clipboard);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  m_unit_clipboard.clear();
  // No unlinking is needed here: clipboard units stand in no level index and have no host.
  delete_units(ids);
}

void MapEditorDocument::copy_unit_area() {
  const MapLoc ul = m_unit_area_upper_left, lr = m_unit_area_lower_right;
  if (!has_document() || !area_is_valid(ul, lr)) return;
  clear_unit_clipboard();
  int cols = 0, rows = 0;
  area_extent(ul, lr, cols, rows);
  for (int i = 0; i <= cols; ++i)
    for (int j = 0; j <= rows; ++j)
      for (int level : kLevelOrder) {
        EditorUnit* unit = find_square_unit(area_square(ul, i, j), level);
        if (!unit) continue;
        EditorUnit* copy = clone_unit_tree(*unit);
        // On the clipboard a unit's location is its offset from the upper left corner of the area,
        // not a map square. Pasting adds it to the new corner.
        move_unit_tree(*copy, MapLoc(i, j));
        m_unit_clipboard.push_back(copy->m_id);
      }
  status("Unit Area Copied");
}

void MapEditorDocument::paste_unit_area() {
  const MapLoc ul = m_unit_area_upper_left, lr = m_unit_area_lower_right;
  // An empty clipboard pastes nothing, so it clears nothing either.
  if (!has_document() || !area_is_valid(ul, lr) || m_unit_clipboard.empty()) return;
  // Frees every square and level class in the area, so the index entries written below replace
  // nothing. The clipboard units are untouched, as they are not in the index.
  delete_units_in_area();
  auto record = std::make_unique<UnitPlacementRecord>();
  for (int id : m_unit_clipboard) {
    EditorUnit* p = find_unit(id);
    if (!p) continue;
    const MapLoc dest = area_square(ul, p->m_loc.x, p->m_loc.y);
    // Skips units that do not fit when the target area is smaller than the copied one. With the
    // corner at 10, 10 and an area ending at 12, 12, offset (2, 1) lands on 12, 11 and is kept,
    // while offset (3, 0) is skipped.
    if (!area_contains(dest, ul, lr)) continue;
    // The clipboard unit is copied again and stays where it is, so the same clipboard can be
    // pasted more than once.
    EditorUnit* c = clone_unit_tree(*p);
    // Only the outermost unit is recorded; undo removes its cargo along with it.
    record->m_unit_ids.push_back(c->m_id);
    move_unit_tree(*c, dest);
    m_units_by_level[static_cast<std::size_t>(level_class(c->m_level))][dest.key()] = c;
    update_unit_mark(dest);
  }
  status("Unit Area Pasted");
  record_undo(std::move(record));
}
