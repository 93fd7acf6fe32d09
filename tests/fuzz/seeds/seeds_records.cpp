// Seeds of the archive record, spill file and scenario file targets: records of
// every recorded event type, the record codecs' structures, spill files across
// the queue limit, and scenarios with and without units.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Source/player_events.h"
#include "engine/ge.h"
#include "packets/archive_records.h"
#include "packets/map_file.h"
#include "packets/record_codecs.h"
#include "packets/scenario_file.h"
#include "settings/terrain_db.h"
#include "tests/packets/record_samples.h"

#include "tests/fuzz/seeds/seeds.h"

namespace {

using seeds::Bytes;
using seeds::tagged;
using seeds::write_seed;
namespace fs = std::filesystem;

// The records are written one after another into a memory stream, and the text they make comes
// back as bytes. An empty result means that the stream could not be opened or that some record was
// not written.
Bytes stream_of(const std::vector<ArchiveRecord>& records) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  bool ok = out != nullptr;
  // Once a write has failed, ok stays false and the && keeps the later records from being written
  // behind a broken one.
  for (const ArchiveRecord& r : records) ok = ok && write_archive_record(out, r);
  // open_memstream brings text and size up to date on a flush or a close, so the stream has to be
  // closed before the next line reads them.
  if (out) std::fclose(out);
  Bytes bytes(text, text + size);
  // The buffer belongs to the caller of open_memstream and comes from malloc; the bytes were
  // copied out above.
  std::free(text);
  return ok ? bytes : Bytes{};
}

// Every record of the bytes reads, up to their very end.
bool reads_whole(const Bytes& bytes) {
  // stream_of gives empty bytes for a failed write, so those count as not readable instead of as a
  // file with no records.
  if (bytes.empty()) return false;
  // fmemopen asks for a writable pointer, but in mode "rb" nothing is written through it, so the
  // cast leaves the bytes alone.
  std::FILE* in = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
  if (!in) return false;
  ArchiveRecord r;
  // This marks the end of the last record that was read in full. A failed read may already have
  // moved the stream, so the place is noted after each success and not after the loop. With 100
  // bytes whose last record breaks off after starting at 80, it stays 80 and the comparison with
  // 100 fails.
  long at = std::ftell(in);
  while (read_archive_record(in, r)) at = std::ftell(in);
  const bool whole = at == static_cast<long>(bytes.size());
  std::fclose(in);
  return whole;
}

// One value goes through a codec both ways: size says how many bytes it needs, write fills a
// buffer of just that length, and read takes them back. The three counts must agree for the seed
// to pass as good. The number in which is put on the body by tagged; seeds that share a codec
// share the number.
template <class T, class Size, class Write, class Read>
void codec_seed(const fs::path& folder, const std::string& name, uint8_t which, const T& value, Size size,
                Write write, Read read) {
  const int n = size(value);
  // A size of zero or less gives an empty buffer. Without the test, a negative int cast to size_t
  // would ask for a huge one.
  Bytes body(n > 0 ? static_cast<std::size_t>(n) : 0);
  WireWriter out(body.data(), body.size());
  // Testing n first keeps the writer from running at all on the empty buffer.
  const bool written = n > 0 && write(value, out) == n;
  T back{};
  WireReader in(body.data(), body.size());
  // A body that was not written in full is replaced by an empty one, and the reader then does not
  // run. The read is judged by the bytes it used, which must again be n.
  write_seed(folder, name, tagged(which, written ? body : Bytes{}), written && read(back, in) == n);
}

