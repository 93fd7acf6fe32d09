/*
 * Turns the values of the New Map dialog into a map in a MapEditorDocument with the help of world
 * builder libraries. MapEditor::new_map loads the terrain and unit databases into the document and
 * opens the modal dialog; its OK button leads to make_new_map, which checks the values, tries the
 * builders and calls build_new_map. The long build steps run on a worker thread while the calling
 * thread keeps pumping messages, and the built map enters the document only after the last of them
 * has succeeded. The dialog code shares g_dialog and city_ratio(), and the worker's busy flag is
 * guarded by the MAP_LOCK mutex.
 */
#include "editor/new_map.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "control/named_mutex.h"
#include "control/threads.h"
#include "editor/editor_document.h"
#include "editor/map_editor.h"
#include "engine/terrain_variants.h"
#include "engine/world_builder_bridge.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "platform/core/files.h"
#include "platform/core/library.h"
#include "platform/core/user_files.h"
#include "settings/mt_random.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "settings/util.h"
#include "settings/property_store.h"
#include "shell/client_base.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"
#include "shell/progress_window.h"

using namespace plat;

// One city for each `ratio` squares, with a random range of ten percent to either side. 100 x 80
// at ratio 50 gives 160 cities, low 144, high 176; division rounds down, so 15 cities give 13 and
// 16. The area is multiplied as long long so that it cannot overflow an int. A ratio of zero or
// less returns the default CityCount.
CityCount keep_ratio_cities(int width, int height, int ratio) {
  CityCount c;
  if (ratio <= 0) return c;
  c.cities = static_cast<int>(static_cast<long long>(width) * height / ratio);
  c.low = c.cities * 90 / 100;
  c.high = c.cities * 110 / 100;
  return c;
}

// Adds one text per failed check, so the user hears of them together; an empty list means the
// values may be used. A low/high pair counts only while its random box is ticked, and equal ends
// pass. The limits on the map size are not tested here but in build_new_map, after the draw.
std::vector<std::string> new_map_errors(const NewMapValues& v) {
  std::vector<std::string> errors;
  if (v.width_random && v.width_high < v.width_low) errors.emplace_back("Random Width Settings Incorrect");
  if (v.height_random && v.height_high < v.height_low) errors.emplace_back("Random Height Settings Incorrect");
  if (v.cities_random && v.cities_high < v.cities_low) errors.emplace_back("Random City Settings Incorrect");
  if (v.base_efficiency < 1) errors.emplace_back("Base Efficiency Must Be Greater Than 0");
  if (v.variance < 0 || v.variance > 100) errors.emplace_back("Variance Must Be Between  0 and 100");
  if (v.specialty < 0 || v.specialty > 100)
    errors.emplace_back("city Specialty Percentage Must Be Between  0 and 100");
  return errors;
}

// The value is set first because the save takes only the id and has to find the new value in the
// store.
void set_and_save_int_property(PropertyId id, int value) {
  set_int_property(id, value);
  save_int_property(id);
}

void set_and_save_bool_property(PropertyId id, bool value) {
  set_bool_property(id, value);
  save_bool_property(id);
}

// ---- the worker

namespace {

// The mutex object exists from the first call, but it is created under its name only by
// run_on_map_worker, which is why map_worker_busy asks is_created first.
NamedMutex& map_lock() {
  static NamedMutex lock;
  return lock;
}
// True from just before a job starts until it has returned. Once the mutex is created, it is read
// and written only under map_lock().
bool g_map_busy = false;

// Points to the caller's job and owns nothing. The block lives on the stack of run_on_map_worker,
// which must therefore join the thread before it returns.
struct WorkerBlock {
  const std::function<void()>* job;
};

// Thread entry: runs the job, then reports its end through the flag and a wake-up message.
uint32_t map_worker(void* argument) {
  auto* block = static_cast<WorkerBlock*>(argument);
  (*block->job)();
  // The flag has to fall before the message is posted. The other way round, the waiting loop could
  // wake, still see a busy worker and go back to sleep with no further message to wake it.
  map_lock().wait(INFINITE);
  g_map_busy = false;
  map_lock().release();
  // The waiting loop sleeps in its message fetch: wake it.
  if (g_main_window) post_message(g_main_window, WM_NULL, 0, 0);
  return 1;
}

// A run's random size or count.
int draw_between(bool random, int fixed, int low, int high) {
  // A fixed value passes through unchecked. For a random one the +1 counts both ends, so 50 to 60
  // asks for one of 11 values. High must not be below low; new_map_errors has refused that case
  // earlier.
  if (!random) return fixed;
  return low + static_cast<int>(mt_random2(static_cast<uint32_t>(high - low + 1)));
}

}  // namespace

// Before the first run the mutex is not created and no worker exists, so the flag can be read
// without it.
bool map_worker_busy() {
  if (!map_lock().is_created()) return g_map_busy;
  NamedMutexLock hold(map_lock());
  return g_map_busy;
}

// Runs the job on its own thread and returns when it has ended, handling window messages
// meanwhile. False means that the program was quitting before the job was done; it says nothing
// about the job's own result, which has to come back through captured variables.
bool run_on_map_worker(const std::function<void()>& job) {
  map_lock().create("MAP_LOCK");
  WorkerBlock block{&job};
  {
    // Set before the thread is resumed. If it were set afterwards, a short job could clear the
    // flag first, and the loop below would then wait for an end that has already passed.
    NamedMutexLock hold(map_lock());
    g_map_busy = true;
  }
  std::unique_ptr<WorkerThread> worker = create_suspended_thread(map_worker, &block);
  // Without a thread the job runs right here. The result is the same, but no messages are handled
  // until it ends.
  if (!worker) {
    job();
    NamedMutexLock hold(map_lock());
    g_map_busy = false;
    return true;
  }
  resume_thread(*worker);
  // The pump comes before the test, so even a job that is already done costs one round; the
  // worker's WM_NULL makes sure there is a message to fetch.
  for (;;) {
    ClientBase::pump_message();
    if (!map_worker_busy() || g_quit) break;
  }
  // Read before the join, because after it the flag is down in either case. A quit that arrives
  // when the job has already ended still counts as a finished run.
  const bool quit = map_worker_busy() && g_quit;
  // The builder cannot be interrupted; its thread ends with its job.
  worker->stop_and_join();
  return !quit;
}

