// Unit stages: satellites, threatened cities, idle units, carriers, resources and
// supply, rockets and nuclear weapons, engineers, king of the hill and Regicide.
#include "ai/plugin_ai_player.h"

StageResult PluginAIPlayer::stage_satellites() { return STAGE_DONE; }
StageResult PluginAIPlayer::rank_threatened_cities() { return STAGE_DONE; }
StageResult PluginAIPlayer::stage_idle_units() { return STAGE_DONE; }
StageResult PluginAIPlayer::stage_carriers() { return STAGE_DONE; }
StageResult PluginAIPlayer::stage_resources_and_supply() { return STAGE_DONE; }
StageResult PluginAIPlayer::stage_rockets_and_nukes() { return STAGE_DONE; }
StageResult PluginAIPlayer::stage_engineers() { return STAGE_DONE; }
StageResult PluginAIPlayer::stage_koth() { return STAGE_DONE; }
StageResult PluginAIPlayer::stage_regicide_units() { return STAGE_DONE; }

void PluginAIPlayer::break_up_carrier_group(AIUnit&) {}
void PluginAIPlayer::koth_planner_drop(AIUnit&) {}
