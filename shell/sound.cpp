/*
 * Keeps numbered sounds in a map and plays them one at a time through the platform player. A
 * request goes to play_sound, which tests the mute flag, registers an event sound on first use,
 * looks up its entry, tests the category mask and hands the image to the player. Unit sounds are
 * registered by load_unit_sounds, and one map per kind leads from a unit type to its sound id. The
 * stop functions compare g_current_sound and stop by calling play_sound with 0. Menu commands
 * change the mask and flags, which are read from the settings once, by the first
 * update_sound_menu_checks.
 */
#include "shell/sound.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/files.h"
#include "platform/core/user_files.h"
#include "platform/core/message_box.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/sound.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/unit_db.h"
#include "settings/util.h"
#include "shell/app_messages.h"
#include "shell/program.h"

std::map<int, SoundEntry> g_sound_registry;
int g_current_sound = 0;
// One bit for each category; -1 has every bit set, so all categories are on until the settings are
// read.
int g_sound_mask = -1;
bool g_sound_muted = false;
bool g_sound_no_loop = false;
// Goes up by one with each registered unit sound. clear_unit_sounds does not wind it back, so an
// id from an earlier database does not come to mean another sound.
int g_next_unit_sound_id = FIRST_UNIT_SOUND_ID;

namespace {

constexpr const char* kBuiltinPrefix = "QRVLSTK_";

struct BuiltinSound {
  const char* name;
  int resource_id;
  const char* label;
};

// In the program's list order.
constexpr BuiltinSound kBuiltins[] = {
    {"QRVLSTK_IN_M", 2650, "IN Move"},       {"QRVLSTK_IN_F", 2651, "IN Fire"},
    {"QRVLSTK_IN_D", 2652, "IN Death"},      {"QRVLSTK_AT_MV", 2849, "AT Move"},
    {"QRVLSTK_BO_MV", 2850, "BO Move"},      {"QRVLSTK_BO_FIRE", 2877, "BO Fire"},
    {"QRVLSTK_FI_MV", 2851, "FI Move"},      {"QRVLSTK_FI_FIRE", 2878, "FI Fire"},
    {"QRVLSTK_HE_MV", 2852, "HE Move"},      {"QRVLSTK_ME_DIE", 2853, "ME Death"},
    {"QRVLSTK_PB_MV", 2854, "PB Move"},      {"QRVLSTK_AA_MV", 2855, "AA Move"},
    {"QRVLSTK_TK_MV", 2856, "TK Move"},      {"QRVLSTK_MI_MV", 2857, "MI Move"},
    {"QRVLSTK_SC_MV", 2858, "SC Move"},      {"QRVLSTK_ST_FIRE", 2859, "ST Fire"},
    {"QRVLSTK_SHIP_MV", 2860, "Ship Move"},  {"QRVLSTK_SHIP2_MV", 2861, "Ship2 Move"},
    {"QRVLSTK_SU_MV", 2862, "SU Move"},      {"QRVLSTK_SD_MV", 2863, "SD Move"},
    {"QRVLSTK_SD_FIRE", 2864, "SD Fire"},    {"QRVLSTK_SAVE", 2865, "Save"},
    {"QRVLSTK_CONN", 2866, "Connect"},       {"QRVLSTK_SCORE", 2867, "Score"},
    {"QRVLSTK_DISCO", 2868, "Disconnect"},   {"QRVLSTK_NUKE", 2924, "Nuke"},
    {"QRVLSTK_NEED_SAVE", 2869, "Need Save"}, {"QRVLSTK_BZ_DF", 2870, "BZ DF"},
    {"QRVLSTK_ASSLT", 2871, "Asslt"},        {"QRVLSTK_AC_HT", 2872, "AC HT"},
    {"QRVLSTK_MT_HT", 2873, "MT HT"},        {"QRVLSTK_LT_DF", 2874, "LT DF"},
    {"QRVLSTK_ARTHIT1", 2875, "Art Hit"},    {"QRVLSTK_HA_DF", 2876, "HA DF"},
};
static_assert(sizeof kBuiltins / sizeof kBuiltins[0] == 34);

struct EventSound {
  PropertyId setting;
  int category;
  bool loops;
};

// Index: sound id - 1.
constexpr EventSound kEventSounds[28] = {
    {PROP_SND_INTRO_MUSIC, SOUND_INTRO, false},   {PROP_SND_PROMPT_1, SOUND_PROMPT, true},
    {PROP_SND_PROMPT_2, SOUND_PROMPT, true},      {PROP_SND_PROMPT_3, SOUND_PROMPT, true},
    {PROP_SND_PROMPT_4, SOUND_PROMPT, true},      {PROP_SND_PROMPT_5, SOUND_PROMPT, true},
    {PROP_SND_PROMPT_6, SOUND_PROMPT, true},      {PROP_SND_PROMPT_7, SOUND_PROMPT, true},
    {PROP_SND_PROMPT_8, SOUND_PROMPT, true},      {PROP_SND_PROMPT_9, SOUND_PROMPT, true},
    {PROP_SND_PROMPT_10, SOUND_PROMPT, true},     {PROP_SND_PROMPT_11, SOUND_PROMPT, true},
    {PROP_SND_PROMPT_12, SOUND_PROMPT, true},     {PROP_SND_NEW_SIGHT, SOUND_NEW_SIGHTING, false},
    {PROP_SND_ERROR, SOUND_ERROR, false},         {PROP_SND_WIN, SOUND_WIN_LOSE_DRAW, false},
    {PROP_SND_LOSE, SOUND_WIN_LOSE_DRAW, false},  {PROP_SND_DRAW, SOUND_WIN_LOSE_DRAW, false},
    {PROP_SND_CHAT, SOUND_CHAT, false},           {PROP_SND_COMMIT_NEED, SOUND_SAVE_ORDERS, true},
    {PROP_SND_COMMIT_DONE, SOUND_SAVE_ORDERS, false}, {PROP_SND_SCORE, SOUND_SCORE, false},
    {PROP_SND_CONNECT, SOUND_CONNECT, false},     {PROP_SND_NUKE, SOUND_EXPLOSION, false},
    {PROP_SND_EXPLO, SOUND_EXPLOSION, false},     {PROP_SND_CHAT_TYPE, SOUND_CHAT, false},
    {PROP_SND_DISCONNECT, SOUND_CONNECT, false},  {PROP_SND_PROMOTE, SOUND_WIN_LOSE_DRAW, false},
};

// The unit sound ids of each type, by kind, keyed by the type's BasicId value.
std::map<int, int> g_unit_move_sounds;
std::map<int, int> g_unit_fire_sounds;
std::map<int, int> g_unit_death_sounds;
bool g_sound_settings_read = false;
// Built-in sounds read from the installation, kept until shut-down.
std::map<int, SoundImage> g_builtin_images;

const BuiltinSound* find_builtin(int resource_id) {
  for (const BuiltinSound& b : kBuiltins)
    if (b.resource_id == resource_id) return &b;
  return nullptr;
}

std::map<int, int>* unit_map(int kind) {
  switch (kind) {
    case 1: return &g_unit_move_sounds;
    case 2: return &g_unit_fire_sounds;
    case 3: return &g_unit_death_sounds;
    default: return nullptr;
  }
}

const SoundEntry* find_entry(int id) {
  auto it = g_sound_registry.find(id);
  return it == g_sound_registry.end() ? nullptr : &it->second;
}

void sound_box(const std::string& text, const char* caption) { plat::message_box(nullptr, text, caption, plat::MB_OK); }

std::string installation_folder() {
  const char* dir = get_string_property(PROP_1);
  return dir ? dir : "";
}

// The image of a built-in sound, read once from Data/sounds; null (after a box) when missing.
SoundImage builtin_image(int resource_id) {
  auto it = g_builtin_images.find(resource_id);
  if (it != g_builtin_images.end()) return it->second;
  const char* file = builtin_sound_file_name(resource_id);
  if (!file) return nullptr;
  SoundImage image = load_sound_file((installation_folder() + "\\Data\\sounds\\" + file).c_str());
  // Only a successful read is kept. A failed one is tried again, with its message box, for the
  // next entry that names the sound.
  if (image) g_builtin_images[resource_id] = image;
  return image;
}

// The entry of a built-in sound or of a file, in the given category.
SoundEntry make_entry(int id, const char* name_or_path, int category, int flags) {
  SoundEntry e;
  e.id = id;
  e.category = category;
  e.play_flags = flags;
  // A result of -1 means the text is taken as a file path. A failed read still yields an entry,
  // with null data, so the id counts as registered.
  int resource = builtin_sound_id(name_or_path);
  if (resource >= 0) {
    e.builtin = true;
    e.resource_id = resource;
    e.data = builtin_image(resource);
  } else {
    e.data = load_sound_file(name_or_path);
  }
  return e;
}

bool start(const SoundEntry& e, unsigned flags) {
  // An entry without data silences whatever is playing instead of leaving the previous sound
  // running.
  if (!e.data) {
    g_current_sound = 0;
    plat::stop_sound();
    return false;
  }
  return plat::play_sound_memory(*e.data, flags);
}

void set_check(plat::Hmenu menu, unsigned item, bool on) {
  if (menu) plat::check_menu_item(menu, item, on ? plat::MF_CHECKED : plat::MF_UNCHECKED);
}

void read_sound_settings() {
  if (g_sound_settings_read) return;
  // Set at the first read, so that later menu updates do not overwrite category toggles that were
  // not saved.
  g_sound_settings_read = true;
  g_sound_mask = get_int_property(PROP_SOUND_PREF);
  g_sound_muted = get_bool_property(PROP_SOUND_MUTE);
  g_sound_no_loop = get_bool_property(PROP_SOUND_M_NO_LOOP);
}

void toggle_category(int bit) {
  // The flip changes only the mask in memory; command 2667 stores it. With mask 6 and bit 2 the
  // result is 4, the bit is now off, and a playing sound of that category is stopped.
  g_sound_mask ^= bit;
  if (!(g_sound_mask & bit)) stop_sound_in_category(bit);
}

}  // namespace

