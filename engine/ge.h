// The authoritative state of one running game and the interface through which
// the player manager and the controller drive it. The engine has no thread and
// no lock of its own: every call is made under the game mutex, never re-entered,
// and every piece of news leaves it as an event on the queue the caller passes.
// One class, its member functions split over one file per concept (ge_*.cpp).
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Source/basic_id.h"
#include "Source/drain_calculator.h"
#include "Source/event_queue.h"
#include "Source/map_loc.h"
#include "Source/map_note.h"
#include "Source/order_point.h"
#include "Source/path_callbacks.h"
#include "Source/player_stats.h"
#include "Source/weather_record.h"
#include "engine/engine_unit.h"
#include "engine/game_map.h"
#include "packets/archive_records.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"

struct GameConfig;
class Command;
class GameUnit;
struct PlayerConfig;

enum EnginePhase : int32_t {
  PHASE_REGISTRATION = 0,
  PHASE_CITY_SELECTION = 10,
  PHASE_CITIES_SELECTED = 20,
  PHASE_BUY_POINTS = 30,
  PHASE_BUYING_DONE = 40,
  PHASE_PLACEMENT = 50,
  PHASE_SETUP_DONE = 60,
  PHASE_PLAYING = 70,
  PHASE_SHARED_VICTORY = 75,
  PHASE_GAME_OVER = 80,
};

// Bits of a square's location-category word.
enum LocationCategory : uint16_t {
  LOC_ORBIT = 1,
  LOC_ORBIT_DEFFIRE = 2,
  LOC_OVERFLIGHT = 8,
  LOC_GROUND = 16,
  LOC_DEFFIRE = 32,
  LOC_SUB = 64,
  LOC_SUB_DEFFIRE = 128,
  HS_ORBIT = 256,
  HS_OVERFLIGHT = 1024,
  HS_GROUND = 2048,
  HS_SUB = 4096,
};

// Result codes the engine's operations answer with besides 0 and 20.
enum EngineResult : int32_t {
  ENGINE_OK = 0,
  ENGINE_MISSING = 19,  // a named unit or player is missing, foreign or unrelated
  ENGINE_REFUSED = 20,
  ENGINE_IMPOSSIBLE = 58,
};

// One proposal of a treaty: who proposed, the answer (-1 unanswered, else the
// accepting player) and the kind.
struct TreatyProposal {
  int32_t m_proposer = -1;
  int32_t m_answer = -1;
  int32_t m_kind = 0;
  bool operator==(const TreatyProposal&) const = default;
};

struct VictoryCountdown {
  int32_t m_player = -1;
  int32_t m_condition = 0;  // 1..8
  int32_t m_deadline = 0;
  int32_t m_last_warned = 0;
};

// An ordered multimap from square key to the units registered there, in
// registration order under one key.
using UnitLocationTable = std::multimap<int32_t, EngineUnit*>;
// Per player: square key -> that player's hard spot there.
using HardSpotMap = std::map<int32_t, std::unique_ptr<HardSpot>>;

class GE {
 public:
  explicit GE(GameConfig& config);
  GE(const GE&) = delete;
  GE& operator=(const GE&) = delete;
  virtual ~GE();

  // ---- the five operations of the interface
  virtual void play(EventQueue& events) = 0;
  virtual int32_t execute_turn_command(const Command& command, EventQueue& events);
  virtual int32_t move_step(EngineUnit* unit, int32_t direction, uint8_t flags, EventQueue& events);
  virtual void clock_tick(EventQueue& events) = 0;

