// Event handling: every event keeps its player's model current; the shown model,
// the map and the windows follow it only for the perspective shown and while the
// view is not running blind. The shown model's own operations keep the square
// marks in step.
#include <algorithm>
#include <cstdio>

#include "Source/combat_event.h"
#include "Source/game_snapshot.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/turn_report_event.h"
#include "Source/unit_events.h"
#include "Source/unit_order.h"
#include "Source/unit_update_event.h"
#include "platform/core/message_box.h"
#include "platform/gui/window.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "shell/mini_map.h"
#include "shell/program.h"
#include "shell/sound.h"
#include "shell/unit_texts.h"
#include "viewer/game_viewer_client.h"

namespace {

const char* kTreatyNames[] = {"Sight", "Reveal", "Explore", "Supply", "Stack", "Teams"};

// Kinds outside the table give "Unknown" instead of reading past its end. The bound 6 must match
// the number of names.
const char* treaty_name(int32_t kind) { return kind >= 0 && kind < 6 ? kTreatyNames[kind] : "Unknown"; }

}  // namespace

void GameViewerClient::apply_snapshot(const GameSnapshot& snapshot) {
  // The old state goes first, so nothing of it mixes with the snapshot. The load then runs this
  // class's own load_game_state, which also rebuilds marks and windows.
  clear();
  load_game_state(snapshot);
}

