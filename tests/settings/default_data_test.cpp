// The default installation data in the repository's Data/: staged into a temporary
// installation, it must load with the real settings loader and database readers,
// and every file that a setting or a database names must be there.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/profile.h"
#include "settings/ai_registry.h"
#include "settings/config_values.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "settings/util.h"
#include "tests/support/temp_install.h"

namespace fs = std::filesystem;

namespace {

std::string prop(PropertyId id) {
  const char* s = get_string_property(id);
  return s ? s : "";
}

// A reader buffer that frees itself, also when an assertion leaves early.
struct OwnedBuffer : TextBuffer {
  ~OwnedBuffer() { delete[] data; }
};

bool is_file(const std::string& path) { return plat::path_exists(path) && !plat::is_directory(path); }

// One staged installation for the whole suite: copying the pictures once is enough.
class DefaultData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_install = new testsupport::TempInstall(false);
    fs::copy(QUORVALE_SOURCE_DIR "/Data", s_install->data(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  static void TearDownTestSuite() {
    delete s_install;
    s_install = nullptr;
  }
  void SetUp() override {
    reset_property_store();
    ASSERT_EQ(load_properties(), PROPERTIES_LOADED);
  }
  void TearDown() override { reset_property_store(); }

  static std::string data() { return s_install->data(); }

  // The database the map editor opens first, as the game controller loads one:
  // its folder below the database folder, the file, then its own picture folder.
  static std::string unit_db_folder() { return prop(PROP_UNIT_DATABASE_FILE_PATH) + "\\" + prop(PROP_EDIT_DEFAULT_UDB_NAME); }
  static std::string terr_db_folder() { return prop(PROP_TERR_DATABASE_FILE_PATH) + "\\" + prop(PROP_EDIT_DEFAULT_TDB_NAME); }

  static void load_units(UnitDB& db) {
    ASSERT_EQ(load_unit_db(plat::resolve_path(unit_db_folder() + "\\UnitDB.ini").c_str(), db), UnitDbLoad::complete);
    UnitType::set_string(db.directory, (prop(PROP_UNIT_DATABASE_FILE_PATH) + "\\" + db.icon_name).c_str());
  }
  static void load_terrain(TerrDB& db) {
    ASSERT_EQ(load_terr_db(plat::resolve_path(terr_db_folder() + "\\TerrDB.ini").c_str(), db), TerrDbLoad::complete);
    UnitType::set_string(db.directory, plat::resolve_path(prop(PROP_TERR_DATABASE_FILE_PATH) + "\\" + db.icon_name).c_str());
  }

  static testsupport::TempInstall* s_install;
};

testsupport::TempInstall* DefaultData::s_install = nullptr;

TEST_F(DefaultData, SettingsFileHoldsEveryTableKey) {
  const std::string ini = data() + "/Properties.ini";
  // Colour settings stand under three channel keys.
  const std::set<PropertyId> colours = {38, 70, 71, 306, 307, 308, 309, 310, 311, 342};
  for (PropertyId id = 1; id <= 345; ++id) {
    const PropertyDef* def = find_property_def(id);
    if (!def) continue;
    std::vector<std::string> keys;
    if (colours.count(id)) {
      for (const char* channel : {"_RED", "_GREEN", "_BLUE"}) keys.push_back(std::string(def->key) + channel);
    } else {
      keys.push_back(def->key);
    }
    for (const std::string& key : keys)
      EXPECT_NE(plat::get_profile_string(def->section, key.c_str(), "<absent>", ini), "<absent>")
          << def->section << " " << key;
  }
}

TEST_F(DefaultData, EveryImageAndFileSettingNamesAnExistingFile) {
  std::vector<PropertyId> files = {PROP_SPLASH_SCREEN_FILE, PROP_TREE_BMP_FILE, PROP_ACTIVE_CURSOR_BMP,
                                   PROP_SURVEY_CURSOR_BMP, PROP_INFOTAB_BMP, PROP_EDITTAB_BMP,
                                   PROP_HORZ_IND_BMP, PROP_VERT_IND_BMP, PROP_INFO_NO_PROD_BMP,
                                   PROP_INFO_NO_CONST_BMP};
  for (PropertyId id = 52; id <= 69; ++id) files.push_back(id);     // weather, map marks, strips
  for (PropertyId id = 102; id <= 171; ++id) files.push_back(id);   // side bar, announcements, keys
  for (PropertyId id = 231; id <= 233; ++id) files.push_back(id);   // sound buttons
  for (PropertyId id = 313; id <= 316; ++id) files.push_back(id);   // bases
  for (PropertyId id : files) EXPECT_TRUE(is_file(prop(id))) << "property " << id << ": " << prop(id);

  // The new terrain database of the editor starts in this folder with these two strips.
  EXPECT_TRUE(plat::is_directory(prop(PROP_START_TDB_PATH)));
  EXPECT_TRUE(is_file(prop(PROP_START_TDB_PATH) + "\\" + prop(PROP_DEF_EDGE_FILE)));
  EXPECT_TRUE(is_file(prop(PROP_START_TDB_PATH) + "\\" + prop(PROP_DEF_UNKNOWN_FILE)));
}

TEST_F(DefaultData, EveryFolderExists) {
  for (PropertyId id : {PROP_CONFIGURATION_FILE_PATH, PROP_QSG_FILE_PATH, PROP_QAI_FILE_PATH, PROP_QTU_FILE_PATH,
                        PROP_QMD_FILE_PATH, PROP_PLAYER_FILE_PATH, PROP_QOS_FILE_PATH, PROP_QSN_FILE_PATH,
                        PROP_QMP_FILE_PATH, PROP_AI_DATABASE_FILE_PATH, PROP_UNIT_DATABASE_FILE_PATH,
                        PROP_TERR_DATABASE_FILE_PATH})
    EXPECT_TRUE(plat::is_directory(prop(id))) << "property " << id << ": " << prop(id);
  for (const char* sub : {"AutoSaveByTurn", "AutoSaveNormal"})
    EXPECT_TRUE(plat::is_directory(prop(PROP_QSG_FILE_PATH) + "\\" + sub)) << sub;
}

TEST_F(DefaultData, UnitDatabaseLoadsWithEveryIconAndEveryReference) {
  UnitDB db;
  load_units(db);
  std::vector<std::string> missing;
  db.collect_icon_files(missing);
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first " << (missing.empty() ? "" : missing[0]);
  for (const UnitType* t : db.types) EXPECT_TRUE(db.icon_sets.count(t->icon_set)) << t->long_name;

  // Every list entry names a type of the database: preparing it for a game drops nothing.
  auto entries = [&db]() {
    size_t n = 0;
    for (const UnitType* t : db.types)
      n += t->production.size() + t->construction.size() + t->can_carry.size() + t->move_attacks.size() +
           t->range_attacks.size() + t->scan_ranges.size() + t->can_morph + t->can_dive + t->can_rise;
    return n;
  };
  const size_t before = entries();
  db.prepare_for_game();
  EXPECT_EQ(entries(), before);
  for (const UnitType* t : db.types)
    for (const TypeValue& r : t->repair) EXPECT_NE(db.find_type(r.type), nullptr) << t->long_name;
}

TEST_F(DefaultData, UnitDatabaseHasTheTypesTheGameAndTheComputerPlayerUse) {
  UnitDB db;
  load_units(db);
  for (const char* id : {"CI", "IN", "TR", "FI", "BO", "AR", "LA", "BB", "CR", "DD", "PB", "HA", "AT", "AA", "FG"})
    EXPECT_NE(db.find_type(BasicId(id)), nullptr) << id;

  std::vector<UnitType*> cities;
  db.list_city_types(cities);
  ASSERT_FALSE(cities.empty());
  for (const UnitType* city : cities) {
    EXPECT_TRUE(city->is_producer && !city->production.empty()) << city->long_name;
    // Regicide loads the general into the capital, whatever its city type.
    EXPECT_TRUE(db.can_carry(city->basic_id, BasicId("GN"))) << city->long_name;
    EXPECT_EQ(city->portage_capacity, INT_MAX);
  }

  auto any = [&db](auto pred) {
    for (const UnitType* t : db.types)
      if (pred(*t)) return true;
    return false;
  };
  struct Role {
    const char* what;
    bool present;
  };
  const Role roles[] = {
      {"road builder", any([](const UnitType& t) { return t.builds_roads && !t.road_times.empty(); })},
      {"mine layer", any([](const UnitType& t) { return t.builds_mines && t.mine_build_time > 0; })},
      {"exploiter", any([](const UnitType& t) { return t.can_exploit && t.exploit_value > 0; })},
      {"defensive fire", any([](const UnitType& t) { return t.defensive_fire && t.fire_range > 0 && !t.range_attacks.empty(); })},
      {"range fire", any([](const UnitType& t) { return !t.defensive_fire && t.fire_range > 1; })},
      {"satellite", any([](const UnitType& t) { return t.is_orbital() && t.can_launch && !t.can_reenter; })},
      {"re-entering rocket", any([](const UnitType& t) { return t.can_reenter && t.consumed_on_attack && !t.is_nuke; })},
      {"nuclear weapon", any([](const UnitType& t) { return t.is_nuke && t.can_detonate && t.can_reenter; })},
      {"air unit that lands", any([](const UnitType& t) { return t.is_air() && t.can_land && !t.land_terrain.empty(); })},
  };
  for (const Role& r : roles) EXPECT_TRUE(r.present) << r.what;

  // What goes into orbit is made where it can be launched: the host's type launches it.
  for (const UnitType* orbital : db.types) {
    if (!orbital->is_orbital()) continue;
    bool made = false, launched = false;
    for (const UnitType* maker : db.types)
      for (const TypeValuePair& p : maker->production)
        if (p.type == orbital->basic_id) {
          made = true;
          launched = launched || (maker->can_launch && db.can_carry(maker->basic_id, orbital->basic_id));
        }
    EXPECT_TRUE(!made || launched) << orbital->long_name;
  }

  // The carrier takes the fighters aboard and refuels them; the transport takes infantry.
  EXPECT_TRUE(db.can_carry(BasicId("CV"), BasicId("FI")));
  EXPECT_TRUE(db.carry_refuels(BasicId("CV"), BasicId("FI")));
  EXPECT_TRUE(db.can_carry(BasicId("TR"), BasicId("IN")));
  EXPECT_TRUE(db.can_carry(BasicId("AT"), BasicId("IN")));

  // The submarine dives into a sub-level type that rises back into it.
  const UnitType* sub = db.find_type(BasicId("SB"));
  ASSERT_NE(sub, nullptr);
  ASSERT_TRUE(sub->can_dive && sub->dive_changes_type);
  const UnitType* dived = db.find_type(sub->dive_type);
  ASSERT_NE(dived, nullptr);
  EXPECT_TRUE(dived->is_sub_level());
  EXPECT_TRUE(dived->can_rise && dived->rise_changes_type && dived->rise_type == sub->basic_id);

  // Infantry takes cities; nothing can attack what it cannot see coming.
  EXPECT_EQ(db.find_move_attack(BasicId("IN"), BasicId("CI")).attack_type, 's');
  EXPECT_NE(db.find_move_attack(BasicId("IN"), BasicId("FG")).attack_type, ATT_CANT);
}

TEST_F(DefaultData, UnitsCanMoveWhereTheirClassLives) {
  UnitDB db;
  load_units(db);
  for (const UnitType* t : db.types) {
    if (t->is_city_type) continue;
    EXPECT_GT(t->speed, 0) << t->long_name;
    EXPECT_GT(t->max_strength, 0) << t->long_name;
    EXPECT_FALSE(t->can_enter('E')) << t->long_name;
    if (t->is_sea_only() || t->is_sub_level()) {
      EXPECT_TRUE(t->can_enter('S')) << t->long_name;
      EXPECT_FALSE(t->can_enter('C')) << t->long_name;
    } else if (t->is_land_only()) {
      EXPECT_TRUE(t->can_enter('C')) << t->long_name;
      EXPECT_FALSE(t->can_enter('S')) << t->long_name;
    } else {
      EXPECT_TRUE(t->can_enter('C') && t->can_enter('S')) << t->long_name;
    }
    if (t->is_air()) {
      EXPECT_GT(t->range, 0) << t->long_name;
    }
  }
  // Every produced type is buyable and has production times.
  for (const UnitType* t : db.types)
    for (const TypeValuePair& p : t->production) {
      EXPECT_GT(p.value, 0);
      EXPECT_GT(p.value2, 0);
      EXPECT_GT(db.find_type(p.type)->buy_points, 0);
    }
}

// A step that costs more than the type's speed can never be taken, whatever the
// unit's moves left, so every passable square must cost at most the speed.
TEST_F(DefaultData, EveryPassableStepFitsInOneTurn) {
  UnitDB units;
  load_units(units);
  TerrDB terrain;
  load_terrain(terrain);
  ASSERT_FALSE(terrain.categories.empty());
  for (const UnitType* t : units.types) {
    if (t->is_city_type) continue;
    int32_t cheapest_land = INT_MAX;
    for (const TerrainCategory* c : terrain.categories) {
      const int32_t cost = t->move_cost(*c);
      if (cost == INT_MAX) continue;
      EXPECT_LE(cost, t->speed) << t->long_name << " on " << c->name;
      if (c->category_type == TCT_LAND) cheapest_land = std::min(cheapest_land, cost);
    }
    if (t->uses_roads && t->is_ground_level()) {
      EXPECT_LE(units.road, t->speed) << t->long_name;
      // The banner crawls one square a turn everywhere; for the rest a road pays.
      if (t->basic_id != BasicId("FG")) {
        EXPECT_LT(units.road, cheapest_land) << t->long_name;
      }
    }
  }
}

// Regicide is lost when no unit of the regicide type is left: a type that cities
// can build would make it unlosable.
TEST_F(DefaultData, NoCityBuildsTheRegicideType) {
  const std::string qcf =
      plat::resolve_path(prop(PROP_CONFIGURATION_FILE_PATH) + "\\" + prop(PROP_DEFAULT_CONFIG_FILE_NAME));
  char* regicide = nullptr;
  read_profile_string("PROPS", "PROP_DEF_REGI_VC_ID", qcf.c_str(), regicide);
  ASSERT_NE(regicide, nullptr);
  const BasicId king(regicide);
  delete[] regicide;
  UnitDB units;
  load_units(units);
  ASSERT_NE(units.find_type(king), nullptr);
  for (const UnitType* t : units.types) {
    for (const TypeValuePair& p : t->production) EXPECT_NE(p.type, king) << t->long_name;
    for (const TypeValue& c : t->construction) EXPECT_NE(c.type, king) << t->long_name;
  }
}

// What the combat rules read in the sign they add it: the landed factor and the
// terrain bonus are added to the attacker's chance, and a carrier has room for
// each type it lists.
TEST_F(DefaultData, CombatFactorsAndCarryListsMeanWhatTheySay) {
  UnitDB units;
  load_units(units);
  for (const UnitType* t : units.types) {
    if (t->can_land) {
      EXPECT_GT(t->land_combat_factor, 0) << t->long_name << ": parked aircraft are easier to hit";
    }
    for (const TransportEntry& e : t->can_carry) {
      const UnitType* cargo = units.find_type(e.type);
      ASSERT_NE(cargo, nullptr) << t->long_name;
      EXPECT_LE(cargo->portage_value, t->portage_capacity) << t->long_name << " carrying " << cargo->long_name;
    }
  }
  // Cover on rough ground shields the defender.
  const UnitAttack attack = units.find_move_attack(BasicId("IN"), BasicId("IN"));
  bool mountains = false;
  for (const TerrainValue& b : attack.terrain_bonus)
    if (b.terrain == 'M') {
      mountains = true;
      EXPECT_LT(b.value, 0);
    }
  EXPECT_TRUE(mountains);
}

// The chance that an attacker wins one whole fight: rounds go on until either
// side's hits are gone, the attacker scoring with `chance` percent per round.
double fight_won(int32_t attacker_hits, int32_t attacker_damage, int32_t defender_hits, int32_t defender_damage,
                 int32_t chance) {
  const double p = chance / 100.0;
  // won[a][d]: the attacker, with a hits left, wins against d hits left.
  std::vector<std::vector<double>> won(attacker_hits + 1, std::vector<double>(defender_hits + 1, 0.0));
  for (int32_t a = 1; a <= attacker_hits; ++a) {
    won[a][0] = 1.0;
    for (int32_t d = 1; d <= defender_hits; ++d)
      won[a][d] = p * won[a][std::max(0, d - attacker_damage)] + (1 - p) * won[std::max(0, a - defender_damage)][d];
  }
  return won[attacker_hits][defender_hits];
}

// A city meets every attack with its full hits, which a siege never lowers, so
// one fight's odds decide whether cities fall at all: a company must have a
// fair chance at an empty city and armour at the garrison of a held one.
TEST_F(DefaultData, CitiesFallToTheUnitsMeantToTakeThem) {
  UnitDB units;
  load_units(units);
  const std::string qcf =
      plat::resolve_path(prop(PROP_CONFIGURATION_FILE_PATH) + "\\" + prop(PROP_DEFAULT_CONFIG_FILE_NAME));
  OwnedBuffer field;
  const std::string seat = plat::get_profile_string("PLAYERS", "PROP_PLAYER_0", "", qcf);
  ASSERT_TRUE(get_bracket_field(10, field, seat.c_str())) << seat;
  const int32_t neutral_handicap = std::atoi(field.data);
  ASSERT_GT(neutral_handicap, 0);

  struct Case {
    const char* attacker;
    const char* garrison;  // nullptr: an empty city
    bool neutral;
    double at_least;
  };
  const Case cases[] = {
      {"IN", nullptr, true, 0.25},
      {"IN", nullptr, false, 0.04},
      {"AR", "IN", false, 0.04},
      {"AR", "IN", true, 0.25},
  };
  for (const char* city_id : {"CI", "SP"}) {
    const UnitType* city = units.find_type(BasicId(city_id));
    ASSERT_NE(city, nullptr);
    EXPECT_TRUE(city->ignore_terrain_on_defense) << city_id;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.attacker) + " against " + city_id + (c.garrison ? " held by " : " empty") +
                   (c.garrison ? c.garrison : "") + (c.neutral ? ", neutral" : ", a player's"));
      const UnitType* attacker = units.find_type(BasicId(c.attacker));
      ASSERT_NE(attacker, nullptr);
      const UnitAttack entry = attacker->find_move_attack(city->basic_id);
      ASSERT_NE(entry.attack_type, ATT_CANT);
      // Equal handicaps and readiness; the neutral handicap weakens a neutral defender.
      int64_t probability = entry.probability;
      if (c.garrison) probability -= city->siege_defender_value(BasicId(c.garrison));
      const int64_t t = std::clamp<int64_t>(probability, 1, 99);
      int64_t a = t;
      int64_t b = 100 - t;
      if (c.neutral) b = b * neutral_handicap / 100;
      if (c.garrison && city->dig_in_siege_bonus) a = a / 2 + 1;
      const auto chance = static_cast<int32_t>(std::clamp<int64_t>(a * 100 / (a + b), 1, 99));
      EXPECT_GE(fight_won(attacker->max_strength, attacker->damage, city->max_strength, city->damage, chance),
                c.at_least)
          << "chance per round " << chance;
    }
  }
}