// Turns the unit builder's records into units of the document and returns how many were added. The
// document must already have its final size and its unit database, since the records are checked
// against the former and built from the latter.
int place_builder_units(MapEditorDocument& doc, const std::vector<BuilderUnit>& records) {
  int placed = 0;
  for (const BuilderUnit& r : records) {
    if (r.unit_id != -1) {
      // The builder's list ends at the first record that links elsewhere.
      if (assert_switch_on()) show_assertion("r.unit_id == -1", "MapEditorNewMap", __LINE__);
      break;
    }
    // The mask makes one upper test enough: an x of -1 becomes 65535 and fails against the map
    // width, so no separate test for negative values is needed.
    const int x = r.x & 0xFFFF, y = r.y & 0xFFFF;
    // A library may answer anything: squares off the map and unknown hosts are skipped.
    if (x >= doc.m_map_width || y >= doc.m_map_height || r.level < 0 || r.level > 4) continue;
    // `reserved` carries the number of the host unit, or -1 for none. The lookup sees only units
    // already in the document, so a host has to come before its passengers in the list.
    if (r.reserved != -1 && !doc.find_unit(r.reserved)) continue;
    const BasicId type(r.type);
    auto unit = std::make_unique<EditorUnit>(MapLoc(x, y), r.level, r.owner, type, doc.new_unit_name(type),
                                             doc.m_unit_db.get());
    unit->m_host = r.reserved;
    unit->m_flag_a = r.capital != 0;
    unit->m_flag_b = r.important != 0;
    unit->m_efficiency = r.efficiency;
    unit->m_specialty = BasicId(r.specialty);
    // The fields are filled before this call because the move leaves `unit` empty.
    doc.adopt_unit(std::move(unit));
    ++placed;
  }
  return placed;
}

// The callbacks that let a builder drive the progress window. The block is static, so the pointer
// stays valid across the worker runs that use it.
BuildProgress* editor_build_progress() {
  static BuildProgress block{progress_set_title, progress_set_line1, progress_set_line2, progress_set_position};
  return &block;
}

namespace {

// The loader is given null, not an empty string, when no external builder was chosen.
const char* builder_name(const std::string& name) { return name.empty() ? nullptr : name.c_str(); }

}  // namespace

// Makes terrain, then units, then the finishing pass, and only then changes the document, whose
// databases must be loaded beforehand. A false return comes in three forms that make_new_map tells
// apart: a text in `error`, a code with `error_title` for a failed database check, or neither, for
// example when the user quits during a run.
bool build_new_map(MapEditorDocument& doc, const NewMapValues& v, const BuilderChoice& builders, std::string& error,
                   std::string& error_title, int& error_code) {
  error_code = 0;
  // The common way out on failure. It also runs before a progress window or a builder exists, so
  // both clean-up calls must cope with having nothing to do. A null text leaves `error` as it was.
  auto fail = [&](const char* text) {
    if (text) error = text;
    close_progress_window();
    unload_world_builder();
    return false;
  };
  if (!doc.m_terr_db || doc.m_terr_db->categories.empty())
    return fail("World Builder does not Support Terrain DB");
  if (!load_world_builder(builder_name(builders.terrain))) return fail("Cannot Initialize Map World-Building DLL");
  // A result other than zero is an error code. It travels to the caller, which shows it with
  // show_error instead of as plain text.
  if (int code = wb_set_databases(doc.m_unit_db.get(), doc.m_terr_db.get())) {
    error_title = "Database Check";
    error_code = code;
    return fail(nullptr);
  }
  const int width = draw_between(v.width_random, v.width, v.width_low, v.width_high);
  const int height = draw_between(v.height_random, v.height, v.height_low, v.height_high);
  // Tested after the draw, so typed and random sizes are both covered. A random width of 900 to
  // 1100 passes new_map_errors, yet it fails here whenever more than 1000 is drawn.
  if (width < 1 || height < 1 || width > 1000 || height > 1000)
    return fail("Map Width And Height Must Be Between 1 and 1000");
  // Stored by column, grid[x][y], the layout that the document's terrain takes over below.
  MapEditorDocument::Grid grid(static_cast<std::size_t>(width), std::vector<uint16_t>(static_cast<std::size_t>(height)));
  // The builder gets bare pointers into the grid, so no column may be resized while they are in
  // use.
  std::vector<uint16_t*> columns;
  for (auto& column : grid) columns.push_back(column.data());
  BuildProgress* progress = editor_build_progress();
  create_progress_window(nullptr);
  show_progress_window();
  // The index is the row in kSliderRows, not the place in the call: the builder takes land, cold,
  // continents, dry, flat and poor, which are rows 4, 3, 0, 2, 1 and 5. The wraps go in as
  // vertical, then horizontal, whereas make_blank takes them the other way round.
  const int* s = v.slider;
  const bool* r = v.slider_random;
  // Land/water, cold/hot, continents/islands, dry/wet, flat/mountainous, poor/rich.
  if (!run_on_map_worker([&] {
        wb_make_map(columns.data(), width, height, v.v_wrap, v.h_wrap, r[4], s[4], r[3], s[3], r[0], s[0], r[2], s[2],
                    r[1], s[1], r[5], s[5], 1, 1, progress);
      }))
    return fail(nullptr);
  // A single letter that the terrain database does not know refuses the whole map, while the
  // document is still untouched.
  for (const auto& column : grid)
    for (uint16_t letter : column)
      if (!doc.m_terr_db->find_category(letter)) return fail("World Builder does not Support Terrain DB");
  // The count sizes the buffer and the fetch then cuts it to what was delivered: a count of 12 and
  // a fetch of 10 leave 10 entries. Negative answers become 0, since as a size_t they would ask
  // for a huge buffer. Roads and resources have to be read now, before the terrain builder is
  // unloaded.
  std::vector<BuilderSquare> roads(static_cast<std::size_t>(std::max(0, wb_number_of_roads())));
  roads.resize(static_cast<std::size_t>(std::max(0, wb_fetch_roads(roads.data()))));
  std::vector<BuilderResource> resources(static_cast<std::size_t>(std::max(0, wb_number_of_resources())));
  resources.resize(static_cast<std::size_t>(std::max(0, wb_fetch_resources(resources.data()))));
  std::vector<BuilderUnit> units;
  // With a fixed count of zero no unit builder is loaded and `units` stays empty.
  if (v.cities > 0 || v.cities_random) {
    // The two builders take turns in one slot: the terrain builder goes before the unit builder is
    // loaded, and the new one must be given the databases again.
    unload_world_builder();
    if (!load_world_builder(builder_name(builders.units))) return fail("Cannot Initialize Scn World-Building DLL");
    if (int code = wb_set_databases(doc.m_unit_db.get(), doc.m_terr_db.get())) {
      error_title = "Database Check";
      error_code = code;
      return fail(nullptr);
    }
    const int cities = draw_between(v.cities_random, v.cities, v.cities_low, v.cities_high);
    // The unit builder works on the same columns, so it sees the terrain that has just been made.
    if (!run_on_map_worker([&] {
          wb_make_units_and_mines(columns.data(), width, height, v.v_wrap, v.h_wrap, cities, v.base_efficiency,
                                  v.variance, v.specialty, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, progress);
        }))
      return fail(nullptr);
    units.resize(static_cast<std::size_t>(std::max(0, wb_number_of_units())));
    units.resize(static_cast<std::size_t>(std::max(0, wb_fetch_units(units.data()))));
  }
  // Two answers are tested: the return value tells whether the user quit, and `pretty`, set by the
  // job, whether the pass itself succeeded. Neither failure has a text to show.
  bool pretty = false;
  if (!run_on_map_worker([&] { pretty = make_map_pretty(grid, width, height, v.v_wrap, v.h_wrap, progress); }) ||
      !pretty)
    return fail(nullptr);
  // Read before the next line moves the database out of the document. The list is not empty; that
  // was tested at the start.
  const uint16_t first = doc.m_terr_db->categories[0]->id;
  doc.make_blank(std::move(doc.m_terr_db), std::move(doc.m_unit_db), width, height, v.h_wrap, v.v_wrap, first);
  // make_blank has set the size and wraps, and the built grid of the same width and height now
  // replaces its terrain.
  doc.m_terrain = std::move(grid);
  for (const BuilderSquare& road : roads)
    if (road.x >= 0 && road.x < width && road.y >= 0 && road.y < height) doc.m_roads.insert(MapLoc(road.x, road.y).key());
  // Records off the map are dropped, as with the roads. If two name the same square, the later
  // value stays.
  for (const BuilderResource& res : resources)
    if (res.x >= 0 && res.x < width && res.y >= 0 && res.y < height)
      doc.m_resources[MapLoc(res.x, res.y).key()] = res.value;
  // Has to follow make_blank, because the squares are checked against the new map's size.
  place_builder_units(doc, units);
  unload_world_builder();
  progress_end();
  return true;
}