bool play_sound(int id) {
  // Event-delivery threads reach the registry only through the main window.
  if (!on_ui_thread()) {
    // The request is only queued here, so the caller gets false even if the sound plays later;
    // without a main window it is dropped.
    if (g_main_window) plat::post_message(g_main_window, UM_PLAY_SOUND, static_cast<plat::WParam>(id), 0);
    return false;
  }
  // Id 0 passes even when muted, because the mute command sets the flag first and then stops the
  // sound through this function.
  if (g_sound_muted && id != 0) return false;
  if (id == 0) {
    g_current_sound = 0;
    plat::stop_sound();
    return false;
  }
  // Ids 29 to 99 also go this way, fail the range check and end as unregistered, which stops the
  // current sound.
  if (!is_sound_registered(id) && id < 100) register_event_sound(id);
  const SoundEntry* e = find_entry(id);
  if (!e) {
    g_current_sound = 0;
    plat::stop_sound();
    return false;
  }
  // A category that is switched off leaves the current sound running, unlike an unknown id above.
  // An entry with category 0 fails this test for every mask.
  if (!(e->category & g_sound_mask)) return false;
  unsigned flags = plat::SND_ASYNC | plat::SND_MEMORY | plat::SND_NODEFAULT;
  if (e->play_flags & SOUND_LOOP) flags |= plat::SND_LOOP;
  // A repeat of the current sound asks the player not to interrupt it, so a quick series of calls
  // does not restart it from the beginning. If the player refuses, g_current_sound keeps its
  // value.
  if (id == g_current_sound) flags |= plat::SND_NOSTOP;
  if (!start(*e, flags)) return false;
  g_current_sound = id;
  return true;
}

