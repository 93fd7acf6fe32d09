/*
 * Checks that load_config and save_config agree on the text format of a game configuration, by
 * running both against files in a temporary folder. The fixture resets and reloads the property
 * store for each test, because the loader rebuilds database, map and scenario paths from the
 * folders held there. The AI registry has to be read into a GameConfig before seats with an AI are
 * loaded or saved, as a seat holds an index while its line holds a DLL name. The tests go from
 * whole-file round trips to single rules: broken seat lines, seat counts, refused names, styles
 * and saving over older files. Many set "old" or "stale" values first, so that a field the loader
 * leaves alone can be told from one it clears.
 */
#include "control/config_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "settings/ai_registry.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/util.h"
#include "tests/control/support/type_id_text.h"
#include "tests/support/temp_install.h"

namespace {

using Seats = std::vector<std::unique_ptr<PlayerConfig>>;

// Lines written with "\n" in the tests become the CR LF lines of the files.
std::string crlf(const std::string& text) {
  // Puts a CR before each LF, so "a\nb" becomes "a\r\nb". Text passed in must use bare LF: a CR LF
  // already there would come out as CR CR LF.
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Shows a null string as "<null>", so a comparison with "" fails for a string that was never set.
// The tests rely on this to tell a cleared path from an empty one.
std::string str(const OwnedString& s) { return s.is_null() ? "<null>" : s.get(); }
// Overload for plain char pointers such as the database directory, which may be null. Building a
// std::string from a null pointer is undefined behaviour, so null has to be caught here.
std::string str(const char* s) { return s ? s : "<null>"; }

using controltest::ids;

// Resolves a path against the source tree, from which the shipped files are read. Tests that save
// work on copies in m_dir, so the shipped files stay as they are.
std::string source_file(const std::string& relative) { return std::string(QUORVALE_SOURCE_DIR) + "/" + relative; }

// Fixture that gives each test its own installation folder, scratch folder and freshly loaded
// property store. GoogleTest builds a new fixture object per test, and its members exist before
// SetUp and outlive TearDown, so m_install is there when the properties are loaded and still there
// when they are reset.
class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store is shared by the whole process, so values another test set, such as
    // PROP_HOST_GPWD, must go before the properties are loaded again.
    reset_property_store();
    ASSERT_EQ(load_properties(), PROPERTIES_LOADED);
  }
  void TearDown() override { reset_property_store(); }

  // The shipped AI registry (Brannock.dll, then Oskelund.dll).
  static void use_installed_ai_registry(GameConfig& config) {
    // A failed ASSERT here ends this helper and not the calling test. The entry order matters to
    // the callers: index 0 stands for Brannock.dll and index 1 for Oskelund.dll in the seat
    // checks.
    ASSERT_EQ(read_ai_registry(source_file("Data/DB/AI/AI.ini").c_str(), config.m_ai_registry), 0);
    ASSERT_EQ(config.m_ai_registry.entries.size(), 2u);
  }

  // Gives the expected paths the same base folder that the loader takes from the property store.
  // Being a std::string, it can be joined with a suffix such as "\\Testbed".
  static std::string folder(PropertyId id) { return get_string_property(id); }

  // Takes text with bare LF and returns the full path for load_config. The table-driven tests call
  // it once per case with the same name, so each write has to replace the text of the case before.
  std::string write_qcf(const std::string& name, const std::string& text) const {
    const std::string path = m_dir.file(name);
    testsupport::write_file(path, crlf(text));
    return path;
  }

  // Declared before m_dir, so it is constructed first and destroyed last.
  testsupport::TempInstall m_install;
  testsupport::TempDir m_dir;
};

// ---------------------------------------------------------------------------
// The shipped default configuration.

TEST_F(ConfigFileTest, ShippedDefaultLoadsAndSavesBackByteForByte) {
  // The configuration names its databases by folder only, and the loader looks for them below the
  // installation's database folders. Both Veldmark databases must therefore be copied there before
  // load_config runs.
  for (const char* db : {"Unit/Veldmark/UnitDB.ini", "Terr/Veldmark/TerrDB.ini"})
    m_install.write(std::string("Data/DB/") + db, testsupport::read_file(source_file(std::string("Data/DB/") + db)));
  // The bytes are kept for the final comparison and written to a copy, since save_config later
  // overwrites the file that was loaded.
  const std::string original = testsupport::read_file(source_file("Data/configs/AllDefault.qcf"));
  ASSERT_FALSE(original.empty());
  const std::string path = m_dir.file("AllDefault.qcf");
  testsupport::write_file(path, original);

  GameConfig config;
  use_installed_ai_registry(config);
  std::vector<BasicId> excludes;
  Seats seats;
  const ConfigLoadResult r = load_config(path, config, excludes, seats);
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.error, 0);
  EXPECT_TRUE(r.errors.empty());

  EXPECT_EQ(str(config.m_config_name), "All Default");
  EXPECT_EQ(config.m_rules.m_def_exp_mode, 1);
  EXPECT_EQ(config.m_rules.m_def_sight_rule, 2);
  // ids() puts a space after each id, hence the trailing blank in "GN ".
  EXPECT_EQ(ids({config.m_rules.m_def_regi_vc_id}), "GN ");
  EXPECT_EQ(config.m_rules.m_def_ctf_vc_spawns, 4);
  EXPECT_EQ(config.m_rules.m_def_ctf_vc_points, 10);
  EXPECT_TRUE(config.m_rules.m_use_per_player_time);
  EXPECT_EQ(config.m_rules.m_oppo_type, 1);
  EXPECT_EQ(config.m_rules.m_style, 1);
  EXPECT_EQ(config.m_def_map_width, 64);
  EXPECT_EQ(config.m_def_map_height, 48);
  // The two wrap flags differ, so a loader that swapped them would fail here.
  EXPECT_TRUE(config.m_def_map_h_wrap);
  EXPECT_FALSE(config.m_def_map_v_wrap);
  EXPECT_EQ(str(config.m_def_wb_dll), "");
  EXPECT_EQ(str(config.m_map_path), "");
  EXPECT_EQ(str(config.m_scenario_path), "");
  EXPECT_TRUE(excludes.empty());

  ASSERT_EQ(seats.size(), 2u);
  const PlayerConfig& human = *seats[0];
  // A seat line has no field for the index. The reader takes it from the seat's position, so
  // PROP_PLAYER_0 gives 0 and PROP_PLAYER_1 gives 1.
  EXPECT_EQ(human.m_seat_index, 0);
  EXPECT_EQ(human.m_seat_type, SEAT_LOCAL_HUMAN);
  EXPECT_EQ(str(human.m_name), "Grundle");
  // -1 marks a seat without an AI; 0 would be a valid index, that of the first registry entry.
  EXPECT_EQ(human.m_ai_index, -1);
  EXPECT_EQ(human.m_primary_color, (SeatColor{224, 32, 32}));
  EXPECT_EQ(human.m_secondary_color, (SeatColor{96, 0, 0}));
  EXPECT_EQ(human.m_prod_handicap, 100);
  EXPECT_EQ(human.m_neutral_handicap, 50);
  EXPECT_EQ(human.m_start_cities, 2);  // the first game gives each side two cities
  const PlayerConfig& ai = *seats[1];
  EXPECT_EQ(ai.m_seat_index, 1);
  EXPECT_EQ(ai.m_seat_type, SEAT_AI);
  // The line's DLL name has been turned into its position in the registry, here Brannock.dll at 0.
  EXPECT_EQ(ai.m_ai_index, 0);
  EXPECT_TRUE(ai.m_name.is_null());
  EXPECT_TRUE(ai.m_ai_script_folder.is_null());

  EXPECT_FALSE(config.m_unit_db.types.empty());
  EXPECT_FALSE(config.m_terr_db.categories.empty());
  // The directory is the property's folder plus the name from the file, joined with a backslash.
  EXPECT_EQ(str(config.m_unit_db.directory), folder(PROP_UNIT_DATABASE_FILE_PATH) + "\\Veldmark");
  EXPECT_EQ(str(config.m_terr_db.directory), folder(PROP_TERR_DATABASE_FILE_PATH) + "\\Veldmark");

  // Saves what was just loaded over the same file. Equal bytes mean that no key was added,
  // dropped, moved or formatted differently. The order of keys in a new file is checked by the
  // hand-built test, which starts without one.
  ASSERT_TRUE(save_config(path, config, excludes, seats));
  EXPECT_EQ(testsupport::read_file(path), original);
}

