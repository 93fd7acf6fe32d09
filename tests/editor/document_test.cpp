// The editor's document without a window: files, brushes and placement, area
// operations, undo and redo, with the shipped databases.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "editor/editor_document.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/screen_services.h"
#include "engine/world_builder_bridge.h"
#include "settings/mt_random.h"
#include "tests/editor/editor_test_util.h"
#include "tests/editor/engine_start_util.h"
#include "tests/engine/support/engine_fixture.h"
#include "tests/support/temp_install.h"

using namespace editortest;

namespace {


// Gives each test its own document and temporary folder. The document's hooks write into statuses
// and sounds, so a test can check the message and the error sound that a window would have given.
// The helpers drive the document through its public state: pick a tool, set the brush, then call
// apply_tool.
class Document : public ::testing::Test {
 public:
  void SetUp() override {
    doc.m_hooks.status = [this](const std::string& s) { statuses.push_back(s); };
    doc.m_hooks.error_sound = [this] { ++sounds; };
  }

  // The flags hw and vw make the x and y axis wrap, and letter is the terrain category that fills
  // the map. A failed ASSERT here leaves just this helper, not the test that called it.
  void blank(int w, int h, bool hw, bool vw, char letter = 'C') {
    ASSERT_TRUE(doc.make_blank(load_terrain(), load_units(), w, h, hw, vw, static_cast<uint16_t>(letter)));
  }
  // The fixture goes through a real file: it is written to the temporary folder and read back by
  // load_scenario, so the tests start from what the loader makes of it.
  void load_fixture() {
    auto terr = load_terrain();
    write_fixture(dir.path(), "fixture.qsn", *terr);
    const EditorFileResult r = doc.load_scenario(dir.path() + "/fixture.qsn", terr_root(), unit_root());
    ASSERT_TRUE(r.ok()) << r.code << " " << r.title << " " << r.message;
  }
  // Tools are disarmed first so that a unit or layer tool armed earlier cannot take the click; the
  // category and brush size are then set for this one. Passing true to apply_tool stands for a
  // click, false for a drag.
  void paint(char letter_id, int size, MapLoc at) {
    doc.disarm_tools();
    doc.m_selected_terrain = category_index(doc, letter_id);
    doc.m_brush_size = size;
    doc.apply_tool(at, true);
  }
  // Selects a type for either the player's or the neutral unit tool and sets the brush back to one
  // square. It leaves m_current_player alone, so a test placing a player's unit sets the seat
  // itself.
  void arm_unit(const char* type, bool player, int level = LEVEL_GROUND) {
    doc.disarm_tools();
    (player ? doc.m_selected_player_unit : doc.m_selected_neutral_unit) = type_index(*doc.m_unit_db, type);
    doc.m_current_level = level;
    doc.m_brush_size = 1;
  }
  // Gives an empty string when nothing has been reported yet, so a comparison fails cleanly
  // instead of reading an empty vector.
  std::string last() const { return statuses.empty() ? "" : statuses.back(); }
  // Scans the whole map, so it also catches squares changed outside the place a test aimed at.
  int count(char letter_id) const {
    int n = 0;
    for (int x = 0; x < doc.m_map_width; ++x)
      for (int y = 0; y < doc.m_map_height; ++y) n += letter(doc, x, y) == letter_id;
    return n;
  }

  testsupport::TempDir dir;
  MapEditorDocument doc;
  std::vector<std::string> statuses;
  // Counts calls of the error_sound hook. Some refusals report a status without a sound, so the
  // tests check the two apart.
  int sounds = 0;
};

}  // namespace

