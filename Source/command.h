// A player's request to the engine. The sender builds it, hands it to the command
// sink and deletes it after the call; commands have no clone and the engine copies
// what it keeps.
#pragma once
#include <cstdint>

enum CommandType : int32_t {
  CMD_WAKE = 0,
  CMD_SENTRY = 1,
  CMD_PRODUCTION = 2,
  CMD_TRANSFER = 3,
  CMD_REORDER_CARGO = 4,
  CMD_SET_ORDERS = 5,
  CMD_SET_ORDERS_EXECUTE = 6,
  CMD_RENAME = 7,
  CMD_END_TURN = 8,
  CMD_FLAG_PAIR = 9,
  CMD_EXECUTE_ORDERS = 10,
  CMD_GIFT = 11,
  CMD_MESSAGE = 12,
  CMD_VIEW_SEAT = 13,
  CMD_RESIGN = 14,
  CMD_ABDICATE = 15,
  CMD_END_GAME = 16,
  CMD_BUY_UNITS = 17,
  CMD_PLACE_UNIT = 18,
  CMD_SELECT_CITY = 19,
  CMD_SET_ORDER_POINT = 20,
  CMD_REMOVE_ORDER_POINT = 21,
  CMD_SET_MAP_NOTE = 22,
  CMD_ACCEPT_GIFTS = 23,
  CMD_PROPOSE_TREATY = 24,
  CMD_BREAK_TREATY = 25,
  CMD_ACCEPT_TREATY = 26,
  CMD_REFUSE_TREATY = 27,
  CMD_DISBAND = 28,
  CMD_AGREE_END_GAME = 29,
};

inline constexpr int32_t COMMAND_TYPE_COUNT = 30;

// The class that carries each type; NONE outside 0..29.
enum class CommandClass {
  NONE,
  PLAIN,  // Command: 8, 14, 15, 16, 29
  ID_LIST,
  PRODUCTION,
  TRANSFER,
  ORDERS,
  RENAME,
  FLAG_PAIR,
  UNIT_ID,
  GIFT,
  MESSAGE,
  VALUE,
  BUY_UNITS,
  TYPE_AT_LOCATION,
  LOCATION_FLAG,
  ORDER_POINT,
  MAP_NOTE,
  PAIR,
};
CommandClass command_class_of_type(int type);

class Command {
 public:
  Command(int32_t type, int32_t player) : m_command_type(type), m_player(player) {}
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  virtual ~Command() = default;

  int32_t m_command_type;
  int32_t m_player;  // the sender
};

// Same class, type, player and payload (deeply; null and empty strings differ).
// Defined with the command classes, in command_equality.cpp.
bool operator==(const Command& a, const Command& b);
