/*
 * Saves a queue of unit orders to a script file the player names, and loads one back in its place.
 * Both entry points keep the client busy from before the file dialog until the outcome is
 * reported, so a return between enter_busy and leave_busy would leave it busy. A load also refits
 * the orders and replaces the current pointer.
 */
#include "playclient/orders_script_dialogs.h"

#include <string>

#include "playclient/game_play_client.h"
#include "playclient/orders_script_file.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"

namespace {

constexpr const char* kFilter = "Quorvale Orders Script(*.qos)";

std::string orders_folder() {
  const char* folder = get_string_property(PROP_QOS_FILE_PATH);
  return folder && *folder ? folder : "Orders";
}

void report(GamePlayClient& client, const char* title, int code) {
  if (code == ORDERS_SCRIPT_NOT_VALID)
    client.message_box("The file is not an orders script; the queue is unchanged.", title, plat::MB_OK);
  else if (code != 0)
    client.show_error(title, code);
}

}  // namespace

void save_orders_script(GamePlayClient& client, const OrderList& orders, const UnitOrder* current) {
  if (orders.empty() || client.queue_if_busy(0, 0)) return;
  client.enter_busy();
  std::string folder = orders_folder(), name;
  if (choose_file_dialog(g_main_window, true, folder, name, kFilter, "qos", "Please Enter Orders Script Name"))
    report(client, "While Saving Orders", write_orders_script(orders, current, folder, name));
  client.leave_busy();
}

void load_orders_script(GamePlayClient& client, OrderList& orders, const UnitOrder*& current) {
  if (client.queue_if_busy(0, 0)) return;
  client.enter_busy();
  std::string folder = orders_folder(), name;
  if (choose_file_dialog(g_main_window, false, folder, name, kFilter, "qos", "Please Select Orders Script Name")) {
    int32_t index = -1;
    const int code = read_orders_script(orders, index, folder, name);
    report(client, "While Loading Orders", code);
    if (code == 0) {
      // The old pointer refers to an order the successful read has freed, so it is set anew from
      // the index. The reader gives -1 or a position inside the list: index 2 in a queue of three
      // picks the last order.
      current = index >= 0 ? orders[static_cast<size_t>(index)].get() : nullptr;
      for (auto& order : orders) client.fit_order_to_game(*order);
    }
  }
  client.leave_busy();
}
