// Sample records for the wire tests: one order of every kind, units with every
// member set, and events and commands covering every type with a packet form,
// with null and empty strings and the "none" ids.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Source/command.h"
#include "Source/game_event.h"
#include "Source/game_snapshot.h"
#include "Source/game_unit.h"
#include "Source/order_point.h"
#include "Source/unit_order.h"

namespace samples {

// "00 00 00 11 ..." to bytes.
std::vector<uint8_t> hex(const std::string& text);
std::string to_hex(const std::vector<uint8_t>& bytes);

// An order of the kind with parameters that differ from the defaults.
std::unique_ptr<UnitOrder> order_of_kind(int kind);
OrderList one_order_per_class();

std::unique_ptr<GameUnit> own_unit();
std::unique_ptr<GameUnit> sighting();
OrderPoint order_point();

std::unique_ptr<GameSnapshot> snapshot(int width, int height, int units);

struct NamedEvent {
  std::string name;
  std::unique_ptr<GameEvent> event;
};
// Every event type with a packet form, several variants for some.
std::vector<NamedEvent> events();

struct NamedCommand {
  std::string name;
  std::unique_ptr<Command> command;
};
// Every command type 0..29, several variants for some.
std::vector<NamedCommand> commands();

}  // namespace samples
