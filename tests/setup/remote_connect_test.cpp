// The remote-connect screen: its input checks, the listings view, and a whole
// network game on loopback between two program instances: this test program
// hosts on its set-up screen and starts itself a second time as the joining
// player, who connects on the remote-connect screen, receives the databases and
// plays its seat in the play client for several turns against the host's
// player and a computer player.
#include <arpa/inet.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "Source/game_unit.h"
#include "settings/unit_type.h"
#include "packets/password_scrambler.h"
#include "packets/pregame_packets.h"
#include "platform/core/files.h"
#include "platform/core/user_files.h"
#include "playclient/info_panels.h"
#include "setup/remote_connect.h"
#include "shell/app_messages.h"
#include "shell/chat_bar.h"
#include "shell/online_dialog.h"
#include "tests/control/fake_listing_service.h"
#include "tests/playclient/dialog_answers.h"
#include "tests/setup/lobby_fixture.h"
#include "tests/support/dialog_checks.h"

// POSIX leaves the declaration of environ to the program. The loopback host test walks it up to
// its null terminator to build the environment of the program it starts.
extern char** environ;

namespace {

using namespace plat;
namespace fs = std::filesystem;
using setuptest::LobbyPeer;
using setuptest::LobbyTest;

// Carries the host's port to the joining program and also serves as a switch: without it
// RemoteClientProcess skips its test, so an ordinary run of the whole suite never tries to join a
// game that nobody hosts.
constexpr const char* kPortVariable = "QUORVALE_TEST_LOBBY_PORT";
// The joining program must end this many turns. The host is held to one fewer, because its loop
// stops as soon as the joining program exits, and that can come before the host's own third turn
// is ended.
constexpr int kTurnsToPlay = 3;

// Every end of turn the test asks for is answered Yes.
class EndTurnPanels : public InfoPanels {
 public:
  // The permission is good for one question. TurnPlayer::step raises allow just before it triggers
  // the menu, and reading it here lowers it again, so a question that step did not prompt is
  // answered No.
  bool ask_end_turn(GamePlayClient&) override {
    const bool yes = allow;
    allow = false;
    return yes;
  }
  bool ask_start_turn(GamePlayClient&, const TurnReports&, bool&) override { return true; }
  // A city makes the first type it can, without asking.
  bool choose_production(GamePlayClient&, const GameUnit& producer, BasicId& product) override {
    // The check comes first because front() on an empty list is undefined. On false the product
    // reference is left as the caller passed it.
    if (!producer.m_type_rec || producer.m_type_rec->production.empty()) return false;
    product = producer.m_type_rec->production.front().type;
    return true;
  }
  bool allow = false;
};

// Runs the window messages of the calling thread until done() holds. The condition is tested
// before the clock, so one that already holds succeeds even with a timeout of 0, and the state
// after the last pump is still looked at before giving up. Callers put work into done(), such as
// TurnPlayer::step or waitpid, so it must bear being called on every pass, a few milliseconds
// apart.
bool pump_until(const std::function<bool()>& done, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    pump_pending();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The client of this process takes the panels once; its turn is ended when it
// waits for its player. The number of turns it ended.
struct TurnPlayer {
  EndTurnPanels* panels = nullptr;
  GamePlayClient* client = nullptr;
  int ended = 0;
  int32_t last_turn = -1;
  std::vector<int32_t> turns;  // the turn numbers ended, in order
  // Meant to be called on every pass of a pump_until loop. It returns at once while there is no
  // play client, and ends at most one turn per call, so a caller can watch ended go up by single
  // steps.
  void step() {
    GamePlayClient* c = GamePlayClient::instance();
    if (!c) return;
    // A client not seen before still has its own panels. The raw pointer is taken before the move
    // because the client owns the panels from then on; it is used only after this check has tied
    // it to the current client.
    if (c != client) {
      client = c;
      auto p = std::make_unique<EndTurnPanels>();
      panels = p.get();
      c->set_panels(std::move(p));
    }
    // The client can go on reporting its turn for several passes after the menu command, so the
    // turn number guards against a second command. With m_turn at 1 the first pass sets last_turn
    // to 1 and ended to 1; further passes at 1 do nothing, and the first one at 2 makes ended 2.
    // Starting last_turn at -1 lets a turn numbered 0 count as well.
    if (c->my_turn() && !c->turn_locked() && !c->busy() && c->m_turn != last_turn) {
      last_turn = c->m_turn;
      // Raised before the command is triggered, so that the permission is already there if the
      // question comes up while the command runs.
      panels->allow = true;
      trigger_menu_item(c->menu(), 2237);
      ++ended;
      turns.push_back(c->m_turn);
    }
  }
};

// ---- the joining program

// The remote-only program on its main menu: no game controller.
class RemoteScreenBase : public ::testing::Test {
 protected:
  // The temporary folders and the environment overrides are members, so they are in place before
  // the first load here. Texts, dialog templates and colours are set up before the main window
  // that is built on them, and both controller pointers are cleared so that nothing left by an
  // earlier test in this process is picked up.
  void SetUp() override {
    reset_property_store();
    load_properties();
    load_texts();
    register_shell_dialog_templates();
    register_setup_dialog_templates();
    delete_color_scheme();
    create_color_scheme();
    set_bool_property(PROP_ETURN_ALWAYS, true);
    set_screen_services(&services);
    g_game_controller = g_saved_game_controller = nullptr;
    // Message boxes would wait for a person, so the hook records them as "caption: text" and
    // answers at once. It reads box_answer at the moment of the call, so a test may change the
    // answer just before the click that raises the box. It captures the fixture and has to be
    // taken out again in TearDown.
    old_boxes = set_message_box_hook([this](void*, const std::string& text, const std::string& caption, unsigned) {
      boxes.push_back(caption + ": " + text);
      return box_answer;
    });
    setuptest::answer_turn_questions(questions);
    main = std::make_unique<shelltest::MainWindow>(make_main_menu());
    move_window(g_main_window, 0, 0, 800, 600);
    g_current_screen->activate();
    show_window(g_main_window, SW_SHOW);
    pump_pending();
  }
  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp skipped the test. RemoteClientProcess skips before
    // the base SetUp has run, and then there is no window to close and old_boxes was never filled.
    if (!main) return;
    // The window goes while the message box hook and the screen services are still in place, so
    // whatever its closing raises is still caught.
    main.reset();
    destroy_about_box();
    set_message_box_hook(old_boxes);
    set_screen_services(nullptr);
    delete_color_scheme();
  }

  setuptest::Driver questions;
  // The order of these members matters: the environment overrides below take their paths from
  // install and state, so both must be constructed first. Destruction runs the other way round and
  // restores the environment before the folders go.
  testsupport::TempInstall install;
  testsupport::TempDir state;
  testsupport::ScopedEnv install_dir{"QUORVALE_INSTALL_DIR", install.root()};
  testsupport::ScopedEnv state_home{"XDG_STATE_HOME", state.path()};
  testsupport::ScopedEnv cache_home{"XDG_CACHE_HOME", state.path() + "/cache"};
  WindowScreenServices services;
  std::unique_ptr<shelltest::MainWindow> main;
  std::vector<std::string> boxes;
  MessageBoxHook old_boxes;
  // What the message box hook returns; Yes unless a test sets something else.
  int box_answer = IDYES;
};

// The joining half of the loopback game. Its test body runs only in the second process that
// LoopbackGame starts, and it must type the same game password and player name that the host's
// test expects.
class RemoteClientProcess : public RemoteScreenBase {
 protected:
  void SetUp() override {
    // Looked up before the base SetUp, so that a skipped run builds no window at all.
    const char* port_text = std::getenv(kPortVariable);
    if (!port_text) GTEST_SKIP() << "runs as the joining program of the loopback game";
    port = std::atoi(port_text);
    RemoteScreenBase::SetUp();
  }
  int port = 0;
};

class RemoteScreen : public RemoteScreenBase {
 protected:
  // Goes through the menu as a user would, and pumps so that the screen exists before it is looked
  // up. A failed check cannot leave the function early here, since ASSERT macros need a void
  // function; callers therefore test the returned pointer for null.
  RemoteSetupClient* open() {
    EXPECT_TRUE(trigger_menu_item(window_menu(g_main_window), 106));
    pump_pending();
    return RemoteSetupClient::instance();
  }
  // Replaces the whole text of an entry on the open screen and checks the result. The selection
  // from 0 to -1 covers everything, so typing overwrites it; typing an empty text would leave the
  // old one standing, which is why that case presses Delete.
  void type_into(int id, const std::string& text) {
    Hwnd e = dialog_item(RemoteSetupClient::instance()->dialog(), id);
    set_focus(e);
    edit_set_selection(e, 0, -1);
    if (text.empty())
      simulate_key(e, VK_DELETE);
    else
      simulate_typing(e, text);
    pump_pending();
    EXPECT_EQ(window_text(e), text);
  }
};

TEST_F(RemoteScreen, ChecksItsInputBeforeConnecting) {
  RemoteSetupClient* screen = open();
  ASSERT_NE(screen, nullptr);
  Hwnd d = screen->dialog();
  EXPECT_FALSE(screen->in_lobby());
  EXPECT_EQ(dialog_item_text(d, 1447), "\r\nNot Connected");
  EXPECT_TRUE(is_visible(dialog_item(d, 1446)));
  EXPECT_FALSE(is_visible(dialog_item(d, 1465)));
  EXPECT_TRUE(dialogchecks::layout_faults(d).empty()) << dialogchecks::layout_faults(d).front();
  EXPECT_TRUE(dialogchecks::clipped_texts(d).empty()) << dialogchecks::clipped_texts(d).front();
  EXPECT_TRUE(edit_masks_text(dialog_item(d, 1449)));
  EXPECT_TRUE(edit_masks_text(dialog_item(d, 1454)));
  EXPECT_TRUE(save_window_png(g_main_window, setuptest::screenshot("remote_connect.png")));

  // One set of entries and the status text that the refusal must show.
  struct Case {
    std::string name, address, port, shown;
  };
  // Each row is wrong in one entry only, so the message can come from no other check. 2047 and
  // 65536 lie one step outside the accepted range of 2048 to 65535 at either end.
  const Case cases[] = {
      {"Bob", "127.0.0.1", "2047", "Port must be between 2048 and 65535"},
      {"Bob", "127.0.0.1", "65536", "Port must be between 2048 and 65535"},
      {"Bob", "", "3000", "IP Address Invalid"},
      {"", "127.0.0.1", "3000", "Must Enter A Player Name"},
  };
  // Filled once for all the cases, so that the question about an empty password does not come up
  // among them.
  type_into(1449, "pw");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown + " " + c.port);
    type_into(1448, c.name);
    type_into(1446, c.address);
    type_into(1452, c.port);
    simulate_click(dialog_item(d, 1243));
    pump_pending();
    EXPECT_EQ(dialog_item_text(d, 1447), c.shown);
    // A refused attempt must leave the screen ready for the next one: the button is up again and
    // the name can still be edited.
    EXPECT_EQ(button_state(d, 1243), 0);
    EXPECT_FALSE(window_style(dialog_item(d, 1448)) & ES_READONLY);
  }
  // An empty password asks first; No leaves everything as it was.
  type_into(1448, "Bob");
  type_into(1446, "127.0.0.1");
  // The lowest port that is accepted. With every other entry right, the attempt gets as far as the
  // password question, and only the answer No stops it.
  type_into(1452, "2048");
  type_into(1449, "");
  box_answer = IDNO;
  boxes.clear();
  const std::string before = dialog_item_text(d, 1447);
  simulate_click(dialog_item(d, 1243));
  pump_pending();
  ASSERT_EQ(boxes.size(), 1u);
  // rfind with position 0 is a test for a prefix: only the caption is pinned down, not the wording
  // of the question.
  EXPECT_EQ(boxes[0].rfind("No Password Set: ", 0), 0u);
  EXPECT_EQ(button_state(d, 1243), 0);
  EXPECT_EQ(dialog_item_text(d, 1447), before);
  EXPECT_FALSE(window_style(dialog_item(d, 1448)) & ES_READONLY);
  // Chat without a connection says so in the entry.
  screen->send_chat_line();
  EXPECT_EQ(dialog_item_text(d, 1465), "Client No Longer Connected");
}

