// Encoding and decoding the game snapshot of a 200 x 200 map with 5,000 units,
// the largest packet of a game.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Source/game_snapshot.h"
#include "packets/event_packets.h"

namespace {

// Builds one fixed, repeatable snapshot and measures encoding it, decoding its packet and merely
// copying that packet. Building the snapshot stays outside every timed loop, and so does the
// encoding that prepares the packet for the decode and copy runs. All three report bytes per
// second over a packet of the same content, so their figures can be set side by side.
std::unique_ptr<GameSnapshot> big_snapshot() {
  auto s = std::make_unique<GameSnapshot>(0);
  s->m_turn = 120;
  s->m_width = 200;
  s->m_height = 200;
  s->allocate_terrain(200, 200, 0);
  // A repeatable pattern of values from 0 to 39; square (3, 2) gets (21 + 26) % 40 = 7.
  for (int x = 0; x < 200; ++x)
    for (int y = 0; y < 200; ++y) s->m_terrain[x][y] = static_cast<uint16_t>((x * 7 + y * 13) % 40);
  s->m_view_player = 0;
  for (int i = 0; i < 5000; ++i) {
    // Declared inside the loop so that each unit starts from an empty list and carries just its
    // own two orders, 10,000 in all.
    OrderList orders;
    orders.push_back(std::make_unique<PathOrder>(ORDER_MOVE_TO, std::vector<MapLoc>{{1, 2}, {3, 4}, {5, 6}}, 0));
    orders.push_back(std::make_unique<ValueOrder>(ORDER_ALERT, -1));
    // Units fill the map row by row, one to a square: unit 4999 stands at (199, 24).
    auto u = std::make_unique<GameUnit>(i, BasicId("IN"), LEVEL_GROUND, 0, 10, false, false, 3, 0, NO_UNIT_ID,
                                        std::vector<int32_t>{i + 1, i + 2}, MapLoc(i % 200, i / 200), false, false,
                                        100, BasicId::kNone, "Infantry Company", 1, 4, 3, false, false, orders, 0);
    s->m_units.push_back(std::move(u));
  }
  // All sightings stand on the last row, clear of the units; the column wraps after 200, so
  // sightings 0, 200 and 400 share a square.
  for (int i = 0; i < 500; ++i)
    s->m_sightings.push_back(std::make_unique<GameUnit>(0, BasicId("AR"), LEVEL_GROUND, 1, MapLoc(i % 200, 199),
                                                        10000 + i, 119, nullptr, false, nullptr, 100,
                                                        BasicId::kNone, false, false, false));
  for (int x = 0; x < 200; x += 3) s->m_road_squares.push_back(MapLoc(x, x));
  return s;
}

void BM_EncodeSnapshot(benchmark::State& state) {
  auto s = big_snapshot();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto packet = encode_event_packet(*s);
    bytes = packet.size();
    benchmark::DoNotOptimize(packet.data());
  }
  state.counters["packet_bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_EncodeSnapshot)->Unit(benchmark::kMillisecond);

void BM_DecodeSnapshot(benchmark::State& state) {
  // The snapshot is a temporary that is gone after this statement, so decoding has only the packet
  // to work from.
  auto packet = encode_event_packet(*big_snapshot());
  for (auto _ : state) {
    // The event is destroyed at the end of each pass, so freeing it is part of the measured time.
    auto event = decode_event_message(packet.data(), packet.size());
    if (!event) state.SkipWithError("the snapshot did not decode");
    benchmark::DoNotOptimize(event.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * packet.size()));
}
BENCHMARK(BM_DecodeSnapshot)->Unit(benchmark::kMillisecond);

// The floor both are measured against: a plain copy of the packet's bytes into
// a new buffer.
void BM_CopySnapshotBytes(benchmark::State& state) {
  const auto packet = encode_event_packet(*big_snapshot());
  for (auto _ : state) {
    // Allocating and freeing the buffer are timed with the copy, as a decoder too must make room
    // for its result.
    std::vector<uint8_t> copy(packet.begin(), packet.end());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * packet.size()));
}
BENCHMARK(BM_CopySnapshotBytes)->Unit(benchmark::kMillisecond);

}  // namespace
