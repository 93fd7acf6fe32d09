// Small helpers the set-up screen shares: the rows of the seat list, seat
// queries, the chat list with its line wrapping, the caption table of the set-up
// dialog, the map-source and play-mode menu marks and the computer-player names.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/game_config.h"
#include "engine/player_config.h"
#include "platform/gui/types.h"
#include "shell/list_utils.h"

using SeatList = std::vector<std::unique_ptr<PlayerConfig>>;

// The message text of the id, or an empty text when the table has none.
const char* setup_text(int text_id);
inline constexpr int kTextListEnd = 881;

// "Human" for local, e-mail and network seats, "Computer", "No one", else "Unknown".
const char* seat_kind_text(int seat_type);

bool has_no_local_seat(const SeatList& seats);
bool has_pbem_seat(const SeatList& seats);
bool has_network_seat(const SeatList& seats);
PlayerConfig* find_player_by_id(const SeatList& seats, int seat_index);

// The seat whose number the seat list draws between "**" marks; -1 for none.
void set_marked_seat(int seat_index);
int marked_seat();

// The twelve column texts of one seat row.
std::vector<std::string> player_row_texts(const PlayerConfig& seat, const GameConfig& config);

// Seat list view rows: each row carries its seat as item data.
void add_player_row(PlayerConfig* seat, plat::Hwnd dialog, int list_id, const GameConfig& config);
void fill_player_row(int row, plat::Hwnd dialog, int list_id, const GameConfig& config);
void fill_player_rows(plat::Hwnd dialog, int list_id, const GameConfig& config);


void add_list_line(plat::Hwnd dialog, int list_id, const std::string& text);
void append_chat_text(const char* text, plat::Hwnd dialog, int list_id, int width);
// The chat entry of the lobby screens: every typed character but Return plays
// the key-click sound (Return itself reaches the dialog as its OK command).
void subclass_chat_entry(plat::Hwnd edit);

// Line feeds become carriage return and line feed; the result holds at most limit-1 characters.
std::string to_crlf_text(const char* text, std::size_t limit);

// The caption text id of a control of the set-up dialog, or 0.
int setup_caption_id(int control_id);
// Sets each listed control that has a caption (the list ends at -1).
void set_control_texts(plat::Hwnd dialog, const int* control_ids);

// Radio marks of the map-source (112..114) and play-mode (115..117) menus; a
// value out of range is put back to 1.
void check_map_source_menu(plat::Hmenu menu, GameConfig& config);
void check_play_mode_menu(plat::Hmenu menu, GameConfig& config);

// The next computer-player name; the list starts again after its last name.
const char* next_default_ai_name();
void reset_default_ai_names();