void archive_record_seeds(const fs::path& folder) {
  const recsamples::TypeNames names;
  // The header leads this list, so the stream made from it after the loop has the form header,
  // then one record for each sample event.
  std::vector<ArchiveRecord> all{record_file_header()};
  for (const recsamples::NamedEvent& named : recsamples::recorded_events()) {
    const ArchiveRecord record = event_to_record(*named.event);
    const Bytes one = stream_of({record});
    // Each event also stands alone, with no header before it. Its check has two halves: the bytes
    // must read back to their end, and the record must turn into an event again.
    write_seed(folder, "record" + std::to_string(named.code), tagged(0, one),
               reads_whole(one) && record_to_event(record) != nullptr);
    all.push_back(record);
  }
  const Bytes stream = stream_of(all);
  write_seed(folder, "all_records", tagged(0, stream), reads_whole(stream));

  // The value is held by a unique_ptr while the size and write functions take the unit itself, so
  // small lambdas dereference it. The reader is passed as it is, because it fills the pointer,
  // which starts out null in codec_seed.
  codec_seed(folder, "own_unit", 1, recsamples::own_unit(),
             [](const std::unique_ptr<GameUnit>& u) { return rec_size_game_unit(*u); },
             [](const std::unique_ptr<GameUnit>& u, WireWriter& w) { return rec_write_game_unit(*u, w); },
             rec_read_game_unit);
  codec_seed(folder, "sighting", 1, recsamples::sighting(),
             [](const std::unique_ptr<GameUnit>& u) { return rec_size_game_unit(*u); },
             [](const std::unique_ptr<GameUnit>& u, WireWriter& w) { return rec_write_game_unit(*u, w); },
             rec_read_game_unit);
  UnitList units;
  units.push_back(recsamples::own_unit());
  units.push_back(recsamples::sighting());
  codec_seed(folder, "unit_list", 2, units, rec_size_game_unit_list, rec_write_game_unit_list,
             rec_read_game_unit_list);
  codec_seed(folder, "player_entry", 3, recsamples::player_entry(0), rec_size_player_entry, rec_write_player_entry,
             rec_read_player_entry);
  codec_seed(folder, "player_entries", 4, std::vector<PlayerEntry>{recsamples::player_entry(0), recsamples::player_entry(1)},
             rec_size_player_entry_list, rec_write_player_entry_list, rec_read_player_entry_list);
  const TreatyRecord treaty{1, -1, TREATY_TEAMS};
  // The size of one treaty is that of a list holding just it, less the list's own 4 bytes. If the
  // list form came to spend another number of bytes around its records, n would no longer match
  // what the writer returns.
  codec_seed(folder, "treaty", 5, treaty, [](const TreatyRecord& t) { return rec_size_treaty_list({t}) - 4; },
             rec_write_treaty_record, rec_read_treaty_record);
  codec_seed(folder, "treaties", 6, std::vector<TreatyRecord>{treaty, {0, 2, TREATY_SUPPLY}}, rec_size_treaty_list,
             rec_write_treaty_list, rec_read_treaty_list);
  const WeatherRecord weather{MapLoc(1, 2), 3, WEATHER_RAIN, WEATHER_FOG};
  codec_seed(folder, "weather", 7, weather, [](const WeatherRecord& r) { return rec_size_weather_list({r}) - 4; },
             rec_write_weather_record, rec_read_weather_record);
  // The second record has no location, so the list holds both a placed and an unplaced one.
  codec_seed(folder, "weather_list", 8, std::vector<WeatherRecord>{weather, {kNoLoc, 8, 0, 1}},
             rec_size_weather_list, rec_write_weather_list, rec_read_weather_list);
  WeatherOddsRow row;
  row.m_kind = 2;
  row.m_pairs = {{2, 60}, {3, 40}};
  codec_seed(folder, "odds_row", 9, row, rec_size_weather_odds_row, rec_write_weather_odds_row,
             rec_read_weather_odds_row);
  // A filled row stands next to one left as constructed, which sends both through the list codec
  // in one body.
  codec_seed(folder, "odds_rows", 10, std::vector<WeatherOddsRow>{row, WeatherOddsRow{}}, rec_size_weather_odds_list,
             rec_write_weather_odds_list, rec_read_weather_odds_list);
  const std::unique_ptr<GameSnapshot> snapshot = recsamples::snapshot();
  codec_seed(folder, "rules", 11, snapshot->m_rules, rec_size_rules_record, rec_write_rules_record,
             rec_read_rules_record);
  codec_seed(folder, "stats", 12, snapshot->m_stats, rec_size_player_stats, rec_write_player_stats,
             rec_read_player_stats);
}

