// The seat the play client plays at this machine: the local human's, and in a
// game by e-mail (whose human seats are all e-mail seats once it starts) the
// e-mail seat whose human identified himself here.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "control/player_interface.h"
#include "engine/game_config.h"
#include "playclient/play_game.h"

namespace {

TEST(PlaySeat, AGameByEmailIsPlayedHereByItsCurrentEmailSeat) {
  const struct {
    std::vector<SeatType> seats;
    int32_t current_email_seat;
    int32_t played;
  } cases[] = {
      {{SEAT_LOCAL_HUMAN, SEAT_AI}, -1, 0},
      {{SEAT_AI, SEAT_LOCAL_HUMAN}, -1, 1},
      {{SEAT_PBEM_HUMAN, SEAT_PBEM_HUMAN}, 1, 1},
      {{SEAT_PBEM_HUMAN, SEAT_PBEM_HUMAN}, 0, 0},
      {{SEAT_PBEM_HUMAN, SEAT_PBEM_HUMAN}, -1, -1},  // nobody identified himself
      {{SEAT_AI, SEAT_PBEM_HUMAN}, 0, -1},            // the current seat is no e-mail seat
      {{SEAT_AI, SEAT_REMOTE_HUMAN}, -1, -1},
  };
  for (const auto& c : cases) {
    GameConfig config;
    for (std::size_t i = 0; i < c.seats.size(); ++i) {
      auto seat = std::make_unique<PlayerConfig>();
      seat->m_seat_index = static_cast<int32_t>(i);
      seat->m_seat_type = c.seats[i];
      config.m_players.push_back(std::move(seat));
    }
    set_current_pbem_seat(c.current_email_seat);
    EXPECT_EQ(local_human_seat(config), c.played) << "current e-mail seat " << c.current_email_seat;
  }
  set_current_pbem_seat(-1);
}

}  // namespace