// Two models are kept: this object is the shown one, and player_view(j) is the model of the
// event's player. Most cases apply the event to this object under a condition and to the player's
// model without one, so a later change of perspective finds that model up to date. An event whose
// type does not fit its class is dropped by the null cast.
void GameViewerClient::dispatch_event(const GameEvent& event) {
  const int32_t j = event.m_player;
  // In the world view the events of every player match, whatever m_player_position holds.
  const bool matching = j == m_player_position || m_use_wv;
  const bool visible = is_visible_now();
  const bool shown = matching && visible;
  char text[400];
  // Any other event between two messages ends a run of copies, so the same text coming later is
  // shown again.
  if (event.m_event_type != EVENT_MESSAGE) m_last_text_players.clear();
  switch (event.m_event_type) {
    case EVENT_SNAPSHOT: {
      const auto* e = dynamic_cast<const GameSnapshot*>(&event);
      if (!e) break;
      GamePlayInterface& model = player_view(j);
      if (m_unit_db) set_current_unit_db(m_unit_db);
      if (m_await_snapshot) {
        m_await_snapshot = false;
        m_use_wv = false;
        // m_shown_unit points at a unit owned by the model, so it must be dropped before
        // apply_snapshot clears that model.
        m_shown_unit = nullptr;
        apply_snapshot(*e);
        m_player_position = j;
        m_home_perspective = j;
        for (const PlayerEntry& seat : m_players)
          if (seat.m_seat_type == SEAT_CLOSED) player_view(seat.m_seat_index);
        if (m_online) add_seats_to_online_dialog(*m_online, m_players);
      } else if (!m_use_wv && visible && j == m_player_position) {
        m_shown_unit = nullptr;
        apply_snapshot(*e);
      }
      // The player's model is reloaded in every case, also while the view runs blind.
      model.clear();
      model.load_game_state(*e);
      break;
    }
    case EVENT_TURN_BEGINS: {
      const auto* e = dynamic_cast<const TurnEvent*>(&event);
      if (!e) break;
      // The test is matching, not shown: this model's turn information must keep up during a blind
      // run, because the end of that run is decided from m_turn below.
      if (matching) {
        start_turn_info(*e);
        redraw_square(m_cursor);
        // The fronts have moved on: the cursor square's weather with them.
        refresh_weather_tab();
        select_info_tab(m_info_tab);
      }
      player_view(j).start_turn_info(*e);
      if (m_run_blind && m_turn >= m_blind_to_turn) {
        // The blind flag is cleared before the view is set up again, so that work already counts
        // as visible.
        m_run_blind = false;
        if (m_use_wv) {
          set_world_view();
        } else {
          const int32_t k = m_player_position;
          // With the position at -1, the player k counts as a new perspective for set_player_view
          // and not as the one already shown.
          m_player_position = -1;
          set_player_view(k);
        }
      }
      break;
    }
    case EVENT_CONTINUE_TURN:
      if (!m_keep_perspective) set_player_view(j);
      set_active_self();
      // The position is compared again here because set_player_view may just have changed it;
      // matching was worked out before that.
      if (visible && (j == m_player_position || m_use_wv)) {
        show_unit_info(nullptr, 40);
        on_turn_report(nullptr);
        refresh_relations_tab();
        redraw_turn_pane();
      }
      player_view(j).set_active_self();
      break;
    case EVENT_OTHER_TURN:
      if (const auto* e = dynamic_cast<const TurnEvent*>(&event)) set_active_player(*e);
      redraw_turn_pane();
      break;
    case EVENT_TURN_REPORT: {
      const auto* e = dynamic_cast<const TurnReportEvent*>(&event);
      if (!e) break;
      if (visible && !m_keep_perspective) set_player_view(j);
      m_active_player = j;
      // The event is const, but turn_report works on a report it can change. The player's model
      // therefore gets a clone, and the original stays as it came for the shown model.
      std::unique_ptr<GameEvent> copy(e->clone());
      auto* report = static_cast<TurnReportEvent*>(copy.get());
      if ((visible && j == m_player_position) || m_use_wv) {
        show_unit_info(nullptr, 40);
        // The units the turn made join the shown model too.
        on_turn_report(e);
        m_active_player = j;
        refresh_relations_tab();
        redraw_turn_pane();
      }
      // The call needs both lists, but nothing here reads them afterwards.
      UnitPairList produced, constructed;
      player_view(j).turn_report(*report, produced, constructed);
      break;
    }
    case EVENT_LOCATION_UPDATE:
      if (const auto* e = dynamic_cast<const LocationUpdateEvent*>(&event)) {
        if (shown) {
          update_squares(*e);
          refresh_mini_map(this);
        }
        player_view(j).update_squares(*e);
      }
      break;
    case EVENT_SIGHTING:
      if (const auto* e = dynamic_cast<const SightingEvent*>(&event); e && e->m_unit) {
        if (shown) {
          // The id is kept so that the unit can be looked up afterwards. In the world view
          // add_sighting may refuse the unit, and then find_unit decides whether there is anything
          // to scroll to.
          const int32_t id = e->m_unit->m_unit_id;
          // Each model owns its units, so the shown model and the player's model get separate
          // copies of the event's unit.
          add_sighting(std::make_unique<GameUnit>(*e->m_unit));
          if (const GameUnit* u = find_unit(id)) bring_into_view(u->m_loc, 1);
        }
        player_view(j).add_sighting(std::make_unique<GameUnit>(*e->m_unit));
      }
      break;
    case EVENT_SIGHTING_LOST:
      if (const auto* e = dynamic_cast<const SightingLostEvent*>(&event)) {
        if (shown) remove_sighting(e->m_sighting_id, 13, j);
        player_view(j).remove_sighting(e->m_sighting_id, 13, j);
      }
      break;
    case EVENT_UNIT_UPDATE:
      if (const auto* e = dynamic_cast<const UnitUpdateEvent*>(&event)) {
        if (shown) {
          update_unit(*e);
          if (const GameUnit* u = find_unit(e->m_unit_id)) bring_into_view(u->m_loc, 1);
        }
        player_view(j).update_unit(*e);
      }
      break;
    case EVENT_NEW_UNIT:
      if (const auto* e = dynamic_cast<const NewUnitEvent*>(&event); e && e->m_unit) {
        if (shown) on_unit_added(*e);
        player_view(j).add_unit(std::make_unique<GameUnit>(*e->m_unit));
      }
      break;
    case EVENT_UNIT_ORDERS:
      if (const auto* e = dynamic_cast<const UnitOrdersEvent*>(&event)) {
        if (shown) update_unit_orders(*e);
        player_view(j).update_unit_orders(*e);
      }
      break;
    case EVENT_SIGHTING_DEATH:
      if (const auto* e = dynamic_cast<const SightingDeathEvent*>(&event)) {
        if (shown) on_enemy_unit_lost(e->m_sighting_id, e->m_reason, e->m_actor);
        player_view(j).remove_sighting(e->m_sighting_id, e->m_reason, e->m_actor);
      }
      break;
    case EVENT_UNIT_DEATH:
      if (const auto* e = dynamic_cast<const UnitDeathEvent*>(&event)) {
        if (shown) on_unit_lost(e->m_unit_id, e->m_reason, e->m_killer_owner);
        player_view(j).remove_unit(e->m_unit_id, e->m_reason, e->m_killer_owner);
      }
      break;
    case EVENT_COMBAT:
      if (const auto* e = dynamic_cast<const CombatEvent*>(&event)) {
        if (shown) show_combat(*e);
        player_view(j).combat_report(*e);
      }
      break;
    case EVENT_DETONATION:
      // A detonation is shown whichever player's event it is, as long as the view is not blind,
      // and this case changes no player's model.
      if (const auto* e = dynamic_cast<const DetonationEvent*>(&event); e && visible) show_detonation(*e);
      break;
    case EVENT_SUPPLY_BONUS:
      if (const auto* e = dynamic_cast<const ValueEvent*>(&event)) {
        if (shown) {
          set_supply_bonus(*e);
          update_production_counts();
          show_drain_headroom();
        }
        player_view(j).set_supply_bonus(*e);
      }
      break;
    case EVENT_PLAYER_LOST:
    case EVENT_PLAYER_RESIGNED:
    case EVENT_PLAYER_ABDICATED:
      if (const auto* e = dynamic_cast<const ValueEvent*>(&event)) {
        // Announcement kinds: 2 for lost, 3 for resigned, 4 for abdicated. The next case uses 1
        // for won and 5 for game over.
        const int kind = event.m_event_type == EVENT_PLAYER_LOST ? 2 : event.m_event_type == EVENT_PLAYER_RESIGNED ? 3 : 4;
        announce(kind, e->m_value);
      }
      break;
    case EVENT_PLAYER_WON:
    case EVENT_GAME_OVER:
      // When the event carries no value, the event's own player is announced instead.
      if (const auto* e = dynamic_cast<const ValueEvent*>(&event))
        announce(event.m_event_type == EVENT_PLAYER_WON ? 1 : 5, e->m_value);
      else
        announce(event.m_event_type == EVENT_PLAYER_WON ? 1 : 5, j);
      enter_replay_mode();
      break;
    case EVENT_MESSAGE:
      if (const auto* e = dynamic_cast<const MessageEvent*>(&event)) show_text_message(e->m_text.get(), j);
      break;
    case EVENT_PLAYER_INFO:
      if (const auto* e = dynamic_cast<const PlayerInfoEvent*>(&event)) {
        if (shown) add_player(*e);
        player_view(j).add_player(*e);
      }
      break;
    case EVENT_CLOCK_TICK:
      if (const auto* e = dynamic_cast<const ValueEvent*>(&event)) m_clock_value = e->m_value;
      redraw_turn_pane();
      break;
    case EVENT_RELATIONS:
      if (const auto* e = dynamic_cast<const RelationsEvent*>(&event)) {
        if (shown) {
          update_relations(*e);
          show_status("Teams have changed!", true);
          call_shared(shared_report_windows().fill_teams_and_scores, static_cast<const GamePlayInterface&>(*this), false);
        }
        player_view(j).update_relations(*e);
      }
      break;
    case EVENT_SCORE:
      if (const auto* e = dynamic_cast<const ScoreEvent*>(&event)) {
        // Scores use matching, so they are loaded and announced during a blind run too.
        if (matching) {
          load_scores(*e);
          // The total is read after load_scores, so the text gives the new number of points; a
          // scorer without an entry is shown with 0.
          const auto it = m_scores.find(e->m_scorer);
          std::snprintf(text, sizeof text, "%s scored! Now has %d points!", player_name(e->m_scorer).c_str(),
                        it == m_scores.end() ? 0 : static_cast<int>(it->second));
          show_status(text, true);
          refresh_relations_tab();
          call_shared(shared_report_windows().fill_teams_and_scores, static_cast<const GamePlayInterface&>(*this), false);
          play_score_sound();
        }
        player_view(j).load_scores(*e);
      }
      break;
    case EVENT_TREATY_BROKEN:
    case EVENT_TREATY_ENTERED:
    case EVENT_TREATY_REFUSED:
      if (const auto* e = dynamic_cast<const TreatyEvent*>(&event)) {
        if (shown) {
          if (event.m_event_type == EVENT_TREATY_BROKEN) {
            remove_treaty(*e);
            std::snprintf(text, sizeof text, "The %s treaty with %s has been broken", treaty_name(e->m_treaty_kind),
                          player_name(e->m_party).c_str());
          } else if (event.m_event_type == EVENT_TREATY_ENTERED) {
            add_treaty(*e);
            std::snprintf(text, sizeof text, "You have entered the %s treaty with %s", treaty_name(e->m_treaty_kind),
                          player_name(e->m_party).c_str());
          } else {
            std::snprintf(text, sizeof text, "%s refuses to enter into the  %s treaty",
                          player_name(e->m_actor).c_str(), treaty_name(e->m_treaty_kind));
          }
          show_status(text, true);
          // A refusal changes no treaty, so it is only reported: neither the relations tab nor any
          // model is touched.
          if (event.m_event_type != EVENT_TREATY_REFUSED) refresh_relations_tab();
          call_shared(shared_report_windows().show_announcement, std::string(text));
        }
        if (event.m_event_type == EVENT_TREATY_BROKEN) player_view(j).remove_treaty(*e);
        if (event.m_event_type == EVENT_TREATY_ENTERED) player_view(j).add_treaty(*e);
      }
      break;
    default:
      break;
  }
}

