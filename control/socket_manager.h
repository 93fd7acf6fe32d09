// The fragment transport. Every message between a host and its remote players
// travels over TCP cut into fragments of at most 4096 data bytes, each behind a
// 32-byte header with a marker, a CRC-16, sequence numbers and the message's type
// letter. The SocketManager keeps every sent fragment until the peer acknowledges
// it, holds fragments back while too many bytes are unacknowledged, and runs one
// receive thread that polls every registered connection, checks and acknowledges
// the fragments it finds, acts on the peer's acknowledgements at once (so a
// window opens even while the owner's store waits for a message), hands every
// fragment to the connection's owner and sends keep-alives to quiet peers. The owner stores the fragments by sequence number
// and takes whole messages out with next_received_packet.
//
// Everything from the network is hostile: a fragment with a bad marker, a bad CRC,
// a length over 4096 or sequence numbers that cannot belong to the connection
// closes that connection only. Sockets are non-blocking; no call waits for a peer.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "control/named_mutex.h"
#include "control/sockets.h"
#include "control/threads.h"

inline constexpr std::size_t FRAGMENT_HEADER_SIZE = 32;
inline constexpr uint32_t FRAGMENT_MAX_DATA = 4096;
// Unacknowledged bytes (headers included) above which new fragments are held.
inline constexpr int32_t TRANSPORT_FLOW_LIMIT = 100000;
// Silence after which a peer is sent a keep-alive.
inline constexpr uint32_t TRANSPORT_KEEP_ALIVE_MS = 1000;
// Bytes taken from one socket in one pass of the receive thread.
inline constexpr std::size_t TRANSPORT_RECEIVE_CHUNK = 150000;
// How far ahead of the next expected number a received fragment may lie, and so
// the most fragments one connection's store and one message can hold.
inline constexpr uint32_t TRANSPORT_SEQUENCE_WINDOW = 16384;
// Bytes waiting for a peer that does not read, beyond which its connection fails.
inline constexpr std::size_t TRANSPORT_UNSENT_CAP = 16u << 20;

// The message type letters.
enum NetPacketType : char {
  NET_KEEP_ALIVE = '$',
  NET_ACK = '4',
  NET_RESEND_REQUEST = '6',
  NET_CHAT = '1',
  NET_SETUP_TEXT = '2',
  NET_STATUS = '3',
  NET_LOGIN = '5',
  NET_UNIT_DB_HEADER = 'e',
  NET_ICON_SET = 'd',
  NET_UNIT_TYPE = 'a',
  NET_TERRAIN_DB_HEADER = 'f',
  NET_TERRAIN_CATEGORY = 'c',
  NET_DATABASES_SENT = 'b',
  NET_UNIT_DB_HEADER_STORED = 'E',
  NET_ICON_SET_STORED = 'D',
  NET_UNIT_TYPE_STORED = 'A',
  NET_TERRAIN_DB_HEADER_STORED = 'F',
  NET_TERRAIN_CATEGORY_STORED = 'C',
  NET_SOUND_REQUEST = 's',
  NET_UNIT_PICTURE_REQUEST = 'g',
  NET_TERRAIN_PICTURE_REQUEST = 'h',
  NET_SOUND_FILE = 'S',
  NET_UNIT_PICTURE_FILE = 'G',
  NET_TERRAIN_PICTURE_FILE = 'H',
  NET_CLIENT_READY = 'B',
  NET_GAME_EVENT = 'M',
  NET_TURN_START = 'N',
  NET_CONTINUE_TURN = 'n',
  NET_BUY_POINTS = 'O',
  NET_PLACEMENT = 'o',
  NET_CITY_SELECTION = 'P',
  NET_COMMAND = 'Z',
  NET_COMMAND_RESULT = 'z',
};

// CRC-16 with polynomial 0x1021, register starting at 0, bits fed in from the
// most significant, no zero bits appended and nothing inverted ("abc": 0x1EE4).
uint16_t transport_crc16(const uint8_t* bytes, std::size_t length);

// The fragment header; on the wire every multi-byte field is big-endian.
struct FragmentHeader {
  uint16_t m_crc = 0;    // over bytes 8 to the end of the data
  uint8_t m_resend = 0;  // 1 in a copy sent again; outside the CRC
  uint32_t m_sequence = 0;
  uint32_t m_first = 0;  // the message's first and last fragment
  uint32_t m_last = 0;
  char m_type = 0;              // NetPacketType
  int32_t m_sender_socket = 0;  // the sender's socket; echoed in acknowledgements
  uint32_t m_length = 0;        // data bytes that follow

