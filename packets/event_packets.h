// The big-endian packet of every GameEvent: u32 event type, u32 player, then the
// body of the type. Remote players receive events in this form, and saved games
// keep pending events in it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/game_event.h"
#include "Source/map_events.h"
#include "Source/turn_report_event.h"

// The packet size; 0 for a type without a packet form (31, 39, 40, 41 and
// anything outside 0..41) or an event that has none (a missing unit, order
// point or note where the body needs one).
std::size_t size_event_packet(const GameEvent& event);
// The packet; empty where size_event_packet is 0.
std::vector<uint8_t> encode_event_packet(const GameEvent& event);
// A new event read from the front of the bytes, with the bytes it took; null for
// a type without a packet form or a packet that does not fit in len.
std::unique_ptr<GameEvent> decode_event_packet(const uint8_t* data, std::size_t len, std::size_t& consumed);
// The same for a message that holds exactly one packet: bytes left over make it
// malformed.
std::unique_ptr<GameEvent> decode_event_message(const uint8_t* data, std::size_t len);

// The 12-byte simple form (type, player, value) of the ValueEvent types and of
// type 7, as the buy-points and city-selection messages carry it. Empty for any
// other event.
std::vector<uint8_t> encode_simple_event(const GameEvent& event);
// A ValueEvent of the type at offset 0 (a SightingLostEvent for type 7); null
// for a type without the simple form, so that no handler meets an event whose
// class does not match its type.
std::unique_ptr<GameEvent> decode_simple_event(const uint8_t* data, std::size_t len, std::size_t& consumed);
// The placement message: exactly one packet of type 24, else null (bytes left
// over make it malformed); consumed is then len.
std::unique_ptr<PlacementEvent> decode_placement_event(const uint8_t* data, std::size_t len,
                                                       std::size_t& consumed);
// The turn-start message: exactly one packet of type 4, else null.
std::unique_ptr<TurnReportEvent> decode_turn_report_event(const uint8_t* data, std::size_t len,
                                                          std::size_t& consumed);
