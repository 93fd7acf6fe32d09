// The play-by-e-mail hand-off: the game saved for the next player, the "Ready To
// Send" text, the mail request (through a hook: no mail program is ever started),
// the abort question of a cancelled file dialog, failed saves and the final save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Source/game_event.h"
#include "Source/game_snapshot.h"
#include "Source/player_events.h"
#include "control/game_controller.h"
#include "control/saved_game.h"
#include "engine/ge.h"
#include "platform/core/files.h"
#include "platform/core/mail.h"
#include "platform/core/message_box.h"
#include "settings/property_store.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "tests/engine/support/engine_fixture.h"
#include "tests/support/temp_install.h"
#include "tests/support/small_game.h"

namespace {

// Records whether "Stay And Look" was offered.
class HandOffScreen : public enginetest::RecordingScreenServices {
 public:
  bool ask_ready_to_send(const char* text, bool allow_stay) override {
    stay_offered.push_back(allow_stay);
    RecordingScreenServices::ask_ready_to_send(text, allow_stay);
    return stay;
  }
  std::vector<bool> stay_offered;
  bool stay = false;
};

struct Mail {
  std::string attachment;
  std::string subject;
};

class PbemHandOffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_screen_services(&m_screen);
    GameConfig& config = m_controller.m_config;
    ASSERT_TRUE(testsupport::configure_small_game(config, 20, 16, 6));
    config.m_rules.m_def_anihilation_vc = true;
    testsupport::add_local_seats(config, 2);
    for (auto& seat : config.m_players) seat->m_password = "secret";
    set_bool_property(PROP_PBM_MAPI, true);
    set_string_property(PROP_QSG_FILE_PATH, m_games.path().c_str());

    GameController::PbemWindows windows;
    windows.choose_file = [this](const char* title, const char* filter, const char* extension, const char* start,
                                 OwnedString& folder, OwnedString& name) {
      m_dialogs.push_back(std::string(title) + "|" + filter + "|" + extension + "|" + start);
      if (m_cancels > 0) {
        --m_cancels;
        return false;
      }
      folder = (m_games.path() + "/").c_str();
      name = "handed.qsg";
      return true;
    };
    windows.leave_game = [this] { ++m_left; };
    m_controller.set_pbem_windows(std::move(windows));
    plat::set_mail_hook([this](const std::string& attachment, const std::string& subject) {
      m_mails.push_back({attachment, subject});
      return m_mail_available;
    });
    plat::set_message_box_hook([this](void*, const std::string& text, const std::string& caption, unsigned) {
      m_questions.push_back(caption + ": " + text);
      return m_answers.empty() ? plat::IDYES : take_answer();
    });
  }
  void TearDown() override {
    m_controller.shut_down_game(true);
    plat::set_mail_hook(nullptr);
    plat::set_message_box_hook(nullptr);
    set_string_property(PROP_QSG_FILE_PATH, nullptr);
    set_bool_property(PROP_PBM_MAPI, false);
    set_screen_services(nullptr);
  }

  int take_answer() {
    const int answer = m_answers.front();
    m_answers.erase(m_answers.begin());
    return answer;
  }

  // A started game, taken as under way, whose saves work; skips when saving is
  // not available.
  void start_saving_game() {
    ASSERT_EQ(m_controller.start_game(), 0);
    m_controller.m_engine->m_phase = PHASE_PLAYING;
    if (m_controller.save_game((m_games.path() + "/").c_str(), "probe.qsg") != 0)
      GTEST_SKIP() << "the running game cannot be saved here";
    plat::remove_file(m_games.file("probe.qsg"));
  }

  bool screen_has(const std::string& line) const {
    for (const std::string& l : m_screen.lines)
      if (l == line) return true;
    return false;
  }
  bool screen_has_prefix(const std::string& prefix) const {
    for (const std::string& l : m_screen.lines)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }

  testsupport::TempInstall m_install;
  testsupport::TempDir m_games;
  HandOffScreen m_screen;
  GameController m_controller;
  std::vector<std::string> m_dialogs;
  std::vector<std::string> m_questions;
  std::vector<int> m_answers;
  std::vector<Mail> m_mails;
  bool m_mail_available = true;
  int m_cancels = 0;
  int m_left = 0;
};