// The fixture in, every kind of edit, out as a scenario and as a map, and in again.
TEST_F(Document, ScenarioRoundTripKeepsUnitsTreesAndIdsAndMapKeepsOnlyNeutralCities) {
  load_fixture();
  ASSERT_TRUE(doc.is_scenario());
  EXPECT_EQ(doc.m_players.size(), 2u);
  EXPECT_EQ(doc.m_description, "Two towns");
  ASSERT_EQ(doc.m_alliances.size(), 1u);
  EXPECT_EQ(doc.m_primary_colours[1], (SeatColor{200, 40, 90}));
  // The layer maps are keyed by MapLoc::key(). Reading a missing key with [] adds an empty entry,
  // so a lost label fails the comparison rather than throwing.
  EXPECT_EQ(doc.m_labels[MapLoc(3, 3).key()], "Home");
  EXPECT_EQ(doc.m_resources[MapLoc(5, 5).key()], 50);
  EXPECT_TRUE(doc.m_roads.count(MapLoc(3, 5).key()));
  EXPECT_TRUE(doc.m_mines.count(MapLoc(10, 10).key()));
  EXPECT_TRUE(doc.m_ctf_spawns.count(MapLoc(2, 2).key()));
  EXPECT_TRUE(doc.m_koth_squares.count(MapLoc(9, 9).key()));
  EXPECT_TRUE(doc.m_wasteland.count(MapLoc(11, 11).key()));
  ASSERT_EQ(doc.m_units.size(), 7u);
  EditorUnit* transport = doc.find_square_unit(MapLoc(6, 6), LEVEL_GROUND);
  ASSERT_NE(transport, nullptr);
  EXPECT_EQ(transport->m_id, 1002);
  EXPECT_EQ(transport->m_cargo, (std::vector<int>{1003, 1004}));
  // Carrying is stored on both sides: the carrier lists its cargo ids and each cargo unit names
  // its host. Edits and loads have to keep the two in step.
  EXPECT_EQ(doc.find_unit(1003)->m_host, 1002);
  // Bit 0x80 of a square's flag marks that a unit stands there; other tests check that it clears
  // when the unit is moved or removed.
  EXPECT_TRUE(doc.square_flag(MapLoc(6, 6)) & 0x80);
  // The letters became pictures of their categories.
  EXPECT_EQ(letter(doc, 4, 0), 'S');
  EXPECT_EQ(letter(doc, 4, 4), 'C');
  // After loading, the terrain area is the whole map. The x axis wraps, so columns 0 to 19 all
  // count, while the fixed y axis leaves out its outer rows.
  EXPECT_EQ(doc.m_terrain_area_upper_left, MapLoc(0, 1));
  EXPECT_EQ(doc.m_terrain_area_lower_right, MapLoc(19, 14));

  // Edits: a brush, a placement, area rotate, flip, copy and paste, undo and redo.
  paint('f', 3, MapLoc(14, 12));
  // A brush of 3 around (14,12) covers x 13 to 15 and y 11 to 13, so this is its far corner.
  EXPECT_EQ(letter(doc, 15, 13), 'f');
  arm_unit("AR", true);
  doc.m_current_player = 1;
  doc.apply_tool(MapLoc(16, 5), true);
  EditorUnit* placed = doc.find_square_unit(MapLoc(16, 5), LEVEL_GROUND);
  ASSERT_NE(placed, nullptr);
  // The fixture's ids end at 1006; a new unit must get a higher one or it would clash with a
  // loaded unit.
  EXPECT_GT(placed->m_id, 1006);
  EXPECT_EQ(placed->m_owner, 1);
  doc.disarm_tools();
  // This is exactly the painted 3 x 3 block. It is one category throughout, so the turn and the
  // flip leave it looking the same and the paste can be checked by its centre.
  doc.m_terrain_area_upper_left = MapLoc(13, 11);
  doc.m_terrain_area_lower_right = MapLoc(15, 13);
  ASSERT_TRUE(doc.rotate_terrain_area(true));
  doc.flip_terrain_area(true);
  doc.copy_terrain_area();
  doc.m_terrain_area_upper_left = MapLoc(1, 10);
  doc.m_terrain_area_lower_right = MapLoc(3, 12);
  doc.paste_terrain_area();
  EXPECT_EQ(letter(doc, 2, 11), 'f');
  // The transport at (6,6) lies at offset (1,1) from this corner, so pasting at (16,12) puts its
  // copy on (17,13), with copies of both cargo units aboard.
  doc.m_unit_area_upper_left = MapLoc(5, 5);
  doc.m_unit_area_lower_right = MapLoc(7, 7);
  doc.copy_unit_area();
  doc.m_unit_area_upper_left = MapLoc(16, 12);
  doc.m_unit_area_lower_right = MapLoc(18, 14);
  doc.paste_unit_area();
  EditorUnit* pasted = doc.find_square_unit(MapLoc(17, 13), LEVEL_GROUND);
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->m_cargo.size(), 2u);
  doc.undo();  // the unit paste
  EXPECT_EQ(doc.find_square_unit(MapLoc(17, 13), LEVEL_GROUND), nullptr);
  // The count is of units standing on squares: the transport goes together with its two cargo
  // units but is reported as one.
  EXPECT_EQ(last(), "1 unit(s) removed (Cannot be re-done)");
  doc.undo();  // the terrain paste
  EXPECT_EQ(letter(doc, 2, 11), 'C');
  // The undone unit paste left nothing to redo, so this redo brings back the terrain paste.
  doc.redo();
  EXPECT_EQ(letter(doc, 2, 11), 'f');

  ASSERT_TRUE(doc.save_scenario(dir.path(), "out.qsn").ok());
  ASSERT_TRUE(doc.save_map(dir.path(), "out.qmp").ok());
  // A snapshot of plain values, because the next load replaces the units that doc.m_units holds
  // now.
  std::map<int, std::tuple<int, int, int, int>> kept;  // id -> x, y, owner, host
  for (const auto& [id, u] : doc.m_units) kept[id] = {u->m_loc.x, u->m_loc.y, u->m_owner, u->m_host};
  EXPECT_TRUE(doc.m_unit_clipboard.empty());  // saving empties the clipboard
  EXPECT_EQ(kept.size(), 8u);                 // the fixture's seven and the one placed
  // The map is ordered by id, so its last entry has the highest one.
  const int highest = kept.rbegin()->first;

  ASSERT_TRUE(doc.load_scenario(dir.path() + "/out.qsn", terr_root(), unit_root()).ok());
  std::map<int, std::tuple<int, int, int, int>> again;
  for (const auto& [id, u] : doc.m_units) again[id] = {u->m_loc.x, u->m_loc.y, u->m_owner, u->m_host};
  EXPECT_EQ(again, kept);
  EXPECT_EQ(doc.find_unit(1002)->m_cargo, (std::vector<int>{1003, 1004}));
  EXPECT_EQ(doc.m_alliances.size(), 1u);
  EXPECT_EQ(doc.m_labels.size(), 1u);
  EXPECT_EQ(letter(doc, 2, 11), 'f');
  arm_unit("IN", false);
  doc.apply_tool(MapLoc(10, 3), false);
  // Loading has to move the id counter past the ids in the file, or a unit placed afterwards could
  // take the id of a loaded one.
  EXPECT_GT(doc.find_square_unit(MapLoc(10, 3), LEVEL_GROUND)->m_id, highest);

  ASSERT_TRUE(doc.load_map(dir.path() + "/out.qmp", terr_root(), unit_root()).ok());
  EXPECT_FALSE(doc.is_scenario());
  for (const auto& [id, u] : doc.m_units) {
    EXPECT_EQ(u->m_owner, -1) << id;
    // A unit in the map must be a city or have been neutral before. An id that kept lacks would be
    // added with owner 0, so a stray unit that is no city fails here too.
    EXPECT_TRUE(u->m_unit_type->is_city_type || std::get<2>(kept[id]) == -1) << id;
  }
  EXPECT_TRUE(doc.find_unit(1005));  // the neutral city
  EXPECT_TRUE(doc.find_unit(1000));  // a player's city, now neutral
  EXPECT_FALSE(doc.find_unit(1002));  // a player's transport is not written
  EXPECT_EQ(doc.m_koth_squares.size(), 1u);

  // Both files are also given to the engine's own start, where 0 means success, so the editor
  // cannot pass by agreeing only with its own loader.
  GameConfig scenario_config, map_config;
  EXPECT_EQ(start_engine(scenario_config, true, dir.path() + "/out.qsn"), 0);
  EXPECT_EQ(start_engine(map_config, false, dir.path() + "/out.qmp"), 0);
}

