#include "control/socket_manager.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <climits>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <thread>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/core/files.h"
#include "platform/core/registry.h"

namespace {

constexpr uint8_t kMarker[4] = {'-', 'E', 'X', '!'};
constexpr std::size_t kMaxDebugDirLength = 2000;

uint32_t get_be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         static_cast<uint32_t>(p[3]);
}

void put_be32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

bool is_unkept_type(char type) { return type == NET_ACK || type == NET_KEEP_ALIVE; }
bool bypasses_flow_limit(char type) { return is_unkept_type(type) || type == NET_RESEND_REQUEST; }

// A fault of the peer that closes its connection is also worth a line outside the debug log.
void report_fault(Socket socket, const char* reason) {
  std::fprintf(stderr, "transport: closing connection %d: %s\n", socket, reason);
}

// Marks the connection for closing on the receive thread's next pass; the owner
// is in the middle of its own work on it now.
void fault_connection(SocketManager& manager, SocketEntry& entry, const char* reason) {
  if (!entry.m_fault.empty()) return;
  entry.m_fault = reason;
  manager.log("%u : Socket  %d fault: %s\n", tick_count(), entry.m_socket, reason);
  report_fault(entry.m_socket, reason);
}

}  // namespace

namespace {

// The register after a message is the message, read as a polynomial, modulo
// 0x11021. A byte followed by k zero bytes therefore has a fixed remainder;
// kCrcTables[j] holds it for k = j + 2 (k = 0 and 1 need no table: the byte
// itself, and the byte shifted left by 8). Eight bytes and the register then
// fold into one sum of table entries.
constexpr int kCrcSlices = 8;
using CrcTables = std::array<std::array<uint16_t, 256>, kCrcSlices>;

constexpr uint16_t crc_shift_byte(uint16_t reg, uint8_t byte, const std::array<uint16_t, 256>& table) {
  return static_cast<uint16_t>((reg << 8 | byte) ^ table[reg >> 8]);
}

constexpr CrcTables make_crc_tables() {
  CrcTables t{};
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t reg = static_cast<uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit) reg = static_cast<uint16_t>(reg & 0x8000 ? (reg << 1) ^ 0x1021 : reg << 1);
    t[0][i] = reg;  // i x^16
  }
  for (int j = 1; j < kCrcSlices; ++j)
    for (unsigned i = 0; i < 256; ++i) t[j][i] = crc_shift_byte(t[j - 1][i], 0, t[0]);
  return t;
}
constexpr CrcTables kCrc = make_crc_tables();

// (a b) mod 0x11021 for two registers.
constexpr uint16_t crc_multiply(uint16_t a, uint16_t b) {
  uint16_t product = 0;
  for (int bit = 15; bit >= 0; --bit) {
    product = static_cast<uint16_t>(product & 0x8000 ? (product << 1) ^ 0x1021 : product << 1);
    if (b >> bit & 1) product ^= a;
  }
  return product;
}

// x^(8 length) mod 0x11021: what a register is multiplied by when length more bytes follow.
uint16_t crc_byte_shift(std::size_t length) {
  static const uint16_t full = [] {
    uint16_t r = 1;
    for (uint32_t i = 0; i < FRAGMENT_MAX_DATA; ++i) r = crc_shift_byte(r, 0, kCrc[0]);
    return r;
  }();
  if (length == FRAGMENT_MAX_DATA) return full;
  uint16_t r = 1;
  for (std::size_t i = 0; i < length; ++i) r = crc_shift_byte(r, 0, kCrc[0]);
  return r;
}

// The register over a then b, from the registers of each.
uint16_t crc_concatenate(uint16_t crc_a, uint16_t crc_b, std::size_t length_b) {
  return static_cast<uint16_t>(crc_multiply(crc_a, crc_byte_shift(length_b)) ^ crc_b);
}

}  // namespace

namespace {

uint16_t crc_by_table(uint16_t reg, const uint8_t* bytes, std::size_t length) {
  while (length >= 8) {
    const uint8_t* b = bytes;
    reg = static_cast<uint16_t>(kCrc[7][reg >> 8] ^ kCrc[6][reg & 0xFF] ^ kCrc[5][b[0]] ^ kCrc[4][b[1]] ^
                                kCrc[3][b[2]] ^ kCrc[2][b[3]] ^ kCrc[1][b[4]] ^ kCrc[0][b[5]] ^ (b[6] << 8 | b[7]));
    bytes += 8;
    length -= 8;
  }
  for (std::size_t i = 0; i < length; ++i) reg = crc_shift_byte(reg, bytes[i], kCrc[0]);
  return reg;
}

#if defined(__x86_64__)
// x^n mod 0x11021.
constexpr uint64_t crc_x_power(int n) {
  uint32_t r = 1;
  for (int i = 0; i < n; ++i) {
    r <<= 1;
    if (r & 0x10000) r ^= 0x11021;
  }
  return r;
}

// With a carry-less multiply, 16 bytes read as one 128-bit polynomial A are
// replaced by A_hi x^(n+64) + A_lo x^n, both mod 0x11021: the same remainder
// once n more bits follow, in fewer bits. Several such sums run side by side;
// what is left at the end goes through the tables. With Copy set, every byte
// read is stored at out too: checking a fragment and copying it read its bytes
// once.
#define CRC_MULTIPLY_TARGET __attribute__((target("pclmul,ssse3")))

template <bool Copy>
CRC_MULTIPLY_TARGET inline __m128i crc_load(const uint8_t* p, uint8_t* out) {
  const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  if constexpr (Copy) _mm_storeu_si128(reinterpret_cast<__m128i*>(out), raw);
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  return _mm_shuffle_epi8(raw, reverse);
}

CRC_MULTIPLY_TARGET inline __m128i crc_fold(__m128i a, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x01), _mm_clmulepi64_si128(a, k, 0x10)), next);
}

CRC_MULTIPLY_TARGET inline __m128i crc_k128() {
  constexpr auto k128 = static_cast<int64_t>(crc_x_power(128)), k192 = static_cast<int64_t>(crc_x_power(192));
  return _mm_set_epi64x(k128, k192);
}

// The sum a of the bytes before at, and the bytes from at on: whole 16 bytes
// folded in, the rest through the tables.
template <bool Copy>
CRC_MULTIPLY_TARGET uint16_t crc_finish(__m128i a, const uint8_t* bytes, std::size_t length, std::size_t at,
                                        uint8_t* out) {
  const __m128i k128 = crc_k128();
  for (; length - at >= 16; at += 16) a = crc_fold(a, k128, crc_load<Copy>(bytes + at, Copy ? out + at : nullptr));
  if constexpr (Copy) std::memcpy(out + at, bytes + at, length - at);
  // Stored as the message's bytes would be: most significant first.
  uint8_t rest[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(rest), a);
  std::reverse(rest, rest + 16);
  return crc_by_table(crc_by_table(0, rest, 16), bytes + at, length - at);
}

// Four sums, 64 bytes a turn; length is at least 64.
template <bool Copy>
CRC_MULTIPLY_TARGET uint16_t crc_by_multiply(const uint8_t* bytes, std::size_t length, uint8_t* out) {
  constexpr auto k512 = static_cast<int64_t>(crc_x_power(512)), k576 = static_cast<int64_t>(crc_x_power(576));
  const __m128i k = _mm_set_epi64x(k512, k576);
  const __m128i k128 = crc_k128();
  const auto load = [bytes, out](std::size_t at)
                        CRC_MULTIPLY_TARGET { return crc_load<Copy>(bytes + at, Copy ? out + at : nullptr); };
  __m128i a0 = load(0), a1 = load(16), a2 = load(32), a3 = load(48);
  std::size_t at = 64;
  for (; length - at >= 64; at += 64) {
    a0 = crc_fold(a0, k, load(at));
    a1 = crc_fold(a1, k, load(at + 16));
    a2 = crc_fold(a2, k, load(at + 32));
    a3 = crc_fold(a3, k, load(at + 48));
  }
  return crc_finish<Copy>(crc_fold(crc_fold(crc_fold(a0, k128, a1), k128, a2), k128, a3), bytes, length, at, out);
}

