// Map editor settings files (.qme), which users keep and swap. Any file loads
// (missing or odd keys give defaults or 0) and the values loaded, saved into a
// new file and loaded again, are the same values; the default resource amount
// is never written.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "editor/editor_settings_file.h"
#include "platform/core/profile.h"
#include "settings/property_store.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/scratch.h"

namespace {

bool same(const NewMapValues& a, const NewMapValues& b) {
  for (int i = 0; i < 6; ++i)
    if (a.slider[i] != b.slider[i] || a.slider_random[i] != b.slider_random[i]) return false;
  return a.width == b.width && a.height == b.height && a.width_random == b.width_random &&
         a.height_random == b.height_random && a.width_low == b.width_low && a.width_high == b.width_high &&
         a.height_low == b.height_low && a.height_high == b.height_high && a.v_wrap == b.v_wrap &&
         a.h_wrap == b.h_wrap && a.cities == b.cities && a.cities_random == b.cities_random &&
         a.cities_low == b.cities_low && a.cities_high == b.cities_high && a.base_efficiency == b.base_efficiency &&
         a.variance == b.variance && a.specialty == b.specialty && a.city_ratio == b.city_ratio &&
         a.city_ratio_value == b.city_ratio_value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string path = fuzz::scratch_folder() + "/input.qme";
  const std::string again = fuzz::scratch_folder() + "/again.qme";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  std::remove(again.c_str());
  load_map_editor_settings(path);
  const NewMapValues read = new_map_values_from_settings();
  FUZZ_CHECK(save_map_editor_settings(again, read));
  FUZZ_CHECK(plat::get_profile_string("MEDITOR", "PROP_MAP_EDIT_DEF_RES", "absent", again) == "absent");
  store_new_map_values(NewMapValues{});
  set_int_property(PROP_MAP_EDIT_DEF_RES, 1);
  load_map_editor_settings(again);
  FUZZ_CHECK(same(new_map_values_from_settings(), read));
  FUZZ_CHECK(get_int_property(PROP_MAP_EDIT_DEF_RES) == 300);
  return 0;
}
