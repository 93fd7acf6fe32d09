// Whole tasks on the database screens: the battle odds window answering its
// controls, plug-ins registered by dropping them, and a database edited and
// saved here that the headless game runner plays.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "dbeditors/ai_registry_pad.h"
#include "dbeditors/battle_odds.h"
#include "dbeditors/templates.h"
#include "dbeditors/unit_db_editor.h"
#include "platform/core/library.h"
#include "platform/core/user_files.h"
#include "platform/gui/messages.h"
#include "settings/unit_db_file.h"
#include "tests/dbeditors/dbeditor_test_util.h"
#include "tests/support/file_size_limit.h"

namespace {

using namespace plat;
using dbtest::ScreenTest;
using dbtest::choose;
namespace fs = std::filesystem;

UnitType* unit(const char* id, const char* abbreviation, int strength) {
  auto* t = new UnitType;
  t->basic_id = BasicId(id);
  UnitType::set_string(t->long_name, abbreviation);
  UnitType::set_string(t->short_name, abbreviation);
  UnitType::set_string(t->abbreviation, abbreviation);
  t->max_strength = strength;
  t->damage = 1;
  return t;
}

class DbWorkflows : public ScreenTest {
 protected:
  // A small unit database in the unit folder: AA kills BB at 50%, lays siege to CC.
  void write_odds_database() {
    UnitDB db;
    replace_string(db.db_name, "Odds");
    replace_string(db.icon_name, "Odds");
    db.icon_sets[0] = new IconSet(0, "x.bmp");
    UnitType* a = unit("AA", "Att", 4);
    a->move_attacks = {UnitAttack('K', BasicId("BB"), 50), UnitAttack('S', BasicId("CC"), 60)};
    db.add_type(a);
    UnitType* b = unit("BB", "Def", 3);
    b->can_dig_in = true;
    db.add_type(b);
    db.add_type(unit("CC", "Cty", 5));
    ASSERT_TRUE(make_directories(install.path("Data/DB/Unit/Odds")));
    ASSERT_TRUE(write_unit_db(install.path("Data/DB/Unit/Odds/UnitDB.ini").c_str(), db));
  }
  void type_in(Hwnd d, int id, const std::string& text) {
    Hwnd e = dialog_item(d, id);
    set_focus(e);
    pump([&] { return focus_window() == e; });
    edit_set_selection(e, 0, -1);
    if (text.empty()) simulate_key(e, VK_DELETE);
    else simulate_typing(d, text);
    pump([&] { return dialog_item_text(d, id) == text; });
  }
};

TEST_F(DbWorkflows, TheBattleOddsWindowAnswersItsControls) {
  write_odds_database();
  auto* editor = new UnitDBEditor;
  start(editor);
  answer_file("Data/DB/Unit/Odds/UnitDB.ini");
  command(201);
  answer_file("Data/DB/Terr/Veldmark/TerrDB.ini");
  command(2370);
  ASSERT_TRUE(editor->battle_calculator());
  Hwnd w = editor->battle_calculator()->window();
  auto odds = [&] { return dialog_item_text(w, IDC_BO_ODDS); };
  choose(w, IDC_BO_ATTACKER, "Att");
  choose(w, IDC_BO_DEFENDER, "Def");
  EXPECT_EQ(odds(), "50%");
  choose(w, IDC_BO_ATT_READINESS, "Fresh");
  choose(w, IDC_BO_DEF_READINESS, "Exhausted");
  EXPECT_EQ(odds(), "65%");
  choose(w, IDC_BO_ATT_READINESS, "Ready");
  choose(w, IDC_BO_DEF_READINESS, "Ready");
  simulate_click(dialog_item(w, IDC_BO_CRIPPLED));
  simulate_click(dialog_item(w, IDC_BO_DUG_IN));
  pump([&] { return odds() == "21%"; });
  // A cleared handicap field has no odds; typing it again brings them back.
  type_in(w, IDC_BO_ATT_HANDICAP, "");
  EXPECT_EQ(odds(), "Not computable");
  type_in(w, IDC_BO_ATT_HANDICAP, "100");
  EXPECT_EQ(odds(), "21%");
  // Battle Calc: the report of the seeded battles.
  dbtest::Steps steps;
  std::string report;
  steps.start({[] { return dialog_open(IDD_BATTLE_RESULTS); },
               [&] {
                 report = dialog_item_text(dialog(IDD_BATTLE_RESULTS), IDC_BR_REPORT);
                 screenshot(dialog(IDD_BATTLE_RESULTS), "dbeditors_battle_results");
                 return true;
               },
               click_step(IDD_BATTLE_RESULTS, IDC_BR_DONE)});
  simulate_click(dialog_item(w, IDC_BO_CALC));
  pump([&] { return steps.finished() && !dialog_open(IDD_BATTLE_RESULTS); });
  EXPECT_EQ(report.rfind("Odds For Attacker Victory: ", 0), 0u) << report;
  EXPECT_NE(report.find("Odds For Defender Victory: "), std::string::npos);
  EXPECT_EQ(report, editor->battle_calculator()->last_report());
  // The siege letter has no probability.
  choose(w, IDC_BO_DEFENDER, "Cty");
  EXPECT_EQ(combo_text(dialog_item(w, IDC_BO_LETTER), 0), "Sg Kill");
  EXPECT_EQ(odds(), "Impossible(Prob)");
  // Done hides the window; the menu shows it again.
  simulate_click(dialog_item(w, IDC_BO_DONE));
  pump([&] { return !is_visible(w); });
  command(2370);
  EXPECT_TRUE(is_visible(w));
}

TEST_F(DbWorkflows, AMergedUnitDatabaseGetsRenamedTypesAndRenumberedIconSets) {
  auto* editor = new UnitDBEditor;
  start(editor);
  // A database never saved can neither be locked nor merged into.
  command(2635);
  EXPECT_TRUE(saw_box("This Database is not ready for a lock code (must save it once)."));
  command(207);
  EXPECT_TRUE(saw_box("Please Save First: This database cannot be merged into until you save it!"));
  answer_file("Data/DB/Unit/Veldmark/UnitDB.ini");
  command(201);
  command_with_folder(204, "Twice");
  const std::size_t types = editor->database().types.size(), sets = editor->database().icon_sets.size();
  answer_file("Data/DB/Unit/Veldmark/UnitDB.ini");
  command(207);
  ASSERT_EQ(editor->database().types.size(), 2 * types);
  EXPECT_EQ(editor->database().icon_sets.size(), 2 * sets);
  const UnitType* merged = editor->database().find_type(BasicId("I#"));
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->icon_set, editor->database().find_type(BasicId("IN"))->icon_set + static_cast<int>(sets));
  EXPECT_EQ(list_view_count(editor->entry_list()), static_cast<int>(2 * types));
}