// An upper left corner beyond the lower right one is a valid area only if that axis wraps. From
// column 38 to column 1 on a map 40 wide, the area takes columns 38, 39, 0 and 1, so 4 columns;
// without the wrap it is refused.
TEST_F(Document, AreaMathsFollowTheWraps) {
  struct Case {
    int w, h;
    bool hw, vw;
    MapLoc ul, lr;
    bool valid;
    int cols, rows;
  } cases[] = {
      {40, 30, true, false, {38, 5}, {1, 7}, true, 4, 3},
      {40, 30, false, false, {38, 5}, {1, 7}, false, 0, 0},
      {40, 30, false, false, {0, 5}, {3, 7}, false, 0, 0},  // the outer column of a fixed axis
      {40, 30, false, false, {1, 1}, {38, 28}, true, 38, 28},
      {40, 30, false, true, {3, 28}, {5, 1}, true, 3, 4},
  };
  for (const Case& c : cases) {
    blank(c.w, c.h, c.hw, c.vw);
    EXPECT_EQ(doc.area_is_valid(c.ul, c.lr), c.valid) << c.ul.x << "," << c.ul.y;
    // An invalid area has no extent to compare, so the remaining checks are left out for it.
    if (!c.valid) continue;
    int cols = 0, rows = 0;
    doc.area_extent(c.ul, c.lr, cols, rows);
    // area_extent gives the distance from the first to the last square, not the number of squares:
    // 4 columns come back as 3.
    EXPECT_EQ(cols + 1, c.cols);
    EXPECT_EQ(rows + 1, c.rows);
    EXPECT_EQ(doc.area_squares(c.ul, c.lr).size(), static_cast<std::size_t>(c.cols * c.rows));
  }
  blank(40, 30, true, false);
  // The same area is asked on both sides of the seam: column 39 lies before it and column 0 after
  // it, both inside, while column 2 is one past the right end.
  EXPECT_TRUE(doc.area_contains(MapLoc(39, 6), MapLoc(38, 5), MapLoc(1, 7)));
  EXPECT_TRUE(doc.area_contains(MapLoc(0, 5), MapLoc(38, 5), MapLoc(1, 7)));
  EXPECT_FALSE(doc.area_contains(MapLoc(2, 6), MapLoc(38, 5), MapLoc(1, 7)));

  // On a fixed axis the outer squares are not part of an area, so 40 x 30 gives (1,1) to (38,28);
  // on a wrapping axis they are, giving (0,0) to (39,29).
  const struct {
    bool hw, vw;
    MapLoc ul, lr;
  } whole[] = {{false, false, {1, 1}, {38, 28}}, {true, true, {0, 0}, {39, 29}}};
  for (const auto& c : whole) {
    blank(40, 30, c.hw, c.vw);
    doc.set_terrain_area_to_map();
    EXPECT_EQ(doc.m_terrain_area_upper_left, c.ul);
    EXPECT_EQ(doc.m_terrain_area_lower_right, c.lr);
    EXPECT_EQ(last(), "Terrain Area Set To Entire Map");
  }
}

// The refreshed region is the area plus one square on each side, cut wherever it crosses a
// wrapping edge. Columns 38 to 1 grow to 37 to 2 and become 37 to 39 and 0 to 2. An area at (0,0)
// does not wrap itself, but its border does on both axes, which gives four pieces.
TEST_F(Document, VariantRefreshCoversOneTwoOrFourRectanglesAcrossEdges) {
  const struct {
    bool hw, vw;
    MapLoc ul, lr;
    std::size_t rectangles;
  } cases[] = {
      {false, false, {5, 5}, {8, 8}, 1},
      {true, false, {38, 5}, {1, 7}, 2},   // wraps in x
      {true, true, {38, 28}, {1, 2}, 4},   // wraps in both
      {true, true, {0, 0}, {3, 3}, 4},     // touches both wrapping edges
      {true, false, {3, 5}, {1, 7}, 1},    // leaves one column out: the whole width
  };
  for (const auto& c : cases) {
    blank(40, 30, c.hw, c.vw);
    const auto rects = doc.refresh_rectangles(c.ul, c.lr);
    EXPECT_EQ(rects.size(), c.rectangles) << c.ul.x << "," << c.ul.y;
    // Each rectangle is left, top, right, bottom with both ends included. Once split, none may run
    // backwards or leave the map's columns.
    for (const auto& r : rects) {
      EXPECT_LE(r[0], r[2]);
      EXPECT_LE(r[1], r[3]);
      EXPECT_GE(r[0], 0);
      EXPECT_LT(r[2], 40);
    }
  }
  blank(40, 30, true, false);
  const auto rects = doc.refresh_rectangles(MapLoc(3, 5), MapLoc(1, 7));
  // Columns 3 to 1 leave out only column 2, which the one-square border covers, so the full width
  // 0 to 39 is taken once instead of in overlapping pieces. Rows 5 to 7 grow to 4 to 8.
  EXPECT_EQ(rects[0], (std::array<int, 4>{0, 4, 39, 8}));
}