// ---------------------------------------------------------------------------
// A configuration built by hand, written to a fresh file.

// Every setting different from its neighbours, so that a key carrying the wrong
// field shows in the text.
void fill_hand_built(GameConfig& c, std::vector<BasicId>& excludes, Seats& seats) {
  // These values, kHandBuiltText and the list of numbers in HandBuiltConfigurationReadsBack belong
  // together and must be changed together. For example, m_def_wb_ci = 11 here is PROP_DEF_WB_CI=11
  // in the text and {c.m_def_wb_ci, 11} in the list.
  c.m_config_name = "Hand Built";
  RulesRecord& r = c.m_rules;
  r.m_def_exp_mode = 3;
  r.m_def_sight_rule = 2;
  r.m_def_anihilation_vc = true;
  r.m_def_anihilation_loss_vc = false;
  r.m_def_city_owned_vc = true;
  r.m_def_city_owned_vc_per = 61;
  r.m_def_city_owned_vc_turns = 4;
  r.m_def_cap_kill_vc = false;
  r.m_def_cty_kill_vc = true;
  r.m_def_cap_bomb_vc = true;
  r.m_def_cap_bomb_vc_eff = 21;
  r.m_def_cap_bomb_vc_turns = 5;
  r.m_def_i_cities_vc = false;
  r.m_def_i_cities_vc_per = 62;
  r.m_def_i_cities_vc_total = 6;
  r.m_def_i_cities_vc_turns = 7;
  r.m_def_timed_vc = true;
  r.m_def_timed_vc_turns = 150;
  r.m_def_regi_vc = true;
  // The two letters are written side by side, as PROP_DEF_REGI_VC_ID=KN.
  r.m_def_regi_vc_id = BasicId('K', 'N');
  r.m_def_regi_vc_num = 2;
  r.m_def_ustr_vc = false;
  r.m_def_ustr_vc_num = 120;
  r.m_def_ustr_vc_turns = 8;
  r.m_def_udam_vc = true;
  r.m_def_udam_vc_points = 400;
  r.m_def_udam_vc_turns = 9;
  r.m_def_ctf_vc = false;
  // The file has the spawns before the points, the other way round from here. With 11 and 3 a
  // mix-up of the two would show.
  r.m_def_ctf_vc_points = 11;
  r.m_def_ctf_vc_spawns = 3;
  r.m_def_ep_drop_vc = true;
  r.m_def_ep_drop_vc_eff = 31;
  r.m_def_ep_drop_vc_turns = 10;
  r.m_def_fp_avg_raise_vc = false;
  r.m_def_fp_avg_raise_vc_eff = 140;
  r.m_def_fp_avg_raise_vc_turns = 12;
  r.m_def_fp_total_raise_vc = true;
  r.m_def_fp_total_raise_vc_eff = 1900;
  r.m_def_fp_total_raise_vc_turns = 13;
  r.m_def_koth_vc = false;
  r.m_def_koth_vc_size = 6;
  r.m_def_koth_vc_points = 2;
  r.m_score_vc = true;
  r.m_score_vc_points = 90;
  r.m_def_bp_placement_type = 2;
  r.m_def_city_sel_process = 3;
  r.m_def_prod_cont = false;
  r.m_def_prod_spec = true;
  r.m_def_prod_eff = false;
  r.m_def_prod_drain = true;
  r.m_def_prod_supp = false;
  r.m_def_ovl_resource = 1;
  r.m_def_ovl_road = true;
  r.m_def_ovl_mine = false;
  r.m_def_nuke_change = true;
  r.m_def_weather_sel = 2;
  r.m_def_weather_intensity = 25;
  r.m_def_weather_radius = 4;
  r.m_def_move_crippled = false;
  r.m_def_combat_ueff = true;
  r.m_def_combat_uexp = false;
  r.m_def_combat_digin = true;
  r.m_def_combat_deffire = false;
  r.m_def_combat_crippled = true;
  r.m_def_combat_repair = false;
  r.m_def_gift_allow = false;
  r.m_use_clocks = true;
  r.m_time_per_player = 240;
  r.m_time_per_unit = 4;
  r.m_turn_one_bonus = 30;
  r.m_time_notify_client = 20;
  r.m_time_save_each_turn = false;
  r.m_use_per_player_time = true;
  r.m_style = 2;
  r.m_oppo_type = 3;
  // Has no key in the file. It is set to show that the writer leaves it out and that a reader
  // given a style 2 file ends up with a null description.
  r.m_scenario_desc = "From an older game";
  c.m_def_ally_explore = false;
  c.m_def_ally_reveal = true;
  c.m_def_ally_spot = false;
  c.m_def_ally_stack = true;
  c.m_def_ally_supp = false;
  c.m_def_ally_teams = true;
  c.m_def_ally_break = false;
  c.m_city_ratio = true;
  c.m_city_ratio_val = 45;
  c.m_def_wb_dll = "Terravane.dll";
  // A null string is written as the word NULL and comes back as null.
  c.m_def_up_dll.clear();
  c.m_def_map_width = 80;
  c.m_def_map_height = 60;
  c.m_def_map_v_wrap = true;
  c.m_def_map_h_wrap = false;
  c.m_def_map_width_rand = true;
  c.m_def_map_width_rand_low = 40;
  c.m_def_map_width_rand_high = 90;
  c.m_def_map_height_rand = false;
  c.m_def_map_height_rand_low = 30;
  c.m_def_map_height_rand_high = 70;
  c.m_def_wb_ci_rand = true;
  c.m_def_wb_ci = 11;
  c.m_def_wb_fm_rand = false;
  c.m_def_wb_fm = 56;
  c.m_def_wb_dw_rand = true;
  c.m_def_wb_dw = 51;
  c.m_def_wb_ch_rand = false;
  c.m_def_wb_ch = 52;
  c.m_def_wb_lw_rand = true;
  c.m_def_wb_lw = 57;
  c.m_def_wb_pr_rand = false;
  c.m_def_wb_pr = 53;
  c.m_def_num_cities = 33;
  c.m_def_city_override = true;
  c.m_def_num_cities_rand = false;
  c.m_def_num_cities_rand_low = 20;
  c.m_def_num_cities_rand_high = 45;
  c.m_def_city_base_eff = 90;
  c.m_def_city_var_eff = 15;
  c.m_def_city_spec_per = 10;
  // The unit database by the folder it came from, the terrain database (not
  // loaded) by the name the configuration gave it.
  replace_string(c.m_unit_db.directory, "D:\\Other\\DB\\Unit\\Testbed");
  // Differs from the folder name on purpose. The expected line is PROP_DEF_UNIT_DB=Testbed, which
  // is the last part of the directory set above, so writing db_name instead would fail.
  replace_string(c.m_unit_db.db_name, "Testbed Units");
  // The terrain database has no directory here, so the writer has to fall back on this name for
  // PROP_DEF_TERR_DB.
  c.m_terr_db_name = "Testbed";
  c.m_accept_port = 47010;
  // Must not turn up in the saved text; neither must the seat passwords below.
  c.m_password = "host secret";
  // Mixes both kinds of separator. The writer keeps what follows the last one of either kind, so
  // this path becomes PROP_FILE=Lakes.qmp; cutting at backslashes alone would leave "old
  // maps/Lakes.qmp".
  c.m_map_path = "\\Games\\old maps/Lakes.qmp";
  // Set although the style is 2, to show that the style picks the path that goes into PROP_FILE:
  // the map is written and this one is not.
  c.m_scenario_path = "\\Games\\Scn.qsn";

  excludes = {BasicId('A', 'A'), BasicId('C', 'V')};

  // A seat line has thirteen fields in this order: type, name, AI DLL, script folder, script file,
  // primary colour, secondary colour, production, combat and neutral handicap, buy points, start
  // cities, exclusions. This seat's 100, 95, 50, 10 and 2 are fields eight to twelve of
  // PROP_PLAYER_0.
  auto human = std::make_unique<PlayerConfig>();
  human->m_seat_index = 0;
  human->m_seat_type = SEAT_LOCAL_HUMAN;
  human->m_name = "Ada";
  human->m_password = "secret";
  human->m_primary_color = {200, 10, 20};
  human->m_secondary_color = {90, 1, 2};
  human->m_prod_handicap = 100;
  human->m_combat_handicap = 95;
  human->m_neutral_handicap = 50;
  human->m_buy_points = 10;
  human->m_start_cities = 2;
  human->m_excluded_types = {BasicId('F', 'G'), BasicId('N', 'K')};

  auto mail = std::make_unique<PlayerConfig>();
  mail->m_seat_index = 1;
  mail->m_seat_type = SEAT_PBEM_HUMAN;
  // Replaced by NULL in the file, because a name is written for local human seats and not for this
  // type.
  mail->m_name = "Bea";
  mail->m_password = "mailpass";
  mail->m_ai_script_file = "stray.qai";  // only AI seats carry script names
  mail->m_primary_color = {0, 128, 0};
  mail->m_secondary_color = {0, 40, 0};
  mail->m_prod_handicap = 110;
  mail->m_combat_handicap = 100;
  mail->m_neutral_handicap = 40;
  mail->m_buy_points = 0;
  mail->m_start_cities = 1;

  auto ai = std::make_unique<PlayerConfig>();
  ai->m_seat_index = 2;
  ai->m_seat_type = SEAT_AI;
  // Written as Oskelund.dll, the registry's second entry. The caller must therefore have filled
  // config.m_ai_registry before it saves.
  ai->m_ai_index = 1;
  ai->m_name = "Cpu";
  ai->m_ai_script_folder = "AIScripts";
  ai->m_ai_script_file = "Hunter.qai";
  ai->m_primary_color = {32, 96, 224};
  ai->m_secondary_color = {0, 0, 96};
  ai->m_prod_handicap = 100;
  ai->m_combat_handicap = 100;
  ai->m_neutral_handicap = 50;
  ai->m_buy_points = 5;
  ai->m_start_cities = 1;
  ai->m_excluded_types = {BasicId('B', 'B')};

  // The order in the vector matches the m_seat_index values 0, 1 and 2, which are also the numbers
  // of the PROP_PLAYER_ lines.
  seats.push_back(std::move(human));
  seats.push_back(std::move(mail));
  seats.push_back(std::move(ai));
}