// The same sums two to a 256-bit register where the processor multiplies
// those: eight side by side, 128 bytes a turn, twice the bytes per multiply.
#define CRC_WIDE_TARGET __attribute__((target("vpclmulqdq,avx2,pclmul,ssse3")))

template <bool Copy>
CRC_WIDE_TARGET inline __m256i crc_load_wide(const uint8_t* p, uint8_t* out) {
  const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  if constexpr (Copy) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), raw);
  const __m256i reverse = _mm256_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7,
                                          8, 9, 10, 11, 12, 13, 14, 15);
  return _mm256_shuffle_epi8(raw, reverse);
}

CRC_WIDE_TARGET inline __m256i crc_fold_wide(__m256i a, __m256i k, __m256i next) {
  return _mm256_xor_si256(
      _mm256_xor_si256(_mm256_clmulepi64_epi128(a, k, 0x01), _mm256_clmulepi64_epi128(a, k, 0x10)), next);
}

// length is at least 128.
template <bool Copy>
CRC_WIDE_TARGET uint16_t crc_wide(const uint8_t* bytes, std::size_t length, uint8_t* out) {
  constexpr auto k1024 = static_cast<int64_t>(crc_x_power(1024)), k1088 = static_cast<int64_t>(crc_x_power(1088));
  const __m256i k = _mm256_set_epi64x(k1024, k1088, k1024, k1088);
  const __m128i k128 = crc_k128();
  const auto load = [bytes, out](std::size_t at)
                        CRC_WIDE_TARGET { return crc_load_wide<Copy>(bytes + at, Copy ? out + at : nullptr); };
  __m256i sums[4] = {load(0), load(32), load(64), load(96)};
  std::size_t at = 128;
  for (; length - at >= 128; at += 128)
    for (int i = 0; i < 4; ++i) sums[i] = crc_fold_wide(sums[i], k, load(at + 32 * i));
  // The eight sums in the order of their bytes: each register's low half first.
  __m128i a = _mm256_castsi256_si128(sums[0]);
  a = crc_fold(a, k128, _mm256_extracti128_si256(sums[0], 1));
  for (int i = 1; i < 4; ++i) {
    a = crc_fold(a, k128, _mm256_castsi256_si128(sums[i]));
    a = crc_fold(a, k128, _mm256_extracti128_si256(sums[i], 1));
  }
  return crc_finish<Copy>(a, bytes, length, at, out);
}

const bool kHaveMultiply = [] {
  __builtin_cpu_init();  // this may run before the library's own start-up
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
}();
const bool kHaveWideMultiply =
    kHaveMultiply && __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx2");
// Below this the wide sums' set-up and their reduction outweigh what they save.
constexpr std::size_t kWideFrom = 256;
#endif

}  // namespace

uint16_t transport_crc16(const uint8_t* bytes, std::size_t length) {
#if defined(__x86_64__)
  if (length >= kWideFrom && kHaveWideMultiply) return crc_wide<false>(bytes, length, nullptr);
  if (length >= 64 && kHaveMultiply) return crc_by_multiply<false>(bytes, length, nullptr);
#endif
  return crc_by_table(0, bytes, length);
}

namespace {

// The CRC of length bytes, which are copied to out on the way.
uint16_t crc_while_copying(const uint8_t* bytes, std::size_t length, uint8_t* out) {
#if defined(__x86_64__)
  if (length >= kWideFrom && kHaveWideMultiply) return crc_wide<true>(bytes, length, out);
  if (length >= 64 && kHaveMultiply) return crc_by_multiply<true>(bytes, length, out);
#endif
  if (length) std::memcpy(out, bytes, length);
  return crc_by_table(0, out, length);
}

}  // namespace

void encode_fragment_header(const FragmentHeader& h, uint8_t* out) {
  std::memset(out, 0, FRAGMENT_HEADER_SIZE);
  std::memcpy(out, kMarker, 4);
  out[4] = static_cast<uint8_t>(h.m_crc >> 8);
  out[5] = static_cast<uint8_t>(h.m_crc);
  out[6] = h.m_resend;
  put_be32(out + 8, h.m_sequence);
  put_be32(out + 12, h.m_first);
  put_be32(out + 16, h.m_last);
  out[20] = static_cast<uint8_t>(h.m_type);
  put_be32(out + 24, static_cast<uint32_t>(h.m_sender_socket));
  put_be32(out + 28, h.m_length);
}

FragmentHeader decode_fragment_header(const uint8_t* p) {
  FragmentHeader h;
  h.m_crc = static_cast<uint16_t>(p[4] << 8 | p[5]);
  h.m_resend = p[6];
  h.m_sequence = get_be32(p + 8);
  h.m_first = get_be32(p + 12);
  h.m_last = get_be32(p + 16);
  h.m_type = static_cast<char>(p[20]);
  h.m_sender_socket = static_cast<int32_t>(get_be32(p + 24));
  h.m_length = get_be32(p + 28);
  return h;
}

namespace {

// The checks of check_fragment that come before its CRC; h gets the header
// once it is there, whole the fragment's size once its length is bounded.
FragmentCheck check_frame(const uint8_t* bytes, std::size_t available, FragmentHeader& h, std::size_t& whole) {
  if (available < 4) return FragmentCheck::incomplete;
  if (std::memcmp(bytes, kMarker, 4) != 0) return FragmentCheck::bad_marker;
  if (available < FRAGMENT_HEADER_SIZE) return FragmentCheck::incomplete;
  h = decode_fragment_header(bytes);
  if (h.m_length > FRAGMENT_MAX_DATA) return FragmentCheck::too_long;
  whole = FRAGMENT_HEADER_SIZE + h.m_length;
  if (available < whole) return FragmentCheck::incomplete;
  return FragmentCheck::ok;
}

// Numbers that cannot belong to the connection would grow the owner's store
// without bound, or make a message no one could reassemble.
bool numbers_fit(const FragmentHeader& h, uint32_t next_expected) {
  const int64_t ahead = static_cast<int64_t>(h.m_sequence) - static_cast<int64_t>(next_expected);
  return h.m_first <= h.m_sequence && h.m_sequence <= h.m_last && h.m_last - h.m_first < TRANSPORT_SEQUENCE_WINDOW &&
         ahead < static_cast<int64_t>(TRANSPORT_SEQUENCE_WINDOW);
}

}  // namespace

FragmentCheck check_fragment(const uint8_t* bytes, std::size_t available, FragmentHeader& header, std::size_t& size) {
  FragmentHeader h;
  std::size_t whole = 0;
  const FragmentCheck check = check_frame(bytes, available, h, whole);
  if (check != FragmentCheck::ok) return check;
  if (transport_crc16(bytes + 8, whole - 8) != h.m_crc) return FragmentCheck::bad_crc;
  header = h;
  size = whole;
  return FragmentCheck::ok;
}

namespace {

// A fragment's data and its CRC, ready for a header. The data's part of the CRC
// does not depend on the header, so a sender can make these before it takes
// the lock that numbers the fragments.
struct UnnumberedFragment {
  std::vector<uint8_t> bytes;
  uint16_t data_crc = 0;
};

UnnumberedFragment copy_fragment_data(const uint8_t* data, std::size_t length, std::vector<uint8_t> room = {}) {
  UnnumberedFragment u;
  u.bytes = std::move(room);
  u.bytes.resize(FRAGMENT_HEADER_SIZE + length);
  u.data_crc = crc_while_copying(data, length, u.bytes.data() + FRAGMENT_HEADER_SIZE);
  return u;
}

std::unique_ptr<Fragment> number_fragment(UnnumberedFragment u, const FragmentHeader& header) {
  const std::size_t length = u.bytes.size() - FRAGMENT_HEADER_SIZE;
  FragmentHeader h = header;
  h.m_length = static_cast<uint32_t>(length);
  encode_fragment_header(h, u.bytes.data());
  const uint16_t header_crc = transport_crc16(u.bytes.data() + 8, FRAGMENT_HEADER_SIZE - 8);
  const uint16_t crc = crc_concatenate(header_crc, u.data_crc, length);
  u.bytes[4] = static_cast<uint8_t>(crc >> 8);
  u.bytes[5] = static_cast<uint8_t>(crc);
  return std::make_unique<Fragment>(std::move(u.bytes));
}

}  // namespace

