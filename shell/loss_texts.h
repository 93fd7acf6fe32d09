// The status-line texts of units leaving or joining a player's game, shared by
// the play client and the viewer, and which losses play the death animation.
#pragma once
#include <cstdint>
#include <string>

class GameUnit;
class GamePlayInterface;

// A lost unit aboard another leaves its host's cargo list (the host is one of
// the model's units or sightings).
void leave_host_cargo(GamePlayInterface& model, const GameUnit& unit);

// The unit's own name, else its type's long name.
const char* loss_unit_name(const GameUnit& unit);
// "%s was disbanded.", "%s crashed...", "%s consumed...", "%s has been given
// away", "%s was captured." or "%s killed..." by the loss reason.
std::string unit_loss_text(int32_t reason, const char* name);
// "Enemy <short name> killed...", whatever the reason.
std::string enemy_loss_text(const char* short_name);
// The type's short name of a lost sighting, else its name.
const char* enemy_short_name(const GameUnit& unit);
// Whether the loss plays the unit's death animation.
bool unit_loss_animated(int32_t reason);
bool enemy_loss_animated(int32_t reason);
// "%s has been captured", "Received Gift: %s", "Placed unit: %s", "Selected: %s"
// or "New unit: %s" by the new unit's reason.
std::string new_unit_text(int32_t reason, const char* name);
