// The map's animations: explosions and firing over a square, nuclear
// explosions over 3 x 3 squares, and the round-by-round display of one combat.
// Each animation runs on its own main-window timer; the owner's timer handler
// passes the ids here and its orders pass calls the drawing steps.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Source/map_loc.h"
#include "platform/gui/types.h"
#include "settings/basic_id.h"
#include "shell/map_draw.h"

class CombatEvent;
struct CombatRound;
class GamePlayInterface;
class MapView;
struct MapViewInfo;

struct MapAnimation {
  uint8_t kind = 0;  // 0 an effect over the square's picture; 1 a unit picture under it
  BasicId unit_type;
  int step = 0;
  MapLoc location;
  int timer_id = 0;
  int32_t owner = -1;
  uint32_t key_flags = 0;
  int32_t efficiency = 0;
  uint8_t firing = 0;  // 1: the firing strip
};

inline constexpr int kEffectFirstId = 5000;
inline constexpr int kEffectFrames = 6;
inline constexpr int kNuclearFirstId = 3000;
inline constexpr int kNuclearLastId = 4999;
inline constexpr int kNuclearFrames = 13;

// True for the attack letters whose display starts with the attacker firing.
bool is_firing_attack(char letter);

// One combat being shown.
class CombatPlayback {
 public:
  CombatPlayback(const CombatEvent& event, GamePlayInterface* game, int status_flag);
  ~CombatPlayback();
  // The side flag of the current round; true before the first round.
  bool current_side() const;
  // The next round (and its fire sound); false, index back at 0, when none is left.
  bool next_round();

  std::unique_ptr<CombatEvent> event;
  int round_index = 0;
  int round_count = 0;
  int status_flag = 0;
  GamePlayInterface* game = nullptr;
};

// The texts of a combat: who attacks whom, and the result.
std::string combat_status_text(const CombatEvent& event, const GamePlayInterface& game);
std::string combat_summary_text(const CombatEvent& event, const GamePlayInterface& game);

class MapAnimations {
 public:
  explicit MapAnimations(MapView& view);
  ~MapAnimations();
  MapAnimations(const MapAnimations&) = delete;
  MapAnimations& operator=(const MapAnimations&) = delete;

  // Draws a unit picture at (x, y) of the target at the view's current size.
  using UnitPainter = std::function<void(plat::Hdc target, int x, int y, const UnitIconKey& key)>;
  void set_unit_painter(UnitPainter painter) { m_paint_unit = std::move(painter); }
  // The strips (not owned): explosion, firing, nuclear; and their transparent colours.
  void set_images(plat::Hgdi explode, plat::Hgdi firing, plat::Hgdi nuclear);
  // True while a combat report walk is under way (the owner's).
  void set_walk_test(std::function<bool()> walking) { m_walking = std::move(walking); }

  int start_explosion(MapLoc location);
  int start_nuclear_explosion(MapLoc location);
  int start_unit_animation(BasicId type, bool firing, MapLoc location, int32_t owner, uint32_t key_flags,
                           int32_t efficiency);
  bool on_animation_timer(int timer_id);
  bool on_nuclear_explosion_timer(int timer_id);

  // keep_view: the squares are not brought into view; report_index < 0: a live combat.
  void start_combat_display(const CombatEvent& event, GamePlayInterface& game, bool keep_view, int report_index,
                            int status_flag);
  void show_combat_summary();
  bool combat_shown() const { return m_combat != nullptr; }
  const CombatPlayback* combat() const { return m_combat.get(); }

  void draw_combat_unit(plat::Hdc dc, const MapViewInfo& info, int x0, int y0);
  void draw_explosions(plat::Hdc dc, const MapViewInfo& info, int x0, int y0);
  void draw_nuclear_explosions(plat::Hdc dc, const MapViewInfo& info, int x0, int y0);

  bool effects_running() const { return !m_effects.empty(); }
  bool nuclear_running() const { return !m_nuclear.empty(); }
  const std::map<int, std::unique_ptr<MapAnimation>>& effects() const { return m_effects; }
  const std::map<int, std::unique_ptr<MapAnimation>>& nuclear() const { return m_nuclear; }
  int frame_ms() const;
  // Kills every timer and forgets every animation and the combat.
  void clear();

 private:
  int start(std::unique_ptr<MapAnimation> animation, bool nuclear);
  // The step reached: frames while running, frames + 1 when finished.
  int advance(std::map<int, std::unique_ptr<MapAnimation>>& family, int timer_id, int frames, bool whole_map);
  void after_effects();
  void leave_busy_or_walk();
  void unit_hit_animation(const CombatRound& round);
  void unit_square(plat::Hdc target, MapLoc square, BasicId type, int32_t owner, uint32_t flags,
                   int32_t efficiency, const MapViewInfo& info, int x, int y, int size);

  MapView& m_view;
  std::map<int, std::unique_ptr<MapAnimation>> m_effects;
  std::map<int, std::unique_ptr<MapAnimation>> m_nuclear;
  int m_effect_counter = 0;
  int m_nuclear_counter = 0;
  std::unique_ptr<CombatPlayback> m_combat;
  UnitPainter m_paint_unit;
  std::function<bool()> m_walking;
  plat::Hgdi m_explode = nullptr;
  plat::Hgdi m_firing = nullptr;
  plat::Hgdi m_mushroom = nullptr;
};
