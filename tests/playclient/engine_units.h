// A started game's engine as the play client tests set it up and check it: the
// engine's headers stay out of the files that include the client's.
#pragma once
#include <cstdint>
#include <vector>

class GameController;

namespace pctest {

// Puts a new unit of the type (two-letter id), named, aboard the player's
// capital, under the game's lock; its id, or -1 when the player has no capital
// or the capital does not take it. The seats are not told: a saved game or a
// seat's next full view shows it.
int32_t put_in_capital(GameController& controller, int32_t player, const char* type, const char* name);

// The engine's own record of a unit, read under the game's lock.
struct EngineView {
  bool found = false;
  int32_t host = -1;
  std::vector<int32_t> cargo;
  int32_t order_kind = -1;  // the current order's kind, -1 for none
  int32_t orders = 0;       // the orders in the queue
};
EngineView engine_view(GameController& controller, int32_t id);

}  // namespace pctest