// These seeds carry no tag: the bytes are the file itself, from the header record on.
void spill_file_seeds(const fs::path& folder) {
  const recsamples::TypeNames names;
  std::vector<ArchiveRecord> records{record_file_header()};
  for (const recsamples::NamedEvent& named : recsamples::recorded_events())
    records.push_back(event_to_record(*named.event));
  const Bytes every_type = stream_of(records);
  write_seed(folder, "every_type", every_type, reads_whole(every_type));

  // One batch more than the queue limit holds.
  records.assign(1, record_file_header());
  // The bound is inclusive, so the loop makes one event more than the limit: a limit of 3 would
  // give i from 0 to 3, four events, and five records with the header. The last argument counts
  // up, which keeps the records distinct.
  for (int i = 0; i <= GE::record_queue_limit(); ++i)
    records.push_back(event_to_record(ValueEvent(EVENT_SUPPLY_BONUS, i % 2, i)));
  const Bytes two_batches = stream_of(records);
  write_seed(folder, "two_batches", two_batches, reads_whole(two_batches));

  // The header again part-way, as a file that was spilled to twice.
  records.assign(1, record_file_header());
  records.push_back(event_to_record(ValueEvent(EVENT_GAME_OVER, 1, 3)));
  // A header is a record like the others to read_archive_record, so reads_whole has to get past
  // this one to reach the treaty behind it.
  records.push_back(record_file_header());
  records.push_back(event_to_record(TreatyEvent(EVENT_TREATY_ENTERED, 2, 0, TREATY_TEAMS, 1)));
  const Bytes twice = stream_of(records);
  write_seed(folder, "header_twice", twice, reads_whole(twice));
}

void scenario_seeds(const fs::path& folder) {
  TerrDB terrain;
  terrain.add_category(new TerrainCategory('g', TCT_LAND, 0, 4, "Grass", "", {}, "grass.bmp", 0, 0, 0));
  terrain.add_category(new TerrainCategory('w', TCT_WATER, 4, 2, "Water", "", {}, "water.bmp", 0, 0, 0));
  MapBody body;
  body.width = 4;
  body.height = 3;
  body.wrap_y = true;
  // The grid is indexed by column, then row: 4 columns of 3 squares, in step with the width and
  // height above. The next line replaces the whole column x = 3.
  body.grid.assign(4, std::vector<uint16_t>(3, 1));
  body.grid[3] = {4, 5, 4};
  body.resources[MapLoc(1, 1).key()] = 50;
  body.mines = {MapLoc(2, 0)};
  body.ctf_spawns = {MapLoc(0, 2), MapLoc(3, 2)};
  body.koth_squares = {MapLoc(2, 2)};
  body.labels[MapLoc(3, 1).key()] = "Ford";
  ScenarioSides sides;
  for (int i = 0; i < 2; ++i) {
    auto side = std::make_unique<ScenarioSide>();
    side->primary = {255, 0, static_cast<uint8_t>(i)};
    side->secondary = {0, 0, 128};
    // The first side keeps an empty list, so one file holds both an empty and a filled one.
    if (i == 1) side->excluded_types = {BasicId("NU"), BasicId("SA")};
    sides.push_back(std::move(side));
  }
  const std::vector<TreatyRecord> treaties{{0, 1, TREATY_TEAMS}};
  // The same body serves both rounds, and the second adds to it without taking anything back. The
  // round without units therefore has to come first.
  for (bool with_units : {false, true}) {
    OwnedString description(with_units ? "Islands at war" : nullptr);
    if (with_units) {
      body.unit_db_name = "Standard";
      // Owner -1 gives unit 9 at (0, 1), which is no capital; owners 0 and 1 give capitals 10 at
      // (1, 1) and 11 at (2, 1).
      for (int owner : {-1, 0, 1}) {
        MapCity city;
        city.unit_id = owner + 10;
        city.loc = MapLoc(owner + 1, 1);
        city.owner = owner;
        city.capital = owner >= 0;
        city.name = "Harrowgate";
        body.units.push_back(city);
      }
    }
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    // The header goes before the body in the one stream, and the reading below keeps the same
    // order, since the body starts where the header reader stops.
    bool ok = out && write_scenario_header(out, sides, description, treaties) && write_map_body(out, terrain, body);
    if (out) std::fclose(out);
    const Bytes bytes(text, text + size);
    std::free(text);
    // The reading back is tried on a complete file alone; otherwise ok is already false and goes
    // to write_seed as it is.
    if (ok) {
      std::FILE* in = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
      ScenarioSides back_sides;
      OwnedString back_description;
      std::vector<TreatyRecord> back_treaties;
      MapBody back_body;
      ok = in && read_scenario_header(in, back_sides, back_description, back_treaties) &&
           read_map_body(in, back_body);
      if (in) std::fclose(in);
    }
    write_seed(folder, with_units ? "with_units" : "plain", bytes, ok);
  }
}

FUZZ_SEEDS("fuzz_archive_records", archive_record_seeds);
FUZZ_SEEDS("fuzz_spill_file", spill_file_seeds);
FUZZ_SEEDS("fuzz_scenario_files", scenario_seeds);

}  // namespace
