// The sound registry over the recording backend: categories, mute, the
// no-restart rule, unit sounds, the sound menu, requests from worker threads,
// and the built-in WAVE files the installation ships.
#include "shell/sound.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/message_box.h"
#include "platform/core/profile.h"
#include "platform/gui/menu.h"
#include "platform/gui/sound.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/unit_db.h"
#include "settings/util.h"
#include "shell/window_services.h"
#include "tests/shell/shell_test_util.h"
#include "tests/support/temp_install.h"

namespace {

using plat::SoundEvent;

// Reads in binary so that the length matches the file's size. A file that can't be opened gives an
// empty string, not an error.
std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Points at the sounds in the source tree; the fixture copies the ones it needs from here into its
// temporary installation.
std::string builtin_path(int resource_id) {
  return std::string(QUORVALE_SOURCE_DIR) + "/Data/sounds/" + builtin_sound_file_name(resource_id);
}

// Records the thread each play came from as well.
class ThreadRecordingBackend : public plat::RecordingSoundBackend {
 public:
  // Notes the calling thread before handing the play on, so threads gains one entry for each
  // recorded play.
  void play(std::shared_ptr<const std::vector<std::uint8_t>> wave, const plat::WaveFormat& f, bool loop) override {
    threads.push_back(std::this_thread::get_id());
    RecordingSoundBackend::play(std::move(wave), f, loop);
  }
  std::vector<std::thread::id> threads;
};

// Replaces the sound backend and the message box with recorders, so tests can read the order of
// plays, stops, beeps and error boxes. Both are global and are put back in TearDown.
class Sound : public ::testing::Test {
 protected:
  void SetUp() override {
    // Makes the test's thread count as the UI thread; play requests from any other thread are
    // posted instead of played.
    note_ui_thread();
    auto b = std::make_unique<ThreadRecordingBackend>();
    // A plain pointer is kept because ownership moves to the platform on the next line. It stays
    // valid until TearDown puts the old backend back.
    backend = b.get();
    old_backend = plat::set_sound_backend(std::move(b));
    // Records "caption|text" and answers OK at once, so no real box can hold up the test.
    old_hook = plat::set_message_box_hook([this](void*, const std::string& text, const std::string& caption, unsigned) {
      boxes.push_back(caption + "|" + text);
      return plat::IDOK;
    });
    reset_sound_state_for_tests();
    // The store knows the settings' keys once loaded (a second load does nothing).
    load_properties();
    // Unset may be a null pointer, which can't go into a string. It is kept as empty, and TearDown
    // turns it back into null.
    old_install = get_string_property(PROP_1) ? get_string_property(PROP_1) : "";
    set_string_property(PROP_1, install.root().c_str());
    // Relies on the sound properties having consecutive ids. Clearing them all means that only the
    // sounds a test names itself can play.
    for (PropertyId p = PROP_SND_INTRO_MUSIC; p <= PROP_SND_EXPLO; ++p) set_string_property(p, "");
    // -1 has every bit set, so every sound category is on.
    set_int_property(PROP_SOUND_PREF, -1);
    set_bool_property(PROP_SOUND_MUTE, false);
    set_bool_property(PROP_SOUND_M_NO_LOOP, false);
    // The built-in sounds the tests use, in this installation's Data/sounds.
    for (int id : {2865, 2866, 2856, 2877, 2924})
      install.write(std::string("Data/sounds/") + builtin_sound_file_name(id), read_bytes(builtin_path(id)));
    // Drops whatever the set-up itself caused, so each test's list of events starts empty.
    backend->events.clear();
  }
  void TearDown() override {
    // Done while the recording backend is still in place, so anything the reset plays or stops
    // goes there and not to the restored one.
    reset_sound_state_for_tests();
    set_string_property(PROP_1, old_install.empty() ? nullptr : old_install.c_str());
    plat::set_message_box_hook(old_hook);
    plat::set_sound_backend(std::move(old_backend));
  }
  // The settings as they are read when the first menu is shown.
  void read_settings(int mask, bool muted = false) {
    // Setting the properties isn't enough, since playing goes by g_sound_mask and g_sound_muted.
    // The call below carries the values over; it is given no menu because there are no items to
    // mark.
    set_int_property(PROP_SOUND_PREF, mask);
    set_bool_property(PROP_SOUND_MUTE, muted);
    update_sound_menu_checks(nullptr);
  }
  // Reduces the events to their kinds, so a test can compare a whole sequence in one line,
  // including that nothing extra happened.
  std::vector<SoundEvent::Kind> kinds() const {
    std::vector<SoundEvent::Kind> k;
    for (const SoundEvent& e : backend->events) k.push_back(e.kind);
    return k;
  }
  // Reads the file, not memory. The "?" default shows a key that isn't there.
  std::string saved(const char* key) const {
    return plat::get_profile_string("SOUND", key, "?", install.path("Data/Properties.ini"));
  }