// Distinct categories in a 3 x 3 area show where each square went.
TEST_F(Document, RotationAndFlipMoveSquaresAsAQuarterTurnOrMirror) {
  blank(10, 10, false, false);
  const char letters[3][3] = {{'S', 'f', 'M'}, {'D', 'h', 'N'}, {'K', 's', 'C'}};  // [row][column]
  // Writes the pictures straight into the grid, indexed [x][y], so that putting the pattern back
  // adds nothing to the undo history.
  auto set_area = [&] {
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        if (const TerrainCategory* c = doc.m_terr_db->find_category(static_cast<uint16_t>(letters[j][i])))
          doc.m_terrain[2 + i][2 + j] = static_cast<uint16_t>(c->icon_base);
  };
  // set_area skips a letter the database lacks, which would leave an old square in the pattern, so
  // all nine are checked first.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) ASSERT_NE(doc.m_terr_db->find_category(static_cast<uint16_t>(letters[j][i])), nullptr);
  set_area();
  doc.m_terrain_area_upper_left = MapLoc(2, 2);
  doc.m_terrain_area_lower_right = MapLoc(4, 4);
  // True turns the area counter-clockwise: the top row S f M becomes the left column, read
  // upwards. False turns it clockwise.
  ASSERT_TRUE(doc.rotate_terrain_area(true));
  EXPECT_EQ(letter(doc, 2, 2), 'M');  // the old top right
  EXPECT_EQ(letter(doc, 2, 4), 'S');  // the old top left went to the bottom left
  set_area();
  ASSERT_TRUE(doc.rotate_terrain_area(false));
  EXPECT_EQ(letter(doc, 2, 2), 'K');  // the old bottom left
  set_area();
  // True mirrors left to right, so M takes the place of S, and a second flip restores it. False
  // mirrors top to bottom, which brings K up.
  doc.flip_terrain_area(true);
  EXPECT_EQ(letter(doc, 2, 2), 'M');
  doc.flip_terrain_area(true);
  EXPECT_EQ(letter(doc, 2, 2), 'S');
  // Two turns and two flips, one undo step each; the set_area calls in between are not counted.
  EXPECT_EQ(doc.m_undo.size(), 4u);
  doc.flip_terrain_area(false);
  EXPECT_EQ(letter(doc, 2, 2), 'K');
  // A non-square area is never rotated.
  doc.m_terrain_area_lower_right = MapLoc(5, 4);
  EXPECT_FALSE(doc.rotate_terrain_area(true));
}

TEST_F(Document, PastingAFiveByFiveClipboardIntoThreeBySevenChangesThreeByFive) {
  blank(20, 20, false, false);
  doc.m_terrain_area_upper_left = MapLoc(2, 2);
  doc.m_terrain_area_lower_right = MapLoc(6, 6);
  doc.fill_terrain_area('S');
  doc.copy_terrain_area();
  EXPECT_EQ(count('S'), 25);
  // The target is 3 columns by 7 rows. The paste starts at its upper left corner and stops at
  // whichever ends first, clipboard or area: 3 columns and 5 rows, so 15 squares. Rows 10 and 11
  // keep their C.
  doc.m_terrain_area_upper_left = MapLoc(10, 5);
  doc.m_terrain_area_lower_right = MapLoc(12, 11);
  doc.paste_terrain_area();
  EXPECT_EQ(count('S'), 25 + 15);
  for (int x = 10; x <= 12; ++x)
    for (int y = 5; y <= 11; ++y) EXPECT_EQ(letter(doc, x, y), y <= 9 ? 'S' : 'C') << x << "," << y;
  EXPECT_EQ(last(), "Terrain Area Pasted");
  doc.undo();
  EXPECT_EQ(count('S'), 25);
  doc.redo();
  EXPECT_EQ(count('S'), 40);
}

TEST_F(Document, BrushRingsWrapSkipEdgeSquaresAndRecordOnlyChanges) {
  blank(12, 12, false, false);
  paint('f', 5, MapLoc(0, 0));
  // A brush of 5 reaches two squares each way. At the corner of a map with fixed axes only x 0 to
  // 2 and y 0 to 2 exist, which is 3 x 3.
  EXPECT_EQ(count('f'), 9);  // only the squares on the map
  blank(12, 12, true, true);
  paint('f', 5, MapLoc(0, 0));
  EXPECT_EQ(count('f'), 25);
  // With both axes wrapping, offset (-2,-1) from (0,0) lands on (10,11).
  EXPECT_EQ(letter(doc, 10, 11), 'f');
  // The brush lists its squares from the centre outwards, so the clicked square comes first.
  EXPECT_EQ(doc.brush_squares(MapLoc(5, 5), 3).front(), MapLoc(5, 5));
  // Squares of the edge category keep their terrain.
  const TerrainCategory* edge = doc.m_terr_db->find_category('E');
  ASSERT_NE(edge, nullptr);
  // The edge square is set directly in the grid, and it lies clear of the block painted around
  // (0,0).
  doc.m_terrain[6][6] = static_cast<uint16_t>(edge->icon_base);
  paint('M', 3, MapLoc(6, 6));
  EXPECT_EQ(letter(doc, 6, 6), 'E');
  // Nine squares under the brush less the edge square in the middle.
  EXPECT_EQ(count('M'), 8);
  // Painting what is there already records nothing, and the redo history survives.
  doc.undo();
  ASSERT_EQ(doc.m_redo.size(), 1u);
  const std::size_t undo_size = doc.m_undo.size();
  paint('f', 1, MapLoc(0, 0));
  EXPECT_EQ(doc.m_undo.size(), undo_size);
  EXPECT_EQ(doc.m_redo.size(), 1u);
}