void GameViewerClient::enter_replay_mode() {
  // A win and the end of the game can both arrive. The second call stops here, so it neither
  // rebuilds the menu nor stops a replay the user has started.
  if (m_replay_mode) return;
  // The flags are set before build_menu runs, so the menu is built for replay mode.
  m_replay_mode = true;
  m_playing = false;
  build_menu();
  // The replay menu opens paused.
  set_playing(false);
}

void GameViewerClient::show_text_message(const char* text, int32_t receiver) {
  if (!text) return;
  // A line sent to several players comes once for each of them, one after the
  // other; the viewer sees them all and shows it once.
  auto& seen = m_last_text_players;
  // A copy has the same text as the last line and a receiver who has not had it yet. "Hello" to
  // players 0, 1 and 2 is shown for 0 and counted as a copy for 1 and 2; "Hello" to 0 again is a
  // new line.
  const bool copy = text == m_last_text && !seen.empty() && std::find(seen.begin(), seen.end(), receiver) == seen.end();
  if (!copy) {
    seen.clear();
    m_last_text = text;
  }
  // The receiver is noted before the return for copies; otherwise a real repeat to that player
  // would be taken for another copy.
  seen.push_back(receiver);
  if (copy) return;
  // A text taken as a control message reaches neither the status line nor the chat. Standing after
  // the copy test, this runs once for a line sent to several players.
  if (take_control_text(text, m_online.get())) return;
  show_status(text, false);
  append_chat(text);
  if (m_turn >= 1) play_sound(19);
}