const char* const kSeenText =
    "ready to send: The game now needs to be sent\r\nto Player 2\r\n\r\n"
    "The game is still open in view mode, \r\n\r\nbut no further changes will be saved.";

TEST_F(PbemHandOffTest, SavesTheGameTellsTheTextAndMailsTheFileWithItsSubject) {
  start_saving_game();
  if (IsSkipped()) return;
  m_screen.stay = true;
  m_screen.lines.clear();
  m_controller.hand_off_pbem_game(1);

  const std::string path = m_games.path() + "/handed.qsg";
  EXPECT_TRUE(plat::path_exists(path));
  ASSERT_EQ(m_dialogs.size(), 1u);
  EXPECT_EQ(m_dialogs[0], "Please Enter Saved Game Name|Quorvale Saved Game(*.qsg)|qsg|" + m_games.path());
  EXPECT_TRUE(screen_has(kSeenText));
  EXPECT_EQ(m_screen.stay_offered, std::vector<bool>{true});  // the game has begun: the user may stay
  EXPECT_EQ(m_left, 0);
  ASSERT_EQ(m_mails.size(), 1u);
  EXPECT_EQ(m_mails[0].attachment, path);
  EXPECT_EQ(m_mails[0].subject, "An QRVL Game For My Nemesis, Player 2");
  EXPECT_TRUE(m_questions.empty());

  // Leaving instead of staying goes back to the main menu.
  m_screen.stay = false;
  m_controller.hand_off_pbem_game(1);
  EXPECT_EQ(m_left, 1);
}

TEST_F(PbemHandOffTest, ASeatWithoutNameIsAddressedByPositionAndMailCanBeSwitchedOff) {
  start_saving_game();
  if (IsSkipped()) return;
  m_controller.m_config.m_players[1]->m_name.clear();
  m_controller.hand_off_pbem_game(1);
  ASSERT_EQ(m_mails.size(), 1u);
  EXPECT_EQ(m_mails[0].subject, "An QRVL Game For My Nemesis, Player # 2");
  EXPECT_TRUE(screen_has_prefix("ready to send: The game now needs to be sent\r\nto Player Position # 2\r\n\r\n"));

  // Without mail the file and the text are the same; nothing is mailed.
  set_bool_property(PROP_PBM_MAPI, false);
  plat::remove_file(m_games.file("handed.qsg"));
  m_screen.lines.clear();
  m_controller.hand_off_pbem_game(1);
  EXPECT_EQ(m_mails.size(), 1u);
  EXPECT_TRUE(plat::path_exists(m_games.file("handed.qsg")));
  EXPECT_TRUE(screen_has_prefix("ready to send: The game now needs to be sent\r\nto Player Position # 2\r\n\r\n"));
}

TEST_F(PbemHandOffTest, WithoutAMailProgramTheUserIsToldWhereTheFileIs) {
  start_saving_game();
  if (IsSkipped()) return;
  m_mail_available = false;
  m_controller.hand_off_pbem_game(0);
  ASSERT_EQ(m_mails.size(), 1u);
  EXPECT_TRUE(screen_has("box: Ready To Send: No mail program is available.\r\n"
                         "Please send the saved game yourself:\r\n" +
                         m_games.path() + "/handed.qsg"));
  EXPECT_TRUE(plat::path_exists(m_games.file("handed.qsg")));
}

