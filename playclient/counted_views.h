// The first views of games counted as started in the players' records, kept
// in the state folder (first_views.ini) rather than in the running program: a
// player who quits and joins the same game at turn 0 again from a fresh start
// must not count it twice.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct CountedView {
  std::string header;  // the seat, its name, the map's size and the players' names
  // Known squares of the view as x, y and terrain, spread over what it knew.
  // Knowledge only grows in a game, so a later view of it knows them alike.
  std::vector<std::array<int32_t, 3>> squares;
};

inline constexpr int kMaxCountedViews = 16;
inline constexpr int kSampledSquares = 32;

// $XDG_STATE_HOME/Quorvale/first_views.ini; "" when the folder cannot be made.
std::string counted_views_file();
// At most kMaxCountedViews views with at most kSampledSquares squares each; a
// broken entry is left out (at worst its game counts once more).
std::vector<CountedView> read_counted_views(const std::string& file);
// Replaces what the file held; false when it could not be written.
bool write_counted_views(const std::string& file, const std::vector<CountedView>& views);
