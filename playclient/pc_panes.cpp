// The play client's panes of the status bar: the turn pane in the active
// player's colour, and the weather picture of the cursor square.
#include <cstdio>
#include <string>

#include "Source/weather_record.h"
#include "playclient/game_play_client.h"
#include "platform/gui/gdi.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/gdi_helpers.h"

using namespace plat;

namespace {

// Paints the turn number and the cursor square's weather in the status bar and supplies the tips
// of both panes. cursor_weather_kind gives the index that picture and name are chosen by. The tips
// are global hooks that ask for the current client at each call, so they cope with there being
// none.
constexpr PropertyId kWeatherPictures[6] = {PROP_WEATHER_SUN_BMP, PROP_WEATHER_FOG_BMP, PROP_WEATHER_CLOUDS_BMP,
                                            PROP_WEATHER_RAIN_BMP, PROP_WEATHER_STORM_BMP,
                                            PROP_WEATHER_FLARES_BMP};
// One weather kind indexes this table, the picture properties and m_weather_pictures, so all three
// must keep the same order and length.
constexpr const char* kWeatherNames[6] = {"Clear", "Foggy", "Cloudy", "Rain", "Storms", "Flares"};

}  // namespace

int GamePlayClient::cursor_weather_kind() const {
  // Global weather is stored under the NOLOC key and then holds for every square; a square without
  // a record counts as clear.
  auto it = m_weather.find(m_global_weather ? NOLOC : m_cursor.key());
  if (it == m_weather.end()) return WEATHER_CLEAR;
  return it->second.m_current;
}

const char* GamePlayClient::weather_name() const {
  const int kind = cursor_weather_kind();
  return kind >= 0 && kind < 6 ? kWeatherNames[kind] : "Clear";
}

void GamePlayClient::install_pane_tips() {
  g_turn_pane_tip = [] {
    // The string is static because the hook returns a pointer into it, which stays valid until the
    // next call.
    static std::string text;  // window thread only
    GamePlayClient* client = instance();
    text = client ? client->status_turn_text() : std::string();
    return text.c_str();
  };
  g_picture_pane_tip = [] {
    GamePlayClient* client = instance();
    return client ? client->weather_name() : "";
  };
}

void GamePlayClient::remove_pane_tips() {
  g_turn_pane_tip = nullptr;
  g_picture_pane_tip = nullptr;
}

void GamePlayClient::draw_turn_pane(const DrawItemStruct* item) {
  const SeatColor c = secondary_colour(m_active_player);
  char text[40];
  if (m_turn_clock != 0)
    std::snprintf(text, sizeof text, "%d (%d)", static_cast<int>(m_turn), static_cast<int>(m_turn_clock));
  else
    std::snprintf(text, sizeof text, "%d", static_cast<int>(m_turn));
  paint_turn_pane(item, rgb(c.red, c.green, c.blue), text);
}

void GamePlayClient::draw_picture_pane(const DrawItemStruct* item) {
  if (!item || !item->hdc) return;
  const int kind = cursor_weather_kind();
  if (kind < 0 || kind >= 6) return;
  Hgdi& picture = m_weather_pictures[kind];
  // Each picture is loaded when first drawn and then kept at that size. free_weather_pictures
  // clears the handles, so the next draw loads it again with the current m_base_square_size.
  if (!picture) picture = load_bitmap_square(get_string_property(kWeatherPictures[kind]), m_base_square_size);
  paint_stretched_image(picture, item->hwnd_item, item->hdc);
}

void GamePlayClient::free_weather_pictures() {
  for (Hgdi& picture : m_weather_pictures) delete_object_and_clear(picture);
}

void GamePlayClient::repaint_turn_pane() {
  if (m_status_bar) invalidate(dialog_item(m_status_bar, IDC_TURN_PANE));
}

void GamePlayClient::redraw_picture_pane() {
  if (m_status_bar) invalidate(dialog_item(m_status_bar, IDC_PICTURE_PANE));
}
