// What the player is told when a unit leaves the game: an own unit (event 12)
// or a seen enemy unit that was destroyed (event 11). The handlers bring the
// model, the unit queue and the information window up to date and put the
// message on the status line and into the status log.
#pragma once
#include <cstdint>

#include "shell/loss_texts.h"

class GamePlayClient;

// The handlers of the two events; an id the model does not hold is ignored.
void on_unit_lost(GamePlayClient& client, int32_t unit_id, int32_t reason, int32_t actor);
void on_enemy_unit_lost(GamePlayClient& client, int32_t unit_id, int32_t reason, int32_t actor);
