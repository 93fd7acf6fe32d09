// The rule settings of a game, copied from the game configuration whenever a
// snapshot is built. Each member holds the setting of the configuration key its
// name is made from (m_def_exp_mode: PROP_DEF_EXP_MODE). Treaty options and map
// settings are not part of it.
#pragma once
#include <cstdint>

#include "Source/owned_string.h"
#include "settings/basic_id.h"

struct RulesRecord {
  int32_t m_def_exp_mode = 0;
  int32_t m_def_sight_rule = 0;
  int32_t m_style = 0;
  int32_t m_oppo_type = 0;
  bool m_def_anihilation_vc = false;
  bool m_def_anihilation_loss_vc = false;
  bool m_def_city_owned_vc = false;
  int32_t m_def_city_owned_vc_per = 0;
  int32_t m_def_city_owned_vc_turns = 0;
  bool m_def_cap_kill_vc = false;
  bool m_def_cty_kill_vc = false;
  bool m_def_cap_bomb_vc = false;
  int32_t m_def_cap_bomb_vc_eff = 0;
  int32_t m_def_cap_bomb_vc_turns = 0;
  bool m_def_i_cities_vc = false;
  int32_t m_def_i_cities_vc_per = 0;
  int32_t m_def_i_cities_vc_total = 0;
  int32_t m_def_i_cities_vc_turns = 0;
  bool m_def_timed_vc = false;
  int32_t m_def_timed_vc_turns = 0;
  bool m_def_regi_vc = false;
  BasicId m_def_regi_vc_id;
  int32_t m_def_regi_vc_num = 0;
  bool m_def_ustr_vc = false;
  int32_t m_def_ustr_vc_num = 0;
  int32_t m_def_ustr_vc_turns = 0;
  bool m_def_udam_vc = false;
  int32_t m_def_udam_vc_points = 0;
  int32_t m_def_udam_vc_turns = 0;
  bool m_def_ctf_vc = false;
  int32_t m_def_ctf_vc_points = 0;
  int32_t m_def_ctf_vc_spawns = 0;
  bool m_def_ep_drop_vc = false;
  int32_t m_def_ep_drop_vc_eff = 0;
  int32_t m_def_ep_drop_vc_turns = 0;
  bool m_def_fp_avg_raise_vc = false;
  int32_t m_def_fp_avg_raise_vc_eff = 0;
  int32_t m_def_fp_avg_raise_vc_turns = 0;
  bool m_def_fp_total_raise_vc = false;
  int32_t m_def_fp_total_raise_vc_eff = 0;
  int32_t m_def_fp_total_raise_vc_turns = 0;
  bool m_def_koth_vc = false;
  int32_t m_def_koth_vc_size = 0;
  int32_t m_def_koth_vc_points = 0;
  bool m_score_vc = false;
  int32_t m_score_vc_points = 0;
  int32_t m_def_bp_placement_type = 0;
  int32_t m_def_city_sel_process = 0;
  bool m_def_prod_cont = false;
  bool m_def_prod_spec = false;
  bool m_def_prod_eff = false;
  bool m_def_prod_drain = false;
  bool m_def_prod_supp = false;
  int32_t m_def_ovl_resource = 0;  // the one member that travels little-endian
  bool m_def_ovl_road = false;
  bool m_def_ovl_mine = false;
  bool m_def_nuke_change = false;
  int32_t m_def_weather_sel = 0;
  int32_t m_def_weather_intensity = 0;
  int32_t m_def_weather_radius = 0;
  bool m_def_move_crippled = false;
  bool m_def_combat_ueff = false;
  bool m_def_combat_uexp = false;
  bool m_def_combat_digin = false;
  bool m_def_combat_deffire = false;
  bool m_def_combat_crippled = false;
  bool m_def_combat_repair = false;
  bool m_def_gift_allow = false;
  bool m_use_clocks = false;
  int32_t m_time_per_player = 0;
  int32_t m_time_per_unit = 0;
  int32_t m_time_notify_client = 0;
  bool m_time_save_each_turn = false;
  bool m_use_per_player_time = false;
  int32_t m_turn_one_bonus = 0;
  // The description of the scenario the game started from (cleared for styles 1
  // and 2).
  OwnedString m_scenario_desc;

  bool operator==(const RulesRecord&) const = default;
};