// Exact text that saving the hand-built configuration to a new file must give, including the order
// of sections and keys. Flags are T or F and null strings are NULL. Two values of the rules record
// sit outside [PROPS]: m_oppo_type goes under [PLAYERS] and m_style under [STYLE]. The literal
// starts right after the parenthesis to avoid a leading blank line, and it has bare LF, so it must
// pass through crlf() before a comparison.
const char* const kHandBuiltText = R"([CONFIG]
PROP_CONFIG_NAME=Hand Built
[PROPS]
PROP_DEF_EXP_MODE=3
PROP_DEF_SIGHT_RULE=2
PROP_DEF_ANIHILATION_VC=T
PROP_DEF_ANIHILATION_LOSS_VC=F
PROP_DEF_CITY_OWNED_VC=T
PROP_DEF_CITY_OWNED_VC_PER=61
PROP_DEF_CITY_OWNED_VC_TURNS=4
PROP_DEF_CAP_KILL_VC=F
PROP_DEF_CTY_KILL_VC=T
PROP_DEF_CAP_BOMB_VC=T
PROP_DEF_CAP_BOMB_VC_EFF=21
PROP_DEF_CAP_BOMB_VC_TURNS=5
PROP_DEF_I_CITIES_VC=F
PROP_DEF_I_CITIES_VC_PER=62
PROP_DEF_I_CITIES_VC_TOTAL=6
PROP_DEF_I_CITIES_VC_TURNS=7
PROP_DEF_TIMED_VC=T
PROP_DEF_TIMED_VC_TURNS=150
PROP_DEF_REGI_VC=T
PROP_DEF_REGI_VC_ID=KN
PROP_DEF_REGI_VC_NUM=2
PROP_DEF_USTR_VC=F
PROP_DEF_USTR_VC_NUM=120
PROP_DEF_USTR_VC_TURNS=8
PROP_DEF_UDAM_VC=T
PROP_DEF_UDAM_VC_POINTS=400
PROP_DEF_UDAM_VC_TURNS=9
PROP_DEF_CTF_VC=F
PROP_DEF_CTF_VC_SPAWNS=3
PROP_DEF_CTF_VC_POINTS=11
PROP_DEF_EP_DROP_VC=T
PROP_DEF_EP_DROP_VC_EFF=31
PROP_DEF_EP_DROP_VC_TURNS=10
PROP_DEF_FP_AVG_RAISE_VC=F
PROP_DEF_FP_AVG_RAISE_VC_EFF=140
PROP_DEF_FP_AVG_RAISE_VC_TURNS=12
PROP_DEF_FP_TOTAL_RAISE_VC=T
PROP_DEF_FP_TOTAL_RAISE_VC_EFF=1900
PROP_DEF_FP_TOTAL_RAISE_VC_TURNS=13
PROP_DEF_KOTH_VC=F
PROP_DEF_KOTH_VC_SIZE=6
PROP_DEF_KOTH_VC_POINTS=2
PROP_SCORE_VC=T
PROP_SCORE_VC_POINTS=90
PROP_DEF_BP_PLACEMENT_TYPE=2
PROP_DEF_CITY_SEL_PROCESS=3
PROP_DEF_PROD_CONT=F
PROP_DEF_PROD_SPEC=T
PROP_DEF_PROD_EFF=F
PROP_DEF_PROD_DRAIN=T
PROP_DEF_PROD_SUPP=F
PROP_DEF_OVL_RESOURCE=1
PROP_DEF_OVL_ROAD=T
PROP_DEF_OVL_MINE=F
PROP_DEF_NUKE_CHANGE=T
PROP_DEF_WEATHER_SEL=2
PROP_DEF_WEATHER_INTENSITY=25
PROP_DEF_WEATHER_RADIUS=4
PROP_DEF_MOVE_CRIPPLED=F
PROP_DEF_COMBAT_UEFF=T
PROP_DEF_COMBAT_UEXP=F
PROP_DEF_COMBAT_DIGIN=T
PROP_DEF_COMBAT_DEFFIRE=F
PROP_DEF_COMBAT_CRIPPLED=T
PROP_DEF_COMBAT_REPAIR=F
PROP_DEF_GIFT_ALLOW=F
PROP_DEF_ALLY_EXPLORE=F
PROP_DEF_ALLY_REVEAL=T
PROP_DEF_ALLY_SPOT=F
PROP_DEF_ALLY_STACK=T
PROP_DEF_ALLY_SUPP=F
PROP_DEF_ALLY_TEAMS=T
PROP_DEF_ALLY_BREAK=F
PROP_CITY_RATIO=T
PROP_CITY_RATIO_VAL=45
PROP_DEF_WB_DLL=Terravane.dll
PROP_DEF_UP_DLL=NULL
PROP_DEF_MAP_WIDTH=80
PROP_DEF_MAP_HEIGHT=60
PROP_DEF_MAP_V_WRAP=T
PROP_DEF_MAP_H_WRAP=F
PROP_DEF_MAP_WIDTH_RAND=T
PROP_DEF_MAP_WIDTH_RAND_LOW=40
PROP_DEF_MAP_WIDTH_RAND_HIGH=90
PROP_DEF_MAP_HEIGHT_RAND=F
PROP_DEF_MAP_HEIGHT_RAND_LOW=30
PROP_DEF_MAP_HEIGHT_RAND_HIGH=70
PROP_DEF_WB_CI_RAND=T
PROP_DEF_WB_CI=11
PROP_DEF_WB_FM_RAND=F
PROP_DEF_WB_FM=56
PROP_DEF_WB_DW_RAND=T
PROP_DEF_WB_DW=51
PROP_DEF_WB_CH_RAND=F
PROP_DEF_WB_CH=52
PROP_DEF_WB_LW_RAND=T
PROP_DEF_WB_LW=57
PROP_DEF_WB_PR_RAND=F
PROP_DEF_WB_PR=53
PROP_DEF_NUM_CITIES=33
PROP_DEF_CITY_OVERRIDE=T
PROP_DEF_NUM_CITIES_RAND=F
PROP_DEF_NUM_CITIES_RAND_LOW=20
PROP_DEF_NUM_CITIES_RAND_HIGH=45
PROP_DEF_CITY_BASE_EFF=90
PROP_DEF_CITY_VAR_EFF=15
PROP_DEF_CITY_SPEC_PER=10
PROP_USE_CLOCKS=T
PROP_TIME_PER_PLAYER=240
PROP_TIME_PER_UNIT=4
PROP_TURN_ONE_BONUS=30
PROP_TIME_NOTIFY_CLIENT=20
PROP_TIME_SAVE_EACH_TURN=F
PROP_USE_PER_PLAYER_TIME=T
PROP_DEF_UNIT_DB=Testbed
PROP_DEF_TERR_DB=Testbed
PROP_ACCEPT_PORT=47010
PROP_UNIT_EXCLUDES=[AA][CV]
[PLAYERS]
PROP_OPPO_TYPE=3
PROP_PLAYER_NUM=3
PROP_PLAYER_0=[1][Ada][NULL][NULL][NULL][(200)(10)(20)][(90)(1)(2)][100][95][50][10][2][(FG)(NK)]
PROP_PLAYER_1=[2][NULL][NULL][NULL][NULL][(0)(128)(0)][(0)(40)(0)][110][100][40][0][1][]
PROP_PLAYER_2=[4][NULL][Oskelund.dll][AIScripts][Hunter.qai][(32)(96)(224)][(0)(0)(96)][100][100][50][5][1][(BB)]
[STYLE]
PROP_STYLE=2
PROP_FILE=Lakes.qmp
)";