std::unique_ptr<Fragment> Fragment::build(const FragmentHeader& header, const uint8_t* data, std::size_t length) {
  return number_fragment(copy_fragment_data(data, length), header);
}

std::unique_ptr<Fragment> Fragment::placed(const uint8_t* header) {
  auto f = std::make_unique<Fragment>(std::vector<uint8_t>(header, header + FRAGMENT_HEADER_SIZE));
  f->m_data_placed = true;
  return f;
}

uint32_t Fragment::sequence() const { return get_be32(m_bytes.data() + 8); }
uint32_t Fragment::first() const { return get_be32(m_bytes.data() + 12); }
uint32_t Fragment::last() const { return get_be32(m_bytes.data() + 16); }
int32_t Fragment::sender_socket() const { return static_cast<int32_t>(get_be32(m_bytes.data() + 24)); }
uint32_t Fragment::length() const { return get_be32(m_bytes.data() + 28); }

void store_fragment(FragmentStore& store, std::unique_ptr<Fragment> fragment) {
  if (!fragment) return;
  const uint32_t n = fragment->sequence();
  store[n] = std::move(fragment);
}

// ---------------------------------------------------------------------------

namespace {
// Enough for a message of 1 MiB and a window more.
constexpr std::size_t kSpareRooms = 320;
// Acks and other small fragments, which the owner frees, take no room from the spares.
constexpr std::size_t kSmallFragment = 1024;
// The longest body of an ack or keep-alive.
constexpr std::size_t kUnkeptBody = 8;
// A message's first fragments, built before its numbers are taken: one more
// than the flow limit lets out at once. The rest are built this many at a time.
constexpr std::size_t kFirstPieces = TRANSPORT_FLOW_LIMIT / (FRAGMENT_HEADER_SIZE + FRAGMENT_MAX_DATA) + 1;
constexpr std::size_t kLaterPieces = 16;
// A message longer than that sends its first few before the rest of the first
// window is built: the peer starts on them meanwhile.
constexpr std::size_t kStartPieces = 4;
}  // namespace

std::vector<uint8_t> SocketManager::spare_room() {
  std::lock_guard guard(m_spare_lock);
  if (m_spare.empty()) return {};
  std::vector<uint8_t> room = std::move(m_spare.back());
  m_spare.pop_back();
  return room;
}

void SocketManager::spare_rooms(std::size_t count, std::vector<std::vector<uint8_t>>& rooms) {
  std::lock_guard guard(m_spare_lock);
  for (; count > 0 && !m_spare.empty(); --count) {
    rooms.push_back(std::move(m_spare.back()));
    m_spare.pop_back();
  }
}

void SocketManager::keep_rooms(std::vector<std::unique_ptr<Fragment>>& fragments) {
  if (fragments.empty()) return;
  {
    std::lock_guard guard(m_spare_lock);
    for (auto& fragment : fragments) {
      if (m_spare.size() >= kSpareRooms) break;
      if (fragment->bytes().capacity() >= FRAGMENT_HEADER_SIZE + FRAGMENT_MAX_DATA) m_spare.push_back(fragment->take_bytes());
    }
  }
  fragments.clear();
}

void SocketManager::keep_room(std::unique_ptr<Fragment> fragment) {
  if (!fragment) return;
  std::vector<uint8_t> room = fragment->take_bytes();
  fragment.reset();
  if (room.capacity() < FRAGMENT_HEADER_SIZE + FRAGMENT_MAX_DATA) return;
  std::lock_guard guard(m_spare_lock);
  if (m_spare.size() < kSpareRooms) m_spare.push_back(std::move(room));
}

SocketManager::SocketManager() {
  const auto dir = plat::registry_get(plat::kProductKey, "NTW_DBG_DIR");
  if (dir && !dir->empty() && dir->size() <= kMaxDebugDirLength) {
    char name[kMaxDebugDirLength + 32];
    std::snprintf(name, sizeof name, "%s\\SM_%u.txt", dir->c_str(), static_cast<unsigned>(std::time(nullptr)));
    // Appending: two managers started in the same second share the file and
    // neither wipes the other's lines.
    m_log = plat::open_file(name, "a");
    if (m_log) m_log_path = plat::resolve_path(name);
  }
  m_mutex.create("SR_RCV");
}

SocketManager::~SocketManager() {
  m_thread.stop_and_join();
  NamedMutexLock lock(m_mutex);
  log("%u : time to die\n", tick_count());
  for (auto& [socket, entry] : m_table) {
    socket_close(socket);
    entry->m_socket = INVALID_SOCKET;  // so that the owner's close_socket_entry closes nothing twice
  }
  m_table.clear();
  if (m_log) std::fclose(m_log);
  m_log = nullptr;
}

void SocketManager::log(const char* format, ...) {
  if (!m_log) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  NamedMutexLock lock(m_mutex);
  if (!m_log) return;
  // A text file of this program ends its lines with CR LF.
  for (const char* c = line; *c; ++c) {
    if (*c == '\n') std::fputc('\r', m_log);
    std::fputc(*c, m_log);
  }
  std::fflush(m_log);
}

SocketEntry* SocketManager::find(Socket socket) {
  const auto it = m_table.find(socket);
  return it == m_table.end() ? nullptr : it->second;
}