// ---- dialog 188

const SliderRow kSliderRows[6] = {
    {1143, 1144, 1421, 1145, 1146, "Continents", "Islands"}, {1151, 1152, 1420, 1153, 1154, "Flat", "Mountainous"},
    {1155, 1156, 1419, 1157, 1158, "Dry", "Wet"},            {1159, 1160, 1422, 1161, 1162, "Cold", "Hot"},
    {1412, 1413, 1418, 1414, 1191, "Land", "Water"},         {1167, 1169, 1423, 2347, 2349, "Poor", "Rich"},
};

namespace {

// ES_NUMBER keeps typing to digits but sets no limits, so the values still need new_map_errors.
constexpr unsigned kNumber = ES_NUMBER | ES_CENTER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr unsigned kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
// Owner-drawn: these buttons are painted by editor_dialog_prelude when WM_DRAWITEM arrives.
constexpr unsigned kButton = BS_OWNERDRAW | WS_TABSTOP;

// Slider rows of "Basic World Settings": random box, left word, slider, right word,
// the shares under the slider. Row i at y = 88 + 22 i.
#define NM_SLIDER_ROW(i, slider, random, value, left, right)                              \
  {"Button", random, 176, 88 + 22 * (i), 18, 12, kCheck, ""},                             \
      {"Static", left, 196, 90 + 22 * (i), 48, 10, SS_RIGHT, ""},                          \
      {"msctls_trackbar32", slider, 246, 88 + 22 * (i), 50, 12, TBS_HORZ | WS_TABSTOP, ""}, \
      {"Static", right, 298, 90 + 22 * (i), 50, 10, SS_LEFT, ""},                           \
      {"Static", value, 246, 100 + 22 * (i), 50, 9, SS_CENTER, ""}

// The texts are empty here and set in WM_INITDIALOG. The slider rows stand in another order than
// in kSliderRows: Land/Water is at the top here but has index 4 there. The ids tie the two
// together, so moving a row here changes only its place on screen.
constexpr DialogControl kNewMapControls[] = {
    {"Button", IDC_NM_BASICS, 6, 4, 158, 100, BS_GROUPBOX, ""},
    {"Static", IDC_NM_WIDTH_LABEL, 12, 17, 34, 10, SS_LEFT, ""},
    {"Edit", IDC_NM_WIDTH, 48, 15, 28, 12, kNumber, ""},
    {"Button", IDC_NM_WIDTH_RAND, 82, 15, 70, 12, kCheck, ""},
    {"Edit", IDC_NM_WIDTH_LOW, 48, 30, 28, 12, kNumber, ""},
    {"Static", IDC_NM_WIDTH_TO, 80, 32, 12, 10, SS_CENTER, ""},
    {"Edit", IDC_NM_WIDTH_HIGH, 94, 30, 28, 12, kNumber, ""},
    {"Static", IDC_NM_HEIGHT_LABEL, 12, 48, 34, 10, SS_LEFT, ""},
    {"Edit", IDC_NM_HEIGHT, 48, 46, 28, 12, kNumber, ""},
    {"Button", IDC_NM_HEIGHT_RAND, 82, 46, 70, 12, kCheck, ""},
    {"Edit", IDC_NM_HEIGHT_LOW, 48, 61, 28, 12, kNumber, ""},
    {"Static", IDC_NM_HEIGHT_TO, 80, 63, 12, 10, SS_CENTER, ""},
    {"Edit", IDC_NM_HEIGHT_HIGH, 94, 61, 28, 12, kNumber, ""},
    {"Button", IDC_NM_V_WRAP, 12, 76, 140, 12, kCheck, ""},
    {"Button", IDC_NM_H_WRAP, 12, 89, 140, 12, kCheck, ""},
    {"Button", IDC_NM_EXTRAS, 6, 108, 158, 114, BS_GROUPBOX, ""},
    {"Static", IDC_NM_CITIES_LABEL, 12, 121, 34, 10, SS_LEFT, ""},
    {"Edit", IDC_NM_CITIES, 48, 119, 28, 12, kNumber, ""},
    {"Button", IDC_NM_CITIES_RAND, 82, 119, 70, 12, kCheck, ""},
    {"Edit", IDC_NM_CITIES_LOW, 48, 134, 28, 12, kNumber, ""},
    {"Static", IDC_NM_CITIES_TO, 80, 136, 12, 10, SS_CENTER, ""},
    {"Edit", IDC_NM_CITIES_HIGH, 94, 134, 28, 12, kNumber, ""},
    {"Button", IDC_NM_RATIO_ON, 12, 151, 100, 12, kCheck, ""},
    {"Edit", IDC_NM_RATIO, 118, 151, 28, 12, kNumber, ""},
    {"Static", IDC_NM_BEFF_LABEL, 12, 170, 50, 10, SS_LEFT, ""},
    {"Edit", IDC_NM_BEFF, 64, 168, 28, 12, kNumber, ""},
    {"Static", IDC_NM_VAR_LABEL, 12, 186, 50, 10, SS_LEFT, ""},
    {"Edit", IDC_NM_VAR, 64, 184, 28, 12, kNumber, ""},
    {"Static", IDC_NM_SPEC_LABEL, 12, 202, 50, 10, SS_LEFT, ""},
    {"Edit", IDC_NM_SPEC, 64, 200, 28, 12, kNumber, ""},
    {"Button", IDC_NM_TERRAIN_DLL, 170, 4, 180, 32, BS_GROUPBOX, ""},
    {"Button", IDC_NM_TERRAIN_USE, 176, 17, 32, 12, kCheck, ""},
    {"Button", IDC_NM_TERRAIN_FIND, 210, 17, 32, 12, kButton, ""},
    {"Edit", IDC_NM_TERRAIN_NAME, 246, 17, 98, 12, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, ""},
    {"Button", IDC_NM_UNIT_DLL, 170, 40, 180, 32, BS_GROUPBOX, ""},
    {"Button", IDC_NM_UNIT_USE, 176, 53, 32, 12, kCheck, ""},
    {"Button", IDC_NM_UNIT_FIND, 210, 53, 32, 12, kButton, ""},
    {"Edit", IDC_NM_UNIT_NAME, 246, 53, 98, 12, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, ""},
    {"Button", IDC_NM_WORLD, 170, 76, 180, 146, BS_GROUPBOX, ""},
    NM_SLIDER_ROW(0, 1412, 1413, 1418, 1414, 1191),
    NM_SLIDER_ROW(1, 1143, 1144, 1421, 1145, 1146),
    NM_SLIDER_ROW(2, 1155, 1156, 1419, 1157, 1158),
    NM_SLIDER_ROW(3, 1151, 1152, 1420, 1153, 1154),
    NM_SLIDER_ROW(4, 1159, 1160, 1422, 1161, 1162),
    NM_SLIDER_ROW(5, 1167, 1169, 1423, 2347, 2349),
    {"Button", IDOK, 112, 230, 60, 14, kButton, ""},
    {"Button", IDCANCEL, 184, 230, 60, 14, kButton, ""},
};
#undef NM_SLIDER_ROW

constexpr DialogTemplate kNewMapTemplate = {IDD_NEW_MAP, 356, 252, "Arial Bold", 10,
                                            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, "New Map",
                                            kNewMapControls};

// State of the open dialog. There is a single copy, so only one New Map dialog can be open at a
// time.
struct NewMapDialog {
  // True while fill_new_map_dialog writes the fields, so that a change of the ratio field is not
  // taken for the user's typing.
  bool filling = false;
  // The menu bar, made in WM_INITDIALOG and given up in WM_DESTROY.
  Hmenu menu = nullptr;
};
NewMapDialog g_dialog;

int field(Hwnd d, int id) { return parse_decimal(dialog_item_text(d, id).c_str()); }
bool checked(Hwnd d, int id) { return dialog_button_checked(d, id) == BST_CHECKED; }
void set_check(Hwnd d, int id, bool on) { check_dialog_button(d, id, on ? BST_CHECKED : BST_UNCHECKED); }
void set_read_only(Hwnd d, int id, bool on) { edit_set_read_only(dialog_item(d, id), on); }

// The slider's position is the share of the right-hand word: at 30 the Land/Water row shows "70 /
// 30". A random row has no share to show yet.
void show_shares(Hwnd d, const SliderRow& row) {
  if (checked(d, row.random)) {
    set_dialog_item_text(d, row.value, "? / ?");
    return;
  }
  const int pos = trackbar_pos(dialog_item(d, row.slider));
  char text[32];
  std::snprintf(text, sizeof text, "%d / %d", 100 - pos, pos);
  set_dialog_item_text(d, row.value, text);
}

// The size randomize boxes decide whether the keep-ratio rule may run.
void apply_size_randomize(Hwnd d) {
  const bool w = checked(d, IDC_NM_WIDTH_RAND), h = checked(d, IDC_NM_HEIGHT_RAND);
  set_read_only(d, IDC_NM_WIDTH, w);
  set_read_only(d, IDC_NM_HEIGHT, h);
  // A random size leaves no fixed area to divide, so the keep-ratio box is unticked and locked
  // along with its number.
  if (w || h) set_check(d, IDC_NM_RATIO_ON, false);
  enable_window(dialog_item(d, IDC_NM_RATIO_ON), !w && !h);
  set_read_only(d, IDC_NM_RATIO, w || h);
}

// Finds the row by its slider or its random box; null for other ids, so callers have to test the
// result.
const SliderRow* slider_row_of(int id) {
  for (const SliderRow& row : kSliderRows)
    if (row.slider == id || row.random == id) return &row;
  return nullptr;
}

}  // namespace

