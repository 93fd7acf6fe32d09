// Which unit actions are possible now for one unit, by command id, and the
// labels and tool tips of those actions. The information window's action
// buttons, its combined buttons and the unit popup menus read the same map.
#pragma once
#include <map>
#include <string>

class GameUnit;
class GamePlayInterface;
class UnitType;

using AvailableOrders = std::map<int, bool>;

// Sets an entry for every action id (entries are set, not cleared first).
// my_turn: the local player is the active player.
void list_available_orders(const GamePlayInterface& model, const GameUnit* unit, bool my_turn,
                           AvailableOrders& orders);

// The four buttons whose command changes with the unit.
struct CombinedButton {
  int button;
  int first;
  int second;
};
inline constexpr CombinedButton kCombinedButtons[] = {
    {2093, 2039, 2040}, {2091, 2047, 2048}, {2090, 2051, 2052}, {2092, 2049, 2050}};
// The command a combined button holds for the map: the first enabled of its
// pair, else the second; enabled tells whether either is.
int combined_button_command(const CombinedButton& b, const AvailableOrders& orders, bool& enabled);

// The popup menu item of a command; false for ids without one. The morph
// command takes the wording of the unit type.
bool order_menu_item(const UnitType* type, int command, int& menu_id, std::string& label);
// The command of a popup menu item; -1 for none.
int command_of_menu_item(int menu_id);
// The tool tip of an information window control; "xx" for controls without one.
const char* control_tooltip_text(int control);