void SocketManager::add_socket(SocketEntry* entry) {
  if (!entry) return;
  NamedMutexLock lock(m_mutex);
  socket_set_nonblocking(entry->m_socket);
  // Acks and the fragments they release are small writes; none may wait for the peer's delayed ack.
  const int on = 1;
  ::setsockopt(entry->m_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  entry->m_activity = tick_count() + TRANSPORT_KEEP_ALIVE_MS;
  m_table[entry->m_socket] = entry;
  log("%u : add %d\n", tick_count(), entry->m_socket);
}

SocketEntry* SocketManager::remove_socket(Socket socket) {
  NamedMutexLock lock(m_mutex);
  log("%u : remove %d\n", tick_count(), socket);
  const auto it = m_table.find(socket);
  if (it == m_table.end()) return nullptr;
  SocketEntry* entry = it->second;
  m_table.erase(it);
  return entry;
}

void SocketManager::remove_all_sockets() {
  NamedMutexLock lock(m_mutex);
  log("%u : remove all \n", tick_count());
  m_table.clear();
}

std::size_t SocketManager::socket_count() {
  NamedMutexLock lock(m_mutex);
  return m_table.size();
}

void SocketManager::start_receiving() {
  if (std::this_thread::get_id() == m_receive_thread_id.load()) {
    m_thread.cancel_stop();  // asked from its own pass: it simply goes on
    return;
  }
  std::lock_guard control(m_thread_control);
  if (m_thread.exists()) {
    if (!m_thread.stop_requested()) return;
    m_thread.stop_and_join();  // a thread still finishing its last pass
  }
  if (m_thread.create_suspended("SR_RCV receive", [this](const std::atomic<bool>& stop) { receive_loop(stop); }))
    m_thread.resume();
}

void SocketManager::stop_receiving() {
  if (std::this_thread::get_id() == m_receive_thread_id.load()) {
    m_thread.request_stop();
    return;
  }
  std::lock_guard control(m_thread_control);
  if (!m_thread.exists()) return;
  log("%u : rcv thread end\n", tick_count());
  // The thread gives up waiting for the lock once its flag is set, so this
  // also ends when the caller holds the lock.
  m_thread.stop();
}

bool SocketManager::is_receiving() {
  std::lock_guard control(m_thread_control);
  return m_thread.exists() && !m_thread.stop_requested();
}

void SocketManager::set_error_callback(ErrorFunction function) {
  NamedMutexLock lock(m_mutex);
  m_error = std::move(function);
}

// --- sending ---------------------------------------------------------------

bool SocketManager::flush_unsent(SocketEntry& e) {
  while (e.m_unsent_done < e.m_unsent.size()) {
    const std::size_t left = e.m_unsent.size() - e.m_unsent_done;
    const int n = socket_send(e.m_socket, e.m_unsent.data() + e.m_unsent_done,
                              static_cast<int>(std::min<std::size_t>(left, 1u << 30)));
    if (n > 0) {
      e.m_unsent_done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && (wsa_get_last_error() == WSAEWOULDBLOCK || wsa_get_last_error() == WSAEINTR)) return true;
    return false;
  }
  e.m_unsent.clear();
  e.m_unsent_done = 0;
  return true;
}

bool SocketManager::write_fragment(SocketEntry& e, const Fragment& fragment) {
  if (e.m_socket != m_gathering) return write_bytes(e, fragment.bytes().data(), fragment.size());
  if (m_log)
    log("Send Request: soc = %d, len: %d [%u]\n", e.m_socket, static_cast<int>(fragment.size()), fragment.sequence());
  m_gathered.push_back(GatheredPiece{&fragment, 0, fragment.size()});
  return true;
}

void SocketManager::detach_gathered(const Fragment& fragment) {
  for (GatheredPiece& piece : m_gathered) {
    if (piece.fragment != &fragment) continue;
    const std::size_t offset = m_gathered_bytes.size();
    const uint8_t* bytes = fragment.bytes().data() + piece.offset;
    m_gathered_bytes.insert(m_gathered_bytes.end(), bytes, bytes + piece.size);
    piece = GatheredPiece{nullptr, offset, piece.size};
  }
}

void SocketManager::drop_gathered() {
  m_gathered.clear();
  m_gathered_bytes.clear();
}

bool SocketManager::finish_gathering(SocketEntry* e, bool ok) {
  m_gathering = INVALID_SOCKET;
  if (ok && e) return flush_gathered(*e);
  drop_gathered();
  return ok;
}

bool SocketManager::flush_gathered(SocketEntry& e) {
  if (m_gathered.empty()) return flush_unsent(e);
  m_iov.clear();
  const bool queued = e.m_unsent_done < e.m_unsent.size();
  if (queued) m_iov.push_back(iovec{e.m_unsent.data() + e.m_unsent_done, e.m_unsent.size() - e.m_unsent_done});
  for (const GatheredPiece& piece : m_gathered) {
    const uint8_t* base = piece.fragment ? piece.fragment->bytes().data() : m_gathered_bytes.data();
    m_iov.push_back(iovec{const_cast<uint8_t*>(base + piece.offset), piece.size});
  }
  const std::size_t queued_size = queued ? m_iov.front().iov_len : 0;
  std::size_t next = 0;  // the first piece not wholly written
  bool ok = true;
  while (next < m_iov.size()) {
    msghdr message{};
    message.msg_iov = m_iov.data() + next;
    message.msg_iovlen = std::min<std::size_t>(m_iov.size() - next, IOV_MAX);
    const ssize_t n = ::sendmsg(e.m_socket, &message, MSG_NOSIGNAL);
    if (n < 0) {
      wsa_set_last_error(wsa_code_from_errno(errno));
      ok = wsa_get_last_error() == WSAEWOULDBLOCK || wsa_get_last_error() == WSAEINTR;
      break;
    }
    for (std::size_t left = static_cast<std::size_t>(n); left > 0;) {
      iovec& piece = m_iov[next];
      const std::size_t taken = std::min(left, piece.iov_len);
      piece.iov_base = static_cast<uint8_t*>(piece.iov_base) + taken;
      piece.iov_len -= taken;
      left -= taken;
      if (piece.iov_len == 0) ++next;
    }
    while (next < m_iov.size() && m_iov[next].iov_len == 0) ++next;
  }
  if (ok) {
    // What the socket would not take waits, in order, behind what waited before.
    if (queued) e.m_unsent_done += next > 0 ? queued_size : queued_size - m_iov.front().iov_len;
    if (e.m_unsent_done == e.m_unsent.size()) {
      e.m_unsent.clear();
      e.m_unsent_done = 0;
    }
    for (std::size_t i = std::max<std::size_t>(next, queued ? 1 : 0); i < m_iov.size(); ++i) {
      const uint8_t* bytes = static_cast<const uint8_t*>(m_iov[i].iov_base);
      e.m_unsent.insert(e.m_unsent.end(), bytes, bytes + m_iov[i].iov_len);
    }
    if (e.m_unsent.size() - e.m_unsent_done > TRANSPORT_UNSENT_CAP) {
      wsa_set_last_error(WSAENOBUFS);
      ok = false;
    }
  }
  drop_gathered();
  if (!ok) log("%u : Send Error\n", tick_count());
  return ok;
}

bool SocketManager::write_bytes(SocketEntry& e, const uint8_t* bytes, std::size_t size) {
  if (m_log) log("Send Request: soc = %d, len: %d [%u]\n", e.m_socket, static_cast<int>(size), get_be32(bytes + 8));
  std::size_t done = 0;
  bool ok = true;
  // Bytes queued earlier go first, or the stream would be out of order. While
  // its received bytes are handled, a connection's writes are gathered and
  // leave together afterwards.
  if (e.m_socket == m_gathering) {
    m_gathered.push_back(GatheredPiece{nullptr, m_gathered_bytes.size(), size});
    m_gathered_bytes.insert(m_gathered_bytes.end(), bytes, bytes + size);
    return true;
  }
  if (e.m_unsent_done == e.m_unsent.size()) {
    while (done < size) {
      const int n = socket_send(e.m_socket, bytes + done, static_cast<int>(size - done));
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && (wsa_get_last_error() == WSAEWOULDBLOCK || wsa_get_last_error() == WSAEINTR)) {
        break;
      } else {
        ok = false;
        break;
      }
    }
  }
  if (ok && done < size) {
    if (e.m_unsent_done > 0 && e.m_unsent_done == e.m_unsent.size()) {
      e.m_unsent.clear();
      e.m_unsent_done = 0;
    }
    e.m_unsent.insert(e.m_unsent.end(), bytes + done, bytes + size);
    if (e.m_unsent.size() - e.m_unsent_done > TRANSPORT_UNSENT_CAP) {
      wsa_set_last_error(WSAENOBUFS);
      ok = false;
    }
  }
  if (!ok) {
    log("%u : Send Error\n", tick_count());
    return false;
  }
  log("Send Request Done: soc %d\n", e.m_socket);
  return true;
}

void SocketManager::enter_sent(SocketEntry& e, std::unique_ptr<Fragment> fragment) {
  if (is_unkept_type(fragment->type())) {
    detach_gathered(*fragment);
    return keep_room(std::move(fragment));
  }
  e.m_outstanding += static_cast<int32_t>(fragment->size());
  // Numbers only grow, so each goes in at the end.
  const uint32_t n = fragment->sequence();
  e.m_kept.emplace_hint(e.m_kept.end(), n, std::move(fragment));
}

void SocketManager::fail_socket(Socket socket) {
  log("%u : Socket  %d disaster\n", tick_count(), socket);
  drop_connection(socket, "send or receive failed");
}