// Returns the bare name of the picked plug-in. It is empty if the user cancels or the file has no
// usable name, and the dialog then keeps the name it had.
std::string chosen_builder(Hwnd d) {
  // The plug-in folders, the installation's and the player's, listed together.
  std::string folder = plat::plugin_directory();
  std::string file;
  if (!choose_file_dialog(d, false, folder, file, "Quorvale World Build Plug-in(*.so)", "so",
                          "Select The World Build To Load"))
    return "";
  return world_builder_name(file);
}

// Strips the ending in either letter case: "hills.so" and "hills.DLL" both give "hills". The
// result is empty for other endings, for a file that is nothing but an ending, and for a name that
// is not a plain file name.
std::string world_builder_name(const std::string& file) {
  // The configuration keeps the plug-in's name; the loader finds its file by it.
  for (const char* ending : {".so", ".dll"}) {
    const std::size_t n = std::strlen(ending);
    if (file.size() > n && strcasecmp(file.c_str() + file.size() - n, ending) == 0) {
      const std::string name = file.substr(0, file.size() - n);
      return is_plain_file_name(name.c_str()) ? name : "";
    }
  }
  return "";
}

// Prepares the dialog's name field for the loader: "hills" becomes "hills.dll", while "hills.so"
// stays as it is. An empty field stays empty, which build_new_map passes on as null.
std::string builder_library(const std::string& field) {
  if (field.empty() || !world_builder_name(field).empty()) return field;
  return field + ".dll";
}

