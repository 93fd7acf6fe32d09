/*
 * Plays strip animations over map squares and chains them into the display of a combat. Starting
 * an animation stores it under an id that is also its main-window timer's id. A tick enters
 * through MapView::on_animation_timers, raises the step and asks for a redraw, and the draw
 * methods then paint the frame of that step without changing any state. When the last square
 * effect ends, after_effects starts the next round of a combat or shows its result, then lets the
 * view leave its busy state or walk on.
 */
#include "shell/map_animations.h"

#include <algorithm>

#include "Source/combat_event.h"
#include "Source/game_play_interface.h"
#include "Source/game_unit.h"
#include "Source/map_events.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "shell/gdi_helpers.h"
#include "shell/map_view.h"
#include "shell/program.h"
#include "shell/sound.h"
#include "shell/unit_icon_key.h"

using namespace plat;

// These letters open with the firing strip on the attacker and then show hits on the defender
// only; the display ends at the first round the defender strikes. Other letters, such as 'B',
// start directly with the hit of round 0.
bool is_firing_attack(char letter) { return letter == 'X' || letter == 'L' || letter == 'Y' || letter == 'Z'; }

namespace {

const UnitType* type_of(const GamePlayInterface& game, BasicId id) {
  return game.m_unit_db ? game.m_unit_db->find_type(id) : nullptr;
}
// Falls back to an empty text when the database, the type or its long name is missing, because a
// std::string must not be built from a null pointer.
std::string type_name(const GamePlayInterface& game, BasicId id) {
  const UnitType* t = type_of(game, id);
  return t && t->long_name ? t->long_name : "";
}
// The sign is tested before the cast: an owner of -1 (neutral) would otherwise become a huge
// index. Callers must expect null for neutral or unknown owners.
const PlayerEntry* player_entry(const GamePlayInterface& game, int32_t owner) {
  return owner >= 0 && static_cast<size_t>(owner) < game.m_players.size() ? &game.m_players[static_cast<size_t>(owner)]
                                                                          : nullptr;
}
std::string player_name(const GamePlayInterface& game, int32_t owner) {
  const PlayerEntry* p = player_entry(game, owner);
  return p && p->m_name.get() ? p->m_name.get() : "";
}
// A side's unit: its name, else its type's name.
std::string unit_name(const GamePlayInterface& game, const char* name, BasicId type) {
  return name && *name ? name : type_name(game, type);
}

void fire_sound(const CombatEvent& e, bool defender) {
  play_unit_sound(static_cast<int>((defender ? e.m_def_type : e.m_att_type).Value()), 2);
}

}  // namespace

// ---- combat playback

CombatPlayback::CombatPlayback(const CombatEvent& e, GamePlayInterface* g, int flag)
    : event(e.clone()), round_count(static_cast<int>(e.m_rounds.size())), status_flag(flag), game(g) {}
CombatPlayback::~CombatPlayback() = default;

// True means the defender is the side striking. An index of -1 marks the opening shot of a firing
// attack, where the attacker is already drawn by its own animation, so the defender is the one to
// show.
bool CombatPlayback::current_side() const {
  if (round_index < 0) return true;
  return round_index < round_count && event->m_rounds[static_cast<size_t>(round_index)].side != 0;
}

// Steps before it reads, so the caller shows the round at the starting index itself. With 3 rounds
// and index 0 the calls give 1, then 2, then false; a firing attack starts at -1 so that its first
// call gives round 0.
bool CombatPlayback::next_round() {
  ++round_index;
  if (round_index >= round_count) {
    round_index = 0;
    return false;
  }
  // In a firing attack the attacker's sound is used whichever side the round names.
  const bool defender = event->m_rounds[static_cast<size_t>(round_index)].side != 0 &&
                        !is_firing_attack(event->m_attack_type);
  fire_sound(*event, defender);
  return true;
}

