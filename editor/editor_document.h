// The map editor's document: the terrain grid, the six map layers, the placed
// units (carried ones through their hosts' cargo lists), labels, the scenario's
// players, colours, description and treaties, the tool state, the terrain and
// unit areas with their clipboards and the undo and redo histories. It has no
// window: the screen (editor/map_editor.h) draws it and passes the mouse to it,
// and it tells the screen what to show and redraw through EditorViewHooks.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Source/map_loc.h"
#include "Source/player_entry.h"
#include "Source/treaty.h"
#include "packets/scenario_file.h"
#include "settings/basic_id.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"


// A unit placed in the editor. Ids come from one counter of the program that
// never hands out an id twice in a run.
class EditorUnit {
 public:
  EditorUnit(MapLoc loc, int level, int owner, BasicId type, const std::string& name, const UnitDB* db);
  EditorUnit(const MapCity& record, const UnitDB* db);
  EditorUnit(const EditorUnit& other, const std::string& name);
  virtual ~EditorUnit() = default;

  // The id the next new unit takes.
  static uint32_t next_id();

  int m_id = 0;
  MapLoc m_loc;
  int m_level = LEVEL_GROUND;
  int m_owner = -1;
  int m_host = -1;
  BasicId m_type;
  bool m_flag_a = false;  // capital
  bool m_flag_b = false;  // important city
  int m_efficiency = 100;
  BasicId m_specialty;
  std::string m_name;
  std::vector<int> m_cargo;
  const UnitType* m_unit_type = nullptr;  // not owned
};

enum UndoKind : int {
  UNDO_UNITS_PLACED = 1,
  UNDO_TERRAIN_BRUSH = 2,
  UNDO_LAYER_BRUSH = 3,
  UNDO_TERRAIN_AREA = 4,
  UNDO_TERRAIN_FILL = 5,
};

enum MapLayer : int {
  LAYER_RESOURCES = 1,
  LAYER_MINES = 2,
  LAYER_CTF_SPAWNS = 3,
  LAYER_KOTH = 4,
  LAYER_WASTELAND = 5,
  LAYER_ROADS = 6,
};

// Indexes of MapEditorDocument::m_layer_tools.
enum LayerTool : int {
  TOOL_RESOURCE = 0,
  TOOL_MINE = 1,
  TOOL_ROAD = 2,
  TOOL_WASTELAND = 3,
  TOOL_CTF = 4,
  TOOL_KOTH = 5,
};

struct UndoRecord {
  explicit UndoRecord(UndoKind k) : kind(k) {}
  virtual ~UndoRecord() = default;
  UndoKind kind;
};

struct UnitPlacementRecord : UndoRecord {
  UnitPlacementRecord() : UndoRecord(UNDO_UNITS_PLACED) {}
  std::vector<int> m_unit_ids;
};

struct TerrainBrushRecord : UndoRecord {
  TerrainBrushRecord(int size, int x, int y) : UndoRecord(UNDO_TERRAIN_BRUSH), brush_size(size), centre_x(x), centre_y(y) {}
  int brush_size, centre_x, centre_y;
  std::map<int32_t, uint16_t> m_before, m_after;
};

struct LayerBrushRecord : UndoRecord {
  LayerBrushRecord(int x, int y, int size, MapLayer layer)
      : UndoRecord(UNDO_LAYER_BRUSH), centre_x(x), centre_y(y), brush_size(size), m_layer(layer) {}
  int centre_x, centre_y, brush_size;
  MapLayer m_layer;
  std::map<int32_t, bool> m_before, m_after;
  // Resource amounts on each side of the change, so that undo and redo bring
  // back the amounts the squares had.
  std::map<int32_t, int32_t> m_amount_before, m_amount_after;
};

struct TerrainAreaRecord : UndoRecord {
  TerrainAreaRecord(MapLoc ul, MapLoc lr) : UndoRecord(UNDO_TERRAIN_AREA), upper_left(ul), lower_right(lr) {}
  MapLoc upper_left, lower_right;
  std::map<int32_t, uint16_t> m_before, m_after;
};

struct TerrainFillRecord : UndoRecord {
  TerrainFillRecord(MapLoc ul, MapLoc lr, int value)
      : UndoRecord(UNDO_TERRAIN_FILL), upper_left(ul), lower_right(lr), m_fill_value(value) {}
  MapLoc upper_left, lower_right;
  std::map<int32_t, uint16_t> m_before;
  int m_fill_value;
};