TEST_F(Document, UndoKeepsAtMostTheNewestHundredAfterTwoHundredAndOneChanges) {
  blank(30, 30, false, false);
  doc.m_layer_tools[TOOL_ROAD] = true;
  // Columns 1 to 28 are filled row by row, so the 201 calls hit 201 different squares and each one
  // is a real change with its own undo step.
  for (int i = 0; i < 201; ++i) doc.apply_tool(MapLoc(1 + i % 28, 1 + i / 28), false);
  EXPECT_EQ(doc.m_undo.size(), 201u);
  doc.apply_tool(MapLoc(20, 20), false);
  // The history may grow to 201 steps. The next change first cuts it to the newest 100 and then
  // adds itself, hence 101.
  EXPECT_EQ(doc.m_undo.size(), 101u);
  doc.undo();
  EXPECT_EQ(last(), "1 square(s) undone");
  doc.redo();
  EXPECT_EQ(last(), "1 square(s) re-done");
  // Emptying the list directly reaches the empty case without a hundred more undos.
  doc.m_undo.clear();
  doc.undo();
  EXPECT_EQ(last(), "Nothing left to undo");
}

TEST_F(Document, UndoingLayerChangesBringsBackTheOldResourceAmounts) {
  blank(20, 20, false, false);
  doc.m_layer_tools[TOOL_RESOURCE] = true;
  doc.m_default_resource = 50;
  doc.m_brush_size = 3;
  doc.apply_tool(MapLoc(5, 5), false);
  EXPECT_EQ(doc.m_resources.size(), 9u);
  doc.m_brush_size = 1;
  // These four erasures take one square each, so there are four undo steps and 9 - 4 = 5 amounts
  // left.
  for (MapLoc s : {MapLoc(4, 4), MapLoc(5, 4), MapLoc(6, 4), MapLoc(4, 5)}) doc.erase_layers(s);
  EXPECT_EQ(doc.m_resources.size(), 5u);
  // The default is changed before undoing, so an undo that refilled squares from the current
  // default instead of the recorded amount would show 300.
  doc.m_default_resource = 300;
  for (int i = 0; i < 4; ++i) doc.undo();
  EXPECT_EQ(doc.m_resources.size(), 9u);
  for (const auto& [key, amount] : doc.m_resources) EXPECT_EQ(amount, 50);
  // The erasure of (4,4) was undone last, so it is the one done again, leaving 8; the next undo
  // puts it back.
  doc.redo();
  EXPECT_EQ(doc.m_resources.size(), 8u);
  doc.undo();
  EXPECT_EQ(doc.m_resources[MapLoc(4, 5).key()], 50);
}

TEST_F(Document, PlacementStacksCarriesAndRefuses) {
  blank(20, 20, false, false);
  // The database belongs to this document, so the test sets its own numbers: a capacity of 3 and a
  // value of 1 let exactly three infantry aboard, and the fourth click is refused.
  UnitType* transport = doc.m_unit_db->find_type(BasicId("TR"));
  transport->portage_capacity = 3;
  doc.m_unit_db->find_type(BasicId("IN"))->portage_value = 1;
  arm_unit("TR", true);
  doc.m_current_player = 0;
  doc.apply_tool(MapLoc(5, 5), true);
  EditorUnit* carrier = doc.find_square_unit(MapLoc(5, 5), LEVEL_GROUND);
  ASSERT_NE(carrier, nullptr);
  arm_unit("IN", true);
  for (int i = 0; i < 3; ++i) doc.apply_tool(MapLoc(5, 5), true);
  EXPECT_EQ(carrier->m_cargo.size(), 3u);
  EXPECT_NE(last().find("loaded onto"), std::string::npos);
  EXPECT_EQ(sounds, 0);
  doc.apply_tool(MapLoc(5, 5), true);
  EXPECT_EQ(carrier->m_cargo.size(), 3u);
  EXPECT_EQ(last(), carrier->m_name + " is too full to carry another " +
                        std::string(doc.m_unit_db->find_type(BasicId("IN"))->short_name));
  EXPECT_EQ(sounds, 1);
  doc.apply_tool(MapLoc(5, 5), false);  // while dragging: no sound
  EXPECT_EQ(sounds, 1);

  // Another player's unit: refused without a sound; a neutral one is loaded.
  doc.m_current_player = 1;
  doc.apply_tool(MapLoc(5, 5), true);
  EXPECT_EQ(last(), "Cannot Stack Units of different players");
  EXPECT_EQ(sounds, 1);
  // With room to spare, the capacity cannot be what decides the placements that follow.
  transport->portage_capacity = INT_MAX;
  arm_unit("IN", false);
  doc.apply_tool(MapLoc(5, 5), true);
  EXPECT_EQ(carrier->m_cargo.size(), 4u);
  // A neutral unit stays neutral aboard a player's carrier; loading does not change its owner.
  EXPECT_EQ(doc.find_unit(carrier->m_cargo.back())->m_owner, -1);
  // A type the carrier cannot take.
  arm_unit("CI", false);
  doc.apply_tool(MapLoc(5, 5), true);
  EXPECT_NE(last().find("cannot be carried by"), std::string::npos);

  // An unnamed type gets the ordinal name of the id it is about to take.
  arm_unit("AR", false);
  // next_id only looks at the counter without advancing it, so the placement that follows takes
  // this very id.
  const uint32_t id = EditorUnit::next_id();
  doc.apply_tool(MapLoc(8, 8), true);
  // Endings follow English ordinals, with 11, 12 and 13 as exceptions: 1021 gives 1021st, but 1011
  // gives 1011th because its last two digits are 11.
  const std::string expected = std::to_string(id) + (id % 10 == 1 && id % 100 != 11   ? "st"
                                                     : id % 10 == 2 && id % 100 != 12 ? "nd"
                                                     : id % 10 == 3 && id % 100 != 13 ? "rd"
                                                                                      : "th");
  // Calling rfind with position 0 tests for a prefix; the rest of the name after the space is left
  // open.
  EXPECT_EQ(doc.find_square_unit(MapLoc(8, 8), LEVEL_GROUND)->m_name.rfind(expected + " ", 0), 0u);

  // Undoing a placement removes the units and cannot be redone.
  arm_unit("AR", false);
  doc.m_brush_size = 3;
  doc.apply_tool(MapLoc(12, 12), true);
  // Taken after the placement, so it includes the nine new units around (12,12); the unit on (8,8)
  // lies outside that block.
  const std::size_t units = doc.m_units.size();
  doc.undo();
  EXPECT_EQ(last(), "9 unit(s) removed (Cannot be re-done)");
  EXPECT_EQ(doc.m_units.size(), units - 9);
  EXPECT_FALSE(doc.square_flag(MapLoc(12, 12)) & 0x80);
  const std::size_t redo = doc.m_redo.size();
  // The redo must neither bring the units back nor touch the redo list.
  doc.redo();
  EXPECT_EQ(doc.m_redo.size(), redo);
  EXPECT_EQ(doc.m_units.size(), units - 9);
}