// A unit's own name replaces both owner and type in the text. Without one the attacker is
// described by owner, where -1 is neutral and a closed seat counts as unclaimed.
std::string combat_status_text(const CombatEvent& e, const GamePlayInterface& game) {
  std::string attacker;
  const PlayerEntry* att = player_entry(game, e.m_att_owner);
  if (e.m_att_name.get() && *e.m_att_name.get())
    attacker = e.m_att_name.get();
  else if (e.m_att_owner == -1)
    attacker = "Neutral " + type_name(game, e.m_att_type);
  else if (att && att->m_seat_type == SEAT_CLOSED)
    attacker = "An Unclaimed " + type_name(game, e.m_att_type);
  else
    attacker = player_name(game, e.m_att_owner) + "'s " + type_name(game, e.m_att_type);
  if (e.m_def_name.get() && *e.m_def_name.get()) return attacker + " is attacking " + e.m_def_name.get();
  if (e.m_def_owner == -1) return attacker + " is attacking Neutral " + type_name(game, e.m_def_type);
  return attacker + " is attacking " + player_name(game, e.m_def_owner) + "'s " + type_name(game, e.m_def_type);
}

std::string combat_summary_text(const CombatEvent& e, const GamePlayInterface& game) {
  const bool attacker_lost = !e.m_attacker_won;
  auto owner_name = [&](int32_t owner) -> std::string {
    if (owner == -1) return "Neutral";
    const std::string n = player_name(game, owner);
    return n.empty() ? "Unclaimed" : n;
  };
  // Everything below is put in terms of loser and winner, so one wording serves both outcomes.
  const int32_t loser_owner = attacker_lost ? e.m_att_owner : e.m_def_owner;
  const int32_t winner_owner = attacker_lost ? e.m_def_owner : e.m_att_owner;
  const std::string loser = attacker_lost ? unit_name(game, e.m_att_name.get(), e.m_att_type)
                                          : unit_name(game, e.m_def_name.get(), e.m_def_type);
  const std::string winner = attacker_lost ? unit_name(game, e.m_def_name.get(), e.m_def_type)
                                           : unit_name(game, e.m_att_name.get(), e.m_att_type);
  const size_t loser_losses = (attacker_lost ? e.m_att_losses : e.m_def_losses).size();
  const size_t winner_losses = (attacker_lost ? e.m_def_losses : e.m_att_losses).size();
  // The winner was hit in the rounds the loser struck.
  int32_t hits = 0;
  // Side 0 is a strike by the attacker. If the attacker lost, rounds of side 0 with damage 3, side
  // 1 with damage 10 and side 0 with damage 2 give 3 + 2 = 5 hits on the winning defender.
  for (const CombatRound& r : e.m_rounds)
    if ((r.side == 0) == attacker_lost) hits += r.damage;
  std::string text = owner_name(loser_owner) + "'s " + loser + " lost";
  // Lost units take precedence over the "bombed" wording, which appears only when the loser's loss
  // list is empty.
  if (loser_losses != 0)
    text += " (losing " + std::to_string(loser_losses) + " units). ";
  else if (e.m_attack_type == 'B' || e.m_attack_type == 'Y')
    text += " (bombed). ";
  else
    text += ". ";
  // A winner that took no damage is left out altogether, its losses included.
  if (hits != 0) {
    text += owner_name(winner_owner) + "'s " + winner + " takes " + std::to_string(hits) + " hits";
    text += winner_losses != 0 ? " (losing " + std::to_string(winner_losses) + " units)." : ". ";
  }
  return text;
}

// ---- animations

MapAnimations::MapAnimations(MapView& view) : m_view(view) {}
MapAnimations::~MapAnimations() { clear(); }

void MapAnimations::set_images(Hgdi explode, Hgdi firing, Hgdi nuclear) {
  m_explode = explode;
  m_firing = firing;
  m_mushroom = nuclear;
}

// A property of zero or less gives 50 ms, so a timer is never set with an empty interval. Nuclear
// explosions run at twice this value, 100 ms by default.
int MapAnimations::frame_ms() const {
  const int ms = get_int_property(PROP_EXPLODE_TIME);
  return ms > 0 ? ms : 50;
}

// The timers go before the entries because the map keys are the only record of which timer ids are
// running. The id counters carry on from where they were.
void MapAnimations::clear() {
  for (auto* family : {&m_effects, &m_nuclear}) {
    for (auto& [id, a] : *family)
      if (g_main_window) kill_timer(g_main_window, static_cast<unsigned>(id));
    family->clear();
  }
  m_combat.reset();
}