// What the document asks of the screen; every hook may be empty (headless use).
struct EditorViewHooks {
  std::function<void(const std::string&)> status;
  std::function<void()> error_sound;
  std::function<void(int x0, int y0, int x1, int y1)> redraw_rect;
  std::function<void()> rebuild;
};

// The outcome of a load or save: code 0 is success; otherwise the title of the
// step and the error code, or a message (the missing image files).
struct EditorFileResult {
  int code = 0;
  std::string title;
  std::string message;
  // The failure came before any database was read: the tool panel folds to its tabs.
  bool fold_tool_panel = false;
  bool ok() const { return code == 0 && message.empty(); }
};

inline constexpr int kUndoTrimAbove = 200;
inline constexpr int kUndoTrimTo = 100;
inline constexpr int kMaxBrushSize = 11;
inline constexpr std::size_t kMaxDescription = 9999;

class MapEditorDocument {
 public:
  using Grid = std::vector<std::vector<uint16_t>>;

  MapEditorDocument();
  ~MapEditorDocument();
  MapEditorDocument(const MapEditorDocument&) = delete;
  MapEditorDocument& operator=(const MapEditorDocument&) = delete;

  bool has_document() const { return !m_terrain.empty(); }
  bool is_scenario() const { return !m_players.empty(); }

  // ---- life cycle
  void reset();
  // A new empty map of one category (for tests and the world builder's maps).
  bool make_blank(std::unique_ptr<TerrDB> terr_db, std::unique_ptr<UnitDB> unit_db, int width, int height,
                  bool h_wrap, bool v_wrap, uint16_t category);

  // ---- files. Folders of the databases: terr_root/<name>/TerrDB.ini and
  // unit_root/<name>/UnitDB.ini.
  EditorFileResult load_map(const std::string& path, const std::string& terr_root, const std::string& unit_root);
  EditorFileResult load_scenario(const std::string& path, const std::string& terr_root, const std::string& unit_root);
  EditorFileResult save_map(const std::string& folder, const std::string& name);
  EditorFileResult save_scenario(const std::string& folder, const std::string& name);

  // ---- geometry
  bool step_location(MapLoc& loc, int dx, int dy) const;
  static int level_class(int level);
  bool area_is_valid(MapLoc ul, MapLoc lr) const;
  void area_extent(MapLoc ul, MapLoc lr, int& columns, int& rows) const;
  bool area_contains(MapLoc square, MapLoc ul, MapLoc lr) const;
  // The squares of an area in traversal order (columns outermost).
  std::vector<MapLoc> area_squares(MapLoc ul, MapLoc lr) const;
  // The rectangles (x0, y0, x1, y1) the variant refresh of an area covers.
  std::vector<std::array<int, 4>> refresh_rectangles(MapLoc ul, MapLoc lr) const;
  std::vector<std::array<int, 4>> brush_rectangles(MapLoc centre, int size) const;
  // The brush squares around the centre, ring by ring, off-map offsets skipped.
  std::vector<MapLoc> brush_squares(MapLoc centre, int size) const;

  // ---- brush tools and placement
  bool tool_armed() const;
  bool layer_tool_armed() const;
  void disarm_tools();
  void apply_tool(MapLoc square, bool with_sound);
  void erase_layers(MapLoc square);
  EditorUnit* find_square_unit(MapLoc square, int level) const;
  EditorUnit* find_unit(int id) const;
  std::string new_unit_name(BasicId type) const;
  void update_unit_mark(MapLoc square);
  void delete_units(const std::vector<int>& ids);
  void set_tree_owner(EditorUnit& unit, int owner);
  void move_unit_tree(EditorUnit& unit, MapLoc square);
  EditorUnit* top_host(EditorUnit& unit);
  void collect_unit_tree(EditorUnit& unit, std::vector<EditorUnit*>& list);
  // Units read from a file, admitted as the engine admits them (known type, on
  // the map, one id once, an owner among the players); cargo boards its host, and
  // a unit whose host is missing or in a ring stands alone when its square is free.
  // The number returned is of the carried units whose host is no unit of the file.
  int adopt_stored_units(std::vector<MapCity>& units);
  // Places the unit in m_units (and the level map when not carried).
  EditorUnit* adopt_unit(std::unique_ptr<EditorUnit> unit);
  bool layer_has(MapLayer layer, MapLoc square) const;
  void delete_square_units(MapLoc square);

  // ---- undo and redo
  void record_undo(std::unique_ptr<UndoRecord> record);
  void undo();
  void redo();
  void clear_undo_stacks();

