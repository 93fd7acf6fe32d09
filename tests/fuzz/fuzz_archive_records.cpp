// Archive records, which saved games carry from other players: the first byte
// picks the reader. 0 reads the rest as a stream of whole records: every record
// read must write back as the bytes it came from, the records written again
// must read back one by one as the same records, and a record that decodes to
// an event must encode to a record of an equal event with the same form. The
// other selectors run one record codec on the rest: what decodes must encode
// to as many bytes as its size says, and decode again to an equal value with
// the same encoding (for the byte-exact forms, to the very bytes read).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Source/game_event.h"
#include "Source/game_unit.h"
#include "packets/archive_records.h"
#include "packets/record_codecs.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool same_record(const ArchiveRecord& a, const ArchiveRecord& b) {
  return a.code == b.code && a.rsize == b.rsize && a.data == b.data;
}

Bytes written_records(const std::vector<ArchiveRecord>& records) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  FUZZ_CHECK(out != nullptr);
  bool ok = true;
  for (const ArchiveRecord& r : records) ok = ok && write_archive_record(out, r);
  std::fclose(out);
  const Bytes bytes(text, text + size);
  std::free(text);
  FUZZ_CHECK(ok);
  return bytes;
}

// Every record of the stream up to the first that does not read; with the
// offset each one starts at.
std::vector<ArchiveRecord> read_records(const Bytes& bytes, std::vector<long>* starts) {
  std::vector<ArchiveRecord> records;
  if (bytes.empty()) return records;
  std::FILE* in = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
  FUZZ_CHECK(in != nullptr);
  for (;;) {
    const long at = std::ftell(in);
    ArchiveRecord r;
    if (!read_archive_record(in, r)) {
      FUZZ_CHECK(r.code == REC_NONE && r.rsize == 0 && r.data.empty());
      break;
    }
    FUZZ_CHECK(static_cast<std::size_t>(static_cast<uint32_t>(r.rsize)) == r.data.size());
    FUZZ_CHECK(std::ftell(in) == at + 5 + static_cast<long>(r.data.size()));
    if (starts) starts->push_back(at);
    records.push_back(std::move(r));
  }
  std::fclose(in);
  return records;
}

// A record the reader took as an event must have a record form again (unless
// it is addressed to nobody, or of the code that is only read), and that form
// must stand for an equal event with the same form.
void check_event(const ArchiveRecord& record) {
  std::unique_ptr<GameEvent> first = record_to_event(record);
  if (!first) return;
  FUZZ_CHECK(first->m_event_type == event_type_of_record_code(record.code));
  const ArchiveRecord again = event_to_record(*first);
  if (first->m_player == -1 || record.code == REC_OTHER_TURN) {
    FUZZ_CHECK(again.is_none());
    return;
  }
  FUZZ_CHECK(!again.is_none());
  FUZZ_CHECK(again.code == record.code);
  std::unique_ptr<GameEvent> second = record_to_event(again);
  FUZZ_CHECK(second != nullptr);
  FUZZ_CHECK(*second == *first);
  FUZZ_CHECK(same_record(event_to_record(*second), again));
}

void record_stream(const uint8_t* data, std::size_t len) {
  const Bytes input(data, data + len);
  std::vector<long> starts;
  const std::vector<ArchiveRecord> records = read_records(input, &starts);
  std::vector<ArchiveRecord> writable;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const ArchiveRecord& r = records[i];
    if (r.is_none()) continue;  // nothing recorded: no writer makes one
    const Bytes one = written_records({r});
    const auto at = static_cast<std::size_t>(starts[i]);
    FUZZ_CHECK(one.size() == 5 + r.data.size());
    FUZZ_CHECK(std::equal(one.begin(), one.end(), input.begin() + static_cast<std::ptrdiff_t>(at)));
    writable.push_back(r);
  }
  if (!writable.empty()) {
    const std::vector<ArchiveRecord> back = read_records(written_records(writable), nullptr);
    FUZZ_CHECK(back.size() == writable.size());
    for (std::size_t i = 0; i < back.size(); ++i) FUZZ_CHECK(same_record(back[i], writable[i]));
  }
  for (const ArchiveRecord& r : writable) check_event(r);
}

