// One computer player: its own model of the game, fed by the events it is
// handed, the bookkeeping its turn stages plan with, and the turn driver that
// runs the stages and answers the set-up requests with commands.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Source/game_play_interface.h"
#include "Source/unit_order.h"
#include "ai/ai_records.h"
#include "ai/ai_script.h"
#include "ai/land_masses.h"
#include "ai/saved_data_buffer.h"

class GameEvent;
class TerrDB;
class UnitDB;
struct AISavedState;

// The operations the plug-in's per-player exports reach.
class AIPlayerInterface {
 public:
  explicit AIPlayerInterface(int32_t player) : m_player(player) {}
  AIPlayerInterface(const AIPlayerInterface&) = delete;
  AIPlayerInterface& operator=(const AIPlayerInterface&) = delete;
  virtual ~AIPlayerInterface() = default;

  virtual void SetGameEvent(GameEvent* event) = 0;
  virtual void StartYourTurn(GameEvent* event) = 0;
  virtual void DoBuypoints(GameEvent* event) = 0;
  virtual void DoPlacement(GameEvent* event) = 0;
  virtual void DoSelection(GameEvent* event) = 0;
  virtual void ContYourTurn() = 0;
  virtual int32_t PrepSavedData() = 0;
  virtual const uint8_t* GetSavedData() = 0;
  virtual void ReleaseSavedData() = 0;
  virtual void LoadSavedData(int32_t length, const uint8_t* data) = 0;
  virtual const char* GetPlayerName() = 0;

  int32_t m_player;
};

using AIUnitMap = std::map<int32_t, AIUnit*>;  // unit id -> unit of the model

// The engine's answers to a command that runs a unit (types 6 and 10) that the
// stages act on; any other code means go on with the next unit.
enum AICommandResult : int {
  RESULT_UNIT_GONE = 57,      // stop using the unit; a stage whose container changed returns again
  RESULT_NOT_POSSIBLE = 58,   // release the unit from its task or clear its orders
  RESULT_ENEMY_SIGHTED = 59,  // react to threats for the unit until done, then return again
  RESULT_ALREADY_ACTED = 60,  // done with the unit for the turn
  RESULT_NO_MOVES = 61,       // done with the unit for the turn
  RESULT_LOW_FUEL = 62,       // send it home and run it now; a following 59 runs it again
  RESULT_BLOCKED = 63,        // retry later in the stage, or release it
};

// A stage answers done, or again when a command changed what it walks.
enum StageResult : bool { STAGE_AGAIN = false, STAGE_DONE = true };

class PluginAIPlayer : public AIPlayerInterface, public GamePlayInterface {
 public:
  // A repeated stage that never reports done is cut off after this many calls,
  // so that a turn always ends.
  static constexpr int kMaxStageCalls = 10000;

  PluginAIPlayer(int32_t player, const char* script_path, const UnitDB* units, const TerrDB* terrain);
  ~PluginAIPlayer() override;

  // ---- player operations ----
  void SetGameEvent(GameEvent* event) override;
  void StartYourTurn(GameEvent* event) override;
  void DoBuypoints(GameEvent* event) override;
  void DoPlacement(GameEvent* event) override;
  void DoSelection(GameEvent* event) override;
  // Squares units may be placed on (all, and apart those next to water).
  void placement_sites(std::vector<MapLoc>& all, std::vector<MapLoc>& coastal) const;
  void ContYourTurn() override { StartYourTurn(nullptr); }
  int32_t PrepSavedData() override;
  const uint8_t* GetSavedData() override { return m_saved_data.bytes(); }
  void ReleaseSavedData() override { m_saved_data.clear(); }
  void LoadSavedData(int32_t length, const uint8_t* data) override { m_saved_data.load(length, data); }
  const char* GetPlayerName() override;

  // ---- model operations it hooks ----
  void add_unit(std::unique_ptr<GameUnit> unit) override;
  void add_sighting(std::unique_ptr<GameUnit> unit) override;
  std::unique_ptr<GameUnit> remove_unit(int32_t unit_id, int32_t reason, int32_t actor) override;
  std::unique_ptr<GameUnit> remove_sighting(int32_t unit_id, int32_t reason, int32_t actor) override;
  void load_game_state(const GameSnapshot& state) override;
  void update_unit(const UnitUpdateEvent& update) override;
  void update_squares(const LocationUpdateEvent& event) override;