void play_error_sound() { play_sound(15); }
void play_new_sighting_sound() { play_sound(14); }
void play_score_sound() { play_sound(22); }
void beep_warning() { plat::message_beep(plat::MB_ICONWARNING); }
void beep_info() { plat::message_beep(plat::MB_ICONINFORMATION); }

void stop_sound_if_current(int id) {
  if (g_current_sound != 0 && g_current_sound == id) play_sound(0);
}

void stop_unit_sound() {
  if (g_current_sound >= FIRST_UNIT_SOUND_ID) play_sound(0);
}

void stop_unit_move_sound() {
  if (g_current_sound < FIRST_UNIT_SOUND_ID) return;
  // The id says only that it is a unit sound; move, fire and death differ by the entry's category.
  const SoundEntry* e = find_entry(g_current_sound);
  if (e && (e->category & SOUND_UNIT_MOVE)) play_sound(0);
}

void stop_sound_in_category(int bits) {
  if (g_current_sound == 0) return;
  const SoundEntry* e = find_entry(g_current_sound);
  if (e && (e->category & bits)) play_sound(0);
}

// Builds the entry from the setting of the event: id 2 takes the row at index 1, a looping prompt.
// The setting holds a built-in name or a path below the installation's Data folder. A changed
// setting is not read again while the entry stands.
void register_event_sound(int id) {
  if (is_sound_registered(id)) return;
  QASSERT(id >= 1 && id <= 28);
  if (id < 1 || id > 28) return;
  const EventSound& ev = kEventSounds[id - 1];
  const char* text = get_string_property(ev.setting);
  const int flags = ev.loops ? SOUND_LOOP : 0;
  SoundEntry e;
  if (!text || !*text) {
    // An unset sound stays silent; there is no file to complain about.
    e.id = id;
    e.category = ev.category;
    e.play_flags = flags;
  } else if (builtin_sound_id(text) >= 0) {
    e = make_entry(id, text, ev.category, flags);
  } else {
    std::string path = installation_folder() + "\\Data\\" + text;
    e = make_entry(id, path.c_str(), ev.category, flags);
  }
  register_sound(std::move(e));
}

