// Shared helpers of the editor tests: the shipped databases, a scenario fixture
// written by the file writers, and category letters of squares.
#pragma once
#include <memory>
#include <string>

#include "editor/editor_document.h"
#include "packets/map_file.h"
#include "packets/scenario_file.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "settings/util.h"

namespace editortest {

inline std::string db_root() { return std::string(QUORVALE_SOURCE_DIR) + "/Data/DB"; }
// Holds one folder per database, such as Veldmark; the editor is given this root and not a single
// database's folder.
inline std::string terr_root() { return db_root() + "/Terr"; }
inline std::string unit_root() { return db_root() + "/Unit"; }

inline std::unique_ptr<TerrDB> load_terrain() {
  auto db = std::make_unique<TerrDB>();
  // The folder is used twice: to find the ini file, and as the directory written into the database
  // once the load is done.
  const std::string folder = terr_root() + "/Veldmark";
  load_terr_db((folder + "/TerrDB.ini").c_str(), *db);
  replace_string(db->directory, folder.c_str());
  return db;
}

inline std::unique_ptr<UnitDB> load_units() {
  auto db = std::make_unique<UnitDB>();
  const std::string folder = unit_root() + "/Veldmark";
  load_unit_db((folder + "/UnitDB.ini").c_str(), *db);
  replace_string(db->directory, folder.c_str());
  return db;
}

// Gives the position in the type list, which is what the document's selected unit fields hold; -1
// when no type has the id.
inline int type_index(const UnitDB& db, const char* id) {
  for (std::size_t i = 0; i < db.types.size(); ++i)
    if (db.types[i]->basic_id == BasicId(id)) return static_cast<int>(i);
  return -1;
}

// A position in the document's category list, as m_selected_terrain takes it, not a terrain
// number; -1 when the letter is absent.
inline int category_index(const MapEditorDocument& doc, char id) {
  for (std::size_t i = 0; i < doc.m_terrain_categories.size(); ++i)
    if (doc.m_terrain_categories[i]->id == static_cast<uint16_t>(id)) return static_cast<int>(i);
  return -1;
}

// Squares hold terrain numbers, and one category can span several, one per picture, so tests
// compare the category's letter. A number that belongs to no category gives '?'.
inline char letter(const MapEditorDocument& doc, int x, int y) {
  const TerrainCategory* c = doc.m_terr_db->category_of_terrain(doc.m_terrain[x][y]);
  return c ? static_cast<char>(c->id) : '?';
}

// An owner of -1 makes the unit neutral. The host is the unit_id of the carrier, and -1 means the
// unit is not carried.
inline MapCity stored(int32_t id, int x, int y, const char* type, int32_t owner, int32_t host = -1,
                      bool capital = false) {
  MapCity c;
  c.unit_id = id;
  c.loc = MapLoc(x, y);
  c.level = LEVEL_GROUND;
  c.owner = owner;
  c.host_id = host;
  c.type = BasicId(type);
  c.capital = capital;
  c.name = (std::string("Unit ") + std::to_string(id)).c_str();
  return c;
}

// 20 x 16, wrapping left to right: sea on row 0, plains elsewhere; two players
// with capitals, a transport of player 0 carrying two infantry, a neutral city,
// one treaty, a label and every layer.
inline void write_fixture(const std::string& folder, const std::string& name, const TerrDB& terr,
                          const char* unit_db = "Veldmark") {
  MapBody body;
  body.unit_db_name = unit_db;
  body.width = 20;
  body.height = 16;
  body.wrap_x = true;
  // Indexed [x][y], so 20 columns of 16 squares. The letters are placeholders that the loop below
  // swaps for the icon_base of their category; terr must therefore know both 'C' and 'S'.
  body.grid.assign(20, std::vector<uint16_t>(16, 'C'));
  for (int x = 0; x < 20; ++x) body.grid[x][0] = 'S';
  // The writer takes terrain numbers.
  for (auto& column : body.grid)
    for (auto& square : column) square = static_cast<uint16_t>(terr.find_category(square)->icon_base);
  body.resources[MapLoc(5, 5).key()] = 50;
  body.roads = {MapLoc(3, 4), MapLoc(3, 5)};
  body.mines = {MapLoc(10, 10)};
  body.ctf_spawns = {MapLoc(2, 2)};
  body.koth_squares = {MapLoc(9, 9)};
  body.wasteland = {MapLoc(11, 11)};
  body.labels[MapLoc(3, 3).key()] = "Home";
  // Units 1003 and 1004 name 1002 as host and share its square (6, 6).
  body.units = {stored(1000, 3, 3, "CI", 0, -1, true), stored(1001, 12, 9, "CI", 1, -1, true),
                stored(1002, 6, 6, "TR", 0),           stored(1003, 6, 6, "IN", 0, 1002),
                stored(1004, 6, 6, "IN", 0, 1002),     stored(1005, 15, 3, "CI", -1),
                stored(1006, 8, 8, "IN", 1)};
  ScenarioSides sides;
  for (int i = 0; i < 2; ++i) {
    auto side = std::make_unique<ScenarioSide>();
    // The index varies one channel of each colour, so the sides differ: primary red is 0 then 200,
    // secondary blue 30 then 31.
    side->primary = SeatColor{static_cast<uint8_t>(200 * i), 40, 90};
    side->secondary = SeatColor{10, 20, static_cast<uint8_t>(30 + i)};
    sides.push_back(std::move(side));
  }
  // The terrain database is named in the file by terr's icon_name, so a caller can change that
  // name first to get a scenario whose database is not there.
  save_scenario_file(folder.c_str(), name.c_str(), terr, body, sides, OwnedString("Two towns"),
                     {TreatyRecord{0, 1, TREATY_SPOT}});
}

}  // namespace editortest
