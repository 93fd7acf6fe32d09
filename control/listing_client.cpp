#include "control/listing_client.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include "engine/screen_services.h"
#include "settings/mt_random.h"
#include "settings/property_store.h"

namespace {

// Waits are cut into slices this long so that a stop request is seen soon.
constexpr int kSliceMs = 20;

std::string bounded(const std::string& text, std::size_t limit) {
  return text.size() > limit ? text.substr(0, limit) : text;
}

// The service host's name, or null for an unknown index.
const std::string* host_name(int32_t host) {
  const ServiceHostLists& hosts = service_host_lists();
  if (host < 0 || host >= hosts.count()) return nullptr;
  return &hosts.hosts[static_cast<std::size_t>(host)];
}

bool known_host(int32_t host) { return host_name(host) != nullptr; }

int32_t host_port(int32_t host) { return service_host_lists().ports[static_cast<std::size_t>(host)]; }

// Waits for events on the socket, slice by slice, until ready (1), the time-out
// or a stop (0), or a failure (-1).
int wait_for(Socket s, short events, const std::atomic<bool>& stop, uint32_t timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!stop.load()) {
    pollfd p{s, events, 0};
    const int ready = ::poll(&p, 1, kSliceMs);
    if (ready > 0) return (p.revents & (POLLERR | POLLNVAL)) && !(p.revents & events) ? -1 : 1;
    if (ready < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= end) return 0;
  }
  return 0;
}

// Connects the non-blocking socket to host:port; false on failure, time-out or stop.
bool connect_to(Socket s, const std::string& host, int32_t port, const std::atomic<bool>& stop) {
  if (port < 0 || port > 65535) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    address.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
  }
  if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
  if (errno != EINPROGRESS && errno != EINTR) return false;
  if (wait_for(s, POLLOUT, stop, kListingConnectTimeoutMs) != 1) return false;
  int err = 0;
  socklen_t len = sizeof err;
  if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return false;
  return err == 0;
}

// Sends the text followed by its NUL byte: the bytes sent, 0 or -1.
int send_request(Socket s, const std::string& text, const std::atomic<bool>& stop) {
  const char* bytes = text.c_str();
  const std::size_t total = text.size() + 1;
  std::size_t sent = 0;
  while (sent < total) {
    if (wait_for(s, POLLOUT, stop, kListingIoTimeoutMs) != 1) return -1;
    const int n = socket_send(s, bytes + sent, static_cast<int>(total - sent));
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      return -1;
    }
    if (n == 0) return static_cast<int>(sent);
    sent += static_cast<std::size_t>(n);
  }
  return static_cast<int>(sent);
}

// One receive after waiting for data: the bytes read, 0 for a closed peer, -1 on
// failure, time-out or stop.
int receive_some(Socket s, char* buffer, int size, const std::atomic<bool>& stop) {
  if (wait_for(s, POLLIN, stop, kListingIoTimeoutMs) != 1) return -1;
  return socket_receive(s, buffer, size);
}

void post_listing(int32_t id, int32_t host, std::string text) {
  AppMessage message;
  message.id = id;
  message.wparam = host;
  message.text = std::move(text);
  screen_services().post_app_message(AppWindow::main, std::move(message));
}

// ---- host side

std::atomic<int32_t> g_server_id{-1};

// One advertisement in flight to one service host.
struct AdvertiseRequest {
  std::string text;
  std::string host;
  int32_t port = 0;
  std::atomic<bool> done{false};
};

struct AdvertiseSlot {
  std::unique_ptr<WorkerThread> thread;
  std::shared_ptr<AdvertiseRequest> request;
};

// The advertising state of the process. The set-up screen, the online dialog and
// the controller's advertising thread all advertise: the lock keeps them from
// changing the slots at the same time.
struct Advertiser {
  std::mutex lock;
  std::vector<AdvertiseSlot> slots;  // one per service host, made on first use
  std::vector<int32_t> hosts;        // the advertising hosts
  int32_t port = 0;
  std::mutex hook_lock;
  AdvertiseTimerHook timer_hook;
};

