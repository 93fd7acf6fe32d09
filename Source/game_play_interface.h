// One player's model of the game, kept current from the events the engine sends
// that player. The play client, the game viewer and the computer player derive
// from it, override some operations to redraw, report or plan, and call the base
// operation for the bookkeeping. Every path it plans sees only what its player
// knows.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Source/drain_calculator.h"
#include "Source/game_unit.h"
#include "Source/list_helpers.h"
#include "Source/map_loc.h"
#include "Source/map_note.h"
#include "Source/order_point.h"
#include "Source/path_callbacks.h"
#include "Source/player_entry.h"
#include "Source/player_stats.h"
#include "Source/report_blocks.h"
#include "Source/rules_record.h"
#include "Source/supply_link_share.h"
#include "Source/treaty.h"
#include "Source/weather_odds_row.h"
#include "Source/weather_record.h"
#include "settings/basic_id.h"

class GameSnapshot;
class UnitUpdateEvent;
class UnitOrdersEvent;
class TurnEvent;
class LocationUpdateEvent;
class TurnReportEvent;
class CombatEvent;
class RelationsEvent;
class TreatyEvent;
class PlayerInfoEvent;
class ValueEvent;
class ScoreEvent;
class TerrDB;
class UnitDB;

// Flag bits of one square.
enum SquareFlag : uint8_t {
  SQ_OCCUPIED = 0x01,
  SQ_ROAD = 0x02,
  SQ_RESOURCE = 0x04,
  SQ_MINE = 0x08,
  SQ_WASTELAND = 0x10,
};

// Location key -> record, not owning.
using LocationIndex = std::multimap<int32_t, GameUnit*>;
// {producer or constructor id, new unit id} pairs that a turn report hands back.
using UnitPairList = std::vector<std::pair<int32_t, int32_t>>;

class GamePlayInterface {
 public:
  GamePlayInterface();
  GamePlayInterface(const GamePlayInterface&) = delete;
  GamePlayInterface& operator=(const GamePlayInterface&) = delete;
  virtual ~GamePlayInterface();

  // The deriving client sets the databases before the first event.
  void set_databases(const UnitDB* unit_db, const TerrDB* terr_db);

  // ---- virtual operations, in the order of the virtual table ----
  // (0, 0, 0) outside m_players.
  virtual SeatColor primary_colour(int32_t player) const;
  // All 255 outside m_players.
  virtual SeatColor secondary_colour(int32_t player) const;
  virtual void add_unit(std::unique_ptr<GameUnit> unit);
  virtual void add_sighting(std::unique_ptr<GameUnit> unit);
  // Take the record out of the model and hand it to the caller (null when the
  // id is not known).
  virtual std::unique_ptr<GameUnit> remove_unit(int32_t unit_id, int32_t reason, int32_t actor);
  virtual std::unique_ptr<GameUnit> remove_sighting(int32_t unit_id, int32_t reason, int32_t actor);
  virtual void load_weather(const std::vector<WeatherRecord>& weather,
                            const std::vector<int32_t>& forecast);
  virtual void load_game_state(const GameSnapshot& state);
  virtual void update_unit(const UnitUpdateEvent& update);
  virtual void update_unit_orders(const UnitOrdersEvent& event);
  virtual void start_turn_info(const TurnEvent& event);
  virtual void update_squares(const LocationUpdateEvent& event);
  // Empties the report's two queues as it handles them.
  virtual void turn_report(TurnReportEvent& report, UnitPairList& produced, UnitPairList& constructed);
  virtual void set_active_self();
  virtual void set_active_player(const TurnEvent& event);
  virtual void combat_report(const CombatEvent& event);
  virtual void update_relations(const RelationsEvent& event);
  virtual void add_treaty(const TreatyEvent& event);
  virtual void remove_treaty(const TreatyEvent& event);
  virtual void add_player(const PlayerInfoEvent& event);
  virtual void set_supply_bonus(const ValueEvent& event);
  virtual void load_scores(const ScoreEvent& event);

  // ---- reset ----
  // Empties what a new game state rebuilds; the numbers, treaties, scores, rules,
  // victory squares, supply links and drain totals stay.
  void clear();

