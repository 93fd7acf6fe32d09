// Every decoder, fed every truncation and random mutations of valid packets,
// refuses or decodes without reading outside the bytes (the sanitizer build
// catches any stray read).
#include <gtest/gtest.h>

#include <random>

#include "Source/combat_event.h"
#include "Source/player_events.h"
#include "Source/unit_events.h"
#include "packets/command_packets.h"
#include "packets/event_packets.h"
#include "packets/order_point_wire.h"
#include "packets/order_wire.h"
#include "packets/report_packets.h"
#include "packets/shared_forms.h"
#include "packets/unit_wire.h"
#include "tests/packets/samples.h"

namespace {

// Each decoder reads from a heap copy of exactly len bytes, so a read past the
// end lands outside the allocation.
template <class Decode>
bool decodes(const std::vector<uint8_t>& bytes, std::size_t len, Decode&& decode) {
  // The copy of exact size is what exposes a stray read: in the original vector the bytes after
  // len would still be there to read. A length of 0 still gets an allocation, but the decoder is
  // told 0.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[len ? len : 1]);
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(len), copy.get());
  return decode(copy.get(), len);
}

template <class Decode>
void check_truncations(const std::vector<uint8_t>& bytes, Decode&& decode) {
  // The full packet has to be accepted first, or a decoder that refuses whatever it gets would
  // pass the loop below.
  ASSERT_TRUE(decodes(bytes, bytes.size(), decode));
  for (std::size_t len = 0; len < bytes.size(); ++len)
    EXPECT_FALSE(decodes(bytes, len, decode)) << "accepted a truncation to " << len << " bytes";
}

template <class Decode>
void check_mutations(const std::vector<uint8_t>& bytes, unsigned seed, Decode&& decode) {
  // The seed fixes the sequence of numbers, so a failing round comes back on the next run. Taking
  // gen() with % keeps to the engine's standard output; the library distributions may differ
  // between implementations.
  std::mt19937 gen(seed);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> bad = bytes;
    int changes = 1 + static_cast<int>(gen() % 4);
    for (int i = 0; i < changes; ++i) {
      // The bytes must not be empty, as the position is a remainder by their size.
      std::size_t at = gen() % bad.size();
      // A change is a random byte, one flipped bit or an extreme value. It may leave the byte as
      // it was, so an accepted round is no failure.
      switch (gen() % 3) {
        case 0: bad[at] = static_cast<uint8_t>(gen()); break;
        case 1: bad[at] ^= static_cast<uint8_t>(1u << (gen() % 8)); break;
        default: bad[at] = (gen() % 2) ? 0xFF : 0x00; break;
      }
    }
    decodes(bad, bad.size(), decode);  // either answer is fine; no stray read
  }
}

// Accepting damaged bytes is allowed, but the event that results must be one the encoder can
// write. Its new bytes are not compared with those that were read.
auto event_decoder() {
  return [](const uint8_t* d, std::size_t n) {
    auto event = decode_event_message(d, n);
    // What was read must have a form again.
    if (event) {
      EXPECT_FALSE(encode_event_packet(*event).empty());
    }
    return event != nullptr;
  };
}

TEST(MalformedInput, EventPackets) {
  unsigned seed = 1;
  for (auto& [name, event] : samples::events()) {
    SCOPED_TRACE(name);
    auto bytes = encode_event_packet(*event);
    check_truncations(bytes, event_decoder());
    check_mutations(bytes, seed++, event_decoder());
  }
}

TEST(MalformedInput, MessageDecoders) {
  auto turn_report = [](const uint8_t* d, std::size_t n) {
    std::size_t c = 0;
    auto e = decode_turn_report_event(d, n, c);
    // Comparing c with n makes an early stop count as a refusal, even when an event came back.
    return e != nullptr && c == n;
  };
  auto placement = [](const uint8_t* d, std::size_t n) {
    std::size_t c = 0;
    auto e = decode_placement_event(d, n, c);
    return e != nullptr && c == n;
  };
  auto simple = [](const uint8_t* d, std::size_t n) {
    // c is not compared here, because decode_simple_event refuses spare bytes by itself.
    std::size_t c = 0;
    return decode_simple_event(d, n, c) != nullptr;
  };
  for (auto& [name, event] : samples::events()) {
    SCOPED_TRACE(name);
    auto bytes = encode_event_packet(*event);
    if (event->m_event_type == EVENT_TURN_REPORT) {
      check_truncations(bytes, turn_report);
      check_mutations(bytes, 7, turn_report);
    } else if (event->m_event_type == EVENT_PLACEMENT) {
      check_truncations(bytes, placement);
      check_mutations(bytes, 8, placement);
    } else if (dynamic_cast<ValueEvent*>(event.get()) || dynamic_cast<SightingLostEvent*>(event.get())) {
      // Events of these two classes have the same layout as a packet and in the simple form, so
      // the packet's bytes can go to the simple decoder as they are.
      check_truncations(bytes, simple);
      check_mutations(bytes, 9, simple);
    }
  }
}

