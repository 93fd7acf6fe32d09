// The round-robin engine: the interface's operations as the phase machine, the
// turn commands, the single step and the clock of the engine.
#include "engine/ge.h"

RRGE::RRGE(GameConfig& config) : GE(config) {}

void RRGE::play(EventQueue& events) { run_phase_machine(events); }

int32_t RRGE::execute_turn_command(const Command& command, EventQueue& events) {
  return run_turn_command(command, events);
}

int32_t RRGE::move_step(EngineUnit* unit, int32_t direction, uint8_t flags, EventQueue& events) {
  return run_move_step(unit, direction, flags, events);
}

void RRGE::clock_tick(EventQueue& events) { run_clock_tick(events); }