void SocketManager::drop_connection(Socket socket, const char* reason) {
  const auto it = m_table.find(socket);
  if (it == m_table.end()) return;
  m_table.erase(it);
  // The owner may free the kept fragments the gathering refers to.
  if (socket == m_gathering) drop_gathered();
  ::shutdown(socket, SHUT_RDWR);
  log("%u : Socket  %d dropped: %s\n", tick_count(), socket, reason);
  if (m_error) {
    const ErrorFunction error = m_error;  // the callback may replace it
    error(socket);
  }
}

bool SocketManager::send_unkept(Socket socket, char type, const uint8_t* body, std::size_t length) {
  NamedMutexLock lock(m_mutex);
  SocketEntry* e = find(socket);
  if (!e) return true;
  // One fragment that is never kept: built on the stack, as many are sent as fragments received.
  uint8_t bytes[FRAGMENT_HEADER_SIZE + kUnkeptBody];
  FragmentHeader h;
  h.m_sequence = h.m_first = h.m_last = e->m_next_send++;
  h.m_type = type;
  h.m_sender_socket = socket;
  h.m_length = static_cast<uint32_t>(length);
  encode_fragment_header(h, bytes);
  std::memcpy(bytes + FRAGMENT_HEADER_SIZE, body, length);
  const uint16_t crc = transport_crc16(bytes + 8, FRAGMENT_HEADER_SIZE - 8 + length);
  bytes[4] = static_cast<uint8_t>(crc >> 8);
  bytes[5] = static_cast<uint8_t>(crc);
  if (m_log) log("%u : Socket  %d send_pkt %c\n", tick_count(), socket, type);
  if (write_bytes(*e, bytes, FRAGMENT_HEADER_SIZE + length)) return true;
  fail_socket(socket);
  return false;
}

bool SocketManager::send_message(Socket socket, char type, const uint8_t* bytes, std::size_t length) {
  if (!bytes || length == 0) return true;
  const std::size_t pieces = (length + FRAGMENT_MAX_DATA - 1) / FRAGMENT_MAX_DATA;
  if (pieces > TRANSPORT_SEQUENCE_WINDOW) {
    // The peer could never take it in.
    NamedMutexLock lock(m_mutex);
    if (!find(socket)) return true;
    log("%u : Socket  %d message of %zu bytes too long\n", tick_count(), socket, length);
    return false;
  }
  // Copying and most of the CRC need no lock: the receive thread goes on with
  // acknowledgements meanwhile. Only taking the numbers needs it. A window's
  // worth is built first; the rest is built while that travels.
  std::vector<UnnumberedFragment> prepared;
  std::size_t offset = 0;
  // Adds up to count more pieces behind those not yet numbered. Their rooms
  // are taken at once: the receive thread gives rooms back with every ack.
  std::vector<std::vector<uint8_t>> rooms;
  const auto prepare = [&](std::size_t count) {
    const std::size_t left = (length - offset + FRAGMENT_MAX_DATA - 1) / FRAGMENT_MAX_DATA;
    rooms.clear();
    spare_rooms(std::min(count, left), rooms);
    for (const std::size_t end = prepared.size() + count; offset < length && prepared.size() < end;
         offset += FRAGMENT_MAX_DATA) {
      const std::size_t piece = std::min<std::size_t>(FRAGMENT_MAX_DATA, length - offset);
      std::vector<uint8_t> room;
      if (piece > kSmallFragment && !rooms.empty()) {
        room = std::move(rooms.back());
        rooms.pop_back();
      }
      prepared.push_back(copy_fragment_data(bytes + offset, piece, std::move(room)));
    }
  };
  prepare(pieces > kFirstPieces ? kStartPieces : kFirstPieces);

  NamedMutexLock lock(m_mutex);
  SocketEntry* e = find(socket);
  if (!e) return true;
  FragmentHeader h;
  h.m_first = e->m_next_send;
  h.m_last = h.m_first + static_cast<uint32_t>(pieces) - 1;
  h.m_type = type;
  h.m_sender_socket = socket;
  // The numbers are all taken now: acks made meanwhile are numbered behind them.
  e->m_next_send += static_cast<uint32_t>(pieces);
  uint32_t next = h.m_first;
  const bool bypass = bypasses_flow_limit(type);
  // Another message still being built goes first; this one waits behind it.
  const bool behind = !bypass && e->m_building;
  const bool build_later = !bypass && !behind && offset < length;
  if (!build_later) prepare(pieces);
  std::vector<std::unique_ptr<Fragment>> numbered;
  const auto number_prepared = [&] {
    numbered.clear();
    for (UnnumberedFragment& piece : prepared) {
      h.m_sequence = next++;
      numbered.push_back(number_fragment(std::move(piece), h));
    }
    prepared.clear();
  };
  // Writes what the window lets out, holds the rest; nothing overtakes
  // fragments already held, so messages leave in order.
  const auto send_numbered = [&] {
    const bool gather = numbered.size() > 1 && m_gathering == INVALID_SOCKET;
    if (gather) m_gathering = socket;
    bool ok = true;
    for (auto& fragment : numbered) {
      if (behind) {
        e->m_behind.push_back(std::move(fragment));
      } else if (bypass || (e->m_outstanding <= TRANSPORT_FLOW_LIMIT && e->m_held.empty())) {
        if (m_log) log("%u : Socket  %d send_pkt %c\n", tick_count(), socket, type);
        ok = write_fragment(*e, *fragment);
        enter_sent(*e, std::move(fragment));
        if (!ok) break;
      } else {
        e->m_held.push_back(std::move(fragment));
      }
    }
    numbered.clear();
    if (gather) ok = finish_gathering(e, ok);
    return ok;
  };
  number_prepared();
  if (!send_numbered()) {
    fail_socket(socket);
    return false;
  }
  if (!build_later) return true;

  // The rest is built and numbered outside the lock and left where the receive
  // thread takes it as acknowledgements open the window. This thread takes the
  // lock between pieces only when the window had room for more than was built,
  // and only when the lock is free: waiting for it while the receive thread
  // acts on acknowledgements would cost a wake-up each time, and holding it
  // when the receive thread wants it would leave the window waiting for this
  // thread. Only the last pieces wait for the lock.
  const auto built = std::make_shared<BuiltFragments>();
  e->m_building = true;
  e->m_built = built;
  m_mutex.release();
  for (;;) {
    prepare(kLaterPieces);
    number_prepared();
    bool wanted = false;
    {
      std::lock_guard guard(built->lock);
      for (auto& fragment : numbered) built->fragments.push_back(std::move(fragment));
      wanted = built->window_open;
    }
    numbered.clear();
    const bool last = offset >= length;
    if (last)
      take_lock_quietly();
    else if (!wanted || m_mutex.wait(0) != WAIT_OBJECT_0)
      continue;
    // Closed or dropped meanwhile: nothing more goes out.
    if (find(socket) != e || e->m_built != built) return true;
    if (last) break;
    if (!release_held(*e)) {
      e->m_building = false;
      e->m_built.reset();
      fail_socket(socket);
      return false;
    }
    m_mutex.release();
  }
  take_built(*e);
  e->m_building = false;
  e->m_built.reset();
  while (!e->m_behind.empty()) {
    e->m_held.push_back(std::move(e->m_behind.front()));
    e->m_behind.pop_front();
  }
  if (release_held(*e)) return true;
  fail_socket(socket);
  return false;
}

bool SocketManager::send_status(Socket socket, const std::vector<uint8_t>& packet) {
  return send_message(socket, NET_STATUS, packet.data(), packet.size());
}

bool SocketManager::send_chat(Socket socket, const std::vector<uint8_t>& packet) {
  return send_message(socket, NET_CHAT, packet.data(), packet.size());
}

bool SocketManager::send_ack(Socket socket, uint32_t sequence, int32_t sender_socket) {
  uint8_t body[8];
  put_be32(body, sequence);
  put_be32(body + 4, static_cast<uint32_t>(sender_socket));
  return send_unkept(socket, NET_ACK, body, sizeof body);
}

