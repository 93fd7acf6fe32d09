/*
 * Turns a command into the bytes of a packet body and back. One template, transfer_command_body,
 * sets the field layout for the cursors it runs with, so sizing, writing and reading follow the
 * same sequence of calls. Writing goes through put_command, which sends the type and player before
 * the body. Reading takes those two first, builds a blank command of the class the type asks for
 * and then fills it. Errors are recorded in the cursor, and decode_command_packet turns them into
 * null.
 */
#include "packets/command_packets.h"

#include "Source/commands.h"
#include "packets/order_point_wire.h"
#include "packets/order_wire.h"
#include "packets/wire.h"

namespace {

// Runs body on c as a T, or fails the cursor when c is not one. The class is chosen from the type
// number alone, so a command whose number and C++ class disagree stops here and is not read
// through the wrong layout.
template <class T, class Io, class F>
void as_class(Io& io, Command& c, F&& body) {
  T* p = dynamic_cast<T*>(&c);
  if (!p) {
    io.fail();
    return;
  }
  body(*p);
}

template <class Io>
void transfer_ids(Io& io, std::vector<int32_t>& ids) {
  // n is the list's own size on writing and the number found in the bytes on reading. The 4 below
  // is the wire size of one id and has to match the single i32 in the lambda.
  uint32_t n = io.count(ids.size());
  transfer_list(io, ids, n, 4, [&](int32_t& id) { io.i32(id); });
}

// The order of the io calls within a case is the wire layout, for writer and reader alike, so
// reordering them changes the format. Cases with a layout return, which leaves the fail at the
// bottom for NONE and for a value without a case.
template <class Io>
void transfer_command_body(Io& io, Command& c) {
  switch (command_class_of_type(c.m_command_type)) {
    case CommandClass::PLAIN:
      as_class<Command>(io, c, [](Command&) {});
      return;
    case CommandClass::ID_LIST:
      as_class<IdListCommand>(io, c, [&](IdListCommand& cmd) { transfer_ids(io, cmd.m_ids); });
      return;
    case CommandClass::PRODUCTION:
      as_class<ProductionCommand>(io, c, [&](ProductionCommand& cmd) {
        io.type_id32(cmd.m_producer_type);
        io.i32(cmd.m_product);
        io.i32(cmd.m_count);
        transfer_ids(io, cmd.m_producer_ids);
      });
      return;
    case CommandClass::TRANSFER:
      as_class<TransferCommand>(io, c, [&](TransferCommand& cmd) {
        io.i32(cmd.m_id_a);
        io.i32(cmd.m_id_b);
        io.i32(cmd.m_id_c);
      });
      return;
    case CommandClass::ORDERS:
      as_class<OrdersCommand>(io, c, [&](OrdersCommand& cmd) {
        io.i32(cmd.m_cur_order);
        io.i32(cmd.m_unit_id);
        uint32_t n = io.count(cmd.m_orders.size());
        transfer_order_list(io, cmd.m_orders, n);
      });
      return;
    case CommandClass::RENAME:
      as_class<RenameCommand>(io, c, [&](RenameCommand& cmd) {
        io.i32(cmd.m_unit_id);
        io.str(cmd.m_name);
      });
      return;
    case CommandClass::FLAG_PAIR:
      as_class<FlagPairCommand>(io, c, [&](FlagPairCommand& cmd) {
        io.i32(cmd.m_value_a);
        io.i32(cmd.m_value_b);
        io.flag(cmd.m_flag);
        // Pads the one-byte flag to four, which makes these fields 4 + 4 + 1 + 3 = 12 bytes.
        io.filler(3);
      });
      return;
    case CommandClass::UNIT_ID:
      as_class<UnitIdCommand>(io, c, [&](UnitIdCommand& cmd) { io.i32(cmd.m_unit_id); });
      return;
    case CommandClass::GIFT:
      as_class<GiftCommand>(io, c, [&](GiftCommand& cmd) {
        // A local copy, so that a reader moves over the four bytes without storing them in the
        // command. A writer still sends the real m_giver.
        int32_t giver = cmd.m_giver;
        io.i32(giver);  // read past: the giver is the sender
        io.i32(cmd.m_receiver);
        io.i32(cmd.m_unit_id);
      });
      return;
    case CommandClass::MESSAGE:
      // The text length stands before the receivers, the text after them.
      as_class<MessageCommand>(io, c, [&](MessageCommand& cmd) {
        uint32_t n = io.count(cmd.m_receivers.size());
        // Kept until the receivers are through, because str_bytes has to know how many bytes
        // belong to the text.
        uint32_t text_len = io.str_len(cmd.m_text);
        transfer_list(io, cmd.m_receivers, n, 4, [&](int32_t& p) { io.i32(p); });
        io.str_bytes(cmd.m_text, text_len);
      });
      return;
    case CommandClass::VALUE:
      as_class<ValueCommand>(io, c, [&](ValueCommand& cmd) { io.i32(cmd.m_value); });
      return;
    case CommandClass::BUY_UNITS:
      as_class<BuyUnitsCommand>(io, c, [&](BuyUnitsCommand& cmd) {
        uint32_t n = io.count(cmd.m_purchases.size());
        // Eight bytes a purchase: a four-byte type id and a four-byte count.
        transfer_list(io, cmd.m_purchases, n, 8, [&](UnitPurchase& p) {
          io.type_id32(p.m_type);
          io.i32(p.m_count);
        });
      });
      return;
    case CommandClass::TYPE_AT_LOCATION:
      as_class<TypeAtLocationCommand>(io, c, [&](TypeAtLocationCommand& cmd) {
        io.type_id32(cmd.m_type);
        io.flag(cmd.m_place);
        // The two fillers bring the fields to 4 + 1 + 1 + 4 + 2 = 12 bytes.
        io.filler(1);
        io.loc(cmd.m_loc);
        io.filler(2);
      });
      return;
    case CommandClass::LOCATION_FLAG:
      as_class<LocationFlagCommand>(io, c, [&](LocationFlagCommand& cmd) {
        io.loc(cmd.m_loc);
        io.flag(cmd.m_select);
        io.filler(3);
      });
      return;
    case CommandClass::ORDER_POINT:
      as_class<OrderPointCommand>(io, c, [&](OrderPointCommand& cmd) { transfer_order_point(io, cmd.m_order_point); });
      return;
    case CommandClass::MAP_NOTE:
      as_class<MapNoteCommand>(io, c, [&](MapNoteCommand& cmd) { transfer_map_note(io, cmd.m_note); });
      return;
    case CommandClass::PAIR:
      as_class<PairCommand>(io, c, [&](PairCommand& cmd) {
        io.i32(cmd.m_treaty_kind);
        io.i32(cmd.m_other_player);
      });
      return;
    case CommandClass::NONE:
      break;
  }
  io.fail();
}

// The const_cast is needed because the transfer functions take mutable references, which lets the
// reader share them. A type of class NONE fails before anything is put. An object of the wrong
// class is noticed later, in as_class, when the type and player have already gone out.
template <class Io>
void put_command(Io& io, const Command& command) {
  Command& c = const_cast<Command&>(command);
  if (command_class_of_type(c.m_command_type) == CommandClass::NONE) {
    io.fail();
    return;
  }
  io.i32(c.m_command_type);
  io.i32(c.m_player);
  transfer_command_body(io, c);
}

// A command of the class the type uses, for the reader to fill.
std::unique_ptr<Command> make_blank_command(int32_t type, int32_t player) {
  // Has to pair classes with objects exactly as transfer_command_body does, or as_class would fail
  // on the blank. The -1, 0 and null arguments are placeholders for fields that the body brings.
  switch (command_class_of_type(type)) {
    case CommandClass::PLAIN:
      return std::make_unique<Command>(type, player);
    case CommandClass::ID_LIST:
      return std::make_unique<IdListCommand>(type, player, std::vector<int32_t>{});
    case CommandClass::PRODUCTION:
      return std::make_unique<ProductionCommand>(player, BasicId(), std::vector<int32_t>{}, -1, 0);
    case CommandClass::TRANSFER:
      return std::make_unique<TransferCommand>(type, player, -1, -1, -1);
    case CommandClass::ORDERS:
      // This constructor takes no type number, so the last argument carries whether the type was
      // CMD_SET_ORDERS_EXECUTE.
      return std::make_unique<OrdersCommand>(player, -1, OrderList{}, -1, type == CMD_SET_ORDERS_EXECUTE);
    case CommandClass::RENAME:
      return std::make_unique<RenameCommand>(player, -1, nullptr);
    case CommandClass::FLAG_PAIR:
      return std::make_unique<FlagPairCommand>(player, 0, 0, false);
    case CommandClass::UNIT_ID:
      return std::make_unique<UnitIdCommand>(player, -1);
    case CommandClass::GIFT:
      return std::make_unique<GiftCommand>(player, -1, -1);
    case CommandClass::MESSAGE:
      return std::make_unique<MessageCommand>(player, nullptr, std::vector<int32_t>{});
    case CommandClass::VALUE:
      return std::make_unique<ValueCommand>(type, player, 0);
    case CommandClass::BUY_UNITS:
      return std::make_unique<BuyUnitsCommand>(player);
    case CommandClass::TYPE_AT_LOCATION:
      return std::make_unique<TypeAtLocationCommand>(player, BasicId(), false, MapLoc());
    case CommandClass::LOCATION_FLAG:
      return std::make_unique<LocationFlagCommand>(player, false, MapLoc());
    case CommandClass::ORDER_POINT:
      return std::make_unique<OrderPointCommand>(player, nullptr);
    case CommandClass::MAP_NOTE:
      return std::make_unique<MapNoteCommand>(player, nullptr);
    case CommandClass::PAIR:
      return std::make_unique<PairCommand>(type, player, 0, -1);
    case CommandClass::NONE:
      break;
  }
  return nullptr;
}

}  // namespace

