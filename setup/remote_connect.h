// The remote-connect screen: the joining side of a network game. The player
// finds a game (listing service or address), logs into the host, chats in the
// host's lobby and takes in the host's game summary, databases and their
// files, which are stored in new folders of the database directories; then the
// connection and the databases go to a new play client.
#pragma once
#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "control/listing_client.h"
#include "control/named_mutex.h"
#include "control/remote_connection.h"
#include "control/socket_manager.h"
#include "control/threads.h"
#include "packets/pregame_packets.h"
#include "platform/gui/types.h"
#include "shell/client_base.h"

class LayoutManager;
class RemoteInterfaceConduit;
class TerrDB;
class UnitDB;

inline constexpr int IDD_REMOTE_CONNECT = 150;
inline constexpr int kRemoteMenu = 151;
inline constexpr int kMinRemotePort = 2048;
inline constexpr int kMaxRemotePort = 65535;

// The listing view's columns (list view 2323).
struct ListingColumn {
  int text_id;
  int format;  // 0 left, 2 centre
  int width;
};
const std::vector<ListingColumn>& listing_columns();
// The cell text of an entry in a column.
std::string listing_cell_text(const ListingEntry& entry, int column);
// The order of two entries by a column before the column's sort direction:
// negative, 0 or positive.
int listing_order(const ListingEntry& a, const ListingEntry& b, int column);

class RemoteSetupClient : public ClientBase {
 public:
  RemoteSetupClient();
  ~RemoteSetupClient() override;

  int activate() override;
  int on_command(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_size(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_close(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_app_message(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) override;

  static RemoteSetupClient* instance();
  static plat::LResult dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
  plat::Hwnd dialog() const { return m_dialog; }

  // The connect button 1243.
  void on_connect_toggled();
  void connect();
  void disconnect(bool notify);
  void show_mode_controls();
  void send_chat_line();
  void send_login();
  void show_progress_text(const std::string& text);
  // The listings' popup menu, at a point of the screen (a right press in list 2323).
  void show_listings_popup(plat::Point at);

  // Messages of the connection.
  void on_connected(Socket socket);
  void on_connect_failed(Socket socket);
  void on_connection_lost();
  void handle_packet(Socket socket);
  // The receive function of the server connection (receive thread, lock held).
  void on_fragment(Socket socket, std::unique_ptr<Fragment> fragment);

  // The listings view.
  void add_listing(std::unique_ptr<ListingEntry> entry);
  void refresh_listing(const ListingEntry* entry);
  void set_listing_ping(int ping, int serial);
  void fill_listing_row(int row);
  void merge_listing(int host, const char* item);
  void sort_listings(int column);
  void start_scan();
  void connect_to_selected_listing();
  const std::vector<std::unique_ptr<ListingEntry>>& listings() const { return m_listings; }

  // The ping queue.
  void queue_ping(const ListingEntry& entry);
  void stop_ping_thread();

  bool in_lobby() const { return m_lobby; }
  const UnitDB* received_units() const { return m_units.get(); }
  const std::string& unit_folder() const { return m_unit_dir; }
  const std::string& terrain_folder() const { return m_terr_dir; }

 private:
  void init_dialog(plat::Hwnd d);
  void set_edits_locked(bool locked);
  void release_connect_button(const char* caption);
  void send_answer(char type);
  void send_file_request(char type, const std::string& folder, const char* name);
  bool database_folder(const char* header_folder, int folder_property, std::string& out);
  // A database header: its folder under the setting, or a refusal of a folder
  // name that is not plain (false).
  bool take_db_header(LobbyDecode result, const char* db_name, const char* folder, const char* label,
                      int folder_property, std::string& dir, char*& directory, char answer);
  void on_status_packet(int32_t value);
  void receive_unit_db_header(const Fragment& m);
  void receive_icon_set(const Fragment& m);
  void receive_unit_type(const Fragment& m);
  void receive_terrain_db_header(const Fragment& m);
  void receive_terrain_category(const Fragment& m);
  void receive_file(const Fragment& m, const char* label, const std::string& folder);
  void finish_database_receipt();
  // The host broke the rules of the exchange: the connection is closed.
  void refuse_host(const std::string& reason);
  void ping_loop(const std::atomic<bool>& stop);

  plat::Hwnd m_dialog = nullptr;
  std::unique_ptr<LayoutManager> m_layout;
  SocketManager m_sockets;
  std::unique_ptr<RemoteConnection> m_server;
  std::unique_ptr<UnitDB> m_units;
  std::unique_ptr<TerrDB> m_terrain;
  std::string m_unit_dir, m_terr_dir;
  PendingFileRequests m_pending_files;
  WorkerThread m_connect_thread;
  std::atomic<int> m_connect_generation{0};
  bool m_lobby = false;
  bool m_game_data = false;
  bool m_disconnecting = false;
  int m_spinner = 0;

  std::unique_ptr<ListingScanner> m_scanner;
  std::vector<std::unique_ptr<ListingEntry>> m_listings;
  plat::Hmenu m_popup = nullptr;

  struct PingRequest {
    int serial;
    std::string host;
  };
  NamedMutex m_ping_lock;  // "PLIST_%d"
  std::deque<PingRequest> m_pings;
  WorkerThread m_ping_thread;
  bool m_pings_stopped = false;
};

// The remote connect screen for the main menu's command (2843; 106 of the
// remote-only main menu) and its template.
ClientBase* make_remote_connect_screen();
void register_remote_connect_template();
void install_remote_connect_screen();