// Takes ownership, files the animation under a new id and starts its timer. Without a main window
// the entry is still stored, but no timer advances it.
int MapAnimations::start(std::unique_ptr<MapAnimation> a, bool nuclear) {
  int id;
  if (nuclear) {
    id = kNuclearFirstId + m_nuclear_counter;
    // Nuclear ids wrap within their 2000 values, so 4999 is followed by 3000 and they stay below
    // the effect ids, which on_animation_timer claims from 5000 upwards.
    m_nuclear_counter = (m_nuclear_counter + 1) % (kNuclearLastId - kNuclearFirstId + 1);
  } else {
    id = kEffectFirstId + m_effect_counter++;
  }
  a->timer_id = id;
  // Copied now because the move into the map leaves the pointer empty.
  const MapLoc square = a->location;
  (nuclear ? m_nuclear : m_effects)[id] = std::move(a);
  // Shows step 0 at once; the first tick already moves on to step 1.
  m_view.redraw_square(square);
  if (g_main_window) set_timer(g_main_window, static_cast<unsigned>(id), static_cast<unsigned>(frame_ms() * (nuclear ? 2 : 1)));
  return id;
}

int MapAnimations::start_explosion(MapLoc location) {
  auto a = std::make_unique<MapAnimation>();
  a->location = location;
  return start(std::move(a), false);
}

int MapAnimations::start_nuclear_explosion(MapLoc location) {
  auto a = std::make_unique<MapAnimation>();
  a->location = location;
  return start(std::move(a), true);
}

int MapAnimations::start_unit_animation(BasicId type, bool firing, MapLoc location, int32_t owner,
                                        uint32_t key_flags, int32_t efficiency) {
  auto a = std::make_unique<MapAnimation>();
  a->kind = 1;
  a->unit_type = type;
  a->firing = firing ? 1 : 0;
  a->location = location;
  a->owner = owner;
  a->key_flags = key_flags;
  a->efficiency = efficiency;
  return start(std::move(a), false);
}

// One tick of one animation. With 6 frames, step 0 is shown at the start, ticks one to five return
// 1 to 5, and the sixth removes the entry and returns 7. Callers therefore test for a result above
// the frame count.
int MapAnimations::advance(std::map<int, std::unique_ptr<MapAnimation>>& family, int timer_id, int frames,
                           bool whole_map) {
  auto it = family.find(timer_id);
  // A tick for an animation no longer held stops its timer and counts as finished.
  if (it == family.end()) {
    if (g_main_window) kill_timer(g_main_window, static_cast<unsigned>(timer_id));
    return frames + 1;
  }
  MapAnimation& a = *it->second;
  ++a.step;
  if (a.step < frames) {
    // A nuclear cloud covers nine squares, so redrawing the one at its location would not be
    // enough.
    if (whole_map)
      m_view.redraw_map();
    else
      m_view.redraw_square(a.location);
    return a.step;
  }
  if (g_main_window) kill_timer(g_main_window, static_cast<unsigned>(timer_id));
  // Copied because erasing the entry destroys the animation that a refers to.
  const MapLoc square = a.location;
  family.erase(it);
  if (!whole_map) m_view.redraw_square(square);
  return frames + 1;
}

// A report walk takes precedence and moves to its next step. Otherwise the busy state ends, unless
// a nuclear explosion is still running, whose own last tick then ends it.
void MapAnimations::leave_busy_or_walk() {
  const bool walking = m_walking && m_walking();
  if (walking)
    m_view.step_combat_walk();
  else if (m_nuclear.empty() && m_view.busy())
    m_view.leave_busy();
}

// Returns whether the id belongs to this family, not whether anything was still running. A
// finished cloud needs a whole redraw here, as advance does none for it on its last step.
bool MapAnimations::on_nuclear_explosion_timer(int timer_id) {
  if (timer_id < kNuclearFirstId || timer_id > kNuclearLastId) return false;
  if (advance(m_nuclear, timer_id, kNuclearFrames, true) > kNuclearFrames) {
    m_view.redraw_map();
    // While a combat is on display the busy state is left to after_effects.
    if (m_nuclear.empty() && !m_combat && m_view.busy()) m_view.leave_busy();
  }
  return true;
}