TEST_F(RemoteScreen, ListsEachGameOnceWithItsTextsAndSortsByAColumn) {
  RemoteSetupClient* screen = open();
  ASSERT_NE(screen, nullptr);
  Hwnd d = screen->dialog();
  Hwnd view = dialog_item(d, 2323);
  ASSERT_EQ(list_view_column_count(view), 13);
  EXPECT_EQ(list_view_column_width(view, 0), 128);
  // Hands a listing straight to the screen's message handler, so the test needs neither a listing
  // service nor a connection.
  auto post_game = [&](const std::string& item) {
    screen->on_app_message(g_main_window, UM_LISTING_GAME, 0, reinterpret_cast<LParam>(dup_string(item.c_str())));
  };
  post_game("<IP>10.0.0.1</IP><PORT>4000</PORT><TIME>59</TIME><STATUS>1</STATUS><TITLE>Alpha</TITLE><PASS>0</PASS>"
            "<NEW_GAME>1</NEW_GAME><P_AVAIL>2</P_AVAIL>");
  post_game("<IP>10.0.0.2</IP><PORT>4000</PORT><TIME>60</TIME><STATUS>2</STATUS><TITLE>Beta</TITLE>");
  post_game("<IP>10.0.0.3</IP><PORT>4100</PORT><TITLE>Gamma</TITLE><NEW_GAME>2</NEW_GAME>");
  // The same game from another service host: one row, the new values.
  post_game("<IP>10.0.0.1</IP><PORT>4000</PORT><TIME>5</TIME><STATUS>1</STATUS><TITLE>Alpha II</TITLE><PASS>0</PASS>"
            "<NEW_GAME>1</NEW_GAME>");
  // Four listings were posted but the first and the last share address and port, so three games
  // remain.
  ASSERT_EQ(list_view_count(view), 3);
  ASSERT_EQ(screen->listings().size(), 3u);
  // Finds a game by its address in column 3, or gives -1. A row number holds only until the next
  // sort, so the checks after a sort look it up afresh or name the row they expect.
  auto row_of = [&](const std::string& ip) {
    for (int r = 0; r < list_view_count(view); ++r)
      if (list_view_item_text(view, r, 3) == ip) return r;
    return -1;
  };
  const int alpha = row_of("10.0.0.1"), beta = row_of("10.0.0.2"), gamma = row_of("10.0.0.3");
  EXPECT_EQ(list_view_item_text(view, alpha, 0), "Alpha II");
  EXPECT_EQ(list_view_item_text(view, alpha, 6), "5 secs.");
  EXPECT_EQ(list_view_item_text(view, alpha, 1), "Accepting");
  EXPECT_EQ(list_view_item_text(view, alpha, 10), "No");
  EXPECT_EQ(list_view_item_text(view, alpha, 11), "New");
  EXPECT_EQ(list_view_item_text(view, beta, 1), "Offline");
  // 60 seconds is the first value shown with minutes: 60 = 1 * 60 + 0.
  EXPECT_EQ(list_view_item_text(view, beta, 6), "1 mins, 0 secs.");
  // Beta's listing has no PASS and no NEW_GAME. A missing password field shows as required, and a
  // missing game kind as a restart.
  EXPECT_EQ(list_view_item_text(view, beta, 10), "Req.");
  EXPECT_EQ(list_view_item_text(view, beta, 11), "Restart");
  // Gamma gave no TIME. The cell reads as 10000 seconds, since 166 * 60 + 40 = 10000, so a listing
  // of unknown age looks very old.
  EXPECT_EQ(list_view_item_text(view, gamma, 6), "166 mins, 40 secs.");
  EXPECT_EQ(list_view_item_text(view, gamma, 11), "In-Progress");
  EXPECT_EQ(list_view_item_text(view, gamma, 12), "--");
  ListingEntry a(0, "<TIME>59</TIME>");
  // 59 is the last value shown in seconds alone. It is checked on an entry of its own because the
  // row that was posted with 59 has since been updated to 5.
  EXPECT_EQ(listing_cell_text(a, 6), "59 secs.");

  // A ping result lands on its game; unmeasured games sort after measured ones.
  const int beta_serial = screen->listings()[1]->m_serial;
  screen->on_app_message(g_main_window, UM_PING_REPLY, 42, beta_serial);
  EXPECT_EQ(list_view_item_text(view, row_of("10.0.0.2"), 12), "42");
  const int gamma_serial = screen->listings()[2]->m_serial;
  screen->on_app_message(g_main_window, UM_PING_TIMEOUT, 0, gamma_serial);
  EXPECT_EQ(list_view_item_text(view, row_of("10.0.0.3"), 12), "--");
  // Column 12 is the ping. Beta's 42 is the only measured value, so its row must come first.
  screen->sort_listings(12);
  EXPECT_EQ(list_view_item_text(view, 0, 3), "10.0.0.2");
  // The first click on a column sorts it ascending, the next descending.
  screen->sort_listings(0);
  EXPECT_EQ(list_view_item_text(view, 0, 0), "Alpha II");
  EXPECT_EQ(list_view_item_text(view, 2, 0), "Gamma");
  screen->sort_listings(0);
  EXPECT_EQ(list_view_item_text(view, 0, 0), "Gamma");
  EXPECT_TRUE(save_window_png(g_main_window, setuptest::screenshot("remote_connect_listings.png")));

  // A right press on a row picks it and opens the popup where the pointer is;
  // its "Connect..." fills the address and port from the row and connects.
  type_into(1449, "pw");
  Point press{-1, -1};
  // Walks down the view one pixel at a time until the hit test names Gamma's row, then aims 2
  // pixels lower so that the press lands inside the row and not on its upper edge. The search ends
  // once press.x is no longer negative.
  for (int y = 0; y < client_rect(view).height() && press.x < 0; ++y)
    if (list_view_hit_test(view, Point{60, y}) == row_of("10.0.0.3")) press = Point{60, y + 2};
  ASSERT_GE(press.x, 0);
  Point origin{-1, -1};
  bool chosen = false;
  // Picks from the popup while it is open. The origin is read before the choice, because
  // afterwards the popup may be gone. If the choice is not taken, chosen stays false and the next
  // call tries again. No dialog is to be answered, so it returns null every time.
  pctest::DialogAnswers picker([&]() -> Hwnd {
    if (!chosen && running_popup_origin().x >= 0) {
      origin = running_popup_origin();
      chosen = choose_popup_item(2496);
    }
    return nullptr;
  });
  simulate_click(view, press, MouseButton::Right);
  ASSERT_TRUE(pump_until([&] { return chosen && dialog_item_text(d, 1243) == "Connecting..."; }, 5000));
  // The press is given in the view's own coordinates and the popup's origin in screen coordinates,
  // so the one is converted before they are compared.
  const Point expected = client_to_screen(view, press);
  EXPECT_EQ(origin.x, expected.x);
  EXPECT_EQ(origin.y, expected.y);
  EXPECT_EQ(dialog_item_text(d, 1446), "10.0.0.3");
  EXPECT_EQ(dialog_item_text(d, 1452), "4100");
  EXPECT_EQ(dialog_item_text(d, 1243), "Connecting...");
  // Nobody is expected to answer at the listed address; the attempt is broken off here and the
  // button must come up again.
  screen->disconnect(false);
  EXPECT_EQ(button_state(d, 1243), 0);
}

