// The Player Color Organizer (modeless dialog 272): a working copy of the
// program's list of player colour sets that the user reorders, copies, inserts,
// deletes and recolours, then stores in the settings, saves as the settings
// file's default, or loads from and saves to a colour scheme file (.qsc).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gui/types.h"
#include "settings/property_store.h"

class GamePlayInterface;

// Kept by the screen while the dialog is open.
struct ColourOrganizerState {
  plat::Hwnd dialog = nullptr;  // null when closed
  std::vector<PlayerColorSet> sets;  // the working list
  int top = 0;         // the first position shown
  int selected = -1;   // -1: none
  bool changed = false;
};

inline constexpr int kColourOrganizerRows = 6;

// Restores the open dialog, or opens it on a fresh working list.
void show_colour_organizer(ColourOrganizerState& state);
void close_colour_organizer(ColourOrganizerState& state);
plat::LResult colour_organizer(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
void register_colour_organizer_template();

// The program's sets become the first players' colours of a running game.
void apply_player_color_sets(GamePlayInterface& game);
// A player's colour as the map draws it: the neutral player (-1) in the colours
// of the settings, every other one in the model's own.
struct SeatColor;
SeatColor player_colour(const GamePlayInterface& game, int32_t player, bool primary);