// The effect goes on the side that was struck: a nonzero side means the defender struck, so the
// attacker's square gets the explosion. draw_combat_unit shows the striking side meanwhile.
void MapAnimations::unit_hit_animation(const CombatRound& round) {
  const CombatEvent& e = *m_combat->event;
  if (round.side != 0)
    start_unit_animation(e.m_att_type, false, e.m_att_loc, e.m_att_owner, 0, e.m_att_eff);
  else
    start_unit_animation(e.m_def_type, false, e.m_def_loc, e.m_def_owner, 0, e.m_def_eff);
}

bool MapAnimations::on_animation_timer(int timer_id) {
  if (timer_id < kEffectFirstId) return false;
  // Nothing follows until every square effect has finished; with two running together, the one
  // ending last moves the display on.
  if (advance(m_effects, timer_id, kEffectFrames, false) <= kEffectFrames || !m_effects.empty()) return true;
  after_effects();
  return true;
}

// Runs once no square effect is left. Each round started here adds a new effect, whose end leads
// back to this method, so a combat plays through its timers without a loop.
void MapAnimations::after_effects() {
  if (!m_combat) {
    leave_busy_or_walk();
    m_view.redraw_map();
    return;
  }
  const CombatEvent& e = *m_combat->event;
  bool ended = true;
  // The display ends when no round is left, or in a firing attack at a round struck by the
  // defender.
  if (m_combat->next_round()) {
    const CombatRound& round = e.m_rounds[static_cast<size_t>(m_combat->round_index)];
    if (!is_firing_attack(e.m_attack_type)) {
      unit_hit_animation(round);
      ended = false;
    } else if (round.side == 0) {
      start_unit_animation(e.m_def_type, false, e.m_def_loc, e.m_def_owner, 0, e.m_def_eff);
      ended = false;
    }
  }
  // The summary releases m_combat, so e must not be used after it.
  if (ended) {
    show_combat_summary();
    leave_busy_or_walk();
  }
  m_view.redraw_map();
}

void MapAnimations::start_combat_display(const CombatEvent& event, GamePlayInterface& game, bool keep_view,
                                         int report_index, int status_flag) {
  m_combat = std::make_unique<CombatPlayback>(event, &game, status_flag);
  // Refers to the playback's own clone, since the display outlasts this call and the caller's
  // event need not.
  const CombatEvent& e = *m_combat->event;
  if (!keep_view) {
    m_view.bring_into_view(e.m_att_loc, 2);
    m_view.bring_into_view(e.m_def_loc, 2);
  }
  m_view.show_status(combat_status_text(e, game).c_str(), status_flag != 0);
  // Only a live combat enters the busy state here; one shown from a report leaves cursor and state
  // as they are.
  if (report_index < 0) {
    m_view.stop_cursor_blink();
    show_cursor(false);
    m_view.enter_busy();
  }
  const bool firing = is_firing_attack(e.m_attack_type);
  // Round 0 of a plain combat gets its sound here, because next_round would first step on to round
  // 1. A firing attack sounds for the attacker.
  fire_sound(e, !firing && !e.m_rounds.empty() && e.m_rounds[0].side != 0);
  if (firing) {
    m_combat->round_index = -1;
    start_unit_animation(e.m_att_type, true, e.m_att_loc, e.m_att_owner, 0, e.m_att_eff);
  } else if (!e.m_rounds.empty()) {
    unit_hit_animation(e.m_rounds[0]);
  } else {
    // Nothing to play: the result at once.
    show_combat_summary();
    if (report_index < 0 && m_view.busy()) m_view.leave_busy();
  }
  m_view.redraw_map();
}

// Also ends the playback, so a second call does nothing.
void MapAnimations::show_combat_summary() {
  if (!m_combat) return;
  const CombatEvent& e = *m_combat->event;
  const GamePlayInterface& game = *m_combat->game;
  // Plays the loser's sound, except when the attacker of a firing attack did not win, which stays
  // silent.
  if (!(is_firing_attack(e.m_attack_type) && !e.m_attacker_won))
    play_unit_sound(static_cast<int>((e.m_attacker_won ? e.m_def_type : e.m_att_type).Value()), 3);
  m_view.show_status(combat_summary_text(e, game).c_str(), m_combat->status_flag != 0);
  // Must come last, as e and game are reached through m_combat.
  m_combat.reset();
}

