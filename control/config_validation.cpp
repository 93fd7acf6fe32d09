// Checks a game's settings before it starts. Every check runs, so that the user
// sees all that is wrong at once; the set-up screen lists the codes.
#include <cstdint>
#include <cstdio>
#include <string>

#include "control/ai_host.h"
#include "control/game_controller.h"
#include "engine/world_builder_bridge.h"
#include "platform/core/files.h"
#include "platform/core/user_files.h"

namespace {

constexpr ErrorCode kCannotInitWorldBuilder = 23;  // "Cannot initialize World Build DLL"
constexpr ErrorCode kCannotInitUnitPlacer = 24;    // "Cannot initialize unit placement DLL"
constexpr ErrorCode kNoActivePlayers = 28;         // "No active players set in game"
constexpr ErrorCode kAiNotValidated = 22;          // "AI DLL not validated"
constexpr ErrorCode kNotEnoughCities = 33;         // "Not enough cities to play"
constexpr ErrorCode kLowCitiesTooFew = 34;         // "Low City value not enough to play"
constexpr ErrorCode kHeightRangeWrong = 38;        // "Map random height range incorrect"
constexpr ErrorCode kHeightTooLow = 40;            // "Map height too low"
constexpr ErrorCode kWidthRangeWrong = 39;         // "Map random width range incorrect"
constexpr ErrorCode kWidthTooLow = 41;             // "Map width too low"
constexpr ErrorCode kTooManyCities = 35;           // "Too many cities for this size map"
constexpr ErrorCode kBaseEfficiency = 43;          // "City Base Efficiency Must Be Atleast 1"
constexpr ErrorCode kEfficiencyVariance = 44;      // "City Eff. Variance should be between 0 and 100"
constexpr ErrorCode kSpecialPercentage = 45;       // "City Special Percentage should be between 0 and 100"
constexpr ErrorCode kCityRangeWrong = 37;          // "City random values incorrect"
constexpr ErrorCode kFileNotFound = 1;             // "File Not Found"

constexpr int32_t kMinimumMapSide = 10;

// The builder is loaded only to see that it can be; nothing of it stays.
bool builder_loads(const OwnedString& library) {
  const bool loaded = load_world_builder(library.get());
  unload_world_builder();
  return loaded;
}

// Only whether the file is there is looked at: nothing is opened or read.
bool names_existing_file(const std::string& path) {
  return !path.empty() && plat::path_exists(path) && !plat::is_directory(path);
}

bool names_existing_file(const OwnedString& path) {
  return !path.is_null() && names_existing_file(std::string(path.get()));
}

}  // namespace

int64_t GameController::usable_squares(int32_t height, int32_t width, bool wrap_rows, bool wrap_columns) {
  const int64_t h = height;
  const int64_t w = width;
  int64_t squares = h * w;
  if (!wrap_rows) squares -= 2 * w;
  if (!wrap_columns) squares -= 2 * h;
  // The four corners were taken away twice.
  if (!wrap_rows && !wrap_columns) squares += 4;
  return squares;
}

bool GameController::validate_config() {
  clear_errors();
  const GameConfig& c = m_config;
  const int32_t style = c.m_rules.m_style;

  if (style == 1 && !builder_loads(c.m_def_wb_dll)) push_error(kCannotInitWorldBuilder);
  if ((style == 1 || style == 2) && !builder_loads(c.m_def_up_dll)) push_error(kCannotInitUnitPlacer);

  bool any_open = false;
  for (const auto& seat : c.m_players)
    if (seat && seat->m_seat_type != SEAT_CLOSED) any_open = true;
  if (!any_open) push_error(kNoActivePlayers);

  // The plug-in loader takes libraries from its own folder by base name, so the
  // current directory plays no part here.
  const auto& registry = c.m_ai_registry.entries;
  for (const auto& seat : c.m_players) {
    if (!seat || seat->m_seat_type != SEAT_AI) continue;
    const AIRegistryEntry* entry = seat->m_ai_index >= 0 && static_cast<std::size_t>(seat->m_ai_index) < registry.size()
                                       ? registry[static_cast<std::size_t>(seat->m_ai_index)]
                                       : nullptr;
    if (!entry || !validate_ai_plugin(entry->dll_name)) {
      push_error(kAiNotValidated);
      continue;
    }
    // A plug-in that needs its script would otherwise start and play without one.
    const std::string script = ai_script_path(*seat);
    if (entry->needs_file && !names_existing_file(script)) {
      const std::string shown = script.empty()
                                    ? "no AI script named for seat " + std::to_string(seat->m_seat_index + 1)
                                    : plat::shown_read_path(script);
      std::fprintf(stderr, "quorvale: the AI script file %s was not found\n", shown.c_str());
      push_error(kFileNotFound, shown);
    }
  }

  // Summed wide: starting cities come from files and the set-up screen.
  int64_t start_cities = 0;
  for (const auto& seat : c.m_players)
    if (seat) start_cities += seat->m_start_cities;

  if (!c.m_def_num_cities_rand && c.m_def_num_cities < start_cities) push_error(kNotEnoughCities);
  if (c.m_def_num_cities_rand && c.m_def_num_cities_rand_low < start_cities) push_error(kLowCitiesTooFew);

  if (c.m_def_map_height_rand && c.m_def_map_height_rand_low > c.m_def_map_height_rand_high)
    push_error(kHeightRangeWrong);
  if (!c.m_def_map_height_rand && c.m_def_map_height < kMinimumMapSide) push_error(kHeightTooLow);
  if (c.m_def_map_width_rand && c.m_def_map_width_rand_low > c.m_def_map_width_rand_high)
    push_error(kWidthRangeWrong);
  if (!c.m_def_map_width_rand && c.m_def_map_width < kMinimumMapSide) push_error(kWidthTooLow);

  const int32_t height = c.m_def_map_height_rand ? c.m_def_map_height_rand_low : c.m_def_map_height;
  const int32_t width = c.m_def_map_width_rand ? c.m_def_map_width_rand_low : c.m_def_map_width;
  if (usable_squares(height, width, c.m_def_map_v_wrap, c.m_def_map_h_wrap) < start_cities)
    push_error(kTooManyCities);

  if (c.m_def_city_base_eff < 1) push_error(kBaseEfficiency);
  if (c.m_def_city_var_eff > 100 || c.m_def_city_var_eff < 0) push_error(kEfficiencyVariance);
  if (c.m_def_city_spec_per < 0 || c.m_def_city_spec_per > 100) push_error(kSpecialPercentage);
  if ((style == 1 || style == 2) && c.m_def_num_cities_rand &&
      c.m_def_num_cities_rand_low > c.m_def_num_cities_rand_high)
    push_error(kCityRangeWrong);

  if (style == 2 && !names_existing_file(c.m_map_path)) push_error(kFileNotFound);
  if (style == 3 && !names_existing_file(c.m_scenario_path)) push_error(kFileNotFound);
  return ok();
}