  // ---- state and lifecycle
  // Sizes every per-player table from the seat count; done once the seats are
  // known (new-game set-up), and again never: abdication grows them by a slot.
  void allocate_player_tables();
  // Takes the map and sizes the per-square tables from its own size (a map or
  // scenario file brings its own).
  void set_map(std::unique_ptr<GameMap> map);
  EngineUnit* find_unit(int32_t id) const;
  bool pbem_seat_in_play() const;
  int32_t count_units(int32_t player) const;
  void index_unit(std::unique_ptr<EngineUnit> unit);
  // Admits a new unit: specialty and efficiency rules, the owner's drain figures.
  EngineUnit* register_unit(std::unique_ptr<EngineUnit> unit);
  void forget_unit(EngineUnit* unit);
  // Takes the unit out of every table and hands it back to the caller.
  std::unique_ptr<EngineUnit> unregister_unit(EngineUnit* unit);
  bool valid_player(int32_t player) const { return player >= 0 && player < m_total_players; }
  bool valid_loc(MapLoc loc) const;
  const PlayerConfig* seat(int32_t player) const;

  // ---- event emission
  void queue_event(std::unique_ptr<GameEvent> event, EventQueue& queue);
  void mark_dirty(int flag);
  void clear_dirty();
  void push_dirty();
  void pop_dirty();
  bool any_dirty() const;
  // The record is a unit or a hard spot (by its object kind).
  void emit_unit_update(const EngineObject& record, int32_t player, EventQueue& queue);
  void emit_new_unit(EngineUnit& unit, int32_t how, int32_t value, int32_t other_id, EventQueue& queue,
                     EventQueue& scan_queue);
  int32_t send_message(int32_t sender, const std::vector<int32_t>& receivers, const char* text,
                       EventQueue& queue);
  void send_message_to_all(const char* text, EventQueue& queue);
  void make_message_event(int32_t player, const char* text, EventQueue& queue);
  void send_notice_to(int32_t player, const char* text, EventQueue& queue) {
    make_message_event(player, text, queue);
  }

  // ---- records players see
  std::unique_ptr<GameUnit> make_unit_record(const EngineUnit& unit) const;

  // ---- unit location index
  int32_t square_index(MapLoc loc) const { return loc.x + loc.y * m_map_width; }
  uint16_t add_to_category(uint16_t bit, EngineUnit* unit);
  void remove_from_category(UnitLocationTable& table, EngineUnit* unit);
  void refresh_category_bit(const UnitLocationTable& table, MapLoc loc, uint16_t bit);
  void refresh_hard_spot_bit(const std::vector<HardSpotMap>& maps, MapLoc loc, uint16_t bit);
  bool square_has(uint16_t bits, MapLoc loc) const;
  uint16_t square_categories(MapLoc loc) const;
  EngineUnit* top_unit_in_category(const UnitLocationTable& table, MapLoc loc) const;
  EngineUnit* orbit_unit_at(MapLoc loc) const;
  EngineUnit* overflight_unit_at(MapLoc loc) const;
  EngineUnit* ground_unit_at(MapLoc loc) const;
  EngineUnit* sub_unit_at(MapLoc loc) const;
  void add_orbit_unit(EngineUnit* unit) { add_to_category(LOC_ORBIT, unit); }
  void add_overflight_unit(EngineUnit* unit) { add_to_category(LOC_OVERFLIGHT, unit); }
  void add_ground_unit(EngineUnit* unit) { add_to_category(LOC_GROUND, unit); }
  void add_sub_unit(EngineUnit* unit) { add_to_category(LOC_SUB, unit); }
  void remove_orbit_unit(EngineUnit* unit) { remove_by_level(m_orbit_units, LOC_ORBIT, unit); }
  void remove_overflight_unit(EngineUnit* unit) { remove_by_level(m_overflight_units, LOC_OVERFLIGHT, unit); }
  void remove_ground_unit(EngineUnit* unit) { remove_by_level(m_ground_units, LOC_GROUND, unit); }
  void remove_sub_unit(EngineUnit* unit) { remove_by_level(m_sub_units, LOC_SUB, unit); }
  // Registers the unit in the table of its level; removes it from there.
  void add_at_level(EngineUnit* unit);
  void remove_at_level(EngineUnit* unit);
  bool register_defensive_fire(EngineUnit* unit);
  void unregister_defensive_fire(EngineUnit* unit);
  // Moves the unit and its whole load (cargo first, depth first). new_unit: the
  // unit is not registered anywhere yet.
  void set_unit_location(bool new_unit, EngineUnit* unit, MapLoc loc, EventQueue& sink);
  void set_unit_level(EngineUnit* unit, int32_t level, EventQueue& sink);
  void set_ground_level(EngineUnit* unit, EventQueue& sink) { set_unit_level(unit, LEVEL_GROUND, sink); }
  void set_overflight_level(EngineUnit* unit, EventQueue& sink) { set_unit_level(unit, LEVEL_OVERFLIGHT, sink); }
  void set_orbital_level(EngineUnit* unit, EventQueue& sink) { set_unit_level(unit, LEVEL_ORBITAL, sink); }
  void set_reentry_level(EngineUnit* unit, EventQueue& sink) { set_unit_level(unit, LEVEL_REENTRY, sink); }
  void set_sub_level(EngineUnit* unit, EventQueue& sink) { set_unit_level(unit, LEVEL_SUB_GROUND, sink); }