  // ---- queries the stages use ----
  uint32_t random_below(uint32_t n) const;
  bool is_ally(int32_t player) const;
  bool is_own_city_square(MapLoc loc) const;
  static MapLoc nearest_square(const GamePlayInterface& model, MapLoc from, const std::vector<MapLoc>& squares);
  bool group_shares_target(const AIUnit& group) const;
  void update_home_square();
  AIUnit* own_unit(int32_t unit_id) const;
  AISighting* sighting(int32_t unit_id) const;
  // The player number commands carry: the model's seat once known.
  int32_t command_player() const { return m_player_position >= 0 ? m_player_position : m_player; }

  // ---- the turn pipeline: 25 calls over 21 stages ----
  struct StageCall {
    const char* name;
    bool repeat;  // until done; else once
    StageResult (PluginAIPlayer::*run)();
  };
  static constexpr int kStageCallCount = 25;
  static const StageCall kPipeline[kStageCallCount];
  // Runs every stage call in order; hands back how often each was called.
  std::vector<int> run_pipeline();

  StageResult stage_early_phase();
  StageResult stage_retake_cities();
  StageResult assess_threats();
  StageResult support_fire_stage();
  StageResult react_to_threats(int32_t which);
  StageResult react_to_all_threats() { return react_to_threats(-1); }
  StageResult react_to_late_threats() { return react_to_threats(-2); }
  StageResult plan_turn();
  StageResult stage_satellites();
  StageResult run_explorers();
  StageResult run_submarines();
  StageResult run_ctf();
  StageResult stage_koth();
  StageResult stage_regicide_units();
  StageResult stage_enemy_missions();
  StageResult stage_neutral_missions();
  StageResult rank_threatened_cities();
  StageResult stage_idle_units();
  StageResult stage_carriers();
  StageResult stage_engineers();
  StageResult stage_rockets_and_nukes();
  StageResult stage_resources_and_supply();
  StageResult manage_production();

  // ---- hooks of the stage Parts that events and the driver call ----
  void review_finished_production(int32_t producer_id);
  void add_city(AIUnit& city);
  void remove_city(AIUnit& city);
  void assess_sighting(AISighting& sighting);
  void refresh_ctf_plan();
  void set_up_ctf_square(MapLoc square);
  void break_up_carrier_group(AIUnit& carrier);
  void koth_planner_drop(AIUnit& unit);
  void replan_mission(CaptureMission& mission);
  void replan_after_losses(CaptureMission& mission);

  // ---- unit stages: satellites, carriers, idle units, resources, rockets, engineers, king of the hill, Regicide ----
  // Task releases, used by every stage that gives up on a unit: task 0, no
  // target; the list ends empty.
  void release_units(AIUnitList& units);
  void release_unit(AIUnit& unit);
  // Idle units and carriers.
  bool send_to_threatened_city(AIUnit& unit);
  void units_escorting(int32_t carrier_id, AIUnitList& out) const;
  void choose_carrier_escort(AIUnit& carrier);
  bool is_free_escort(int32_t unit_id) const;
  // What the exploration stages run; both always answer done.
  StageResult explore_home_land_mass();
  StageResult check_early_phase();

  // Engineers.
  bool is_res_fac_square(MapLoc square) const;
  bool is_engineer_goal(MapLoc square) const;
  MapLoc choose_road_square(AIUnit& engineer, const std::vector<GameUnit*>& units);
  RoadPlan* find_road_plan(MapLoc a, MapLoc b);
  MapLoc choose_mine_square(AIUnit& engineer, const LandMass& region);

  // King of the hill and Regicide: the two planners the planning stage runs once
  // a turn (plan_koth only when the game uses the king-of-the-hill rule; it checks).
  void plan_koth();
  void choose_regicide_goals();
  MapLoc nearest_unknown_koth_square(MapLoc from) const;
  int32_t remove_from_koth_missions(AIUnit& unit);  // what koth_planner_drop runs
  bool is_free_regicide_goal(MapLoc square) const;

  // Caps on the repetitions the stages would otherwise leave open: moves of one
  // unit within one stage call, and react_to_threats calls after an answer 59.
  static constexpr int kMaxUnitMoves = 64;
  // ---- end of unit stages ----

