// The chat bar of a network game: incoming lines are listed, a typed line goes
// out as a message command when Enter is pressed, and the bar grows in steps.
#include <gtest/gtest.h>

#include <filesystem>

#include "Source/player_events.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "platform/gui/synthetic_input.h"
#include "tests/playclient/client_fixture.h"

namespace {

using namespace pctest;

// Creates the directory first, which does no harm when it already exists, and returns the full
// path for the picture.
std::string screenshot(const char* name) {
  std::filesystem::create_directories(QUORVALE_SCREENSHOT_DIR);
  return std::string(QUORVALE_SCREENSHOT_DIR) + "/" + name;
}

TEST_F(ClientFixture, TheChatBarListsLinesSendsTheTypedOneAndGrowsInSteps) {
  TestClient& c = make_client(0, 2);
  std::vector<int32_t> receivers;
  std::string sent_text;
  // The sink hands over each command as a reference, so receivers and text are copied out for the
  // checks that follow. Commands of other kinds are passed over.
  g_on_command = [&](Command& command) {
    if (auto* m = dynamic_cast<MessageCommand*>(&command)) {
      receivers = m->m_receivers;
      sent_text = m->m_text.get() ? m->m_text.get() : "";
    }
  };
  c.set_message_log_mode(1);
  c.on_screen_switched();
  ASSERT_NE(c.chat_window(), nullptr);
  plat::pump_pending();
  EXPECT_EQ(g_map_bands.bottom_band_height, g_map_bands.status_bar_height);

  // Of these two events only the message may add a line, hence the count of 1.
  c.dispatch_event(std::make_unique<PlayerInfoEvent>(0, PlayerEntry{}));
  c.dispatch_event(std::make_unique<MessageEvent>(0, "(Player 2): good luck"));
  plat::Hwnd list = plat::dialog_item(c.chat_window(), IDC_CHAT_LIST);
  ASSERT_EQ(plat::list_box_count(list), 1);
  EXPECT_EQ(plat::list_box_text(list, 0), "(Player 2): good luck");

  plat::Hwnd edit = plat::dialog_item(c.chat_window(), IDC_CHAT_EDIT);
  plat::simulate_click(edit);
  plat::simulate_typing(edit, "hello");
  plat::simulate_key(edit, plat::VK_RETURN);
  // Waits up to three seconds while pumping messages. The checks after it need what the hook
  // stored, so a timeout ends the test here.
  ASSERT_TRUE(pump_until([] { return count_sent(CMD_MESSAGE) == 1; }, 3000));
  EXPECT_EQ(sent_text, "hello");
  EXPECT_EQ(plat::dialog_item_text(c.chat_window(), IDC_CHAT_EDIT), "");
  for (int32_t r : receivers) EXPECT_NE(r, 0);  // never to the sender

  // Each step up the bar grows by 20 from 30 pixels, to 230 at most.
  for (int i = 0; i < 12; ++i) {
    // Builds the notification an up-down control gives its parent. It can live on the stack
    // because send_message returns only after it is handled.
    plat::NotifyUpDown step;
    step.hdr.from = plat::dialog_item(c.chat_window(), IDC_CHAT_UPDOWN);
    step.hdr.id = IDC_CHAT_UPDOWN;
    step.hdr.code = plat::UDN_DELTAPOS;
    step.delta = 1;
    plat::send_message(c.chat_window(), plat::WM_NOTIFY, IDC_CHAT_UPDOWN, reinterpret_cast<plat::LParam>(&step));
    if (i == 0) {
      EXPECT_EQ(g_map_bands.bottom_band_height, 50);
    }
  }
  // Ten steps reach the limit, 30 + 10 * 20 = 230; the last two of the twelve show that the bar
  // stays there.
  EXPECT_EQ(g_map_bands.bottom_band_height, 230);
  c.dispatch_event(std::make_unique<MessageEvent>(0, "(Player 2): see you"));
  plat::pump_pending();
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("play_client_chat_bar.png")));
  // Deactivating the client also takes its chat window away.
  c.deactivate();
  EXPECT_EQ(c.chat_window(), nullptr);
}

}  // namespace