Advertiser& advertiser() {
  static Advertiser state;
  return state;
}

void run_timer_hook(bool run) {
  Advertiser& a = advertiser();
  AdvertiseTimerHook hook;
  {
    std::lock_guard<std::mutex> guard(a.hook_lock);
    hook = a.timer_hook;
  }
  if (hook) hook(run);
}

void run_advertise_request(const std::shared_ptr<AdvertiseRequest>& request, const std::atomic<bool>& stop) {
  socklib_startup();
  const Socket s = create_socket(AF_INET, SOCK_STREAM, 0);
  if (s != INVALID_SOCKET) {
    if (connect_to(s, request->host, request->port, stop) && send_request(s, request->text, stop) > 0) {
      // The service's answer is never examined.
      char answer[500];
      receive_some(s, answer, sizeof answer, stop);
    }
    socket_close(s);
  }
  request->done.store(true);
}

// Stops a slot's thread: a request still under way gets a moment to end first.
void end_advertise_slot(AdvertiseSlot& slot, uint32_t grace_ms) {
  if (slot.thread) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(grace_ms);
    while (slot.request && !slot.request->done.load() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    slot.thread->stop();
  }
  slot.thread.reset();
  slot.request.reset();
}

void advertise_locked(Advertiser& a, const std::string& body) {
  const std::size_t n = static_cast<std::size_t>(service_host_lists().count());
  if (a.slots.size() < n) a.slots.resize(n);
  for (const int32_t host : a.hosts) {
    if (!known_host(host) || static_cast<std::size_t>(host) >= a.slots.size()) continue;
    AdvertiseSlot& slot = a.slots[static_cast<std::size_t>(host)];
    // One request per host: a new one replaces the one still under way.
    end_advertise_slot(slot, 10);
    auto request = std::make_shared<AdvertiseRequest>();
    request->text = build_advertise_request(host, body);
    request->host = bounded(*host_name(host), kMaxHostText);
    request->port = host_port(host);
    auto thread = std::make_unique<WorkerThread>();
    if (!thread->create_suspended("listing advertise",
                                  [request](const std::atomic<bool>& stop) { run_advertise_request(request, stop); }))
      continue;
    slot.request = request;
    slot.thread = std::move(thread);
    slot.thread->resume();
  }
}

void withdraw_locked(Advertiser& a) {
  AdvertiseFields fields;
  fields.title = "X";
  fields.description = "X";
  fields.password_required = true;
  advertise_locked(a, build_advertise_body(fields, g_server_id.load(), a.port));
}

}  // namespace

// ---- request texts

std::string encode_form_value(const char* text) { return encode_form_value(text, std::string::npos); }

std::string encode_form_value(const char* text, std::size_t limit) {
  std::string out;
  if (!text) return out;
  for (const char* p = text; *p; ++p) {
    const char* piece = nullptr;
    char single[2] = {*p, '\0'};
    switch (*p) {
      case ' ': piece = "+"; break;
      case '%': piece = "%25"; break;
      case '+': piece = "%2B"; break;
      default: piece = single; break;
    }
    const std::size_t n = std::strlen(piece);
    if (limit != std::string::npos && out.size() + n > limit) break;
    out += piece;
  }
  return out;
}