// ---- drawing

void MapAnimations::unit_square(Hdc target, MapLoc square, BasicId type, int32_t owner, uint32_t flags,
                                int32_t efficiency, const MapViewInfo& info, int x, int y, int size) {
  m_view.draw_terrain_picture(target, target, size, square, x, y, info);
  if (!m_paint_unit) return;
  UnitIconKey key;
  key.type = type;
  key.owner = owner;
  key.flags = flags;
  key.efficiency = efficiency;
  m_paint_unit(target, x, y, key);
}

namespace {
// One frame of a strip stretched over (0, 0, w, h) of the target, through its background colour.
void overlay_frame(Hdc target, int w, int h, Hgdi strip, int frame, int frames) {
  const Size size = bitmap_size(strip);
  const int fw = size.cx / frames;
  if (fw <= 0 || size.cy <= 0) return;
  Hdc src = create_compatible_dc(target);
  Hgdi old_src = select_object(src, strip);
  // The strips are scaled when loaded, which can shift the set key colour by a
  // shade; a frame's corner pixel is its background as loaded.
  const ColorRef key = get_pixel(src, frame * fw, 0);
  Hgdi temp = create_bitmap(w, h);
  Hdc tdc = create_compatible_dc(target);
  Hgdi old_t = select_object(tdc, temp);
  // The frame is scaled into a bitmap of its own first, so that the transparent copy with its mask
  // works at the final size.
  stretch_blt(tdc, 0, 0, w, h, src, frame * fw, 0, fw, size.cy, SRCCOPY);
  Hgdi mask = create_mono_bitmap(w, h);
  Hdc mdc = create_compatible_dc(target);
  Hgdi old_m = select_object(mdc, mask);
  draw_transparent(target, 0, 0, w, h, tdc, 0, 0, mdc, key);
  // Each DC gets its old bitmap back before the deletions, because GDI does not delete a bitmap
  // that is still selected into a DC.
  select_object(mdc, old_m);
  delete_dc(mdc);
  delete_object(mask);
  select_object(tdc, old_t);
  delete_dc(tdc);
  delete_object(temp);
  select_object(src, old_src);
  delete_dc(src);
}

bool square_origin(MapLoc square, const MapViewInfo& info, int x0, int y0, Point& at) {
  return square_top_left(square, at, info, x0, y0);
}
}  // namespace

namespace {
// A work bitmap of w x h: filled by `paint`, then copied onto the DC at (x, y).
template <class Paint>
void paint_through(Hdc dc, int x, int y, int w, int h, Paint paint) {
  Hgdi bitmap = create_bitmap(w, h);
  Hdc mem = create_compatible_dc(dc);
  Hgdi old = select_object(mem, bitmap);
  paint(mem);
  bit_blt(dc, x, y, w, h, mem, 0, 0, SRCCOPY);
  select_object(mem, old);
  delete_dc(mem);
  delete_object(bitmap);
}
}  // namespace

// Draws the side striking in the current round; the struck side is drawn by its own effect in
// draw_explosions.
void MapAnimations::draw_combat_unit(Hdc dc, const MapViewInfo& info, int x0, int y0) {
  if (!m_combat) return;
  const CombatEvent& e = *m_combat->event;
  const bool defender = m_combat->current_side();
  const MapLoc square = defender ? e.m_def_loc : e.m_att_loc;
  Point at;
  if (!square_origin(square, info, x0, y0, at)) return;
  const int s = info.square_size;
  paint_through(dc, at.x, at.y, s, s, [&](Hdc mem) {
    unit_square(mem, square, defender ? e.m_def_type : e.m_att_type, defender ? e.m_def_owner : e.m_att_owner, 0,
                defender ? e.m_def_eff : e.m_att_eff, info, 0, 0, s);
  });
}

