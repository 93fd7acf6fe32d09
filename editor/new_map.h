// New maps through the world builder: the "New Map" dialog's rules (the city
// count that keeps a ratio to the map's size, the checks of "Make It"), the
// world-builder runs on a worker thread while the window keeps dispatching, and
// the conversion of the builder's units into editor units (also New Units).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "editor/editor_settings_file.h"
#include "mapgen/builder_records.h"
#include "platform/gui/types.h"

class MapEditorDocument;

struct CityCount {
  int cities = 0, low = 0, high = 0;
};
// Cities for a width x height map at one city per ratio squares, with the
// bounds 90 % and 110 % of it; ratio must be above 0.
CityCount keep_ratio_cities(int width, int height, int ratio);

// The message of every check "Make It" refuses, in the order they are made.
std::vector<std::string> new_map_errors(const NewMapValues& values);

void set_and_save_int_property(PropertyId id, int value);
void set_and_save_bool_property(PropertyId id, bool value);

// Runs the job on a worker while this thread pumps one message at a time and
// polls the busy flag under "MAP_LOCK". False when the program quit meanwhile
// (the job is still waited for: workers are never killed).
bool run_on_map_worker(const std::function<void()>& job);
// True while a worker job runs (read under the lock).
bool map_worker_busy();

// Places the builder's units as new editor units, in order, up to the first
// record that names a link; the number placed.
int place_builder_units(MapEditorDocument& doc, const std::vector<BuilderUnit>& records);

// The progress block handed to the world builder: the progress window's four setters.
BuildProgress* editor_build_progress();

// Library base names of the builders; empty for the built-in builder.
struct BuilderChoice {
  std::string terrain;
  std::string units;
};
// The world-builder runs of "Make It" after the checks: the map, its roads and
// resources, the units when cities are wanted, then the terrain pictures. The
// document keeps its databases and gets the new map; false with a box text in
// error (and no map) when a builder cannot be loaded or refuses the databases.
bool build_new_map(MapEditorDocument& doc, const NewMapValues& values, const BuilderChoice& builders,
                   std::string& error, std::string& error_title, int& error_code);

// Reads both databases for a new map into the document; false, with the text
// naming the missing pictures when that is why, when they cannot be used.
bool load_new_map_databases(MapEditorDocument& doc, const std::string& terr_path, const std::string& unit_path,
                            std::string& missing_text);

// Dialog 188.
enum NewMapControl : int {
  IDC_NM_WIDTH = 1119, IDC_NM_WIDTH_LABEL = 1120, IDC_NM_HEIGHT = 1121, IDC_NM_BASICS = 1122,
  IDC_NM_HEIGHT_LABEL = 1123, IDC_NM_V_WRAP = 1124, IDC_NM_H_WRAP = 1125, IDC_NM_EXTRAS = 1126,
  IDC_NM_WIDTH_RAND = 1127, IDC_NM_WIDTH_LOW = 1128, IDC_NM_WIDTH_HIGH = 1129, IDC_NM_WIDTH_TO = 1130,
  IDC_NM_HEIGHT_RAND = 1131, IDC_NM_HEIGHT_LOW = 1132, IDC_NM_HEIGHT_HIGH = 1133, IDC_NM_HEIGHT_TO = 1134,
  IDC_NM_CITIES = 1135, IDC_NM_CITIES_LABEL = 1136, IDC_NM_CITIES_RAND = 1137, IDC_NM_CITIES_LOW = 1138,
  IDC_NM_CITIES_HIGH = 1139, IDC_NM_CITIES_TO = 1140, IDC_NM_WORLD = 1141, IDC_NM_TERRAIN_DLL = 1142,
  IDC_NM_TERRAIN_USE = 1163, IDC_NM_TERRAIN_FIND = 1164, IDC_NM_TERRAIN_NAME = 1165,
  IDC_NM_UNIT_USE = 2332, IDC_NM_UNIT_DLL = 2333, IDC_NM_UNIT_FIND = 2334, IDC_NM_UNIT_NAME = 2335,
  IDC_NM_RATIO_ON = 2336, IDC_NM_RATIO = 2350, IDC_NM_BEFF_LABEL = 2480, IDC_NM_VAR_LABEL = 2481,
  IDC_NM_BEFF = 2482, IDC_NM_VAR = 2483, IDC_NM_SPEC_LABEL = 2484, IDC_NM_SPEC = 2485,
  IDM_NM_LOAD = 2831, IDM_NM_SAVE = 2832,
};
inline constexpr int IDD_NEW_MAP = 188;

// The slider rows in NewMapValues order: slider, random box, value label, left and right word.
struct SliderRow {
  int slider, random, value, left_label, right_label;
  const char* left;
  const char* right;
};
extern const SliderRow kSliderRows[6];

void register_new_map_template();
// "Find" of a builder plug-in: the chosen file's name as the configuration
// keeps it (without ".so" or ".dll"), or empty.
std::string chosen_builder(plat::Hwnd d);
std::string world_builder_name(const std::string& file);
// The library a builder field names: a name kept without its ending loads as
// data names plug-ins ("Terravane" loads "Terravane.dll"); empty stays empty.
std::string builder_library(const std::string& field);
// "Make It" and "Add Units": both buttons off while the run lasts; the dialog
// ends with 0 when it succeeded, else the buttons come back.
void press_run_button(plat::Hwnd d, const std::function<bool()>& run);
// The first answer of every editor dialog: the colours and the owner-drawn buttons.
plat::LResult editor_dialog_prelude(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
// The dialog procedure (modal, through dialog_box).
plat::LResult new_map_dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
// The dialog's fields from values and back.
void fill_new_map_dialog(plat::Hwnd d, const NewMapValues& values);
NewMapValues read_new_map_dialog(plat::Hwnd d);
void update_city_count(plat::Hwnd d);
// The keep-ratio state of the dialog (kept for the run).
struct CityRatio {
  bool on = true;
  int value = 50;
};
CityRatio& city_ratio();