std::string build_advertise_body(const AdvertiseFields& f, int32_t server_id, int32_t port) {
  std::string body;
  body.reserve(2 * kMaxEncodedValue + 256);
  auto field = [&body](const char* name, const std::string& value) {
    if (!body.empty()) body += '&';
    body += name;
    body += '=';
    body += value;
  };
  auto number = [&field](const char* name, int32_t value) { field(name, std::to_string(value)); };
  field("qrvl_title", encode_form_value(f.title, kMaxEncodedValue));
  number("qrvl_s_vers", kListingNetworkVersion);
  number("qrvl_s_stat", f.status);
  number("qrvl_s_id", server_id);
  number("qrvl_p_avail", f.players_needed);
  number("qrvl_p_in", f.players_in);
  number("qrvl_p_assign", f.players_assigned);
  field("qrvl_desc", encode_form_value(f.description, kMaxEncodedValue));
  number("qrvl_s_port", port);
  field("qrvl_need_pass", f.password_required ? "1" : "0");
  number("qrvl_new_game", f.new_game);
  return body;
}

std::string build_form_post(const char* path, const char* host, const std::string& body, bool ends_with_blank_line) {
  std::string text = "POST ";
  text += bounded(path ? path : "", kMaxHostText);
  text += " HTTP/1.1\nHost: ";
  text += bounded(host ? host : "", kMaxHostText);
  text += "\nUser-Agent: Quorvale Server\nContent-Type: application/x-www-form-urlencoded\nContent-Length: ";
  text += std::to_string(body.size());
  text += "\n\n";
  text += body;
  if (ends_with_blank_line) text += "\n\n";
  return text;
}

std::string build_advertise_request(int32_t host, const std::string& body) {
  if (!known_host(host)) return std::string();
  const ServiceHostLists& hosts = service_host_lists();
  const auto i = static_cast<std::size_t>(host);
  return build_form_post(hosts.host_locations[i].c_str(), hosts.hosts[i].c_str(), body, true);
}

std::string build_scan_request(int32_t host) {
  if (!known_host(host)) return std::string();
  const ServiceHostLists& hosts = service_host_lists();
  const auto i = static_cast<std::size_t>(host);
  std::string text = "GET ";
  text += bounded(hosts.count_locations[i], kMaxHostText);
  text += " HTTP/1.1\nHost: ";
  text += bounded(hosts.hosts[i], kMaxHostText);
  text += "\nUser-Agent: Quorvale Remote Client\n\n";
  return text;
}

std::string build_refresh_request(int32_t host, const char* ip, int32_t port) {
  if (!known_host(host)) return std::string();
  const ServiceHostLists& hosts = service_host_lists();
  const auto i = static_cast<std::size_t>(host);
  // The address comes from the service's answer: bounded so the request fits.
  std::string body = "qrvl_s_host=";
  body += bounded(ip ? ip : "", kMaxEncodedValue);
  body += "&qrvl_s_port=";
  body += std::to_string(port);
  return build_form_post(hosts.user_count_locations[i].c_str(), hosts.hosts[i].c_str(), body, false);
}

// ---- host side: advertising

int32_t server_id() { return g_server_id.load(); }

void ensure_server_id() {
  if (g_server_id.load() >= 0) return;
  const long long now = std::llabs(static_cast<long long>(std::time(nullptr)));
  const auto below = static_cast<uint32_t>(std::min<long long>(now, INT32_MAX));
  int32_t expected = -1;
  g_server_id.compare_exchange_strong(expected, static_cast<int32_t>(mt_random2(below)));
}

void set_advertise_timer_hook(AdvertiseTimerHook hook) {
  Advertiser& a = advertiser();
  std::lock_guard<std::mutex> guard(a.hook_lock);
  a.timer_hook = std::move(hook);
}

AdvertiseStart start_advertising(const AdvertisingState& state) {
  ensure_server_id();
  Advertiser& a = advertiser();
  {
    std::lock_guard<std::mutex> guard(a.lock);
    a.hosts.clear();
    if (!known_host(state.host)) return AdvertiseStart::no_host_chosen;
    a.hosts.push_back(state.host);
    a.port = state.port;
  }
  if (advertise_from_state(state)) run_timer_hook(true);
  return AdvertiseStart::sent;
}