TEST_F(RemoteClientProcess, JoinsTheHostReceivesTheDatabasesAndPlaysItsSeat) {
  // The remote-only main menu: Play > Remote Connect.
  ASSERT_TRUE(trigger_menu_item(window_menu(g_main_window), 106));
  pump_pending();
  RemoteSetupClient* screen = RemoteSetupClient::instance();
  ASSERT_NE(screen, nullptr);
  Hwnd d = screen->dialog();
  auto type_into = [&](int id, const std::string& text) {
    Hwnd e = dialog_item(d, id);
    simulate_click(e);
    set_focus(e);
    edit_set_selection(e, 0, -1);
    simulate_typing(e, text);
    pump_pending();
  };
  type_into(1448, "Bob");
  type_into(1449, "bpw");
  type_into(1446, "127.0.0.1");
  type_into(1452, std::to_string(port));
  // Must match the password the host's test passes to host_network_game in the other process.
  type_into(1454, "gpw");
  // The passwords are masked.
  EXPECT_TRUE(edit_masks_text(dialog_item(d, 1449)));
  EXPECT_TRUE(edit_masks_text(dialog_item(d, 1454)));
  simulate_click(dialog_item(d, 1243));
  ASSERT_TRUE(pump_until([&] { return screen->in_lobby(); }, 20000)) << dialog_item_text(d, 1447);
  // The lobby: the host's summary and its chat lines; a line of ours goes out.
  ASSERT_TRUE(pump_until([&] { return !dialog_item_text(d, 1467).empty(); }, 10000));
  // The two programs also keep step by this line: the host waits for it in its log before it
  // assigns the seat and begins the game.
  type_into(1465, "ready when you are");
  simulate_key(dialog_item(d, 1465), VK_RETURN);
  {
    // As the program's message loop: the modeless dialog sees the key first.
    process_events();
    Msg m;
    while (peek_message(m))
      if (!dispatch_to_modeless_dialogs(m)) {
        translate_message(m);
        dispatch_message(m);
      }
  }
  // The result is not checked; the wait only lets the chat lines arrive before the screenshot.
  pump_until([&] { return list_box_count(dialog_item(d, 1456)) >= 2; }, 5000);
  EXPECT_TRUE(save_window_png(g_main_window, setuptest::screenshot("remote_connect_lobby.png")));

  // The host starts: the databases arrive and the play client takes over.
  std::string unit_folder, terrain_folder;
  // The screen is replaced when the play client takes over, so its folders cannot be asked for
  // afterwards. Each pass therefore copies them while the screen is still the current one, and
  // skips empty names so that a folder once seen is kept.
  ASSERT_TRUE(pump_until(
      [&] {
        if (RemoteSetupClient* s = RemoteSetupClient::instance(); s && g_current_screen == s) {
          if (!s->unit_folder().empty()) unit_folder = s->unit_folder();
          if (!s->terrain_folder().empty()) terrain_folder = s->terrain_folder();
        }
        return GamePlayClient::instance() != nullptr;
      },
      90000));
  ASSERT_FALSE(unit_folder.empty());
  EXPECT_TRUE(fs::exists(fs::path(plat::user_path(unit_folder)) / "UnitDB.ini")) << unit_folder;
  EXPECT_TRUE(fs::exists(fs::path(plat::user_path(terrain_folder)) / "TerrDB.ini")) << terrain_folder;
  // The folders are the ones the host's databases name, inside this installation.
  EXPECT_NE(unit_folder.find(install.root()), std::string::npos);

  TurnPlayer player;
  ASSERT_TRUE(pump_until(
      [&] {
        player.step();
        return player.ended >= kTurnsToPlay;
      },
      180000))
      << "turns ended: " << player.ended;
  GamePlayClient* client = GamePlayClient::instance();
  ASSERT_NE(client, nullptr);
  // Players count from 0 here, while the lists show seats from 1: player 1 is the seat shown as "#
  // 2".
  EXPECT_EQ(client->player(), 1);
  // The player's own "Online Data" lists every seat of the game.
  OnlineDialog* online = client->online_dialog();
  ASSERT_NE(online, nullptr);
  // The joining side has the variant for players only; the host's own window reports true.
  EXPECT_FALSE(online->network());
  Hwnd players = dialog_item(online->window(), 2522);
  ASSERT_EQ(list_box_count(players), 3);
  EXPECT_EQ(list_box_text(players, 0), "# 1: Ann");
  EXPECT_EQ(list_box_text(players, 1), "# 2: Bob");
  // One end of turn per turn of the game, each a later turn.
  for (std::size_t i = 1; i < player.turns.size(); ++i) EXPECT_GT(player.turns[i], player.turns[i - 1]);
  // front() is valid because at least kTurnsToPlay turns have been ended by now.
  EXPECT_GE(player.turns.front(), 1);
  EXPECT_TRUE(save_window_png(g_main_window, setuptest::screenshot("remote_play_client.png")));
  // The last end of turn is answered before the program goes.
  pump_until([&] { return !client->busy(); }, 10000);
}

