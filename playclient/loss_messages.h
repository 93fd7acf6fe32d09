// What the player is told when a unit leaves the game: an own unit (event 12)
// or a seen enemy unit that was destroyed (event 11). The handlers bring the
// model, the unit queue and the information window up to date and put the
// message on the status line and into the status log.
#pragma once
#include <cstdint>
#include <string>

class GamePlayClient;

// "%s was disbanded.", "%s crashed...", "%s consumed...", "%s has been given
// away", "%s was captured." or "%s killed..." by the loss reason.
std::string unit_loss_text(int32_t reason, const char* name);
// "Enemy <short name> killed...", whatever the reason.
std::string enemy_loss_text(const char* short_name);
// Whether the loss plays the unit's death animation.
bool unit_loss_animated(int32_t reason);
bool enemy_loss_animated(int32_t reason);

// The handlers of the two events; an id the model does not hold is ignored.
void on_unit_lost(GamePlayClient& client, int32_t unit_id, int32_t reason, int32_t actor);
void on_enemy_unit_lost(GamePlayClient& client, int32_t unit_id, int32_t reason, int32_t actor);