  // ---- units, sightings and squares ----
  GameUnit* find_unit(int32_t unit_id) const;
  // The unit at the level as seen from outside (its outermost host), or null.
  GameUnit* find_unit_at(MapLoc loc, int32_t level) const;
  GameUnit* find_in_index(const LocationIndex& index, MapLoc loc, int32_t level) const;
  LocationIndex& index_for_level(int32_t level);
  void index_unit(LocationIndex& index, GameUnit* unit);
  void unindex_unit(LocationIndex& index, MapLoc loc, const GameUnit* unit);
  void update_square_presence(MapLoc loc);
  // Moves the unit and its cargo (cargo first).
  void move_unit(GameUnit* unit, MapLoc loc);
  // Changes the level of the unit and its cargo.
  void set_unit_level(GameUnit* unit, int32_t level);

  bool on_map(MapLoc loc) const;
  bool test_square_flag(MapLoc loc, uint8_t mask) const;
  void set_square_flag(MapLoc loc, uint8_t mask);
  void clear_square_flag(MapLoc loc, uint8_t mask);
  bool has_road(MapLoc loc) const { return test_square_flag(loc, SQ_ROAD); }
  bool has_mine(MapLoc loc) const { return test_square_flag(loc, SQ_MINE); }
  bool is_wasteland(MapLoc loc) const { return test_square_flag(loc, SQ_WASTELAND); }
  void set_road(MapLoc loc) { set_square_flag(loc, SQ_ROAD); }
  void clear_road(MapLoc loc) { clear_square_flag(loc, SQ_ROAD); }
  void set_mine(MapLoc loc) { set_square_flag(loc, SQ_MINE); }
  void clear_mine(MapLoc loc) { clear_square_flag(loc, SQ_MINE); }
  void set_wasteland(MapLoc loc) { set_square_flag(loc, SQ_WASTELAND); }
  // The resource value, or null when the square has none.
  const int32_t* resource_at(MapLoc loc) const;
  void set_resource(MapLoc loc, int32_t value);
  void clear_resource(MapLoc loc);
  // The terrain number the player knows; 0 off the map.
  uint16_t terrain_at(MapLoc loc) const;
  // The square's terrain is known (its number belongs to a category other than
  // CAT_BLANK); false off the map.
  bool is_known_square(MapLoc loc) const;

  // ---- players and gifts ----
  int human_player_count() const;
  bool is_type_allowed(BasicId type) const;
  int32_t type_count(BasicId type) const;
  int32_t type_count_table1(BasicId type) const;
  // Takes the first pending gift with the id out of the list (null when none).
  std::unique_ptr<GameUnit> remove_pending_gift(int32_t unit_id);
  void clear_pending_gifts();
  void clear_proposed_treaties();

  // ---- alliances ----
  bool has_stack_treaty(int32_t player) const;
  bool has_team_treaty(int32_t player) const;
  // Same player, or a stack treaty between the two.
  bool allied(int32_t p, int32_t q) const;

  // ---- geometry, paths, range, production ----
  bool valid_loc(MapLoc& loc, int dx, int dy) const;
  int32_t distance(MapLoc a, MapLoc b) const;
  int32_t cargo_size(const GameUnit& unit) const;
  // The moving unit the path library needs, built from a record.
  PathUnit make_path_unit(const GameUnit& unit) const;
  bool path_cost(const GameUnit& unit, MapLoc from, MapLoc to, std::vector<MapLoc>& path,
                 int32_t& cost, bool may_attack);
  MapLoc find_nearest_base_for_unit(const GameUnit& unit, MapLoc centre, bool needs_refuel,
                                    bool charge_carrier_speed);
  bool at_range_limit(const GameUnit& unit);
  bool out_of_range_after_move(const GameUnit& unit, int32_t range_left, MapLoc target);
  int32_t production_turns(const GameUnit& producer, BasicId type) const;
  int32_t construction_turns(const GameUnit& constructor, BasicId type) const;
  void fit_order_to_game(UnitOrder& order) const;