// The scratch folder is new for each test, so hand.qcf does not exist yet and each line in it
// comes from the writer.
TEST_F(ConfigFileTest, HandBuiltConfigurationWritesTheExpectedText) {
  GameConfig config;
  use_installed_ai_registry(config);
  std::vector<BasicId> excludes;
  Seats seats;
  fill_hand_built(config, excludes, seats);
  const std::string path = m_dir.file("hand.qcf");
  ASSERT_TRUE(save_config(path, config, excludes, seats));
  EXPECT_EQ(testsupport::read_file(path), crlf(kHandBuiltText));
}

// Read back, every setting comes back except what the file never carries: the
// port, the passwords, the names of seats other than local humans, and the paths,
// which are rebuilt from the installation's folders.
TEST_F(ConfigFileTest, HandBuiltConfigurationReadsBack) {
  GameConfig written;
  use_installed_ai_registry(written);
  std::vector<BasicId> written_excludes;
  Seats written_seats;
  fill_hand_built(written, written_excludes, written_seats);
  const std::string path = m_dir.file("hand.qcf");
  ASSERT_TRUE(save_config(path, written, written_excludes, written_seats));

  GameConfig config;
  // The second configuration needs its own registry, or Oskelund.dll in the third seat line could
  // not be turned back into index 1.
  use_installed_ai_registry(config);
  // Planted so that the checks below prove the loader clears the description and the scenario path
  // for style 2, and does not merely leave them untouched.
  config.m_rules.m_scenario_desc = "stale";
  config.m_scenario_path = "stale";
  std::vector<BasicId> excludes = {BasicId('Z', 'Z')};  // the reader appends
  Seats seats;
  const ConfigLoadResult r = load_config(path, config, excludes, seats);
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.error, 0);

  // Compares the whole rules record at once. The description is cleared first because the file has
  // no key for it.
  RulesRecord expected_rules = written.m_rules;
  expected_rules.m_scenario_desc.clear();
  EXPECT_TRUE(config.m_rules == expected_rules);
  EXPECT_EQ(str(config.m_config_name), "Hand Built");
  const GameConfig& w = written;
  const GameConfig& c = config;
  // Pairs of the value read and the value written. The message gives the position in this list,
  // counted from 0, so "flag 3" is m_def_ally_teams.
  const std::vector<std::pair<bool, bool>> flags = {
      {c.m_def_ally_spot, w.m_def_ally_spot},       {c.m_def_ally_stack, w.m_def_ally_stack},
      {c.m_def_ally_supp, w.m_def_ally_supp},       {c.m_def_ally_teams, w.m_def_ally_teams},
      {c.m_def_ally_break, w.m_def_ally_break},     {c.m_def_ally_reveal, w.m_def_ally_reveal},
      {c.m_def_ally_explore, w.m_def_ally_explore}, {c.m_def_map_v_wrap, w.m_def_map_v_wrap},
      {c.m_def_map_h_wrap, w.m_def_map_h_wrap},     {c.m_def_map_width_rand, w.m_def_map_width_rand},
      {c.m_def_map_height_rand, w.m_def_map_height_rand}, {c.m_def_city_override, w.m_def_city_override},
      {c.m_def_num_cities_rand, w.m_def_num_cities_rand}, {c.m_def_wb_ci_rand, w.m_def_wb_ci_rand},
      {c.m_def_wb_fm_rand, w.m_def_wb_fm_rand},     {c.m_def_wb_dw_rand, w.m_def_wb_dw_rand},
      {c.m_def_wb_ch_rand, w.m_def_wb_ch_rand},     {c.m_def_wb_lw_rand, w.m_def_wb_lw_rand},
      {c.m_def_wb_pr_rand, w.m_def_wb_pr_rand},     {c.m_city_ratio, w.m_city_ratio},
  };
  for (size_t i = 0; i < flags.size(); ++i) EXPECT_EQ(flags[i].first, flags[i].second) << "flag " << i;
  // The expected side holds literals and not the fields of w, so the check does not depend on what
  // the written object contains. "number 6" in a failure is m_def_wb_ci.
  const std::vector<std::pair<int32_t, int32_t>> numbers = {
      {c.m_def_map_width, 80},           {c.m_def_map_height, 60},          {c.m_def_map_width_rand_low, 40},
      {c.m_def_map_width_rand_high, 90}, {c.m_def_map_height_rand_low, 30}, {c.m_def_map_height_rand_high, 70},
      {c.m_def_wb_ci, 11},               {c.m_def_wb_fm, 56},               {c.m_def_wb_dw, 51},
      {c.m_def_wb_ch, 52},               {c.m_def_wb_lw, 57},               {c.m_def_wb_pr, 53},
      {c.m_def_num_cities, 33},          {c.m_def_num_cities_rand_low, 20}, {c.m_def_num_cities_rand_high, 45},
      {c.m_def_city_base_eff, 90},       {c.m_def_city_var_eff, 15},        {c.m_def_city_spec_per, 10},
      {c.m_city_ratio_val, 45},
  };
  for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i].first, numbers[i].second) << "number " << i;
  EXPECT_EQ(str(c.m_def_wb_dll), "Terravane.dll");
  EXPECT_TRUE(c.m_def_up_dll.is_null());
  // The writer has no line for this setting, so a file it created leaves the flag off.
  EXPECT_FALSE(c.m_record_game);

  // PROP_ACCEPT_PORT is written but never read.
  EXPECT_EQ(c.m_accept_port, get_int_property(PROP_HOST_IP_PORT));
  // Guards the check above: if the property happened to be 47010 too, that check could not tell a
  // port that was read from one that was not.
  EXPECT_NE(c.m_accept_port, 47010);

  // Style 2: the map from the maps folder, whatever folder it was saved from.
  EXPECT_EQ(str(c.m_map_path), folder(PROP_QMP_FILE_PATH) + "\\Lakes.qmp");
  // The planted "stale" is gone, since style 2 empties the scenario path.
  EXPECT_EQ(str(c.m_scenario_path), "");
  EXPECT_TRUE(c.m_rules.m_scenario_desc.is_null());

  // Both databases come from the installation's Testbed folders.
  EXPECT_FALSE(c.m_unit_db.types.empty());
  EXPECT_FALSE(c.m_terr_db.categories.empty());
  // The folder D:\Other\DB\Unit of the saved configuration has no effect; only its last part,
  // Testbed, went through the file.
  EXPECT_EQ(str(c.m_unit_db.directory), folder(PROP_UNIT_DATABASE_FILE_PATH) + "\\Testbed");
  EXPECT_EQ(str(c.m_terr_db.directory), folder(PROP_TERR_DATABASE_FILE_PATH) + "\\Testbed");
  EXPECT_EQ(str(c.m_unit_db_name), "Testbed");

  // ZZ was in the list before loading and stays in front of the two ids from the file. A caller
  // that wants only the file's exclusions has to pass an empty list.
  EXPECT_EQ(ids(excludes), "ZZ AA CV ");
  ASSERT_EQ(seats.size(), 3u);
  // A local seat keeps its name; the mail seat's name and every password are gone.
  PlayerConfig human = *written_seats[0];
  // The seats are compared as a whole, so each field the file does not carry is cleared in the
  // expected copy first. The same is done for the two seats below.
  human.m_password.clear();
  EXPECT_TRUE(*seats[0] == human);
  EXPECT_EQ(str(seats[0]->m_name), "Ada");
  PlayerConfig mail = *written_seats[1];
  mail.m_name.clear();
  mail.m_password.clear();
  // The writer put NULL in place of "stray.qai", as this is not an AI seat.
  mail.m_ai_script_file.clear();
  EXPECT_TRUE(*seats[1] == mail);
  PlayerConfig ai = *written_seats[2];
  // "Cpu" was written as NULL. The script names stay in the expected copy because an AI seat does
  // carry them.
  ai.m_name.clear();
  EXPECT_TRUE(*seats[2] == ai);
  EXPECT_EQ(seats[2]->m_ai_index, 1);
  EXPECT_EQ(str(seats[2]->m_ai_script_file), "Hunter.qai");
}