// The game configuration names a database by its folder; the name the database
// carries is what a saved configuration writes back.
TEST_F(DefaultData, DatabaseNamesAreTheirFolderNames) {
  UnitDB units;
  load_units(units);
  TerrDB terrain;
  load_terrain(terrain);
  EXPECT_STREQ(units.db_name, prop(PROP_EDIT_DEFAULT_UDB_NAME).c_str());
  EXPECT_STREQ(units.icon_name, units.db_name);
  EXPECT_STREQ(terrain.db_name, prop(PROP_EDIT_DEFAULT_TDB_NAME).c_str());
  EXPECT_STREQ(terrain.icon_name, terrain.db_name);
  const std::string qcf =
      plat::resolve_path(prop(PROP_CONFIGURATION_FILE_PATH) + "\\" + prop(PROP_DEFAULT_CONFIG_FILE_NAME));
  EXPECT_EQ(plat::get_profile_string("PROPS", "PROP_DEF_UNIT_DB", "", qcf), units.db_name);
  EXPECT_EQ(plat::get_profile_string("PROPS", "PROP_DEF_TERR_DB", "", qcf), terrain.db_name);
}

TEST_F(DefaultData, TerrainDatabaseHasTheBuilderLettersAndTheirPictures) {
  TerrDB db;
  load_terrain(db);
  std::vector<std::string> missing;
  db.collect_image_files(missing);
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first " << (missing.empty() ? "" : missing[0]);

  struct Expect {
    uint16_t id;
    int32_t type;
  };
  // The world builder draws with these letters; 'E' frames maps that do not wrap.
  const Expect expected[] = {{'C', TCT_LAND}, {'D', TCT_LAND}, {'P', TCT_RIVER}, {'N', TCT_LAND},
                             {'h', TCT_LAND}, {'M', TCT_LAND}, {'K', TCT_LAND}, {'r', TCT_RIVER},
                             {'f', TCT_LAND}, {'S', TCT_WATER}, {'s', TCT_SHALLOW}, {'E', TCT_EDGE},
                             {CAT_BLANK, TCT_OTHER}};
  for (const Expect& e : expected) {
    const TerrainCategory* c = db.find_category(e.id);
    ASSERT_NE(c, nullptr) << e.id;
    EXPECT_EQ(c->category_type, e.type) << e.id;
  }
  // The variant rule writes up to these offsets; each number it writes must map back.
  for (const TerrainCategory* c : db.categories) {
    const int need = c->category_type == TCT_EDGE ? 30 : c->category_type == TCT_OTHER ? 1 : 32;
    EXPECT_GE(c->icon_count, need) << c->name;
    for (int32_t n = c->icon_base; n < c->icon_base + c->icon_count; ++n)
      EXPECT_EQ(db.category_of_terrain(static_cast<uint16_t>(n)), c) << c->name << " " << n;
  }
}

