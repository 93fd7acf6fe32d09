// The host's lobby on the set-up screen against joining players driven by hand:
// logins refused and admitted, seats assigned, chat, the start handshake with
// the database stream through to play, and hostile peers that never keep an
// honest player out. Also the menu's new-player defaults and the save-file
// dialog the controller asks for from another thread.
#include <atomic>
#include <thread>

#include "Source/player_events.h"
#include "control/player_interface.h"
#include "setup/pbem_windows.h"
#include "shell/app_messages.h"
#include "platform/gui/synthetic_input.h"
#include "tests/setup/lobby_fixture.h"
#include "viewer/game_viewer_client.h"
#include "tests/control/fake_listing_service.h"
#include "tests/control/transport_test_support.h"
#include "tests/support/dialog_checks.h"

namespace {

using namespace plat;
using setuptest::LobbyPeer;
using setuptest::LobbyTest;

TEST_F(LobbyTest, TheHostAdmitsARightLoginAssignsItASeatAndStartsThroughTheDatabasesToPlay) {
  host_network_game("gpw");

  // A wrong network version is refused with status 2 and the reason is logged.
  LobbyPeer old;
  ASSERT_TRUE(old.connect(port));
  ASSERT_TRUE(old.wait_for([&] { return logged("CONTROL: A Player Is Attempting to Log In"); }));
  ASSERT_TRUE(old.log_in("Eve", "epw", "gpw", 104));
  ASSERT_TRUE(old.wait_for([&] { return old.has_status(2); }));
  EXPECT_TRUE(old.wait_for([&] { return logged("CONTROL: A Player Failed To Login (Wrong Ntw Version)"); }));
  // So is a wrong game password.
  LobbyPeer guess;
  ASSERT_TRUE(guess.connect(port));
  ASSERT_TRUE(guess.log_in("Mal", "mpw", "guess"));
  ASSERT_TRUE(guess.wait_for([&] { return guess.has_status(2); }));
  EXPECT_TRUE(guess.wait_for([&] { return logged("CONTROL: A Player Failed To Login (Invalid Game Password)"); }));

  // A right login: a row, the summary and the control line.
  LobbyPeer bob;
  ASSERT_TRUE(bob.connect(port));
  ASSERT_TRUE(bob.log_in("Bob", "bpw", "gpw"));
  ASSERT_TRUE(bob.wait_for([&] { return bob.has_text("CONTROL: Bob has joined the group."); }));
  EXPECT_GE(bob.count(NET_SETUP_TEXT), 1u);
  ASSERT_EQ(list_view_count(item(1462)), 1);
  EXPECT_EQ(list_view_item_text(item(1462), 0, 0), "Bob");
  EXPECT_EQ(list_view_item_text(item(1462), 0, 1), "Not Assigned");
  EXPECT_TRUE(logged("CONTROL: Bob has joined the group."));

  // The seat: the combo offers the open network seat only.
  EXPECT_EQ(combo_count(item(1458)), 2);
  assign("Bob", "Position # 2");
  EXPECT_EQ(list_view_item_text(item(1462), 0, 1), "# 2");
  GameSetupClient* setup = GameSetupClient::instance();
  ASSERT_STREQ(setup->seats()[1]->m_name.get(), "Bob");
  EXPECT_STREQ(setup->seats()[1]->m_password.get(), "bpw");
  EXPECT_EQ(combo_count(item(1458)), 1);
  // The summary that went out names Bob and never a password.
  ASSERT_TRUE(bob.wait_for([&] {
    const auto* s = bob.last(NET_SETUP_TEXT);
    return s && s->text().find("Bob") != std::string::npos;
  }));
  EXPECT_EQ(bob.last(NET_SETUP_TEXT)->text().find("bpw"), std::string::npos);

  // Chat from the host reaches the player with the host's chat name.
  type_over(item(1465), "welcome");
  set_focus(item(1465));
  press(1465, VK_RETURN);
  ASSERT_TRUE(bob.wait_for([&] { return bob.has_text("Chatter Bug: welcome"); }));
  EXPECT_EQ(dialog_item_text(dlg(), 1465), "");
  // and chat from the player reaches the log.
  bob.send(NET_CHAT, encode_string_packet("Bob: hello"));
  ASSERT_TRUE(bob.wait_for([&] { return logged("Bob: hello"); }));
  shoot("setup_host_joined.png");

  // Begin Play: status 3, the player's 4, every record answered, 'b', then 'B'.
  answer_records(bob);
  set_focus(item(1212));  // a click takes the focus out of the chat line
  click(1212);
  ASSERT_TRUE(bob.wait_for([&] { return bob.has_status(3); }, 60000)) << reported();
  EXPECT_TRUE(bob.has_text("CONTROL: Starting Game"));
  EXPECT_EQ(window_text(item(1212)), "Cancel Game");
  ASSERT_TRUE(bob.wait_for([&] { return GamePlayClient::instance() != nullptr; }, 60000));
  EXPECT_GE(bob.count(NET_UNIT_TYPE), 1u);
  EXPECT_EQ(bob.count(NET_UNIT_DB_HEADER), 1u);
  EXPECT_EQ(bob.count(NET_TERRAIN_DB_HEADER), 1u);
  EXPECT_EQ(bob.count(NET_DATABASES_SENT), 1u);
  // The game's pump took the connection: the player gets the game's first view.
  EXPECT_TRUE(controller.pump_running());
  EXPECT_TRUE(bob.wait_for([&] { return bob.count(NET_GAME_EVENT) > 0; }, 30000));
  EXPECT_FALSE(bob.closed());
  // The host's play client has its chat bar; the network light opens the host's
  // "Online Data" window with the network players.
  GamePlayClient* client = GamePlayClient::instance();
  ASSERT_NE(client->chat_window(), nullptr);
  OnlineDialog* online = client->online_dialog();
  ASSERT_NE(online, nullptr);
  EXPECT_TRUE(online->network());
  simulate_click(dialog_item(client->chat_window(), 2459));
  pump_pending();
  EXPECT_TRUE(online->shown());
  // Every seat of the game is listed, in seat order.
  Hwnd players = dialog_item(online->window(), 2522);
  ASSERT_EQ(list_box_count(players), 3);
  EXPECT_EQ(list_box_text(players, 0), "# 1: Ann");
  EXPECT_EQ(list_box_text(players, 1), "# 2: Bob");
  EXPECT_TRUE(save_window_png(online->window(), setuptest::screenshot("online_dialog_in_game.png")));
  // The game's seat notices mark Bob off line (dropped) and on line again, in his
  // place; they never reach the chat.
  const int chat_lines = list_box_count(dialog_item(client->chat_window(), IDC_CHAT_LIST));
  auto notice = [&](const char* text) {
    client->on_app_message(g_main_window, UM_GAME_EVENT, 0,
                           reinterpret_cast<LParam>(new MessageEvent(client->player(), text)));
    pump_pending();
  };
  notice("_DDI![3][1]");
  EXPECT_EQ(list_box_text(players, 1), "# 2 (OL): Bob");
  notice("_DDI![1][1]");
  EXPECT_EQ(list_box_text(players, 1), "# 2 : Bob");
  EXPECT_EQ(list_box_text(players, 0), "# 1: Ann");
  EXPECT_EQ(list_box_count(dialog_item(client->chat_window(), IDC_CHAT_LIST)), chat_lines);
}

// A host with no seat of its own watches the game in the viewer, with its
// online window and chat bar; a line typed there reaches the network player.
TEST_F(LobbyTest, AHostWhoDoesNotPlayWatchesTheGameAndChatsWithThePlayers) {
  host_network_game("", 4, false);
  LobbyPeer bob;
  ASSERT_TRUE(bob.connect(port));
  ASSERT_TRUE(bob.log_in("Bob", "bpw", ""));
  ASSERT_TRUE(bob.wait_for([&] { return list_view_count(item(1462)) == 1; }));
  assign("Bob", "Position # 1");
  answer_records(bob);
  set_focus(item(1212));
  click(1212);
  ASSERT_TRUE(bob.wait_for([&] { return GameViewerClient::current() != nullptr; }, 60000)) << reported();
  GameViewerClient* viewer = GameViewerClient::current();
  ASSERT_TRUE(bob.wait_for([&] { pump_pending(); return viewer->chat_bar().is_open(); }, 10000));
  EXPECT_EQ(GamePlayClient::instance(), nullptr);
  ASSERT_NE(viewer->online_dialog(), nullptr);
  EXPECT_TRUE(viewer->online_dialog()->network());
  EXPECT_TRUE(bob.wait_for([&] { return bob.count(NET_GAME_EVENT) > 0; }, 30000));

  Hwnd edit = dialog_item(viewer->chat_bar().window(), IDC_CHAT_EDIT);
  simulate_click(edit);
  simulate_typing(edit, "hello Bob");
  simulate_key(edit, VK_RETURN);
  // The host's line travels in a game event to the network seat.
  const std::string line = "CONTROL: hello Bob";
  ASSERT_TRUE(bob.wait_for([&] {
    for (const LobbyPeer::Message& m : bob.received)
      if (m.type == NET_GAME_EVENT && std::string(m.data.begin(), m.data.end()).find(line) != std::string::npos)
        return true;
    return false;
  }, 30000));
  ASSERT_TRUE(bob.wait_for([&] {
    pump_pending();
    const auto& lines = viewer->chat_bar().lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }, 30000));
  EXPECT_TRUE(save_window_png(g_main_window, setuptest::screenshot("host_viewer_chat.png")));
}

TEST_F(LobbyTest, APlayerWhoLeavesWhileTheStartIsPendingCancelsIt) {
  host_network_game("");
  LobbyPeer bob;
  ASSERT_TRUE(bob.connect(port));
  ASSERT_TRUE(bob.log_in("Bob", "bpw", "whatever"));  // no game password: any is taken
  ASSERT_TRUE(bob.wait_for([&] { return list_view_count(item(1462)) == 1; }));
  assign("Bob", "Position # 2");
  click(1212);
  ASSERT_TRUE(bob.wait_for([&] { return bob.has_status(3); }, 60000)) << reported();
  ASSERT_NE(controller.m_engine, nullptr);
  bob.send(NET_STATUS, encode_u32_packet(1));
  ASSERT_TRUE(bob.wait_for([&] { return logged("CONTROL: Cancelled Game"); }));
  EXPECT_TRUE(logged("CONTROL: Bob has left."));
  EXPECT_EQ(controller.m_engine, nullptr);
  EXPECT_EQ(window_text(item(1212)), "Begin Game");
  EXPECT_EQ(list_view_count(item(1462)), 0);
  // The seats are back on the screen, the network seat open again.
  GameSetupClient* setup = GameSetupClient::instance();
  ASSERT_EQ(setup->seats().size(), 3u);
  EXPECT_EQ(setup->seats()[1]->m_name.get(), nullptr);
}

TEST_F(LobbyTest, HostilePeersNeverKeepAnHonestPlayerOut) {
  host_network_game("gpw", 8);
  GameSetupClient* setup = GameSetupClient::instance();

  // A silent connection holds its place only for the login time.
  LobbyPeer silent;
  ASSERT_TRUE(silent.connect(port));
  // Oversized lengths: a fragment that claims more than a fragment may hold.
  transport_test::RawPeer raw(create_socket(AF_INET, SOCK_STREAM, 0));
  ASSERT_EQ(socket_connect(raw.socket(), "127.0.0.1", port, 5000), 0);
  std::vector<uint8_t> huge = transport_test::fragment_bytes(1, NET_LOGIN, std::vector<uint8_t>(16, 0));
  huge[28] = 0x7F;  // the length field
  ASSERT_TRUE(raw.write(huge));
  // A login far longer than any login.
  LobbyPeer liar;
  ASSERT_TRUE(liar.connect(port));
  ASSERT_TRUE(liar.send(NET_LOGIN, std::vector<uint8_t>(70000, 0xFF)));
  // A file request for a name that climbs out of the folder, before any login.
  LobbyPeer climber;
  ASSERT_TRUE(climber.connect(port));
  ASSERT_TRUE(climber.send(NET_UNIT_PICTURE_REQUEST, {0, 0, 0, 5, '.', '.', '/', 'x', 0}));
  ASSERT_TRUE(climber.wait_for([&] { return climber.has_status(2); }));
  EXPECT_EQ(climber.count(NET_UNIT_PICTURE_FILE), 0u);
  EXPECT_TRUE(logged("CONTROL: A Player Failed To Login (Invalid Message)"));

  // The honest player gets in meanwhile.
  LobbyPeer bob;
  ASSERT_TRUE(bob.connect(port));
  ASSERT_TRUE(bob.log_in("Bob", "bpw", "gpw"));
  ASSERT_TRUE(bob.wait_for([&] { return bob.has_text("CONTROL: Bob has joined the group."); }));
  // Logging in again changes nothing.
  ASSERT_TRUE(bob.log_in("Bob", "other", "gpw"));
  // A joined player asking for "../x" is answered as for a missing file.
  ASSERT_TRUE(bob.send(NET_UNIT_PICTURE_REQUEST, {0, 0, 0, 5, '.', '.', '/', 'x', 0}));
  ASSERT_TRUE(bob.wait_for([&] { return bob.count(NET_UNIT_PICTURE_FILE) == 1; }));
  const auto* answer = bob.last(NET_UNIT_PICTURE_FILE);
  ASSERT_GE(answer->data.size(), 8u);
  EXPECT_EQ(transport_test::read_be32(answer->data.data() + 4), 0u);
  EXPECT_EQ(setup->player_names(), std::vector<std::string>{"Bob"});

  // The silent one is refused when its time is up; Bob stays.
  ASSERT_TRUE(bob.wait_for(
      [&] {
        silent.poll();
        liar.poll();
        return silent.has_status(2);
      },
      10000));
  EXPECT_TRUE(logged("CONTROL: A Player Failed To Login (timed out)"));
  EXPECT_TRUE(liar.has_status(2) || liar.closed());
  EXPECT_FALSE(bob.closed());
  EXPECT_EQ(setup->logged_in_count(), 1u);
  EXPECT_EQ(list_view_count(item(1462)), 1);
  assign("Bob", "Position # 2");
  EXPECT_STREQ(setup->seats()[1]->m_name.get(), "Bob");
  EXPECT_STREQ(setup->seats()[1]->m_password.get(), "bpw");
}

}  // namespace