TEST_F(ConfigFileTest, ConstructionTakesTheHostingDefaults) {
  // Both properties must be set before the GameConfig is constructed, because its constructor is
  // what reads them.
  set_string_property(PROP_HOST_GPWD, "letmein");
  set_int_property(PROP_HOST_IP_PORT, 47001);
  GameConfig config;
  // Changing the property afterwards must not reach the existing configuration, which shows that
  // it took a copy and does not look the value up later.
  set_string_property(PROP_HOST_GPWD, "changed later");
  EXPECT_EQ(config.m_rules.m_style, 1);
  EXPECT_EQ(config.m_rules.m_oppo_type, 1);
  EXPECT_EQ(str(config.m_password), "letmein");
  EXPECT_EQ(config.m_accept_port, 47001);
  EXPECT_TRUE(config.m_players.empty());
}

// ---------------------------------------------------------------------------
// Seats.

std::string seat_file(const std::string& count_line, const std::vector<std::string>& lines) {
  // Builds a file whose seats come before the [STYLE] section, so that a test can see whether
  // reading goes on past a bad seat. count_line must be empty or end with a newline; otherwise the
  // first PROP_PLAYER_ key would be glued to it.
  std::string text = "[PROPS]\nPROP_DEF_UNIT_DB=Testbed\nPROP_DEF_TERR_DB=Testbed\n[PLAYERS]\n" + count_line;
  // Lines are numbered from 0 in vector order. An empty entry still produces its key, with nothing
  // after the equals sign.
  for (size_t i = 0; i < lines.size(); ++i) text += "PROP_PLAYER_" + std::to_string(i) + "=" + lines[i] + "\n";
  return text + "[STYLE]\nPROP_STYLE=2\nPROP_FILE=Lakes.qmp\n";
}

