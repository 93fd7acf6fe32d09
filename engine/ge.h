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

#include "Source/combat_event.h"
#include "Source/drain_calculator.h"
#include "Source/event_queue.h"
#include "Source/game_snapshot.h"
#include "Source/map_events.h"
#include "Source/map_loc.h"
#include "Source/map_note.h"
#include "Source/order_point.h"
#include "Source/path_callbacks.h"
#include "Source/player_stats.h"
#include "Source/turn_report_event.h"
#include "Source/weather_record.h"
#include "engine/engine_unit.h"
#include "engine/game_map.h"
#include "engine/record_spill_file.h"
#include "engine/relation_matrix.h"
#include "engine/step_outcome.h"
#include "engine/unit_id_index.h"
#include "engine/unit_death_reason.h"
#include "engine/weather_tables.h"
#include "packets/archive_records.h"
#include "settings/basic_id.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"

struct GameConfig;
struct MapBody;
struct BuilderCity;
struct BuilderMine;
struct BuilderSquare;
struct BuilderUnit;
class Command;
class GameUnit;
class OrderList;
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
  // Inline: the path searches ask this several times per step.
  bool valid_loc(MapLoc loc) const { return m_map && !loc.is_none() && m_map->on_map(loc); }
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
  // The location tables in the saved game's order; a unit counts its entries
  // in each (EngineUnit::m_table_entries).
  static constexpr std::size_t kLocationTables = 7;
  void count_table_entry(const UnitLocationTable& table, EngineUnit* unit, int delta);
  std::array<UnitLocationTable*, kLocationTables> location_tables() {
    return {&m_ground_units, &m_overflight_units, &m_ground_df_units, &m_orbit_units,
            &m_orbit_df_units, &m_sub_units,      &m_sub_df_units};
  }
  void refresh_category_bit(const UnitLocationTable& table, MapLoc loc, uint16_t bit);
  void refresh_hard_spot_bit(const std::vector<HardSpotMap>& maps, MapLoc loc, uint16_t bit);
  bool square_has(uint16_t bits, MapLoc loc) const { return (square_categories(loc) & bits) != 0; }
  uint16_t square_categories(MapLoc loc) const {
    return valid_loc(loc) ? m_square_categories[static_cast<std::size_t>(square_index(loc))] : uint16_t{0};
  }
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
  // Whether the unit, given these orders with this current index (-1: settle
  // from the start), would stop at one it can carry out. An empty list counts
  // as taken: it clears the queue.
  bool could_take_orders(EngineUnit& unit, const OrderList& orders, int32_t start);
  void clear_orders(EngineUnit* unit);
  // Inserts the order at the cursor (OrderQueue::insert_at_cursor), settles the
  // queue there and keeps the owner's drain figures in step; the new cursor.
  int32_t insert_order_at_cursor(EngineUnit* unit, std::unique_ptr<EngineOrder> order);
  void keep_order_progress(EngineUnit* unit, EngineOrder& current, const EngineOrder& new_order);
  bool may_make_type(int32_t owner, BasicId type) const;
  // Production turns of the type for the producer, through the owner's drain figures.
  int32_t production_turns(const EngineUnit& producer, BasicId type, bool first_of_run) const;

  // ---- alliances and treaties
  // The treaty rules of the game configuration, no treaty in force yet (game
  // set-up). Without a matrix no treaty is in force.
  void init_relations();
  // Brings the partners' knowledge together as a treaty of the kind starts.
  void apply_treaty(int32_t a, int32_t b, int32_t kind, EventQueue& sink);
  // apply_treaty for each pair in order; the number of pairs applied.
  int32_t apply_treaties(const std::vector<TreatyRecord>& pairs, EventQueue& sink);
  // What ends with a treaty that was just removed: the supply link.
  void treaty_removed(int32_t a, int32_t b, int32_t kind, EventQueue& sink);
  // Each side gets the other's in-sight spots where it has none.
  void share_spots(int32_t a, int32_t b, EventQueue& sink);
  // Each side's spots of the other's units are replaced by spots of all of them.
  void share_reveal(int32_t a, int32_t b, EventQueue& sink);
  // Each side is told the squares only the other has explored.
  void share_explored_squares(int32_t a, int32_t b, EventQueue& sink);
  // One link per pair, held by m_supply_pairs and listed by both calculators.
  void add_supply_link(int32_t a, int32_t b);
  void remove_supply_link(int32_t a, int32_t b);
  // The reveal-treaty update of one square.
  void update_reveal_at(MapLoc loc, EventQueue& sink);
  // p's spot at the level of the square against the unit there, seen through
  // p's reveal treaty with q.
  void reconcile_reveal_spot(EngineUnit* unit, HardSpot* spot, int32_t p, int32_t q, MapLoc loc, EventQueue& sink);
  // At turn 0: the reveal update of every owned unit's square.
  void reveal_all_units(EventQueue& sink);
  // Every supply link's shares afresh, then every player's turn snapshot (the
  // start of turn's rule, run whenever the links change).
  void balance_all_supply_links();
  std::unique_ptr<RelationMatrix> m_relations;  // null: no treaty in force
  // ---- end of alliances and treaties

  // ---- hard spots
  // Each player holds at most one spot per level group and square. Events of the
  // holder go to `sink`; what is passed on to spotting partners goes to
  // `partner_sink` (the one-sink forms use the same queue for both).
  HardSpot* ground_spot_at(MapLoc loc, int32_t player) const;
  HardSpot* overflight_spot_at(MapLoc loc, int32_t player) const;
  HardSpot* orbit_spot_at(MapLoc loc, int32_t player) const;
  HardSpot* sub_spot_at(MapLoc loc, int32_t player) const;
  // Levels 0 and 1 the orbit map, 2 overflight, 3 ground, 4 sub-ground; else null.
  HardSpot* spot_at_level(int32_t level, MapLoc loc, int32_t player) const;
  void make_hard_spot(EngineUnit* unit, int32_t player, bool anonymous, EventQueue& sink, EventQueue& partner_sink,
                      bool pass_on);
  void make_hard_spot(EngineUnit* unit, int32_t player, bool anonymous, EventQueue& sink, bool pass_on) {
    make_hard_spot(unit, player, anonymous, sink, sink, pass_on);
  }
  // Takes the spot into the player's map of its level and tells the player.
  void add_hard_spot(std::unique_ptr<HardSpot> spot, int32_t player, EventQueue& sink);
  void update_hard_spot(int32_t player, HardSpot* spot, EngineUnit* unit, EventQueue& sink, EventQueue& partner_sink,
                        bool pass_on);
  void update_hard_spot(int32_t player, HardSpot* spot, EngineUnit* unit, EventQueue& sink, bool pass_on) {
    update_hard_spot(player, spot, unit, sink, sink, pass_on);
  }
  void remove_hard_spot(int32_t level, int32_t spotted_owner, MapLoc loc, int32_t player, EventQueue& sink,
                        EventQueue& partner_sink, bool pass_on);
  void remove_hard_spot(int32_t level, int32_t spotted_owner, MapLoc loc, int32_t player, EventQueue& sink,
                        bool pass_on) {
    remove_hard_spot(level, spotted_owner, loc, player, sink, sink, pass_on);
  }
  // As remove_hard_spot, telling the holder that the unit died.
  void remove_hard_spot_reported(int32_t level, int32_t spotted_owner, MapLoc loc, int32_t player, int32_t reason,
                                 int32_t actor, const char* name, EventQueue& sink, EventQueue& partner_sink,
                                 bool pass_on);
  void remove_hard_spot_reported(int32_t level, int32_t spotted_owner, MapLoc loc, int32_t player, int32_t reason,
                                 int32_t actor, const char* name, EventQueue& sink, bool pass_on) {
    remove_hard_spot_reported(level, spotted_owner, loc, player, reason, actor, name, sink, sink, pass_on);
  }
  // Exploration mode 4: every player's spots on the square follow its units.
  void mirror_square(MapLoc loc, EventQueue& sink);
  // The players in play, other than the holder and the spotted unit's owner,
  // that share spotting with the holder (ascending).
  std::vector<int32_t> spotting_partners(int32_t holder, int32_t spotted_owner) const;
  // The spotting switch of the game (PROP_DEF_ALLY_SPOT): callers pass on under it.
  bool ally_spot_on() const;
  // ---- end of hard spots

  // ---- sighting scan
  // Where two sinks are taken, the scanning player's own events go to the first
  // and copies for partners to the second.
  // The sight type of a target: 0 on the ground, 1 airborne or re-entering, 2 in
  // orbit, 3 submerged.
  int32_t sight_type(const EngineUnit& unit) const;
  int32_t spot_sight_type(const HardSpot& spot) const;
  // The weather table of sighting at the square (map-wide under selection 1).
  bool weather_allows_sight(int32_t spotter_level, int32_t target_level, MapLoc loc) const;
  void scan_after_move(EngineUnit* unit, EventQueue& sink, EventQueue& partner_sink);
  void scan_after_move(EngineUnit* unit, EventQueue& sink) { scan_after_move(unit, sink, sink); }
  void scan_player_units(int32_t player, EventQueue& sink);
  void check_sightings_from_unit(EngineUnit* unit, MapLoc loc, EventQueue& sink, EventQueue& partner_sink);
  void explore_around(BasicId type, int32_t level, int32_t owner, MapLoc loc, EventQueue& sink,
                      EventQueue& partner_sink);
  // Adds the square to the event when the player learns something of it; true
  // when it was added.
  bool update_square_view(BasicId type, int32_t level, int32_t player, MapLoc loc, LocationUpdateEvent& event);
  bool sightings_at(BasicId type, int32_t mode, MapLoc from, int32_t player, MapLoc target, EventQueue& sink,
                    EventQueue& partner_sink);
  bool sight_target(BasicId type, int32_t mode, MapLoc from, int32_t player, EngineUnit* unit, HardSpot* spot,
                    EventQueue& sink, EventQueue& partner_sink);
  bool in_scan_range(BasicId type, int32_t mode, MapLoc from, const EngineUnit& unit) const;
  bool spot_in_scan_range(BasicId type, int32_t mode, MapLoc from, const HardSpot& spot) const;
  // The rescan after something changed on the square.
  void scan_square(MapLoc loc, EventQueue& sink);
  void rescan_by_category(uint16_t bit, MapLoc from, MapLoc changed, EventQueue& sink);
  void scan_from(BasicId type, int32_t level, int32_t owner, MapLoc loc, EventQueue& sink);
  // Turn start: the player's spots are checked again by its units.
  void refresh_player_spots(int32_t player, EventQueue& sink, EventQueue& partner_sink);
  HardSpot* find_in_sight_spot(int32_t player, const EngineUnit& unit) const;
  bool player_sees_unit(const EngineUnit& unit, int32_t player) const;
  void clear_in_sight(const EngineUnit& unit);
  void refresh_spots_of(EngineUnit* unit, EventQueue& sink);
  void spots_of_dead_unit(EngineUnit* unit, int32_t reason, int32_t actor, const char* name, EventQueue& sink);
  void respot_unit(EngineUnit* unit, int32_t player, EventQueue& sink);
  // The squares within the radius, rows from +radius down to -radius, columns
  // from -radius up; steps off a non-wrapping edge are skipped.
  void squares_within(MapLoc centre, int32_t radius, std::vector<MapLoc>& out) const;
  // ---- end of sighting scan

  // ---- unit death, owner change and type change
  // A gift of a carried unit is refused with this code.
  static constexpr int32_t ENGINE_GIFT_CARRIED = 65;
  // The one way a unit leaves the game: its cargo dies first (depth first, as
  // DEATH_WITH_TRANSPORT), the players who saw it and its owner are told, the
  // statistics count it, and it is deleted once no table points at it. The
  // number of units destroyed.
  int32_t kill_unit(EngineUnit* unit, UnitDeathReason reason, EngineUnit* killer, EventQueue& events);
  // Called before a carrier's hits fall to new_hits: the cargo it can no longer
  // hold dies (DEATH_CARGO_LOST); the type of every unit destroyed is appended
  // to lost. The number destroyed.
  int32_t lose_cargo_to_damage(EngineUnit* carrier, int32_t new_hits, EngineUnit* killer,
                               std::vector<BasicId>& lost, EventQueue& events);
  // The unit becomes ownerless and waits in the recipient's gift list; 0, or
  // ENGINE_GIFT_CARRIED for a carried unit.
  int32_t give_away_unit(EngineUnit* unit, int32_t recipient, EventQueue& events);
  // Owner loss, transfer and new-owner announcement, in that order.
  void change_owner(EngineUnit* unit, int32_t new_owner, EventQueue& events);
  // Each answers the number of units the unit carries directly.
  int32_t announce_owner_loss(EngineUnit* unit, int32_t new_owner, EventQueue& events);
  int32_t transfer_ownership(EngineUnit* unit, int32_t new_owner, EventQueue& events);
  int32_t announce_new_owner(EngineUnit* unit, EventQueue& events);
  // Morphing, diving and rising: the unit takes the new type in place.
  void change_unit_type(EngineUnit* unit, BasicId new_type, bool rename, bool announce, EventQueue& events);
  // The name a new unit of the type receives: the next of its name list, else an
  // ordinal name.
  OwnedString new_unit_name(BasicId type);
  // The ordinal-name counters: numbers are drawn below 100 x m_name_scale.
  int32_t m_name_scale = 1;
  int32_t m_name_countdown = 100;
  // ---- end of unit death, owner change and type change

  // ---- path-library callbacks and movement helpers
  // Fills m_path_callbacks with the engine's answers from the authoritative map.
  void install_path_callbacks();
  // Steps the square with the map's wraps; false, unchanged, off a non-wrapping edge.
  bool step_location(MapLoc& loc, int dx, int dy) const;
  // INT_MAX when either square is none.
  int32_t distance(MapLoc a, MapLoc b) const;
  // The direction 0..7 of an adjacent square, 8 for the square itself.
  int32_t direction_to(MapLoc from, MapLoc to) const;
  // 0, 1 or IMPOSSIBLE_COST.
  int32_t weather_move_cost(MapLoc loc, const UnitType* type) const;
  // The unit as the path library sees it; with use_visited its Move To squares are avoided.
  PathUnit path_unit(const EngineUnit& unit, bool use_visited) const;
  int32_t step_cost(const EngineUnit& unit, MapLoc to);
  // The cheapest reachable own base for the unit from the square; kNoLoc when none.
  MapLoc nearest_base(MapLoc& out, const EngineUnit& unit, MapLoc from, bool needs_refuel,
                      bool charge_carrier_speed);
  // Where a unit sent home goes: a base that refuels, else any base, else any
  // base counting the carrier's speed; kNoLoc when none.
  MapLoc home_base(const EngineUnit& unit);
  // with_extra lets the path run through hostile units; attack_goal lets it end
  // on a hostile square, where the last step attacks. False at once for a target
  // of none.
  bool find_move_path(const EngineUnit& unit, MapLoc from, MapLoc to, std::vector<MapLoc>& path,
                      int32_t& cost, bool with_extra, bool use_visited, bool attack_goal = false);
  // The same, starting with a boarding step.
  bool find_move_path_boarding(const EngineUnit& unit, MapLoc from, MapLoc to, std::vector<MapLoc>& path,
                               int32_t& cost, bool with_extra, bool use_visited);
  bool find_plain_path(const EngineUnit& unit, MapLoc from, MapLoc to, std::vector<MapLoc>& path,
                       int32_t& cost);
  // 0 fine, 1 the unit could not get back to a base, 2 it has no base at all.
  int32_t out_of_range_after_move(const EngineUnit& unit, int32_t budget, MapLoc target);
  int32_t count_unexplored_around(int32_t radius, int32_t player, MapLoc centre) const;
  bool out_of_fuel(const EngineUnit& unit) const;
  void crash_unit(EngineUnit* unit, EventQueue& sink);
  // A non-nuclear explosion at the square, for the player.
  void send_explosion(int32_t player, MapLoc loc, EventQueue& sink);
  // Carries out a step the move check allowed: 0 moved, 57 destroyed or
  // crashed, 59 stopped by defensive fire, 61 no movement points left.
  int32_t execute_step(EngineUnit* unit, int32_t cost, int32_t direction, MapLoc dest, MapLoc left,
                       const StepOutcome& outcome, EventQueue& sink);
  // ---- end of path-library callbacks and movement helpers

  // ---- roads and mines on squares
  void build_road(MapLoc loc, EventQueue& sink);
  void destroy_road(MapLoc loc, EventQueue& sink);
  // Lays a mine of the owner (-1 none) on a square without one, else clears it.
  void toggle_mine(int32_t owner, MapLoc loc, EventQueue& sink);
  // Tells the players who should learn of a change of the square's road or mine.
  void report_square_change(MapLoc loc, bool mine_present, EventQueue& sink);
  // ---- end of roads and mines on squares

  // ---- weather
  // Builds the transition table once (sets the intensity from the settings first).
  void init_weather_table();
  // The transition of the kind; an empty one (kind 6) for a kind the table lacks.
  const WeatherTransition& weather_transition(int32_t kind) const;
  // On entering phase 60: the systems, their warm-up and 30 queued turns.
  void start_weather();
  // Global mode: one system; systems mode: one every 10 squares, row by row.
  void place_weather_systems();
  void weather_step(std::vector<WeatherRecord>& out, std::vector<std::unique_ptr<WeatherSystem>>& systems,
                    std::map<int32_t, int32_t>& forecast, int32_t turn);
  void drop_past_weather();
  void clear_weather();
  // The weather part of a new turn (out of contact: every turn of the cycle
  // computed and kept, the current one on the map; in contact: the current turn
  // straight onto the map). True when the map's weather was replaced.
  bool advance_weather();
  // Out of contact, at a player's turn: the stored list of the turn onto the map.
  // True when weather is on.
  bool install_turn_weather(int32_t turn);
  // The forecast cell kinds of count turns from first (0 for a turn without one).
  std::vector<int32_t> weather_forecast_kinds(int32_t first, int32_t count) const;
  // Builds the table when needed; a row per kind with next-kind weights.
  void make_weather_odds_rows(std::vector<WeatherOddsRow>& rows);
  static bool weather_loc_step(const GE& engine, MapLoc& loc, int32_t dx, int32_t dy);
  std::map<int32_t, std::unique_ptr<WeatherTransition>> m_weather_kinds;
  std::vector<std::unique_ptr<WeatherSystem>> m_weather_systems;
  // ---- end of weather

  // ---- combat resolution
  // Results of the attack routines (beside the advancing step's own 59 and 61).
  static constexpr int32_t COMBAT_NOT_POSSIBLE = 48;    // nothing changed
  static constexpr int32_t COMBAT_ATTACKER_LIVES = 49;  // carried out, the attacker still exists
  static constexpr int32_t COMBAT_ATTACKER_GONE = 57;   // carried out, the attacker no longer exists
  // A unit attacking a unit: the attack letter decides the kind of fight.
  // advance: a victorious kill attacker moves into the defender's square.
  int32_t resolve_attack(EngineUnit* attacker, EngineUnit* defender, bool advance, EventQueue& events);
  // The letter of the attacker type's move attack on the defender's type; ATT_CANT without one.
  char attack_letter(const EngineUnit& attacker, const EngineUnit& defender) const;
  // Letters K, D, l, S (and s against a garrisoned host). suicide: the attacker is
  // used up by its own attack; nuclear: it is a nuclear warhead.
  int32_t kill_attack(char letter, EngineUnit* attacker, EngineUnit* defender, bool advance, bool suicide,
                      bool nuclear, EventQueue& events);
  // A K fight without movement, cost, terrain or dig-in (an enemy holding the orbit).
  int32_t melee_attack(EngineUnit* attacker, EngineUnit* defender, EventQueue& events);
  // The Detonate order; target null: the unit goes off where it stands.
  int32_t detonate(EngineUnit* unit, EngineUnit* target, EventQueue& events);
  // The hit exchange: one main-generator draw per round until a side has no hits
  // left (or neither can lose any). Both hit counts are updated in place; 0.
  int32_t exchange_hits(int32_t& attacker_hits, int32_t& defender_hits, int32_t attacker_damage,
                        int32_t defender_damage, int32_t probability, int32_t bonus, int32_t attacker_handicap,
                        int32_t defender_handicap, bool defender_neutral, int32_t neutral_handicap,
                        int32_t readiness_difference, bool attacker_crippled, bool defender_dug_in,
                        std::vector<CombatRound>& rounds);
  // The chance in percent (1..99) that the attacker scores a round; the first
  // steps of exchange_hits.
  int32_t combat_chance(int32_t probability, int32_t bonus, int32_t attacker_handicap, int32_t defender_handicap,
                        bool defender_neutral, int32_t neutral_handicap, int32_t readiness_difference,
                        bool attacker_crippled, bool defender_dug_in) const;
  int32_t terrain_defence_bonus(const UnitAttack& entry, const EngineUnit& defender) const;
  // Adds the hits to the unit's experience; true when its experience level rose.
  bool add_experience(EngineUnit* unit, int32_t hits);
  // The report of one fight to both owners. The round list is moved into it.
  void send_combat_report(bool attacker_sees, char letter, const EngineUnit& attacker, int32_t attacker_hits,
                          const std::vector<BasicId>& attacker_lost, const EngineUnit& defender,
                          int32_t defender_hits, const std::vector<BasicId>& defender_lost,
                          std::vector<CombatRound>& rounds, EventQueue& events);
  // One attack's exchange of hits, the losers' cargo lists and the report to both
  // owners; the hits left come back in att_hits and def_hits.
  void exchange_and_report(char letter, EngineUnit& attacker, EngineUnit& defender, EngineUnit* siege_defender,
                           int64_t probability, int64_t bonus, bool crippled_before, bool dug_in,
                           int32_t& att_hits, int32_t& def_hits, EventQueue& events);
  // A uniformly chosen unit of the host's direct cargo (null for an empty host).
  EngineUnit* pick_siege_defender(const EngineUnit& host);
  // The garrison unit dies; the host gains experience for the attacker's losses.
  void win_siege(EngineUnit* siege_defender, EngineUnit* attacker, EngineUnit* host, int32_t attacker_before,
                 int32_t attacker_after, EventQueue& events);
  // The seat's handicaps in percent; 100 for the neutral player and out-of-range numbers.
  int32_t combat_handicap(int32_t player) const;
  int32_t neutral_handicap(int32_t player) const;
  // ---- end of combat resolution

  // ---- start of turn
  // The player's turn start: gifts and proposals handed over, long-running
  // orders worked one turn (from turn 2 on), units refreshed, supply balanced;
  // the turn report, which the caller owns.
  std::unique_ptr<TurnReportEvent> start_of_turn(int32_t player, EventQueue& sink);
  // Whether an idle producer with this many turns counted gains a point of
  // production efficiency.
  bool efficiency_step_due(int32_t turns, int32_t efficiency, int32_t player) const;
  // Turns the producer needs for the type; -1 when it cannot make it.
  int32_t production_time(const EngineUnit& producer, BasicId type, bool first) const;
  // Every supply link's shares afresh, then the player's turn snapshot.
  void balance_supply_links(int32_t player);
  // ---- end of start of turn

  // ---- player snapshot
  // Everything the player may know, for a joining or rejoining player; the
  // player count asks for the observer's view (the whole map, every unit,
  // nothing private). Null for a number outside 0 .. player count.
  std::unique_ptr<GameSnapshot> build_game_snapshot(int32_t player);
  void copy_rules_to_snapshot(GameSnapshot& snapshot) const;
  // The engine form of a player's order (the free conversion of engine_order.h).
  static std::unique_ptr<EngineOrder> make_engine_order(const UnitOrder& order);
  // Installed by the game controller: a new copy of the game summary, or null.
  std::function<OwnedString()> m_summary_hook;
  // ---- end of player snapshot

  // ---- unit refresh, instant cargo orders and end of turn
  // Rest, repair, readiness, movement points and fuel at the owner's turn
  // start; true when any field changed (the caller sends the update).
  bool refresh_unit(EngineUnit* unit);
  // The load and unload orders that act without movement, for every unit of
  // the player holding one; the player's events go to player_sink.
  void run_instant_cargo_orders(bool at_start, int32_t player, EventQueue& player_sink, EventQueue& other_sink);
  // Clock off, instant cargo orders, flying units grounded or crashed,
  // defensive fire armed, proposals settled, the turn's records dropped.
  void end_of_turn(int32_t player, EventQueue& sink);
  // Transport order handlers (statuses of order execution: 1 next order, 2
  // blocked, 4 later, 5 finished, 6 unit gone; out: the out code).
  int32_t order_unload_all(EngineUnit* unit, int32_t& out, EventQueue& sink);
  int32_t order_load_all(EngineUnit* unit, bool default_load, int32_t& out, EventQueue& sink);
  int32_t order_load_types(EngineUnit* unit, CargoEngineOrder& order, int32_t& out, EventQueue& sink);
  int32_t order_unload_types(EngineUnit* unit, CargoEngineOrder& order, int32_t& out, EventQueue& sink);
  // ---- end of unit refresh, instant cargo orders and end of turn

  // ---- turn commands, clock and single-step moves
  // Answers of the set-up commands and the single step (beside 0, 19, 20, 58).
  static constexpr int32_t STEP_SHORT_OF_MOVES = 60;  // not enough movement points
  static constexpr int32_t STEP_NO_MOVES = 61;        // none left
  static constexpr int32_t STEP_FUEL_WARNING = 62;    // no base within reach afterwards (said once)
  static constexpr int32_t BUY_TOO_DEAR = 79;         // more than the seat's buy points, or a bad count
  static constexpr int32_t BUY_EXCLUDED = 80;         // a type the seat may not have, or no such type
  static constexpr int32_t PLACE_NOT_HERE = 81;
  static constexpr int32_t PLACE_BAD_HOST = 82;       // a foreign unit, or one that cannot carry the type
  static constexpr int32_t PLACE_BAD_TERRAIN = 83;
  static constexpr int32_t SELECT_NO_CITY = 84;       // no ownerless city on the square
  // The round-robin engine's phase and turn-control commands (end turn, resign,
  // abdicate, end the game, buy, place, select a city, order points, notes).
  int32_t run_turn_command(const Command& command, EventQueue& events);
  // One step of the unit in a direction 0..7, or 8 to spend a point on the spot.
  int32_t run_move_step(EngineUnit* unit, int32_t direction, uint8_t force, EventQueue& events);
  // The clock's notification interval is taken from the current player's bank.
  void run_clock_tick(EventQueue& events);
  // The current player's turn opens: its report (with the instant cargo
  // orders' events) and its clock allowance.
  void start_player_turn(EventQueue& events);
  // The current player's turn closes and play moves on; 0.
  int32_t end_player_turn(EventQueue& events);
  // False for a number outside the slots.
  bool player_in_play(int32_t player) const;
  // ---- end of turn commands, clock and single-step moves

  // ---- phase machine and turn order
  // Each call does the set-up step that is due and asks the player concerned
  // to act, or starts play; the answers come back as turn commands.
  void run_phase_machine(EventQueue& events);
  // Control passes to the next player who still has the turn to play; a new
  // turn begins when everybody has.
  void advance_turn(EventQueue& events);
  // Picks m_cur_player for the current turn; true when every player in play has played it.
  bool find_next_player();
  void notify_turn_passed(EventQueue& events);
  void notify_continue(EventQueue& events);
  // In contact, each new turn: ownerless flying units lose a point of fuel and
  // crash when they have none left.
  void burn_fuel_of_ownerless_units(EventQueue& events);
  // How many turns the next cycle counts at once before the players can meet
  // (1..30); finding contact sets m_in_contact.
  int32_t estimate_contact_turns();
  // m_type_speed: each type's best speed over what it can turn into (once).
  void compute_type_speeds();
  // Turns until the two units could meet.
  int32_t pair_contact_turns(const EngineUnit& a, const EngineUnit& b);
  // The fewest turns to make a mobile unit and cover the distance with it, and
  // its type; INT_MAX when the producer makes none.
  int32_t production_contact_turns(const EngineUnit& producer, int32_t half_distance, BasicId& type);
  // The regicide units go into each capital after city selection: 0, or 18
  // when some did not fit.
  int32_t place_regicide_units(EventQueue& events);
  // One new regicide unit of the seat on the capital's square, loaded into the
  // capital; null when it would not go in (it then stays on the square outside).
  EngineUnit* new_regicide_unit(EngineUnit* capital, int32_t player);
  // Installed by the game controller: run when a new turn begins (auto-save).
  std::function<void()> m_turn_hook;
  // The last player not seated as an AI plug-in whose turn began; -1 before the
  // first. A new turn starts with it before contact.
  int32_t m_last_human = -1;
  // ---- end of phase machine and turn order

  // ---- command executor
  // A refused command changes nothing; only the list commands (wake, sentry,
  // production, accept gifts, disband) act on their valid entries and skip the
  // rest.
  static constexpr int32_t ENGINE_BUSY = 21;      // another command is being executed
  static constexpr int32_t ENGINE_KIND_OFF = 47;  // the treaty kind is switched off
  // The single entry of a player's command: the result code for the sender.
  // Every player number, unit id and square the command names is checked first.
  int32_t execute_command(const Command& command, EventQueue& events);
  // Set while execute_command runs: a nested command is refused with 21.
  bool m_executing_command = false;
  // ---- end of command executor

  // ---- order execution
  // What a handler tells the driver.
  static constexpr int32_t ORDER_GO_ON = 1;     // cannot or need not be done now: the next order
  static constexpr int32_t ORDER_BLOCKED = 2;   // stop; the order stays current
  static constexpr int32_t ORDER_LATER = 4;     // stop; the order goes on at a later execution
  static constexpr int32_t ORDER_FINISHED = 5;  // advance and stop
  static constexpr int32_t ORDER_UNIT_GONE = 6; // the unit was destroyed or removed: stop at once
  // Out codes order execution gives itself (others pass through from steps and combat).
  static constexpr int32_t OUT_NOT_HERE = 46;        // this move or level change is not possible here
  static constexpr int32_t OUT_FIRE_NOTHING = 48;    // range fire: nothing happened
  static constexpr int32_t OUT_DESTROYED = 57;
  static constexpr int32_t OUT_IMPOSSIBLE = 58;
  static constexpr int32_t OUT_ENEMY_SEEN = 59;
  static constexpr int32_t OUT_ALREADY_ACTED = 60;
  static constexpr int32_t OUT_NO_MOVES = 61;
  static constexpr int32_t OUT_FUEL_WARNING = 62;
  static constexpr int32_t OUT_BLOCKED = 63;
  static constexpr int32_t OUT_NOTHING_TO_DROP = 64;
  static constexpr int32_t OUT_NOT_ALLOWED = 66;
  // Runs the unit's orders now, from its current one on, while the handlers
  // say to go on; a queue that keeps coming round to where it started is
  // cleared. The out code of the last handler.
  int32_t execute_orders(EngineUnit* unit, EventQueue& sink);
  // The one order (the unit's current one) through its kind's handler: a
  // status, or -1 for an order the driver must refuse (kind out of range,
  // Repeat Orders, an order object of the wrong class).
  int32_t dispatch_order(EngineUnit* unit, EngineOrder& order, int32_t& out, EventQueue& sink);
  // The kinds the driver settles itself.
  int32_t order_unload_till_empty(EngineUnit* unit, int32_t& out, EventQueue& sink);
  int32_t order_load_till_full(EngineUnit* unit, bool default_load, int32_t& out, EventQueue& sink);
  int32_t order_exploit(EngineUnit* unit, int32_t& out, EventQueue& sink);
  int32_t order_move_to(EngineUnit* unit, PathEngineOrder& order, int32_t& out, EventQueue& sink);
  int32_t order_patrol_location_entry(EngineUnit* unit, PathEngineOrder& order, int32_t& out, EventQueue& sink);
  int32_t order_range_fire_entry(EngineUnit* unit, PathEngineOrder& order, int32_t& out, EventQueue& sink);
  int32_t order_build_road_here(EngineUnit* unit, int32_t& out, EventQueue& sink);
  int32_t order_place_clear_mine(EngineUnit* unit, int32_t& out, EventQueue& sink);
  int32_t order_move(EngineUnit* unit, MoveEngineOrder& order, int32_t& out, EventQueue& sink);
  // The status of an order whose work was one single step with this result.
  static int32_t step_status(int32_t out);
  // ---- end of order execution

  // ---- path movement, Move To and Go Home
  // Plans a path to the target and walks it one single-step move at a time,
  // re-planning after a refusal or a change of the owner's map. 0 the path is
  // used up, 57 destroyed, 58 impossible, 59 an enemy came into sight, 61 no
  // movement left, 62 out-of-range warning (once), 63 blocked, or the last
  // step's own result. avoid_revisits: the leg's m_visited squares are avoided.
  int32_t move_along_path(EngineUnit* unit, MapLoc target, bool avoid_revisits, EventQueue& sink);
  // One leg of a Move To toward the target (order statuses; out: the out code).
  int32_t order_move_to_step(EngineUnit* unit, MapLoc target, int32_t& out, EventQueue& sink);
  // Go Home: to the nearest base, boarding a ground unit there when airborne.
  int32_t order_go_home(EngineUnit* unit, int32_t& out, EventQueue& sink);
  // Go Home again while it stops for sightings; "finished" becomes "later".
  int32_t go_home_until_clear(EngineUnit* unit, int32_t& out, EventQueue& sink);
  // ---- end of path movement, Move To and Go Home

  // ---- capture
  // A capture fight (letters C and s): a won fight hands the defender and the
  // cargo the captor may take to the captor's owner, and absorbs the capturer.
  int32_t capture_attack(char letter, EngineUnit* attacker, EngineUnit* defender, bool advance, EventQueue& events);
  // Every unit of the tree that the captor cannot capture dies, cargo first
  // (nested: as lost cargo); true when the unit itself died.
  bool kill_uncapturable_cargo(EngineUnit* captor, EngineUnit* unit, bool nested, EventQueue& events);
  // The unit and the cargo not yet the captor's owner's change hands to it.
  void capture_unit(EngineUnit* captor, EngineUnit* unit, EventQueue& events);
  // New-unit events for the unit and everything it carries, depth first; the
  // number of units it carries directly.
  int32_t announce_new_unit_tree(EngineUnit* unit, int32_t how, int32_t host_id, int32_t value, EventQueue& events);
  // ---- end of capture

  // ---- bombing, bombardment, range fire and nuclear explosions
  // A bomb run (letter B): the bomber stays where it is and, when it wins, hits
  // the defender or one of its cargo at random. suicide: the bomber is used up
  // (detonation); nuclear: it ends in a nuclear explosion.
  int32_t bomb_attack(EngineUnit* attacker, EngineUnit* defender, bool suicide, bool nuclear, EventQueue& events);
  // A fight from the attacker's own square (letters D, c, k, l, M, m).
  int32_t bombard_attack(char letter, EngineUnit* attacker, EngineUnit* defender, EventQueue& events);
  // Range fire (letters X, L, Y, Z): the firer keeps hitting until its first
  // miss and is never hurt. sees: the firer's owner sights the target.
  int32_t range_fire(EngineUnit* firer, bool sees, EngineUnit* target, EventQueue& events);
  // What a won bomb does: a hit cargo unit dies, a hit producer loses
  // efficiency; the host gains experience for the attacker's losses.
  void apply_bomb_hit(EngineUnit* attacker, EngineUnit* hit, EngineUnit* host, int32_t damage,
                      int32_t attacker_before, int32_t attacker_after, EventQueue& events);
  // The bookkeeping of a shot spent without a fight.
  void end_fire(EngineUnit* unit, bool announce, EventQueue& events);
  // A shot that found no target: the explosion at the square for the firer's
  // owner and the firer's end of fire. empty_square: no unit at all was a
  // target there, so the shot may destroy the square's mine or road (the
  // database's kmine and kroad chances).
  void shot_at_nothing(EngineUnit* firer, MapLoc loc, bool empty_square, EventQueue& events);
  // A nuclear explosion wipes out the square below orbit; owners: the players
  // whose spots there go and who are told the square afresh.
  void nuclear_detonation(MapLoc loc, const std::vector<int32_t>& owners, EventQueue& events);
  // ---- end of bombing, bombardment, range fire and nuclear explosions

  // ---- defensive fire and mines
  // Answers of defensive fire.
  static constexpr int32_t DEFFIRE_NONE = 0;       // nobody fired
  static constexpr int32_t DEFFIRE_SURVIVED = 1;   // somebody fired, the target lives
  static constexpr int32_t DEFFIRE_DESTROYED = 2;  // the target was destroyed
  // Every enemy firer that has the unit in range and in sight and has not
  // acted fires at it once; each that fired leaves the index for the turn.
  int32_t defensive_fire(EngineUnit* target, EventQueue& events);
  // The firers of one index (LOC_ORBIT_DEFFIRE, LOC_DEFFIRE or LOC_SUB_DEFFIRE),
  // rows from the largest dy down, columns from the smallest dx up.
  int32_t defensive_fire_class(EngineUnit* target, int32_t fire_class, EventQueue& events);
  // True when a mine on the unit's square destroyed it.
  bool check_mine_on_arrival(EngineUnit* unit, EventQueue& sink);
  // The mine on the unit's square strikes: 49 the unit survived, 57 it was
  // destroyed, 0 its type disables mines.
  int32_t mine_explosion(EngineUnit* unit, MapMine* mine, EventQueue& sink);
  // ---- end of defensive fire and mines

  // ---- victory and loss conditions
  // Countdown conditions (VictoryCountdown::m_condition).
  static constexpr int32_t VC_CAPITAL_EFF_LOSS = 1;
  static constexpr int32_t VC_AVERAGE_EFF_LOSS = 2;
  static constexpr int32_t VC_CITY_SHARE_WIN = 3;
  static constexpr int32_t VC_IMPORTANT_SHARE_WIN = 4;
  static constexpr int32_t VC_TOTAL_EFF_WIN = 5;
  static constexpr int32_t VC_AVERAGE_EFF_WIN = 6;
  static constexpr int32_t VC_UNIT_COUNT_WIN = 7;
  static constexpr int32_t VC_DAMAGE_WIN = 8;
  // Each time control passes: losses, wins, countdowns, the timed end and the
  // end of the game (phase 75 or 80). Nothing in phase 75 or 80.
  void check_victory(EventQueue& events);
  // Once all players have played a turn: capture the flag and king of the hill.
  void end_of_turn_rules(EventQueue& events);
  // The player's score grows; every slot is sent the whole table.
  void award_points(int32_t player, int32_t points, EventQueue& events);
  // The in-play seats of a human type (1, 2, 3) go into the set; their number.
  int32_t count_humans_in_play(std::set<int32_t>& humans) const;
  // The countdown of (condition, player) and its index in m_countdowns, or null.
  VictoryCountdown* find_countdown(int32_t condition, int32_t player, size_t* index = nullptr) const;
  VictoryCountdown* add_countdown(int32_t condition, int32_t player, int32_t deadline);
  void remove_countdown(size_t index);
  // Once per game: every type that can conquer cities, itself or through what
  // it makes or turns into.
  void collect_conquest_types();
  bool can_conquer_cities(BasicId type, std::set<int32_t>& examined) const;
  // ---- end of victory and loss conditions

  // ---- adding a player
  // The successor of the abdicating player (source) takes a new last slot,
  // whose seat the controller has appended: every per-player table grows by
  // one, the successor starts from the source's explored area, statistics,
  // score, spots, gifts, proposals and units, and every player is told.
  void add_player(int32_t source, EventQueue& sink);
  // Every entry of the source map goes into the target under its key (an equal
  // key replaced), lowest key first; the values are moved, and the source ends
  // empty.
  template <class Map>
  static void move_map_entries(Map& source, Map& target) {
    while (!source.empty()) {
      auto node = source.extract(source.begin());
      target.insert_or_assign(node.key(), std::move(node.mapped()));
    }
  }
  // ---- end of adding a player

  // ---- game recording
  // With the game's recording switch on, every dispatched batch is kept as
  // archive records in m_records; past the queue limit they go to the spill
  // file, which saved games copy and the viewer reads back after the game.
  void record_events(const EventQueue& batch);
  // Every queued record to the spill file (made first when there is none); the
  // queue is emptied. False, the records staying queued, when the file cannot
  // be made or written.
  bool spill_records();
  // The saved game's recording section: a u32 count and that many bytes, a copy
  // of the whole spill file (0 and nothing without one). False on a write or
  // read error.
  bool copy_record_file(std::FILE* out);
  // The same section appended to out; out is left as it was on an error.
  bool append_record_file(std::vector<uint8_t>& out);
  // The replay starts again from the first record.
  void rewind_records();
  // The next records of the spill file into the queue, at most the limit; how
  // many (0: nothing more, no file, a damaged record or a wrong version).
  int32_t read_record_batch();
  // Every queued record back as an event onto the queue.
  void replay_records(EventQueue& events);
  void delete_record_file();
  // The most records kept in memory: the record limit setting (500), read once.
  static int32_t record_queue_limit();
  RecordSpillFile m_record_file;
  // ---- end of game recording

  // ---- new-game set-up and map initialisation
  // The seat tables, databases and alliance table of a new game; always 0.
  int32_t setup_game();
  // setup_game, then initialize_map: 0 or the first error met.
  int32_t start_game();
  // The map of PROP_STYLE (random, map file, scenario) with its overlays and
  // units, the terrain pictures and every seat's view; 0 or an error code.
  int32_t initialize_map();
  // Spots of every uncarried unit (cities only, anonymous, when asked) for the
  // seats in play that do not own it.
  void reveal_units_at_start(bool cities_only);
  // Places new units: uncarried ones first (the first on a square and level
  // wins), then carried ones outside-in; units that cannot be placed are dropped.
  void drop_units(std::vector<std::unique_ptr<EngineUnit>>& units, const std::map<int32_t, int32_t>& hosts);
  void recount_drain();
  static constexpr int32_t INIT_FILE_NOT_FOUND = 1;
  static constexpr int32_t INIT_NO_CAPITALS = 8;
  static constexpr int32_t INIT_NO_CTF_SPAWNS = 9;
  static constexpr int32_t INIT_NO_KOTH_REGION = 11;
  static constexpr int32_t INIT_MAP_LOAD_ERROR = 16;

 protected:
  int32_t initialize_scenario();
  // complete: the map is whole and the result is to be reported after the views.
  int32_t initialize_from_map_file(bool& complete);
  int32_t initialize_random_map();
  int32_t read_map_source(bool scenario, MapBody& body, std::vector<TreatyRecord>& treaties);
  void apply_file_overlays(const MapBody& body);
  void make_stored_units(MapBody& body, bool owner_from_file, bool keep_capitals,
                         std::vector<std::unique_ptr<EngineUnit>>& units, std::map<int32_t, int32_t>& hosts);
  // The terrain pictures of the whole map from its category letters; 0 or 16.
  int32_t choose_terrain_pictures();

 public:
  // ---- end of new-game set-up and map initialisation

  // ---- contact estimate
  // ---- end of contact estimate

  // ---- world builder bridge
  // Loads the builder of PROP_DEF_WB_DLL (PROP_DEF_UP_DLL) and hands it the
  // game's databases: 0, 23 (24) when it does not load, or its refusal 25 to 27.
  int32_t load_world_builder_plugin();
  int32_t load_unit_placer_plugin();
  static constexpr int32_t INIT_NO_WORLD_BUILDER = 23;
  static constexpr int32_t INIT_NO_UNIT_PLACER = 24;
  // ---- end of world builder bridge

  // ---- terrain variant selection
  // ---- end of terrain variant selection

  // ---- start placement
  // Results of start placement (beside 0, 24 and the builder's refusals).
  static constexpr int32_t START_NO_CAPITALS = 12;         // capitals required and a seat got none
  static constexpr int32_t START_NO_CTF_SPAWNS = 13;       // capture the flag on, no spawn square on the map
  static constexpr int32_t START_NO_IMPORTANT_CITIES = 14; // important cities on and none placed
  static constexpr int32_t START_NO_KOTH_REGION = 15;      // king of the hill on, no region square on the map
  static constexpr int32_t START_REGICIDE_MISFIT = 18;     // a capital cannot take a regicide unit
  static constexpr int32_t START_NO_CITY_TYPES = 42;       // no City Type unit to give an owner
  // The arguments of the unit placer's make-units call that the rules give.
  struct UnitPlacementRequest {
    int32_t cities = 0;
    int32_t base_efficiency = 0;
    int32_t efficiency_spread = 0;
    int32_t specialty_share = 0;
    bool nearest_cities = false;
    int32_t players = 0;
    bool mines = false;
    bool capitals = false;
    bool important_cities = false;
    int32_t important_count = 0;
    bool ctf = false;
    int32_t ctf_spawns = 0;
    bool koth = false;
    int32_t koth_size = 0;
  };
  // Cities, starting units, mines and special squares from the unit placer.
  // from_file: the map came from a file, which gave the mines and special
  // squares. 0, 12 to 15, 18 or a loading failure; the placer is unloaded.
  int32_t make_units_and_mines(GameConfig& config, bool from_file);
  // Owners (and capitals) for the City Type units already on the map: 0, 12,
  // 18, 42 or a loading failure.
  int32_t assign_owners_to_cities(GameConfig& config);
  // Every unit the unit carries, and their cargo in turn, takes its owner.
  static void set_cargo_owner(EngineUnit* unit);
  // Capture the flag, king of the hill or a capital victory needs capitals.
  static bool capitals_required(const GameConfig& config);
  UnitPlacementRequest unit_placement_request(const GameConfig& config, bool from_file) const;
  // A builder's record count, bounded before anything is allocated for it: 0
  // for a count below 1 or above four records a square of the map (such a list
  // is not fetched at all, since the fetch would write all of it).
  static std::size_t builder_count(int count, const GameMap& map);
  // The builder's unit records into the engine, then the checks of important
  // cities and capitals and the regicide units: 0, 12, 14 or 18.
  int32_t take_builder_units(const GameConfig& config, const std::vector<BuilderUnit>& records);
  // A mine of nobody on each square of the map that has none yet.
  void take_builder_mines(const std::vector<BuilderMine>& records);
  // The squares of the map, in order, appended to the list.
  void take_builder_squares(const std::vector<BuilderSquare>& records, std::vector<MapLoc>& into) const;
  // Every City Type unit (ascending id) and its record for the builder; had_capital:
  // one of them is a capital already.
  void collect_cities(std::vector<EngineUnit*>& cities, std::vector<BuilderCity>& records, bool& had_capital) const;
  // The builder's answers for those cities taken back, then the capitals check
  // and the regicide units: 0, 12 or 18.
  int32_t take_city_owners(const GameConfig& config, const std::vector<EngineUnit*>& cities,
                           const std::vector<BuilderCity>& records, bool had_capital);
  // ---- end of start placement

  // ---- unit-following and patrol orders
  // 40 (offset 0, 0) and 42 (keep_position, the order's offset): follow a unit of the same owner.
  int32_t order_follow_unit(EngineUnit* unit, int32_t target_id, bool keep_position, int32_t dx, int32_t dy,
                            int32_t& out, EventQueue& sink);
  // 41: stay near the target, wandering round it.
  int32_t order_escort(EngineUnit* unit, int32_t target_id, int32_t& out, EventQueue& sink);
  // 34: wander round a fixed square; never finishes.
  int32_t order_patrol_location(EngineUnit* unit, MapLoc centre, int32_t& out, EventQueue& sink);
  // 33: visit squares given relative to a base unit and come back to it; never finishes.
  int32_t order_patrol_path(EngineUnit* unit, PatrolPathEngineOrder& order, int32_t& out, EventQueue& sink);
  // The on-map squares at Chebyshev distance 1..3 from the centre, in a random order.
  std::vector<MapLoc> neighbour_rings(MapLoc centre);
  // ---- end of unit-following and patrol orders

  // ---- path work orders
  // 32, 36 and 35: walk a list of squares, putting a work order in front where work is due.
  int32_t order_sweep_mines(EngineUnit* unit, PathEngineOrder& order, int32_t& out, EventQueue& sink);
  int32_t order_lay_mines(EngineUnit* unit, PathEngineOrder& order, int32_t& out, EventQueue& sink);
  int32_t order_build_road_path(EngineUnit* unit, PathEngineOrder& order, int32_t& out, EventQueue& sink);
  // The shared walk; kind is 32, 36 or 35.
  int32_t order_path_work(EngineUnit* unit, PathEngineOrder& order, int32_t kind, int32_t& out, EventQueue& sink);
  // ---- end of path work orders

  // ---- explore order
  // 17: head for squares the owner has not explored; never finishes.
  int32_t order_explore(EngineUnit* unit, int32_t& out, EventQueue& sink);
  // ---- end of explore order

  // ---- level-change orders
  // Each moves the unit between the levels of its square in one step, or
  // refuses with the statuses and out codes of order execution.
  int32_t order_launch(EngineUnit* unit, int32_t& out, EventQueue& sink);
  int32_t order_reenter(EngineUnit* unit, int32_t& out, EventQueue& sink);
  int32_t order_land(EngineUnit* unit, int32_t& out, EventQueue& sink);
  // Also run by the moving orders for a landed unit.
  int32_t order_takeoff(EngineUnit* unit, int32_t& out, EventQueue& sink);
  int32_t order_dive(EngineUnit* unit, int32_t& out, EventQueue& sink);
  int32_t order_rise(EngineUnit* unit, int32_t& out, EventQueue& sink);
  // The steps after a successful change: the update to the owner, the other
  // players' in-sight flags cleared, the unit's own scans and the square's.
  void finish_level_change(EngineUnit* unit, EventQueue& sink);
  // The category of the square's terrain, null for a square or terrain unknown.
  const TerrainCategory* square_category(MapLoc loc) const;
  bool type_may_enter(const UnitType& type, MapLoc loc) const;
  // ---- end of level-change orders

  // ---- transport orders
  // The unload and load handlers are with the end of turn, which runs them too.
  int32_t order_drop(EngineUnit* unit, int32_t& out, EventQueue& sink);
  int32_t order_pickup(EngineUnit* unit, int32_t& out, EventQueue& sink);
  // ---- end of transport orders

  // ---- unit action orders
  // One target square per execution (the driver steps through the order's squares).
  int32_t order_range_fire(EngineUnit* unit, MapLoc target, int32_t& out, EventQueue& sink);
  int32_t order_dig(EngineUnit* unit, int32_t mode, int32_t& out, EventQueue& sink);
  int32_t order_destroy_road(EngineUnit* unit, int32_t& out, EventQueue& sink);
  int32_t order_change(EngineUnit* unit, int32_t& out, EventQueue& sink);
  int32_t order_detonate(EngineUnit* unit, int32_t& out, EventQueue& sink);
  // A carried unit gives itself up for its producer host.
  int32_t order_supply(EngineUnit* unit, bool to_drain, int32_t& out, EventQueue& sink);
  // ---- end of unit action orders

  // ---- state (declaration order of the game's design; see the saved-game writer)
  // The configuration the game runs on, never null: a loaded game is built on
  // one of its own and then pointed at its controller's.
  GameConfig* m_gsi;
  std::map<int32_t, std::unique_ptr<EngineUnit>> m_units;
  UnitIdIndex m_unit_order;  // the same units, kept in step by index_unit and the removals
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
  // The explore ring search's marks by square (ge_explore.cpp), kept here, not
  // by thread: the threads that run the players' commands are new each turn.
  std::vector<uint32_t> m_ring_stamp;
  std::vector<int32_t> m_ring_from;
  uint32_t m_ring_current = 0;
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

// The round-robin engine, the one implementation of GE: players take their
// turns one after the other.
class RRGE : public GE {
 public:
  explicit RRGE(GameConfig& config);
  void play(EventQueue& events) override;
  int32_t execute_turn_command(const Command& command, EventQueue& events) override;
  int32_t move_step(EngineUnit* unit, int32_t direction, uint8_t flags, EventQueue& events) override;
  void clock_tick(EventQueue& events) override;
};

// Every value kept process-wide for one game starts afresh: the object-id
// counter, the ordinal-name counters and the current unit database.
void reset_game_globals();