namespace {

using setuptest::SetupScreen;

TEST_F(SetupScreen, NewPlayerDefaultsRefuseAZeroHandicapAndSaveTheRest) {
  ASSERT_NE(open_setup(), nullptr);
  const int neutral = get_int_property(PROP_DEF_NHCAP);
  boxes.clear();
  bool stayed = false;
  driver.on_dialog(IDD_NEW_PLAYER_DEFAULTS, [&](Hwnd d) {
    EXPECT_EQ(window_text(d), "Defaults for Adding New Players");
    EXPECT_EQ(dialog_item_text(d, 1209), std::to_string(neutral));
    EXPECT_TRUE(dialogchecks::layout_faults(d).empty()) << dialogchecks::layout_faults(d).front();
    EXPECT_TRUE(dialogchecks::clipped_texts(d).empty()) << dialogchecks::clipped_texts(d).front();
    EXPECT_TRUE(save_window_png(d, setuptest::screenshot("dialog_2308.png")));
    type_over(dialog_item(d, 1209), "0");
    simulate_click(dialog_item(d, IDOK));
    pump_pending();
    stayed = is_visible(d);
    // Digits only; then a right set is saved.
    type_over(dialog_item(d, 1209), "40");
    type_over(dialog_item(d, 1199), "12");
    simulate_click(dialog_item(d, IDOK));
  });
  menu(2669);
  EXPECT_FALSE(driver.pending());
  EXPECT_TRUE(stayed);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Please Correct: Handicaps must be greater than 0");
  EXPECT_EQ(get_int_property(PROP_DEF_NHCAP), 40);
  EXPECT_EQ(get_int_property(PROP_DEF_BP), 12);
  // Written to the settings file.
  const std::string settings = testsupport::read_file(install.data() + "/Properties.ini");
  EXPECT_NE(settings.find("=40"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(SetupScreen, TheSaveFileDialogAnotherThreadAsksForIsShownOnTheWindowThread) {
  ASSERT_NE(open_setup(), nullptr);
  bool hook_on_ui = false;
  std::string title;
  plat::set_file_dialog_hook([&](const plat::FileDialogRequest& request) -> std::optional<std::string> {
    hook_on_ui = on_ui_thread();
    title = request.title;
    return install.data() + "/Games/qsg/last.qsg";
  });
  std::atomic<bool> done{false};
  bool chosen = false;
  OwnedString folder, name;
  std::thread asker([&] {
    chosen = choose_save_file_on_ui_thread("Please Enter Saved Game Name", "Quorvale Saved Game(*.qsg)", "qsg",
                                          install.data().c_str(), folder, name);
    done = true;
  });
  const bool answered = shelltest::pump_until([&] { return done.load(); }, 10000);
  asker.join();
  ASSERT_TRUE(answered);
  EXPECT_TRUE(chosen);
  EXPECT_TRUE(hook_on_ui);
  EXPECT_EQ(title, "Please Enter Saved Game Name");
  EXPECT_STREQ(name.get(), "last.qsg");
  ASSERT_NE(folder.get(), nullptr);
  EXPECT_NE(std::string(folder.get()).find("qsg"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(LobbyTest, KickingAnAssignedPlayerFreesItsSeatAndOffersItAgain) {
  host_network_game("");
  LobbyPeer bob;
  ASSERT_TRUE(bob.connect(port));
  ASSERT_TRUE(bob.log_in("Bob", "bpw"));
  ASSERT_TRUE(bob.wait_for([&] { return list_view_count(item(1462)) == 1; }));
  assign("Bob", "Position # 2");
  GameSetupClient* setup = GameSetupClient::instance();
  ASSERT_STREQ(setup->seats()[1]->m_name.get(), "Bob");
  EXPECT_EQ(combo_count(item(1458)), 1);
  list_view_set_selected(item(1462), 0, true);
  click(1464);
  ASSERT_TRUE(bob.wait_for([&] { return bob.has_status(1); }));
  EXPECT_TRUE(logged("CONTROL: Bob has been kicked."));
  EXPECT_EQ(list_view_count(item(1462)), 0);
  EXPECT_EQ(setup->seats()[1]->m_name.get(), nullptr);
  EXPECT_EQ(setup->seats()[1]->m_password.get(), nullptr);
  EXPECT_EQ(combo_count(item(1458)), 2);
  EXPECT_EQ(combo_text(item(1458), 1), "Position # 2");
  EXPECT_EQ(controller.accept_count(), 0);
}

}  // namespace

namespace {

TEST_F(LobbyTest, CancellingAStartKeepsThePlayersInTheirPlaces) {
  host_network_game("", 1);
  LobbyPeer bob;
  ASSERT_TRUE(bob.connect(port));
  ASSERT_TRUE(bob.log_in("Bob", "bpw"));
  ASSERT_TRUE(bob.wait_for([&] { return list_view_count(item(1462)) == 1; }));
  assign("Bob", "Position # 2");
  EXPECT_EQ(controller.accept_count(), 1);
  click(1212);
  ASSERT_TRUE(bob.wait_for([&] { return bob.has_status(3); }, 60000)) << reported();
  ASSERT_EQ(window_text(item(1212)), "Cancel Game");
  click(1212);
  ASSERT_TRUE(bob.wait_for([&] { return logged("CONTROL: Cancelled Game"); }));
  EXPECT_TRUE(bob.wait_for([&] { return bob.has_text("CONTROL: Cancelled Game"); }));
  EXPECT_EQ(window_text(item(1212)), "Begin Game");
  // Bob is still in the lobby and still holds the one place there is.
  EXPECT_EQ(list_view_count(item(1462)), 1);
  EXPECT_EQ(controller.accept_count(), 1);
  bob.send(NET_CHAT, encode_string_packet("Bob: still here"));
  EXPECT_TRUE(bob.wait_for([&] { return logged("Bob: still here"); }));
  // No second player is let in beyond the places allowed.
  click(1454);
  EXPECT_EQ(button_state(dlg(), 1454), 0);
  LobbyPeer extra;
  EXPECT_FALSE(extra.connect(port));
  // When he leaves his place is free again, once.
  bob.send(NET_STATUS, encode_u32_packet(1));
  ASSERT_TRUE(bob.wait_for([&] { return logged("CONTROL: Bob has left."); }));
  EXPECT_EQ(controller.accept_count(), 0);
}

TEST_F(LobbyTest, TheAdvertiseTabAdvertisesAtTheChosenServiceAndOpensItsPage) {
  listing_test::ServiceHosts hosts;
  listing_test::FakeService service;
  hosts.add(service.port());
  set_screen_services(&window_services);  // the lobby's messages reach the screen
  std::vector<std::string> opened;
  plat::ShellOpenHook old_open = set_shell_open_hook([&](const std::string& target) {
    opened.push_back(target);
    return true;
  });
  host_network_game("gpw");
  click_tab("Advertise");
  Hwnd list = item(2487);
  ASSERT_EQ(list_box_count(list), 1);
  EXPECT_EQ(list_box_cur_sel(list), 0);
  EXPECT_EQ(combo_text(item(2935), combo_cur_sel(item(2935))), "127.0.0.1");

  // Without a chosen service nothing is sent and the button comes back.
  list_box_set_cur_sel(list, -1);
  boxes.clear();
  click(2489);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Advertising Error: You must first choose a host service");
  EXPECT_EQ(button_state(dlg(), 2489), 0);
  EXPECT_TRUE(is_enabled(list));
  EXPECT_EQ(service.requests().size(), 0u);

  // Chosen: the game is advertised as accepting, with one network seat to fill.
  simulate_click(list, {20, 6});
  pump_pending();
  ASSERT_EQ(list_box_cur_sel(list), 0);
  click(2489);
  ASSERT_TRUE(service.wait_for_requests(1));
  const std::string first = service.requests()[0];
  EXPECT_EQ(first.rfind("POST /adv0 HTTP/1.1\n", 0), 0u) << first;
  for (const char* field : {"&qrvl_s_stat=1&", "&qrvl_p_avail=1&", "&qrvl_p_in=0&", "&qrvl_need_pass=1&", "&qrvl_new_game=1"})
    EXPECT_NE(first.find(field), std::string::npos) << field << " in " << first;
  EXPECT_EQ(window_text(item(2489)), "Stop Advertising");
  EXPECT_FALSE(is_enabled(list));
  EXPECT_FALSE(is_enabled(item(1459)));
  shoot("setup_host_advertise.png");

  // A player who joins is advertised again.
  LobbyPeer bob;
  ASSERT_TRUE(bob.connect(port));
  ASSERT_TRUE(bob.log_in("Bob", "bpw", "gpw"));
  ASSERT_TRUE(bob.wait_for([&] { return service.count_containing("&qrvl_p_in=1&") >= 1; })) << reported();

  // Page opens the service's page in the browser.
  click(2459);
  EXPECT_EQ(opened, std::vector<std::string>{"page"});

  // Released: the advertisement is withdrawn.
  click(2489);
  ASSERT_TRUE(bob.wait_for([&] { return service.count_containing("&qrvl_s_stat=0&") >= 1; }));
  EXPECT_EQ(window_text(item(2489)), "Start Advertising");
  EXPECT_TRUE(is_enabled(list));
  set_shell_open_hook(old_open);
}

}  // namespace

namespace {

// The local port of a peer's socket against the far port of the host's end.
bool same_connection(Socket host_side, Socket peer_side) {
  sockaddr_in far{}, near{};
  socklen_t a = sizeof far, b = sizeof near;
  if (getpeername(host_side, reinterpret_cast<sockaddr*>(&far), &a) != 0) return false;
  if (getsockname(peer_side, reinterpret_cast<sockaddr*>(&near), &b) != 0) return false;
  return far.sin_port == near.sin_port;
}

void select_only(Hwnd list, int row) {
  for (int i = 0; i < list_view_count(list); ++i) list_view_set_selected(list, i, i == row);
}

TEST_F(LobbyTest, JoinedPlayersFollowTheirSeatsWhenSeatsAreDeletedMovedOrChangedAndPlayThemAfterTheStart) {
  host_network_game("");
  add_seat([](Hwnd d) { choose(dialog_item(d, 1118), "Human via Network"); });
  GameSetupClient* setup = GameSetupClient::instance();
  ASSERT_EQ(setup->seats().size(), 4u);  // Ann, network, computer, network
  LobbyPeer bob, cy;
  ASSERT_TRUE(bob.connect(port));
  ASSERT_TRUE(bob.log_in("Bob", "bpw"));
  ASSERT_TRUE(cy.connect(port));
  ASSERT_TRUE(cy.log_in("Cy", "cpw"));
  ASSERT_TRUE(bob.wait_for([&] { return list_view_count(item(1462)) == 2; }));
  assign("Bob", "Position # 2");
  assign("Cy", "Position # 4");
  auto position_of = [&](const std::string& name) {
    for (int i = 0; i < list_view_count(item(1462)); ++i)
      if (list_view_item_text(item(1462), i, 0) == name) return list_view_item_text(item(1462), i, 1);
    return std::string("gone");
  };
  auto name_at = [&](int index) -> std::string {
    for (const auto& s : setup->seats())
      if (s->m_seat_index == index) return s->m_name.get() ? s->m_name.get() : "";
    return "no seat";
  };
  ASSERT_EQ(position_of("Cy"), "# 4");

  // Deleting the computer's seat moves Cy's down with it.
  click_tab("Network Players");
  select_only(item(1171), 2);
  click(1175);
  ASSERT_EQ(setup->seats().size(), 3u);
  click_tab("Connections");
  EXPECT_EQ(position_of("Bob"), "# 2");
  EXPECT_EQ(position_of("Cy"), "# 3");
  EXPECT_EQ(name_at(2), "Cy");

  // Moving Bob's seat to the end takes Bob along; Cy's seat closes the gap.
  click_tab("Network Players");
  edit_seat(1, [](Hwnd d) { choose(dialog_item(d, 1117), "Last"); });
  EXPECT_EQ(name_at(1), "Cy");
  EXPECT_EQ(name_at(2), "Bob");
  click_tab("Connections");
  EXPECT_EQ(position_of("Bob"), "# 3");
  EXPECT_EQ(position_of("Cy"), "# 2");

  // A third player on a fourth seat: the seat turned into a computer player, and
  // then deleted, lets her go and leaves the others where they are.
  LobbyPeer dee;
  ASSERT_TRUE(dee.connect(port));
  ASSERT_TRUE(dee.log_in("Dee", "dpw"));
  ASSERT_TRUE(dee.wait_for([&] { return list_view_count(item(1462)) == 3; }));
  click_tab("Network Players");
  add_seat([](Hwnd d) { choose(dialog_item(d, 1118), "Human via Network"); });
  click_tab("Connections");
  assign("Dee", "Position # 4");
  ASSERT_EQ(name_at(3), "Dee");
  click_tab("Network Players");
  edit_seat(3, [](Hwnd d) { choose(dialog_item(d, 1118), "Brannock"); });
  EXPECT_EQ(position_of("Dee"), "Not Assigned");
  EXPECT_EQ(name_at(3), "");
  // Back to a network seat, Dee again, and the seat deleted.
  edit_seat(3, [](Hwnd d) { choose(dialog_item(d, 1118), "Human via Network"); });
  click_tab("Connections");
  assign("Dee", "Position # 4");
  ASSERT_EQ(position_of("Dee"), "# 4");
  click_tab("Network Players");
  select_only(item(1171), 3);
  click(1175);
  EXPECT_EQ(position_of("Dee"), "Not Assigned");
  EXPECT_EQ(position_of("Bob"), "# 3");
  EXPECT_EQ(position_of("Cy"), "# 2");
  // Assign never takes the name of another player's seat.
  click_tab("Connections");
  EXPECT_EQ(combo_count(item(1458)), 1);
  for (int i = 0; i < list_view_count(item(1462)); ++i)
    list_view_set_selected(item(1462), i, list_view_item_text(item(1462), i, 0) == "Dee");
  click(1464);
  ASSERT_TRUE(dee.wait_for([&] { return dee.has_status(1); }));
  EXPECT_EQ(name_at(1), "Cy");
  EXPECT_EQ(name_at(2), "Bob");
  shoot("setup_host_seats_followed.png");

  // The start hands each player the seat the screen shows.
  answer_records(bob);
  answer_records(cy);
  set_focus(item(1212));
  click(1212);
  ASSERT_TRUE(bob.wait_for([&] {
    cy.poll();
    return GamePlayClient::instance() != nullptr;
  }, 60000)) << reported();
  auto& players = controller.m_config.m_players;
  ASSERT_EQ(players.size(), 3u);
  EXPECT_STREQ(players[1]->m_name.get(), "Cy");
  EXPECT_STREQ(players[2]->m_name.get(), "Bob");
  auto* second = dynamic_cast<RemotePlayer*>(controller.m_players[1].get());
  auto* third = dynamic_cast<RemotePlayer*>(controller.m_players[2].get());
  ASSERT_NE(second, nullptr);
  ASSERT_NE(third, nullptr);
  EXPECT_TRUE(same_connection(second->socket(), cy.socket()));
  EXPECT_TRUE(same_connection(third->socket(), bob.socket()));
  EXPECT_TRUE(bob.wait_for([&] {
    cy.poll();
    return bob.count(NET_GAME_EVENT) > 0 && cy.count(NET_GAME_EVENT) > 0;
  }, 30000));
  EXPECT_FALSE(bob.closed());
  EXPECT_FALSE(cy.closed());
}

}  // namespace

namespace {

TEST_F(LobbyTest, LeavingAnAdvertisedLobbyWithdrawsTheGameBeforeTheScreenGoes) {
  listing_test::ServiceHosts hosts;
  // A slow service: every answer takes a while to come.
  listing_test::FakeService::Behaviour slow;
  slow.pieces = {"HTTP/1.1 200 OK\n", "\n"};
  slow.pause_ms = 150;
  listing_test::FakeService service(slow);
  hosts.add(service.port());
  host_network_game("");
  click_tab("Advertise");
  simulate_click(item(2487), {20, 6});
  pump_pending();
  click(2489);
  ASSERT_TRUE(service.wait_for_requests(1));
  ASSERT_EQ(window_text(item(2489)), "Stop Advertising");
  // Back to the main menu and on to a new set-up screen: the old one is deleted.
  menu(107);
  ASSERT_NE(open_setup(), nullptr);
  // The withdrawal reached the service before the screen went, and no request is left.
  EXPECT_EQ(service.count_containing("&qrvl_s_stat=0&"), 1u);
  EXPECT_TRUE(wait_for_advertise_requests(0));
}

}  // namespace
