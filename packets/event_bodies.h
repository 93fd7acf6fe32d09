// The transfer functions of the event packet bodies, shared by the dispatcher,
// the turn report (which nests whole event packets) and the snapshot. Every
// body follows the 8-byte head (u32 event type, u32 player).
#pragma once
#include <cstddef>
#include <memory>

#include "Source/combat_event.h"
#include "Source/game_event.h"
#include "Source/game_snapshot.h"
#include "Source/player_stats.h"
#include "Source/turn_report_event.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "packets/wire.h"

inline constexpr std::size_t EVENT_HEAD_SIZE = 8;

// True for the types that have a packet form: 0 to 38 except 31.
bool event_type_has_packet(int type);

// A whole event packet, head included. The reader creates the event of the
// class its type uses; the writers fail for a type without a packet form or an
// event object that is not of its type's class.
template <class Io>
void transfer_event_packet(Io& io, std::unique_ptr<GameEvent>& event);
template <class Io>
void put_event_packet(Io& io, const GameEvent& event);

template <class Io>
void transfer_new_unit_body(Io& io, NewUnitEvent& event);
template <class Io>
void transfer_turn_report_body(Io& io, TurnReportEvent& event);
template <class Io>
void transfer_unit_update_body(Io& io, UnitUpdateEvent& event);
template <class Io>
void transfer_combat_body(Io& io, CombatEvent& event);
template <class Io>
void transfer_snapshot_body(Io& io, GameSnapshot& event);
template <class Io>
void transfer_player_statistics(Io& io, PlayerStats& stats);
