// The host's chat in the viewer of a hosted game: a line typed in the chat bar
// reaches every seat of the running game as the host's control line, a seat's
// line shows once in the bar, network traffic steps the activity light, and the
// light opens the host's online window. All through the main window's loop.
#include "Source/commands.h"
#include "control/player_manager.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "platform/gui/sound.h"
#include "shell/app_messages.h"
#include "shell/online_dialog.h"
#include "shell/sound.h"
#include "tests/viewer/face_off_fixture.h"

namespace {

using namespace vtest;

std::vector<std::string> list_lines(plat::Hwnd bar) {
  std::vector<std::string> lines;
  plat::Hwnd list = plat::dialog_item(bar, IDC_CHAT_LIST);
  for (int i = 0; i < plat::list_box_count(list); ++i) lines.push_back(plat::list_box_text(list, i));
  return lines;
}

TEST_F(FaceOffTest, TheHostChatsWithThePlayersOfAHostedGameFromTheViewer) {
  TestViewer* viewer = nullptr;
  Texts texts;
  ASSERT_NO_FATAL_FAILURE(open_hosted_game(viewer, texts));
  m_controller.lock_game();  // until the first line is typed
  const ChatBar& chat = viewer->chat_bar();
  ASSERT_NE(viewer->online_dialog(), nullptr);
  EXPECT_TRUE(viewer->online_dialog()->network());  // the host's variant
  EXPECT_FALSE(viewer->online_dialog()->shown());
  // Across the foot of the main window, as tall as the band above the map.
  const plat::Rect main = plat::client_rect(g_main_window);
  const plat::Rect bar = plat::window_rect(chat.window());
  const plat::Point top_left = plat::screen_to_client(g_main_window, {bar.left, bar.top});
  EXPECT_EQ(bar.height(), 24);
  EXPECT_EQ(top_left.y + bar.height(), main.bottom);
  EXPECT_EQ(top_left.x, 0);
  EXPECT_EQ(bar.width(), main.width());

  // A typed line goes to every seat as the host's line and shows once.
  plat::Hwnd edit = plat::dialog_item(chat.window(), IDC_CHAT_EDIT);
  plat::simulate_click(edit);
  plat::pump_pending();
  EXPECT_TRUE(chat.line_focused());
  plat::simulate_typing(edit, "good luck both");
  ASSERT_TRUE(catch_up(*viewer, 120000));
  plat::simulate_key(edit, plat::VK_RETURN);
  const std::string sent = "CONTROL: good luck both";
  const auto seats_got = [&](const std::string& text) {
    std::set<int32_t> players;
    for (const auto& [player, t] : texts)
      if (t == text) players.insert(player);
    return players;
  };
  ASSERT_TRUE(pump_keeping_up(*viewer, [&] { return seats_got(sent).size() == 2; }, 120000));
  EXPECT_EQ(seats_got(sent), (std::set<int32_t>{0, 1}));
  EXPECT_EQ(plat::dialog_item_text(chat.window(), IDC_CHAT_EDIT), "");
  EXPECT_FALSE(chat.line_focused());
  EXPECT_EQ(std::count(chat.lines().begin(), chat.lines().end(), sent), 1);

  // Enter on an empty line still sends the bare control line.
  plat::simulate_click(edit);
  ASSERT_TRUE(catch_up(*viewer, 120000));
  plat::simulate_key(edit, plat::VK_RETURN);
  ASSERT_TRUE(pump_keeping_up(*viewer, [&] { return seats_got("CONTROL: ").size() == 2; }, 120000));

  // A seat's line to the other seat shows in the bar and the status line.
  // The game stands still while the seat's line goes in; the events received play on.
  command(*viewer, CMD_VIEWER_PAUSE);
  MessageCommand line(1, "well played", {0});
  ASSERT_EQ(m_controller.m_player_manager->execute_command(SEAT_AI, line), 0);
  command(*viewer, CMD_VIEWER_RESUME_FRONT);
  // The line carries the seat's name as the game knows it (a computer player names itself).
  ASSERT_GE(viewer->m_players.size(), 2u);
  const char* sender = viewer->m_players[1].m_name.get();
  const std::string incoming = "(" + std::string(sender ? sender : "") + "): well played";
  ASSERT_TRUE(pump_until([&] { return !seats_got(incoming).empty(); }, 120000)) << [&] {
    std::string all;
    for (const auto& [player, t] : texts) all += std::to_string(player) + ":" + t + "|";
    return all;
  }();
  EXPECT_EQ(seats_got(incoming), (std::set<int32_t>{0}));
  const std::vector<std::string> shown = list_lines(chat.window());
  EXPECT_EQ(std::count(shown.begin(), shown.end(), incoming), 1);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), sent), 1);

  // Network traffic steps the light 1, 2, 3 and round again.
  std::vector<int> phases;
  for (int i = 0; i < 4; ++i) {
    plat::post_message(g_main_window, UM_NETWORK_ACTIVITY, 0, 0);
    plat::pump_pending();
    phases.push_back(chat.light_phase());
  }
  EXPECT_EQ(phases, (std::vector<int>{2, 3, 1, 2}));

  // The light opens the online window with the seats; the "CHAT" key gives the line the keys.
  plat::simulate_click(plat::dialog_item(chat.window(), IDC_CHAT_LIGHT));
  plat::pump_pending();
  EXPECT_TRUE(viewer->online_dialog()->shown());
  EXPECT_TRUE(viewer->online_dialog()->has_player(0));
  EXPECT_TRUE(viewer->online_dialog()->has_player(1));
  plat::set_focus(g_main_window);
  plat::send_message(g_main_window, plat::WM_COMMAND, 2505, 0);
  EXPECT_TRUE(chat.line_focused());
  plat::simulate_typing(edit, "half typed");
  plat::pump_pending();
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("viewer_chat_bar.png")));
  EXPECT_TRUE(plat::save_window_png(viewer->online_dialog()->window(), screenshot("viewer_chat_online.png")));

  // Leaving the viewer takes the bar and the window with it.
  const plat::Hwnd bar_window = chat.window();
  const plat::Hwnd online_window = viewer->online_dialog()->window();
  const int chat_band = g_map_bands.bottom_band_height;
  command(*viewer, CMD_VIEWER_PAUSE);
  command(*viewer, 129);  // the viewer itself is gone after this
  EXPECT_FALSE(plat::is_window(bar_window));
  EXPECT_FALSE(plat::is_window(online_window));
  // The main menu may have laid out its own status band by now; the bar's is gone.
  EXPECT_NE(g_map_bands.bottom_band_height, chat_band);
}

}  // namespace