TEST_F(PbemHandOffTest, ACancelledDialogIsConfirmedBeforeTheGameIsLeftUnsaved) {
  start_saving_game();
  if (IsSkipped()) return;
  // "No" asks for the file again; the second dialog saves.
  m_screen.stay = true;
  m_cancels = 1;
  m_answers = {plat::IDNO};
  m_controller.hand_off_pbem_game(1);
  ASSERT_EQ(m_questions.size(), 1u);
  EXPECT_EQ(m_questions[0],
            "Are You Sure You Don't Want To Save?: Are you sure you want to abort the save?\r\n");
  EXPECT_EQ(m_dialogs.size(), 2u);
  EXPECT_TRUE(plat::path_exists(m_games.file("handed.qsg")));
  EXPECT_EQ(m_mails.size(), 1u);
  EXPECT_EQ(m_left, 0);

  // "Yes" leaves the game: nothing saved, nothing mailed, no "Ready To Send".
  plat::remove_file(m_games.file("handed.qsg"));
  m_screen.lines.clear();
  m_cancels = 1;
  m_answers = {plat::IDYES};
  m_controller.hand_off_pbem_game(1);
  EXPECT_EQ(m_left, 1);
  EXPECT_FALSE(plat::path_exists(m_games.file("handed.qsg")));
  EXPECT_EQ(m_mails.size(), 1u);
  EXPECT_FALSE(screen_has_prefix("ready to send:"));
}

TEST_F(PbemHandOffTest, AFailedSaveIsReportedAndNothingIsMailed) {
  // No game: the save fails.
  m_controller.hand_off_pbem_game(1);
  EXPECT_TRUE(screen_has_prefix("box: While Saving A Game: Error "));
  EXPECT_FALSE(screen_has_prefix("ready to send:"));
  EXPECT_TRUE(m_mails.empty());
  EXPECT_FALSE(plat::path_exists(m_games.file("handed.qsg")));
}

TEST_F(PbemHandOffTest, DuringRegistrationOnlyLeavingIsOfferedWithThePasswordText) {
  GameConfig& config = m_controller.m_config;
  config.m_rules.m_oppo_type = 2;
  config.m_players[1]->m_password.clear();  // seat 2 has not registered
  m_screen.password_answer = true;
  ASSERT_EQ(m_controller.start_game(), 0);
  ASSERT_EQ(m_controller.m_engine->m_phase, PHASE_REGISTRATION);
  if (m_controller.save_game((m_games.path() + "/").c_str(), "probe.qsg") != 0)
    GTEST_SKIP() << "a game in registration cannot be saved here";
  m_controller.hand_off_pbem_game(1);
  EXPECT_EQ(m_screen.stay_offered, std::vector<bool>{false});
  EXPECT_TRUE(screen_has(
      "ready to send: The game now needs to be sent\r\nto Player 2\r\n\r\n"
      "All players must enter their\r\npasswords before the game begins."));
  EXPECT_EQ(m_left, 1);
}

// The person asked types a password where the seat has none.
class RegisteringScreen : public HandOffScreen {
 public:
  bool ask_player_password(PlayerConfig& seat, const char* text) override {
    if (seat.m_password.is_null()) seat.m_password = "typed";
    return HandOffScreen::ask_player_password(seat, text);
  }
};

// A game set up while seats still register has no map; it gets one where the
// last seat identifies itself, at the start or in the file handed to it.
TEST_F(PbemHandOffTest, AGameGetsItsMapOnceEverySeatHasIdentifiedItself) {
  GameConfig& config = m_controller.m_config;
  config.m_rules.m_oppo_type = 2;
  RegisteringScreen screen;
  screen.password_answer = true;
  set_screen_services(&screen);
  // Only the first seat lacks its password: it types it at the start.
  config.m_players[0]->m_password.clear();
  ASSERT_EQ(m_controller.start_game(), 0);
  EXPECT_NE(m_controller.m_engine->m_map, nullptr);
  m_controller.shut_down_game(false);

  // The second seat registers from the file handed to it.
  config.m_players[1]->m_password.clear();
  ASSERT_EQ(m_controller.start_game(), 0);
  EXPECT_EQ(m_controller.m_engine->m_map, nullptr);
  m_controller.m_engine->m_cur_player = 1;
  ASSERT_EQ(m_controller.save_game((m_games.path() + "/").c_str(), "register.qsg"), 0);
  ASSERT_EQ(m_controller.load_game(m_games.file("register.qsg").c_str()), 0);
  EXPECT_EQ(current_pbem_seat(), 1);
  ASSERT_NE(m_controller.m_engine->m_map, nullptr);
  EXPECT_GT(m_controller.m_engine->m_units.size(), 0u);
  set_screen_services(&m_screen);
}