TEST_F(Document, UnitAreaOperationsMoveWholeTreesAndPasteClones) {
  load_fixture();
  doc.m_unit_area_upper_left = MapLoc(5, 5);
  doc.m_unit_area_lower_right = MapLoc(7, 7);
  ASSERT_TRUE(doc.rotate_unit_area(true));  // (6,6) is the centre: it stays
  EXPECT_TRUE(doc.find_square_unit(MapLoc(6, 6), LEVEL_GROUND));
  doc.m_unit_area_upper_left = MapLoc(6, 6);
  doc.m_unit_area_lower_right = MapLoc(8, 8);
  // In columns 6 to 8 a left-right mirror turns x into 14 - x, and rows stay as they are.
  doc.flip_unit_area(true);  // (6,6) <-> (8,6); (8,8) <-> (6,8)
  EditorUnit* transport = doc.find_square_unit(MapLoc(8, 6), LEVEL_GROUND);
  ASSERT_NE(transport, nullptr);
  EXPECT_EQ(transport->m_id, 1002);
  // Cargo keeps its own location, which has to follow the carrier when the whole tree moves.
  EXPECT_EQ(doc.find_unit(1003)->m_loc, MapLoc(8, 6));
  EXPECT_EQ(doc.find_square_unit(MapLoc(6, 8), LEVEL_GROUND)->m_id, 1006);
  EXPECT_FALSE(doc.square_flag(MapLoc(6, 6)) & 0x80);

  // The area is still (6,6) to (8,8), so the clipboard holds the transport at offset (2,0) and the
  // infantry at (0,2). Cargo travels inside its carrier's entry and is not counted separately.
  doc.copy_unit_area();
  EXPECT_EQ(doc.m_unit_clipboard.size(), 2u);
  const std::size_t before = doc.m_units.size();
  doc.m_unit_area_upper_left = MapLoc(18, 10);  // wraps across the right edge
  doc.m_unit_area_lower_right = MapLoc(0, 12);
  doc.paste_unit_area();
  // Offset (2,0) from column 18 gives 20, which wraps to column 0 on this map 20 wide.
  EditorUnit* copy = doc.find_square_unit(MapLoc(0, 10), LEVEL_GROUND);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_type, BasicId("TR"));
  EXPECT_EQ(copy->m_cargo.size(), 2u);
  // Copies get ids of their own; sharing one would make find_unit ambiguous.
  EXPECT_NE(copy->m_id, 1002);
  EXPECT_EQ(doc.m_units.size(), before + 4);  // transport and cargo; the infantry fell to (0, 12)
  doc.paste_unit_area();  // a second paste replaces the first
  EXPECT_EQ(doc.m_units.size(), before + 4);
  doc.m_unit_area_upper_left = MapLoc(18, 10);
  doc.m_unit_area_lower_right = MapLoc(19, 11);  // 2 x 2: only the offsets inside
  // Neither offset (2,0) nor (0,2) fits a 2 x 2 area, so nothing is placed, and the clipboard
  // stays whole for a later paste.
  doc.paste_unit_area();
  EXPECT_TRUE(doc.find_square_unit(MapLoc(18, 10), LEVEL_GROUND) == nullptr);
  EXPECT_EQ(doc.m_unit_clipboard.size(), 2u);
  doc.delete_units_in_area();
  doc.m_unit_area_upper_left = MapLoc(18, 10);
  doc.m_unit_area_lower_right = MapLoc(0, 12);
  // Over the full 3 x 3 area the deletion takes cargo along with its carrier, which brings the
  // count back to that before the first paste.
  doc.delete_units_in_area();
  EXPECT_EQ(doc.m_units.size(), before);
}