namespace {

using namespace vtest;

// The host's control line in the online window: each key clicks, and Return
// sends the line into the game without closing the window.
TEST_F(FaceOffTest, TheHostsControlLineClicksAtEachKeyAndReturnSendsItIntoTheGame) {
  TestViewer* viewer = nullptr;
  Texts texts;
  ASSERT_NO_FATAL_FAILURE(open_hosted_game(viewer, texts));
  // The game waits while the line is typed; the map is not looked at here.
  m_controller.lock_game();
  viewer->set_run_blind(true, 1 << 30);
  plat::simulate_click(plat::dialog_item(viewer->chat_bar().window(), IDC_CHAT_LIGHT));
  plat::pump_pending();
  OnlineDialog& online = *viewer->online_dialog();
  ASSERT_TRUE(online.shown());

  auto* sounds = new plat::RecordingSoundBackend;
  std::unique_ptr<plat::SoundBackend> old_backend = plat::set_sound_backend(std::unique_ptr<plat::SoundBackend>(sounds));
  const bool muted = g_sound_muted;
  const int mask = g_sound_mask;
  g_sound_muted = false;
  g_sound_mask = SOUND_CHAT;  // the game's other sounds stay quiet meanwhile
  set_string_property(PROP_SND_CHAT_TYPE, "QRVLSTK_CONN");
  g_sound_registry.erase(26);  // taken again from the setting just made
  play_sound(0);

  plat::Hwnd edit = plat::dialog_item(online.window(), 1939);
  plat::simulate_click(edit);
  plat::pump_pending();
  plat::simulate_typing(edit, "gl hf");
  plat::pump_pending();
  const bool clicked = g_current_sound == 26 &&
                       std::any_of(sounds->events.begin(), sounds->events.end(),
                                   [](const plat::SoundEvent& e) { return e.kind == plat::SoundEvent::Play; });
  EXPECT_EQ(plat::dialog_item_text(online.window(), 1939), "gl hf");
  EXPECT_TRUE(plat::save_window_png(online.window(), screenshot("viewer_online_control_line.png")));
  ASSERT_TRUE(catch_up(*viewer, 120000));
  plat::simulate_key(edit, plat::VK_RETURN);
  plat::pump_pending();
  g_sound_muted = muted;
  g_sound_mask = mask;
  play_sound(0);
  plat::set_sound_backend(std::move(old_backend));
  EXPECT_TRUE(clicked) << g_current_sound;
  EXPECT_TRUE(online.shown());
  EXPECT_EQ(plat::dialog_item_text(online.window(), 1939), "");

  const std::string sent = "CONTROL: gl hf";
  const auto seats_got = [&] {
    std::set<int32_t> players;
    for (const auto& [player, t] : texts)
      if (t == sent) players.insert(player);
    return players;
  };
  ASSERT_TRUE(pump_keeping_up(*viewer, [&] { return seats_got().size() == 2; }, 120000));
  EXPECT_EQ(seats_got(), (std::set<int32_t>{0, 1}));
  command(*viewer, CMD_VIEWER_PAUSE);
}

}  // namespace