// ---- the host

class LoopbackGame : public LobbyTest {};

TEST_F(LoopbackGame, AJoiningProgramPlaysItsSeatAgainstTheHostAndAComputer) {
  host_network_game("gpw");
  // The second program, with the port it is to join.
  const std::string variable = std::string(kPortVariable) + "=" + std::to_string(port);
  // Only pointers are collected, not copies of the strings, so variable has to live until
  // posix_spawn has returned. The closing null pointer marks the end of the list, as posix_spawn
  // requires.
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(const_cast<char*>(variable.c_str()));
  env.push_back(nullptr);
  // Restricts the second program to the joining test; without it that program would run the whole
  // suite, this test included, and start yet another.
  std::string filter = "--gtest_filter=RemoteClientProcess.*";
  char exe[] = "/proc/self/exe";
  char* argv[] = {exe, filter.data(), nullptr};
  pid_t child = 0;
  // /proc/self/exe names the running program itself, so the path need not be known, and both sides
  // of the game come from the same build.
  ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, env.data()), 0);
  int status = -1;
  // With WNOHANG waitpid gives 0 while the child runs and its process id once, when it has ended.
  // After that the child is gone and further calls fail, so callers must keep a true result in
  // ended.
  auto child_ended = [&] { return waitpid(child, &status, WNOHANG) == child; };
  bool ended = false;

  // The child's end is watched along with the login, so that a joining program that fails early
  // ends the wait at once and not after the full minute.
  ASSERT_TRUE(pump_until([&] { return (ended = child_ended()) || list_view_count(item(1462)) == 1; }, 60000));
  ASSERT_FALSE(ended) << "the joining program ended early";
  EXPECT_TRUE(logged("CONTROL: Bob has joined the group."));
  ASSERT_TRUE(pump_until([&] { return (ended = child_ended()) || logged("Bob: ready when you are"); }, 30000));
  assign("Bob", "Position # 2");
  shoot("setup_host_connections.png");
  // The host's player ends each turn through the menu, as the joining one does.
  set_bool_property(PROP_ETURN_ALWAYS, true);
  set_focus(item(1212));
  click(1212);

  // Both play: the host's own seat ends its turns; the computer plays its own.
  TurnPlayer player;
  bool shot = false;
  const bool done = pump_until(
      [&] {
        player.step();
        // step ends one turn at a time, so the count is sure to be seen at 2. A screenshot that
        // fails leaves shot false and is tried again on the next pass.
        if (player.ended == 2 && !shot) shot = save_window_png(g_main_window, setuptest::screenshot("host_play_client.png"));
        // ended is tested first because a child already waited for cannot be waited for again.
        return ended || (ended = child_ended());
      },
      300000);
  // On a timeout the child is killed and then waited for, so that neither a running program nor a
  // zombie outlives the test.
  if (!done) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(done) << "the joining program did not finish";
  // An exit code means something only after a normal exit, so an end by signal is ruled out first.
  // The child's code is 0 only if its own checks passed.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the joining program failed; its output tells why";
  EXPECT_GE(player.ended, kTurnsToPlay - 1);
  for (std::size_t i = 1; i < player.turns.size(); ++i) EXPECT_GT(player.turns[i], player.turns[i - 1]);
  // The host's game goes on after the joining program has left.
  EXPECT_TRUE(controller.pump_running());
}

}  // namespace

