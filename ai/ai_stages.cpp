// The stages of a turn and the stage hooks that events and the driver call.
// Each stage answers done at once until its own issue fills it in; the driver
// and the event handlers already call them where the turn needs them.
#include <algorithm>

#include "ai/plugin_ai_player.h"

// Filled by the stage issue: every stage below has nothing to do yet.
StageResult PluginAIPlayer::stage_early_phase() { return STAGE_DONE; }
StageResult PluginAIPlayer::stage_retake_cities() { return STAGE_DONE; }
StageResult PluginAIPlayer::assess_threats() { return STAGE_DONE; }
StageResult PluginAIPlayer::support_fire_stage() { return STAGE_DONE; }
StageResult PluginAIPlayer::react_to_threats(int32_t) { return STAGE_DONE; }
StageResult PluginAIPlayer::plan_turn() { return STAGE_DONE; }
StageResult PluginAIPlayer::stage_satellites() { return STAGE_DONE; }
StageResult PluginAIPlayer::run_explorers() { return STAGE_DONE; }
StageResult PluginAIPlayer::run_submarines() { return STAGE_DONE; }
StageResult PluginAIPlayer::run_ctf() { return STAGE_DONE; }
StageResult PluginAIPlayer::stage_koth() { return STAGE_DONE; }
StageResult PluginAIPlayer::stage_regicide_units() { return STAGE_DONE; }
StageResult PluginAIPlayer::stage_enemy_missions() { return STAGE_DONE; }
StageResult PluginAIPlayer::stage_neutral_missions() { return STAGE_DONE; }
StageResult PluginAIPlayer::rank_threatened_cities() { return STAGE_DONE; }
StageResult PluginAIPlayer::stage_idle_units() { return STAGE_DONE; }
StageResult PluginAIPlayer::stage_carriers() { return STAGE_DONE; }
StageResult PluginAIPlayer::stage_engineers() { return STAGE_DONE; }
StageResult PluginAIPlayer::stage_rockets_and_nukes() { return STAGE_DONE; }
StageResult PluginAIPlayer::stage_resources_and_supply() { return STAGE_DONE; }

// Filled by the stage issues: the hooks do nothing yet.
void PluginAIPlayer::assess_sighting(AISighting&) {}
void PluginAIPlayer::refresh_ctf_plan() {}
void PluginAIPlayer::set_up_ctf_square(MapLoc) {}
void PluginAIPlayer::break_up_carrier_group(AIUnit&) {}
void PluginAIPlayer::koth_planner_drop(AIUnit&) {}
void PluginAIPlayer::replan_mission(CaptureMission&) {}
void PluginAIPlayer::replan_after_losses(CaptureMission&) {}