  // ---- stacking and transport
  bool can_take_type(const EngineUnit& carrier, BasicId type) const;
  bool can_take_unit(const EngineUnit& carrier, const EngineUnit& unit, bool moving) const;
  bool load_unit(EngineUnit* cargo, EngineUnit* carrier, bool moving);
  void unload_unit(EngineUnit* unit);
  int32_t transfer_unit(EngineUnit* unit, EngineUnit* present_host, EngineUnit* carrier, bool moving,
                        EventQueue& sink);
  int32_t reorder_cargo(EngineUnit* carrier, EngineUnit* x, EngineUnit* y, EventQueue& sink);
  bool hosts_allow_fire(const EngineUnit& unit) const;
  bool hosts_allow_bombard(const EngineUnit& unit) const;
  bool hosts_allow_scan(const EngineUnit& unit) const;
  bool has_moving_host(const EngineUnit& unit) const;
  bool is_unhosted(const EngineUnit& unit) const { return unit.m_my_host == nullptr; }
  int32_t collect_cargo_types(const EngineUnit& unit, std::vector<BasicId>& types) const;
  void wake_units(const std::vector<int32_t>& ids, int32_t player, EventQueue& sink);
  void sentry_units(const std::vector<int32_t>& ids, int32_t player, EventQueue& sink);
  void wake_if_host_does_not_sentry(EngineUnit* unit, EventQueue& sink);
  void sentry_if_host_sentries(EngineUnit* unit, EventQueue& sink);
  // The outermost host of the unit (the unit itself when it is not carried).
  EngineUnit* outermost_host(EngineUnit* unit) const;

  // ---- order queue advance
  bool advance_orders(EngineUnit* unit);
  void set_order_cursor(EngineUnit* unit, int32_t index);
  void clear_orders(EngineUnit* unit);
  // Inserts the order at the cursor (OrderQueue::insert_at_cursor), settles the
  // queue there and keeps the owner's drain figures in step; the new cursor.
  int32_t insert_order_at_cursor(EngineUnit* unit, std::unique_ptr<EngineOrder> order);
  void keep_order_progress(EngineUnit* unit, EngineOrder& current, const EngineOrder& new_order);
  bool may_make_type(int32_t owner, BasicId type) const;
  // Production turns of the type for the producer, through the owner's drain figures.
  int32_t production_turns(const EngineUnit& producer, BasicId type, bool first_of_run) const;

  // ---- alliances and treaties (filled in by the treaty rules)
  // The reveal-treaty update of one square.
  void update_reveal_at(MapLoc loc, EventQueue& sink);