// Each call takes a new id, even for a name already registered. A kind outside 1 to 3 gets
// category 0, which play_sound refuses. A move sound takes its loop flag from the current no-loop
// setting, and apply_no_loop_setting rewrites it later.
int register_unit_sound(const char* name_or_path, int kind) {
  const int id = g_next_unit_sound_id++;
  int category = 0;
  int flags = 0;
  switch (kind) {
    case 1:
      category = SOUND_UNIT_MOVE;
      flags = g_sound_no_loop ? 0 : SOUND_LOOP;
      break;
    case 2: category = SOUND_UNIT_FIRE; break;
    case 3: category = SOUND_UNIT_DEATH; break;
    default: break;
  }
  register_sound(make_entry(id, name_or_path, category, flags));
  return id;
}

void register_sound(SoundEntry entry) { g_sound_registry[entry.id] = std::move(entry); }

bool is_sound_registered(int id) { return g_sound_registry.count(id) != 0; }

bool is_event_sound_id(int id) { return id < 100; }

// Clears the previous database's sounds, then gives each type an id for all three kinds. A kind
// with no name, or one whose name is refused, gets 0, which play_sound takes as a stop.
void load_unit_sounds(const UnitDB& db) {
  clear_unit_sounds();
  for (const UnitType* type : db.types) {
    if (!type) continue;
    const char* names[3] = {type->move_sound, type->fire_sound, type->death_sound};
    for (int kind = 1; kind <= 3; ++kind) {
      const char* name = names[kind - 1];
      int id = 0;
      if (name && *name) {
        if (builtin_sound_id(name) >= 0) {
          id = register_unit_sound(name, kind);
        } else if (!is_plain_file_name(name) || !db.directory || !*db.directory) {
          // Only files inside the database's own folder are read.
          sound_box(name, "Sound Initialization Error");
        } else {
          std::string path = std::string(db.directory) + "\\" + name;
          id = register_unit_sound(path.c_str(), kind);
        }
      }
      (*unit_map(kind))[BasicId::ToInt(type->basic_id)] = id;
    }
  }
}

void clear_unit_sounds() {
  // Playing stops before the entries go, as the player may still be reading an image they hold.
  // Entries below FIRST_UNIT_SOUND_ID, such as the event sounds, stay registered.
  play_sound(0);
  for (auto it = g_sound_registry.begin(); it != g_sound_registry.end();)
    it = it->first >= FIRST_UNIT_SOUND_ID ? g_sound_registry.erase(it) : std::next(it);
  g_unit_move_sounds.clear();
  g_unit_fire_sounds.clear();
  g_unit_death_sounds.clear();
}