namespace {

using OnlineDialogTest = RemoteScreen;

TEST_F(OnlineDialogTest, MarksPlayersOffAndOnLineAndKeepsTheirPlaceAndSelection) {
  OnlineDialog host(true, nullptr);
  ASSERT_NE(host.window(), nullptr);
  EXPECT_FALSE(host.shown());
  EXPECT_EQ(window_text(host.window()), "Online Data");
  // The first argument counts players from 0 and the row shows that number plus one. The last one
  // decides whether the row starts out selected, as the selection check further down shows for Ann
  // and Bob.
  host.add_player(0, "Ann", false);
  host.add_player(1, "Bob", true);
  host.add_player(2, "Cid", true);
  Hwnd list = dialog_item(host.window(), 2522);
  EXPECT_EQ(list_box_text(list, 1), "# 2: Bob");
  host.mark_player_offline(2);
  EXPECT_EQ(list_box_text(list, 2), "# 3 (OL): Cid");
  host.mark_player_online(2);
  // A player who came back is shown with a space before the colon, unlike one who was never marked
  // off line.
  EXPECT_EQ(list_box_text(list, 2), "# 3 : Cid");
  EXPECT_TRUE(list_box_selected(list, 2));
  host.mark_player_offline(7);  // no such player: nothing changes
  EXPECT_EQ(list_box_count(list), 3);
  list_box_set_sel(list, 2, false);
  // Every value is filled in as the opposite of what is expected, so the comparison holds only if
  // get_selected_rows really writes each entry.
  std::map<int, bool> rows{{0, true}, {1, false}, {2, true}};
  host.get_selected_rows(rows);
  EXPECT_EQ(rows, (std::map<int, bool>{{0, false}, {1, true}, {2, false}}));
  host.remove_player(0);
  EXPECT_EQ(list_box_count(list), 2);
  // The host's variant: advertising and control lines; the title is limited.
  EXPECT_EQ(dialog_item_text(host.window(), 1940), "A Game In Progress");
  host.fill_service_hosts();
  host.toggle();
  EXPECT_TRUE(host.shown());
  EXPECT_TRUE(dialogchecks::layout_faults(host.window()).empty()) << dialogchecks::layout_faults(host.window()).front();
  EXPECT_TRUE(dialogchecks::clipped_texts(host.window()).empty()) << dialogchecks::clipped_texts(host.window()).front();
  EXPECT_TRUE(save_window_png(host.window(), setuptest::screenshot("online_dialog_host.png")));
  simulate_click(dialog_item(host.window(), 2459));
  pump_pending();
  EXPECT_FALSE(host.shown());
}

TEST_F(OnlineDialogTest, AtTheHostTheNetworkPlayersNotConnectedShowOffLineFromTheStart) {
  // A loaded game's network seats wait for their players until they log in again.
  GameController controller;
  // Two network seats around a local one, so that the missing seats are 0 and 2 and a mix-up of
  // seat number and position in the list would show.
  const struct {
    const char* name;
    SeatType type;
  } seats[] = {{"Ann", SEAT_REMOTE_HUMAN}, {"Hal", SEAT_LOCAL_HUMAN}, {"Bob", SEAT_REMOTE_HUMAN}};
  std::vector<PlayerEntry> entries;
  // Each seat is entered twice with the same index: in the controller's configuration, which
  // decides who is missing, and in the entries from which the dialog makes its rows.
  for (int32_t i = 0; i < 3; ++i) {
    auto seat = std::make_unique<PlayerConfig>();
    seat->m_seat_index = i;
    seat->m_seat_type = seats[i].type;
    seat->m_name = seats[i].name;
    seat->m_password = "pw";
    controller.m_config.m_players.push_back(std::move(seat));
    PlayerEntry entry;
    entry.m_seat_index = i;
    entry.m_seat_type = seats[i].type;
    entry.m_name = seats[i].name;
    entries.push_back(std::move(entry));
  }
  // Has to follow the filling of the configuration and come before the dialog gets its rows,
  // because the off-line marks are taken from the seats missing at that time.
  controller.await_network_seats();
  ASSERT_EQ(controller.missing_network_seats(), (std::vector<int32_t>{0, 2}));

  OnlineDialog host(true, &controller);
  add_seats_to_online_dialog(host, entries);
  Hwnd list = dialog_item(host.window(), 2522);
  ASSERT_EQ(list_box_count(list), 3);
  EXPECT_EQ(list_box_text(list, 0), "# 1 (OL): Ann");
  EXPECT_EQ(list_box_text(list, 1), "# 2: Hal");
  EXPECT_EQ(list_box_text(list, 2), "# 3 (OL): Bob");
  // Ann's login marks her on line, as for a player who dropped.
  EXPECT_TRUE(take_control_text("_DDI![1][0]", &host));
  EXPECT_EQ(list_box_text(list, 0), "# 1 : Ann");
}

TEST_F(OnlineDialogTest, TheHostAdvertisesTheRunningGameAtTheChosenServiceAndOpensItsPage) {
  listing_test::ServiceHosts hosts;
  listing_test::FakeService service;
  // The unreachable entry comes first and is selected by default, so a request at the real service
  // proves that the click on the second row counted.
  hosts.add(listing_test::closed_port(), "nowhere");
  hosts.add(service.port());
  set_screen_services(&services);
  std::vector<std::string> opened;
  ShellOpenHook old_open = set_shell_open_hook([&](const std::string& target) {
    opened.push_back(target);
    return true;
  });
  GameController controller;
  // No game is hosted here, so the test itself supplies the lock, the port and the seat. The port
  // comes back in the request as qrvl_s_port=4567.
  controller.m_accept_lock.create("QRVL_ACCEPT_MTX_online");
  controller.m_config.m_accept_port = 4567;
  // A network seat nobody holds: the running game is worth advertising.
  auto seat = std::make_unique<PlayerConfig>();
  seat->m_seat_type = SEAT_REMOTE_HUMAN;
  controller.m_config.m_players.push_back(std::move(seat));
  {
    // The dialog holds a pointer to the controller, so the block ends its life before the
    // controller stops advertising and goes.
    OnlineDialog host(true, &controller);
    host.fill_service_hosts();
    host.fill_service_hosts();  // once only
    host.show();
    Hwnd d = host.window();
    Hwnd list = dialog_item(d, 2524);
    ASSERT_EQ(list_box_count(list), 2);
    EXPECT_EQ(list_box_cur_sel(list), 0);
    // The second service, picked by a click on its row.
    const int h = list_box_item_height(list, 0);
    // One and a half row heights down is the middle of the second row: with rows of 16 the click
    // is at 24, between 16 and 31.
    simulate_click(list, {20, h + h / 2});
    pump_pending();
    ASSERT_EQ(list_box_cur_sel(list), 1);
    Hwnd title = dialog_item(d, 1940);
    simulate_click(title);
    set_focus(title);
    edit_set_selection(title, 0, -1);
    simulate_typing(title, "Come and play");
    pump_pending();
    ASSERT_EQ(window_text(title), "Come and play");
    simulate_click(dialog_item(d, 2521));
    pump_pending();
    ASSERT_TRUE(service.wait_for_requests(1));
    // The title travels form-encoded, so its spaces arrive as plus signs.
    EXPECT_NE(service.requests()[0].find("qrvl_title=Come+and+play&"), std::string::npos) << service.requests()[0];
    EXPECT_NE(service.requests()[0].find("&qrvl_s_port=4567&"), std::string::npos);
    EXPECT_EQ(window_text(dialog_item(d, 2521)), "Stop Advertise For Players");
    EXPECT_FALSE(is_enabled(list));
    EXPECT_FALSE(is_enabled(title));
    EXPECT_TRUE(save_window_png(d, setuptest::screenshot("online_dialog_advertising.png")));
    simulate_click(dialog_item(d, 2936));
    pump_pending();
    EXPECT_EQ(opened, std::vector<std::string>{"page"});
    // Released: the controller says advertising is off and the dialog lets go.
    simulate_click(dialog_item(d, 2521));
    // The release is not complete when the click returns, so the test pumps until the list is
    // enabled again before it looks at the rest.
    ASSERT_TRUE(pump_until([&] { return is_enabled(list); }, 5000));
    EXPECT_EQ(window_text(dialog_item(d, 2521)), "Start Advertise For Players");
    EXPECT_EQ(button_state(d, 2521), 0);
    EXPECT_FALSE(controller.m_advertising);
  }
  controller.stop_advertising();
  // The hook writes to the local list opened, so it must not stay in place after this test.
  set_shell_open_hook(old_open);
}

TEST_F(OnlineDialogTest, ThePlayersOnlyVariantHasNoAdvertisingAndCloseHidesIt) {
  OnlineDialog players(false, nullptr);
  ASSERT_NE(players.window(), nullptr);
  // The advertising controls are absent from this variant, not just hidden, so looking them up
  // gives null.
  EXPECT_EQ(dialog_item(players.window(), 2521), nullptr);
  EXPECT_EQ(dialog_item(players.window(), 1939), nullptr);
  players.add_player(0, "Ann", false);
  players.show();
  EXPECT_TRUE(players.shown());
  EXPECT_TRUE(dialogchecks::layout_faults(players.window()).empty());
  EXPECT_TRUE(save_window_png(players.window(), setuptest::screenshot("online_dialog_players.png")));
  simulate_click(dialog_item(players.window(), 2459));
  pump_pending();
  EXPECT_FALSE(players.shown());
}

}  // namespace