  // ---- capture missions: planner, missions, execution, recruiting ----
  // Units of the listed types already being built, per land mass id; shared by
  // every mission of one planning pass.
  using ProductionBudget = std::map<int32_t, int32_t>;
  using MissionQueue = std::deque<CaptureMission*>;
  using MissionGroups = std::map<int32_t, MissionQueue>;  // land mass id or target id -> missions

  // The planner the planning stage runs once a turn.
  void plan_capture_missions();
  // The model's path cost; while the capture planner runs, a unit's answer
  // for a square is kept for the rest of the pass (the planner only gives
  // orders, so nothing on the map moves under it).
  bool path_cost(const GameUnit& unit, MapLoc from, MapLoc to, std::vector<MapLoc>& path, int32_t& cost,
                 bool may_attack);

  // Missions: creation, sea routes, grouping and removal.
  void create_capture_missions();
  // Whether a transport of the mission's list flies from its staging area to
  // its landing zone and back.
  bool air_transport_flies(const CaptureMission& mission) const;
  bool plan_sea_route(CaptureMission& mission);
  // The own port city of the land on the sea where ships that cannot be boarded
  // afloat take the mission's units aboard; none when there is no need or none.
  MapLoc port_city_for_ships(const CaptureMission& mission, const LandMass& land, const LandMass& sea) const;
  void group_mission(CaptureMission& mission, MissionGroups& overland, MissionGroups& overseas);
  static bool mission_room_on(const LandMass& land);
  bool transport_must_wait(const CaptureMission& mission, const AIUnit& transport) const;
  int32_t sea_escort_target(const CaptureMission& mission) const;  // -1 none
  bool staging_tr_square_taken(MapLoc square) const;
  // Takes the mission out of its map, frees its units and destroys it; a
  // mission that neither map holds is only freed (its owner destroys it).
  void drop_mission(CaptureMission& mission);
  void drop_missions(MissionQueue& missions);
  // Every unit gets task 0 and leaves the lists; the mission is done for the turn.
  void release_mission_units(CaptureMission& mission);
  void remove_from_mission(AIUnit& unit, CaptureMission& mission);
  void remove_from_mission(const AIUnitList& units, CaptureMission& mission);
  static bool is_in_mission(const CaptureMission& mission, const AIUnit& unit);
  void leave_mission(AIUnit& unit);
  void switch_mission_kind(CaptureMission& mission);
  static void erase_unit(AIUnitList& list, const AIUnit* unit);
  static void append_unit(AIUnitList& list, AIUnit* unit);
  static void erase_type(std::vector<BasicId>& types, BasicId type);

  // Execution: each phase answers done, or again when a command changed the game.
  StageResult advance_attackers(CaptureMission& mission);
  StageResult advance_staging_transports(CaptureMission& mission);
  StageResult advance_to_staging(CaptureMission& mission);
  StageResult board_transports(CaptureMission& mission);
  StageResult sail_and_land(CaptureMission& mission);
  StageResult escort_and_support(CaptureMission& mission);
  void support_fire(CaptureMission& mission);

  // Recruiting: n (or k per transport) units of the type list, given the task.
  void recruit_direct_attackers(CaptureMission& mission, ProductionBudget& budget, int32_t n, int32_t task,
                                int list);
  void recruit_attackers(CaptureMission& mission, int32_t n, int32_t task, int list);
  void recruit_transport_force(CaptureMission& mission, ProductionBudget& attacker_budget,
                               ProductionBudget& transport_budget, int32_t transports, int32_t per_transport,
                               int32_t transport_task, int transport_list, int32_t attacker_task,
                               int attacker_list);
  void recruit_transports(CaptureMission& mission, int32_t n, int32_t task, int list);
  void recruit_attackers_for_transport(CaptureMission& mission, int32_t per_transport, int32_t task, int list);
  void recruit_land_support_for_transport(CaptureMission& mission, int32_t n, int32_t task, int list);
  void recruit_sea_support(CaptureMission& mission, int32_t n, int32_t task, int list);
  // A Move To order (not run) when the unit can get there; true when accepted.
  bool order_path_to(AIUnit& unit, MapLoc square);
  // The square is appended to out when it is reachable on the unit's fuel.
  bool can_reach_with_fuel(AIUnit& unit, MapLoc square, std::vector<MapLoc>& out);
  // The id of the land mass the mission's target stands on; -1 when unknown.
  int32_t target_land_mass(const CaptureMission& mission) const;
  // A repeated reaction or retry inside a mission phase gives up after this many.
  static constexpr int kMaxMissionRetries = 100;
  // Production this close to done is finished before the city makes anything else.
  static constexpr int32_t kNearlyDoneTurns = 2;
  // The production priority of an air explorer while the player has none:
  // above the neutral missions' requests, below the enemy missions' and the
  // early game's.
  static constexpr int32_t kLoneAirExplorerPriority = 13;
  // Calls of the two mission stages this turn (enemy, neutral), counted from the
  // planning pass; past the cap the stage leaves its missions for the next turn.
  // Not saved.
  static constexpr int kMaxMissionStageCalls = 1000;
  int32_t m_mission_stage_calls[2] = {0, 0};
  // ---- end of capture missions ----

