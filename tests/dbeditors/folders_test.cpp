// The database folders the two editors write and delete: "Delete Database..."
// on a loaded database, on a new one that has no folder of its own, and folder
// names read from a database file that would lead out of the database folder;
// the icon set editor and the terrain reference window of the unit editor.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dbeditors/templates.h"
#include "dbeditors/terrain_db_editor.h"
#include "dbeditors/unit_db_editor.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "settings/unit_db_file.h"
#include "tests/dbeditors/dbeditor_test_util.h"

namespace {

using namespace plat;
using dbtest::ScreenTest;
namespace fs = std::filesystem;

class DbFolders : public ScreenTest {
 protected:
  // A copy of a shipped database under another folder of the player's own,
  // whose file names the folder `icon_name`.
  fs::path copy_database(const char* kind, const char* file, const std::string& folder, const std::string& icon_name) {
    const fs::path base = fs::path(install.path("Data/DB")) / kind;
    const fs::path to = fs::path(install.mine("Data/DB")) / kind / folder;
    fs::create_directories(to.parent_path());
    fs::copy(base / "Veldmark", to, fs::copy_options::recursive);
    std::ifstream in(to / file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string heading = "# Icon Name #\r\nVeldmark";
    const std::size_t at = text.find(heading);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text.replace(at, heading.size(), "# Icon Name #\r\n" + icon_name);
    std::ofstream(to / file, std::ios::binary | std::ios::trunc) << text;
    return to;
  }
  static int bitmaps_in(const fs::path& folder) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder)) n += entry.path().extension() == ".bmp";
    return n;
  }
};

TEST_F(DbFolders, TheTerrainEditorDeletesOnlyTheFolderOfItsOwnDatabase) {
  auto* editor = new TerrainDBEditor;
  start(editor);
  const fs::path shipped = install.path("Data/DB/Terr/Veldmark"), start_folder = install.path("Data/DB/Terr");
  const int shipped_pictures = bitmaps_in(shipped), start_pictures = bitmaps_in(start_folder);
  ASSERT_GT(start_pictures, 0);

  // A file whose folder name leads into the shipped database is refused.
  copy_database("Terr", "TerrDB.ini", "Crooked", "../Terr/Veldmark");
  answer_file("Data/DB/Terr/Crooked/TerrDB.ini");
  command(201);
  EXPECT_FALSE(editor->database());
  EXPECT_TRUE(saw_box("Database Refused: The database's folder name is missing or not a plain folder name"));
  command(211);  // nothing open: nothing to delete
  EXPECT_EQ(bitmaps_in(shipped), shipped_pictures);

  // A database of its own: Delete empties and removes its folder.
  const fs::path spare = copy_database("Terr", "TerrDB.ini", "Spare", "Spare");
  answer_file("Data/DB/Terr/Spare/TerrDB.ini");
  command(201);
  ASSERT_TRUE(editor->database());
  boxes.clear();
  answer_box(IDNO);
  command(211);
  EXPECT_TRUE(saw_box("**** WARNING *****: The ENITRE directory for this database"));
  EXPECT_TRUE(editor->database());
  EXPECT_TRUE(fs::exists(spare / "TerrDB.ini"));
  answer_box(IDYES);
  command(211);
  EXPECT_FALSE(editor->database());
  EXPECT_FALSE(fs::exists(spare));
  EXPECT_EQ(dialog_item_text(editor->pad_window(), 1664), "No DB Started/Loaded");

  // New with the folder dialog cancelled: the database stays open on the start
  // folder, whose pictures neither Save nor Delete touch.
  dbtest::Steps steps;
  steps.start({[] { return dialog_open(IDD_DATABASE_DIRECTORY); }, click_step(IDD_DATABASE_DIRECTORY, IDCANCEL)});
  command(202);
  pump([&] { return steps.finished() && !dialog_open(IDD_DATABASE_DIRECTORY); });
  ASSERT_TRUE(editor->database());
  steps.start({[] { return dialog_open(IDD_DATABASE_DIRECTORY); }, click_step(IDD_DATABASE_DIRECTORY, IDCANCEL)});
  command(203);  // Save asks for a folder first
  pump([&] { return steps.finished() && !dialog_open(IDD_DATABASE_DIRECTORY); });
  EXPECT_FALSE(fs::exists(start_folder / "TerrDB.ini"));
  boxes.clear();
  answer_box(IDYES);
  command(211);
  EXPECT_TRUE(saw_box("Was unable to remove the directory."));
  EXPECT_FALSE(editor->database());
  EXPECT_EQ(bitmaps_in(start_folder), start_pictures);
  EXPECT_EQ(bitmaps_in(shipped), shipped_pictures);
}