TEST_F(DbWorkflows, DroppedPlugInsAreCheckedInATemporaryCopyAndRegisteredByName) {
  testsupport::TempDir plugins, drops;
  const std::string old_plugins = plugin_directory();
  set_plugin_directory(plugins.path());
  const std::string brannock = std::string(QUORVALE_STAGE_DIR) + "/Brannock.so";
  ASSERT_TRUE(path_exists(brannock));
  fs::copy_file(brannock, drops.file("Brannock.so"));
  fs::copy_file(brannock, drops.file("Renamed.so"));
  testsupport::write_file(drops.file("Fake.so"), "not a library");
  testsupport::write_file(drops.file("notes.txt"), "text");

  auto* pad = new AIRegistryPad;
  start(pad);
  Hwnd list = pad->entry_list();
  ASSERT_EQ(pad->registry().entries.size(), 2u);
  auto drop = [&](const std::string& file) {
    const std::size_t before = boxes.size();
    simulate_drop(list, {file});
    pump([&] { return boxes.size() > before; });
  };
  drop(drops.file("notes.txt"));
  EXPECT_EQ(boxes.back(), drops.file("notes.txt") + ": This File Is Not A DLL");
  drop(drops.file("Fake.so"));
  EXPECT_EQ(boxes.back(), "Fake: Does not have a valid a.i.interface!");
  // The same plug-in again: an upgrade of its entry.
  answer_box(IDYES);
  drop(drops.file("Brannock.so"));
  EXPECT_EQ(boxes.back(), ": Brannock already has an entry. Is this an upgrade?");
  // The copy is the player's, in the folder the loader reads first.
  EXPECT_TRUE(fs::exists(user_plugin_folder() + "/Brannock.so"));
  EXPECT_EQ(library_path_for("Brannock.dll"), user_plugin_folder() + "/Brannock.so");
  // Under a new file name the same AI name is offered as an upgrade too; No keeps all.
  answer_box(IDNO);
  drop(drops.file("Renamed.so"));
  EXPECT_EQ(boxes.back(), ": Brannock already has an entry. Is this an upgrade?");
  EXPECT_FALSE(path_exists(plugins.file("Renamed.so")));
  ASSERT_EQ(pad->registry().entries.size(), 2u);
  EXPECT_STREQ(pad->registry().entries[0]->dll_name, "Brannock.dll");
  // No temporary copy is left behind, and the registry file was written.
  for (const std::string& name : list_directory(plugins.path())) EXPECT_NE(name.rfind("td", 0), 0u) << name;
  AIRegistry saved;
  EXPECT_EQ(read_ai_registry(install.path("Data/DB/AI/AI.ini").c_str(), saved), 0);
  EXPECT_EQ(saved.entries.size(), 2u);
  // Move Down keeps the moved row selected and saves the new order.
  list_view_set_selected(list, 0, true);
  simulate_click(dialog_item(pad->pad_window(), IDC_PAD_MOVE_DOWN));
  EXPECT_STREQ(pad->registry().entries[1]->ai_name, "Brannock");
  EXPECT_EQ(pad->selected_entry(), 1);
  set_plugin_directory(old_plugins);
}