TEST_F(Document, ResetEmptiesTheDocumentAndBothHistoriesButNotTheIdCounter) {
  load_fixture();
  paint('f', 3, MapLoc(10, 10));
  paint('M', 3, MapLoc(10, 10));
  // Two strokes and one undo leave one step in each history, so the reset has something to clear
  // in both.
  doc.undo();
  ASSERT_FALSE(doc.m_undo.empty());
  ASSERT_FALSE(doc.m_redo.empty());
  const uint32_t next = EditorUnit::next_id();
  doc.reset();
  EXPECT_FALSE(doc.has_document());
  EXPECT_TRUE(doc.m_undo.empty());
  EXPECT_TRUE(doc.m_redo.empty());
  // The one colour kept is that of owner -1, the neutral side; the seats' colours go with the
  // seats.
  EXPECT_EQ(doc.m_primary_colours.size(), 1u);
  EXPECT_TRUE(doc.m_primary_colours.count(-1));
  EXPECT_TRUE(doc.m_players.empty() && doc.m_alliances.empty() && doc.m_labels.empty() && doc.m_units.empty());
  // The counter is shared by all documents through a static call, so a reset must not wind it
  // back.
  EXPECT_EQ(EditorUnit::next_id(), next);
  doc.undo();  // nothing from the old map
  EXPECT_EQ(last(), "Nothing left to undo");
}

// A map on databases the player made, which live only in the player's copy of
// the database folders, opens again: the folder check finds the player's copy.
TEST_F(Document, AMapOnThePlayersOwnDatabasesOpensAgain) {
  testsupport::TempInstall install(false);
  for (const char* kind : {"Terr", "Unit"}) {
    const std::string mine = install.mine(std::string("Data/DB/") + kind + "/Mine");
    std::filesystem::create_directories(mine);
    std::filesystem::copy(db_root() + "/" + kind + "/Veldmark", mine, std::filesystem::copy_options::recursive);
  }
  auto terr = load_terrain();
  // The saved file names its terrain database by icon_name, so changing it in memory makes the map
  // ask for the copied folder.
  replace_string(terr->icon_name, "Mine");
  MapBody body;
  body.unit_db_name = "Mine";
  body.width = 8;
  body.height = 6;
  // The grid is stored by column: 8 columns of 6 squares each.
  body.grid.assign(8, std::vector<uint16_t>(6, static_cast<uint16_t>(terr->find_category('C')->icon_base)));
  ASSERT_EQ(save_map_file(dir.path().c_str(), "mine.qmp", *terr, body), 0);
  const std::string terr_folder = install.path("Data/DB/Terr"), unit_folder = install.path("Data/DB/Unit");
  const EditorFileResult r = doc.load_map(dir.path() + "/mine.qmp", terr_folder, unit_folder);
  ASSERT_TRUE(r.ok()) << r.code << " " << r.title << " " << r.message;
  // The recorded directory is the folder passed to load_map plus the database's name.
  EXPECT_EQ(std::string(doc.m_terr_db->directory), terr_folder + "/Mine");
  EXPECT_FALSE(doc.m_terrain_categories.empty());
}