  // ---- submarines, capture the flag, early phase, exploration and planning, threats ----
  // Threats: entries of the rules of engagement and the reactions to them.
  void record_threat(AIUnit& unit, GameUnit& sighting);
  // react_to_threats for one unit until it reports done (at most
  // kMaxReactionCalls calls), as every stage does after an answer 59.
  void react_until_done(int32_t unit_id);
  static constexpr int kMaxReactionCalls = 64;

  // Submarines.
  void choose_sub_target(AIUnit& sub);
  MapLoc lurk_square(MapLoc center) const;
  bool square_is_stalked(MapLoc square) const;
  void evade_sub(AIUnit& sub);
  MapLoc nearest_port(const AIUnit& sub) const;
  MapLoc approach_square(AIUnit& sub, MapLoc square);
  // Can Morph, not moved this turn and not carried.
  bool may_change_now(const AIUnit& unit) const;

  // Capture the flag. m_ctf_plan's slots: the squares, the two kinds and the
  // three escort lists (filled by tasks 10, 11 and 12).
  enum CtfSquare : int { CTF_PICKUP = 0, CTF_PICKUP_TR = 1, CTF_DROPOFF = 2, CTF_DROPOFF_TR = 3 };
  enum CtfKind : int { CTF_PICKUP_KIND = 0, CTF_DROPOFF_KIND = 1 };
  enum CtfEscorts : int { CTF_AIR_ESCORTS = 0, CTF_LAND_ESCORTS = 1, CTF_SEA_ESCORTS = 2 };
  void set_spawn_region(MapLoc square);  // what set_up_ctf_square runs
  void plan_ctf_spawns();
  void plan_flag_return();
  void reset_ctf_plan();  // what refresh_ctf_plan runs
  void leave_ctf_missions(AIUnit& unit);

  // The early phase and play without cities.
  // Production of the list's types at the priority until one city makes one.
  void early_production_loop(int list, int32_t priority);

  // Exploration.
  void plan_exploration();
  void release_explorer(AIUnit& explorer);
  // One explorer fewer of the class the type belongs to.
  void uncount_explorer(const UnitType* rec);
  // ---- end of submarines ... threats ----

  // ---- commands: each is built on the heap, sent once and deleted ----
  // Every sender answers the sink's result code (20 without a sink).
  int send_orders(OrderList& orders, int32_t cur_order, int32_t unit_id, bool run);
  int send_order(std::unique_ptr<UnitOrder> order, int32_t unit_id, bool run);
  int run_unit(int32_t unit_id);
  int clear_orders(int32_t unit_id);
  int disband_unit(const AIUnit& unit);
  int order_move_to(int32_t unit_id, MapLoc square, bool run);
  int order_drop_and_move(int32_t unit_id, MapLoc square, bool run);
  // Move To via, then Move To square.
  int order_move_by(int32_t unit_id, MapLoc via, MapLoc square, bool run);
  int order_go_home(int32_t unit_id, bool run);
  int order_explore(int32_t unit_id, bool run);
  int order_move_then_explore(int32_t unit_id, MapLoc square, bool run);
  int order_escort(int32_t unit_id, int32_t escorted_id, bool run);
  int order_range_fire(int32_t unit_id, MapLoc square, bool run);
  int order_patrol(int32_t unit_id, MapLoc square, bool run);
  int order_go_home_then_move(int32_t unit_id, MapLoc square, bool run);
  int order_launch(int32_t unit_id, bool run);
  int order_exploit(int32_t unit_id, bool run);
  int order_build_road_at(int32_t unit_id, MapLoc square);
  int order_mine_at(int32_t unit_id, MapLoc square);
  int order_supply(int32_t unit_id, bool drain, bool run);
  int order_reenter(int32_t unit_id, bool run);
  int order_detonate(int32_t unit_id, bool run);
  int order_change(int32_t unit_id, bool run);
  int order_rise(int32_t unit_id, bool run);
  int order_dive(int32_t unit_id, bool run);
  int order_dig_in(int32_t unit_id, bool run);
  int insert_go_home(const AIUnit& unit, bool run);
  // 20 when no type of the list can stand on the target square.
  int order_build_at(int32_t unit_id, int list, MapLoc target);