namespace {

// A host that breaks the rules: files nobody asked for, a folder outside the databases.
TEST_F(RemoteScreen, TakesOnlyRequestedFilesAndRefusesAFolderThatIsNotAPlainName) {
  RemoteSetupClient* screen = open();
  ASSERT_NE(screen, nullptr);
  Hwnd d = screen->dialog();
  const Socket listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port is left at 0, which lets the system choose a free one; getsockname reads it back for
  // the port entry.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 2), 0);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  type_into(1448, "Bob");
  type_into(1449, "bpw");
  type_into(1446, "127.0.0.1");
  type_into(1452, std::to_string(ntohs(address.sin_port)));
  simulate_click(dialog_item(d, 1243));
  // The wait on the listener has a timeout of 0, so the loop keeps pumping and the screen, on the
  // same thread, can go on connecting.
  ASSERT_TRUE(pump_until([&] { return socket_wait(listener, POLLIN, 0) == 1; }, 10000));
  LobbyPeer host;
  ASSERT_TRUE(host.attach(socket_accept(listener, nullptr, nullptr)));
  ::close(listener);
  ASSERT_TRUE(host.wait_for([&] { return host.count(NET_LOGIN) == 1; }));
  // The login carries the name and the password scrambled, never in clear.
  LoginRequest login;
  ASSERT_TRUE(decode_login_packet(host.last(NET_LOGIN)->data.data(), host.last(NET_LOGIN)->data.size(), login));
  EXPECT_STREQ(login.m_seat_name.get(), "Bob");
  EXPECT_STREQ(unscramble_password("Bob", login.m_scrambled_password.data(), login.m_scrambled_password.size()).get(),
               "bpw");
  // Status 3 announces the start and the player answers 4. The databases are sent only after that
  // answer.
  host.send(NET_STATUS, encode_u32_packet(3));
  ASSERT_TRUE(host.wait_for([&] { return host.has_status(4); }));

  UnitDB units;
  replace_string(units.icon_name, "Safe");
  replace_string(units.db_name, "Safe Units");
  host.send(NET_UNIT_DB_HEADER, encode_unit_db_header(units));
  // The acknowledgement shows that the header has been handled, so the folder is known when it is
  // read next. Its last part comes from icon_name, not from db_name.
  ASSERT_TRUE(host.wait_for([&] { return host.count(NET_UNIT_DB_HEADER_STORED) == 1; }));
  EXPECT_EQ(fs::path(screen->unit_folder()).filename(), "Safe");
  // A file answer that answers no request of ours is not written.
  std::vector<uint8_t> file = {0, 0, 0, 6, 0, 0, 0, 3, 'x', '.', 'b', 'm', 'p', 0, 'B', 'M', '!'};
  // Sent ahead of the icon set on the same connection. Messages arrive in order, so once the icon
  // set is acknowledged this answer has been dealt with, and a missing x.bmp means it was refused
  // and not merely late.
  host.send(NET_UNIT_PICTURE_FILE, file);
  units.icon_sets[1] = new IconSet(1, "u.bmp");
  host.send(NET_ICON_SET, encode_icon_set(*units.icon_sets[1]));
  ASSERT_TRUE(host.wait_for([&] { return host.count(NET_ICON_SET_STORED) == 1; }));
  EXPECT_FALSE(fs::exists(fs::path(plat::user_path(screen->unit_folder())) / "x.bmp"));
  // The icon set's picture is asked for, and its answer is written.
  ASSERT_EQ(host.count(NET_UNIT_PICTURE_REQUEST), 1u);
  std::vector<uint8_t> picture = {0, 0, 0, 6, 0, 0, 0, 3, 'u', '.', 'b', 'm', 'p', 0, 'B', 'M', '!'};
  host.send(NET_UNIT_PICTURE_FILE, picture);
  // The test waits for the file itself to appear, since it expects no acknowledgement for a
  // picture.
  ASSERT_TRUE(pump_until([&] { return fs::exists(fs::path(plat::user_path(screen->unit_folder())) / "u.bmp"); }, 5000));

  // A folder name that climbs out of the databases ends the connection.
  UnitDB evil;
  replace_string(evil.icon_name, "../evil");
  host.send(NET_UNIT_DB_HEADER, encode_unit_db_header(evil));
  // Either ending will do: the status that says the player leaves, or the closed connection,
  // whichever is noticed first.
  ASSERT_TRUE(host.wait_for([&] { return host.has_status(1) || host.closed(); }));
  EXPECT_NE(dialog_item_text(d, 1447).find("not a plain name"), std::string::npos) << dialog_item_text(d, 1447);
  EXPECT_EQ(button_state(d, 1243), 0);
  // Looks at the place the name would have led to, one level above the folder that holds Safe.
  EXPECT_FALSE(fs::exists(fs::path(plat::user_path(screen->unit_folder())).parent_path() / ".." / "evil"));
}

}  // namespace