  // ---- terrain area
  void set_terrain_area_to_map();
  void fill_terrain_area(uint16_t category_id);
  bool rotate_terrain_area(bool counter_clockwise);
  void flip_terrain_area(bool left_right);
  void copy_terrain_area();
  void paste_terrain_area();
  void refresh_terrain_between(MapLoc ul, MapLoc lr);

  // ---- unit area
  void set_unit_area_to_map();
  void delete_units_in_area();
  bool rotate_unit_area(bool counter_clockwise);
  void flip_unit_area(bool left_right);
  void copy_unit_area();
  void paste_unit_area();
  EditorUnit* clone_unit_tree(EditorUnit& unit);
  void clear_unit_clipboard();

  uint16_t terrain_at(MapLoc s) const { return m_terrain[s.x][s.y]; }
  uint8_t square_flag(MapLoc s) const { return m_square_flags[static_cast<std::size_t>(s.y) * m_map_width + s.x]; }

  // ---- the document
  Grid m_terrain;
  int m_map_width = 0;
  int m_map_height = 0;
  bool m_v_wrap = false;
  bool m_h_wrap = false;
  std::unique_ptr<UnitDB> m_unit_db;
  std::unique_ptr<TerrDB> m_terr_db;
  std::map<int32_t, int32_t> m_resources;  // square key -> amount
  std::set<int32_t> m_roads, m_mines, m_ctf_spawns, m_koth_squares, m_wasteland;
  std::map<int, std::unique_ptr<EditorUnit>> m_units;
  std::array<std::map<int32_t, EditorUnit*>, 4> m_units_by_level;
  std::vector<uint8_t> m_square_flags;
  std::map<int, SeatColor> m_primary_colours, m_secondary_colours;
  ScenarioSides m_players;
  std::string m_description;
  std::vector<TreatyRecord> m_alliances;
  std::map<int32_t, std::string> m_labels;

  // ---- tool state
  int m_current_player = -1;
  std::vector<const TerrainCategory*> m_terrain_categories;  // into m_terr_db
  int m_selected_terrain = -1;
  int m_selected_neutral_unit = -1;
  int m_selected_player_unit = -1;
  std::array<bool, 6> m_layer_tools{};
  int m_current_level = LEVEL_GROUND;
  int m_brush_size = 1;
  int m_default_resource = 100;

  MapLoc m_terrain_area_upper_left{0, 0}, m_terrain_area_lower_right{0, 0};
  MapLoc m_unit_area_upper_left{0, 0}, m_unit_area_lower_right{0, 0};
  bool m_show_terrain_area = false;
  bool m_show_unit_area = false;
  Grid m_terrain_clipboard;  // [column][row]; empty when nothing is copied
  int m_clipboard_width = 0;
  int m_clipboard_height = 0;
  std::vector<int> m_unit_clipboard;  // ids of clipboard units (in m_units, in no level map)

  std::deque<std::unique_ptr<UndoRecord>> m_undo;  // newest at the back
  std::deque<std::unique_ptr<UndoRecord>> m_redo;  // most recently undone at the front

  EditorViewHooks m_hooks;

 private:
  void status(const std::string& text) const;
  void neutral_colours();
  void refresh_terrain_categories();
  bool confirm_databases(const std::string& terr_name, const char* unit_name, bool scenario,
                         const std::string& terr_root, const std::string& unit_root, EditorFileResult& result);
  EditorFileResult load_file(const std::string& path, bool scenario, const std::string& terr_root,
                             const std::string& unit_root);
  MapBody make_body(bool scenario) const;
  void place_unit(BasicId type, int owner, bool owner_test, MapLoc square, UnitPlacementRecord& record,
                  bool& refused_loudly);
  void set_layer(MapLayer layer, MapLoc square, bool present, int32_t amount);
  void refresh_brush_area(MapLoc centre, int size);
  void refresh_rectangle(int x0, int y0, int x1, int y1, bool variants);
  void ensure_variant_database() const;
  MapLoc area_square(MapLoc ul, int i, int j) const;
  void remove_placed_units(const UnitPlacementRecord& record);
  void unlink_unit(EditorUnit& unit);
  void whole_map_corners(MapLoc& ul, MapLoc& lr) const;
  void remap_terrain_area(MapLoc ul, MapLoc lr, const std::function<void(int, int, int&, int&)>& target);
  bool move_units_in_area(MapLoc ul, MapLoc lr, const std::function<void(int, int, int&, int&)>& target);
};