// The run keeps handling window messages, so without the lock a second click could start another
// run or close the dialog under the first. Success ends the dialog with 0, which
// MapEditor::new_map reads as a finished map; after a failure the buttons come back for another
// try.
void press_run_button(Hwnd d, const std::function<bool()>& run) {
  enable_window(dialog_item(d, IDOK), false);
  enable_window(dialog_item(d, IDCANCEL), false);
  if (run()) {
    end_dialog(d, 0);
    return;
  }
  enable_window(dialog_item(d, IDOK), true);
  enable_window(dialog_item(d, IDCANCEL), true);
}

// First step of the dialog procedure: colours and owner-drawn buttons. A result other than zero is
// the final answer to the message; zero means that the caller must go on with it.
LResult editor_dialog_prelude(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  if (msg == WM_DRAWITEM) {
    auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
    draw_owner_button(d, static_cast<int>(item->ctl_id), item);
    return 1;
  }
  return 0;
}

namespace {

// Loads or saves the dialog's values as a file of their own. Loading goes by way of the settings:
// the file is read into them and the dialog is then filled from there, replacing what was typed.
// Saving takes the fields as they stand, without the checks of new_map_errors.
void settings_menu(Hwnd d, int command) {
  std::string folder = get_string_property(PROP_QMD_FILE_PATH) ? get_string_property(PROP_QMD_FILE_PATH) : "maps_scns";
  std::string file;
  const char* filter = "Quorvale Map Editor File (*.qme)";
  const bool save = command == IDM_NM_SAVE;
  if (!choose_file_dialog(d, save, folder, file, filter, "qme",
                          save ? "Enter Map Editor Data File To Save" : "Select Map Editor Data File To Load"))
    return;
  const std::string path = join_path(folder, file);
  if (!save) {
    load_map_editor_settings(path);
    fill_new_map_dialog(d, new_map_values_from_settings());
    return;
  }
  ClientBase* screen = g_map_editor;
  // Clears an older failure first, so that the reason fetched below belongs to this save.
  plat::clear_file_failure();
  if (!save_map_editor_settings(path, read_new_map_dialog(d))) {
    const std::string why = plat::take_file_failure();
    if (screen)
      screen->message_box(why.empty() ? "Failed to create file" : ("Failed to create file\r\n\r\n" + why).c_str(), "",
                          MB_OK);
    return;
  }
  if (screen) screen->message_box("Settings Saved", "", MB_OK);
}

}  // namespace

// Must have run before MapEditor::new_map opens the dialog, which it names only by its id.
void register_new_map_template() { register_dialog_template(&kNewMapTemplate); }

// The keep-ratio rule as the dialog code sees it. The settings are read on the first call only;
// after that fill_new_map_dialog and the user's changes keep it up to date.
CityRatio& city_ratio() {
  static CityRatio ratio{get_bool_property(PROP_ME_CITY_RATIO), get_int_property(PROP_ME_CITY_RATIO_VAL)};
  return ratio;
}

// Replaces the city count and its random range while the keep-ratio rule is on. A 100 x 100 map at
// ratio 50 gets 200, with 180 to 220. A random size or a ratio of zero or less leaves the old
// numbers alone. Writing the city fields does not lead back here, since the dialog reacts only to
// width, height and ratio.
void update_city_count(Hwnd d) {
  const CityRatio& ratio = city_ratio();
  if (!ratio.on || ratio.value <= 0 || checked(d, IDC_NM_WIDTH_RAND) || checked(d, IDC_NM_HEIGHT_RAND)) return;
  const int value = field(d, IDC_NM_RATIO);
  if (value <= 0) return;
  const CityCount c = keep_ratio_cities(field(d, IDC_NM_WIDTH), field(d, IDC_NM_HEIGHT), value);
  set_dialog_item_int(d, IDC_NM_CITIES, c.cities);
  set_dialog_item_int(d, IDC_NM_CITIES_LOW, c.low);
  set_dialog_item_int(d, IDC_NM_CITIES_HIGH, c.high);
}