template <class T>
bool same_value(const T& a, const T& b) {
  return a == b;
}
bool same_value(const std::unique_ptr<GameUnit>& a, const std::unique_ptr<GameUnit>& b) {
  return a && b && *a == *b;
}
bool same_value(const UnitList& a, const UnitList& b) { return same_units(a, b); }

// Reads a value, writes it into a buffer of its size, and reads that again.
template <class T, class Read, class Write, class Size>
void codec_round_trip(const uint8_t* data, std::size_t len, Read read, Write write, Size size, bool exact) {
  T first{};
  WireReader in(data, len);
  const int taken = read(first, in);
  FUZZ_CHECK((taken == 0) == !in.ok());
  if (taken == 0) return;
  FUZZ_CHECK(static_cast<std::size_t>(taken) == in.position());
  const int n = size(first);
  FUZZ_CHECK(n > 0);
  Bytes encoded(static_cast<std::size_t>(n));
  WireWriter out(encoded.data(), encoded.size());
  FUZZ_CHECK(write(first, out) == n);
  if (exact) FUZZ_CHECK(encoded == Bytes(data, data + taken));
  T second{};
  WireReader again(encoded.data(), encoded.size());
  FUZZ_CHECK(read(second, again) == n);
  FUZZ_CHECK(same_value(first, second));
  Bytes encoded_again(static_cast<std::size_t>(n));
  WireWriter out_again(encoded_again.data(), encoded_again.size());
  FUZZ_CHECK(write(second, out_again) == n);
  FUZZ_CHECK(encoded_again == encoded);
}

int unit_size(const std::unique_ptr<GameUnit>& u) { return rec_size_game_unit(*u); }
int unit_write(const std::unique_ptr<GameUnit>& u, WireWriter& w) { return rec_write_game_unit(*u, w); }
int treaty_size(const TreatyRecord& t) { return rec_size_treaty_list({t}) - 4; }
int weather_size(const WeatherRecord& r) { return rec_size_weather_list({r}) - 4; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto [which, body, len] = fuzz::select_reader(data, size, 13);
  if (!body) return 0;
  switch (which) {
    case 0:
      record_stream(body, len);
      break;
    case 1:
      codec_round_trip<std::unique_ptr<GameUnit>>(body, len, rec_read_game_unit, unit_write, unit_size, false);
      break;
    case 2:
      codec_round_trip<UnitList>(body, len, rec_read_game_unit_list, rec_write_game_unit_list,
                                 rec_size_game_unit_list, false);
      break;
    case 3:
      codec_round_trip<PlayerEntry>(body, len, rec_read_player_entry, rec_write_player_entry, rec_size_player_entry,
                                    false);
      break;
    case 4:
      codec_round_trip<std::vector<PlayerEntry>>(body, len, rec_read_player_entry_list, rec_write_player_entry_list,
                                                 rec_size_player_entry_list, false);
      break;
    case 5:
      codec_round_trip<TreatyRecord>(body, len, rec_read_treaty_record, rec_write_treaty_record, treaty_size, true);
      break;
    case 6:
      codec_round_trip<std::vector<TreatyRecord>>(body, len, rec_read_treaty_list, rec_write_treaty_list,
                                                  rec_size_treaty_list, true);
      break;
    case 7:
      codec_round_trip<WeatherRecord>(body, len, rec_read_weather_record, rec_write_weather_record, weather_size,
                                      true);
      break;
    case 8:
      codec_round_trip<std::vector<WeatherRecord>>(body, len, rec_read_weather_list, rec_write_weather_list,
                                                   rec_size_weather_list, true);
      break;
    case 9:
      codec_round_trip<WeatherOddsRow>(body, len, rec_read_weather_odds_row, rec_write_weather_odds_row,
                                       rec_size_weather_odds_row, true);
      break;
    case 10:
      codec_round_trip<std::vector<WeatherOddsRow>>(body, len, rec_read_weather_odds_list,
                                                    rec_write_weather_odds_list, rec_size_weather_odds_list, true);
      break;
    case 11:
      codec_round_trip<RulesRecord>(body, len, rec_read_rules_record, rec_write_rules_record, rec_size_rules_record,
                                    false);
      break;
    case 12:
      codec_round_trip<PlayerStats>(body, len, rec_read_player_stats, rec_write_player_stats, rec_size_player_stats,
                                    false);
      break;
  }
  return 0;
}
