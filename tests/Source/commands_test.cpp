/*
 * Checks the command records: which class stands for which type number, and who owns the data a
 * command carries. The first test walks a table over the whole range of type numbers, building a
 * sample of each. The others build commands directly and then change or compare their contents to
 * tell a copy from a shared or handed-over object.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "sample_records.h"

TEST(CommandTest, EveryTypeHasItsClass) {
  struct Row {
    std::vector<int> types;
    CommandClass cls;
    const std::type_info& type;
  };
  const Row table[] = {
      {{8, 14, 15, 16, 29}, CommandClass::PLAIN, typeid(Command)},
      {{0, 1, 23, 28}, CommandClass::ID_LIST, typeid(IdListCommand)},
      {{2}, CommandClass::PRODUCTION, typeid(ProductionCommand)},
      {{3, 4}, CommandClass::TRANSFER, typeid(TransferCommand)},
      {{5, 6}, CommandClass::ORDERS, typeid(OrdersCommand)},
      {{7}, CommandClass::RENAME, typeid(RenameCommand)},
      {{9}, CommandClass::FLAG_PAIR, typeid(FlagPairCommand)},
      {{10}, CommandClass::UNIT_ID, typeid(UnitIdCommand)},
      {{11}, CommandClass::GIFT, typeid(GiftCommand)},
      {{12}, CommandClass::MESSAGE, typeid(MessageCommand)},
      {{13, 21}, CommandClass::VALUE, typeid(ValueCommand)},
      {{17}, CommandClass::BUY_UNITS, typeid(BuyUnitsCommand)},
      {{18}, CommandClass::TYPE_AT_LOCATION, typeid(TypeAtLocationCommand)},
      {{19}, CommandClass::LOCATION_FLAG, typeid(LocationFlagCommand)},
      {{20}, CommandClass::ORDER_POINT, typeid(OrderPointCommand)},
      {{22}, CommandClass::MAP_NOTE, typeid(MapNoteCommand)},
      {{24, 25, 26, 27}, CommandClass::PAIR, typeid(PairCommand)},
  };
  int covered = 0;
  for (const Row& row : table)
    for (int t : row.types) {
      // Counts the type numbers listed, 30 in all, so that a type added to the program without a
      // row here fails the comparison after the loop.
      ++covered;
      EXPECT_EQ(command_class_of_type(t), row.cls) << t;
      auto c = samples::command(t, 3);
      ASSERT_NE(c, nullptr) << t;
      // typeid of the dereferenced pointer gives the class of the object itself, not the class the
      // pointer is declared with.
      EXPECT_EQ(typeid(*c), row.type) << t;
      EXPECT_EQ(c->m_command_type, t);  // single-type classes set their own
      EXPECT_EQ(c->m_player, 3);
      // The two samples are built separately, so this holds only if equality looks at contents.
      EXPECT_EQ(*c, *samples::command(t, 3)) << t;
    }
  EXPECT_EQ(covered, COMMAND_TYPE_COUNT);
  // -1 and 30 lie just outside the valid range of 0 to 29.
  for (int t : {-1, 30, 1000}) EXPECT_EQ(command_class_of_type(t), CommandClass::NONE);
}

TEST(CommandTest, OrdersCommandClonesItsOrdersAndTheFlagSetsTheType) {
  OrderList orders = samples::three_orders();
  OrdersCommand run(1, 7, orders, 2, true);
  OrdersCommand keep(1, 7, orders, 2, false);
  EXPECT_EQ(run.m_command_type, CMD_SET_ORDERS_EXECUTE);
  EXPECT_EQ(keep.m_command_type, CMD_SET_ORDERS);
  EXPECT_NE(run.m_orders[0].get(), orders[0].get());
  orders.clear();  // the sender's list goes; the command keeps its copies
  EXPECT_TRUE(same_orders(run.m_orders, samples::three_orders()));
  // Orders, unit and player are the same; the differing type is enough to make the two unequal.
  EXPECT_FALSE(run == keep);
}

TEST(CommandTest, PayloadsAreOwnedAndCompared) {
  GiftCommand gift(2, 3, 7);
  EXPECT_EQ(gift.m_giver, 2);

  RenameCommand null_name(1, 7, nullptr);
  RenameCommand empty_name(1, 7, "");
  // A missing name and an empty one are different values.
  EXPECT_FALSE(null_name == empty_name);

  auto point = std::make_unique<OrderPoint>(samples::order_point());
  OrderPoint* given = point.get();
  OrderPointCommand set_point(1, std::move(point));
  EXPECT_EQ(set_point.m_order_point.get(), given);  // taken over, not copied

  std::vector<int32_t> receivers = {2, 3};
  MessageCommand chat(1, "hi", receivers);
  // Changes the caller's list after the call, which the command must not notice.
  receivers.push_back(4);
  EXPECT_EQ(chat.m_receivers, (std::vector<int32_t>{2, 3}));

  auto a = samples::command(CMD_BUY_UNITS);
  auto b = samples::command(CMD_BUY_UNITS);
  // A change deep inside the payload must reach the comparison, here and for the note's text
  // below.
  static_cast<BuyUnitsCommand&>(*b).m_purchases[1].m_count = 9;
  EXPECT_FALSE(*a == *b);
  auto c = samples::command(CMD_SET_MAP_NOTE);
  auto d = samples::command(CMD_SET_MAP_NOTE);
  static_cast<MapNoteCommand&>(*d).m_note->m_text = nullptr;
  EXPECT_FALSE(*c == *d);
}
