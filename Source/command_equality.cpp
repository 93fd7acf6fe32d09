// Deep comparison of commands, for round-trip checks of their wire forms.
#include <typeinfo>

#include "Source/command.h"
#include "Source/commands.h"

namespace {

// Compares what the pointers hold, not the addresses, so a rebuilt copy counts as equal. Two nulls
// are equal; one null is not.
template <class T>
bool same_ptr(const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
  if (!a || !b) return !a && !b;
  return *a == *b;
}

// The eq overloads look at the payload only, since operator== has compared type and player before.
// Lists must match in order too: ids 1, 2 differ from 2, 1.
bool eq(const IdListCommand& a, const IdListCommand& b) { return a.m_ids == b.m_ids; }
bool eq(const ProductionCommand& a, const ProductionCommand& b) {
  return a.m_producer_type == b.m_producer_type && a.m_product == b.m_product &&
         a.m_producer_ids == b.m_producer_ids && a.m_count == b.m_count;
}
bool eq(const TransferCommand& a, const TransferCommand& b) {
  return a.m_id_a == b.m_id_a && a.m_id_b == b.m_id_b && a.m_id_c == b.m_id_c;
}
bool eq(const OrdersCommand& a, const OrdersCommand& b) {
  return same_orders(a.m_orders, b.m_orders) && a.m_cur_order == b.m_cur_order &&
         a.m_unit_id == b.m_unit_id;
}
bool eq(const RenameCommand& a, const RenameCommand& b) {
  return a.m_unit_id == b.m_unit_id && a.m_name == b.m_name;
}
bool eq(const FlagPairCommand& a, const FlagPairCommand& b) {
  return a.m_value_a == b.m_value_a && a.m_value_b == b.m_value_b && a.m_flag == b.m_flag;
}
bool eq(const UnitIdCommand& a, const UnitIdCommand& b) { return a.m_unit_id == b.m_unit_id; }
bool eq(const GiftCommand& a, const GiftCommand& b) {
  return a.m_giver == b.m_giver && a.m_receiver == b.m_receiver && a.m_unit_id == b.m_unit_id;
}
bool eq(const MessageCommand& a, const MessageCommand& b) {
  return a.m_text == b.m_text && a.m_receivers == b.m_receivers;
}
bool eq(const ValueCommand& a, const ValueCommand& b) { return a.m_value == b.m_value; }
// Purchases are compared entry by entry: one purchase of 2 units differs from two purchases of 1,
// though the totals agree.
bool eq(const BuyUnitsCommand& a, const BuyUnitsCommand& b) { return a.m_purchases == b.m_purchases; }
bool eq(const TypeAtLocationCommand& a, const TypeAtLocationCommand& b) {
  return a.m_type == b.m_type && a.m_place == b.m_place && a.m_loc == b.m_loc;
}
bool eq(const LocationFlagCommand& a, const LocationFlagCommand& b) {
  return a.m_select == b.m_select && a.m_loc == b.m_loc;
}
bool eq(const OrderPointCommand& a, const OrderPointCommand& b) {
  return same_ptr(a.m_order_point, b.m_order_point);
}
bool eq(const MapNoteCommand& a, const MapNoteCommand& b) { return same_ptr(a.m_note, b.m_note); }
bool eq(const PairCommand& a, const PairCommand& b) {
  return a.m_treaty_kind == b.m_treaty_kind && a.m_other_player == b.m_other_player;
}

// The return value says whether T was the right class, and result says whether the payloads match.
// Keeping them apart lets the caller stop at the right class even when the payloads differ.
template <class T>
bool try_eq(const Command& a, const Command& b, bool& result) {
  // Only a is tested, so the cast of b relies on the caller having found both to be of the same
  // class.
  if (typeid(a) != typeid(T)) return false;
  result = eq(static_cast<const T&>(a), static_cast<const T&>(b));
  return true;
}

}  // namespace

bool operator==(const Command& a, const Command& b) {
  // typeid gives the dynamic class here, because Command has a virtual destructor.
  if (typeid(a) != typeid(b) || a.m_command_type != b.m_command_type || a.m_player != b.m_player)
    return false;
  // A plain command has no payload, so nothing is left to compare.
  if (typeid(a) == typeid(Command)) return true;
  bool r = false;
  // The chain stops at the first class that matches. A new command class needs an eq overload and
  // an entry here.
  if (try_eq<IdListCommand>(a, b, r) || try_eq<ProductionCommand>(a, b, r) ||
      try_eq<TransferCommand>(a, b, r) || try_eq<OrdersCommand>(a, b, r) ||
      try_eq<RenameCommand>(a, b, r) || try_eq<FlagPairCommand>(a, b, r) ||
      try_eq<UnitIdCommand>(a, b, r) || try_eq<GiftCommand>(a, b, r) ||
      try_eq<MessageCommand>(a, b, r) || try_eq<ValueCommand>(a, b, r) ||
      try_eq<BuyUnitsCommand>(a, b, r) || try_eq<TypeAtLocationCommand>(a, b, r) ||
      try_eq<LocationFlagCommand>(a, b, r) || try_eq<OrderPointCommand>(a, b, r) ||
      try_eq<MapNoteCommand>(a, b, r) || try_eq<PairCommand>(a, b, r))
    return r;
  // Reached only by a class that is not in the chain; such a command is unequal even to itself.
  return false;
}
