// Game configuration files (.qcf), which players swap and edit by hand. What
// the reader takes, written to a fresh file, must read back without a problem
// and with every value the file carries equal; written again it must give the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "control/config_file.h"
#include "tests/fuzz/config_support.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

struct Loaded {
  GameConfig config;
  std::vector<BasicId> excludes;
  std::vector<std::unique_ptr<PlayerConfig>> seats;
  ConfigLoadResult result;
};

std::unique_ptr<Loaded> load(const std::string& path) {
  auto loaded = std::make_unique<Loaded>();
  config_fuzz::fill_registry(loaded->config.m_ai_registry);
  loaded->result = load_config(path, loaded->config, loaded->excludes, loaded->seats);
  return loaded;
}

// Into a fresh file, so that nothing of an older file stays.
std::string save(const Loaded& loaded, const std::string& path) {
  std::remove(path.c_str());
  FUZZ_CHECK(save_config(path, loaded.config, loaded.excludes, loaded.seats));
  return fuzz::read_text(path);
}

bool same(const OwnedString& a, const OwnedString& b) {
  if (a.is_null() || b.is_null()) return a.is_null() == b.is_null();
  return std::string(a.get()) == b.get();
}

// A carriage return inside a line reads as part of its value, and the profile
// writer refuses to write any value holding one (the file would keep it, but a
// value with one at its end would not read back). Such files are left out here.
bool has_inner_carriage_return(const uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i + 1 < size; ++i)
    if (data[i] == '\r' && data[i + 1] != '\n' && data[i + 1] != '\r') return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string input = config_fuzz::work_file("input.qcf");
  static const std::string first_copy = config_fuzz::work_file("first.qcf");
  static const std::string second_copy = config_fuzz::work_file("second.qcf");
  if (has_inner_carriage_return(data, size)) return 0;
  FUZZ_CHECK(fuzz::write_bytes(input, data, size));

  const auto first = load(input);
  FUZZ_CHECK(first->result.found);
  FUZZ_CHECK((first->result.error == 0) == first->result.errors.empty());

  const std::string written = save(*first, first_copy);
  const auto second = load(first_copy);
  FUZZ_CHECK(second->result.found);
  FUZZ_CHECK(second->result.errors.empty());

  const GameConfig& a = first->config;
  const GameConfig& b = second->config;
  FUZZ_CHECK(same(a.m_config_name, b.m_config_name));
  FUZZ_CHECK(a.m_rules == b.m_rules);
  FUZZ_CHECK(same(a.m_def_wb_dll, b.m_def_wb_dll));
  FUZZ_CHECK(same(a.m_def_up_dll, b.m_def_up_dll));
  FUZZ_CHECK(same(a.m_map_path, b.m_map_path));
  FUZZ_CHECK(same(a.m_scenario_path, b.m_scenario_path));
  FUZZ_CHECK(same(a.m_unit_db_name, b.m_unit_db_name));
  FUZZ_CHECK(same(a.m_terr_db_name, b.m_terr_db_name));
  FUZZ_CHECK(first->excludes == second->excludes);
  FUZZ_CHECK(first->seats.size() == second->seats.size());
  for (std::size_t i = 0; i < first->seats.size(); ++i) FUZZ_CHECK(*first->seats[i] == *second->seats[i]);

  FUZZ_CHECK(save(*second, second_copy) == written);
  return 0;
}
