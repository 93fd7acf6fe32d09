// The client of the game listing service, an outside HTTP service on which hosts
// announce their network games and from which remote players read the list.
// Host side: advertise a game at one chosen service host, repeat it, withdraw it.
// Client side: scan the selected service hosts and ask one to refresh a game; the
// answers reach the main window as private messages 1626, 1624 and 1625.
// Every request runs on a thread of its own, one per service host; the hosts,
// ports and paths come from the "INET" settings (service_host_lists()).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Source/owned_string.h"
#include "control/named_mutex.h"
#include "control/sockets.h"
#include "control/threads.h"

// Messages posted to the main window; wparam is the service host index and the
// text payload carries the item or the error text.
inline constexpr int32_t LISTING_DONE_MSG = 1624;   // an answer was read completely
inline constexpr int32_t LISTING_ERROR_MSG = 1625;  // an error text, or nothing usable
inline constexpr int32_t LISTING_GAME_MSG = 1626;   // one "<GAME>" item

// The network version the advertisement carries: the value the host's login
// check compares.
inline constexpr int32_t kListingNetworkVersion = 105;

// Requests and their bodies stay within buffers of this size, NUL included.
inline constexpr std::size_t kListingBufferSize = 10240;
// Each encoded text value (title, description) is cut to this many bytes, never
// inside an escape, so that the whole request fits the buffer.
inline constexpr std::size_t kMaxEncodedValue = 3000;
// Host names and paths from the settings are used up to this many bytes.
inline constexpr std::size_t kMaxHostText = 999;
// A scan's or refresh's answer is read up to this many bytes; the rest is dropped.
inline constexpr std::size_t kMaxListingAnswer = 1u << 20;
// Time-outs of one request, so that a silent service never holds a thread.
inline constexpr uint32_t kListingConnectTimeoutMs = 10000;
inline constexpr uint32_t kListingIoTimeoutMs = 10000;

// Texts the screens show for the results below.
inline constexpr const char* kChooseHostText = "You must first choose a host service";
inline constexpr const char* kNoScanHostsText = "No service hosts selected for scanning";
inline constexpr const char* kStartingScanText = "Starting Scan...";
inline constexpr const char* kStartingRefreshText = "Starting Refresh...";
inline constexpr const char* kNoListingDataText = "Unable to retrieve data";

// ---- request texts

// Space becomes "+", "%" "%25", "+" "%2B"; every other byte ("&" and "=" too)
// is copied as it is, which is what the service decodes.
std::string encode_form_value(const char* text);
// The same, cut to at most limit bytes without splitting an escape.
std::string encode_form_value(const char* text, std::size_t limit);

struct AdvertiseFields {
  int32_t status = 0;  // 0 withdrawn, 1 accepting players, 2 not accepting
  int32_t players_needed = 0;
  int32_t players_in = 0;
  int32_t players_assigned = 0;
  const char* title = nullptr;
  const char* description = nullptr;
  bool password_required = false;
  int32_t new_game = 0;  // 1 new, 2 in progress, other restart
};

// The form body of an advertisement with the server id and advertised port given.
std::string build_advertise_body(const AdvertiseFields& fields, int32_t server_id, int32_t port);
// The POST of a form body to a path of a host (advertise and refresh requests);
// ends_with_blank_line adds the two line ends after the body that the
// advertisement carries.
std::string build_form_post(const char* path, const char* host, const std::string& body, bool ends_with_blank_line);
// The complete requests for service host index host (empty for an unknown host).
std::string build_advertise_request(int32_t host, const std::string& body);
std::string build_scan_request(int32_t host);
std::string build_refresh_request(int32_t host, const char* ip, int32_t port);

// ---- host side: advertising

// Identifies this host to the service; -1 until the first advertisement.
int32_t server_id();
// Draws the server id when it has none yet.
void ensure_server_id();

// What the set-up screen hands over for an advertisement.
struct AdvertisingState {
  int32_t host = -1;      // the chosen service host; -1 when none is selected
  int32_t port = 0;       // the game's listening port
  bool accepting = true;  // the status button: 1 when pressed, 2 otherwise
  int32_t players_needed = 0;
  int32_t players_in = 0;
  int32_t players_assigned = 0;
  int32_t new_game = 1;
  std::string title;
  std::string description;
  std::string password;  // only whether it is empty is sent
};

enum class AdvertiseStart {
  sent,
  no_host_chosen,  // the screen shows kChooseHostText
};

// The owner's re-advertise timer (timer 100 of the main window, 30000 ms): called
// with true when advertising starts and false when it is withdrawn or stopped.
// The owner calls advertise_from_state again on each tick.
using AdvertiseTimerHook = std::function<void(bool run)>;
void set_advertise_timer_hook(AdvertiseTimerHook hook);
inline constexpr uint32_t kReadvertisePeriodMs = 30000;