  testsupport::TempInstall install;
  ThreadRecordingBackend* backend = nullptr;
  std::unique_ptr<plat::SoundBackend> old_backend;
  plat::MessageBoxHook old_hook;
  std::vector<std::string> boxes;
  std::string old_install;
};

TEST_F(Sound, BuiltInNamesCodesAndLabelsFollowTheTable) {
  std::vector<int> ids;
  list_builtin_sound_ids(ids);
  ASSERT_EQ(ids.size(), 34u);
  EXPECT_EQ(ids.front(), 2650);
  // The ids aren't sorted by number. They come in menu order, and index 18 is the nineteenth
  // entry, the last of the first column.
  EXPECT_EQ(ids[18], 2862);  // SU_MV ends the first column
  EXPECT_EQ(ids[19], 2863);
  EXPECT_EQ(ids.back(), 2876);
  for (int id : ids) {
    ASSERT_TRUE(is_builtin_sound(id));
    // Name and id must lead back to each other, which also means that no two ids share a name.
    EXPECT_EQ(builtin_sound_id(builtin_sound_name(id)), id) << id;
  }
  EXPECT_STREQ(builtin_sound_name(2924), "QRVLSTK_NUKE");
  EXPECT_STREQ(builtin_sound_label(2875), "Art Hit");
  EXPECT_EQ(builtin_sound_name(2700), nullptr);
  EXPECT_EQ(builtin_sound_label(2700), nullptr);
  // The lookup wants the whole name in its exact case: the prefix alone, a lower-case prefix or
  // ending, a file name, an empty name and null all give -1.
  const struct {
    const char* name;
    int id;
  } cases[] = {{"QRVLSTK_SHIP2_MV", 2861}, {"QRVLSTK_", -1},       {"QRVLSTK_NOPE", -1}, {"qrvlstk_SAVE", -1},
               {"QRVLSTK_save", -1},       {"step.wav", -1},       {"", -1},             {nullptr, -1}};
  for (const auto& c : cases) EXPECT_EQ(builtin_sound_id(c.name), c.id) << (c.name ? c.name : "null");
}

// Every built-in sound is a WAVE file the platform player takes.
TEST_F(Sound, EveryBuiltInSoundIsAPlayableWaveFile) {
  std::vector<int> ids;
  list_builtin_sound_ids(ids);
  std::size_t total = 0;
  for (int id : ids) {
    SCOPED_TRACE(builtin_sound_name(id));
    std::string bytes = read_bytes(builtin_path(id));
    std::vector<std::uint8_t> wave(bytes.begin(), bytes.end());
    total += wave.size();
    auto format = plat::parse_wave(wave);
    // Fatal, because the lines below read through format.
    ASSERT_TRUE(format.has_value());
    EXPECT_TRUE(format->bits_per_sample == 8 || format->bits_per_sample == 16);
    // Length is data bytes divided by bytes per second. For example, 11025 bytes at 22050 samples
    // a second, one channel and 8 bits give 0.5 seconds.
    const double seconds = static_cast<double>(format->data_size) /
                           (format->sample_rate * format->channels * format->bits_per_sample / 8);
    EXPECT_GT(seconds, 0.1);
    EXPECT_LT(seconds, 3.0);
    EXPECT_TRUE(plat::play_sound_memory(wave, plat::SND_ASYNC | plat::SND_MEMORY));
  }
  // Each file accepted above must have reached the backend exactly once.
  EXPECT_EQ(backend->events.size(), ids.size());
  EXPECT_LT(total, 1500000u);
}

TEST_F(Sound, MaskZeroSilencesEveryEventAndUnitSoundButNotBeepsOrPreview) {
  set_string_property(PROP_SND_ERROR, "QRVLSTK_SAVE");
  set_string_property(PROP_SND_PROMPT_1, "QRVLSTK_CONN");
  read_settings(0);
  // Events are played by number: 15 takes its sound from PROP_SND_ERROR and 2 from
  // PROP_SND_PROMPT_1. Both are set, so only the mask can be what keeps them silent.
  EXPECT_FALSE(play_sound(15));
  EXPECT_FALSE(play_sound(2));
  // Unit sounds share the registry with the events, so the id returned here goes through
  // play_sound and is silenced the same way.
  const int unit = register_unit_sound("QRVLSTK_TK_MV", 1);
  EXPECT_FALSE(play_sound(unit));
  EXPECT_TRUE(backend->events.empty());
  EXPECT_TRUE(is_sound_registered(15));  // registered on first use, even when silenced

  beep_warning();
  beep_info();
  // The preview loops and remains the current sound, while the one-time preview below plays to its
  // end before returning and leaves no current sound.
  preview_sound(15);
  EXPECT_EQ(g_current_sound, 15);
  preview_sound_once(unit);
  EXPECT_EQ(g_current_sound, 0);
  ASSERT_EQ(kinds(), (std::vector<SoundEvent::Kind>{SoundEvent::Beep, SoundEvent::Beep, SoundEvent::PlayLoop,
                                                     SoundEvent::PlaySync}));
  EXPECT_EQ(backend->events[0].beep, plat::MB_ICONWARNING);
  EXPECT_EQ(backend->events[1].beep, plat::MB_ICONINFORMATION);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Sound, APromptPlayedTwiceIsNotRestartedAndLoops) {
  set_string_property(PROP_SND_PROMPT_1, "QRVLSTK_CONN");
  set_string_property(PROP_SND_SCORE, "QRVLSTK_SAVE");
  read_settings(-1);
  EXPECT_TRUE(play_sound(2));
  // The prompt is already the current loop, so the request is turned down and no second event is
  // recorded.
  EXPECT_FALSE(play_sound(2));
  EXPECT_EQ(g_current_sound, 2);
  ASSERT_EQ(kinds(), (std::vector<SoundEvent::Kind>{SoundEvent::PlayLoop}));
  // Another sound replaces it; the prompt then starts again.
  play_score_sound();
  EXPECT_EQ(g_current_sound, 22);
  EXPECT_TRUE(play_sound(2));
  // The score sound takes over without a separate stop. Once it is current, the prompt no longer
  // counts as already playing and may start again.
  EXPECT_EQ(kinds(), (std::vector<SoundEvent::Kind>{SoundEvent::PlayLoop, SoundEvent::Play, SoundEvent::PlayLoop}));
  // Number 0 means silence: it stops what plays and clears the current sound.
  play_sound(0);
  EXPECT_EQ(g_current_sound, 0);
  EXPECT_EQ(kinds().back(), SoundEvent::Stop);
}

TEST_F(Sound, MutingStopsAtOnceAndUnmutingDoesNotRestart) {
  shelltest::MainWindow main(new shelltest::RecordingScreen);
  // Builds a small menu on the main window, so the command has an item whose check mark can be
  // followed.
  plat::Hmenu bar = plat::create_menu();
  plat::Hmenu popup = plat::create_popup_menu();
  plat::append_menu(popup, 0, 2830, "Mute Sound");
  plat::append_popup(bar, popup, "Sounds");
  plat::set_menu(main.window(), bar);
  set_string_property(PROP_SND_PROMPT_1, "QRVLSTK_CONN");
  read_settings(-1);
  ASSERT_TRUE(play_sound(2));

  ASSERT_TRUE(handle_sound_command(2830));
  EXPECT_TRUE(g_sound_muted);
  // The loop is stopped by the command itself, not by the next play request.
  EXPECT_EQ(kinds(), (std::vector<SoundEvent::Kind>{SoundEvent::PlayLoop, SoundEvent::Stop}));
  EXPECT_EQ(plat::menu_item_state(bar, 2830) & plat::MF_CHECKED, plat::MF_CHECKED);
  EXPECT_EQ(saved("PROP_SOUND_MUTE"), "T");
  EXPECT_FALSE(play_sound(2));
  beep_warning();  // beeps ignore mute

  ASSERT_TRUE(handle_sound_command(2830));
  EXPECT_FALSE(g_sound_muted);
  // Turning the sound back on adds no event: the beep is still the last one, and the prompt stays
  // silent until it is asked for again.
  EXPECT_EQ(kinds(), (std::vector<SoundEvent::Kind>{SoundEvent::PlayLoop, SoundEvent::Stop, SoundEvent::Beep}));
  EXPECT_EQ(plat::menu_item_state(bar, 2830) & plat::MF_CHECKED, 0u);
  EXPECT_EQ(saved("PROP_SOUND_MUTE"), "F");
  // The menu is taken off the window before it is destroyed, because the window lives until the
  // end of the test and would otherwise keep a handle to a menu that is gone.
  plat::set_menu(main.window(), nullptr);
  plat::destroy_menu(bar);
}

TEST_F(Sound, APlayRequestFromAWorkerIsPlayedOnTheUiThread) {
  auto* screen = new shelltest::RecordingScreen;
  shelltest::MainWindow main(screen);
  WindowScreenServices services;
  set_screen_services(&services);
  set_string_property(PROP_SND_ERROR, "QRVLSTK_SAVE");
  set_string_property(PROP_SND_CONNECT, "QRVLSTK_CONN");
  read_settings(-1);
  // Starts as true, so the false expected below can only have come from the worker's own call.
  bool worker_started = true;
  std::thread([&] {
    worker_started = play_sound(15);  // posted, not played here
    screen_services().play_sound(23);
  }).join();
  EXPECT_FALSE(worker_started);
  // The worker has ended but no message has been handled yet, so both requests are still waiting.
  // Even the registration of sound 15 is left to the UI thread.
  EXPECT_TRUE(backend->events.empty());
  EXPECT_FALSE(is_sound_registered(15));
  ASSERT_TRUE(shelltest::pump_until([&] { return backend->events.size() == 2; }));
  for (std::thread::id id : backend->threads) EXPECT_EQ(id, std::this_thread::get_id());
  // Requests are played in the order they were posted, so the worker's second one is current at
  // the end.
  EXPECT_EQ(g_current_sound, 23);
  // The services object is local to this test, so the global pointer is cleared before the object
  // goes.
  set_screen_services(nullptr);
}

TEST_F(Sound, CategoryCommandsStopWhatTheyTurnOffAndSaveOnlyWhenAsked) {
  shelltest::MainWindow main(new shelltest::RecordingScreen);
  set_string_property(PROP_SND_NUKE, "QRVLSTK_NUKE");
  set_string_property(PROP_SND_ERROR, "QRVLSTK_SAVE");
  set_string_property(PROP_SND_INTRO_MUSIC, "QRVLSTK_CONN");
  read_settings(SOUND_EXPLOSION | SOUND_ERROR);
  // Taken from the file, to compare with after the toggles.
  const std::string stored_before = saved("PROP_SOUND_PREF");
  // Sound 24 belongs to the explosion category, which decides which of the next two commands stops
  // it.
  ASSERT_TRUE(play_sound(24));
  ASSERT_TRUE(handle_sound_command(2658));  // error sounds off: the explosion plays on
  EXPECT_EQ(kinds(), (std::vector<SoundEvent::Kind>{SoundEvent::Play}));
  ASSERT_TRUE(handle_sound_command(2657));  // explosions off: it stops
  EXPECT_EQ(kinds(), (std::vector<SoundEvent::Kind>{SoundEvent::Play, SoundEvent::Stop}));
  EXPECT_EQ(g_sound_mask, 0);
  EXPECT_EQ(saved("PROP_SOUND_PREF"), stored_before);  // toggles change only the memory

  // Intro music is stored at once, in the stored value, and plays.
  ASSERT_TRUE(handle_sound_command(2666));
  EXPECT_EQ(g_current_sound, 1);
  // The intro bit is added to the stored value, which still holds the explosion and error bits
  // although the mask in memory is 0 by now. Toggles that weren't saved therefore don't slip into
  // the stored value.
  EXPECT_EQ(get_int_property(PROP_SOUND_PREF), (SOUND_EXPLOSION | SOUND_ERROR | SOUND_INTRO));
  ASSERT_TRUE(handle_sound_command(2666));
  EXPECT_EQ(g_current_sound, 0);
  EXPECT_EQ(get_int_property(PROP_SOUND_PREF), (SOUND_EXPLOSION | SOUND_ERROR));

  ASSERT_TRUE(handle_sound_command(2668));
  ASSERT_TRUE(handle_sound_command(2667));
  // The first command turns a category on in memory and the second writes the whole mask. The file
  // now holds just that bit, since the other categories were turned off before.
  EXPECT_EQ(saved("PROP_SOUND_PREF"), std::to_string(SOUND_SAVE_ORDERS));
  // False means that the command isn't a sound command, which leaves the caller free to pass it
  // on.
  EXPECT_FALSE(handle_sound_command(2669));
  EXPECT_FALSE(handle_sound_command(105));

  // The check marks follow the mask; items the menu lacks are left alone.
  plat::Hmenu menu = plat::create_popup_menu();
  // Every item starts checked, so the update has to remove wrong marks and not merely add missing
  // ones.
  for (unsigned id : {2655u, 2656u, 2668u, 2830u})
    plat::append_menu(menu, plat::MF_CHECKED, id, std::to_string(id));
  update_sound_menu_checks(menu);
  EXPECT_EQ(plat::menu_item_state(menu, 2655) & plat::MF_CHECKED, 0u);
  EXPECT_EQ(plat::menu_item_state(menu, 2668) & plat::MF_CHECKED, plat::MF_CHECKED);
  EXPECT_EQ(plat::menu_item_state(menu, 2830) & plat::MF_CHECKED, 0u);
  // -1 reports an item that isn't in the menu: the update didn't add it.
  EXPECT_EQ(plat::menu_item_state(menu, 2657), -1);
  plat::destroy_menu(menu);
}

TEST_F(Sound, SoundCommandsOfTheMainWindowReachTheRegistryNotTheScreen) {
  auto* screen = new shelltest::RecordingScreen;
  shelltest::MainWindow main(screen);
  read_settings(-1);
  plat::send_message(main.window(), plat::WM_COMMAND, 2657, 0);
  EXPECT_EQ(g_sound_mask & SOUND_EXPLOSION, 0);
  plat::send_message(main.window(), plat::WM_COMMAND, 2921, 0);
  // The list holds only 2921. The sound command before it was used up by the main window and never
  // reached the screen.
  EXPECT_EQ(screen->commands, (std::vector<unsigned>{2921}));
}

// Three unit types: one with built-in sounds, one silent, one with files of
// its database folder (one of them unreadable, one outside the folder).
class UnitSounds : public Sound {
 protected:
  void SetUp() override {
    // The base set-up goes first, because it installs the recorders and points the settings at the
    // installation used below.
    Sound::SetUp();
    install.write("Data/DB/Unit/Test/step.wav", read_bytes(builtin_path(2856)));
    // A file whose name begins like a built-in code but matches none, to show that such a name is
    // looked up in the folder.
    install.write("Data/DB/Unit/Test/QRVLSTK_NOPE", read_bytes(builtin_path(2865)));
    db.directory = dup_string(install.path("Data/DB/Unit/Test").c_str());
    add("TK", "QRVLSTK_TK_MV", "QRVLSTK_BO_FIRE", nullptr);
    add("IN", nullptr, "", nullptr);
    add("SC", "step.wav", "QRVLSTK_NOPE", "../step.wav");
    read_settings(-1);
  }
  // Builds a unit type from its id and three sound names and hands it to the database. Null and an
  // empty name both stand for no sound.
  void add(const char* id, const char* move, const char* fire, const char* death) {
    auto* t = new UnitType;
    t->basic_id = BasicId(id);
    t->move_sound = dup_string(move);
    t->fire_sound = dup_string(fire);
    t->death_sound = dup_string(death);
    db.add_type(t);
  }
  // Playing a unit sound takes the type's id in its integer form, so the tests convert the text
  // the same way.
  static int id(const char* text) { return BasicId::ToInt(BasicId(text)); }
  UnitDB db;
};

TEST_F(UnitSounds, TypesPlayTheirSoundsAndATypeWithoutOneStopsThePrevious) {
  load_unit_sounds(db);
  // The name outside the database folder is refused; the others load.
  ASSERT_EQ(boxes, (std::vector<std::string>{"Sound Initialization Error|../step.wav"}));
  // Four ids are used up: movement and fire for TK, and movement and fire for SC. The refused name
  // takes none, and neither does the type without sounds.
  EXPECT_EQ(g_next_unit_sound_id, FIRST_UNIT_SOUND_ID + 4);
  ASSERT_EQ(kinds(), (std::vector<SoundEvent::Kind>{SoundEvent::Stop}));  // loading stops what played
  backend->events.clear();

  // The second argument picks the kind: 1 is movement, which loops, and 2 is fire, which plays
  // once.
  play_unit_sound(id("TK"), 1);
  EXPECT_GE(g_current_sound, FIRST_UNIT_SOUND_ID);
  play_unit_sound(id("IN"), 1);  // no movement sound: the tank stops
  EXPECT_EQ(g_current_sound, 0);
  play_unit_sound(id("SC"), 2);  // the prefixed name that is no built-in code is a file
  play_unit_sound(id("SC"), 1);
  play_unit_sound(id("TK"), 4);  // no such kind: nothing
  EXPECT_EQ(kinds(), (std::vector<SoundEvent::Kind>{SoundEvent::PlayLoop, SoundEvent::Stop, SoundEvent::Play,
                                                     SoundEvent::PlayLoop}));
  // Event 2 is the fire sound of SC. Its size matches the bytes copied into QRVLSTK_NOPE, so the
  // file was played.
  EXPECT_EQ(backend->events[2].bytes, read_bytes(builtin_path(2865)).size());

  // No movement loop: the moving sound stops and plays once from now on.
  shelltest::MainWindow main(new shelltest::RecordingScreen);
  // The movement sound of SC is looping at this point, so the command has something to stop.
  ASSERT_TRUE(handle_sound_command(2947));
  EXPECT_EQ(kinds().back(), SoundEvent::Stop);
  EXPECT_EQ(saved("PROP_SOUND_M_NO_LOOP"), "T");
  play_unit_sound(id("TK"), 1);
  EXPECT_EQ(kinds().back(), SoundEvent::Play);

  stop_unit_move_sound();
  EXPECT_EQ(g_current_sound, 0);
  play_unit_sound(id("TK"), 2);
  // This stops only a movement sound, so the shot goes on; stop_unit_sound below ends it whatever
  // its kind.
  stop_unit_move_sound();  // a fire sound is not a movement sound
  EXPECT_NE(g_current_sound, 0);
  stop_unit_sound();
  EXPECT_EQ(g_current_sound, 0);
}

TEST_F(UnitSounds, ClearingRemovesOnlyUnitSoundsAndIdsKeepGrowing) {
  set_string_property(PROP_SND_ERROR, "QRVLSTK_SAVE");
  play_error_sound();
  load_unit_sounds(db);
  // The first id not yet used. Everything from FIRST_UNIT_SOUND_ID up to it belongs to this load.
  const int next = g_next_unit_sound_id;
  play_unit_sound(id("TK"), 1);
  clear_unit_sounds();
  EXPECT_EQ(g_current_sound, 0);
  // The event sound shares the registry but has to survive the clearing.
  EXPECT_TRUE(is_sound_registered(15));
  for (int i = FIRST_UNIT_SOUND_ID; i < next; ++i) EXPECT_FALSE(is_sound_registered(i)) << i;
  play_unit_sound(id("TK"), 1);  // the maps are empty: it only stops
  EXPECT_EQ(kinds().back(), SoundEvent::Stop);
  boxes.clear();
  load_unit_sounds(db);
  // The second load takes as many ids as the first and starts where that one ended: with 4 sounds,
  // the next free id goes from FIRST + 4 to FIRST + 8. An old id can therefore never name a new
  // sound.
  EXPECT_EQ(g_next_unit_sound_id, next + (next - FIRST_UNIT_SOUND_ID));
  release_sounds();
  EXPECT_FALSE(is_sound_registered(15));
  EXPECT_FALSE(is_sound_registered(next));
}

TEST_F(Sound, SoundFilesThatCannotBeReadAreReportedOnceAndStaySilent) {
  install.write("Data/empty.wav", "");
  // Writing a file inside it makes "Data/folder" a directory, which exists but can't be read as a
  // sound.
  install.write("Data/folder/x", "x");
  const std::string big = install.path("Data/big.wav");
  {
    std::FILE* f = std::fopen(big.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Stretches the file to one byte over the limit without writing the data, so the size check is
    // met at its edge and at little cost.
    ASSERT_EQ(ftruncate(fileno(f), static_cast<off_t>(MAX_SOUND_FILE_BYTES + 1)), 0);
    std::fclose(f);
  }
  // Three outcomes are told apart: an empty name or "NULL" means no sound and shows no box, a name
  // that can't be opened as a file gives an initialization error, and a file that opens but is
  // empty or too large gives a reading problem.
  const struct {
    std::string path;
    std::string box;
  } cases[] = {
      {"", ""},
      {"NULL", ""},
      {install.path("Data/none.wav"), "Sound Initialization Error|" + install.path("Data/none.wav")},
      {install.path("Data/folder"), "Sound Initialization Error|" + install.path("Data/folder")},
      {install.path("Data/empty.wav"), "Problem Reading Sound File |" + install.path("Data/empty.wav")},
      {big, "Problem Reading Sound File |" + big},
  };
  for (const auto& c : cases) {
    boxes.clear();
    EXPECT_EQ(load_sound_file(c.path.c_str()), nullptr) << c.path;
    EXPECT_EQ(boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box}) << c.path;
  }
  EXPECT_NE(load_sound_file(builtin_path(2866).c_str()), nullptr);

  // An event sound whose file is missing: one box when registered, then silence.
  set_string_property(PROP_SND_CHAT, "chat.wav");
  set_string_property(PROP_SND_SCORE, "QRVLSTK_SAVE");
  read_settings(-1);
  boxes.clear();
  play_score_sound();
  EXPECT_FALSE(play_sound(19));
  // The failed sound stays registered as silent, so the second request neither reads the file
  // again nor shows another box.
  EXPECT_FALSE(play_sound(19));
  // Named by the settings as "<installation>\Data\chat.wav"; shown as a path of this system.
  EXPECT_EQ(boxes, (std::vector<std::string>{"Sound Initialization Error|" + install.path("Data/chat.wav")}));
  // A silent sound still ends what was playing: the score is stopped by the first request, and the
  // second records a stop as well.
  EXPECT_EQ(kinds(), (std::vector<SoundEvent::Kind>{SoundEvent::Play, SoundEvent::Stop, SoundEvent::Stop}));
  EXPECT_EQ(g_current_sound, 0);
  // Unset settings are silent without a box; ids outside 1..28 register nothing.
  EXPECT_FALSE(play_sound(16));
  // An event without a setting is registered, just without any data, whereas 40 isn't an event
  // number and leaves no trace.
  EXPECT_TRUE(is_sound_registered(16));
  EXPECT_FALSE(play_sound(40));
  EXPECT_FALSE(is_sound_registered(40));
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(Sound, AnEventSoundFileUnderTheDataFolderPlays) {
  install.write("Data/chat.wav", read_bytes(builtin_path(2866)));
  set_string_property(PROP_SND_CHAT, "chat.wav");
  // Only the chat bit is set, so this also shows that sound 19 belongs to that category.
  read_settings(SOUND_CHAT);
  EXPECT_TRUE(play_sound(19));
  ASSERT_EQ(kinds(), (std::vector<SoundEvent::Kind>{SoundEvent::Play}));
  // The byte count ties the event to the file written above.
  EXPECT_EQ(backend->events[0].bytes, read_bytes(builtin_path(2866)).size());
  EXPECT_TRUE(boxes.empty());
}

// The files the start-up and the first screens read from the installation.
TEST(InstallationFiles, EveryFileTheStartUpReadsIsStaged) {
  // Looks in the staged installation, not in a temporary one, so it checks what is really put
  // together for the program.
  const std::string data = std::string(QUORVALE_STAGE_DIR) + "/Data/";
  std::vector<std::string> names = {"Properties.ini", "keys.txt", "bitmaps/titles/Title4.bmp",
                                    "bitmaps/icons/quorvale.bmp", "bitmaps/icons/quorvale_small.bmp"};
  std::vector<int> ids;
  list_builtin_sound_ids(ids);
  for (int id : ids) names.push_back(std::string("sounds/") + builtin_sound_file_name(id));
  // Tests for read permission, not just existence, and reports each missing name instead of
  // stopping at the first.
  for (const std::string& n : names) EXPECT_EQ(access((data + n).c_str(), R_OK), 0) << "missing file " << n;
}

}  // namespace
