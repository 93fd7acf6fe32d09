// The command classes with a payload. Constructors take the player first, then
// the payload in member order; classes serving several types take the type first.
#pragma once
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/command.h"
#include "Source/map_loc.h"
#include "Source/map_note.h"
#include "Source/order_point.h"
#include "Source/owned_string.h"
#include "Source/unit_order.h"
#include "settings/basic_id.h"

// 0 wake, 1 sentry, 23 accept gifts, 28 disband.
class IdListCommand : public Command {
 public:
  IdListCommand(int32_t type, int32_t player, const std::vector<int32_t>& ids)
      : Command(type, player), m_ids(ids) {}
  std::vector<int32_t> m_ids;
};

// 2: change what the listed producers of one type produce.
class ProductionCommand : public Command {
 public:
  ProductionCommand(int32_t player, BasicId producer_type, const std::vector<int32_t>& producer_ids,
                    int32_t product, int32_t count)
      : Command(CMD_PRODUCTION, player), m_producer_type(producer_type), m_product(product),
        m_producer_ids(producer_ids), m_count(count) {}
  BasicId m_producer_type;
  int32_t m_product;  // type value to produce, -1 to stop
  std::vector<int32_t> m_producer_ids;
  int32_t m_count;  // INT_MAX unlimited
};

// 3: move m_id_a out of carrier m_id_b into carrier m_id_c. 4: in carrier m_id_a
// put m_id_b just before m_id_c.
class TransferCommand : public Command {
 public:
  TransferCommand(int32_t type, int32_t player, int32_t id_a, int32_t id_b, int32_t id_c)
      : Command(type, player), m_id_a(id_a), m_id_b(id_b), m_id_c(id_c) {}
  int32_t m_id_a;
  int32_t m_id_b;
  int32_t m_id_c;
};

// 5 set orders, 6 set and execute them.
class OrdersCommand : public Command {
 public:
  // Clones every order; the execute flag makes the type 6, else 5.
  OrdersCommand(int32_t player, int32_t unit_id, const OrderList& orders, int32_t cur_order,
                bool execute);
  OrderList m_orders;
  int32_t m_cur_order;  // -1 none
  int32_t m_unit_id;
};

// 7.
class RenameCommand : public Command {
 public:
  RenameCommand(int32_t player, int32_t unit_id, const char* name)
      : Command(CMD_RENAME, player), m_unit_id(unit_id), m_name(name) {}
  int32_t m_unit_id;
  OwnedString m_name;
};

// 9: has a form but no handler (always refused).
class FlagPairCommand : public Command {
 public:
  FlagPairCommand(int32_t player, int32_t value_a, int32_t value_b, bool flag)
      : Command(CMD_FLAG_PAIR, player), m_value_a(value_a), m_value_b(value_b), m_flag(flag) {}
  int32_t m_value_a;
  int32_t m_value_b;
  bool m_flag;
};

// 10: execute the unit's orders now.
class UnitIdCommand : public Command {
 public:
  UnitIdCommand(int32_t player, int32_t unit_id) : Command(CMD_EXECUTE_ORDERS, player), m_unit_id(unit_id) {}
  int32_t m_unit_id;
};

// 11: the giver is always the sender.
class GiftCommand : public Command {
 public:
  GiftCommand(int32_t player, int32_t receiver, int32_t unit_id)
      : Command(CMD_GIFT, player), m_giver(player), m_receiver(receiver), m_unit_id(unit_id) {}
  int32_t m_giver;
  int32_t m_receiver;
  int32_t m_unit_id;
};

// 12: chat to the listed players.
class MessageCommand : public Command {
 public:
  MessageCommand(int32_t player, const char* text, const std::vector<int32_t>& receivers)
      : Command(CMD_MESSAGE, player), m_text(text), m_receivers(receivers) {}
  OwnedString m_text;
  std::vector<int32_t> m_receivers;
};

// 13 view a seat after the game, 21 remove an order point.
class ValueCommand : public Command {
 public:
  ValueCommand(int32_t type, int32_t player, int32_t value) : Command(type, player), m_value(value) {}
  int32_t m_value;
};

struct UnitPurchase {
  BasicId m_type;
  int32_t m_count = 0;
  bool operator==(const UnitPurchase&) const = default;
};

// 17: starts empty; the builder appends purchases.
class BuyUnitsCommand : public Command {
 public:
  explicit BuyUnitsCommand(int32_t player) : Command(CMD_BUY_UNITS, player) {}
  void add_purchase(BasicId type, int32_t count) { m_purchases.push_back(UnitPurchase{type, count}); }
  std::vector<UnitPurchase> m_purchases;
};

// 18: place (or discard) one bought unit.
class TypeAtLocationCommand : public Command {
 public:
  TypeAtLocationCommand(int32_t player, BasicId type, bool place, MapLoc loc)
      : Command(CMD_PLACE_UNIT, player), m_type(type), m_place(place), m_loc(loc) {}
  BasicId m_type;
  bool m_place;
  MapLoc m_loc;
};

// 19: take the city on the square, or pass.
class LocationFlagCommand : public Command {
 public:
  LocationFlagCommand(int32_t player, bool select, MapLoc loc)
      : Command(CMD_SELECT_CITY, player), m_select(select), m_loc(loc) {}
  bool m_select;
  MapLoc m_loc;
};

// 20: takes over the point.
class OrderPointCommand : public Command {
 public:
  OrderPointCommand(int32_t player, std::unique_ptr<OrderPoint> point)
      : Command(CMD_SET_ORDER_POINT, player), m_order_point(std::move(point)) {}
  std::unique_ptr<OrderPoint> m_order_point;
};

// 22: takes over the note.
class MapNoteCommand : public Command {
 public:
  MapNoteCommand(int32_t player, std::unique_ptr<MapNote> note)
      : Command(CMD_SET_MAP_NOTE, player), m_note(std::move(note)) {}
  std::unique_ptr<MapNote> m_note;
};

// 24 propose, 25 break, 26 accept, 27 refuse a treaty.
class PairCommand : public Command {
 public:
  PairCommand(int32_t type, int32_t player, int32_t treaty_kind, int32_t other_player)
      : Command(type, player), m_treaty_kind(treaty_kind), m_other_player(other_player) {}
  int32_t m_treaty_kind;
  int32_t m_other_player;
};