  // ---- unit finders ----
  // out_code: 1 no idle unit at all, 2 none fits, 3 found.
  AIUnit* find_free_unit(BasicId type, bool is_land, int32_t region_id, bool strict, MapLoc near,
                         int& out_code, const std::set<int32_t>& skip) const;
  AIUnit* find_idle_cargo(const CaptureMission& mission, const std::vector<BasicId>& types) const;
  // The own units of one type in id order; the recruiting asks for free units
  // once per candidate, and a walk over every unit each time made it quadratic.
  const std::vector<AIUnit*>& units_of_type(BasicId type) const;
  MapLoc evade_destination(const AIUnit& unit, MapLoc threat) const;
  void collect_approach_squares(const LandMass& a, const LandMass& b, std::vector<MapLoc>& out);
  void choose_landing_zone(const LandMass& sea, const LandMass& target, MapLoc q, MapLoc& out, MapLoc r);
  void choose_landing_pair(const LandMass& sea, const LandMass& target, MapLoc q, MapLoc& out_a,
                           const LandMass& home, MapLoc& out_b);
  // Strict less-than orderings for the stages' sorts.
  bool mission_nearer_home(const CaptureMission& a, const CaptureMission& b) const;
  bool unit_nearer_home(const GameUnit& a, const GameUnit& b) const;
  bool mission_less_travel(const CaptureMission& a, const CaptureMission& b) const;
  // Whether the unit waits aboard a host that repairs it until it is whole.
  bool stays_for_repair(const AIUnit& unit) const;

  // ---- production manager ----
  static bool may_take_producer(int32_t requested, int32_t held);
  int32_t count_producing(BasicId type, bool is_land, int32_t region_id, int32_t priority) const;
  // 1 none allowed or unknown type, 2 no city can make it there, 3 chosen.
  int request_production(BasicId type, bool is_land, int32_t region_id, MapLoc near, bool strict,
                         int32_t priority);
  void set_city_production(BasicId type, AIUnit& city, int32_t priority);
  AIUnit* unit_by_id(int32_t unit_id) const { return own_unit(unit_id); }

  // ---- saved state ----
  // The whole state as plain values (ids, squares), and back.
  void capture_state(AISavedState& out) const;
  void apply_state(const AISavedState& state);
  // Reads m_saved_data when it holds a block; true when a land mass or a sea was
  // restored. A block that does not parse is refused whole; the buffer is
  // cleared either way.
  bool read_saved_state();

  void log_line(const std::string& text) const;