  // ---- state (declaration order of the game's design; see the saved-game writer)
  GameConfig& m_gsi;
  std::map<int32_t, std::unique_ptr<EngineUnit>> m_units;
  UnitLocationTable m_ground_units;
  UnitLocationTable m_overflight_units;
  UnitLocationTable m_ground_df_units;
  UnitLocationTable m_orbit_units;
  UnitLocationTable m_orbit_df_units;
  UnitLocationTable m_sub_units;
  UnitLocationTable m_sub_df_units;
  TerrDB m_terr_db;
  UnitDB m_unit_db;
  bool m_conquest_ready = false;
  std::vector<BasicId> m_conquest_types;
  std::unique_ptr<GameMap> m_map;
  std::vector<std::unique_ptr<PlayerViewGrid>> m_view_grids;      // empty in exploration mode 4
  std::vector<std::map<int32_t, int32_t>> m_resource_memory;      // empty with the grids
  std::vector<HardSpotMap> m_hardspot_maps;
  std::vector<HardSpotMap> m_hardspot_maps_ovflt;
  std::vector<HardSpotMap> m_hardspot_maps_orbit;
  std::vector<HardSpotMap> m_hardspot_maps_sub;
  std::vector<std::vector<EngineUnit*>> m_gifts_sent;
  std::vector<std::vector<EngineUnit*>> m_gifts_offered;
  std::vector<std::vector<TreatyProposal>> m_treaty_proposals;
  std::vector<std::vector<TreatyProposal>> m_treaty_pending;
  std::vector<std::vector<std::unique_ptr<OrderPoint>>> m_order_points;
  std::vector<std::map<int32_t, std::unique_ptr<MapNote>>> m_terrain_notes;
  std::vector<std::unique_ptr<DrainCalculator>> m_dcalc;  // not movable: one object each
  std::vector<std::unique_ptr<AllySupplyLink>> m_supply_pairs;
  int32_t m_phase = PHASE_REGISTRATION;
  bool m_in_contact = false;
  int32_t m_next_turn = 1;
  std::map<int32_t, int32_t> m_player_turn;
  std::map<int32_t, uint8_t> m_turn_started;
  int32_t m_turn = 0;
  int32_t m_cur_player = -1;
  bool m_continued = false;
  int32_t m_total_players = 0;
  std::vector<uint8_t> m_in_play;
  std::array<uint8_t, 22> m_dirty{};
  std::vector<std::array<uint8_t, 22>> m_dirty_stack;
  std::vector<int32_t> m_explore_turn;
  std::vector<std::vector<MapLoc>> m_explore_targets;
  std::vector<std::unique_ptr<VictoryCountdown>> m_countdowns;
  std::map<int32_t, int32_t> m_scores;
  std::function<void(int32_t)> m_abdicate_hook;
  std::map<int32_t, uint8_t> m_bought;
  std::vector<std::vector<BasicId>> m_to_place;
  std::map<int32_t, int32_t> m_cities_to_select;
  std::map<int32_t, int32_t> m_time_bank;
  std::function<void(int32_t)> m_clock_start;
  std::vector<MapLoc> m_ctf_spawns;
  EngineUnit* m_flag_unit = nullptr;
  std::vector<MapLoc> m_koth_region;
  std::map<int32_t, OwnedString> m_map_labels;
  OwnedString m_scenario_text;
  std::vector<std::vector<std::vector<uint8_t>>> m_reported_sightings;
  std::vector<std::vector<std::vector<uint8_t>>> m_new_sightings;
  std::vector<std::vector<std::vector<uint8_t>>> m_reported_combats;
  std::vector<std::vector<std::vector<uint8_t>>> m_new_combats;
  std::map<int32_t, std::vector<WeatherRecord>> m_weather_by_turn;
  std::map<int32_t, int32_t> m_weather_forecast;
  std::unique_ptr<PathCallbacks> m_path_callbacks;  // large work arrays: on the heap
  std::vector<PlayerStats> m_stats;
  std::map<int32_t, uint8_t> m_victory_votes;
  std::deque<ArchiveRecord> m_records;
  std::vector<uint16_t> m_square_categories;  // width x height, row-major
  std::map<int32_t, int32_t> m_type_speed;
  std::map<int32_t, int32_t> m_type_range;

 protected:
  void remove_by_level(UnitLocationTable& table, uint16_t bit, EngineUnit* unit);
  UnitLocationTable* table_of_bit(uint16_t bit);
  UnitLocationTable& table_of_level(int32_t level);

  int32_t m_map_width = 0;  // the row length of m_square_categories
};

// Every value kept process-wide for one game starts afresh: the object-id
// counter, the ordinal-name counters and the current unit database.
void reset_game_globals();
