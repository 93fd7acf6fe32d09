// The "Save File" and "Load File" buttons of both queue editors: an orders
// script chosen with the file dialog, in the orders folder of the settings.
#pragma once
#include "Source/unit_order.h"

class GamePlayClient;

// Nothing for an empty queue or while the map view is busy.
void save_orders_script(GamePlayClient& client, const OrderList& orders, const UnitOrder* current);
// The chosen file replaces the queue and its current order, each order fitted
// to the running game; a file that cannot be read says why and keeps the queue.
void load_orders_script(GamePlayClient& client, OrderList& orders, const UnitOrder*& current);