// A valid line with all thirteen fields and one exclusion; the checks look for "Ada" and FG to
// recognise this seat.
const char* const kGoodHuman = "[1][Ada][NULL][NULL][NULL][(1)(2)(3)][(4)(5)(6)][100][100][50][0][1][(FG)]";
// Also valid. It needs the registry to be loaded, and its empty [] shows that the exclusion field
// may have no ids but must be present.
const char* const kGoodAi = "[4][NULL][Brannock.dll][NULL][NULL][(1)(2)(3)][(4)(5)(6)][100][100][50][0][1][]";

// A broken seat line ends the seat list, never silently: the seats before stay,
// the reason is reported and the rest of the file is still read.
TEST_F(ConfigFileTest, BrokenSeatLineEndsTheSeatListWithACode) {
  // One bad line with the single code it must produce; "what" names the case in failure messages.
  struct Case {
    const char* what;
    std::string line;
    ErrorCode code;
  };
  // Two kinds of failure. A line that cannot be parsed, or has a seat type out of range, gives
  // CONFIG_BAD_SEAT_LINE. A well-formed line whose DLL name is not in the registry gives
  // CONFIG_UNKNOWN_AI. The name must match exactly: a different case counts as unknown, and a
  // folder in front is not stripped off to find Brannock.dll.
  const std::vector<Case> cases = {
      {"twelve fields, no exclusion field",
       "[1][Bo][NULL][NULL][NULL][(1)(2)(3)][(4)(5)(6)][100][100][50][0][1]", CONFIG_BAD_SEAT_LINE},
      {"primary colour without blue", "[1][Bo][NULL][NULL][NULL][(1)(2)][(4)(5)(6)][100][100][50][0][1][]",
       CONFIG_BAD_SEAT_LINE},
      {"seat type out of range", "[7][Bo][NULL][NULL][NULL][(1)(2)(3)][(4)(5)(6)][100][100][50][0][1][]",
       CONFIG_BAD_SEAT_LINE},
      {"seat type no number", "[x][Bo][NULL][NULL][NULL][(1)(2)(3)][(4)(5)(6)][100][100][50][0][1][]",
       CONFIG_BAD_SEAT_LINE},
      {"exclusion of one letter", "[1][Bo][NULL][NULL][NULL][(1)(2)(3)][(4)(5)(6)][100][100][50][0][1][(A)]",
       CONFIG_BAD_SEAT_LINE},
      {"no line at all", "", CONFIG_BAD_SEAT_LINE},
      {"AI not in the registry", "[4][NULL][Nobody.dll][NULL][NULL][(1)(2)(3)][(4)(5)(6)][100][100][50][0][1][]",
       CONFIG_UNKNOWN_AI},
      {"AI name in another case", "[4][NULL][brannock.dll][NULL][NULL][(1)(2)(3)][(4)(5)(6)][100][100][50][0][1][]",
       CONFIG_UNKNOWN_AI},
      {"AI name with a folder", "[4][NULL][plugins/Brannock.dll][NULL][NULL][(1)(2)(3)][(4)(5)(6)][1][1][1][0][1][]",
       CONFIG_UNKNOWN_AI},
      {"AI name leaving its folder", "[4][NULL][..\\Brannock.dll][NULL][NULL][(1)(2)(3)][(4)(5)(6)][1][1][1][0][1][]",
       CONFIG_UNKNOWN_AI},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The bad line stands between two good ones. If the reader skipped it and went on, the AI seat
    // after it would make two seats; the expected one shows that the list ends there.
    const std::string path = write_qcf("seats.qcf", seat_file("PROP_PLAYER_NUM=3\n", {kGoodHuman, c.line, kGoodAi}));
    GameConfig config;
    use_installed_ai_registry(config);
    std::vector<BasicId> excludes;
    Seats seats;
    const ConfigLoadResult r = load_config(path, config, excludes, seats);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.error, c.code);
    // The list holds one code and r.error repeats it, so the seat after the broken one was not
    // reported either.
    EXPECT_EQ(r.errors, std::vector<ErrorCode>{c.code});
    ASSERT_EQ(seats.size(), 1u);
    EXPECT_EQ(str(seats[0]->m_name), "Ada");
    EXPECT_EQ(ids(seats[0]->m_excluded_types), "FG ");
    // Reading went on after the seats.
    EXPECT_EQ(str(config.m_map_path), folder(PROP_QMP_FILE_PATH) + "\\Lakes.qmp");
    EXPECT_FALSE(config.m_unit_db.types.empty());
  }
}

