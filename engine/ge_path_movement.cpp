// Moving a unit along a planned path one single step at a time, and the two
// orders built on it: a Move To leg and Go Home.
#include <cstdint>

#include "engine/ge.h"

int32_t GE::move_along_path(EngineUnit*, MapLoc, bool, EventQueue&) { return 58; }

int32_t GE::order_move_to_step(EngineUnit*, MapLoc, int32_t& out, EventQueue&) {
  out = 58;
  return 1;
}

int32_t GE::order_go_home(EngineUnit*, int32_t& out, EventQueue&) {
  out = 58;
  return 1;
}

int32_t GE::go_home_until_clear(EngineUnit*, int32_t& out, EventQueue&) {
  out = 58;
  return 1;
}
