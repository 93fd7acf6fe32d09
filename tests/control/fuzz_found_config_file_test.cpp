// Configuration files that the reader took but the game could not save and
// read back as they were, and files whose reading cost grew with the square of
// their size.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/config_file.h"
#include "settings/ai_registry.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "tests/control/support/type_id_text.h"
#include "tests/support/temp_install.h"

namespace {

using Seats = std::vector<std::unique_ptr<PlayerConfig>>;

struct Loaded {
  GameConfig config;
  std::vector<BasicId> excludes;
  Seats seats;
  ConfigLoadResult result;
};

class ConfigFileFoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_property_store();
    ASSERT_EQ(load_properties(), PROPERTIES_LOADED);
  }
  void TearDown() override { reset_property_store(); }

  std::string write(const std::string& name, const std::string& text) const {
    const std::string path = m_dir.file(name);
    testsupport::write_file(path, text);
    return path;
  }

  static std::unique_ptr<Loaded> load(const std::string& path) {
    auto l = std::make_unique<Loaded>();
    auto* entry = new AIRegistryEntry;
    entry->dll_name = dup_string("Brannock.dll");
    l->config.m_ai_registry.entries.push_back(entry);
    l->result = load_config(path, l->config, l->excludes, l->seats);
    return l;
  }

  // Saved into a fresh file and read again.
  std::unique_ptr<Loaded> save_and_load(const Loaded& l, const std::string& name) const {
    const std::string path = m_dir.file(name);
    EXPECT_TRUE(save_config(path, l.config, l.excludes, l.seats));
    return load(path);
  }

  testsupport::TempInstall m_install;
  testsupport::TempDir m_dir;
};

using controltest::ids;

std::string str(const OwnedString& s) { return s.is_null() ? "<null>" : s.get(); }

const char* const kSeatStart = "[1][Ada][NULL][NULL][NULL][(1)(2)(3)][(4)(5)(6)][100][100][50][0][1]";

// The lists were read field by field, each field found by walking the text from
// its start again: a list of a quarter megabyte took minutes. Read in one walk,
// it loads with every id in place.
TEST_F(ConfigFileFoundTest, QuarterMegabyteListsLoadWhole) {
  std::string game_list, seat_list;
  std::vector<BasicId> expected;
  for (int i = 0; i < 65536; ++i) {
    const char a = static_cast<char>('A' + i % 26), b = static_cast<char>('A' + (i / 26) % 26);
    game_list += std::string("[") + a + b + "]";
    seat_list += std::string("(") + a + b + ")";
    expected.push_back(BasicId(static_cast<unsigned char>(a), static_cast<unsigned char>(b)));
  }
  ASSERT_EQ(game_list.size(), 256u * 1024u);
  const std::string path = write("long.qcf", "[PROPS]\r\nPROP_UNIT_EXCLUDES=" + game_list +
                                                 "\r\n[PLAYERS]\r\nPROP_PLAYER_NUM=1\r\nPROP_PLAYER_0=" + kSeatStart +
                                                 "[" + seat_list + "]\r\n");
  const auto l = load(path);
  EXPECT_EQ(l->result.error, 0);
  ASSERT_EQ(l->excludes.size(), expected.size());
  EXPECT_TRUE(l->excludes == expected);
  ASSERT_EQ(l->seats.size(), 1u);
  EXPECT_TRUE(l->seats[0]->m_excluded_types == expected);
}

// Every key was looked up by parsing the whole file again, so a file of many
// seat lines cost its size times the number of lines.
TEST_F(ConfigFileFoundTest, FileOfManySeatLinesLoadsEverySeat) {
  const int count = 4000;
  std::string text = "[PLAYERS]\r\nPROP_PLAYER_NUM=" + std::to_string(count) + "\r\n";
  for (int i = 0; i < count; ++i) text += "PROP_PLAYER_" + std::to_string(i) + "=" + kSeatStart + "[(AB)]\r\n";
  const auto l = load(write("many.qcf", text));
  EXPECT_EQ(l->result.error, 0);
  ASSERT_EQ(l->seats.size(), static_cast<size_t>(count));
  EXPECT_EQ(l->seats.back()->m_seat_index, count - 1);
  EXPECT_EQ(ids(l->seats.back()->m_excluded_types), "AB ");
}