bool advertise_from_state(const AdvertisingState& state) {
  // The dialog's edit fields hold at most 2999 characters.
  const std::string title = bounded(state.title, 2999);
  const std::string description = bounded(state.description, 2999);
  return advertise_game(state.accepting ? 1 : 2, state.players_needed, state.players_in, state.players_assigned,
                        title.c_str(), description.c_str(), !state.password.empty(), state.new_game);
}

bool advertise_game(int32_t status, int32_t players_needed, int32_t players_in, int32_t players_assigned,
                    const char* title, const char* description, bool password_required, int32_t new_game) {
  // The service tells hosts apart by the id: never send the placeholder.
  ensure_server_id();
  Advertiser& a = advertiser();
  std::lock_guard<std::mutex> guard(a.lock);
  AdvertiseFields fields;
  fields.status = status;
  fields.players_needed = players_needed;
  fields.players_in = players_in;
  fields.players_assigned = players_assigned;
  fields.title = title;
  fields.description = description;
  fields.password_required = password_required;
  fields.new_game = new_game;
  advertise_locked(a, build_advertise_body(fields, g_server_id.load(), a.port));
  return true;
}

void withdraw_game() {
  run_timer_hook(false);
  advertise_game(0, 0, 0, 0, "X", "X", true, 0);
}

void select_advertising_host(int32_t port, int32_t host) {
  run_timer_hook(false);  // a withdrawal, as withdraw_game makes it
  ensure_server_id();
  Advertiser& a = advertiser();
  std::lock_guard<std::mutex> guard(a.lock);
  withdraw_locked(a);
  a.port = port;
  a.hosts.clear();
  if (known_host(host)) a.hosts.push_back(host);
}

void stop_listing_requests() {
  run_timer_hook(false);
  Advertiser& a = advertiser();
  std::lock_guard<std::mutex> guard(a.lock);
  for (AdvertiseSlot& slot : a.slots) end_advertise_slot(slot, 0);
  a.slots.clear();
}