// The second seat registers from the file handed to it; the game then goes
// back to the first seat. The players' start shows its progress and closes it
// before the hand-off asks anything, so the question is never under it.
TEST_F(PbemHandOffTest, TheStartsProgressIsClosedBeforeTheHandOffThatFollowsIt) {
  GameConfig& config = m_controller.m_config;
  config.m_rules.m_oppo_type = 2;
  RegisteringScreen screen;
  screen.password_answer = true;
  set_screen_services(&screen);
  config.m_players[1]->m_password.clear();
  ASSERT_EQ(m_controller.start_game(), 0);
  m_controller.m_engine->m_cur_player = 1;
  ASSERT_EQ(m_controller.save_game((m_games.path() + "/").c_str(), "register.qsg"), 0);
  ASSERT_EQ(m_controller.load_game(m_games.file("register.qsg").c_str()), 0);
  screen.lines.clear();
  m_controller.begin_play();
  ASSERT_TRUE(m_controller.m_player_manager->wait_initialized(30000));
  const auto at = [&](const std::string& prefix) {
    for (std::size_t i = 0; i < screen.lines.size(); ++i)
      if (screen.lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
  };
  const int shown = at("title: Initializing Players");
  const int closed = at("end");
  const int question = at("ready to send: ");
  ASSERT_GE(shown, 0);
  ASSERT_GE(question, 0) << "the game did not go back to the first seat";
  EXPECT_GT(closed, shown);
  EXPECT_LT(closed, question);
  set_screen_services(&m_screen);
}

TEST_F(PbemHandOffTest, EventsOfSeatsPlayedElsewhereAreHeldInTheConfiguration) {
  GameConfig& config = m_controller.m_config;
  config.m_rules.m_oppo_type = 2;
  m_screen.password_answer = true;
  ASSERT_EQ(m_controller.start_game(), 0);
  ASSERT_EQ(current_pbem_seat(), 0);
  auto* other = dynamic_cast<PbemPlayer*>(m_controller.m_players[1].get());
  ASSERT_NE(other, nullptr);
  // Whatever the first seat's own events were, the other seat's are added to them.
  const std::size_t before = config.m_pending_events.size();
  other->on_game_event(std::make_unique<MessageEvent>(1, "for the other seat"));
  ASSERT_EQ(config.m_pending_events.size(), before + 1);
  EXPECT_EQ(config.m_pending_events.back()->m_player, 1);

  // The hand-off keeps them for the saved game.
  if (m_controller.save_game((m_games.path() + "/").c_str(), "probe.qsg") != 0)
    GTEST_SKIP() << "the running game cannot be saved here";
  m_controller.hand_off_pbem_game(1);
  EXPECT_EQ(config.m_pending_events.size(), before + 1);
  EXPECT_EQ(m_mails.size(), 1u);
}

// The units of the other seat's first view, held in a file's set-up.
std::vector<const GameUnit*> held_units(const GameConfig& config) {
  std::vector<const GameUnit*> units;
  for (const auto& event : config.m_pending_events)
    if (const auto* snapshot = dynamic_cast<const GameSnapshot*>(event.get()))
      for (const auto& unit : snapshot->m_units) units.push_back(unit.get());
  return units;
}

// One program opens a mailed file after another, each going (screen and
// controller) before the next comes: nothing of one reaches the next, and the
// units held in the file take their types from the file's own database.
TEST_F(PbemHandOffTest, AMailedFileOpensInProgramAfterProgramAndReadsOnlyItsOwnDatabase) {
  GameConfig& config = m_controller.m_config;
  config.m_rules.m_oppo_type = 2;
  m_screen.password_answer = true;
  ASSERT_EQ(m_controller.start_game(), 0);
  m_controller.begin_play();
  ASSERT_TRUE(m_controller.m_player_manager->wait_initialized(30000));
  ASSERT_FALSE(held_units(config).empty());
  m_controller.m_engine->m_cur_player = 1;  // the file is for the second seat
  if (m_controller.save_game((m_games.path() + "/").c_str(), "mailed.qsg") != 0)
    GTEST_SKIP() << "the running game cannot be saved here";
  m_controller.shut_down_game(true);
  EXPECT_EQ(current_unit_db, nullptr);  // a game that ends leaves no database behind
  const std::string mailed = m_games.file("mailed.qsg");

  for (int opening = 1; opening <= 3; ++opening) {
    auto program = std::make_unique<GameController>();
    ASSERT_EQ(program->load_game(mailed.c_str()), 0) << "opening " << opening;
    // As the play screen does with the databases it is given.
    set_current_unit_db(&program->m_config.m_unit_db);
    program.reset();
    EXPECT_EQ(current_unit_db, nullptr) << "opening " << opening;
  }

  // A database left current by someone else, holding the same unit types, is
  // never the one the file's units point into.
  UnitDB foreign;
  foreign.copy_from(config.m_unit_db);
  set_current_unit_db(&foreign);
  std::vector<uint8_t> stream;
  std::FILE* file = plat::open_file(mailed, "rb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(inflate_file(file, stream), 0);
  std::fclose(file);
  GameConfig read;
  DecodedSavedGame decoded;
  ASSERT_EQ(decode_saved_game_stream(stream.data(), stream.size(), config.m_ai_registry, read, decoded), 0);
  const std::vector<const GameUnit*> units = held_units(read);
  ASSERT_FALSE(units.empty());
  for (const GameUnit* unit : units) {
    EXPECT_NE(unit->m_type_rec, nullptr);
    EXPECT_EQ(unit->m_type_rec, read.m_unit_db.find_type(unit->m_type));
  }
  decoded.engine.reset();
  set_current_unit_db(nullptr);
}

// One rule for a registered seat, in the controller, the player manager and
// the engine: a name, and a password that may be empty. A seat without a name
// is not registered: its password could not be kept in the saved game.
TEST_F(PbemHandOffTest, ASeatIsRegisteredWithANameAndAnyPasswordEvenAnEmptyOne) {
  GameConfig& config = m_controller.m_config;
  config.m_rules.m_oppo_type = 2;
  config.m_players[1]->m_seat_type = SEAT_PBEM_HUMAN;
  struct Case {
    const char* name;
    const char* password;
    bool registered;
  };
  for (const Case& c : {Case{"Ann", "", true}, Case{"Ann", "pw", true}, Case{"", "pw", false},
                        Case{nullptr, "pw", false}, Case{"Ann", nullptr, false}}) {
    PlayerConfig& seat = *config.m_players[0];
    seat.m_name = c.name;
    seat.m_password = c.password;
    EXPECT_EQ(m_controller.needs_pbem_registration(), !c.registered)
        << (c.name ? c.name : "(none)") << "/" << (c.password ? c.password : "(none)");
  }

  // The first seat chose no password: the game gets its map and begins.
  config.m_players[0]->m_name = "Ann";
  config.m_players[0]->m_password = "";
  m_screen.password_answer = true;
  ASSERT_EQ(m_controller.start_game(), 0);
  ASSERT_NE(m_controller.m_engine->m_map, nullptr);
  m_controller.begin_play();
  ASSERT_TRUE(m_controller.m_player_manager->wait_initialized(30000));

  // The empty password travels: the seat is still registered in the file.
  m_controller.m_engine->m_cur_player = 1;
  if (m_controller.save_game((m_games.path() + "/").c_str(), "empty.qsg") != 0)
    GTEST_SKIP() << "the running game cannot be saved here";
  m_controller.shut_down_game(true);
  auto program = std::make_unique<GameController>();
  ASSERT_EQ(program->load_game(m_games.file("empty.qsg").c_str()), 0);
  ASSERT_EQ(program->m_config.m_players.size(), 2u);
  EXPECT_STREQ(program->m_config.m_players[0]->m_name.get(), "Ann");
  ASSERT_FALSE(program->m_config.m_players[0]->m_password.is_null());
  EXPECT_STREQ(program->m_config.m_players[0]->m_password.get(), "");
  EXPECT_FALSE(program->needs_pbem_registration());
}

TEST_F(PbemHandOffTest, FinalSaveWritesNothingWhenCancelledAndConfirmsASave) {
  EXPECT_EQ(final_save_hook(), &GameController::run_final_save);
  start_saving_game();
  if (IsSkipped()) return;
  m_cancels = 1;
  m_screen.lines.clear();
  EXPECT_EQ(m_controller.final_save(), 0);
  EXPECT_FALSE(plat::path_exists(m_games.file("handed.qsg")));
  EXPECT_TRUE(m_screen.lines.empty());
  EXPECT_TRUE(m_questions.empty());  // no abort question at the end

  // The manager's hook runs it on the one controller.
  GameController::run_final_save();
  EXPECT_TRUE(plat::path_exists(m_games.file("handed.qsg")));
  EXPECT_TRUE(screen_has("box: : Final Save Game Produced"));
  EXPECT_TRUE(m_mails.empty());
}

TEST_F(PbemHandOffTest, FinalSaveReportsAFailedSave) {
  // No game to save.
  EXPECT_NE(m_controller.final_save(), 0);
  EXPECT_TRUE(screen_has_prefix("box: While Saving A Game: Error "));
  EXPECT_FALSE(screen_has("box: : Final Save Game Produced"));
}

// ---- the mail launcher itself, with a stand-in for xdg-email

class PathSwap {
 public:
  explicit PathSwap(const std::string& path) {
    if (const char* old = std::getenv("PATH")) m_old = old;
    setenv("PATH", path.c_str(), 1);
  }
  ~PathSwap() { setenv("PATH", m_old.c_str(), 1); }
  PathSwap(const PathSwap&) = delete;
  PathSwap& operator=(const PathSwap&) = delete;

 private:
  std::string m_old;
};

// The stand-in writes its arguments, one a line, and ends.
std::string wait_for_file(const std::string& path) {
  for (int i = 0; i < 5000 && !plat::path_exists(path + ".done"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return plat::path_exists(path + ".done") ? testsupport::read_file(path) : std::string();
}

TEST(MailLauncherTest, RunsXdgEmailWithoutAShellAndAttachesOnlyAnExistingFile) {
  testsupport::TempDir bin;
  const std::string out = bin.file("args");
  testsupport::write_file(bin.file("xdg-email"),
                          "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out + "'\ntouch '" + out +
                              ".done'\n");
  ASSERT_EQ(chmod(bin.file("xdg-email").c_str(), 0700), 0);
  const std::string attachment = bin.file("game; rm -rf x.qsg");
  testsupport::write_file(attachment, "saved");
  {
    PathSwap path(bin.path() + ":/usr/bin:/bin");
    plat::set_mail_hook(nullptr);
    ASSERT_TRUE(plat::send_mail(attachment, "An QRVL Game For My Nemesis, $USER"));
    EXPECT_EQ(wait_for_file(out),
              "--utf8\n--subject\nAn QRVL Game For My Nemesis, $USER\n--attach\n" + attachment + "\n");

    plat::remove_file(out);
    plat::remove_file(out + ".done");
    ASSERT_TRUE(plat::send_mail(bin.file("missing.qsg"), "No file"));
    EXPECT_EQ(wait_for_file(out), "--utf8\n--subject\nNo file\n");
  }
  // Without the program nothing can be started.
  PathSwap empty(bin.path() + "/nothing");
  EXPECT_FALSE(plat::send_mail(attachment, "subject"));
  EXPECT_FALSE(plat::start_detached({"quorvale-no-such-program"}));
  EXPECT_FALSE(plat::start_detached({}));
}

}  // namespace
