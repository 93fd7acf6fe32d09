// Deep comparison of events, for round-trip checks of their stored and wire forms.
#include <typeinfo>

#include "Source/combat_event.h"
#include "Source/game_event.h"
#include "Source/game_snapshot.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/turn_report_event.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"

namespace {

// Two null pointers are equal and a null never equals an object. Two objects are compared by
// value, so a clone or a reloaded copy at another address still counts as equal.
template <class T>
bool same_ptr(const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
  if (!a || !b) return !a && !b;
  return *a == *b;
}

// Each eq overload compares just the payload its class adds, because operator== below has already
// matched class, event type and player. A field added to an event class must be added to its
// overload too, or a round trip that loses the field still passes as equal.
bool eq(const SightingEvent& a, const SightingEvent& b) { return same_ptr(a.m_unit, b.m_unit); }
bool eq(const SightingLostEvent& a, const SightingLostEvent& b) {
  return a.m_sighting_id == b.m_sighting_id;
}
bool eq(const SightingDeathEvent& a, const SightingDeathEvent& b) {
  return a.m_sighting_id == b.m_sighting_id && a.m_reason == b.m_reason && a.m_actor == b.m_actor &&
         a.m_actor_name == b.m_actor_name;
}
bool eq(const NewUnitEvent& a, const NewUnitEvent& b) {
  return same_ptr(a.m_unit, b.m_unit) && a.m_how == b.m_how && a.m_source_id == b.m_source_id &&
         a.m_other_player == b.m_other_player;
}
// The order is held by pointer, so it goes through same_order; a plain == on the two pointers
// would compare addresses and fail for every clone.
bool eq(const UnitOrdersEvent& a, const UnitOrdersEvent& b) {
  return same_order(a.m_order.get(), b.m_order.get()) && a.m_unit_ids == b.m_unit_ids;
}
bool eq(const UnitDeathEvent& a, const UnitDeathEvent& b) {
  return a.m_unit_id == b.m_unit_id && a.m_reason == b.m_reason &&
         a.m_killer_name == b.m_killer_name && a.m_killer_owner == b.m_killer_owner;
}
bool eq(const LocationUpdateEvent& a, const LocationUpdateEvent& b) {
  return a.m_locs == b.m_locs && a.m_terrain == b.m_terrain && a.m_road == b.m_road &&
         a.m_resource == b.m_resource && a.m_mine_known == b.m_mine_known && a.m_mine == b.m_mine &&
         a.m_wasteland == b.m_wasteland;
}
bool eq(const DetonationEvent& a, const DetonationEvent& b) {
  return a.m_loc == b.m_loc && a.m_nuclear == b.m_nuclear;
}
bool eq(const PlacementEvent& a, const PlacementEvent& b) {
  return a.m_types == b.m_types && a.m_anywhere == b.m_anywhere;
}
bool eq(const OrderPointEvent& a, const OrderPointEvent& b) {
  return same_ptr(a.m_order_point, b.m_order_point);
}
bool eq(const MapNoteEvent& a, const MapNoteEvent& b) { return same_ptr(a.m_note, b.m_note); }
// Eleven event types share this class, so equal values alone do not make equal events. A lost
// player 2 and a won player 2 can carry the same value; the m_event_type test in operator== keeps
// them apart.
bool eq(const ValueEvent& a, const ValueEvent& b) { return a.m_value == b.m_value; }
bool eq(const TurnEvent& a, const TurnEvent& b) {
  return a.m_turn == b.m_turn && a.m_active_player == b.m_active_player &&
         a.m_weather == b.m_weather && a.m_forecast == b.m_forecast;
}
bool eq(const TreatyEvent& a, const TreatyEvent& b) {
  return a.m_party == b.m_party && a.m_treaty_kind == b.m_treaty_kind && a.m_actor == b.m_actor;
}
bool eq(const PlayerInfoEvent& a, const PlayerInfoEvent& b) { return a.m_entry == b.m_entry; }
bool eq(const MessageEvent& a, const MessageEvent& b) { return a.m_text == b.m_text; }
bool eq(const ScoreEvent& a, const ScoreEvent& b) {
  return a.m_scores == b.m_scores && a.m_scorer == b.m_scorer;
}
bool eq(const RelationsEvent& a, const RelationsEvent& b) { return a.m_teams == b.m_teams; }

// Names, types and owners are compared as the event stores them; no unit is looked up, so two
// reports can be compared without a game model at hand.
bool eq(const CombatEvent& a, const CombatEvent& b) {
  return a.m_attacker_won == b.m_attacker_won && a.m_att_loc == b.m_att_loc &&
         a.m_def_loc == b.m_def_loc && a.m_att_type == b.m_att_type &&
         a.m_def_type == b.m_def_type && a.m_att_name == b.m_att_name &&
         a.m_def_name == b.m_def_name && a.m_att_owner == b.m_att_owner &&
         a.m_def_owner == b.m_def_owner && a.m_attack_type == b.m_attack_type &&
         a.m_rounds == b.m_rounds && a.m_att_losses == b.m_att_losses &&
         a.m_def_losses == b.m_def_losses && a.m_att_eff == b.m_att_eff &&
         a.m_def_eff == b.m_def_eff && a.m_turn == b.m_turn && a.m_loser_id == b.m_loser_id;
}

// Every field listed is compared whatever m_changed holds. Two updates with the same m_changed
// that differ only in, say, m_fuel are unequal, so a stored form has to bring back all of these
// fields.
bool eq(const UnitUpdateEvent& a, const UnitUpdateEvent& b) {
  return a.m_changed == b.m_changed && a.m_unit_id == b.m_unit_id && a.m_type == b.m_type &&
         a.m_owner == b.m_owner && a.m_hits == b.m_hits && a.m_dug_in == b.m_dug_in &&
         a.m_name == b.m_name && a.m_acted == b.m_acted && a.m_moves == b.m_moves &&
         a.m_fuel == b.m_fuel && a.m_host_id == b.m_host_id && a.m_cargo == b.m_cargo &&
         a.m_level == b.m_level && a.m_loc == b.m_loc && a.m_prod_eff == b.m_prod_eff &&
         a.m_specialty == b.m_specialty && a.m_capital == b.m_capital &&
         same_orders(a.m_orders, b.m_orders) && a.m_cur_order == b.m_cur_order &&
         a.m_exp_level == b.m_exp_level && a.m_exp_points == b.m_exp_points &&
         a.m_combat_eff == b.m_combat_eff && a.m_landed == b.m_landed &&
         a.m_seen_turn == b.m_seen_turn && a.m_prod_text == b.m_prod_text;
}

// An EventQueue among these members is compared by its own operator==, which calls same_event for
// each pair and so comes back to operator== below. A difference deep inside one queued event thus
// makes the whole report unequal.
bool eq(const TurnReportEvent& a, const TurnReportEvent& b) {
  return a.m_turn == b.m_turn && a.m_new_units == b.m_new_units && a.m_updates == b.m_updates &&
         a.m_cost == b.m_cost && a.m_production == b.m_production && a.m_idle == b.m_idle &&
         a.m_exploit == b.m_exploit && a.m_ally_share == b.m_ally_share &&
         a.m_supply_links == b.m_supply_links &&
         same_units(a.m_pending_gifts, b.m_pending_gifts) &&
         a.m_proposed_treaties == b.m_proposed_treaties &&
         a.m_sighting_reports == b.m_sighting_reports &&
         a.m_combat_reports == b.m_combat_reports && a.m_alerted_ids == b.m_alerted_ids;
}

// The && chain stops at the first difference, and the turn is tested before the large lists, so
// snapshots of different turns are told apart without walking their units. Unit lists go through
// same_units, the other members through their own ==.
bool eq(const GameSnapshot& a, const GameSnapshot& b) {
  return a.m_turn == b.m_turn && a.m_terrain == b.m_terrain && a.m_width == b.m_width &&
         a.m_height == b.m_height && a.m_wrap_x == b.m_wrap_x && a.m_wrap_y == b.m_wrap_y &&
         a.m_view_player == b.m_view_player && same_units(a.m_units, b.m_units) &&
         same_units(a.m_sightings, b.m_sightings) && a.m_players == b.m_players &&
         a.m_cost == b.m_cost && a.m_production == b.m_production && a.m_idle == b.m_idle &&
         a.m_exploit == b.m_exploit && a.m_ally_share == b.m_ally_share &&
         a.m_supply_links == b.m_supply_links && a.m_road_squares == b.m_road_squares &&
         a.m_wasteland_squares == b.m_wasteland_squares && a.m_mine_squares == b.m_mine_squares &&
         a.m_resource_squares == b.m_resource_squares &&
         a.m_resource_values == b.m_resource_values && a.m_map_notes == b.m_map_notes &&
         a.m_order_points == b.m_order_points && a.m_ctf_on == b.m_ctf_on &&
         a.m_ctf_spawns == b.m_ctf_spawns && a.m_koth_on == b.m_koth_on &&
         a.m_koth_region == b.m_koth_region && a.m_treaties == b.m_treaties &&
         same_units(a.m_pending_gifts, b.m_pending_gifts) &&
         a.m_proposed_treaties == b.m_proposed_treaties && a.m_teams == b.m_teams &&
         a.m_scores == b.m_scores && a.m_sighting_reports == b.m_sighting_reports &&
         a.m_combat_reports == b.m_combat_reports && a.m_weather == b.m_weather &&
         a.m_global_weather == b.m_global_weather && a.m_weather_odds == b.m_weather_odds &&
         a.m_weather_forecast == b.m_weather_forecast && a.m_track_drain == b.m_track_drain &&
         a.m_excluded_types == b.m_excluded_types && a.m_rules == b.m_rules &&
         a.m_stats == b.m_stats && a.m_summary_text == b.m_summary_text &&
         a.m_map_labels == b.m_map_labels;
}

// The return value says whether T is the class of the events, not whether they are equal; the
// outcome of the comparison goes into result, which stays untouched when the class is another one.
template <class T>
bool try_eq(const GameEvent& a, const GameEvent& b, bool& result) {
  // typeid asks for exactly T, so an object of a class derived from T is not taken here and
  // compared by only part of its fields.
  if (typeid(a) != typeid(T)) return false;
  // Only a has been tested against T. The cast of b relies on operator== having found the same
  // typeid for both, so a new caller must make that check first.
  result = eq(static_cast<const T&>(a), static_cast<const T&>(b));
  return true;
}

}  // namespace

