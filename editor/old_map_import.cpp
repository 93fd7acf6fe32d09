/*
 * Turns what the old-file reader returns into editor records and builds a document from them. The
 * import loads the default databases first, because terrain letters and unit types are looked up
 * in them, then reads and converts the file, and only then fills the document. Cities are
 * converted before units: they take the first ids, and the square-to-city map they fill gives
 * units standing there a host. The world builder is loaded just for the last step, which picks the
 * terrain pictures, and is unloaded before the import returns. A failure leaves the document
 * reset.
 */
#include "editor/old_map_import.h"

#include <filesystem>
#include <set>

#include "engine/terrain_variants.h"
#include "engine/world_builder_bridge.h"
#include "mapgen/builder_records.h"
#include "platform/core/files.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "settings/unit_names.h"
#include "settings/util.h"

namespace {

// Indexed by old type 0 to 13. Some old types share an entry: 1 and 9 both give IN, 2 and 11 both
// give FI.
constexpr const char* kNewTypes[14] = {"CI", "IN", "FI", "TR", "DD", "SS", "CR",
                                       "BB", "AC", "IN", "AR", "FI", "BO", "AB"};

// The unit type the table names for an old type, whether the database has it or not.
BasicId table_type(int old_type) {
  if (old_type == OLD_NO_PRODUCTION) return BasicId();
  if (old_type < 0 || old_type > 13) return BasicId("IN");
  return BasicId(kNewTypes[old_type]);
}

std::string id_text(BasicId id) {
  return {static_cast<char>(id.FirstChar()), static_cast<char>(id.SecondChar())};
}

// These are the indexes whose entries in kNewTypes are FI and BO, so the two lists must change
// together.
bool is_air_type(int old_type) { return old_type == 2 || old_type == 11 || old_type == 12; }

SeatColor seat_colour(const PropertyColor& c) { return SeatColor{c.red, c.green, c.blue}; }

// The index is the new side's position, not the old owner number. A stored player colour supplies
// components 0 to 2 as primary and 3 to 5 as secondary; without one a random pair is drawn, so two
// imports of the same file can differ in colour.
std::unique_ptr<ScenarioSide> make_side(int index) {
  auto side = std::make_unique<ScenarioSide>();
  if (has_player_color(index)) {
    auto part = [&](int component) { return static_cast<uint8_t>(get_player_color_component(component, index)); };
    side->primary = SeatColor{part(0), part(1), part(2)};
    side->secondary = SeatColor{part(3), part(4), part(5)};
  } else {
    PropertyColor first, second;
    make_random_color_pair(first, second);
    side->primary = seat_colour(first);
    side->secondary = seat_colour(second);
  }
  return side;
}

// An old submarine is the database's submarine as it sails on the surface; a
// type of the sub-ground level without such a form stays at that level.
void surface_form(const UnitDB& units, BasicId& type, int& level) {
  const UnitType* t = units.find_type(type);
  if (!t || !t->is_sub_level()) return;
  // The risen type is taken only if the database has it, so a type that was found on entry can
  // still be looked up afterwards.
  if (t->can_rise && t->rise_changes_type && units.find_type(t->rise_type)) {
    type = t->rise_type;
    return;
  }
  level = LEVEL_SUB_GROUND;
}

void convert_cities(const OldMapFile& file, const UnitDB& units, OldConversion& out, std::set<int>& owners,
                    std::map<int32_t, int32_t>& city_at) {
  // Without a CI type no city is made and city_at stays empty, so unit ids then start at 0 and no
  // unit finds a city as host.
  if (!units.find_type(BasicId("CI"))) return;
  int32_t id = 0;
  for (const OldCity& city : file.cities) {
    MapCity c;
    c.unit_id = id++;
    c.loc = MapLoc(city.x, city.y);
    c.level = LEVEL_GROUND;
    c.owner = city.owner == OLD_NO_OWNER ? -1 : city.owner;
    c.type = BasicId("CI");
    c.prod_eff = city.efficiency;
    c.specialty = old_unit_type(units, city.production);
    int level = LEVEL_GROUND;
    if (!c.specialty.IsNone()) surface_form(units, c.specialty, level);
    // old_unit_type gives none both for no production and for a type the database lacks. Asking
    // the table again tells them apart: 14 stays none and is not counted, while 5 with no SS in
    // the database adds one to the city productions of SS.
    const BasicId wanted = table_type(city.production);
    if (c.specialty.IsNone() && !wanted.IsNone()) ++out.dropped[id_text(wanted)].second;
    c.name = city.named ? city.name.c_str() : "Unknown";
    if (c.owner != -1) owners.insert(c.owner);
    city_at.emplace(c.loc.key(), c.unit_id);
    out.units.push_back(std::move(c));
  }
}

void convert_units(const OldMapFile& file, const UnitDB& units, OldConversion& out, std::set<int>& owners,
                   const std::map<int32_t, int32_t>& city_at) {
  // Unit ids are this base plus the record index, so carrier indexes translate by the same
  // addition: with 3 cities, record 5 gets id 8 and its carrier 2 becomes host 5. Skipped records
  // leave gaps in the ids, which must not be closed up.
  const auto cities = static_cast<int32_t>(out.units.size());
  for (std::size_t h = 0; h < file.units.size(); ++h) {
    const OldUnit& u = file.units[h];
    // Empty records, and owners no file declares, make no unit and no side.
    if (u.empty() || u.owner >= OLD_MAX_SIDES) continue;
    MapCity c;
    c.unit_id = cities + static_cast<int32_t>(h);
    c.loc = MapLoc(u.x, u.y);
    c.host_id = u.carrier == -1 ? -1 : cities + u.carrier;
    if (c.host_id == -1) {
      auto it = city_at.find(c.loc.key());
      if (it != city_at.end()) c.host_id = it->second;
    }
    int level = c.host_id == -1 && is_air_type(u.type) ? LEVEL_OVERFLIGHT : LEVEL_GROUND;
    c.owner = u.owner;
    // Done before the type lookup, so an owner whose units are all left out still gets a side.
    owners.insert(u.owner);
    c.type = old_unit_type(units, u.type);
    if (c.type.IsNone()) {
      ++out.dropped[id_text(table_type(u.type))].first;
      continue;
    }
    surface_form(units, c.type, level);
    c.level = level;
    if (u.named) {
      c.name = u.name.c_str();
    } else {
      char* text = make_unit_ordinal_name(c.unit_id, units.find_type(c.type), nullptr, 0);
      c.name = text;
      delete[] text;
    }
    out.units.push_back(std::move(c));
  }
}

const char* setting_text(PropertyId id) {
  const char* value = get_string_property(id);
  return value ? value : "";
}

bool all_letters_known(const MapEditorDocument::Grid& grid, const TerrDB& terrain) {
  for (const auto& column : grid)
    for (uint16_t letter : column)
      if (!terrain.find_category(letter)) return false;
  return true;
}

}  // namespace