// ---- the shown model's operations

void GameViewerClient::add_unit(std::unique_ptr<GameUnit> unit) {
  if (!unit) return;
  // Square and id are read now because the unit is moved away below.
  const MapLoc square = unit->m_loc;
  const int32_t id = unit->m_unit_id;
  GamePlayInterface::add_unit(std::move(unit));
  set_mark(square, MARK_UNIT, true);
  report_unit_change(id, ReportChange::Added);
}

void GameViewerClient::add_sighting(std::unique_ptr<GameUnit> unit) {
  if (!unit) return;
  if (m_use_wv) {
    // The world view holds every player's own units; of sightings only the
    // neutral ones, once per square and level.
    if (unit->m_owner != -1) return;
    // The same neutral unit can be reported by several players. The first report is kept, and
    // later ones for that square and level are dropped.
    if ((mark_at(unit->m_loc) & MARK_UNIT) && find_unit_at(unit->m_loc, unit->m_level)) return;
  }
  // These values are taken out before the move, after which unit is empty.
  const MapLoc square = unit->m_loc;
  const int32_t id = unit->m_unit_id;
  const bool city = unit->m_type_rec && unit->m_type_rec->is_city_type;
  GamePlayInterface::add_sighting(std::move(unit));
  set_mark(square, MARK_UNIT, true);
  redraw_square(square);
  // Passing m_shown_unit keeps the selection while the information for the cursor's square is
  // brought up to date.
  if (square == m_cursor) show_unit_info(m_shown_unit, 75);
  report_unit_change(id, ReportChange::Added);
  if (city) call_shared(shared_report_windows().refresh_status_report);
}

