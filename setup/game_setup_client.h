// The game set-up screen: one modeless dialog (108) over the main window with
// its tabbed pages, the seat list and menu 105. It edits the controller's
// configuration in place; only the seats stay here until the game starts.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_config.h"
#include "platform/gui/types.h"
#include "settings/basic_id.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "setup/lobby_host.h"
#include "setup/setup_lists.h"
#include "shell/client_base.h"
#include "shell/dialog_pages.h"

class GameController;
class LayoutManager;
struct MapSummary;
struct ScenarioSummary;

inline constexpr int IDD_GAME_SETUP = 108;
inline constexpr int IDD_PLAYER_DATA = 120;
inline constexpr int IDD_NEW_PLAYER_DEFAULTS = 2308;

struct ChoiceRow {
  virtual ~ChoiceRow() = default;
  std::string text;
  std::string value;
  int index = -1;
  bool included = false;
};
struct UnitTypeRow : ChoiceRow {
  BasicId id;
};
struct TerrainRow : ChoiceRow {
  uint16_t id = 0;
};

class GameSetupClient : public ClientBase, public LobbyHost {
 public:
  explicit GameSetupClient(GameController* controller);
  ~GameSetupClient() override;

  int activate() override;
  int on_command(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_size(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_timer(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_app_message(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) override;

  // The lobby's view of the screen (setup_hosting.cpp).
  plat::Hwnd lobby_dialog() const override { return m_dialog; }
  void cancel_start() override;
  SeatList& seat_list() override { return m_seats; }
  void fill_advertising_state(AdvertisingState& state) override;
  void seat_rows_changed() override;
  std::string summary_text() override;
  void begin_network_play() override;
  // A network game was built: the players are told that it starts.
  void start_network_game();
  // Menu command 2669: the modal "Defaults for Adding New Players".
  void edit_new_player_defaults();
  // The lobby's dialog commands; false for any other control.
  bool on_lobby_command(int id, int code);

  bool load_configuration(const std::string& path);
  bool load_default_configuration();
  bool switch_mode(int mode);
  bool can_switch_mode(int mode);
  void set_mode(int mode);
  void show_tab(int index);
  int tab_position(int text_id) const;

  void commit_seats();
  void restore_seats();
  void remove_seat_row(int row);
  void remove_all_seat_rows();
  void remove_selected_seat();
  void add_player();
  void edit_selected_player();

  void use_random_map();
  void use_map_file(const std::string& path, const MapSummary& summary);
  void use_scenario(const std::string& path, const ScenarioSummary& summary);
  void fill_unit_rows(const std::vector<BasicId>& excluded);
  void show_unit_rows();
  void fill_terrain_rows();

  void fill_control(int id);
  void fill_pages();
  void store_check(int id);
  void store_number(int id);
  void build_rules_tree();
  void click_rule_row(int row);
  void refresh_summary();
  void keep_city_ratio();
  void update_map_width_state();
  void update_map_height_state();
  void show_world_builder_names();
  // The help of a hover-help group goes into its help box.
  void on_hover(int group_id);

  // The error list dialog, or the test hook when one is set.
  void report_errors(const char* title, const std::vector<ErrorCode>& codes);

  // The start (button 1212 and Enter).
  void begin_game();

  plat::Hwnd dialog() const { return m_dialog; }
  GameController* controller() const { return m_controller; }
  GameConfig& config() const;
  SeatList& seats() { return m_seats; }
  std::vector<std::unique_ptr<UnitTypeRow>>& unit_rows() { return m_unit_rows; }
  std::vector<std::unique_ptr<TerrainRow>>& terrain_rows() { return m_terrain_rows; }
  int current_tab() const { return m_current_tab; }
  int vc_page() const { return m_vc_page; }
  int map_page() const { return m_map_page; }
  const std::vector<int>& tab_texts() const { return m_tabs; }

  // The dialog procedure and the player data dialog's.
  static plat::LResult dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
  static plat::LResult player_data_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
  static GameSetupClient* instance();

 private:
  void init_dialog(plat::Hwnd d);
  bool on_dialog_command(int id, int code);
  void on_scroll(int id, int code, int pos);
  plat::LResult on_notify(plat::LParam lp);
  void map_source_command(int command);
  void load_config_command();
  void save_config_command();
  void change_database(bool terrain);
  void find_library(bool terrain);
  void set_tab_caption(int tab_text, int caption_text);
  void world_switch(int index);
  void refresh_seat_rows();
  void player_dialog(int seat_position);
  void show_page_controls(int text_id);
  void show_controls(const std::vector<int>& ids);
  void restore_databases();
  void restore_libraries(const OwnedString& wb, const OwnedString& up);

  GameController* m_controller;
  plat::Hwnd m_dialog = nullptr;
  SeatList m_seats;
  std::vector<std::unique_ptr<UnitTypeRow>> m_unit_rows;
  std::vector<std::unique_ptr<TerrainRow>> m_terrain_rows;
  int m_first_unit_row = 0;
  int m_visible_unit_rows = 0;
  int m_unit_choice = -1;
  UnitDB m_unit_db_backup;
  TerrDB m_terr_db_backup;
  int m_current_tab = 0;
  int m_vc_page = 86;
  int m_map_page = 98;
  std::unique_ptr<LayoutManager> m_layout;
  std::vector<int> m_shown_controls;
  std::vector<plat::Htreeitem> m_rule_items;
  plat::Himagelist m_rule_images = nullptr;
  plat::Hgdi m_rule_bitmap = nullptr;
  std::vector<int> m_tabs;  // text ids of the tabs shown, in order
  std::string m_chat_name;
  bool m_filling = false;
  int m_clicked_rule = -1;
  bool m_sort_up[12] = {};  // flipped before each sort of the column
  int m_sort_column = 0;
  static int compare_seats(plat::LParam a, plat::LParam b, plat::LParam self);  // the program writes controls: their notifications are not the host's
};

// The tabs, in order, and the controls each page shows.
const std::vector<int>& setup_tab_table();
std::vector<int> setup_page_controls(int tab_text, int style, int sub_page);
// Every page of the dialog as it can be shown, for the layout checks.
std::vector<DialogPage> setup_dialog_pages();
// The captions of dialog 108's controls, set when it opens.
void set_setup_captions(plat::Hwnd d);

// The seat list's order of two seats by a column: negative, 0 or positive.
int seat_order(const PlayerConfig& a, const PlayerConfig& b, int column);

// The rules table of the Rules Options tab.
struct RuleRow {
  int text_id;
  int kind;   // 1 group, 3 on/off, 4 choice
  int value;  // choice value
  int help;
};
const std::vector<RuleRow>& rules_table();
bool rule_value(const GameConfig& config, int text_id);
bool toggle_rule(GameConfig& config, int text_id);
int rule_choice(const GameConfig& config, int text_id);
void set_rule_choice(GameConfig& config, int text_id);

// The help of hover-help index 1 to 20; null for any other index.
const char* hover_help_text(int index);

// The page control table: control id and whether it is a number.
int page_control_index(int control_id);

// Dialog 2308, the defaults for new players.
namespace plat {
struct DialogTemplate;
}
const plat::DialogTemplate& new_player_defaults_template();
// Templates 108, 120 and 253; start-up registers them with the shell's.
void register_setup_dialog_templates();
// Installs the main menu's "Setup New Game" screen factory.
void install_game_setup_screen();

// Where error lists go instead of the error list dialog (tests); empty: the dialog.
using SetupErrorHook = std::function<void(const char* title, const std::vector<ErrorCode>& codes)>;
extern SetupErrorHook g_setup_error_hook;

// The last step of a successful local start: the started game goes to the play client.
void hand_game_to_play_client(GameSetupClient& screen);