// Puts a set of values into the dialog, both when it opens and after a settings file is loaded.
// Width and height come last on purpose, when the ratio and its box are already in place. With the
// rule on, the stored city count gives way to the computed one.
void fill_new_map_dialog(Hwnd d, const NewMapValues& v) {
  g_dialog.filling = true;
  CityRatio& ratio = city_ratio();
  ratio.on = v.city_ratio;
  ratio.value = v.city_ratio_value;
  set_check(d, IDC_NM_H_WRAP, v.h_wrap);
  set_check(d, IDC_NM_V_WRAP, v.v_wrap);
  set_check(d, IDC_NM_WIDTH_RAND, v.width_random);
  set_dialog_item_int(d, IDC_NM_WIDTH_LOW, v.width_low);
  set_dialog_item_int(d, IDC_NM_WIDTH_HIGH, v.width_high);
  set_check(d, IDC_NM_HEIGHT_RAND, v.height_random);
  set_dialog_item_int(d, IDC_NM_HEIGHT_LOW, v.height_low);
  set_dialog_item_int(d, IDC_NM_HEIGHT_HIGH, v.height_high);
  set_dialog_item_int(d, IDC_NM_CITIES, v.cities);
  set_check(d, IDC_NM_CITIES_RAND, v.cities_random);
  set_read_only(d, IDC_NM_CITIES, v.cities_random);
  set_dialog_item_int(d, IDC_NM_CITIES_LOW, v.cities_low);
  set_dialog_item_int(d, IDC_NM_CITIES_HIGH, v.cities_high);
  for (int i = 0; i < 6; ++i) {
    const SliderRow& row = kSliderRows[i];
    Hwnd slider = dialog_item(d, row.slider);
    // The range goes first because a trackbar keeps its position within its range.
    trackbar_set_range(slider, 0, 100);
    trackbar_set_tick_frequency(slider, 10);
    trackbar_set_pos(slider, v.slider[i]);
    set_check(d, row.random, v.slider_random[i]);
    enable_window(slider, !v.slider_random[i]);
    show_shares(d, row);
  }
  set_check(d, IDC_NM_RATIO_ON, ratio.on);
  set_dialog_item_int(d, IDC_NM_RATIO, ratio.value);
  set_dialog_item_int(d, IDC_NM_SPEC, v.specialty);
  set_dialog_item_int(d, IDC_NM_BEFF, v.base_efficiency);
  set_dialog_item_int(d, IDC_NM_VAR, v.variance);
  // Follows the setting of the keep-ratio box, because it may untick that box again for a random
  // size.
  apply_size_randomize(d);
  g_dialog.filling = false;
  // Filling the sizes counts as changing them: the keep-ratio rule runs.
  set_dialog_item_int(d, IDC_NM_WIDTH, v.width);
  // The width's change was computed with whatever height the field held before; this second change
  // brings the city count in line with both.
  set_dialog_item_int(d, IDC_NM_HEIGHT, v.height);
}

// Collects the fields without judging them, for a build as well as for a settings file. Whoever
// builds from the result has to pass it through new_map_errors first.
NewMapValues read_new_map_dialog(Hwnd d) {
  NewMapValues v;
  v.width = field(d, IDC_NM_WIDTH);
  v.height = field(d, IDC_NM_HEIGHT);
  v.width_random = checked(d, IDC_NM_WIDTH_RAND);
  v.height_random = checked(d, IDC_NM_HEIGHT_RAND);
  v.width_low = field(d, IDC_NM_WIDTH_LOW);
  v.width_high = field(d, IDC_NM_WIDTH_HIGH);
  v.height_low = field(d, IDC_NM_HEIGHT_LOW);
  v.height_high = field(d, IDC_NM_HEIGHT_HIGH);
  v.v_wrap = checked(d, IDC_NM_V_WRAP);
  v.h_wrap = checked(d, IDC_NM_H_WRAP);
  v.cities = field(d, IDC_NM_CITIES);
  v.cities_random = checked(d, IDC_NM_CITIES_RAND);
  v.cities_low = field(d, IDC_NM_CITIES_LOW);
  v.cities_high = field(d, IDC_NM_CITIES_HIGH);
  v.base_efficiency = field(d, IDC_NM_BEFF);
  v.variance = field(d, IDC_NM_VAR);
  v.specialty = field(d, IDC_NM_SPEC);
  // The index in the values is the row in kSliderRows, and build_new_map picks its arguments by
  // it. Reordering that table would hand the builder the wrong sliders.
  for (int i = 0; i < 6; ++i) {
    v.slider[i] = trackbar_pos(dialog_item(d, kSliderRows[i].slider));
    v.slider_random[i] = checked(d, kSliderRows[i].random);
  }
  v.city_ratio = checked(d, IDC_NM_RATIO_ON);
  v.city_ratio_value = field(d, IDC_NM_RATIO);
  return v;
}

