/*
 * Moves the player entry, the weather record and the team lists through whichever cursor it is
 * given, so sizing, writing and reading share one field order. The team lists also get standalone
 * size, encode and decode functions.
 */
#include "packets/shared_forms.h"

#include "packets/cursor_primitives.h"

template <class Io>
void transfer_player_entry(Io& io, PlayerEntry& e) {
  // Five values (20 bytes), six colour bytes, two filler bytes and the name's length (4) make the
  // 32 fixed bytes.
  io.i32(e.m_seat_index);
  io.i32(e.m_seat_type);
  io.i32(e.m_prod_handicap);
  io.i32(e.m_combat_handicap);
  io.i32(e.m_neutral_handicap);
  io.byte(e.m_primary_color.red);
  io.byte(e.m_primary_color.green);
  io.byte(e.m_primary_color.blue);
  io.byte(e.m_secondary_color.red);
  io.byte(e.m_secondary_color.green);
  io.byte(e.m_secondary_color.blue);
  io.filler(2);
  io.str(e.m_name);
}

template <class Io>
void transfer_weather_record(Io& io, WeatherRecord& w) {
  io.loc(w.m_loc);
  io.byte(w.m_heading);
  io.byte(w.m_current);
  io.byte(w.m_forecast);
  io.filler(1);
}

template <class Io>
void transfer_team_lists(Io& io, TeamLists& teams) {
  transfer_int_list_list(io, teams);
}

#define QRVL_INSTANTIATE(Io)                                      \
  template void transfer_player_entry(Io&, PlayerEntry&);         \
  template void transfer_weather_record(Io&, WeatherRecord&);     \
  template void transfer_team_lists(Io&, TeamLists&);
// The template bodies live in this file, so a cursor type used elsewhere needs its instantiation
// here.
QRVL_INSTANTIATE(WireSizer)
QRVL_INSTANTIATE(WireWriter)
QRVL_INSTANTIATE(WireReader)
#undef QRVL_INSTANTIATE

std::size_t size_team_lists(const TeamLists& teams) {
  return size_form([&](WireSizer& s) { transfer_team_lists(s, const_cast<TeamLists&>(teams)); });
}

std::vector<uint8_t> encode_team_lists(const TeamLists& teams) {
  return encode_form([&](auto& io) { transfer_team_lists(io, const_cast<TeamLists&>(teams)); });
}

std::size_t decode_team_lists(const uint8_t* data, std::size_t len, TeamLists& teams) {
  WireReader reader(data, len);
  // Reading into a local list leaves the caller's teams untouched when the body is malformed.
  TeamLists read;
  transfer_team_lists(reader, read);
  if (!reader.ok()) return 0;
  for (auto& team : read) teams.push_back(std::move(team));
  return reader.position();
}