TEST_F(DbFolders, TheUnitEditorRefusesCrookedFolderNamesAndDeletesItsOwnFolder) {
  auto* editor = new UnitDBEditor;
  start(editor);
  const fs::path shipped = install.path("Data/DB/Unit/Veldmark");
  const int shipped_pictures = bitmaps_in(shipped);
  ASSERT_GT(shipped_pictures, 0);

  copy_database("Unit", "UnitDB.ini", "Crooked", "../Unit/Veldmark");
  answer_file("Data/DB/Unit/Crooked/UnitDB.ini");
  command(201);
  EXPECT_FALSE(editor->database().directory);
  EXPECT_TRUE(saw_box("Database Refused: The database's folder name is missing or not a plain folder name"));
  command(211);  // nothing saved is open: nothing to delete
  EXPECT_EQ(bitmaps_in(shipped), shipped_pictures);
  // Merging it is refused the same way.
  const fs::path spare = copy_database("Unit", "UnitDB.ini", "Spare", "Spare");
  answer_file("Data/DB/Unit/Spare/UnitDB.ini");
  command(201);
  ASSERT_TRUE(editor->database().directory);
  const std::size_t types = editor->database().types.size();
  boxes.clear();
  answer_file("Data/DB/Unit/Crooked/UnitDB.ini");
  command(207);
  EXPECT_TRUE(saw_box("Database Refused"));
  EXPECT_EQ(editor->database().types.size(), types);

  boxes.clear();
  answer_box(IDYES);
  command(211);
  EXPECT_TRUE(saw_box("**** WARNING *****"));
  EXPECT_FALSE(fs::exists(spare));
  EXPECT_FALSE(editor->database().directory);
  EXPECT_EQ(bitmaps_in(shipped), shipped_pictures);
}

// Dialog 208 on the city's icon set: a taken efficiency value is refused, a
// new one takes a picture and Save keeps it, in order of value.
TEST_F(DbFolders, TheIconSetEditorAddsAnEfficiencyPictureAndSavesIt) {
  auto* editor = new UnitDBEditor;
  start(editor);
  const fs::path spare = copy_database("Unit", "UnitDB.ini", "Spare", "Spare");
  answer_file("Data/DB/Unit/Spare/UnitDB.ini");
  command(201);
  ASSERT_TRUE(editor->database().directory);
  const IconSet* set = editor->database().icon_sets.at(0);
  ASSERT_EQ(set->efficiency.size(), 1u);
  const int taken = set->efficiency[0].value;
  Hwnd sub = editor->sub_list();
  ASSERT_GT(list_view_count(sub), 0);
  list_view_set_selected(sub, 0, true);
  answer_file("Data/DB/Unit/Spare/IN.bmp");
  dbtest::Steps steps;
  steps.start({[] { return dialog_open(IDD_ICON_SET); },
               type_step(IDD_ICON_SET, IDC_IS_AMOUNT, std::to_string(taken)), click_step(IDD_ICON_SET, IDC_IS_ADD),
               [&] { return saw_box("There is already an efficiency graphic with this value."); },
               type_step(IDD_ICON_SET, IDC_IS_AMOUNT, "30"), click_step(IDD_ICON_SET, IDC_IS_ADD),
               [] { return combo_count(dialog_item(dialog(IDD_ICON_SET), IDC_IS_EFF_LIST)) == 2; },
               [this] {
                 Hwnd d = dialog(IDD_ICON_SET);
                 EXPECT_EQ(combo_text(dialog_item(d, IDC_IS_EFF_LIST), 0), "At or below : 30");
                 EXPECT_EQ(window_text(d), "Editing Icon Set # 0");
                 screenshot(d, "dbeditors_icon_set");
                 return true;
               },
               click_step(IDD_ICON_SET, IDOK)});
  simulate_click(dialog_item(editor->pad_window(), IDC_PAD_OPEN_SUB));
  pump([&] { return steps.finished() && !dialog_open(IDD_ICON_SET); });
  set = editor->database().icon_sets.at(0);
  ASSERT_EQ(set->efficiency.size(), 2u);
  EXPECT_EQ(set->efficiency[0].value, 30);
  EXPECT_STREQ(set->efficiency[0].images[0], "IN.bmp");
  EXPECT_EQ(set->efficiency[1].value, taken);
  answer_box(IDYES);  // copy over
  command(203);
  UnitDB saved;
  load_unit_db((spare / "UnitDB.ini").string().c_str(), saved);
  ASSERT_EQ(saved.icon_sets.at(0)->efficiency.size(), 2u);
  EXPECT_EQ(saved.icon_sets.at(0)->efficiency[0].value, 30);
}

// Menu 212 shows the terrain reference window; Load lists the categories of
// the chosen terrain database, Close hides it.
TEST_F(DbFolders, TheTerrainReferenceWindowListsTheCategoriesOfTheLoadedDatabase) {
  auto* editor = new UnitDBEditor;
  start(editor);
  Hwnd w = editor->terrain_reference_window();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(is_visible(w));
  command(212);
  ASSERT_TRUE(is_visible(w));
  EXPECT_EQ(dialog_item_text(w, IDC_REF_LABEL), "No Terrain Data Loaded");
  answer_file("Data/DB/Terr/Veldmark/TerrDB.ini");
  simulate_click(dialog_item(w, IDC_REF_LOAD));
  pump([&] { return list_box_count(dialog_item(w, IDC_REF_LIST)) > 0; });
  EXPECT_EQ(dialog_item_text(w, IDC_REF_LABEL), "Veldmark");
  EXPECT_EQ(list_box_count(dialog_item(w, IDC_REF_LIST)), 12);  // every category but the blank one
  EXPECT_EQ(list_box_text(dialog_item(w, IDC_REF_LIST), 0), "[S] Deep Sea");
  screenshot(w, "dbeditors_terrain_reference");
  simulate_click(dialog_item(w, IDOK));
  pump([&] { return !is_visible(w); });
}

}  // namespace