// Texts that the profile reader trims or unquotes came back changed, or not at
// all, after a save: a quoted configuration name, a regicide type whose second
// letter is a blank.
TEST_F(ConfigFileFoundTest, TextsTheProfileReaderWouldChangeSurviveASave) {
  const std::string path = write("quoted.qcf",
                                 "[CONFIG]\r\nPROP_CONFIG_NAME=\"\"Best\"\"\r\n"
                                 "[PROPS]\r\nPROP_DEF_REGI_VC_ID=K x\r\nPROP_DEF_UNIT_DB=\" Spaced \"\r\n");
  const auto first = load(path);
  EXPECT_EQ(str(first->config.m_config_name), "\"Best\"");
  EXPECT_EQ(ids({first->config.m_rules.m_def_regi_vc_id}), "K  ");
  const auto second = save_and_load(*first, "saved.qcf");
  EXPECT_EQ(second->result.error, 0);
  EXPECT_EQ(str(second->config.m_config_name), "\"Best\"");
  EXPECT_TRUE(second->config.m_rules.m_def_regi_vc_id == first->config.m_rules.m_def_regi_vc_id);
  EXPECT_EQ(str(second->config.m_unit_db_name), " Spaced ");
}

// Style 2 without a map file: "NULL" gave no path but an empty or absent name
// gave the maps folder itself, and the writer writes no name for either, so a
// save turned the one into the other.
TEST_F(ConfigFileFoundTest, MapStyleWithoutAFileReadsTheSameAfterASave) {
  for (const char* file_line : {"PROP_FILE=NULL\r\n", "PROP_FILE=\r\n", ""}) {
    SCOPED_TRACE(file_line);
    const auto first = load(write("nomap.qcf", std::string("[STYLE]\r\nPROP_STYLE=2\r\n") + file_line));
    EXPECT_EQ(first->result.error, 0);
    EXPECT_TRUE(first->config.m_map_path.is_null());
    const auto second = save_and_load(*first, "nomap_saved.qcf");
    EXPECT_TRUE(second->config.m_map_path.is_null());
    EXPECT_EQ(second->result.error, 0);
  }
}

// A "[" inside a seat's text, or an exclusion holding its list's opening
// character, cannot be written back: the saved line splits there and the seat,
// or the list, was lost at the next load. Such lines are refused when read.
TEST_F(ConfigFileFoundTest, TextsNoLineCanCarryAreRefused) {
  struct Case {
    const char* what;
    std::string seat;  // the second of three seat lines
    std::string excludes;
    ErrorCode code;
    size_t seats;
    std::string game_ids;
  };
  const std::string good = std::string(kSeatStart) + "[(AB)]";
  const std::vector<Case> cases = {
      {"name with a bracket", "[1][A[B][NULL][NULL][(1)(2)(3)][(4)(5)(6)][100][100][50][0][1][(AB)][]", "",
       CONFIG_BAD_SEAT_LINE, 1, ""},
      {"script folder with a bracket",
       "[4][NULL][Brannock.dll][H[NULL][(1)(2)(3)][(4)(5)(6)][100][100][50][0][1][(AB)][]", "",
       CONFIG_BAD_SEAT_LINE, 1, ""},
      {"seat exclusion with a parenthesis", std::string(kSeatStart) + "[((AB)]", "", CONFIG_BAD_SEAT_LINE, 1, ""},
      {"game exclusion with a bracket", good, "[CD][[AB]", CONFIG_BAD_EXCLUDES, 3, "CD "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = "[PROPS]\r\nPROP_UNIT_EXCLUDES=" + c.excludes +
                             "\r\n[PLAYERS]\r\nPROP_PLAYER_NUM=3\r\nPROP_PLAYER_0=" + good +
                             "\r\nPROP_PLAYER_1=" + c.seat + "\r\nPROP_PLAYER_2=" + good + "\r\n";
    const auto first = load(write("texts.qcf", text));
    EXPECT_EQ(first->result.errors, std::vector<ErrorCode>{c.code});
    EXPECT_EQ(first->seats.size(), c.seats);
    EXPECT_EQ(ids(first->excludes), c.game_ids);
    const auto second = save_and_load(*first, "texts_saved.qcf");
    EXPECT_TRUE(second->result.errors.empty());
    EXPECT_EQ(second->seats.size(), c.seats);
    EXPECT_EQ(ids(second->excludes), c.game_ids);
  }
}

}  // namespace