// Handles the dialog from set-up to closing. The dialog ends with 0 after a finished map and with
// 1 on Cancel.
LResult new_map_dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult r = editor_dialog_prelude(d, msg, wp, lp)) return r;
  switch (msg) {
    case WM_INITDIALOG: {
      static const std::pair<int, const char*> texts[] = {
          {IDC_NM_BASICS, "Map Basics"}, {IDC_NM_WIDTH_LABEL, "Width:"}, {IDC_NM_WIDTH_RAND, "Randomize"},
          {IDC_NM_WIDTH_TO, "to"}, {IDC_NM_HEIGHT_LABEL, "Height:"}, {IDC_NM_HEIGHT_RAND, "Randomize"},
          {IDC_NM_HEIGHT_TO, "to"}, {IDC_NM_V_WRAP, "North-South Wrap"}, {IDC_NM_H_WRAP, "West-East Wrap"},
          {IDC_NM_EXTRAS, "Map Extras"}, {IDC_NM_CITIES_LABEL, "Cities:"}, {IDC_NM_BEFF_LABEL, "Base Eff:"},
          {IDC_NM_VAR_LABEL, "%Var:"}, {IDC_NM_CITIES_RAND, "Randomize"}, {IDC_NM_CITIES_TO, "to"},
          {IDC_NM_RATIO_ON, "Keep City Ratio"}, {IDC_NM_SPEC_LABEL, "%Spec:"},
          {IDC_NM_UNIT_DLL, "Use External DLL For Unit Placement"}, {IDC_NM_UNIT_USE, "Use"},
          {IDC_NM_UNIT_FIND, "Find"}, {IDC_NM_TERRAIN_DLL, "Use External DLL For Terrain Placement"},
          {IDC_NM_TERRAIN_USE, "Use"}, {IDC_NM_TERRAIN_FIND, "Find"}, {IDC_NM_WORLD, "Basic World Settings"},
          {IDOK, "Make It"}, {IDCANCEL, "Cancel"}};
      for (const auto& [id, text] : texts) set_dialog_item_text(d, id, text);
      for (const SliderRow& row : kSliderRows) {
        set_dialog_item_text(d, row.left_label, row.left);
        set_dialog_item_text(d, row.right_label, row.right);
        set_dialog_item_text(d, row.random, "?");
      }
      set_check(d, IDC_NM_TERRAIN_USE, false);
      set_check(d, IDC_NM_UNIT_USE, false);
      // The popup hangs under the bar, so only the bar's handle is kept for WM_DESTROY.
      g_dialog.menu = create_menu();
      Hmenu popup = create_popup_menu();
      append_menu(popup, MF_STRING, IDM_NM_LOAD, "Load");
      append_menu(popup, MF_STRING, IDM_NM_SAVE, "Save");
      append_popup(g_dialog.menu, popup, "Settings...");
      set_menu(d, g_dialog.menu);
      // Comes last, since writing the fields sends change messages back into this procedure.
      fill_new_map_dialog(d, new_map_values_from_settings());
      return 1;
    }
    case WM_DESTROY:
      destroy_dialog_menu(d, g_dialog.menu);
      return 0;
    case WM_HSCROLL:
      // The message names its slider by window handle in lp, so the row is found by comparing
      // handles.
      for (const SliderRow& row : kSliderRows)
        if (reinterpret_cast<Hwnd>(lp) == dialog_item(d, row.slider)) show_shares(d, row);
      return 0;
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      const unsigned code = high_word(wp);
      // An edit field also sends codes for focus and the like under the same id; only a changed
      // text matters here.
      if ((id == IDC_NM_WIDTH || id == IDC_NM_HEIGHT) && code == EN_CHANGE) {
        update_city_count(d);
      } else if (id == IDC_NM_RATIO && code == EN_CHANGE) {
        // While the dialog is being filled the ratio is already stored, and width and height still
        // hold old numbers.
        if (g_dialog.filling) return 0;
        city_ratio().value = field(d, IDC_NM_RATIO);
        update_city_count(d);
      } else if (id == IDC_NM_WIDTH_RAND || id == IDC_NM_HEIGHT_RAND) {
        // The boxes and locks are brought up to date first; the count then changes only if neither
        // size is random.
        apply_size_randomize(d);
        update_city_count(d);
      } else if (id == IDC_NM_CITIES_RAND) {
        set_read_only(d, IDC_NM_CITIES, checked(d, IDC_NM_CITIES_RAND));
      } else if (id == IDC_NM_RATIO_ON) {
        city_ratio().on = !city_ratio().on;
        update_city_count(d);
      } else if (const SliderRow* row = slider_row_of(id); row && id == row->random) {
        enable_window(dialog_item(d, row->slider), !checked(d, row->random));
        show_shares(d, *row);
      } else if (id == IDC_NM_TERRAIN_FIND || id == IDC_NM_UNIT_FIND) {
        const std::string name = chosen_builder(d);
        if (!name.empty()) set_dialog_item_text(d, id == IDC_NM_TERRAIN_FIND ? IDC_NM_TERRAIN_NAME : IDC_NM_UNIT_NAME, name);
      } else if (id == IDM_NM_LOAD || id == IDM_NM_SAVE) {
        settings_menu(d, id);
      } else if (id == IDOK) {
        // Without a live editor the run counts as failed and the dialog stays open.
        press_run_button(d, [d] { return g_map_editor && g_map_editor->make_new_map(d); });
      } else if (id == IDCANCEL) {
        end_dialog(d, 1);
      }
      return 0;
    }
  }
  return 0;
}

// ---- the editor's side

bool load_new_map_databases(MapEditorDocument& doc, const std::string& terr_path, const std::string& unit_path,
                            std::string& missing_text) {
  // Folder part of a path with either kind of slash: "maps/TerrDB.ini" gives "maps", and a bare
  // "TerrDB.ini" gives ".".
  auto folder_of = [](const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
  };
  auto terr = std::make_unique<TerrDB>();
  load_terr_db(terr_path.c_str(), *terr);
  replace_string(terr->directory, folder_of(terr_path).c_str());
  auto units = std::make_unique<UnitDB>();
  load_unit_db(unit_path.c_str(), *units);
  replace_string(units->directory, folder_of(unit_path).c_str());
  // A terrain database without categories cannot make a map. `missing_text` stays untouched here,
  // so new_map returns to the start panel without a message.
  if (terr->categories.empty()) return false;
  std::vector<std::string> missing;
  terr->collect_image_files(missing);
  units->collect_icon_files(missing);
  if (!missing.empty()) {
    missing_text = "The following Image Files are missing from the Databases. \r\n\r\n ";
    for (const std::string& file : missing) missing_text += file + "\r\n";
    return false;
  }
  // The document receives the databases only now, so a failed load leaves its old pointers in
  // place.
  doc.m_terr_db = std::move(terr);
  doc.m_unit_db = std::move(units);
  return true;
}