// A hostile scenario: squares off the map, owners and treaties of seats that do
// not exist, ids used twice, a host that is missing and a ring of hosts.
TEST_F(Document, LoadedFilesAreCheckedAsAGameStartChecksThem) {
  auto terr = load_terrain();
  MapBody body;
  body.unit_db_name = "Veldmark";
  body.width = 10;
  body.height = 10;
  body.grid.assign(10, std::vector<uint16_t>(10, static_cast<uint16_t>(terr->find_category('C')->icon_base)));
  // On a 10 x 10 map one road is good and one lies off it; the resource at y 40 and the label at x
  // 99 lie off it as well.
  body.roads = {MapLoc(3, 3), MapLoc(50, 3)};
  body.resources[MapLoc(4, 40).key()] = 7;
  body.labels[MapLoc(99, 1).key()] = "Away";
  // The arguments are id, x, y, type, owner and, where given, host. Units 4 and 5 name each other
  // as host, which makes the ring, and unit 3 names a host 99 that is not stored.
  body.units = {stored(1, 2, 2, "IN", 7),    stored(2, 40, 2, "IN", 0),  stored(1, 3, 3, "IN", 0),
                stored(3, 4, 4, "TR", 0, 99), stored(4, 5, 5, "TR", 0, 5), stored(5, 5, 5, "TR", 0, 4),
                stored(6, 2, 2, "CI", 0),    stored(7, 6, 6, "ZZ", 0)};
  body.units[0].level = LEVEL_GROUND;
  ScenarioSides sides;
  // One side means that seat 0 is the only one, so owner 7 and the treaties with seats 9 and -1
  // point at nobody.
  sides.push_back(std::make_unique<ScenarioSide>());
  ASSERT_EQ(save_scenario_file(dir.path().c_str(), "bad.qsn", *terr, body, sides, OwnedString(""),
                               {TreatyRecord{0, 9, 0}, TreatyRecord{-1, 0, 0}}),
            0);
  ASSERT_TRUE(doc.load_scenario(dir.path() + "/bad.qsn", terr_root(), unit_root()).ok());
  EXPECT_EQ(doc.find_unit(1)->m_owner, -1);  // seat 7 does not exist
  EXPECT_FALSE(doc.find_unit(2));             // off the map
  EXPECT_EQ(doc.find_unit(1)->m_loc, MapLoc(2, 2));  // the second id 1 is refused
  EXPECT_EQ(doc.find_unit(3)->m_host, -1);    // its host is not in the file
  EXPECT_TRUE(doc.find_square_unit(MapLoc(4, 4), LEVEL_GROUND));
  ASSERT_TRUE(doc.find_unit(4) && doc.find_unit(5));  // the ring is broken
  // Which of the two loses its host is left open; it is enough that one of them becomes a top
  // unit.
  EXPECT_TRUE(doc.find_unit(4)->m_host == -1 || doc.find_unit(5)->m_host == -1);
  EXPECT_FALSE(doc.find_unit(6));  // a second ground unit on (2, 2)
  EXPECT_FALSE(doc.find_unit(7));  // a type the database lacks
  EXPECT_TRUE(doc.m_alliances.empty());
  EXPECT_EQ(doc.m_roads.size(), 1u);
  EXPECT_TRUE(doc.m_resources.empty());
  EXPECT_TRUE(doc.m_labels.empty());
  for (const auto& [id, unit] : doc.m_units) {
    std::vector<EditorUnit*> tree;
    doc.collect_unit_tree(*doc.top_host(*unit), tree);  // ends: no ring is left
  }

  // A terrain database name that would leave the database folder.
  body.units.clear();
  // The same body loads under its proper database name, so the failures below come from the
  // changed name alone.
  ASSERT_EQ(save_map_file(dir.path().c_str(), "bad.qmp", *terr, body), 0);
  const EditorFileResult ok = doc.load_map(dir.path() + "/bad.qmp", terr_root(), unit_root());
  EXPECT_TRUE(ok.ok());
  // A terrain database name that would leave the database folder is refused by
  // the summary; one whose folder does not exist by the database check.
  const std::pair<const char*, const char*> names[] = {{"../Terr/Veldmark", "While Loading A Map"},
                                                       {"Nowhere", "While Confirming Terrain DB"}};
  for (auto [name, title] : names) {
    replace_string(terr->icon_name, name);
    save_map_file(dir.path().c_str(), "other.qmp", *terr, body);
    const EditorFileResult r = doc.load_map(dir.path() + "/other.qmp", terr_root(), unit_root());
    EXPECT_EQ(r.code, 1) << name;
    EXPECT_EQ(r.title, title);
    // A map was open before the first of these loads; a failed load leaves no document rather than
    // the old one.
    EXPECT_FALSE(doc.has_document());
  }
  // A broken file.
  const EditorFileResult gone = doc.load_scenario(dir.path() + "/none.qsn", terr_root(), unit_root());
  EXPECT_NE(gone.code, 0);
  EXPECT_EQ(gone.title, "While Loading A Scenario");
}

TEST_F(Document, SavingAScenarioNeedsPlayers) {
  blank(10, 10, false, false);
  // A blank map has no seats, so the save is refused with a message for the user.
  const EditorFileResult r = doc.save_scenario(dir.path(), "x.qsn");
  EXPECT_EQ(r.title, "No Players");
  EXPECT_EQ(r.message, "This scenario has no players. Please save as a map.");
  doc.m_unit_db.reset();
  EXPECT_TRUE(doc.save_scenario(dir.path(), "x.qsn").ok());  // nothing happens without a unit database
  // Unlike the scenario save, this one does write its file without a unit database, and the next
  // line loads it.
  EXPECT_TRUE(doc.save_map(dir.path(), "x.qmp").ok());
  ASSERT_TRUE(doc.load_map(dir.path() + "/x.qmp", terr_root(), unit_root()).ok());
  EXPECT_FALSE(doc.m_unit_db);  // a map that names no unit database loads without one
}

// A database folder that lacks a picture: the list of missing files, and no document.
TEST_F(Document, MissingImageFilesAreListedAndNothingIsLoaded) {
  namespace fs = std::filesystem;
  const fs::path terr = fs::path(dir.path()) / "Terr";
  const fs::path unit = fs::path(dir.path()) / "Unit";
  fs::create_directories(terr);
  fs::create_directories(unit);
  fs::copy(terr_root() + "/Veldmark", terr / "Veldmark", fs::copy_options::recursive);
  fs::copy(unit_root() + "/Veldmark", unit / "Veldmark", fs::copy_options::recursive);
  // Both databases are copied so that the picture can be removed without touching the shared ones.
  fs::remove(terr / "Veldmark" / "deep_sea.bmp");
  // The scenario is written with the complete database, so the gap is first met when loading from
  // the copied folders.
  write_fixture(dir.path(), "fixture.qsn", *load_terrain());
  const EditorFileResult r = doc.load_scenario(dir.path() + "/fixture.qsn", terr.string(), unit.string());
  EXPECT_EQ(r.message.rfind("The following Image Files are missing from the Databases. (Veldmark, ", 0), 0u)
      << r.message;
  // In the message each missing file name ends with a carriage return and a line feed.
  EXPECT_NE(r.message.find("deep_sea.bmp\r\n"), std::string::npos);
  EXPECT_FALSE(doc.has_document());
}

TEST(LevelName, NamesEveryLevel) {
  // Levels 0 and 1 share a name, and values outside 0 to 4, such as -1 and 5, fall back to Ground.
  const std::pair<int, const char*> cases[] = {{0, "Orbital"},  {1, "Orbital"},    {2, "Overflight"}, {3, "Ground"},
                                               {4, "Sub-Ground"}, {-1, "Ground"}, {5, "Ground"}};
  for (auto [level, name] : cases) EXPECT_STREQ(level_name(level), name) << level;
}