// A reordering that cannot be written (the file-size limit, as a full disk
// stops it) keeps AI.ini byte for byte and says so, with the file and the reason.
TEST_F(DbWorkflows, AnAIRegistryThatCannotBeWrittenKeepsItsFileAndSaysSo) {
  auto* pad = new AIRegistryPad;
  start(pad);
  ASSERT_EQ(pad->registry().entries.size(), 2u);
  Hwnd list = pad->entry_list();
  list_view_set_selected(list, 0, true);
  simulate_click(dialog_item(pad->pad_window(), IDC_PAD_MOVE_DOWN));  // the player's own AI.ini
  const std::string file = user_path(install.path("Data/DB/AI/AI.ini"));
  const std::string saved = testsupport::read_file(file);
  ASSERT_GT(saved.size(), 200u);
  boxes.clear();
  {
    testsupport::FileSizeLimit cut(100);
    ASSERT_TRUE(cut.ok());
    simulate_click(dialog_item(pad->pad_window(), IDC_PAD_MOVE_UP));
  }
  pump([&] { return !boxes.empty(); });
  EXPECT_EQ(testsupport::read_file(file), saved);
  EXPECT_EQ(boxes.back(), ": The AI registry was not saved; the file on disk is as it was.\r\n\r\nIO Error\r\n\r\n" +
                              file + ": File too large");
}

// The player's plug-in folder cannot be made (a file stands in its place): the
// refusal names the file and the system's reason, and nothing is registered.
TEST_F(DbWorkflows, ADropThatCannotBeCopiedNamesTheFileAndTheReason) {
  testsupport::TempDir plugins, drops;
  const std::string old_plugins = plugin_directory();
  set_plugin_directory(plugins.path());
  fs::create_directories(fs::path(user_plugin_folder()).parent_path());
  testsupport::write_file(user_plugin_folder(), "in the way");
  fs::copy_file(std::string(QUORVALE_STAGE_DIR) + "/Brannock.so", drops.file("Tallow.so"));
  auto* pad = new AIRegistryPad;
  start(pad);
  const std::size_t before = boxes.size();
  simulate_drop(pad->entry_list(), {drops.file("Tallow.so")});
  pump([&] { return boxes.size() > before; });
  ASSERT_GT(boxes.size(), before);
  EXPECT_EQ(boxes.back().rfind(": IO Error\r\n\r\n" + user_plugin_folder() + "/td", 0), 0u) << boxes.back();
  EXPECT_NE(boxes.back().find(".so: Not a directory"), std::string::npos) << boxes.back();
  EXPECT_EQ(pad->registry().entries.size(), 2u);
  set_plugin_directory(old_plugins);
}

// A save that cannot be finished (a file-size limit as a full disk gives, a
// folder that takes no new files) keeps the database on disk byte for byte
// and says that it was not saved, with the file and the reason.
TEST_F(DbWorkflows, AUnitDatabaseSaveCutShortKeepsTheFileAndSaysItWasNotSaved) {
  auto* editor = new UnitDBEditor;
  start(editor);
  answer_file("Data/DB/Unit/Veldmark/UnitDB.ini");
  command(201);
  command_with_folder(204, "Kept");
  const std::string folder = user_path(install.path("Data/DB/Unit/Kept"));
  const std::string file = folder + "/UnitDB.ini";
  const std::string saved = testsupport::read_file(file);
  ASSERT_GT(saved.size(), 8192u);
  ASSERT_TRUE(saw_box("Database Saved"));

  struct Case {
    const char* what;
    const char* reason;
  };
  for (const Case& c : {Case{"file-size limit", "File too large"}, Case{"read-only folder", "Permission denied"}}) {
    SCOPED_TRACE(c.what);
    const bool limit = std::string(c.what) == "file-size limit";
    if (!limit && ::geteuid() == 0) continue;  // the superuser writes into any folder
    boxes.clear();
    if (limit) {
      testsupport::FileSizeLimit cut(4096);
      ASSERT_TRUE(cut.ok());
      command(203);  // "Copy Over Database?" answers yes
    } else {
      ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
      command(203);
      ::chmod(folder.c_str(), 0755);
    }
    EXPECT_EQ(testsupport::read_file(file), saved);
    EXPECT_FALSE(saw_box("Database Saved"));
    ASSERT_TRUE(saw_box("Database Not Saved: The database was not saved")) << ::testing::PrintToString(boxes);
    EXPECT_TRUE(saw_box(file + ": " + c.reason)) << ::testing::PrintToString(boxes);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().rfind(".UnitDB", 0) == 0) left.push_back(e.path().string());
    EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
  }
}