// The work behind "Make It": check the values, try the builders, store the settings, build, show.
// True closes the dialog; false leaves it open with the databases still loaded, so the user can
// correct the values and press again.
bool MapEditor::make_new_map(Hwnd d) {
  const NewMapValues v = read_new_map_dialog(d);
  bool failed = false;
  // Records the text, shows it and marks the attempt as failed. It does not leave the method, so
  // several wrong values bring up one box after another.
  auto refuse = [&](const std::string& text) {
    m_errors.push_back(text);
    ask(text.c_str(), "Error", MB_OK);
    failed = true;
  };
  for (const std::string& e : new_map_errors(v)) refuse(e);
  BuilderChoice builders;
  if (checked(d, IDC_NM_TERRAIN_USE)) builders.terrain = builder_library(dialog_item_text(d, IDC_NM_TERRAIN_NAME));
  if (v.cities != 0 && checked(d, IDC_NM_UNIT_USE))
    builders.units = builder_library(dialog_item_text(d, IDC_NM_UNIT_NAME));
  if (!failed) {
    // A trial load that finds an unusable library before the settings are stored and the build
    // begins. It is unloaded at once, because build_new_map loads the builder again itself.
    if (!load_world_builder(builders.terrain.empty() ? nullptr : builders.terrain.c_str()))
      refuse("Cannot Initialize Map World-Building DLL");
    unload_world_builder();
    if (!failed && !builders.units.empty()) {
      if (!load_world_builder(builders.units.c_str())) refuse("Cannot Initialize Scn World-Building DLL");
      unload_world_builder();
    }
  }
  if (failed) {
    show_start_panel();
    return false;
  }
  // Reached only with accepted values, so refused input never gets into the settings from here.
  store_new_map_values(v);
  // The table gives no type directly, so the first letter of the default text decides: T or F is
  // saved as a bool, while a default such as "50", or none, is saved as an int.
  for (const PropertyDef* row = MAP_EDITOR_KEY_TABLE; row->id != PROPERTY_TABLE_END; ++row)
    if (row->id != PROP_MAP_EDIT_DEF_RES) {
      if (row->default_text && (row->default_text[0] == 'T' || row->default_text[0] == 'F'))
        save_bool_property(row->id);
      else
        save_int_property(row->id);
    }
  std::string error, title;
  int code = 0;
  // Three outcomes on failure: a code goes to show_error under its title, a text to refuse, and
  // with neither the method stays silent, as when the user has quit.
  if (!build_new_map(m_doc, v, builders, error, title, code)) {
    if (code != 0) {
      m_errors.push_back(title);
      show_error(title.c_str(), static_cast<ErrorCode>(code));
    } else if (!error.empty()) {
      refuse(error);
    }
    // Only the terrain is emptied. The databases must stay, because the dialog is still open and
    // may try again with them.
    m_doc.m_terrain.clear();
    show_start_panel();
    return false;
  }
  show_document();
  return true;
}

// Finds both database files, loads them into an emptied document and runs the dialog. Up to the
// reset a return leaves the open map as it is; from there on it is gone, even if the user then
// cancels.
void MapEditor::new_map(bool use_defaults) {
  const std::string terr_folder = terrain_root();
  const std::string unit_folder = unit_root();
  std::string terr_path, unit_path;
  if (use_defaults) {
    // An unset or empty setting falls back to the built-in folder name.
    auto name = [](PropertyId id) {
      const char* v = get_string_property(id);
      return std::string(v && *v ? v : "DORI");
    };
    terr_path = join_path(join_path(terr_folder, name(PROP_EDIT_DEFAULT_TDB_NAME)), "TerrDB.ini");
    unit_path = join_path(join_path(unit_folder, name(PROP_EDIT_DEFAULT_UDB_NAME)), "UnitDB.ini");
    // Each missing database gets its own message. Its path is emptied, so the test further down
    // stops the method after both have been looked at.
    for (std::string* path : {&terr_path, &unit_path})
      if (!path_exists(*path)) {
        const std::string text = "Database unavailable " + *path;
        m_errors.push_back("Database unavailable");
        ask(text.c_str(), "", MB_OK);
        path->clear();
      }
  } else {
    std::string folder = terr_folder, file = "TerrDB.ini";
    if (!choose_file_dialog(g_main_window, false, folder, file, "Quorvale Terrain Database File(TerrDB.ini)",
                            "ini", "Select The Database File To Load"))
      return;
    terr_path = join_path(folder, file);
    // The same two variables serve the second dialog, so folder and file name are set anew for the
    // unit database.
    folder = unit_folder;
    file = "UnitDB.ini";
    if (!choose_file_dialog(g_main_window, false, folder, file, "Quorvale Unit Database File(UnitDB.ini)",
                            "ini", "Select The Database File To Load"))
      return;
    unit_path = join_path(folder, file);
  }
  if (terr_path.empty() || unit_path.empty() || !path_exists(terr_path) || !path_exists(unit_path)) return;
  m_doc.reset();
  show_start_panel();
  std::string missing;
  if (!load_new_map_databases(m_doc, terr_path, unit_path, missing)) {
    if (!missing.empty()) {
      m_errors.push_back("Missing images");
      ask(missing.c_str(), "", MB_OK);
    }
    // Brings the document back to empty, so the start panel does not stand over a half-loaded one.
    m_doc.reset();
    show_start_panel();
    return;
  }
  // Modal: the map is made inside this call, by make_new_map working on m_doc, which is why the
  // databases had to be loaded before.
  const LResult result = dialog_box(IDD_NEW_MAP, g_main_window, new_map_dialog_proc);
  // Cancelled: the databases loaded for the dialog are dropped with the document.
  if (result != 0) {
    m_doc.reset();
    show_start_panel();
    return;
  }
  rebuild_map();
  show_status("A new map has been created", false);
}
