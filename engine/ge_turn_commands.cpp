// Turn commands, the turn clock and single-step moves.
#include "Source/command.h"
#include "engine/ge.h"

int32_t GE::run_turn_command(const Command&, EventQueue&) { return ENGINE_REFUSED; }
int32_t GE::run_move_step(EngineUnit*, int32_t, uint8_t, EventQueue&) { return ENGINE_IMPOSSIBLE; }
void GE::run_clock_tick(EventQueue&) {}
void GE::start_player_turn(EventQueue&) {}
int32_t GE::end_player_turn(EventQueue&) { return ENGINE_OK; }
bool GE::player_in_play(int32_t player) const {
  return valid_player(player) && static_cast<std::size_t>(player) < m_in_play.size() &&
         m_in_play[static_cast<std::size_t>(player)] != 0;
}