// A type without a sound for the kind stops the one that is playing, since both a missing key and
// a stored 0 lead to play_sound(0). With an unknown kind, or while muted, nothing changes.
void play_unit_sound(int basic_id, int kind) {
  if (g_sound_muted) return;
  std::map<int, int>* map = unit_map(kind);
  if (!map) return;
  auto it = map->find(basic_id);
  play_sound(it == map->end() ? 0 : it->second);
}

// Needs the exact name, in the same case: "QRVLSTK_IN_M" gives 2650. Text without the prefix, or
// the prefix alone, gives -1 quietly; a prefixed name not in the table also fails the assert.
int builtin_sound_id(const char* name) {
  const std::size_t prefix = std::strlen(kBuiltinPrefix);
  if (!name || std::strlen(name) <= prefix || std::strncmp(name, kBuiltinPrefix, prefix) != 0) return -1;
  for (const BuiltinSound& b : kBuiltins)
    if (std::strcmp(b.name, name) == 0) return b.resource_id;
  QASSERT(!"unknown built-in sound");
  return -1;
}

const char* builtin_sound_name(int resource_id) {
  const BuiltinSound* b = find_builtin(resource_id);
  return b ? b->name : nullptr;
}

const char* builtin_sound_label(int resource_id) {
  const BuiltinSound* b = find_builtin(resource_id);
  return b ? b->label : nullptr;
}

bool is_builtin_sound(int resource_id) { return find_builtin(resource_id) != nullptr; }

void list_builtin_sound_ids(std::vector<int>& list) {
  for (const BuiltinSound& b : kBuiltins) list.push_back(b.resource_id);
}

const char* builtin_sound_file_name(int resource_id) {
  // The names are kept in a static map so that the returned pointers stay valid after the call;
  // adding to a std::map does not move its other strings.
  static std::map<int, std::string> names;
  const BuiltinSound* b = find_builtin(resource_id);
  if (!b) return nullptr;
  std::string& n = names[resource_id];
  if (n.empty()) n = std::string(b->name) + ".wav";
  return n.c_str();
}

// Ignores mute and the category mask, and loops by the no-loop setting instead of the entry's own
// flag. An id that is not registered does nothing.
void preview_sound(int id) {
  const SoundEntry* e = find_entry(id);
  if (!e) return;
  unsigned flags = plat::SND_ASYNC | plat::SND_MEMORY | plat::SND_NODEFAULT;
  if (!g_sound_no_loop) flags |= plat::SND_LOOP;
  if (start(*e, flags)) g_current_sound = id;
}

void preview_sound_once(int id) {
  const SoundEntry* e = find_entry(id);
  if (!e) return;
  // SND_SYNC holds the calling thread until the sound has ended, so no sound is current
  // afterwards.
  start(*e, plat::SND_SYNC | plat::SND_MEMORY | plat::SND_NODEFAULT);
  g_current_sound = 0;
}

void apply_no_loop_setting() {
  for (auto& [id, e] : g_sound_registry)
    if (e.category & SOUND_UNIT_MOVE) e.play_flags = g_sound_no_loop ? 0 : SOUND_LOOP;
}