// The compact combat blocks travel inside snapshots and turn reports without
// being looked into; unpacking one must still keep inside it, and a block it
// accepts is exactly as long as its fixed part announces.
TEST(MalformedInput, CompactCombatForm) {
  auto decode = [](const uint8_t* d, std::size_t n) {
    auto c = CombatEvent::unpack(d, n);
    if (c) {
      // Works in 64 bits, because a damaged length near 0xFFFFFFFF would wrap a 32-bit sum, which
      // might then match n by accident. For example, names of 3 and 4 bytes, 2 rounds and 1 loss
      // on either side give 72 + 3 + 4 + 16 + 4 + 4 = 103.
      auto at = [&](std::size_t i) -> uint64_t {
        return uint64_t{d[i]} << 24 | uint64_t{d[i + 1]} << 16 | uint64_t{d[i + 2]} << 8 | d[i + 3];
      };
      // 72 fixed bytes, both names, 8 per round, 4 per loss of either side.
      EXPECT_EQ(72 + at(56) + at(60) + 8 * at(64) + 4 * at(36) + 4 * at(40), n);
    }
    return c != nullptr;
  };
  unsigned seed = 300;
  for (auto& [name, event] : samples::events()) {
    auto* fight = dynamic_cast<CombatEvent*>(event.get());
    if (!fight) continue;
    SCOPED_TRACE(name);
    auto compact = fight->pack();
    check_truncations(compact, decode);
    check_mutations(compact, seed++, decode);
  }
}

TEST(MalformedInput, CommandPackets) {
  auto decode = [](const uint8_t* d, std::size_t n) {
    auto c = decode_command_packet(d, n);
    // As with events, an accepted command must have a packet again.
    if (c) {
      EXPECT_FALSE(encode_command_packet(*c).empty());
    }
    return c != nullptr;
  };
  unsigned seed = 100;
  for (auto& [name, command] : samples::commands()) {
    SCOPED_TRACE(name);
    auto bytes = encode_command_packet(*command);
    check_truncations(bytes, decode);
    check_mutations(bytes, seed++, decode);
  }
}

TEST(MalformedInput, EmbeddedForms) {
  auto unit = samples::own_unit();
  std::vector<uint8_t> unit_bytes(size_game_unit(*unit));
  WireWriter uw(unit_bytes.data(), unit_bytes.size());
  encode_game_unit(uw, *unit);
  auto unit_decoder = [](const uint8_t* d, std::size_t n) {
    std::size_t c = 0;
    return decode_game_unit(d, n, c) != nullptr;
  };
  check_truncations(unit_bytes, unit_decoder);
  check_mutations(unit_bytes, 200, unit_decoder);

  OrderPoint point = samples::order_point();
  std::vector<uint8_t> point_bytes(size_order_point(point));
  WireWriter pw(point_bytes.data(), point_bytes.size());
  encode_order_point(pw, point);
  auto point_decoder = [](const uint8_t* d, std::size_t n) {
    std::size_t c = 0;
    return decode_order_point(d, n, c) != nullptr;
  };
  check_truncations(point_bytes, point_decoder);
  check_mutations(point_bytes, 201, point_decoder);

  // Goes through the kinds by number, so a kind added below ORDER_KIND_COUNT needs a sample from
  // order_of_kind. Orders get the truncation check here and no mutations of their own.
  for (int kind = 0; kind < ORDER_KIND_COUNT; ++kind) {
    auto order = samples::order_of_kind(kind);
    std::vector<uint8_t> bytes(size_unit_order(*order));
    WireWriter ow(bytes.data(), bytes.size());
    encode_unit_order(ow, *order);
    auto order_decoder = [](const uint8_t* d, std::size_t n) {
      std::size_t c = 0;
      return decode_unit_order(d, n, c) != nullptr;
    };
    check_truncations(bytes, order_decoder);
  }

  auto snapshot = samples::snapshot(3, 2, 1);
  auto stats = encode_player_statistics(snapshot->m_stats);
  auto stats_decoder = [](const uint8_t* d, std::size_t n) {
    PlayerStats s;
    std::size_t c = 0;
    return decode_player_statistics(d, n, s, c);
  };
  check_truncations(stats, stats_decoder);
  check_mutations(stats, 202, stats_decoder);

  auto teams = encode_team_lists(snapshot->m_teams);
  auto teams_decoder = [](const uint8_t* d, std::size_t n) {
    // The list is new for each call because decode_team_lists appends to it. The result is the
    // number of bytes used, and 0 means refused.
    TeamLists t;
    return decode_team_lists(d, n, t) != 0;
  };
  check_truncations(teams, teams_decoder);
  check_mutations(teams, 203, teams_decoder);
}

}  // namespace