// Makes the state's host the only advertising host and advertises.
AdvertiseStart start_advertising(const AdvertisingState& state);
// One advertisement with the state's texts; the result of advertise_game.
bool advertise_from_state(const AdvertisingState& state);
// Posts the form to every advertising host, each on a thread of its own; an
// earlier request still running at that host is replaced. True.
bool advertise_game(int32_t status, int32_t players_needed, int32_t players_in, int32_t players_assigned,
                    const char* title, const char* description, bool password_required, int32_t new_game);
// Stops the timer and withdraws the advertisement.
void withdraw_game();
// Withdraws as withdraw_game does, then advertises on port at the host alone
// (an unknown index leaves no advertising host).
void select_advertising_host(int32_t port, int32_t host);
// Stops the timer and every advertise thread and frees the per-host slots.
void stop_listing_requests();
// Waits up to timeout_ms for the advertise requests in flight to end; true when
// none runs any more.
bool wait_for_advertise_requests(uint32_t timeout_ms);
// The advertising hosts (exactly one after start_advertising or select_advertising_host).
std::vector<int32_t> advertising_hosts();

// ---- client side: the listing

// The text between the first complete open tag at or after pos and the first
// complete close tag after it; pos then points just after the close tag. Null,
// pos unchanged, when text is null or either tag is missing. Exact and
// case-sensitive.
OwnedString extract_tagged_text(const char* open_tag, const char* close_tag, const char* text, std::size_t& pos);

// One game of the listing, from the text of one "<GAME>" item.
struct ListingEntry {
  ListingEntry(int32_t host, const char* item);

  OwnedString m_ip;  // "error" without the tag
  int32_t m_port = 0;
  int32_t m_age = 10000;  // seconds
  int32_t m_status = 0;   // 1 accepting
  int32_t m_players_needed = 0;
  int32_t m_players_in = 0;
  int32_t m_players_assigned = 0;
  int32_t m_version = 0;
  OwnedString m_title;        // "no title" without the tag
  OwnedString m_description;  // "" without the tag
  bool m_password = true;     // false only for a present tag holding 0
  int32_t m_new_game = 0;
  int32_t m_ping = -1;  // not measured
  int32_t m_serial = 0;
  int32_t m_host = 0;
};

// Appends a received chunk to an answer, keeping it within kMaxListingAnswer
// bytes; false once the answer is full and reading must stop.
bool append_listing_chunk(std::string& answer, const char* chunk, std::size_t n);

// True once the answer holds a complete data part or a complete error part:
// nothing after it is read.
bool listing_answer_complete(const std::string& answer);

// Posts 1626 for every "<GAME>" item of the answer's "<DATA>" part, then 1624;
// without a data part 1625 with the "<ERROR>" text or kNoListingDataText.
void parse_listing_answer(int32_t host, const char* answer);

enum class ScanStart {
  started,   // kStartingScanText
  no_hosts,  // kNoScanHostsText; nothing is sent
};

// The scanning state of the remote-connect screen: per service host a request
// slot, its answer and its lock. Requests of a scan or refresh run one thread per
// host; a new scan or refresh stops those still running.
class ListingScanner {
 public:
  // Allocates one slot per service host of the settings.
  ListingScanner();
  ListingScanner(const ListingScanner&) = delete;
  ListingScanner& operator=(const ListingScanner&) = delete;
  ~ListingScanner();  // free_listing_hosts

  int host_count() const { return static_cast<int>(m_slots.size()); }
  // Scans the hosts, in the order given; unknown indexes are left out.
  ScanStart start_scan(const std::vector<int32_t>& hosts);
  // Asks the entry's service host to refresh that game; false for an unknown host.
  bool request_refresh(const ListingEntry& entry);
  // Stops every request thread and frees its request and answer.
  void stop_listing_threads();
  void free_listing_hosts();
  // The hosts of the current scan.
  const std::vector<int32_t>& selected_hosts() const { return m_selected; }
  // True when no request thread of this scanner runs any more.
  bool idle();

 private:
  struct Request {
    std::string text;
    int32_t host = 0;
    int32_t port = 0;
    Socket socket = INVALID_SOCKET;
  };
  struct Slot {
    NamedMutex mutex;  // "SDL_%d_%d": the slot and its answer
    std::unique_ptr<WorkerThread> thread;
    bool active = false;  // a request thread runs for this slot
    std::unique_ptr<Request> request;
    std::string answer;
  };

  void start_request(int32_t host, std::string text);
  void run_request(int32_t host, const std::atomic<bool>& stop);
  // Ends the slot's request; with stop_thread the thread is stopped and joined
  // first (called from outside it).
  void end_listing_request(int32_t host, bool stop_thread);

  std::vector<std::unique_ptr<Slot>> m_slots;
  std::vector<int32_t> m_selected;
};