  bool operator==(const FragmentHeader&) const = default;
};

// Writes the 32 header bytes: marker "-EX!", the fields, reserved bytes zero.
void encode_fragment_header(const FragmentHeader& header, uint8_t* out);
// Reads the fields of 32 header bytes; neither marker nor CRC is checked.
FragmentHeader decode_fragment_header(const uint8_t* bytes);

enum class FragmentCheck {
  ok,
  incomplete,  // fewer bytes than the header or its length field promise
  bad_marker,
  too_long,  // a length over FRAGMENT_MAX_DATA
  bad_crc,
};
// Checks the fragment at the start of bytes; size gets its whole size when ok.
// The length is bounded before anything past the header is read.
FragmentCheck check_fragment(const uint8_t* bytes, std::size_t available, FragmentHeader& header, std::size_t& size);

// One fragment as it travels, or a reassembled message: the header (of the first
// fragment, with the total length) followed by the data.
class Fragment {
 public:
  // A fragment with its CRC computed.
  static std::unique_ptr<Fragment> build(const FragmentHeader& header, const uint8_t* data, std::size_t length);
  // Takes bytes already checked by check_fragment.
  explicit Fragment(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  // A fragment of a long message whose data the receive thread put straight
  // into the message its connection assembles: bytes() holds only the header.
  static std::unique_ptr<Fragment> placed(const uint8_t* header);

  const std::vector<uint8_t>& bytes() const { return m_bytes; }
  // Gives the bytes up, for their room to be used again.
  std::vector<uint8_t> take_bytes() { return std::move(m_bytes); }
  FragmentHeader header() const { return decode_fragment_header(m_bytes.data()); }
  uint32_t sequence() const;
  uint32_t first() const;
  uint32_t last() const;
  char type() const { return static_cast<char>(m_bytes[20]); }
  int32_t sender_socket() const;
  uint32_t length() const;
  bool resend_flag() const { return m_bytes[6] != 0; }
  void set_resend_flag() { m_bytes[6] = 1; }
  // True for a placed fragment, whose data() is not there.
  bool data_placed() const { return m_data_placed; }
  const uint8_t* data() const { return m_bytes.data() + FRAGMENT_HEADER_SIZE; }
  // The address message handlers are given: the content starts 24 bytes after it.
  const uint8_t* content_base() const { return m_bytes.data() + 8; }
  std::size_t size() const { return m_bytes.size(); }

 private:
  std::vector<uint8_t> m_bytes;
  bool m_data_placed = false;
};

// An owner's received fragments of one connection, by sequence number.
using FragmentStore = std::map<uint32_t, std::unique_ptr<Fragment>>;
// Stores the fragment under its number; a later one with the same number replaces the earlier.
void store_fragment(FragmentStore& store, std::unique_ptr<Fragment> fragment);

// The later fragments of a message, numbered by the thread that sends it
// outside the manager's lock, until the receive thread or the sender moves
// them to the held queue.
struct BuiltFragments {
  std::mutex lock;  // taken alone, or inside the manager's lock
  std::deque<std::unique_ptr<Fragment>> fragments;
  // The window had room for more than there was to send: the sender sends
  // what it builds next itself instead of leaving it for an acknowledgement.
  bool window_open = true;
};

// One connection's transport state, created and owned by whoever opens the
// connection; the manager only refers to it while it is registered.
struct SocketEntry {
  // Gets every received fragment on the receive thread, with the manager's lock held.
  using ReceiveFunction = std::function<void(Socket socket, std::unique_ptr<Fragment> fragment)>;