bool SocketManager::send_keep_alive(SocketEntry& entry) {
  uint8_t body[4];
  put_be32(body, entry.m_next_expected);
  return send_unkept(entry.m_socket, NET_KEEP_ALIVE, body, sizeof body);
}

bool SocketManager::send_resend_request(Socket socket, uint32_t sequence) {
  uint8_t body[4];
  put_be32(body, sequence);
  return send_message(socket, NET_RESEND_REQUEST, body, sizeof body);
}

// --- the owner's transport messages ----------------------------------------

void SocketManager::handle_keep_alive(Socket socket, const Fragment& message) {
  NamedMutexLock lock(m_mutex);
  SocketEntry* e = find(socket);
  if (!e) return;
  if (message.length() < 4) return fault_connection(*this, *e, "short keep-alive");
  // The peer expects N next, so N itself is the first it may lack.
  const uint32_t n = get_be32(message.data());
  if (n >= e->m_next_send) return;
  for (auto it = e->m_kept.lower_bound(n); it != e->m_kept.end() && it->first < e->m_next_send; ++it) {
    if (!it->second) continue;
    detach_gathered(*it->second);
    it->second->set_resend_flag();
    log("%u : Socket  %d Resend %c\n", tick_count(), socket, it->second->type());
    if (!write_fragment(*e, *it->second)) fail_socket(socket);
    return;
  }
}

void SocketManager::handle_resend_request(Socket socket, const Fragment& message) {
  NamedMutexLock lock(m_mutex);
  SocketEntry* e = find(socket);
  if (!e) return;
  if (message.length() < 4) return fault_connection(*this, *e, "short resend request");
  const uint32_t s = get_be32(message.data());
  if (s < e->m_oldest_unacknowledged || s >= e->m_next_send) return;
  const auto it = e->m_kept.find(s);
  if (it == e->m_kept.end() || !it->second) return;
  detach_gathered(*it->second);
  it->second->set_resend_flag();
  log("%u : Socket  %d proc resend %c\n", tick_count(), socket, it->second->type());
  if (!write_fragment(*e, *it->second)) fail_socket(socket);
}

void SocketManager::handle_ack(Socket socket, const Fragment& message) {
  // The ticks of lines written for every ack are read only when there is a log.
  if (m_log) log("%u : Socket  %d seq respose\n", tick_count(), socket);
  NamedMutexLock lock(m_mutex);
  if (m_log) log("%u : Socket  %d seq respose\n", tick_count(), socket);
  // Matched on the connection it came in on: the socket number inside is the
  // peer's word and could name another player's connection.
  SocketEntry* e = find(socket);
  if (!e) return;
  if (message.length() < 8) return fault_connection(*this, *e, "short acknowledgement");
  // The receive thread acted on it when it arrived; once more changes nothing
  // unless the fragment came some other way.
  if (!act_on_ack(*e, get_be32(message.data()))) return fail_socket(socket);
  if (m_log) log("%u : Socket  %d seq response Done\n", tick_count(), socket);
}

bool SocketManager::settle_ack(SocketEntry& e, uint32_t q, std::vector<std::unique_ptr<Fragment>>& done) {
  const auto acked = e.m_kept.find(q);
  // Acted on already, as it arrived: the window is as that left it.
  if (acked == e.m_kept.end() && q < e.m_oldest_unacknowledged) return false;
  if (acked != e.m_kept.end()) {
    e.m_outstanding -= static_cast<int32_t>(acked->second->size());
    detach_gathered(*acked->second);
    done.push_back(std::move(acked->second));
    e.m_kept.erase(acked);
  }
  // Never past the numbers sent, whatever the peer claims.
  while (e.m_oldest_unacknowledged <= q && e.m_oldest_unacknowledged < e.m_next_send) {
    if (e.m_kept.contains(e.m_oldest_unacknowledged)) break;
    ++e.m_oldest_unacknowledged;
  }
  return true;
}

bool SocketManager::act_on_ack(SocketEntry& e, uint32_t q) {
  std::vector<std::unique_ptr<Fragment>> done;
  const bool changed = settle_ack(e, q, done);
  keep_rooms(done);
  return !changed || release_held(e);
}

void SocketManager::take_built(SocketEntry& e) {
  if (!e.m_built) return;
  std::lock_guard guard(e.m_built->lock);
  for (auto& fragment : e.m_built->fragments) e.m_held.push_back(std::move(fragment));
  e.m_built->fragments.clear();
}

bool SocketManager::release_held(SocketEntry& e) {
  take_built(e);
  // The fragments released leave in one write.
  const bool gather = m_gathering == INVALID_SOCKET;
  if (gather) m_gathering = e.m_socket;
  bool ok = true;
  while (ok && !e.m_held.empty() && e.m_outstanding < TRANSPORT_FLOW_LIMIT) {
    std::unique_ptr<Fragment> fragment = std::move(e.m_held.front());
    e.m_held.pop_front();
    ok = write_fragment(e, *fragment);
    if (m_log) log("%u : Socket  %d proc resp %c\n", tick_count(), e.m_socket, fragment->type());
    enter_sent(e, std::move(fragment));
  }
  if (e.m_built) {
    std::lock_guard guard(e.m_built->lock);
    e.m_built->window_open = e.m_held.empty() && e.m_outstanding < TRANSPORT_FLOW_LIMIT;
  }
  if (gather) ok = finish_gathering(&e, ok);
  return ok;
}

void SocketManager::take_lock_quietly() {
  // The receive thread lets the lock go for every poll and takes it again at
  // once: a sleeping waiter would be woken, at the receive thread's cost, at
  // each of those releases and mostly find it taken again.
  for (int tries = 0; tries < 4096; ++tries) {
    if (m_mutex.wait(0) == WAIT_OBJECT_0) return;
    std::this_thread::yield();
  }
  m_mutex.wait(INFINITE);
}

// --- the receive thread ----------------------------------------------------

bool SocketManager::take_lock(const std::atomic<bool>& stop) {
  while (!stop.load())
    if (m_mutex.wait(10) == WAIT_OBJECT_0) return true;
  return false;
}

