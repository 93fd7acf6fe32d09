// Event packets as a hostile host sends them, one after another, through the
// play client's event dispatcher, on a map of known size that wraps both ways
// and is shown in the main window (headless). After the packets the map is
// drawn whole and the view scrolled, so that a square off the map which the
// client kept would make the drawing read past the terrain grid. Snapshots are
// passed over: they would replace the map of known size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Source/game_event.h"
#include "Source/player_entry.h"
#include "packets/event_packets.h"
#include "platform/core/message_box.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "playclient/end_of_game.h"
#include "playclient/game_play_client.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/terrain_db.h"
#include "settings/terrain_db_file.h"
#include "settings/texts.h"
#include "settings/unit_db.h"
#include "settings/unit_db_file.h"
#include "settings/util.h"
#include "shell/app_messages.h"
#include "shell/client_base.h"
#include "shell/program.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr int32_t kWidth = 14;
constexpr int32_t kHeight = 9;
constexpr std::size_t kMaxPackets = 64;

// Answers every question at once, as a player who always cancels would.
class QuietPanels : public InfoPanels {
 public:
  void show_end_box(GamePlayClient&, int, int) override {}
  void record_result(GamePlayClient&, int, const EndGameStats&) override {}
  bool ask_start_turn(GamePlayClient&, const TurnReports&, bool&) override { return true; }
  bool ask_end_turn(GamePlayClient&) override { return false; }
  int ask_crash_check(GamePlayClient&, const std::vector<std::string>&) override { return 0; }
  bool choose_save_file(GamePlayClient&, const char*, const char*, std::string&, std::string&) override {
    return false;
  }
};

int refuse_commands(Command*) { return 20; }

TerrDB* g_terrain = nullptr;
UnitDB* g_units = nullptr;

std::string temp_folder(const char* name) {
  std::string pattern = std::string("/tmp/quorvale-fuzz-") + name + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const char* made = mkdtemp(buffer.data());
  return made ? made : "/tmp";
}

uint16_t land_terrain() {
  for (const TerrainCategory* c : g_terrain->categories)
    if (c && c->id != CAT_BLANK && c->icon_count > 0) return static_cast<uint16_t>(c->icon_base);
  return 0;
}

std::unique_ptr<RRGamePlayClient> make_client() {
  auto c = std::make_unique<RRGamePlayClient>(0);
  c->set_panels(std::make_unique<QuietPanels>());
  c->set_unit_db(*g_units);
  c->set_terrain_db(*g_terrain);
  for (int i = 0; i < 3; ++i) {
    PlayerEntry p;
    p.m_seat_index = i;
    p.m_seat_type = i == 0 ? SEAT_LOCAL_HUMAN : SEAT_AI;
    p.m_name = ("Seat " + std::to_string(i + 1)).c_str();
    p.m_primary_color = SeatColor{static_cast<uint8_t>(60 * i + 40), 90, 200};
    p.m_secondary_color = SeatColor{240, 240, 240};
    c->m_players.push_back(p);
  }
  c->m_width = kWidth;
  c->m_height = kHeight;
  c->m_wrap_x = true;
  c->m_wrap_y = true;
  c->m_terrain.assign(kWidth, std::vector<uint16_t>(kHeight, land_terrain()));
  c->m_square_flags.assign(static_cast<std::size_t>(kWidth * kHeight), 0);
  c->allocate_overlay();
  c->m_turn = 3;
  c->m_active_player = 0;
  g_current_screen = c.get();
  c->activate();
  c->on_screen_switched();
  c->on_resize();
  return c;
}

void drain_messages() {
  plat::Msg m;
  while (plat::peek_message(m)) free_app_payload(m.message, m.lparam);
}

}  // namespace

// The system's font configuration keeps blocks it never frees once text is
// first laid out; they are not the program's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QUORVALE_INSTALL_DIR", QUORVALE_SOURCE_DIR, 1);
  for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
    setenv(v, temp_folder(v).c_str(), 1);
  reset_property_store();
  FUZZ_CHECK(load_properties() == PROPERTIES_LOADED);
  load_texts();
  // Nothing pauses or prompts: every pause would only wait for a timer.
  for (PropertyId id : {PROP_ETURN_ALWAYS, PROP_STURN_ALWAYS, PROP_STURN_RECON, PROP_STURN_COMBAT, PROP_STOP_PROD,
                        PROP_PAUSE_PROCESS, PROP_PAUSE_ENEMY_SIGHTINGS})
    set_bool_property(id, false);
  const std::string data = std::string(QUORVALE_SOURCE_DIR) + "/Data/DB/";
  g_terrain = new TerrDB;
  FUZZ_CHECK(load_terr_db((data + "Terr/Veldmark/TerrDB.ini").c_str(), *g_terrain) == TerrDbLoad::complete);
  g_units = new UnitDB;
  FUZZ_CHECK(load_unit_db((data + "Unit/Veldmark/UnitDB.ini").c_str(), *g_units) == UnitDbLoad::complete);
  g_units->prepare_for_game();
  set_current_unit_db(g_units);
  plat::set_message_box_hook([](void*, const std::string&, const std::string&, unsigned) { return plat::IDOK; });
  register_main_window_class();
  note_ui_thread();
  g_main_window = plat::create_window("QRVL", "Quorvale", plat::WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr);
  FUZZ_CHECK(g_main_window != nullptr);
  plat::show_window(g_main_window, plat::SW_SHOW);
  GamePlayClient::set_command_sink(&refuse_commands);
  plat::pump_pending();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::unique_ptr<RRGamePlayClient> client = make_client();
  std::size_t at = 0;
  for (std::size_t n = 0; n < kMaxPackets && at < size; ++n) {
    std::size_t consumed = 0;
    std::unique_ptr<GameEvent> event = decode_event_packet(data + at, size - at, consumed);
    if (!event || consumed == 0 || consumed > size - at) break;
    at += consumed;
    if (event->m_event_type == EVENT_SNAPSHOT) continue;
    client->dispatch_event(std::move(event));
    plat::pump_pending();
    if (client->handed_over()) break;
  }
  client->rebuild_map();
  // Every way the view moves: the cursor square, each corner, a wheel step.
  client->center_on_cursor();
  client->scroll_to(kWidth - 1, kHeight - 1);
  client->wheel_scroll(-1);
  client->repaint_map();
  // As a screen switch ends it: its timers and windows go with it.
  client->deactivate();
  g_current_screen = nullptr;
  client.reset();
  drain_messages();
  return 0;
}