bool handle_sound_command(unsigned command) {
  switch (command) {
    case 2655: toggle_category(SOUND_PROMPT); return true;
    case 2656: toggle_category(SOUND_NEW_SIGHTING); return true;
    case 2657: toggle_category(SOUND_EXPLOSION); return true;
    case 2658: toggle_category(SOUND_ERROR); return true;
    case 2659: toggle_category(SOUND_WIN_LOSE_DRAW); return true;
    case 2660: toggle_category(SOUND_CHAT); return true;
    case 2661: toggle_category(SOUND_SCORE); return true;
    case 2662: toggle_category(SOUND_CONNECT); return true;
    case 2663: toggle_category(SOUND_UNIT_MOVE); return true;
    case 2664: toggle_category(SOUND_UNIT_FIRE); return true;
    case 2665: toggle_category(SOUND_UNIT_DEATH); return true;
    case 2666: {
      g_sound_mask ^= SOUND_INTRO;
      const bool on = (g_sound_mask & SOUND_INTRO) != 0;
      // Saves only the intro bit: it is merged into the stored value, so other toggles stay
      // unsaved. A stored 3 becomes 2 when the intro goes off.
      const int stored = get_int_property(PROP_SOUND_PREF);
      if (!on) stop_sound_if_current(1);
      set_int_property(PROP_SOUND_PREF, on ? stored | SOUND_INTRO : stored & ~SOUND_INTRO);
      save_int_property(PROP_SOUND_PREF);
      if (on) play_sound(1);
      return true;
    }
    case 2667:
      set_int_property(PROP_SOUND_PREF, g_sound_mask);
      save_int_property(PROP_SOUND_PREF);
      return true;
    case 2668: g_sound_mask ^= SOUND_SAVE_ORDERS; return true;
    case 2830:
      g_sound_muted = !g_sound_muted;
      if (g_sound_muted) play_sound(0);
      set_bool_property(PROP_SOUND_MUTE, g_sound_muted);
      save_bool_property(PROP_SOUND_MUTE);
      if (g_main_window) set_check(plat::window_menu(g_main_window), 2830, g_sound_muted);
      return true;
    case 2947:
      g_sound_no_loop = !g_sound_no_loop;
      set_bool_property(PROP_SOUND_M_NO_LOOP, g_sound_no_loop);
      save_bool_property(PROP_SOUND_M_NO_LOOP);
      apply_no_loop_setting();
      if (g_main_window) set_check(plat::window_menu(g_main_window), 2947, g_sound_no_loop);
      // A move sound that already started keeps the loop flag it was started with, so it is
      // stopped here.
      if (g_sound_no_loop) stop_unit_move_sound();
      return true;
    default: return false;
  }
}

void update_sound_menu_checks(plat::Hmenu menu) {
  // Comes before the null test, so a call without a menu still loads the settings.
  read_sound_settings();
  if (!menu) return;
  set_check(menu, 2830, g_sound_muted);
  set_check(menu, 2947, g_sound_no_loop);
  // The bits are the SoundCategory values: item 2655 has 2, SOUND_PROMPT, as in
  // handle_sound_command. A new category needs an entry in both places.
  static constexpr struct {
    unsigned item;
    int bit;
  } kItems[] = {{2655, 2},    {2656, 4},    {2657, 8},    {2658, 32},   {2659, 64}, {2660, 128}, {2661, 512},
                {2662, 1024}, {2663, 2048}, {2664, 4096}, {2665, 8192}, {2666, 1},  {2668, 256}};
  for (const auto& i : kItems) set_check(menu, i.item, (g_sound_mask & i.bit) != 0);
}

SoundImage load_sound_file(const char* path) {
  // An empty path or the word NULL means no sound, so it gives null without a message box.
  if (!path || !*path || std::strcmp(path, "NULL") == 0) return nullptr;
  // Only regular files: a folder or a device would read as garbage or block.
  struct stat st {};
  const std::string real = plat::path_for_reading(path);
  std::FILE* f = nullptr;
  if (::stat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode)) f = plat::open_file(path, "rb");
  if (!f) {
    sound_box(plat::shown_read_path(path), "Sound Initialization Error");
    return nullptr;
  }
  auto image = std::make_shared<std::vector<std::uint8_t>>();
  // An empty file is refused, while one of exactly 16777216 bytes still passes. A read shorter
  // than the size found by stat fails as well, so a partial image is not returned.
  bool ok = st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) <= MAX_SOUND_FILE_BYTES;
  if (ok) {
    image->resize(static_cast<std::size_t>(st.st_size));
    ok = std::fread(image->data(), 1, image->size(), f) == image->size();
  }
  std::fclose(f);
  if (!ok) {
    sound_box(plat::shown_read_path(path), "Problem Reading Sound File ");
    return nullptr;
  }
  return image;
}

void release_sounds() {
  // Stopped before the images are dropped, for the player may still be reading one.
  plat::stop_sound();
  g_current_sound = 0;
  g_sound_registry.clear();
  g_builtin_images.clear();
  g_unit_move_sounds.clear();
  g_unit_fire_sounds.clear();
  g_unit_death_sounds.clear();
}

void reset_sound_state_for_tests() {
  release_sounds();
  g_sound_mask = -1;
  g_sound_muted = false;
  g_sound_no_loop = false;
  g_sound_settings_read = false;
  g_next_unit_sound_id = FIRST_UNIT_SOUND_ID;
}
