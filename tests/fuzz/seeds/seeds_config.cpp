// Seeds of the configuration-file and hot-key targets: the files the game ships
// and files written by the game's own writers.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "control/config_file.h"
#include "shell/hot_keys.h"
#include "tests/fuzz/config_support.h"
#include "tests/fuzz/seeds/seeds.h"

namespace {

using seeds::Bytes;
using seeds::write_seed;
namespace fs = std::filesystem;

// The bytes are copied unchanged, so CRLF line ends and any NUL in the text reach the seed as they
// are.
Bytes to_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The shipped files sit beside this generator's sources in the source tree.
std::string shipped(const char* relative) {
  // Three steps up from tests/fuzz/seeds lead to the root of the tree, where Data lies. __FILE__
  // is the path the compiler was given, so a relative one resolves only when the generator runs
  // from the folder the build used.
  const fs::path file = fs::path(__FILE__).parent_path() / ".." / ".." / ".." / "Data" / relative;
  const std::string text = fuzz::read_text(file.string());
  // An unreadable file and an empty one look the same here. The failure is counted and the run
  // goes on, so the other seeds are still written but the program exits with 1.
  if (text.empty()) {
    std::fprintf(stderr, "seed: cannot read %s\n", file.c_str());
    seeds::count_failure();
  }
  return text;
}

// Checks a text by a real load: load_config takes a path, so the text first goes through a work
// file. The registry is filled as in config_seeds, so saving and loading see the same AI entries.
bool config_loads(const std::string& text) {
  const std::string path = config_fuzz::work_file("seed.qcf");
  if (!fuzz::write_bytes(path, text.data(), text.size())) return false;
  GameConfig config;
  config_fuzz::fill_registry(config.m_ai_registry);
  std::vector<BasicId> excludes;
  std::vector<std::unique_ptr<PlayerConfig>> seats;
  const ConfigLoadResult result = load_config(path, config, excludes, seats);
  // A load that finds the file but reports errors counts as refused, so a seed has to parse
  // without a single complaint.
  return result.found && result.errors.empty();
}

// A null name keeps the default of PlayerConfig, and a negative ai_index means a seat without a
// script. The seat with index 1 below therefore gets a folder and a file, the two with -1 get
// neither.
std::unique_ptr<PlayerConfig> seat(SeatType type, const char* name, int32_t ai_index) {
  auto s = std::make_unique<PlayerConfig>();
  s->m_seat_type = type;
  if (name) s->m_name = name;
  s->m_ai_index = ai_index;
  if (ai_index >= 0) {
    s->m_ai_script_folder = "AIScripts";
    s->m_ai_script_file = "Hunter.qai";
  }
  s->m_primary_color = SeatColor{200, 10, 20};
  s->m_secondary_color = SeatColor{90, 1, 2};
  s->m_prod_handicap = 100;
  s->m_combat_handicap = 95;
  s->m_start_cities = 2;
  s->m_excluded_types = {BasicId('F', 'G'), BasicId('N', 'K')};
  return s;
}

void config_seeds(const fs::path& folder) {
  const std::string shipped_default = shipped("configs/AllDefault.qcf");
  write_seed(folder, "all_default", to_bytes(shipped_default), config_loads(shipped_default));

  // The number sets both the style and the opponent type and decides the seats: style 1 has two,
  // styles 2 and 3 add a closed one.
  for (int32_t style = 1; style <= 3; ++style) {
    GameConfig config;
    config_fuzz::fill_registry(config.m_ai_registry);
    config.m_config_name = "Hand Built";
    config.m_rules.m_style = style;
    config.m_rules.m_oppo_type = style;
    config.m_rules.m_def_regi_vc = true;
    config.m_rules.m_def_regi_vc_id = BasicId('K', 'N');
    config.m_rules.m_def_timed_vc_turns = 150;
    config.m_def_wb_dll = "Terravane.dll";
    config.m_def_map_width = 80;
    config.m_def_map_height = 60;
    config.m_def_map_h_wrap = true;
    // One path has forward slashes, the other a drive letter and backslashes, so the writer is
    // given both forms.
    config.m_map_path = "/somewhere/Lakes.qmp";
    config.m_scenario_path = "C:\\games\\Siege.qsn";
    config.m_unit_db_name = "Testbed";
    config.m_terr_db_name = "Testbed";
    const std::vector<BasicId> excludes = {BasicId('A', 'A'), BasicId('C', 'V')};
    std::vector<std::unique_ptr<PlayerConfig>> seats;
    seats.push_back(seat(SEAT_LOCAL_HUMAN, "Ada", -1));
    seats.push_back(seat(SEAT_AI, nullptr, 1));
    if (style > 1) seats.push_back(seat(SEAT_CLOSED, nullptr, -1));
    const std::string path = config_fuzz::work_file("seed_written.qcf");
    // The three styles share this path. Removing the file first keeps one style's output from
    // being there when the next is saved; a missing file is no error.
    fs::remove(path);
    if (!save_config(path, config, excludes, seats)) {
      std::fprintf(stderr, "seed style %d: cannot write\n", style);
      seeds::count_failure();
      continue;
    }
    const std::string text = fuzz::read_text(path);
    write_seed(folder, "style" + std::to_string(style), to_bytes(text), config_loads(text));
  }
}

// Gives the number of bindings through count, which keeps its old value if the file cannot be
// written. The property has to name the file before the read, because read_hot_key_section gets
// only a section name.
bool hot_keys_read(const std::string& text, std::size_t& count) {
  const std::string path = config_fuzz::work_file("seed_keys.txt");
  set_string_property(PROP_KEY_FILE, path.c_str());
  if (!fuzz::write_bytes(path, text.data(), text.size())) return false;
  std::vector<KeyBinding> list;
  const bool ok = read_hot_key_section("GAME_CLIENT", list);
  count = list.size();
  return ok;
}

void hot_key_seeds(const fs::path& folder) {
  std::size_t count = 0;
  const std::string keys = shipped("keys.txt");
  // The read must come first in the condition, since it sets count. A successful read with no
  // bindings is refused too.
  write_seed(folder, "shipped_keys", to_bytes(keys), hot_keys_read(keys, count) && count > 0);

  // Written by the game over a file with a comment, another screen's section and
  // a line of the section that the dialog does not show.
  const std::string path = config_fuzz::work_file("seed_keys.txt");
  const std::string old =
      "# bindings\r\n[**][GAME_VIEWER]\r\n[GLC_PAUSE][P]\r\n[**][DONE]\r\n"
      "[**][GAME_CLIENT]\r\n[MV_N][UP]\r\n[NOT_A_COMMAND][X][C]\r\n[**][DONE]\r\n";
  fuzz::write_bytes(path, old.data(), old.size());
  // The third field varies: zero, two flags joined, one flag and a plain 7.
  const std::vector<KeyBinding> list = {
      {'A', 2034, 0}, {104, 2403, KEY_MOD_CTRL | KEY_MOD_SHIFT}, {146, 2237, KEY_MOD_ALT}, {135, 154, 7}};
  if (!write_hot_key_file(path, list)) {
    std::fprintf(stderr, "seed hot keys: cannot write\n");
    seeds::count_failure();
    return;
  }
  const std::string written = fuzz::read_text(path);
  // The count must be exactly 4, so a reader that also returned the NOT_A_COMMAND line would fail
  // the seed. Checking rewrites the same work file, which is why its text was read beforehand.
  write_seed(folder, "written_keys", to_bytes(written), hot_keys_read(written, count) && count == list.size());
}

// These objects are built before main starts, which puts the makers in the registry in time for
// its loop. The variable name comes from the line number, so two registrations cannot share a
// line.
FUZZ_SEEDS("fuzz_config_files", config_seeds);
FUZZ_SEEDS("fuzz_hot_key_files", hot_key_seeds);

}  // namespace