uint16_t old_terrain_letter(const TerrDB& terrain, uint8_t icon_code) {
  // Icon types 0, 2, 254 and 255 have no case and keep C. Code 40, for instance, is icon type 3
  // and gives f.
  uint16_t letter = 'C';
  switch (old_icon_type(icon_code)) {
    case 1: letter = 'S'; break;
    case 3: letter = 'f'; break;
    case 4: letter = 'M'; break;
    case 5: letter = 'r'; break;
    case 6: letter = 'D'; break;
    case 7: letter = 'E'; break;
    default: break;
  }
  if (terrain.find_category(letter)) return letter;
  for (uint16_t fallback : {uint16_t('C'), uint16_t('S')})
    if (terrain.find_category(fallback)) return fallback;
  // E is returned without a lookup; all_letters_known makes the import fail later if the database
  // lacks it.
  return 'E';
}

BasicId old_unit_type(const UnitDB& units, int old_type) {
  const BasicId id = table_type(old_type);
  return !id.IsNone() && units.find_type(id) ? id : BasicId();
}

void convert_old_file(const OldMapFile& file, const TerrDB& terrain, const UnitDB& units, bool v_wrap,
                      OldConversion& out) {
  out = OldConversion{};
  out.width = file.header.columns;
  out.height = file.header.rows;
  out.h_wrap = file.header.h_wrap;
  out.v_wrap = !file.scenario && v_wrap && out.h_wrap;
  out.letters.assign(static_cast<std::size_t>(out.width), std::vector<uint16_t>(static_cast<std::size_t>(out.height)));
  for (int x = 0; x < out.width; ++x)
    for (int y = 0; y < out.height; ++y) out.letters[x][y] = old_terrain_letter(terrain, file.icon_at(x, y));
  // With vertical wrap the first and last rows become neighbours, so E squares there turn into S,
  // provided the database has S. front and back exist because the reader refuses a map with zero
  // rows.
  if (out.v_wrap && terrain.find_category('S'))
    for (auto& column : out.letters)
      for (uint16_t* edge : {&column.front(), &column.back()})
        if (*edge == 'E') *edge = 'S';

  std::set<int> owners;
  std::map<int32_t, int32_t> city_at;
  convert_cities(file, units, out, owners, city_at);
  // A map ends here with cities only; the reader gives its cities no owner, so there are no owner
  // numbers to translate.
  if (!file.scenario) return;
  for (const std::string& text : file.side_texts) out.description += text + "\r\n";
  convert_units(file, units, out, owners, city_at);

  // Old owner numbers can have gaps, side indexes cannot. The set is walked in ascending order, so
  // owners 1 and 4 become sides 0 and 1, and the owned records are renumbered to match.
  std::map<int, int> side_of;
  for (int owner : owners) {
    side_of[owner] = static_cast<int>(out.sides.size());
    out.sides.push_back(make_side(static_cast<int>(out.sides.size())));
  }
  for (MapCity& c : out.units)
    if (c.owner != -1) c.owner = side_of[c.owner];
}

