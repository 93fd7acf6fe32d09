// Seeds of the player-file targets: records, preferences and colour schemes
// written by the game's own writers.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "playclient/counted_views.h"
#include "shell/player_prefs.h"
#include "shell/player_record.h"
#include "tests/fuzz/scratch.h"
#include "tests/fuzz/seeds/seeds.h"

namespace {

using seeds::Bytes;
using seeds::write_seed;
namespace fs = std::filesystem;

// Points the player file property at a scratch folder, so it must run before a record or
// preferences are saved. The result of mkdir is not looked at, because the folder may exist from
// an earlier call.
std::string players_folder() {
  const std::string folder = fuzz::scratch_path("seed_players");
  mkdir(folder.c_str(), 0700);
  set_string_property(PROP_PLAYER_FILE_PATH, folder.c_str());
  return folder;
}

void record_seeds(const fs::path& folder) {
  const std::string players = players_folder();
  const struct {
    const char* name;
    int32_t points;
    int32_t branch;
  } cases[] = {{"Red Baron", 200000, 1}, {"Ann", 407, 0}, {"x", 0, 1}};
  for (const auto& c : cases) {
    PlayerRecord r(c.name);
    // Gives each value a number of its own. The two lines after the loop must stay behind it, or
    // it would overwrite them.
    for (int i = 0; i < PlayerRecord::VALUE_COUNT; ++i) r[static_cast<PlayerRecord::Value>(i)] = i + 1;
    r[PlayerRecord::RANK_POINTS] = c.points;
    r[PlayerRecord::SERVICE_BRANCH] = c.branch;
    if (!r.save()) seeds::count_failure();
    const Bytes bytes = fuzz::read_bytes(r.file_path());
    // The name comes back as an array owned by the caller, and may be null, which the check below
    // tests before comparing.
    std::unique_ptr<char[]> name(read_player_file_name(r.file_path().c_str()));
    write_seed(folder, std::string("record_") + player_file_stem(c.name), bytes,
               name && std::strcmp(name.get(), c.name) == 0);
    // A record cut after the fifth value, as an older or damaged file is.
    Bytes cut = bytes;
    // Takes 28 bytes off the end, seven values of four bytes.
    cut.resize(bytes.size() - 4 * 7);
    // Written without a check result, since a cut record has no expected outcome here.
    write_seed(folder, std::string("short_") + player_file_stem(c.name), cut);
  }
}

void prefs_seeds(const fs::path& folder) {
  players_folder();
  PlayerPrefs full(PREFS_NAMED_PLAYER, "Seed Player");
  full.set_int(PROP_KEY_STEP_FACTOR, 9);
  full.set_flag(PROP_TOG_WTHR, false);
  full.set_colour(PROP_GROUP_BOX_COLOR, PropertyColor{255, 0, 0});
  if (!full.save()) seeds::count_failure();
  // A second object with the same name reads the file back, so the 9 it is checked for must come
  // from the disk and not from full.
  PlayerPrefs back(PREFS_NAMED_PLAYER, "Seed Player");
  write_seed(folder, "prefs_full", fuzz::read_bytes(full.file_path()),
             back.load() && back.int_value(PROP_KEY_STEP_FACTOR) == 9);
  // Gives only the red part of the colour and leaves the other keys out.
  const std::string one = "[TOGGLES]\r\nPROP_TOG_WTHR=F\r\n[COLORS]\r\nPROP_GROUP_BOX_COLOR_RED=255\r\n";
  write_seed(folder, "prefs_one_key", Bytes(one.begin(), one.end()));
  // Covers a hold time of zero, a negative pause and a sort number of 99.
  const std::string odd = "[SPEED]\r\nPROP_LEFT_HOLD_TIME=0\r\nPROP_PAUSE_ENEMY_TIME=-40\r\n[QUEUE]\r\nPROP_Q_DEF_SORT=99\r\n";
  write_seed(folder, "prefs_out_of_range", Bytes(odd.begin(), odd.end()));
}

void scheme_seeds(const fs::path& folder) {
  const std::string path = fuzz::scratch_path("seed_scheme.qsc");
  // The first set keeps its defaults and the others change one value each, at different positions.
  std::vector<PlayerColorSet> sets(3);
  sets[1].values[0] = 200;
  sets[2].values[5] = 17;
  write_player_colors(3, sets, path.c_str());
  std::vector<PlayerColorSet> back;
  read_player_colors(back, path.c_str());
  // The check needs both the number of sets and a value from the last one, so a file cut short
  // does not pass.
  write_seed(folder, "scheme", fuzz::read_bytes(path), back.size() == 3 && back[2].values[5] == 17);
  // The count promises two entries but only one is listed.
  const std::string gaps = "[PLY_COLORS]\r\nPROP_NUMBER_PLY_COLORS=2\r\nPROP_PLY_P_1=[1][2][3][4][5][6]\r\n";
  write_seed(folder, "scheme_missing_entry", Bytes(gaps.begin(), gaps.end()));
}

void counted_view_seeds(const fs::path& folder) {
  const std::string path = fuzz::scratch_path("seed_first_views.ini");
  std::vector<CountedView> views(2);
  views[0].header = "0|Seed Player|12x10|Seed Player|Computer";
  // (11, 9) is the last square of the 12x10 map named in the header.
  views[0].squares = {{0, 0, 17}, {3, 4, 20}, {11, 9, 17}};
  // The spaces at both ends would be lost if the file's values were trimmed. This view has no
  // squares.
  views[1].header = " 1|Two|40x30| quoted ";
  if (!write_counted_views(path, views)) seeds::count_failure();
  write_seed(folder, "two_views", fuzz::read_bytes(path), read_counted_views(path).size() == 2);
  // The first list of squares has a letter where a number belongs, and the second is empty.
  const std::string broken = "[Counted First Views]\r\nView1=0|A|5x5\r\nSquares1=1.2.x\r\nView2=0|B|5x5\r\nSquares2=\r\n";
  write_seed(folder, "broken_squares", Bytes(broken.begin(), broken.end()));
}

FUZZ_SEEDS("fuzz_player_records", record_seeds);
FUZZ_SEEDS("fuzz_counted_views", counted_view_seeds);
FUZZ_SEEDS("fuzz_player_prefs", prefs_seeds);
FUZZ_SEEDS("fuzz_colour_schemes", scheme_seeds);

}  // namespace
