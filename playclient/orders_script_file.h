// Orders script files (.qos): a queue of unit orders and which of them is the
// current one, so that a queue put together once can be handed to other units
// and order points. Every integer is a 32-bit big-endian value: the version
// tag, the current index (-1 for none), the count, then one record per order:
// its length and the order's wire form. No Qt here: the fuzz target compiles
// this file straight in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Source/unit_order.h"

inline constexpr int32_t ORDERS_SCRIPT_TAG = 390;
// Answers of the file functions besides 0.
inline constexpr int ORDERS_SCRIPT_NO_FILE = 20;
inline constexpr int ORDERS_SCRIPT_NOT_VALID = 1000;
// Larger files are not orders scripts a player made.
inline constexpr std::size_t ORDERS_SCRIPT_MAX_BYTES = 16u << 20;

// The tag the files carry: the orders-script version setting, else 390.
int32_t orders_script_tag();

// The position of the first order that is `current` (compared by address); -1
// when current is null or not in the list.
int32_t orders_script_index(const OrderList& orders, const UnitOrder* current);

// The file's bytes; empty when an order cannot be encoded.
std::vector<uint8_t> encode_orders_script(const OrderList& orders, int32_t current_index, int32_t tag);
// True and orders/current_index replaced when the bytes are a whole script of
// that tag; false with both left alone otherwise (a wrong tag, a short body, a
// record of length 0 or longer than what follows, an order that does not
// decode within its record). Bytes after the last record are ignored.
bool decode_orders_script(const uint8_t* data, std::size_t size, int32_t tag, OrderList& orders,
                          int32_t& current_index);

// folder/name; 0, or ORDERS_SCRIPT_NO_FILE when the file cannot be written.
// The file is written beside and renamed over, so a failed write keeps the old one.
int write_orders_script(const OrderList& orders, const UnitOrder* current, const std::string& folder,
                        const std::string& name);
// 0 with the list and index replaced; ORDERS_SCRIPT_NO_FILE when the file
// cannot be opened and ORDERS_SCRIPT_NOT_VALID when it is not an orders
// script, both leaving the list and index as they were.
int read_orders_script(OrderList& orders, int32_t& current_index, const std::string& folder, const std::string& name);
