// The fragment transport's receive side: the bytes are a stream from a peer,
// taken fragment by fragment as the receive thread does. Every fragment that
// passes the check is rebuilt from its header and data; the rebuilt one must
// pass the check too and read back the same fields and data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "control/socket_manager.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FragmentStore store;
  std::size_t offset = 0;
  while (offset < size) {
    FragmentHeader header;
    std::size_t whole = 0;
    const FragmentCheck check = check_fragment(data + offset, size - offset, header, whole);
    if (check != FragmentCheck::ok) break;  // the connection would be closed here
    FUZZ_CHECK(whole >= FRAGMENT_HEADER_SIZE && whole <= size - offset);
    FUZZ_CHECK(header.m_length <= FRAGMENT_MAX_DATA);
    FUZZ_CHECK(whole == FRAGMENT_HEADER_SIZE + header.m_length);
    FUZZ_CHECK(header == decode_fragment_header(data + offset));

    auto fragment = std::make_unique<Fragment>(std::vector<uint8_t>(data + offset, data + offset + whole));
    FUZZ_CHECK(fragment->sequence() == header.m_sequence);
    FUZZ_CHECK(fragment->first() == header.m_first);
    FUZZ_CHECK(fragment->last() == header.m_last);
    FUZZ_CHECK(fragment->type() == header.m_type);
    FUZZ_CHECK(fragment->sender_socket() == header.m_sender_socket);
    FUZZ_CHECK(fragment->length() == header.m_length);

    // Reserved header bytes may be anything under a valid CRC; the rebuilt
    // fragment has them zero, so only its CRC may differ.
    auto rebuilt = Fragment::build(header, fragment->data(), header.m_length);
    FragmentHeader again;
    std::size_t again_size = 0;
    FUZZ_CHECK(check_fragment(rebuilt->bytes().data(), rebuilt->size(), again, again_size) == FragmentCheck::ok);
    FUZZ_CHECK(again_size == whole);
    FragmentHeader expected = header;
    expected.m_crc = again.m_crc;
    FUZZ_CHECK(again == expected);
    FUZZ_CHECK(std::memcmp(rebuilt->data(), fragment->data(), header.m_length) == 0);

    uint8_t encoded[FRAGMENT_HEADER_SIZE];
    encode_fragment_header(header, encoded);
    FUZZ_CHECK(decode_fragment_header(encoded) == header);

    store_fragment(store, std::move(fragment));
    offset += whole;
  }
  return 0;
}
