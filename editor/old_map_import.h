// Turning a map or scenario of the older product into an editor document on the
// default databases: icon types become terrain letters, cities and units become
// stored unit records, owners become scenario sides, and the world builder's
// variant rule turns the letters into terrain pictures.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/editor_document.h"
#include "editor/old_map_reader.h"
#include "packets/map_file.h"
#include "packets/scenario_file.h"

// What the conversion made of a read file.
struct OldConversion {
  int width = 0;
  int height = 0;
  bool h_wrap = false;
  bool v_wrap = false;
  MapEditorDocument::Grid letters;  // [x][y] terrain category letters
  std::vector<MapCity> units;        // cities first, then units
  std::string description;
  ScenarioSides sides;
  // Old types with no counterpart in the unit database: the counterpart's id
  // text -> units and city productions left out.
  std::map<std::string, std::pair<int, int>> dropped;
};

// The letter of a square's icon code; a letter the terrain database lacks falls
// back to "C", then "S", then "E".
uint16_t old_terrain_letter(const TerrDB& terrain, uint8_t icon_code);
// The unit type of an old type, none for 14 and for a type the database lacks.
BasicId old_unit_type(const UnitDB& units, int old_type);
// A map's vertical wrap is kept only when it wraps horizontally too.
void convert_old_file(const OldMapFile& file, const TerrDB& terrain, const UnitDB& units, bool v_wrap,
                      OldConversion& out);
// The note on what was left out, empty when nothing was.
std::string dropped_types_text(const OldConversion& conversion, const UnitDB& units);

struct OldImportOutcome {
  EditorFileResult result;
  std::string file_error;  // the reader's "File Error!" text, when it failed
  std::string dropped;     // see dropped_types_text
};

// The whole import into doc on the default databases (settings 32 and 33) of
// the folders terr_root and unit_root. For a map, ask_vertical_wrap is asked
// once the databases are in.
OldImportOutcome import_old_file(MapEditorDocument& doc, const std::string& path, bool scenario,
                                 const std::string& terr_root, const std::string& unit_root,
                                 const std::function<bool()>& ask_vertical_wrap);