std::unique_ptr<GameUnit> GameViewerClient::remove_sighting(int32_t unit_id, int32_t reason, int32_t actor) {
  // In the world view one player losing contact does not take the sighting off the map. Callers
  // get null, the same as for an unknown id.
  if (m_use_wv) return nullptr;
  // The trees let go of the unit while the model still has it.
  remove_unit_from_trees(unit_id);
  std::unique_ptr<GameUnit> gone = GamePlayInterface::remove_sighting(unit_id, reason, actor);
  if (!gone) return gone;
  // The unit is still alive in gone, so the pointer can be compared. m_shown_unit must be cleared
  // before gone passes to a caller that may destroy it.
  if (gone.get() == m_shown_unit) {
    m_shown_unit = nullptr;
    show_unit_info(nullptr, 70);
  } else if (gone->m_loc == m_cursor) {
    show_unit_info(m_shown_unit, 75);
  }
  // The mark is worked out again and not simply cleared, since another unit may stand on the
  // square.
  recompute_unit_mark(gone->m_loc);
  redraw_square(gone->m_loc);
  report_unit_change(unit_id, ReportChange::Removed);
  if (gone->m_type_rec && gone->m_type_rec->is_city_type) call_shared(shared_report_windows().refresh_status_report);
  return gone;
}

std::unique_ptr<GameUnit> GameViewerClient::remove_unit(int32_t unit_id, int32_t reason, int32_t actor) {
  const GameUnit* unit = find_unit(unit_id);
  // The square is saved before the removal; afterwards unit only tells whether there was a unit to
  // remove and is not read through.
  const MapLoc square = unit ? unit->m_loc : MapLoc{};
  if (unit == m_shown_unit) m_shown_unit = nullptr;
  remove_unit_from_trees(unit_id);
  std::unique_ptr<GameUnit> gone = GamePlayInterface::remove_unit(unit_id, reason, actor);
  if (unit) {
    recompute_unit_mark(square);
    redraw_square(square);
  }
  report_unit_change(unit_id, ReportChange::Removed);
  call_shared(shared_report_windows().refresh_status_report);
  return gone;
}

void GameViewerClient::load_game_state(const GameSnapshot& state) {
  GamePlayInterface::load_game_state(state);
  // Marks and border flags depend on the loaded map and its size, so the base class has to load
  // first.
  rebuild_square_marks();
  m_map_labels = state.m_map_labels;
  // One flag for each square, all set to 1 so that draw_squares tries every border once. The lower
  // limit of 0 keeps a negative size from turning into a huge unsigned count.
  m_region_border.assign(static_cast<std::size_t>(std::max(0, m_width)) * static_cast<std::size_t>(std::max(0, m_height)),
                         1);
  m_column_pointers.clear();
  const SharedReportWindows& windows = shared_report_windows();
  call_shared(windows.fill_teams_and_scores, static_cast<const GamePlayInterface&>(*this), false);
  call_shared(windows.set_game_summary_text, state.m_summary_text.get(), false);
  fill_player_combo();
  update_scroll_bars();
  rebuild_map();
  show_unit_info(nullptr, 30);
  call_shared(windows.refresh_unit_report);
  // The status report is refreshed only when the snapshot belongs to the player shown.
  if (state.m_player == m_player_position) call_shared(windows.refresh_status_report);
}