void SocketManager::receive_loop(const std::atomic<bool>& stop) {
  m_receive_thread_id.store(std::this_thread::get_id());
  std::vector<pollfd> fds;
  std::vector<int> ready;
  std::vector<short> events;
  while (!stop.load()) {
    if (!take_lock(stop)) break;
    fds.clear();
    for (const auto& [socket, entry] : m_table) {
      short wanted = POLLIN;
      if (entry->m_unsent_done < entry->m_unsent.size()) wanted |= POLLOUT;
      fds.push_back(pollfd{socket, wanted, 0});
    }
    m_mutex.release();
    // The wait outside the lock is the pass's millisecond: senders and owners
    // are never kept waiting for a peer.
    if (fds.empty() || ::poll(fds.data(), fds.size(), 1) < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (stop.load() || !take_lock(stop)) break;
    ready.clear();
    events.clear();
    for (const pollfd& p : fds) {
      if (p.revents == 0) continue;
      ready.push_back(p.fd);
      events.push_back(p.revents);
    }
    pass(ready, events);
    m_mutex.release();
  }
  m_receive_thread_id.store(std::thread::id());
  if (m_log) {
    NamedMutexLock lock(m_mutex);
    if (m_log) std::fflush(m_log);
  }
}

void SocketManager::pass(const std::vector<int>& ready_sockets, const std::vector<short>& ready_events) {
  const uint32_t tick = tick_count();

  std::vector<Socket> due;
  for (const auto& [socket, entry] : m_table)
    if (static_cast<int32_t>(tick - (entry->m_activity + TRANSPORT_KEEP_ALIVE_MS)) > 0) due.push_back(socket);
  for (Socket socket : due) {
    SocketEntry* e = find(socket);  // an earlier failure may have dropped it
    if (!e) continue;
    e->m_activity = tick;
    send_keep_alive(*e);
  }

  std::vector<std::pair<Socket, std::string>> faulted;
  for (const auto& [socket, entry] : m_table)
    if (!entry->m_fault.empty()) faulted.emplace_back(socket, entry->m_fault);
  for (const auto& [socket, reason] : faulted) drop_connection(socket, reason.c_str());

  for (std::size_t i = 0; i < ready_sockets.size(); ++i) {
    const Socket socket = ready_sockets[i];
    SocketEntry* e = find(socket);
    if (!e) continue;
    if ((ready_events[i] & POLLOUT) && !flush_unsent(*e)) {
      fail_socket(socket);
      continue;
    }
    if (ready_events[i] & (POLLIN | POLLHUP | POLLERR)) read_socket(socket, tick);
  }
}

void SocketManager::read_socket(Socket socket, uint32_t tick) {
  SocketEntry* e = find(socket);
  if (!e) return;
  // Room for one pass's bytes behind what is left of a partial fragment.
  constexpr std::size_t capacity = TRANSPORT_RECEIVE_CHUNK + FRAGMENT_HEADER_SIZE + FRAGMENT_MAX_DATA;
  if (e->m_unread.size() != capacity) e->m_unread.resize(capacity);
  if (e->m_unread_used > 0) {
    std::memmove(e->m_unread.data(), e->m_unread.data() + e->m_unread_used, e->m_unread_end - e->m_unread_used);
    e->m_unread_end -= e->m_unread_used;
    e->m_unread_used = 0;
  }
  // Straight into the buffer: zeroing 150000 bytes for every few received would
  // cost more than the transfer.
  const ssize_t n = ::recv(socket, e->m_unread.data() + e->m_unread_end,
                           std::min(TRANSPORT_RECEIVE_CHUNK, capacity - e->m_unread_end), 0);
  if (n == 0) {
    log("%u : (%s) Socket  %d Closed Other End\n", tick, "X", socket);
    drop_connection(socket, "closed by the peer");
    return;
  }
  if (n < 0) {
    wsa_set_last_error(wsa_code_from_errno(errno));
    if (wsa_get_last_error() == WSAEWOULDBLOCK || wsa_get_last_error() == WSAEINTR) return;
    fail_socket(socket);
    return;
  }
  e->m_unread_end += static_cast<std::size_t>(n);
  log("%u : (%s) Socket  %d Pulled %d bytes\n", tick, "X", socket, static_cast<int>(n));
  parse_fragments(socket, tick);
}

void SocketManager::parse_fragments(Socket socket, uint32_t tick) {
  // The acknowledgements of one pass, and whatever the owner sends back on the
  // connection meanwhile, go out in a few writes, in the order they were made.
  m_gathering = socket;
  take_fragments(socket, tick);
  if (!finish_gathering(find(socket), true)) fail_socket(socket);
}

std::size_t SocketManager::act_on_acks(SocketEntry& e, std::size_t position) {
  FragmentHeader h;
  std::size_t size = 0;
  const uint8_t* p = e.m_unread.data() + position;
  check_frame(p, e.m_unread_end - position, h, size);
  // Behind the ack at position, which is checked, only whole acks that pass
  // every check count. The window is opened once for all of them: the same
  // fragments leave, in the same order, as if each ack released its own.
  std::vector<std::unique_ptr<Fragment>> done;
  done.reserve(32);
  bool changed = false;
  for (;;) {
    changed |= settle_ack(e, get_be32(p + FRAGMENT_HEADER_SIZE), done);
    position += size;
    p = e.m_unread.data() + position;
    if (check_fragment(p, e.m_unread_end - position, h, size) != FragmentCheck::ok || h.m_type != NET_ACK ||
        h.m_length < 8 || !numbers_fit(h, e.m_next_expected))
      break;
  }
  keep_rooms(done);
  if (changed && !release_held(e)) return 0;
  return position;
}

namespace {

// The most a long message's copy is sized for at its first fragment; past it,
// the copy grows as the data comes.
constexpr std::size_t kAssemblyReserve = 4u << 20;

void forget_assembly(SocketEntry& c) {
  std::vector<uint8_t>().swap(c.m_assembly);
  c.m_assembly_parts.clear();
  c.m_assembly_first = 0;
  c.m_assembly_last = 0;
  c.m_assembly_type = 0;
}

// A fragment whose data can go straight into the connection's message: the
// next one, in order, of the long message assembled, or the first of a long
// message when none is (a message already taken out past does not count).
// Anything else, copies sent again and messages behind one not yet taken out
// included, is stored whole.
bool placeable(const SocketEntry& e, const FragmentHeader& h) {
  if (h.m_first >= h.m_last || bypasses_flow_limit(h.m_type) || !numbers_fit(h, e.m_next_expected) ||
      h.m_sequence < e.m_next_expected)
    return false;
  if (e.m_assembly_first == 0 || e.m_assembly_first < e.m_next_expected) return h.m_sequence == h.m_first;
  return e.m_assembly_first == h.m_first && e.m_assembly_last == h.m_last && e.m_assembly_type == h.m_type &&
         h.m_sequence - h.m_first == e.m_assembly_parts.size();
}

void place_data(SocketEntry& e, const FragmentHeader& h, const Fragment& fragment, const uint8_t* data) {
  if (h.m_sequence == h.m_first) {
    forget_assembly(e);
    e.m_assembly_first = h.m_first;
    e.m_assembly_last = h.m_last;
    e.m_assembly_type = h.m_type;
    const std::size_t expected = std::size_t{h.m_last - h.m_first + 1} * FRAGMENT_MAX_DATA;
    e.m_assembly.reserve(FRAGMENT_HEADER_SIZE + std::min(expected, kAssemblyReserve));
    e.m_assembly.resize(FRAGMENT_HEADER_SIZE);  // written when the message is taken out
  }
  e.m_assembly_parts.push_back(SocketEntry::PlacedPart{&fragment, e.m_assembly.size(), h.m_length});
  e.m_assembly.insert(e.m_assembly.end(), data, data + h.m_length);
}

}  // namespace

void SocketManager::take_fragments(Socket socket, uint32_t tick) {
  // Every few acknowledgements leave at once: the peer releases more fragments
  // while the rest of this pass's are still checked. Half a flow window's
  // worth: each write wakes the peer's receive thread, which costs more than
  // the fragments it releases take to check.
  constexpr int kAcksPerWrite = 12;
  int acks = 0;
  std::size_t acted_until = 0;  // the peer's acks up to here are acted on
  for (;;) {
    SocketEntry* e = find(socket);
    if (!e) return;
    const std::size_t total = e->m_unread_end;
    const std::size_t position = e->m_unread_used;
    const uint8_t* p = e->m_unread.data() + position;
    FragmentHeader h;
    std::size_t size = 0;
    FragmentCheck check = check_frame(p, total - position, h, size);
    // The fragment is copied out of the receive buffer as its CRC is checked,
    // unless its data goes straight into the message its connection assembles.
    std::vector<uint8_t> room;
    const bool place = check == FragmentCheck::ok && placeable(*e, h);
    if (place) {
      if (transport_crc16(p + 8, size - 8) != h.m_crc) check = FragmentCheck::bad_crc;
    } else if (check == FragmentCheck::ok) {
      if (size > kSmallFragment) room = spare_room();
      room.resize(size);
      std::memcpy(room.data(), p, 8);
      if (crc_while_copying(p + 8, size - 8, room.data() + 8) != h.m_crc) check = FragmentCheck::bad_crc;
    }
    if (check == FragmentCheck::incomplete) {
      if (position < total) {
        log("%u : Mismatched length len: %d  used: %d\n", tick, static_cast<int>(total), static_cast<int>(position));
        log("%u : Socket  %d Flow Length %d\n", tick, socket, static_cast<int>(total - position));
      }
      return;
    }
    if (check == FragmentCheck::bad_marker) {
      log("%u : (%s) Corrupted Data!(%d / %d)\n", tick, "X", static_cast<int>(position), static_cast<int>(total));
      report_fault(socket, "bad fragment marker");
      drop_connection(socket, "bad fragment marker");
      return;
    }
    if (check == FragmentCheck::too_long) {
      log("%u : (%s) Fragment Too Long!(%d / %d / %u)\n", tick, "X", static_cast<int>(position),
          static_cast<int>(total), h.m_length);
      report_fault(socket, "fragment length over 4096");
      drop_connection(socket, "fragment length over 4096");
      return;
    }
    if (check == FragmentCheck::bad_crc) {
      const FragmentHeader bad = decode_fragment_header(p);
      log("%u : (%s) Bad CRC Data!(%d / %d / %d)\n", tick, "X", static_cast<int>(position), static_cast<int>(total),
          static_cast<int>(FRAGMENT_HEADER_SIZE + bad.m_length));
      report_fault(socket, "bad fragment CRC");
      drop_connection(socket, "bad fragment CRC");
      return;
    }
    const int64_t ahead = static_cast<int64_t>(h.m_sequence) - static_cast<int64_t>(e->m_next_expected);
    if (!numbers_fit(h, e->m_next_expected)) {
      log("%u : (%s) Socket  %d Bad Sequence %u [%u .. %u]\n", tick, "X", socket, h.m_sequence, h.m_first, h.m_last);
      report_fault(socket, "fragment numbers out of range");
      drop_connection(socket, "fragment numbers out of range");
      return;
    }
    // An acknowledgement frees the sender's window at once: waiting until the
    // owner takes it out in order would leave it behind any message of the
    // peer's still arriving, while that peer waits on this end's window. The
    // acks right behind it are acted on with it, and what they release leaves
    // before any of them goes to the owner.
    if (h.m_type == NET_ACK && h.m_length >= 8 && position >= acted_until) {
      acted_until = act_on_acks(*e, position);
      if (acted_until == 0 || !flush_gathered(*e)) {
        fail_socket(socket);
        return;
      }
    }
    const uint8_t* data = p + FRAGMENT_HEADER_SIZE;
    auto fragment = place ? Fragment::placed(p) : std::make_unique<Fragment>(std::move(room));
    e->m_unread_used += size;
    if (!is_unkept_type(h.m_type)) {
      if (!send_ack(socket, h.m_sequence, h.m_sender_socket)) return;  // the connection is gone
      if (find(socket) != e) return;
      e->m_activity = tick;
      if (++acks % kAcksPerWrite == 0 && !flush_gathered(*e)) {
        fail_socket(socket);
        return;
      }
    }
    if (ahead < 0) {
      // A copy sent again of a fragment already taken out.
      log("%u : (%s) Socket  %d Stale %u\n", tick, "X", socket, h.m_sequence);
      keep_room(std::move(fragment));
      continue;
    }
    log("%u : Storing Packet %c # %d[%u + %u]\n", tick, h.m_type, static_cast<int>(h.m_sequence),
        static_cast<unsigned>(FRAGMENT_HEADER_SIZE), h.m_length);
    if (place) place_data(*e, h, *fragment, data);
    if (e->m_receive) e->m_receive(socket, std::move(fragment));
  }
}

// ---------------------------------------------------------------------------

std::unique_ptr<Fragment> next_received_packet(SocketManager& manager, SocketEntry& connection, FragmentStore& store,
                                               uint32_t* missing, Socket resend_socket) {
  NamedMutexLock lock(manager.m_mutex);
  const auto head = store.find(connection.m_next_expected);
  if (head == store.end() || !head->second) {
    if (!store.empty() && missing) *missing = connection.m_next_expected;
    return nullptr;
  }
  const Fragment& start = *head->second;
  const uint32_t first = start.first();
  const uint32_t last = start.last();
  if (first != start.sequence() || last < first || last - first >= TRANSPORT_SEQUENCE_WINDOW) {
    fault_connection(manager, connection, "message does not start at its first fragment");
    return nullptr;
  }
  if (first == last) {
    std::unique_ptr<Fragment> message = std::move(head->second);
    store.erase(head);
    ++connection.m_next_expected;
    return message;
  }
  // Fragments arrive in order, so until the last one is in (or something later
  // shows a gap) there is nothing to look for: no walk on every arrival.
  if (store.find(last) == store.end() && store.rbegin()->first <= last) return nullptr;
  std::vector<FragmentStore::iterator> parts;
  parts.reserve(std::size_t{last - first} + 1);
  parts.push_back(head);
  std::size_t total = start.length();
  // The parts' numbers follow one another: each is the node after the one before.
  for (auto part = std::next(head);; ++part) {
    const uint32_t n = first + static_cast<uint32_t>(parts.size());
    if (part == store.end() || part->first != n || !part->second) {
      // Once per number: acks and resend requests overtake fragments the flow
      // limit holds, so a gap can last while the peer's window is shut, and
      // asking at every arrival would make each end's request draw an ack that
      // draws the other's next request, running the numbers out of the window.
      if (store.rbegin()->first > last && connection.m_resend_asked != n) {
        connection.m_resend_asked = n;
        manager.send_resend_request(resend_socket, n);
      }
      return nullptr;
    }
    const Fragment& f = *part->second;
    if (f.first() != first || f.last() != last || f.type() != start.type()) {
      fault_connection(manager, connection, "fragments of one message disagree");
      return nullptr;
    }
    total += f.length();
    parts.push_back(part);
    if (n == last) break;
  }
  // The data placed on arrival stands for each part the store still holds as placed.
  const bool assembly_is_this = connection.m_assembly_first == first;
  bool all_placed = assembly_is_this && connection.m_assembly_parts.size() == parts.size();
  for (std::size_t i = 0; all_placed && i < parts.size(); ++i)
    all_placed = connection.m_assembly_parts[i].fragment == parts[i]->second.get();
  std::vector<uint8_t> bytes;
  if (all_placed) {
    bytes = std::move(connection.m_assembly);
  } else {
    bytes.reserve(FRAGMENT_HEADER_SIZE + total);
    bytes.resize(FRAGMENT_HEADER_SIZE);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const Fragment& f = *parts[i]->second;
      if (!f.data_placed()) {
        bytes.insert(bytes.end(), f.data(), f.data() + f.length());
        continue;
      }
      // Placed fragments are the message's first ones, in order.
      const bool known = assembly_is_this && i < connection.m_assembly_parts.size() &&
                         connection.m_assembly_parts[i].fragment == &f &&
                         connection.m_assembly_parts[i].length == f.length() &&
                         connection.m_assembly_parts[i].offset + f.length() <= connection.m_assembly.size();
      if (!known) {
        fault_connection(manager, connection, "a message's data was lost");
        return nullptr;
      }
      const uint8_t* data = connection.m_assembly.data() + connection.m_assembly_parts[i].offset;
      bytes.insert(bytes.end(), data, data + f.length());
    }
  }
  std::copy_n(start.bytes().begin(), FRAGMENT_HEADER_SIZE, bytes.begin());
  // Only this message's: a later one may already be placed behind it.
  if (assembly_is_this) forget_assembly(connection);
  put_be32(bytes.data() + 28, static_cast<uint32_t>(total));
  for (const auto& part : parts) manager.keep_room(std::move(part->second));
  store.erase(head, std::next(parts.back()));
  connection.m_next_expected += static_cast<uint32_t>(parts.size());
  return std::make_unique<Fragment>(std::move(bytes));
}

void close_socket_entry(SocketEntry& entry) {
  socket_close(entry.m_socket);
  entry.m_socket = INVALID_SOCKET;
  entry.m_kept.clear();
  entry.m_held.clear();
  entry.m_behind.clear();
  entry.m_building = false;
  entry.m_built.reset();
  forget_assembly(entry);
  entry.m_outstanding = 0;
  entry.m_unsent.clear();
  entry.m_unsent_done = 0;
}