std::size_t size_command_packet(const Command& command) {
  return size_form([&](WireSizer& s) { put_command(s, command); });
}

std::vector<uint8_t> encode_command_packet(const Command& command) {
  std::vector<uint8_t> body = encode_form([&](auto& io) { put_command(io, command); });
  // Empty can only mean failure, as even a plain command takes 8 bytes for type and player.
  QASSERT(!body.empty());
  return body;
}

std::unique_ptr<Command> decode_command_packet(const uint8_t* data, std::size_t len) {
  WireReader reader(data, len);
  int32_t type = 0, player = 0;
  reader.i32(type);
  reader.i32(player);
  // Without this test a truncated head would go on to pick a class from a type that was not read.
  if (!reader.ok()) return nullptr;
  std::unique_ptr<Command> command = make_blank_command(type, player);
  if (!command) return nullptr;
  // The switch inside goes by the type stored in the blank command, not by the local variable.
  transfer_command_body(reader, *command);
  // The position test rejects trailing bytes. A UNIT_ID command takes 4 + 4 + 4 = 12 bytes, so 13
  // bytes give null although all its fields were read.
  if (!reader.ok() || reader.position() != len) return nullptr;
  // Has to come after the body transfer, which drops the giver it meets.
  if (auto* gift = dynamic_cast<GiftCommand*>(command.get())) gift->m_giver = gift->m_player;
  return command;
}
