/*
 * Maps a command type number to the class that carries its payload, and builds the orders command,
 * whose type depends on a flag.
 */
#include "Source/command.h"

#include "Source/commands.h"

// Several types can share one class, so the class alone does not tell the type. A new type needs a
// case here, or it is reported as NONE.
CommandClass command_class_of_type(int type) {
  switch (type) {
    case CMD_WAKE:
    case CMD_SENTRY:
    case CMD_ACCEPT_GIFTS:
    case CMD_DISBAND: return CommandClass::ID_LIST;
    case CMD_PRODUCTION: return CommandClass::PRODUCTION;
    case CMD_TRANSFER:
    case CMD_REORDER_CARGO: return CommandClass::TRANSFER;
    case CMD_SET_ORDERS:
    case CMD_SET_ORDERS_EXECUTE: return CommandClass::ORDERS;
    case CMD_RENAME: return CommandClass::RENAME;
    case CMD_END_TURN:
    case CMD_RESIGN:
    case CMD_ABDICATE:
    case CMD_END_GAME:
    case CMD_AGREE_END_GAME: return CommandClass::PLAIN;
    case CMD_FLAG_PAIR: return CommandClass::FLAG_PAIR;
    case CMD_EXECUTE_ORDERS: return CommandClass::UNIT_ID;
    case CMD_GIFT: return CommandClass::GIFT;
    case CMD_MESSAGE: return CommandClass::MESSAGE;
    case CMD_VIEW_SEAT:
    case CMD_REMOVE_ORDER_POINT: return CommandClass::VALUE;
    case CMD_BUY_UNITS: return CommandClass::BUY_UNITS;
    case CMD_PLACE_UNIT: return CommandClass::TYPE_AT_LOCATION;
    case CMD_SELECT_CITY: return CommandClass::LOCATION_FLAG;
    case CMD_SET_ORDER_POINT: return CommandClass::ORDER_POINT;
    case CMD_SET_MAP_NOTE: return CommandClass::MAP_NOTE;
    case CMD_PROPOSE_TREATY:
    case CMD_BREAK_TREATY:
    case CMD_ACCEPT_TREATY:
    case CMD_REFUSE_TREATY: return CommandClass::PAIR;
    default: return CommandClass::NONE;
  }
}

// The orders are cloned, so the caller's list may change or go away while the command lives. The
// current order index is stored as given, without a check against the length of the list.
OrdersCommand::OrdersCommand(int32_t player, int32_t unit_id, const OrderList& orders,
                             int32_t cur_order, bool execute)
    : Command(execute ? CMD_SET_ORDERS_EXECUTE : CMD_SET_ORDERS, player),
      m_orders(clone_orders(orders)),
      m_cur_order(cur_order),
      m_unit_id(unit_id) {}