bool wait_for_advertise_requests(uint32_t timeout_ms) {
  Advertiser& a = advertiser();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    bool running = false;
    {
      std::lock_guard<std::mutex> guard(a.lock);
      for (const AdvertiseSlot& slot : a.slots)
        if (slot.request && !slot.request->done.load()) running = true;
    }
    if (!running) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::vector<int32_t> advertising_hosts() {
  Advertiser& a = advertiser();
  std::lock_guard<std::mutex> guard(a.lock);
  return a.hosts;
}

// ---- client side: the listing

OwnedString extract_tagged_text(const char* open_tag, const char* close_tag, const char* text, std::size_t& pos) {
  OwnedString found;
  if (!text || !open_tag || !close_tag || !*open_tag || !*close_tag) return found;
  const std::size_t length = std::strlen(text);
  if (pos > length) return found;
  const char* open = std::strstr(text + pos, open_tag);
  if (!open) return found;
  const char* inside = open + std::strlen(open_tag);
  const char* close = std::strstr(inside, close_tag);
  if (!close) return found;
  found.set_bytes(inside, static_cast<std::size_t>(close - inside));
  pos = static_cast<std::size_t>(close - text) + std::strlen(close_tag);
  return found;
}

namespace {

std::atomic<int32_t> g_entry_serial{0};

OwnedString tagged(const char* item, const char* open_tag, const char* close_tag) {
  std::size_t pos = 0;
  return extract_tagged_text(open_tag, close_tag, item, pos);
}

// The tag's number (saturated to the 32-bit range), or fallback without the tag.
int32_t tagged_number(const char* item, const char* open_tag, const char* close_tag, int32_t fallback) {
  const OwnedString text = tagged(item, open_tag, close_tag);
  return text.is_null() ? fallback : parse_decimal(text.get());
}

}  // namespace

ListingEntry::ListingEntry(int32_t host, const char* item) : m_serial(g_entry_serial.fetch_add(1) + 1), m_host(host) {
  m_ip = tagged(item, "<IP>", "</IP>");
  if (m_ip.is_null()) m_ip = "error";
  m_port = tagged_number(item, "<PORT>", "</PORT>", 0);
  m_age = tagged_number(item, "<TIME>", "</TIME>", 10000);
  m_status = tagged_number(item, "<STATUS>", "</STATUS>", 0);
  m_players_needed = tagged_number(item, "<P_AVAIL>", "</P_AVAIL>", 0);
  m_players_in = tagged_number(item, "<P_IN>", "</P_IN>", 0);
  m_players_assigned = tagged_number(item, "<P_ASSIGN>", "</P_ASSIGN>", 0);
  m_version = tagged_number(item, "<VERS>", "</VERS>", 0);
  m_title = tagged(item, "<TITLE>", "</TITLE>");
  if (m_title.is_null()) m_title = "no title";
  m_description = tagged(item, "<DESC>", "</DESC>");
  if (m_description.is_null()) m_description = "";
  const OwnedString pass = tagged(item, "<PASS>", "</PASS>");
  m_password = pass.is_null() || parse_decimal(pass.get()) != 0;
  m_new_game = tagged_number(item, "<NEW_GAME>", "</NEW_GAME>", 0);
}

bool listing_answer_complete(const std::string& answer) {
  const std::size_t data = answer.find("<DATA>");
  if (data != std::string::npos && answer.find("</DATA>", data) != std::string::npos) return true;
  const std::size_t error = answer.find("<ERROR>");
  return error != std::string::npos && answer.find("</ERROR>", error) != std::string::npos;
}

bool append_listing_chunk(std::string& answer, const char* chunk, std::size_t n) {
  const std::size_t room = kMaxListingAnswer - std::min(kMaxListingAnswer, answer.size());
  answer.append(chunk, std::min(room, n));
  return answer.size() < kMaxListingAnswer;
}

void parse_listing_answer(int32_t host, const char* answer) {
  std::size_t pos = 0;
  const OwnedString data = extract_tagged_text("<DATA>", "</DATA>", answer, pos);
  if (!data.is_null()) {
    std::size_t at = 0;
    for (;;) {
      OwnedString item = extract_tagged_text("<GAME>", "</GAME>", data.get(), at);
      if (item.is_null()) break;
      post_listing(LISTING_GAME_MSG, host, item.get());
    }
    post_listing(LISTING_DONE_MSG, host, std::string());
    return;
  }
  pos = 0;
  const OwnedString error = extract_tagged_text("<ERROR>", "</ERROR>", answer, pos);
  post_listing(LISTING_ERROR_MSG, host, error.is_null() ? kNoListingDataText : error.get());
}

// ---- the scanner

ListingScanner::ListingScanner() {
  const int n = service_host_lists().count();
  const long long now = std::llabs(static_cast<long long>(std::time(nullptr)));
  for (int i = 0; i < n; ++i) {
    auto slot = std::make_unique<Slot>();
    char name[64];
    std::snprintf(name, sizeof name, "SDL_%d_%lld", i, now);
    slot->mutex.create(name);
    m_slots.push_back(std::move(slot));
  }
}

ListingScanner::~ListingScanner() { free_listing_hosts(); }

ScanStart ListingScanner::start_scan(const std::vector<int32_t>& hosts) {
  stop_listing_threads();
  m_selected.clear();
  for (const int32_t host : hosts)
    if (host >= 0 && host < host_count() && known_host(host)) m_selected.push_back(host);
  if (m_selected.empty()) return ScanStart::no_hosts;
  for (const int32_t host : m_selected) start_request(host, build_scan_request(host));
  return ScanStart::started;
}

bool ListingScanner::request_refresh(const ListingEntry& entry) {
  stop_listing_threads();
  const int32_t host = entry.m_host;
  if (host < 0 || host >= host_count() || !known_host(host)) return false;
  start_request(host, build_refresh_request(host, entry.m_ip.get(), entry.m_port));
  return true;
}

void ListingScanner::start_request(int32_t host, std::string text) {
  Slot& slot = *m_slots[static_cast<std::size_t>(host)];
  // A thread that ended by itself is still to be joined.
  end_listing_request(host, true);
  NamedMutexLock guard(slot.mutex);
  auto request = std::make_unique<Request>();
  request->text = std::move(text);
  request->host = host;
  request->port = host_port(host);
  slot.request = std::move(request);
  slot.answer.clear();
  slot.thread = std::make_unique<WorkerThread>();
  if (!slot.thread->create_suspended("listing request",
                                     [this, host](const std::atomic<bool>& stop) { run_request(host, stop); })) {
    slot.thread.reset();
    slot.request.reset();
    return;
  }
  slot.active = true;
  slot.thread->resume();
}

void ListingScanner::run_request(int32_t host, const std::atomic<bool>& stop) {
  Slot& slot = *m_slots[static_cast<std::size_t>(host)];
  std::string text;
  int32_t port = 0;
  {
    NamedMutexLock guard(slot.mutex);
    if (!slot.request) return;
    text = slot.request->text;
    port = slot.request->port;
  }
  const std::string name = bounded(*host_name(host), kMaxHostText);
  socklib_startup();
  const Socket s = create_socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) {
    if (!stop.load()) end_listing_request(host, false);
    return;
  }
  {
    NamedMutexLock guard(slot.mutex);
    if (slot.request) slot.request->socket = s;
  }
  bool reached = !stop.load() && connect_to(s, name, port, stop);
  if (reached && send_request(s, text, stop) > 0) {
    // The answer is read in chunks of at most 100 bytes up to its end: the
    // network may deliver it in pieces of any size, so a short piece does not
    // end it; the end of the stream or a complete data or error part does.
    char chunk[100];
    for (;;) {
      const int n = receive_some(s, chunk, sizeof chunk, stop);
      if (n <= 0 || stop.load()) break;
      bool room = false;
      bool complete = false;
      {
        NamedMutexLock guard(slot.mutex);
        room = append_listing_chunk(slot.answer, chunk, static_cast<std::size_t>(n));
        complete = listing_answer_complete(slot.answer);
      }
      if (!room || complete) break;
    }
  }
  NamedMutexLock guard(slot.mutex);
  socket_close(s);
  if (slot.request) slot.request->socket = INVALID_SOCKET;
  // A stopped request posts nothing; whoever stopped it frees the slot.
  if (stop.load()) return;
  // A host that could not be reached yields no games and no completion message.
  if (reached) parse_listing_answer(host, slot.answer.c_str());
  end_listing_request(host, false);
}

void ListingScanner::end_listing_request(int32_t host, bool stop_thread) {
  Slot& slot = *m_slots[static_cast<std::size_t>(host)];
  if (stop_thread) {
    // The thread takes the slot's lock to append and to end, so it is joined
    // without holding the lock.
    std::unique_ptr<WorkerThread> thread;
    {
      NamedMutexLock guard(slot.mutex);
      thread = std::move(slot.thread);
    }
    if (thread) thread->stop();
  }
  NamedMutexLock guard(slot.mutex);
  if (!slot.active && !stop_thread) return;
  slot.active = false;
  slot.answer.clear();
  if (slot.request && slot.request->socket != INVALID_SOCKET) socket_close(slot.request->socket);
  slot.request.reset();
}

void ListingScanner::stop_listing_threads() {
  for (int host = 0; host < host_count(); ++host) end_listing_request(host, true);
}

void ListingScanner::free_listing_hosts() {
  stop_listing_threads();
  m_slots.clear();
  m_selected.clear();
}

bool ListingScanner::idle() {
  for (const auto& slot : m_slots) {
    NamedMutexLock guard(slot->mutex);
    if (slot->active) return false;
  }
  return true;
}
