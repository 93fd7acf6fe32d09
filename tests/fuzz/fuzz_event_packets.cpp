// The game-play events a host sends to its remote players: whole event packets
// (a snapshot and a turn report among them, which nest units, orders, players
// and further packets), event messages, the simple form and the placement and
// turn-start messages. The first byte picks the reader, the rest is the input.
// A packet that decodes must take no more than it was given, encode to
// size_event_packet bytes, and that encoding must decode, taking all of it, to
// an equal event that encodes to the same bytes. The message readers must agree
// with the packet reader on where a packet ends.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/game_event.h"
#include "Source/game_snapshot.h"
#include "Source/map_events.h"
#include "Source/turn_report_event.h"
#include "packets/event_packets.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The checks every decoded event goes through; gives its encoding.
Bytes check_event(const GameEvent& event) {
  const Bytes encoded = encode_event_packet(event);
  FUZZ_CHECK(!encoded.empty());
  FUZZ_CHECK(size_event_packet(event) == encoded.size());
  std::size_t consumed = 0;
  std::unique_ptr<GameEvent> again = decode_event_packet(encoded.data(), encoded.size(), consumed);
  FUZZ_CHECK(again != nullptr);
  FUZZ_CHECK(consumed == encoded.size());
  FUZZ_CHECK(again->m_event_type == event.m_event_type);
  FUZZ_CHECK(*again == event);
  FUZZ_CHECK(encode_event_packet(*again) == encoded);
  FUZZ_CHECK(decode_event_message(encoded.data(), encoded.size()) != nullptr);
  return encoded;
}

void event_packet(const uint8_t* data, std::size_t len) {
  std::size_t consumed = 0;
  std::unique_ptr<GameEvent> event = decode_event_packet(data, len, consumed);
  // The message reader takes exactly the packets that fill their bytes.
  std::unique_ptr<GameEvent> message = decode_event_message(data, len);
  if (!event) {
    FUZZ_CHECK(message == nullptr);
    return;
  }
  FUZZ_CHECK(consumed <= len);
  FUZZ_CHECK((message != nullptr) == (consumed == len));
  if (message) {
    FUZZ_CHECK(*message == *event);
    // The readers of the single-type messages take what the packet reader takes.
    std::size_t used = 0;
    const EventClass c = event_class_of_type(event->m_event_type);
    if (c == EventClass::VALUE || c == EventClass::SIGHTING_LOST) {
      std::unique_ptr<GameEvent> simple = decode_simple_event(data, len, used);
      FUZZ_CHECK((simple != nullptr) == (len == 12));
      if (simple) FUZZ_CHECK(*simple == *event);
    } else if (event->m_event_type == EVENT_PLACEMENT) {
      std::unique_ptr<PlacementEvent> placement = decode_placement_event(data, len, used);
      FUZZ_CHECK(placement != nullptr && used == len && *placement == *event);
    } else if (event->m_event_type == EVENT_TURN_REPORT) {
      std::unique_ptr<TurnReportEvent> report = decode_turn_report_event(data, len, used);
      FUZZ_CHECK(report != nullptr && used == len && *report == *event);
    }
  }
  // Writing drops only what reads back the same (a repeated key, bytes after
  // a string's first NUL), so the encoding is never longer than the packet.
  FUZZ_CHECK(check_event(*event).size() <= consumed);
  // The packet is read from its own bytes alone: what follows does not matter.
  std::size_t again_consumed = 0;
  std::unique_ptr<GameEvent> prefix = decode_event_packet(data, consumed, again_consumed);
  FUZZ_CHECK(prefix != nullptr);
  FUZZ_CHECK(again_consumed == consumed);
  FUZZ_CHECK(*prefix == *event);
}

void simple_event(const uint8_t* data, std::size_t len) {
  std::size_t consumed = 0;
  std::unique_ptr<GameEvent> event = decode_simple_event(data, len, consumed);
  if (!event) return;
  FUZZ_CHECK(len == 12 && consumed == 12);
  const EventClass c = event_class_of_type(event->m_event_type);
  FUZZ_CHECK(c == EventClass::VALUE || c == EventClass::SIGHTING_LOST);
  // Three plain integers: the form comes back byte for byte.
  FUZZ_CHECK(encode_simple_event(*event) == Bytes(data, data + len));
  check_event(*event);
}

void placement(const uint8_t* data, std::size_t len) {
  std::size_t consumed = 0;
  std::unique_ptr<PlacementEvent> event = decode_placement_event(data, len, consumed);
  if (!event) return;
  FUZZ_CHECK(consumed == len);
  FUZZ_CHECK(event->m_event_type == EVENT_PLACEMENT);
  const Bytes encoded = check_event(*event);
  std::size_t again_consumed = 0;
  std::unique_ptr<PlacementEvent> again = decode_placement_event(encoded.data(), encoded.size(), again_consumed);
  FUZZ_CHECK(again != nullptr);
  FUZZ_CHECK(again_consumed == encoded.size());
  FUZZ_CHECK(*again == *event);
}

void turn_report(const uint8_t* data, std::size_t len) {
  std::size_t consumed = 0;
  std::unique_ptr<TurnReportEvent> event = decode_turn_report_event(data, len, consumed);
  if (!event) return;
  FUZZ_CHECK(consumed == len);
  FUZZ_CHECK(event->m_event_type == EVENT_TURN_REPORT);
  const Bytes encoded = check_event(*event);
  std::size_t again_consumed = 0;
  std::unique_ptr<TurnReportEvent> again = decode_turn_report_event(encoded.data(), encoded.size(), again_consumed);
  FUZZ_CHECK(again != nullptr);
  FUZZ_CHECK(again_consumed == encoded.size());
  FUZZ_CHECK(*again == *event);
}

// A snapshot message: the grid has the size the header gives.
void snapshot(const uint8_t* data, std::size_t len) {
  std::unique_ptr<GameEvent> event = decode_event_message(data, len);
  if (!event) return;
  const auto* snap = dynamic_cast<const GameSnapshot*>(event.get());
  if (!snap) return;
  FUZZ_CHECK(event->m_event_type == EVENT_SNAPSHOT);
  FUZZ_CHECK(snap->m_width >= 0 && snap->m_height >= 0);
  FUZZ_CHECK(snap->m_terrain.size() == static_cast<std::size_t>(snap->m_width));
  for (const auto& column : snap->m_terrain) FUZZ_CHECK(column.size() == static_cast<std::size_t>(snap->m_height));
  FUZZ_CHECK(snap->m_resource_squares.size() == snap->m_resource_values.size());
  FUZZ_CHECK(check_event(*event).size() <= len);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto [which, body, len] = fuzz::select_reader(data, size, 5);
  if (!body) return 0;
  switch (which) {
    case 0:
      event_packet(body, len);
      break;
    case 1:
      simple_event(body, len);
      break;
    case 2:
      placement(body, len);
      break;
    case 3:
      turn_report(body, len);
      break;
    case 4:
      snapshot(body, len);
      break;
  }
  return 0;
}
