// Capture missions: the planner, the mission stages, execution and recruiting.
#include "ai/plugin_ai_player.h"

StageResult PluginAIPlayer::support_fire_stage() { return STAGE_DONE; }
StageResult PluginAIPlayer::stage_enemy_missions() { return STAGE_DONE; }
StageResult PluginAIPlayer::stage_neutral_missions() { return STAGE_DONE; }

void PluginAIPlayer::replan_mission(CaptureMission&) {}
void PluginAIPlayer::replan_after_losses(CaptureMission&) {}