  // ---- members ----
  int32_t m_turn = 0;
  int32_t m_active_player = -1;
  int32_t m_player_position = -1;
  int32_t m_perspective = -1;
  const UnitDB* m_unit_db = nullptr;
  const TerrDB* m_terr_db = nullptr;
  std::vector<PlayerEntry> m_players;
  std::vector<BasicId> m_excluded_types;
  std::vector<std::vector<uint16_t>> m_terrain;  // [x][y]; empty until the first game state
  int32_t m_width = 0;
  int32_t m_height = 0;
  bool m_wrap_y = false;
  bool m_wrap_x = false;
  std::vector<std::unique_ptr<OrderPoint>> m_order_points;
  std::map<int32_t, std::unique_ptr<MapNote>> m_map_notes;
  std::vector<uint8_t> m_square_flags;  // y * width + x; empty until the first game state
  std::map<int32_t, std::unique_ptr<GameUnit>> m_units;
  std::map<int32_t, std::unique_ptr<GameUnit>> m_sightings;
  LocationIndex m_surface_index;  // levels 2 and 3
  LocationIndex m_orbit_index;    // levels 0 and 1
  LocationIndex m_sub_index;      // level 4
  std::unique_ptr<PlayerStats> m_stats;
  DrainCalculator m_drain;
  bool m_global_weather = false;
  std::map<int32_t, WeatherRecord> m_weather;  // NOLOC key: the whole map
  std::vector<WeatherOddsRow> m_weather_odds;
  std::vector<int32_t> m_weather_forecast;
  std::map<int32_t, int32_t> m_resources;
  ReportBlocks m_sighting_reports;
  std::vector<int32_t> m_sighting_report_sizes;
  ReportBlocks m_combat_reports;
  std::vector<int32_t> m_combat_report_sizes;
  std::vector<TreatyRecord> m_treaties;
  TeamLists m_teams;
  std::vector<TreatyRecord> m_proposed_treaties;
  UnitList m_pending_gifts;
  std::map<int32_t, int32_t> m_scores;
  RulesRecord m_rules;
  bool m_ctf_on = false;
  std::set<int32_t> m_ctf_spawns;
  bool m_koth_on = false;
  std::set<int32_t> m_koth_region;
  bool m_track_drain = true;
  int32_t m_unexplored = 0;
  // A game state has been loaded: the next one clears it first, even when its
  // map was empty.
  bool m_state_loaded = false;
  PathCallbacks m_path_callbacks;
  // The supply links this model made for m_drain, which only points at them.
  std::vector<std::unique_ptr<AllySupplyLink>> m_supply_links;

 protected:
  // The outermost host of a record; stops at an id the model does not know and
  // never loops on a cycle.
  GameUnit* outermost(GameUnit* unit) const;
  void replace_supply_links(const std::vector<SupplyLinkShare>& links);

 private:
  void move_unit_guarded(GameUnit* unit, MapLoc loc, std::vector<const GameUnit*>& active);
  void set_level_guarded(GameUnit* unit, int32_t level, std::vector<const GameUnit*>& active);
  int32_t cargo_size_guarded(const GameUnit& unit, std::vector<const GameUnit*>& active) const;
};

// The callbacks the model installs in its block; each takes the model as context.
int32_t gpi_distance_callback(MapLoc a, MapLoc b, void* context);
uint16_t gpi_terrain_callback(MapLoc loc, void* context);
int32_t gpi_weather_callback(MapLoc loc, const UnitType* type, void* context);
bool gpi_road_link_callback(MapLoc a, MapLoc b, void* context);
bool gpi_road_callback(MapLoc loc, void* context);
bool gpi_step_callback(MapLoc& loc, int dx, int dy, void* context);
const UnitType* gpi_occupant_callback(int level, MapLoc loc, int32_t* owner, int32_t* out_level,
                                      int32_t* cargo_size, int32_t* unit_id, void* context);
bool gpi_known_square_callback(int32_t player, MapLoc loc, void* context);
bool gpi_mine_callback(const UnitType* type, int32_t player, MapLoc loc, void* context);
bool gpi_wasteland_callback(MapLoc loc, void* context);
bool gpi_allied_callback(int32_t a, int32_t b, void* context);
bool gpi_map_shape_callback(PathMapShape& shape, void* context);
// Fills the block with the model's callbacks and the standard limits.
void install_gpi_callbacks(PathCallbacks& cb, GamePlayInterface* model);