void GameViewerClient::update_unit(const UnitUpdateEvent& update) {
  GameUnit* unit = find_unit(update.m_unit_id);
  if (!unit) return;
  // As in remove_sighting, reports of single players do not change sightings in the world view.
  if (m_use_wv && unit->m_gunit_type == GUNIT_SIGHTING) return;
  // The old square, cargo state and order kind must be read before the base class overwrites them;
  // the comparisons below depend on them.
  const MapLoc old_square = unit->m_loc;
  const bool had_cargo = !unit->m_cargo.empty();
  const int32_t old_kind = current_order_kind(*unit);
  GamePlayInterface::update_unit(update);
  // The unit is looked up again after the update instead of trusting the earlier pointer.
  unit = find_unit(update.m_unit_id);
  if (!unit) return;
  // The unit's picture shows whether it carries units, sleeps or stands
  // sentry, is dug in, has acted, and how ready it is.
  bool redraw = false;
  bool new_cursor = false;
  // Only the step between empty and loaded counts: going from 3 carried units to 2 asks for no
  // redraw here.
  if (update.changed(8) && had_cargo != !unit->m_cargo.empty()) redraw = true;
  if (update.changed(13)) {
    const int32_t kind = current_order_kind(*unit);
    const auto resting = [](int32_t k) { return k == ORDER_SENTRY || k == ORDER_SLEEP; };
    // Entering or leaving rest, or changing between sentry and sleep, calls for a new cursor; a
    // change between two other orders does not.
    if (kind != old_kind && (resting(kind) || resting(old_kind))) new_cursor = true;
    const UnitType* type = unit->m_type_rec;
    if (unit->m_owner == m_player_position && type && (type->is_producer || type->is_constructor))
      call_shared(shared_report_windows().refresh_status_report);
  }
  for (int field : {1, 16, 17, 18})
    if (update.changed(field)) new_cursor = true;
  if (update.changed(4) && unit->m_moves == 0) new_cursor = true;
  if (update.changed(9) && !(old_square == unit->m_loc)) {
    // The base class has already moved the unit, so working out the old square's mark no longer
    // counts it. The new square is redrawn further down, as field 9 is also in the redraw list.
    recompute_unit_mark(old_square);
    set_mark(unit->m_loc, MARK_UNIT, true);
    redraw_square(old_square);
  }
  for (int field : {1, 3, 4, 5, 9, 10, 12, 16, 18, 19, 21})
    if (update.changed(field)) redraw = true;
  if (redraw) redraw_square(unit->m_loc);
  if (unit == m_shown_unit && new_cursor) set_unit_cursor(unit, *this);
  const bool moved = update.changed(9) || update.changed(17) || update.changed(18) || update.changed(21);
  if (unit == m_shown_unit && moved) {
    // The cursor follows the shown unit first, so that show_unit_info works with the new square.
    set_cursor_square(unit->m_loc);
    show_unit_info(unit, 90);
  } else if (unit == m_shown_unit) {
    // The shown unit's detail and order tabs follow its fields.
    for (int field : {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 19, 20})
      if (update.changed(field)) {
        refresh_unit_panel();
        break;
      }
    for (int field : {0, 1, 2, 3, 7, 8, 10, 12, 14, 16, 19, 20})
      if (update.changed(field)) {
        update_unit_trees();
        break;
      }
  } else if (unit->m_loc == m_cursor || old_square == m_cursor) {
    // Another unit of the cursor square: the trees follow it where they stand.
    if (moved) {
      show_unit_info(m_shown_unit, 75);
    } else {
      for (int field : {0, 1, 2, 3, 7, 8, 10, 12, 14, 16, 19, 20})
        if (update.changed(field)) {
          update_unit_trees();
          break;
        }
    }
  }
  if (update.changed(13) || update.changed(21)) show_drain_headroom();
  // The leading :: picks the free function describe_unit, even where the class has a member of
  // that name.
  if (unit == m_shown_unit) show_status(::describe_unit(*unit, *this, at_range_limit(*unit)).c_str(), false);
  report_unit_change(update.m_unit_id, ReportChange::Updated);
}

int32_t GameViewerClient::current_order_kind(const GameUnit& unit) {
  // Returns -1 when the index is outside the list or the order is null, so two units without an
  // order compare as equal.
  if (unit.m_cur_order < 0 || static_cast<std::size_t>(unit.m_cur_order) >= unit.m_orders.size()) return -1;
  const UnitOrder* order = unit.m_orders[static_cast<std::size_t>(unit.m_cur_order)].get();
  return order ? order->m_kind : -1;
}

void GameViewerClient::update_unit_orders(const UnitOrdersEvent& event) {
  GamePlayInterface::update_unit_orders(event);
  bool on_cursor = false;
  for (int32_t id : event.m_unit_ids) {
    const GameUnit* unit = find_unit(id);
    if (!unit || !(unit->m_loc == m_cursor)) continue;
    on_cursor = true;
    if (unit == m_shown_unit) refresh_unit_panel();
  }
  // The trees are updated once after the loop, even when several units of the cursor's square got
  // new orders.
  if (on_cursor) update_unit_trees();
  rebuild_map();
}

