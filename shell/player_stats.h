// Ranks and promotions: the points a finished game earns, the rank level and
// title of a point total, the promotion box (dialog 193) and the statistics
// dialog (231) of a player's record.
#pragma once
#include <string>

#include "platform/gui/types.h"

class PlayerRecord;

enum GameResultKind : int { RESULT_DRAW = 0, RESULT_WIN = 1, RESULT_LOSS = 2 };

int game_points(int result_kind, int human_opponents, int computer_opponents, int cities_controlled);
// 0 to 22.
int rank_level(int points);
bool rank_changed(int old_points, int new_points);
// The title of the points' level; levels beyond the table take its last row.
const char* rank_name(int points, bool naval, bool short_title);

// The modal promotion box, painted in the player's colour; buffer receives the text.
void show_promotion_dialog(int result_kind, bool naval, int new_points, char* buffer, plat::ColorRef colour);
plat::LResult promotion_dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
// The statistics dialog; the init parameter is the PlayerRecord.
plat::LResult statistics_dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
plat::LResult show_statistics_dialog(PlayerRecord& record);
// "Data for", the short title and the name: the statistics dialog's title.
std::string statistics_title(const PlayerRecord& record);
void register_player_stats_templates();
