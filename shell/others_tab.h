// The Others tab of a game client's information window: the player combo and
// the relations list of the player chosen in it, filled alike in the play
// client and the viewer from the model they show.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/gui/types.h"

class GamePlayInterface;

// The player's score in the model, 0 when it has none.
int32_t player_score(const GamePlayInterface& model, int32_t player);
// Combo 1339 of each twin: "Neutral" (data -1), then "[%d]- %s" for every other
// seat that is not closed (data: its number); the first row chosen.
void fill_player_combo(std::initializer_list<plat::Hwnd> twins, const GamePlayInterface& model, int32_t me);
// The chosen player of combo 1339, -1 for none.
int32_t chosen_player(plat::Hwnd twin);
// One line per treaty with the chosen player: its name, the supply share of a
// Supply treaty, the score of a Teams treaty; with the treaty's index.
struct RelationLine {
  std::string text;
  std::size_t treaty = 0;
};
std::vector<RelationLine> relation_lines(const GamePlayInterface& model, int32_t chosen);
// List 1632 of each twin emptied and filled with the lines (treaty index as data).
void fill_relations_list(std::initializer_list<plat::Hwnd> twins, const std::vector<RelationLine>& lines);