  Socket m_socket = INVALID_SOCKET;
  uint32_t m_next_send = 1;
  uint32_t m_oldest_unacknowledged = 0;
  ReceiveFunction m_receive;
  // Sent and not yet acknowledged, by number; acks and keep-alives are never kept.
  std::map<uint32_t, std::unique_ptr<Fragment>> m_kept;
  std::deque<std::unique_ptr<Fragment>> m_held;  // built, waiting for the flow limit
  // While a message's later fragments are built outside the lock, the fragments
  // of messages sent meanwhile wait here, behind it.
  bool m_building = false;
  std::shared_ptr<BuiltFragments> m_built;  // while building; shared, as the entry may go first
  std::deque<std::unique_ptr<Fragment>> m_behind;
  int32_t m_outstanding = 0;                     // bytes of the kept fragments
  uint32_t m_next_expected = 1;                  // next number to take out of the store
  uint32_t m_activity = 0;                       // tick of the peer's last sign of life
  uint32_t m_resend_asked = 0;                   // the last missing number a resend was asked for
  // A long message's data, placed there by the receive thread straight from
  // the socket's bytes as its fragments come in order, behind room for the
  // header; taking it out then copies nothing. First 0: no message. The parts
  // are the placed fragments handed to the owner, with where their data lies.
  struct PlacedPart {
    const Fragment* fragment;
    std::size_t offset;
    uint32_t length;
  };
  std::vector<uint8_t> m_assembly;
  uint32_t m_assembly_first = 0;
  uint32_t m_assembly_last = 0;
  char m_assembly_type = 0;
  std::vector<PlacedPart> m_assembly_parts;

  // The transport's own: received bytes not yet a whole fragment, bytes the
  // socket would not take yet, and a fault found while taking messages out,
  // which closes the connection on the receive thread's next pass.
  std::vector<uint8_t> m_unread;  // allocated once, on the first receive
  std::size_t m_unread_used = 0;  // bytes at the front already handled
  std::size_t m_unread_end = 0;   // bytes received
  std::vector<uint8_t> m_unsent;
  std::size_t m_unsent_done = 0;
  std::string m_fault;
};

class SocketManager {
 public:
  // Called with the socket, once, when sending or receiving on it fails, or when
  // the peer closed it or broke the protocol. The connection is no longer
  // registered then, and its socket is shut down but left for the owner to close
  // with close_socket_entry. Runs with the manager's lock held.
  using ErrorFunction = std::function<void(Socket socket)>;

  // Opens the debug log "SM_<seconds>.txt" in the folder NTW_DBG_DIR names, if any.
  SocketManager();
  SocketManager(const SocketManager&) = delete;
  SocketManager& operator=(const SocketManager&) = delete;
  // Stops the receive thread, then closes the socket of every registered entry.
  ~SocketManager();

  // "SR_RCV": guards the table, every entry's counters and fragments, the owners'
  // stores and the log. Recursive; owners may take it around their own work.
  NamedMutex& mutex() { return m_mutex; }

  // Registers the entry (making its socket non-blocking); the first keep-alive
  // falls due two seconds later.
  void add_socket(SocketEntry* entry);
  // The entry that was registered, or null. Neither closes a socket.
  SocketEntry* remove_socket(Socket socket);
  void remove_all_sockets();
  std::size_t socket_count();

  void start_receiving();
  // Waits a bounded time for the receive thread to end its pass; from the
  // receive thread itself, the thread ends after the current pass.
  void stop_receiving();
  bool is_receiving();

  void set_error_callback(ErrorFunction function);

  // Cuts the message into fragments and sends or holds them. True also for a
  // socket that is not registered (nothing is sent) and for length 0; false when
  // a write failed (the error function has run; the rest is not sent).
  bool send_message(Socket socket, char type, const uint8_t* bytes, std::size_t length);
  bool send_status(Socket socket, const std::vector<uint8_t>& packet);
  bool send_chat(Socket socket, const std::vector<uint8_t>& packet);
  bool send_ack(Socket socket, uint32_t sequence, int32_t sender_socket);
  bool send_keep_alive(SocketEntry& entry);
  bool send_resend_request(Socket socket, uint32_t sequence);

  // The owner calls these with the connection a '$', '6' or '4' message came in
  // on, when it takes the message out of its store. The receive thread already
  // acted on an ack as it arrived; handle_ack only checks its length then.
  void handle_keep_alive(Socket socket, const Fragment& message);
  void handle_resend_request(Socket socket, const Fragment& message);
  void handle_ack(Socket socket, const Fragment& message);