  // ---- members, in the order of the player's record ----
  std::vector<AIUnit*> m_cities;
  int32_t m_air_explorer_count = 0;
  int32_t m_land_explorer_count = 0;
  int32_t m_ground_explorer_count = 0;
  int32_t m_sea_explorer_count = 0;
  AIUnitMap m_explorers;
  AIUnitMap m_satellites;
  uint8_t m_home_expansion_done = 0;
  uint8_t m_mission_demand = 0;
  uint8_t m_early_phase_done = 0;
  uint8_t m_early_transport_pending = 0;
  MissionMap m_neutral_missions;
  MissionMap m_enemy_missions;
  std::deque<MapLoc> m_threatened_cities;
  LandMassMap m_regions;  // m_land_masses, m_seas, both grids and the ready flag
  std::map<int32_t, int32_t> m_producer_priority;
  uint8_t m_spare_byte = 0;
  uint8_t m_missions_changed = 0;
  // Path answers of the running capture planner pass; see path_cost.
  struct PlannedPath {
    bool found = false;
    int32_t cost = 0;
    std::vector<MapLoc> path;
  };
  std::map<std::tuple<int32_t, int32_t, int32_t, bool>, PlannedPath> m_planned_paths;
  // Ways found not to exist in that pass, by what the search depends on beside
  // the unit itself: a like unit on the same square finds none either.
  using PathKind = std::tuple<const UnitType*, int32_t, const UnitType*, bool, int32_t, int32_t, int32_t, bool>;
  std::set<PathKind> m_planned_dead_ends;
  // Moves to a staging area that the engine refused, by kind of unit and
  // squares, with the turn: like units there are not sent again for a while,
  // since each try costs a full search that fails the same way. The planner's
  // own search may find a way where the engine's, which prices the weather and
  // keeps off other players' units, finds none.
  std::map<PathKind, int32_t> m_dead_ends;
  static constexpr int32_t kDeadEndTurns = 10;
  // The same by unit, for an attacker the engine refused a way to its target
  // from farther than kNearTarget, and for an escort refused a way to the unit
  // it escorts: like units beside it may still get there.
  std::map<std::pair<int32_t, int32_t>, int32_t> m_refused;  // (unit id, square key) -> turn
  // How long an idle unit that found no base waits before it asks again.
  static constexpr int32_t kHomelessTurns = 4;
  // How far from where it must go a free unit is still sent to walk there: a
  // search for a path stops at a thousand squares and, over hills and forest,
  // nearly always gives up beyond this; the unit would be tried again every
  // turn, and each walk searches its way again every turn it goes on.
  static constexpr int32_t kFarthestWalk = 40;
  static constexpr int32_t kNearTarget = 10;
  PathKind path_kind(const GameUnit& unit, MapLoc from, MapLoc to, bool may_attack) const;
  bool dead_end(const GameUnit& unit, MapLoc dest) const;
  void note_dead_end(const GameUnit& unit, MapLoc dest);
  bool refused(const GameUnit& unit, MapLoc dest) const;
  void note_refused(const GameUnit& unit, MapLoc dest);
  bool m_keep_planned_paths = false;
  // Raised by every event the model takes in: searches that share step
  // prices forget them when it changes.
  uint64_t m_model_epoch = 0;
  // units_of_type's lists, good while the model has not changed.
  mutable std::map<uint32_t, std::vector<AIUnit*>> m_units_by_type;
  mutable uint64_t m_units_by_type_epoch = UINT64_MAX;
  mutable size_t m_units_by_type_count = 0;
  AIUnitMap m_threatened_units;
  AIUnitMap m_engineers;
  std::vector<RoadPlan> m_road_plans;
  std::set<int32_t> m_mined_squares;
  std::set<int32_t> m_blocked_squares;
  AIUnitMap m_res_facs, m_supply_units, m_bases, m_ports, m_rockets, m_nukes, m_forts, m_carriers, m_subs;
  std::map<int32_t, std::unique_ptr<CtfSpawnMission>> m_ctf_spawns;
  AIUnitMap m_flag_units;
  MapLoc m_home_square;
  CtfPlan m_ctf_plan;
  std::map<int32_t, AIUnit*> m_koth_squares;  // square key -> holder, may be null
  uint8_t m_koth_explored = 0;
  std::vector<std::unique_ptr<KothMission>> m_koth_missions;
  int32_t m_koth_a = -1;
  int32_t m_koth_b = -1;
  AIUnitMap m_regicide_units;
  uint8_t m_next_cap_prod_byte = 0;
  uint8_t m_next_imp_prod_byte = 0;
  uint8_t m_buypoint_byte = 0;
  SavedDataBuffer m_saved_data;
  uint8_t m_missions_dirty = 1;
  int32_t m_mission_review = 1;
  AIScriptSettings m_script;  // settings, rotations, type lists and rules of engagement
  int32_t m_unused_int = 1;
  AIScriptReport m_script_report;

 private:
  // The unit-pointer containers, for the sweeps below.
  std::vector<AIUnitMap*> unit_maps();
  // Takes a unit out of every container that may point at it.
  void forget_unit(const GameUnit* unit);
  // Drops everything that points into the model (before a new game state).
  void forget_all_units();
  void drop_missions_targeting(int32_t unit_id);
  void undo_task(AIUnit& unit);
  void place_new_city(AIUnit& city);
  void assign_task_group(AIUnit& unit);
  void place_sighted_city(AISighting& city);
  void release_explorers(const std::vector<LandMass*>& completed);
  bool type_in_list(BasicId type, int list) const;
  const UnitType* type_of(BasicId type) const;
  void write_turn_report_log();
};

// "[%d # %d]": the turn and the player number.
std::string ai_log_prefix(const PluginAIPlayer& ai);