TEST_F(DbWorkflows, AUnitDatabaseEditedAndSavedHereStartsAGame) {
  auto* editor = new UnitDBEditor;
  start(editor);
  answer_file("Data/DB/Unit/Veldmark/UnitDB.ini");
  command(201);
  dbtest::Steps steps;
  steps.start({[] { return dialog_open(IDD_BASIC_SETTINGS); },
               [this] {
                 screenshot(dialog(IDD_BASIC_SETTINGS), "dbeditors_basic_settings");
                 return true;
               },
               type_step(IDD_BASIC_SETTINGS, IDC_BASIC_NAME, "Edited Units"),
               type_step(IDD_BASIC_SETTINGS, IDC_BASIC_ROAD, "2"), click_step(IDD_BASIC_SETTINGS, IDOK)});
  simulate_click(dialog_item(editor->pad_window(), IDC_PAD_BASIC_DATA));
  pump([&] { return steps.finished() && !dialog_open(IDD_BASIC_SETTINGS); });
  EXPECT_EQ(dialog_item_text(editor->pad_window(), IDC_PAD_NAME), "Edited Units");
  steps.start({[] { return dialog_open(IDD_DATABASE_DIRECTORY); },
               type_step(IDD_DATABASE_DIRECTORY, IDC_DIR_NAME, "Edited"), click_step(IDD_DATABASE_DIRECTORY, IDOK)});
  command(204);
  pump([&] { return steps.finished() && !dialog_open(IDD_DATABASE_DIRECTORY); });
  const std::string folder = install.path("Data/DB/Unit/Edited");
  ASSERT_TRUE(path_exists(folder + "/UnitDB.ini"));
  EXPECT_TRUE(path_exists(folder + "/IN.bmp"));  // the pictures went with it
  UnitDB reread;
  load_unit_db((folder + "/UnitDB.ini").c_str(), reread);
  EXPECT_STREQ(reread.db_name, "Edited Units");
  EXPECT_EQ(reread.road, 2);
  EXPECT_EQ(reread.types.size(), editor->database().types.size());

  // The headless game runner plays a turn of the default game on it.
  testsupport::TempDir game;
  const fs::path stage_data = fs::path(QUORVALE_STAGE_DIR) / "Data";
  const fs::path data = fs::path(game.path()) / "Data";
  fs::create_directories(data / "DB");
  for (const auto& e : fs::directory_iterator(stage_data))
    if (e.path().filename() != "DB") fs::create_directory_symlink(e.path(), data / e.path().filename());
  for (const char* kind : {"AI", "Terr"}) fs::create_directory_symlink(stage_data / "DB" / kind, data / "DB" / kind);
  fs::create_directories(data / "DB/Unit");
  fs::create_directory_symlink(folder, data / "DB/Unit/Edited");
  std::string qcf = testsupport::read_file((stage_data / "configs/AllDefault.qcf").string());
  const std::size_t at = qcf.find("PROP_DEF_UNIT_DB=Veldmark");
  ASSERT_NE(at, std::string::npos);
  qcf.replace(at, std::string("PROP_DEF_UNIT_DB=Veldmark").size(), "PROP_DEF_UNIT_DB=Edited");
  testsupport::write_file(game.file("Edited.qcf"), qcf);
  const std::string command_line = "env QUORVALE_INSTALL_DIR='" + game.path() + "' XDG_CONFIG_HOME='" + game.path() +
                                   "/config' XDG_STATE_HOME='" + game.path() + "/state' '" + QUORVALE_BINARY_DIR +
                                   "/bin/quorvale_autoplay' '" + game.file("Edited.qcf") +
                                   "' --seat 0=pass --seat 1=pass --turns 1 --seed 5 2>&1";
  FILE* pipe = popen(command_line.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("turn 1 seat 0: units "), std::string::npos) << out;
  EXPECT_NE(out.find("result: turns 1"), std::string::npos) << out;
}

}  // namespace