TEST_F(ConfigFileTest, SeatCountDecidesWhichLinesAreRead) {
  // The count line is varied while the same two valid seat lines stay in the file; "seats" is the
  // number that must be loaded.
  struct Case {
    const char* what;
    std::string count_line;
    size_t seats;
  };
  // Lines beyond the count (left by an older save with more seats) are ignored.
  for (const Case& c : std::vector<Case>{{"no PROP_PLAYER_NUM", "", 0},
                                         {"negative count", "PROP_PLAYER_NUM=-2\n", 0},
                                         {"fewer than the lines", "PROP_PLAYER_NUM=1\n", 1}}) {
    SCOPED_TRACE(c.what);
    const std::string path = write_qcf("count.qcf", seat_file(c.count_line, {kGoodHuman, kGoodAi}));
    GameConfig config;
    use_installed_ai_registry(config);
    std::vector<BasicId> excludes;
    Seats seats;
    const ConfigLoadResult r = load_config(path, config, excludes, seats);
    EXPECT_TRUE(r.found);
    // A missing or negative count means no seats and is not an error.
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(seats.size(), c.seats);
  }
}

// The reader takes what the writer wrote, however long: a seat line and the
// game's exclusion list far beyond the profile accessors' 1000 characters.
TEST_F(ConfigFileTest, LongExclusionListsSurviveARoundTrip) {
  GameConfig config;
  use_installed_ai_registry(config);
  std::vector<BasicId> excludes;
  // Makes 400 different ids by counting in base 26: 0 gives AA, 27 gives BB and 399 gives PJ (399
  // / 26 = 15, remainder 9). Each takes four characters in the file, as [AA] or (AA), so either
  // list is 1600 characters long. The scheme stays within the letters A to Z up to 676 ids.
  for (int i = 0; i < 400; ++i) excludes.push_back(BasicId('A' + i / 26, 'A' + i % 26));
  Seats seats;
  auto seat = std::make_unique<PlayerConfig>();
  seat->m_seat_type = SEAT_LOCAL_HUMAN;
  seat->m_name = "Ada";
  // The same ids are used for the seat and for the game, so one save tests both long values.
  seat->m_excluded_types = excludes;
  seats.push_back(std::move(seat));
  const std::string path = m_dir.file("long.qcf");
  ASSERT_TRUE(save_config(path, config, excludes, seats));

  // Reads into fresh objects, so nothing left over from the saved ones can make the comparison
  // pass.
  GameConfig read;
  use_installed_ai_registry(read);
  std::vector<BasicId> read_excludes;
  Seats read_seats;
  EXPECT_EQ(load_config(path, read, read_excludes, read_seats).error, 0);
  EXPECT_EQ(ids(read_excludes), ids(excludes));
  ASSERT_EQ(read_seats.size(), 1u);
  EXPECT_EQ(ids(read_seats[0]->m_excluded_types), ids(excludes));
}

TEST_F(ConfigFileTest, ShortGameExclusionIsReportedAndSkipped) {
  // No seats in this text, so no AI registry is needed.
  const std::string path = write_qcf("excl.qcf", "[PROPS]\nPROP_UNIT_EXCLUDES=[AA][B][CC]\n");
  GameConfig config;
  std::vector<BasicId> excludes;
  Seats seats;
  const ConfigLoadResult r = load_config(path, config, excludes, seats);
  EXPECT_EQ(r.error, CONFIG_BAD_EXCLUDES);
  // The list ends at [B]: AA, read before it, is kept, and CC after it is not taken although it is
  // well formed.
  EXPECT_EQ(ids(excludes), "AA ");
}

// ---------------------------------------------------------------------------
// Names that reach into paths.