// Cheap tests on the common fields come first, then the try_eq chain finds the one class that fits
// and lets its eq overload decide.
bool operator==(const GameEvent& a, const GameEvent& b) {
  // GameEvent has virtual functions, so typeid on these references gives the class of the actual
  // object, not GameEvent.
  if (typeid(a) != typeid(b) || a.m_event_type != b.m_event_type || a.m_player != b.m_player)
    return false;
  // A plain GameEvent has no payload beyond the type and player just compared. It has no entry in
  // the chain below, so without this line two such events would fall through and count as
  // different.
  if (typeid(a) == typeid(GameEvent)) return true;
  bool r = false;
  // The chain ends at the first class that matches, even when the payloads differ: try_eq then
  // returns true with r false, and false is returned. A new event class needs both an eq overload
  // and an entry here; otherwise its events are unequal even to their own clones.
  if (try_eq<SightingEvent>(a, b, r) || try_eq<SightingLostEvent>(a, b, r) ||
      try_eq<SightingDeathEvent>(a, b, r) || try_eq<NewUnitEvent>(a, b, r) ||
      try_eq<UnitOrdersEvent>(a, b, r) || try_eq<UnitDeathEvent>(a, b, r) ||
      try_eq<LocationUpdateEvent>(a, b, r) || try_eq<DetonationEvent>(a, b, r) ||
      try_eq<PlacementEvent>(a, b, r) || try_eq<OrderPointEvent>(a, b, r) ||
      try_eq<MapNoteEvent>(a, b, r) || try_eq<ValueEvent>(a, b, r) || try_eq<TurnEvent>(a, b, r) ||
      try_eq<TreatyEvent>(a, b, r) || try_eq<PlayerInfoEvent>(a, b, r) ||
      try_eq<MessageEvent>(a, b, r) || try_eq<ScoreEvent>(a, b, r) ||
      try_eq<RelationsEvent>(a, b, r) || try_eq<CombatEvent>(a, b, r) ||
      try_eq<UnitUpdateEvent>(a, b, r) || try_eq<TurnReportEvent>(a, b, r) ||
      try_eq<GameSnapshot>(a, b, r))
    return r;
  return false;  // a class this comparison does not know
}

bool same_event(const GameEvent* a, const GameEvent* b) {
  // With at least one pointer null, comparing the addresses gives true only when both are null.
  if (!a || !b) return a == b;
  return *a == *b;
}
