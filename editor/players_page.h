// The scenario's players as the players page changes them: adding one,
// removing the current one with his units (later players move down a number),
// and switching two players' units, colours, settings and treaties.
#pragma once
#include <string>

class MapEditorDocument;

// Appends a player with the colour table's colours for his number (a random
// pair beyond the table); his number.
int add_player(MapEditorDocument& doc);
// Deletes the player's un-carried units with their cargo, lowers every later
// player's number in units (carried and copied ones too), treaties and
// colours, and leaves no player current. False for a number that is no player.
bool remove_player(MapEditorDocument& doc, int player);
// Exchanges players p and q everywhere but in their numbers.
bool switch_players(MapEditorDocument& doc, int p, int q);
// "Player # %d" with the number plus one.
std::string player_label(int player);