TEST_F(DefaultData, AiRegistryListsBothComputerPlayers) {
  AIRegistry registry;
  ASSERT_EQ(read_ai_registry((prop(PROP_AI_DATABASE_FILE_PATH) + "/AI.ini").c_str(), registry), 0);
  ASSERT_EQ(registry.entries.size(), 2u);
  EXPECT_STREQ(registry.entries[0]->ai_name, "Brannock");
  EXPECT_STREQ(registry.entries[0]->dll_name, "Brannock.dll");
  EXPECT_FALSE(registry.entries[0]->needs_file);
  EXPECT_STREQ(registry.entries[1]->ai_name, "Oskelund");
  EXPECT_STREQ(registry.entries[1]->dll_name, "Oskelund.dll");
  EXPECT_TRUE(registry.entries[1]->needs_file);
}

TEST_F(DefaultData, DefaultConfigurationNamesInstalledDatabasesAndPlayers) {
  const std::string qcf =
      plat::resolve_path(prop(PROP_CONFIGURATION_FILE_PATH) + "\\" + prop(PROP_DEFAULT_CONFIG_FILE_NAME));
  ASSERT_TRUE(is_file(qcf)) << qcf;
  char* unit_db = nullptr;
  char* terr_db = nullptr;
  read_profile_string("PROPS", "PROP_DEF_UNIT_DB", qcf.c_str(), unit_db);
  read_profile_string("PROPS", "PROP_DEF_TERR_DB", qcf.c_str(), terr_db);
  ASSERT_TRUE(unit_db && terr_db);
  EXPECT_TRUE(is_file(prop(PROP_UNIT_DATABASE_FILE_PATH) + "\\" + unit_db + "\\UnitDB.ini")) << unit_db;
  EXPECT_TRUE(is_file(prop(PROP_TERR_DATABASE_FILE_PATH) + "\\" + terr_db + "\\TerrDB.ini")) << terr_db;
  delete[] unit_db;
  delete[] terr_db;

  AIRegistry registry;
  ASSERT_EQ(read_ai_registry((prop(PROP_AI_DATABASE_FILE_PATH) + "/AI.ini").c_str(), registry), 0);
  int32_t seats = 0, cities = 0, width = 0, height = 0, style = 0;
  read_profile_int("PLAYERS", "PROP_PLAYER_NUM", qcf.c_str(), seats);
  read_profile_int("PROPS", "PROP_DEF_NUM_CITIES", qcf.c_str(), cities);
  read_profile_int("PROPS", "PROP_DEF_MAP_WIDTH", qcf.c_str(), width);
  read_profile_int("PROPS", "PROP_DEF_MAP_HEIGHT", qcf.c_str(), height);
  read_profile_int("STYLE", "PROP_STYLE", qcf.c_str(), style);
  EXPECT_EQ(style, 1);  // a random map
  EXPECT_GE(width, 10);
  EXPECT_GE(height, 10);
  ASSERT_GE(seats, 2);
  bool human = false, computer = false;
  int32_t starting_cities = 0;
  OwnedBuffer field;
  for (int i = 0; i < seats; ++i) {
    const std::string line =
        plat::get_profile_string("PLAYERS", ("PROP_PLAYER_" + std::to_string(i)).c_str(), "", qcf);
    // Thirteen bracketed fields; the last holds the excluded types.
    ASSERT_TRUE(get_bracket_field(13, field, line.c_str())) << line;
    ASSERT_TRUE(get_bracket_field(1, field, line.c_str()));
    const int seat_type = std::atoi(field.data);
    human = human || seat_type == 1;
    if (seat_type == 4) {
      ASSERT_TRUE(get_bracket_field(3, field, line.c_str()));
      bool known = false;
      for (const AIRegistryEntry* e : registry.entries) known = known || std::string(e->dll_name) == field.data;
      EXPECT_TRUE(known) << field.data;
      computer = true;
    }
    ASSERT_TRUE(get_bracket_field(12, field, line.c_str()));
    starting_cities += std::atoi(field.data);
  }
  EXPECT_TRUE(human && computer);
  EXPECT_GE(cities, starting_cities);
}

