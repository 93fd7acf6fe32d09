// The sound registry: numbered sounds, each in a category the user can switch
// off, one playing at a time. Event sounds 1 to 28 come from the settings, unit
// sounds (5000 and up) from the game's unit database, and 34 built-in sounds
// ship as WAVE files in Data/sounds. The registry belongs to the UI thread:
// `play_sound` called from any other thread posts the request to the main
// window, which plays it there.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/gui/types.h"

class UnitDB;

enum SoundCategory : int {
  SOUND_INTRO = 1,
  SOUND_PROMPT = 2,
  SOUND_NEW_SIGHTING = 4,
  SOUND_EXPLOSION = 8,
  SOUND_ERROR = 32,
  SOUND_WIN_LOSE_DRAW = 64,
  SOUND_CHAT = 128,
  SOUND_SAVE_ORDERS = 256,
  SOUND_SCORE = 512,
  SOUND_CONNECT = 1024,
  SOUND_UNIT_MOVE = 2048,
  SOUND_UNIT_FIRE = 4096,
  SOUND_UNIT_DEATH = 8192,
};

constexpr int FIRST_UNIT_SOUND_ID = 5000;
constexpr int SOUND_LOOP = 0x8;  // the play flag of looping sounds (the player's loop flag)
// Sound files larger than this are refused when read.
constexpr std::size_t MAX_SOUND_FILE_BYTES = 16u << 20;

using SoundImage = std::shared_ptr<const std::vector<std::uint8_t>>;

struct SoundEntry {
  int id = 0;
  bool builtin = false;
  int category = 0;
  int play_flags = 0;  // SOUND_LOOP or 0
  SoundImage data;     // the file image (null when it could not be read)
  int resource_id = 0; // of a built-in sound
};

extern std::map<int, SoundEntry> g_sound_registry;
extern int g_current_sound;
extern int g_sound_mask;
extern bool g_sound_muted;
extern bool g_sound_no_loop;
extern int g_next_unit_sound_id;

// True when a sound started. 0 stops the playing sound.
bool play_sound(int id);
void play_error_sound();
void play_new_sighting_sound();
void play_score_sound();
void beep_warning();
void beep_info();

void stop_sound_if_current(int id);
void stop_unit_sound();
void stop_unit_move_sound();
void stop_sound_in_category(int bits);

void register_event_sound(int id);
int register_unit_sound(const char* name_or_path, int kind);  // kind 1 move, 2 fire, 3 death
void register_sound(SoundEntry entry);
bool is_sound_registered(int id);
bool is_event_sound_id(int id);

void load_unit_sounds(const UnitDB& db);
void clear_unit_sounds();
void play_unit_sound(int basic_id, int kind);

int builtin_sound_id(const char* name);          // resource id or -1
const char* builtin_sound_name(int resource_id);  // "QRVLSTK_" and the code, or null
const char* builtin_sound_label(int resource_id);
bool is_builtin_sound(int resource_id);
void list_builtin_sound_ids(std::vector<int>& list);
// The WAVE file of a built-in sound in the installation's Data/sounds folder.
const char* builtin_sound_file_name(int resource_id);  // "QRVLSTK_IN_M.wav", or null

void preview_sound(int id);
void preview_sound_once(int id);

bool handle_sound_command(unsigned command);
void update_sound_menu_checks(plat::Hmenu menu);
void apply_no_loop_setting();

// The whole file, or null (after a box saying why) when it cannot be read.
SoundImage load_sound_file(const char* path);
void release_sounds();

// Tests: forget the settings read by the first `update_sound_menu_checks` and
// return the state to that before start-up (mask all set, nothing registered).
void reset_sound_state_for_tests();
