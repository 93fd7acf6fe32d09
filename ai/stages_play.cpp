// The early phase, play without cities, threats, planning and exploration,
// submarines and capture the flag.
#include "ai/plugin_ai_player.h"

StageResult PluginAIPlayer::stage_early_phase() { return STAGE_DONE; }
StageResult PluginAIPlayer::stage_retake_cities() { return STAGE_DONE; }
StageResult PluginAIPlayer::assess_threats() { return STAGE_DONE; }
StageResult PluginAIPlayer::react_to_threats(int32_t) { return STAGE_DONE; }
StageResult PluginAIPlayer::plan_turn() { return STAGE_DONE; }
StageResult PluginAIPlayer::run_explorers() { return STAGE_DONE; }
StageResult PluginAIPlayer::run_submarines() { return STAGE_DONE; }
StageResult PluginAIPlayer::run_ctf() { return STAGE_DONE; }

void PluginAIPlayer::assess_sighting(AISighting&) {}
void PluginAIPlayer::refresh_ctf_plan() {}
void PluginAIPlayer::set_up_ctf_square(MapLoc) {}