void GameViewerClient::start_turn_info(const TurnEvent& event) {
  // The marks are cleared from the old records before the base class takes over the new turn, and
  // set from the new ones after it. The other way round, squares the weather has left would stay
  // marked. The NOLOC record covers the whole map and has no square to mark.
  for (const auto& [key, record] : m_weather)
    if (key != NOLOC) set_mark(MapLoc::from_key(key), MARK_WEATHER, false);
  GamePlayInterface::start_turn_info(event);
  for (const auto& [key, record] : m_weather)
    if (key != NOLOC) set_mark(MapLoc::from_key(key), MARK_WEATHER, true);
  // The last turn's clock value is dropped, so the pane shows the turn alone until the next clock
  // tick.
  m_clock_value = 0;
  redraw_turn_pane();
  if (m_status_bar) plat::invalidate(plat::dialog_item(m_status_bar, IDC_PICTURE_PANE));
  redraw_map();
}

void GameViewerClient::update_squares(const LocationUpdateEvent& event) {
  GamePlayInterface::update_squares(event);
  if (event.m_locs.empty()) return;
  // The box starts inverted, and max_x still being -1 after the loop means that no square of the
  // event lay on the map.
  int min_x = m_width, min_y = m_height, max_x = -1, max_y = -1;
  for (std::size_t i = 0; i < event.m_locs.size(); ++i) {
    const MapLoc square = event.m_locs[i];
    if (square.x >= m_width || square.y >= m_height) continue;
    // The lists run parallel to m_locs but may be shorter; a missing entry counts as false and
    // clears this mark.
    set_mark(square, MARK_RESOURCE, i < event.m_resource.size() && event.m_resource[i] != 0);
    const bool road = i < event.m_road.size() && event.m_road[i];
    // A road mark is only added here, not taken away, and the corners are worked out only when the
    // mark is new.
    if (road && !(mark_at(square) & MARK_ROAD)) {
      set_mark(square, MARK_ROAD, true);
      mark_road_corners(square);
    }
    // The mine mark changes only where the event says the state is known; elsewhere the earlier
    // mark stays.
    if (i < event.m_mine_known.size() && event.m_mine_known[i])
      set_mark(square, MARK_MINE, i < event.m_mine.size() && event.m_mine[i]);
    set_mark(square, MARK_WASTELAND, i < event.m_wasteland.size() && event.m_wasteland[i]);
    min_x = std::min<int>(min_x, square.x);
    min_y = std::min<int>(min_y, square.y);
    max_x = std::max<int>(max_x, square.x);
    max_y = std::max<int>(max_y, square.y);
  }
  if (max_x < 0) return;
  // One square more on each side.
  const MapLoc from(static_cast<uint16_t>(std::max(min_x - 1, 0)), static_cast<uint16_t>(std::max(min_y - 1, 0)));
  // The box is cut off at the map's edges. For squares (0, 5) and (3, 7) on a map of 10 by 8 it
  // runs from (0, 4) to (4, 7).
  const MapLoc to(static_cast<uint16_t>(std::min(max_x + 1, m_width - 1)),
                  static_cast<uint16_t>(std::min(max_y + 1, m_height - 1)));
  MapViewInfo info;
  describe_map(info);
  redraw_area(from, to, info);
}

void GameViewerClient::mark_road_corners(MapLoc square) {
  // A diagonal road neighbour joins through the two squares between them.
  for (int dx : {-1, 1})
    for (int dy : {-1, 1}) {
      MapLoc diagonal = square;
      // valid_loc moves the square it is given, so diagonal is the neighbour from here on. The
      // road is asked of has_road and not of the marks, since a marked corner need not have a road
      // itself.
      if (!valid_loc(diagonal, dx, dy) || !has_road(diagonal)) continue;
      // Each corner starts from its own copy of the square. For a square (5, 5) with a road at (6,
      // 4), a becomes (6, 5) and b becomes (5, 4), and both get the mark so that draw_squares
      // draws their links.
      MapLoc a = square, b = square;
      if (valid_loc(a, dx, 0)) set_mark(a, MARK_ROAD, true);
      if (valid_loc(b, 0, dy)) set_mark(b, MARK_ROAD, true);
    }
}