TEST_F(DefaultData, AiScriptsNameOnlyTypesOfTheDatabase) {
  UnitDB db;
  load_units(db);
  for (const char* script : {"Brannock.qai", "Default.qai"}) {
    const std::string path = prop(PROP_QAI_FILE_PATH) + "/" + script;
    std::FILE* file = plat::open_file(path, "rb");
    ASSERT_NE(file, nullptr) << path;
    OwnedBuffer line, field, sub;
    int type_fields = 0;
    while (read_text_line(file, line)) {
      if (line.data[0] != '[' || !get_bracket_field(1, field, line.data)) continue;
      const std::string keyword = field.data;
      // Lines whose fields from 2 on are unit types, plain or as the first sub-field.
      const bool plain = keyword.rfind("BRN_UT_", 0) == 0 || keyword == "BRN_SPARE_TYPES" ||
                         keyword == "BRN_NEXT_CAP_PROD" || keyword == "BRN_NEXT_IMP_PROD" ||
                         keyword == "BRN_BUYPOINT_TYPES";
      const bool paired = keyword == "BRN_EVADE_DIST" || keyword == "BRN_NEEDS_REPAIR" || keyword == "BRN_PRESERVE_PROD";
      const int roe_types = keyword == "BRN_ROE_PRI" ? 2 : keyword == "BRN_ROE_DEF" || keyword == "BRN_ROE" ? 1 : 0;
      for (int n = 2; get_bracket_field(n, field, line.data); ++n) {
        std::string type;
        if (plain) type = field.data;
        else if (paired && get_paren_field(1, sub, field.data)) type = sub.data;
        else if (n - 1 <= roe_types) type = field.data;
        else continue;
        ++type_fields;
        EXPECT_EQ(type.size(), 2u) << script << ": " << line.data;
        EXPECT_NE(db.find_type(BasicId(type.c_str())), nullptr) << script << ": " << type;
      }
    }
    std::fclose(file);
    EXPECT_GT(type_fields, 100) << script;
  }
}

}  // namespace