TEST_F(ConfigFileTest, NamesThatAreNotPlainAreRefused) {
  // A database one folder up, where "..\Evil" would reach.
  m_install.write("Data/DB/Evil/UnitDB.ini", m_install.read("Data/DB/Unit/Testbed/UnitDB.ini"));
  m_install.write("Data/DB/Evil/TerrDB.ini", m_install.read("Data/DB/Terr/Testbed/TerrDB.ini"));
  // Gives the "..\secret.qmp" case a file to aim at, as the Evil folders do for the databases, so
  // that the null path comes from the refused name and not from a missing target.
  m_install.write("Data/maps_scns/secret.qmp", "x");
  struct Case {
    const char* what;
    std::string text;
    ErrorCode code;
    // Looks at the fields that this case must leave unset, since each case touches a different
    // part of the configuration.
    std::function<void(const GameConfig&)> check;
  };
  // A name is refused for a parent folder, for a separator of either kind or for a drive prefix
  // such as "C:". Each text holds only the section its case needs, so the expected code is the
  // only one reported.
  const std::vector<Case> cases = {
      {"unit database leaving its folder", "[PROPS]\nPROP_DEF_UNIT_DB=..\\Evil\n", CONFIG_BAD_DB_NAME,
       [](const GameConfig& c) {
         // Nothing may be left half done: no unit types, no directory and no stored name, even
         // though a database named Evil exists.
         EXPECT_TRUE(c.m_unit_db.types.empty());
         EXPECT_EQ(c.m_unit_db.directory, nullptr);
         EXPECT_TRUE(c.m_unit_db_name.is_null());
       }},
      {"terrain database with a folder", "[PROPS]\nPROP_DEF_TERR_DB=../Evil\n", CONFIG_BAD_DB_NAME,
       [](const GameConfig& c) {
         EXPECT_TRUE(c.m_terr_db.categories.empty());
         EXPECT_EQ(c.m_terr_db.directory, nullptr);
       }},
      {"world builder with a folder", "[PROPS]\nPROP_DEF_WB_DLL=plugins/Terravane.dll\n", CONFIG_BAD_WB_DLL,
       [](const GameConfig& c) { EXPECT_TRUE(c.m_def_wb_dll.is_null()); }},
      {"unit placer with a drive", "[PROPS]\nPROP_DEF_UP_DLL=C:Terravane.dll\n", CONFIG_BAD_UP_DLL,
       [](const GameConfig& c) { EXPECT_TRUE(c.m_def_up_dll.is_null()); }},
      {"map file leaving its folder", "[STYLE]\nPROP_STYLE=2\nPROP_FILE=..\\secret.qmp\n", CONFIG_BAD_MAP_FILE,
       [](const GameConfig& c) { EXPECT_TRUE(c.m_map_path.is_null()); }},
      {"scenario file with a folder", "[STYLE]\nPROP_STYLE=3\nPROP_FILE=sub/x.qsn\n", CONFIG_BAD_SCENARIO_FILE,
       [](const GameConfig& c) { EXPECT_TRUE(c.m_scenario_path.is_null()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = write_qcf("names.qcf", c.text);
    GameConfig config;
    // With these in place, the null checks of the two [STYLE] cases prove that a refused file name
    // also drops the path from before.
    config.m_map_path = "old";
    config.m_scenario_path = "old";
    std::vector<BasicId> excludes;
    Seats seats;
    const ConfigLoadResult r = load_config(path, config, excludes, seats);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.error, c.code);
    EXPECT_EQ(r.errors.size(), 1u);
    // Runs inside the SCOPED_TRACE above, so a failure in the lambda is reported with the name of
    // its case.
    c.check(config);
  }
}

// ---------------------------------------------------------------------------
// Styles, missing files and what saving leaves alone.

TEST_F(ConfigFileTest, StyleDecidesWhichPathIsSet) {
  // "map" and "scenario" are the paths expected after loading, with "" for one that was emptied;
  // "description_kept" says whether the scenario description survives.
  struct Case {
    const char* what;
    std::string style;
    std::string map, scenario;
    bool description_kept;
  };
  // Taken from the property store after SetUp has loaded it, so these are the folders the loader
  // itself uses.
  const std::string maps = folder(PROP_QMP_FILE_PATH), scenarios = folder(PROP_QSN_FILE_PATH);
  // Style 1 ignores PROP_FILE and empties both paths. Style 2 sets the map and empties the
  // scenario. Style 3 sets the scenario but leaves the earlier map path and the description alone,
  // which is why "old map" is expected there.
  const std::vector<Case> cases = {
      {"random map", "PROP_STYLE=1\nPROP_FILE=Left.qmp\n", "", "", false},
      {"map file", "PROP_STYLE=2\nPROP_FILE=Lakes.qmp\n", maps + "\\Lakes.qmp", "", false},
      {"scenario", "PROP_STYLE=3\nPROP_FILE=Siege.qsn\n", "old map", scenarios + "\\Siege.qsn", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = write_qcf("style.qcf", "[STYLE]\n" + c.style);
    GameConfig config;
    // Both paths and the description start with a value, so that kept, emptied and replaced can be
    // told apart in each case.
    config.m_map_path = "old map";
    config.m_scenario_path = "old scenario";
    config.m_rules.m_scenario_desc = "Description";
    std::vector<BasicId> excludes;
    Seats seats;
    EXPECT_EQ(load_config(path, config, excludes, seats).error, 0);
    EXPECT_EQ(str(config.m_map_path), c.map);
    EXPECT_EQ(str(config.m_scenario_path), c.scenario);
    EXPECT_EQ(!config.m_rules.m_scenario_desc.is_null(), c.description_kept);
  }
}

TEST_F(ConfigFileTest, MissingFileIsNotFoundAndChangesNothing) {
  GameConfig config;
  config.m_config_name = "Mine";
  std::vector<BasicId> excludes;
  Seats seats;
  // Nothing is created at this path. The result has found set to false and also carries an error
  // code, so callers may test either.
  const ConfigLoadResult r = load_config(m_dir.file("absent.qcf"), config, excludes, seats);
  EXPECT_FALSE(r.found);
  EXPECT_EQ(r.error, CONFIG_FILE_NOT_FOUND);
  EXPECT_EQ(str(config.m_config_name), "Mine");
  EXPECT_TRUE(seats.empty());
  // A folder is no configuration file either.
  EXPECT_FALSE(load_config(m_dir.path(), config, excludes, seats).found);
}

TEST_F(ConfigFileTest, SavingOverAnOlderFileKeepsWhatItDoesNotWrite) {
  // An older file with what the save below must leave alone: a key the program does not know,
  // PROP_RECORD_GAME, more seats than the new configuration has, and a PROP_FILE.
  std::string old = "[PROPS]\nMY_NOTE=keep me\nPROP_RECORD_GAME=T\n[PLAYERS]\nPROP_PLAYER_NUM=3\n";
  for (int i = 0; i < 3; ++i) old += "PROP_PLAYER_" + std::to_string(i) + "=" + kGoodAi + "\n";
  old += "[STYLE]\nPROP_STYLE=2\nPROP_FILE=Old.qmp\n";
  const std::string path = write_qcf("old.qcf", old);
  // Left at its defaults, which include style 1.
  GameConfig config;
  use_installed_ai_registry(config);
  Seats seats;
  auto seat = std::make_unique<PlayerConfig>();
  seat->m_seat_type = SEAT_LOCAL_HUMAN;
  seat->m_name = "Ada";
  seats.push_back(std::move(seat));
  ASSERT_TRUE(save_config(path, config, {}, seats));  // style 1 writes no PROP_FILE

  const std::string text = testsupport::read_file(path);
  // The old third seat line survives, because saving one seat replaces PROP_PLAYER_0 and does not
  // remove the higher numbers.
  for (const char* kept :
       {"MY_NOTE=keep me\r\n", "PROP_RECORD_GAME=T\r\n", "PROP_PLAYER_2=[4]", "PROP_FILE=Old.qmp\r\n"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
  // The new count is what makes the leftover seat lines harmless: the reader stops after
  // PROP_PLAYER_0.
  EXPECT_NE(text.find("PROP_PLAYER_NUM=1\r\n"), std::string::npos);

  GameConfig read;
  use_installed_ai_registry(read);
  std::vector<BasicId> excludes;
  Seats read_seats;
  EXPECT_EQ(load_config(path, read, excludes, read_seats).error, 0);
  ASSERT_EQ(read_seats.size(), 1u);
  EXPECT_EQ(str(read_seats[0]->m_name), "Ada");
  EXPECT_TRUE(read.m_record_game);  // read, never written
  // Old.qmp is still in the file, but the saved style is 1, for which the reader ignores
  // PROP_FILE.
  EXPECT_EQ(str(read.m_map_path), "");
}

TEST_F(ConfigFileTest, SaveCreatesAMissingFileButNotAMissingFolder) {
  GameConfig config;
  const std::string path = m_dir.file("new.qcf");
  EXPECT_TRUE(save_config(path, config, {}, {}));
  const std::string text = testsupport::read_file(path);
  // rfind with position 0 can only match at the very start, so this checks how the text begins.
  // The unnamed configuration is written as NULL and [PROPS] follows at once.
  EXPECT_EQ(text.rfind("[CONFIG]\r\nPROP_CONFIG_NAME=NULL\r\n[PROPS]\r\n", 0), 0u);
  // An id that was never set is written as NULL too, and so is the name of a database that was not
  // loaded.
  EXPECT_NE(text.find("PROP_DEF_REGI_VC_ID=NULL\r\n"), std::string::npos);
  EXPECT_NE(text.find("PROP_DEF_UNIT_DB=NULL\r\n"), std::string::npos);
  EXPECT_EQ(text.find("PROP_RECORD_GAME"), std::string::npos);
  // A default configuration has style 1, which writes no file name.
  EXPECT_EQ(text.find("PROP_FILE"), std::string::npos);

  // The missing folder is not created, and the caller learns of the failure from the return value.
  EXPECT_FALSE(save_config(m_dir.file("no such folder/new.qcf"), config, {}, {}));
}

}  // namespace
