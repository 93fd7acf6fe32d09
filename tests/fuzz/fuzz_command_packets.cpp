// The body of a command packet from a remote player. A body that decodes must
// encode, and that encoding must decode to an equal command and encode to the
// same bytes again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/command.h"
#include "packets/command_packets.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::unique_ptr<Command> command = decode_command_packet(data, size);
  if (!command) return 0;
  const std::vector<uint8_t> encoded = encode_command_packet(*command);
  FUZZ_CHECK(!encoded.empty());
  FUZZ_CHECK(encoded.size() == size_command_packet(*command));
  std::unique_ptr<Command> again = decode_command_packet(encoded.data(), encoded.size());
  FUZZ_CHECK(again != nullptr);
  FUZZ_CHECK(*again == *command);
  FUZZ_CHECK(encode_command_packet(*again) == encoded);
  return 0;
}