std::string dropped_types_text(const OldConversion& conversion, const UnitDB& units) {
  if (conversion.dropped.empty()) return "";
  auto count = [](int n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
  };
  std::string text = std::string("Unit database ") + (units.db_name ? units.db_name : "") +
                     " has no counterpart of these old unit types; they were left out:\r\n";
  for (const auto& [type, numbers] : conversion.dropped) {
    text += type + ": ";
    if (numbers.first) text += count(numbers.first, "unit");
    if (numbers.first && numbers.second) text += ", ";
    if (numbers.second) text += count(numbers.second, "city production");
    text += "\r\n";
  }
  return text;
}

OldImportOutcome import_old_file(MapEditorDocument& doc, const std::string& path, bool scenario,
                                 const std::string& terr_root, const std::string& unit_root,
                                 const std::function<bool()>& ask_vertical_wrap) {
  OldImportOutcome outcome;
  EditorFileResult& result = outcome.result;
  // Returns a copy of outcome as it stands at the failure, so texts stored earlier, such as
  // file_error or dropped, still reach the caller.
  auto fail = [&](int code, const char* title) {
    doc.reset();
    result.code = code;
    result.title = title;
    return outcome;
  };
  doc.reset();

  // The default databases.
  const std::string terr_name = setting_text(PROP_EDIT_DEFAULT_TDB_NAME);
  const std::string unit_name = setting_text(PROP_EDIT_DEFAULT_UDB_NAME);
  const std::string terr_folder = plat::join_path(terr_root, terr_name);
  const std::string unit_folder = plat::join_path(unit_root, unit_name);
  // The name is a setting, so it must be a plain file name before the joined folder is even
  // probed.
  if (!is_plain_file_name(terr_name.c_str()) || !plat::is_directory(terr_folder)) {
    result.fold_tool_panel = true;
    return fail(1, "While Confirming Terrain DB");
  }
  if (!is_plain_file_name(unit_name.c_str()) || !plat::is_directory(unit_folder))
    return fail(1, "While Confirming Unit DB");
  auto terr_db = std::make_unique<TerrDB>();
  load_terr_db(plat::join_path(terr_folder, "TerrDB.ini").c_str(), *terr_db);
  replace_string(terr_db->directory, plat::join_path(terr_root, terr_db->icon_name ? terr_db->icon_name : "").c_str());
  auto unit_db = std::make_unique<UnitDB>();
  load_unit_db(plat::join_path(unit_folder, "UnitDB.ini").c_str(), *unit_db);
  replace_string(unit_db->directory, plat::join_path(unit_root, unit_db->icon_name ? unit_db->icon_name : "").c_str());
  std::vector<std::string> missing;
  terr_db->collect_image_files(missing);
  unit_db->collect_icon_files(missing);
  if (!missing.empty()) {
    result.message = std::string("The following Files are missing from the Databases. ") +
                     (terr_db->db_name ? terr_db->db_name : "") + " and " + (unit_db->db_name ? unit_db->db_name : "") +
                     "\r\n\r\n ";
    for (const std::string& file : missing) result.message += file + "\r\n";
    doc.reset();
    return outcome;
  }

  const bool v_wrap = !scenario && ask_vertical_wrap && ask_vertical_wrap();
  OldMapFile file;
  if (int r = read_old_file(path, scenario, file)) {
    outcome.file_error = old_error_text(r, scenario, path);
    return fail(78, "While Loading A Map");
  }
  OldConversion conversion;
  convert_old_file(file, *terr_db, *unit_db, v_wrap, conversion);
  outcome.dropped = dropped_types_text(conversion, *unit_db);
  // Only the letters the import writes need a category; the world builder's
  // own list of required letters does not apply to a finished map.
  if (!all_letters_known(conversion.letters, *terr_db)) return fail(WB_TERRAIN_DB_UNSUPPORTED, "While Loading A Map");

  const uint16_t any_letter = conversion.letters[0][0];
  // make_blank takes over both databases, so terr_db and unit_db must not be used after this call;
  // later steps go through the document's own pointers.
  if (!doc.make_blank(std::move(terr_db), std::move(unit_db), conversion.width, conversion.height, conversion.h_wrap,
                      conversion.v_wrap, any_letter))
    return fail(78, "While Loading A Map");
  doc.m_terrain = std::move(conversion.letters);
  if (scenario) {
    doc.m_players = std::move(conversion.sides);
    doc.m_description = conversion.description.substr(0, kMaxDescription);
    for (std::size_t i = 0; i < doc.m_players.size(); ++i) {
      doc.m_primary_colours[static_cast<int>(i)] = doc.m_players[i]->primary;
      doc.m_secondary_colours[static_cast<int>(i)] = doc.m_players[i]->secondary;
    }
  }
  // A host can be absent because its id is derived from the carrier index even when that carrier
  // was left out. The count only drives assertions; the import goes on.
  const int orphans = doc.adopt_stored_units(conversion.units);
  if (assert_switch_on())
    for (int i = 0; i < orphans; ++i) show_assertion("host found", "MapEditorOldLoad", __LINE__);

  unload_world_builder();
  if (!load_world_builder(nullptr)) return fail(23, "While Initializing Internal WB");
  const int k = wb_set_databases(doc.m_unit_db.get(), doc.m_terr_db.get());
  if (k != 0 && k != WB_TERRAIN_DB_UNSUPPORTED) {
    unload_world_builder();
    return fail(k, "While Loading A Map");
  }
  const bool pretty =
      make_map_pretty(doc.m_terrain, doc.m_map_width, doc.m_map_height, doc.m_v_wrap, doc.m_h_wrap, nullptr);
  // Unloaded before the result is tested, so success and failure both release it.
  unload_world_builder();
  if (!pretty) return fail(78, "While Loading A Map");
  if (doc.m_hooks.status)
    doc.m_hooks.status((scenario ? "Scenario " : "Map ") + path + " has been loaded");
  return outcome;
}