  // Empty when no debug log is open.
  const std::string& debug_log_path() const { return m_log_path; }
  // Writes one line to the debug log (format as printf), under the lock.
  void log(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  friend std::unique_ptr<Fragment> next_received_packet(SocketManager&, SocketEntry&, FragmentStore&, uint32_t*,
                                                        Socket);

  SocketEntry* find(Socket socket);
  void receive_loop(const std::atomic<bool>& stop);
  bool take_lock(const std::atomic<bool>& stop);
  // For a sender whose pieces are already where the receive thread takes them.
  void take_lock_quietly();
  void pass(const std::vector<int>& ready_sockets, const std::vector<short>& ready_events);
  void read_socket(Socket socket, uint32_t tick);
  void parse_fragments(Socket socket, uint32_t tick);
  void take_fragments(Socket socket, uint32_t tick);
  // Frees the acknowledged fragment and sends what the flow limit now lets out;
  // false when a write failed.
  bool act_on_ack(SocketEntry& entry, uint32_t sequence);
  // What act_on_ack does short of sending: the acknowledged fragment goes to
  // done. False when the ack was acted on before, which changes nothing.
  bool settle_ack(SocketEntry& entry, uint32_t sequence, std::vector<std::unique_ptr<Fragment>>& done);
  // Acts on the checked ack at position in the unread bytes and on the whole,
  // sound acks right behind it; where they end, or 0 when a write failed.
  std::size_t act_on_acks(SocketEntry& entry, std::size_t position);
  // Writes the held fragments the flow limit lets out; false when a write failed.
  bool release_held(SocketEntry& entry);
  // Moves the fragments built so far behind the held ones.
  void take_built(SocketEntry& entry);
  // Writes the fragment or queues what the socket will not take yet.
  bool write_fragment(SocketEntry& entry, const Fragment& fragment);
  bool write_bytes(SocketEntry& entry, const uint8_t* bytes, std::size_t size);
  // Ends a gathering: what was queued earlier, then the gathered pieces, in one
  // gathered write; what the socket will not take is copied to the unsent bytes.
  bool flush_gathered(SocketEntry& entry);
  // Ends the gathering the caller began: flushes it when the writes so far went
  // well and the connection is still registered, else drops its pieces.
  bool finish_gathering(SocketEntry* entry, bool ok);
  void drop_gathered();
  // Before a kept fragment is freed or marked as a copy sent again, any piece of
  // the gathering that still refers to it takes a copy of its bytes.
  void detach_gathered(const Fragment& fragment);
  // An ack or keep-alive: one fragment of at most 8 bytes, never kept.
  bool send_unkept(Socket socket, char type, const uint8_t* body, std::size_t length);
  bool flush_unsent(SocketEntry& entry);
  // Fragments taken out of the held queue or written at once enter the kept map.
  void enter_sent(SocketEntry& entry, std::unique_ptr<Fragment> fragment);
  void fail_socket(Socket socket);
  // Unregisters and shuts down the connection, then tells the owner.
  void drop_connection(Socket socket, const char* reason);

  // Rooms of fragments that are done with, used again for new ones: a message of
  // many fragments then neither allocates nor touches fresh pages for each.
  std::vector<uint8_t> spare_room();
  // Up to count rooms, added to rooms, under one taking of the lock.
  void spare_rooms(std::size_t count, std::vector<std::vector<uint8_t>>& rooms);
  void keep_room(std::unique_ptr<Fragment> fragment);
  // The rooms of all of them, under one taking of the lock; empties fragments.
  void keep_rooms(std::vector<std::unique_ptr<Fragment>>& fragments);

  std::map<Socket, SocketEntry*> m_table;
  std::mutex m_spare_lock;  // taken alone, never around another lock
  std::vector<std::vector<uint8_t>> m_spare;
  NamedMutex m_mutex;
  WorkerThread m_thread;
  std::mutex m_thread_control;  // serialises starting and stopping the thread
  std::atomic<std::thread::id> m_receive_thread_id{};
  std::FILE* m_log = nullptr;
  std::string m_log_path;
  ErrorFunction m_error;
  Socket m_gathering = INVALID_SOCKET;  // the connection whose writes wait for the end of its parse
  // The gathering's writes: kept fragments are referred to in place (they stay
  // kept until acknowledged), acks and other short-lived bytes are copied.
  struct GatheredPiece {
    const Fragment* fragment;  // null: bytes of m_gathered_bytes
    std::size_t offset;
    std::size_t size;
  };
  std::vector<GatheredPiece> m_gathered;
  std::vector<uint8_t> m_gathered_bytes;
  std::vector<iovec> m_iov;
};

// The next complete message of the connection, or null. A missing fragment at the
// connection's next expected number is written to missing (when the store is not
// empty); a gap inside a message whose later fragments have arrived asks the peer
// to resend it on resend_socket. The caller owns the message.
std::unique_ptr<Fragment> next_received_packet(SocketManager& manager, SocketEntry& connection, FragmentStore& store,
                                               uint32_t* missing, Socket resend_socket);

// Closes the entry's socket and drops every kept and held fragment.
void close_socket_entry(SocketEntry& entry);