void MapAnimations::draw_explosions(Hdc dc, const MapViewInfo& info, int x0, int y0) {
  const int s = info.square_size;
  for (const auto& [id, a] : m_effects) {
    // Steps 0 to 5 are the frames of the strip; a higher step would read past its right edge.
    if (a->step >= kEffectFrames) continue;
    Hgdi strip = a->firing ? m_firing : m_explode;
    Point at;
    if (!strip || !square_origin(a->location, info, x0, y0, at)) continue;
    const MapAnimation& anim = *a;
    paint_through(dc, at.x, at.y, s, s, [&](Hdc mem) {
      // Kind 1 rebuilds terrain and unit from the stored values, so a unit can be shown that the
      // map no longer holds. Other kinds copy what the DC already shows and lay the effect over
      // it.
      if (anim.kind == 1)
        unit_square(mem, anim.location, anim.unit_type, anim.owner, anim.key_flags, anim.efficiency, info, 0, 0, s);
      else
        bit_blt(mem, 0, 0, s, s, dc, at.x, at.y, SRCCOPY);
      overlay_frame(mem, s, s, strip, anim.step, kEffectFrames);
    });
  }
}

void MapAnimations::draw_nuclear_explosions(Hdc dc, const MapViewInfo& info, int x0, int y0) {
  const int s = info.square_size;
  for (const auto& [id, a] : m_nuclear) {
    if (a->step >= kNuclearFrames || !m_mushroom) continue;
    Point at;
    if (!square_origin(a->location, info, x0, y0, at)) continue;
    // The cloud covers the square, one square to each side and two above.
    const int left = at.x - s, top = at.y - 2 * s, side = 3 * s;
    // With squares of 40 and the location at (200, 160), the cloud covers x 160 to 280 and y 80 to
    // 200, which puts the square in the middle of the bottom row.
    const int step = a->step;
    paint_through(dc, left, top, side, side, [&](Hdc mem) {
      bit_blt(mem, 0, 0, side, side, dc, left, top, SRCCOPY);
      overlay_frame(mem, side, side, m_mushroom, step, kNuclearFrames);
    });
  }
}

// ---- the map view's animations as events happen

// A square from a peer may lie off the map: nothing is shown there.
bool MapView::holds_square(MapLoc square) {
  // Squares count from 0, so on a map 10 wide x = 9 is the last one held and x = 10 is refused.
  MapViewInfo info;
  describe_map(info);
  return square.x < info.width && square.y < info.height;
}

// The busy state entered here ends with the animation's last tick, in on_nuclear_explosion_timer
// or in leave_busy_or_walk.
void MapView::show_detonation(const DetonationEvent& event) {
  if (!holds_square(event.m_loc)) return;
  stop_cursor_blink();
  show_cursor(false);
  enter_busy();
  if (event.m_nuclear) {
    play_sound(24);
    m_cursor_phase = false;
    m_animations.start_nuclear_explosion(event.m_loc);
  } else {
    play_sound(25);
    m_cursor_phase = true;
    m_animations.start_explosion(event.m_loc);
  }
  redraw_map();
}

// The animation copies type, place, owner, flags and efficiency, so it does not depend on the unit
// after this call.
void MapView::play_death_animation(const GameUnit& unit, int32_t turn, int32_t active_player) {
  if (!holds_square(unit.m_loc)) return;
  UnitIconKey key;
  make_unit_icon_key(key, unit, turn, active_player);
  stop_cursor_blink();
  show_cursor(false);
  enter_busy();
  m_animations.start_unit_animation(unit.m_type, false, unit.m_loc, unit.m_owner, key.flags, key.efficiency);
}

void MapView::draw_animation_unit(Hdc target, int x, int y, const UnitIconKey& key, const GamePlayInterface& colours) {
  // Without the first unit master picture there is nothing to draw from.
  if (!m_unit_master[0]) return;
  MapViewInfo info;
  describe_map(info);
  const SeatColor p = colours.primary_colour(key.owner), s = colours.secondary_colour(key.owner);
  draw_unit_image(key, x, y, target, target, m_unit_master[0], m_square_size, false, rgb(p.red, p.green, p.blue),
                  rgb(s.red, s.green, s.blue), SCR_VW_GRND, m_icon_sets, info);
}

// The id ranges do not overlap: 3000 to 4999 is nuclear and 5000 upwards is a square effect. False
// for a lower id tells the caller that the timer is not an animation's.
bool MapView::on_animation_timers(unsigned timer_id) {
  const int id = static_cast<int>(timer_id);
  return m_animations.on_nuclear_explosion_timer(id) || m_animations.on_animation_timer(id);
}
