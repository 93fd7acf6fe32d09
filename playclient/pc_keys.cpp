// The play client's hot keys: the names it accepts from the hot-key file, its
// default bindings and the alias ids that the popup menus show, and the key
// handler of the map window. The chat line's sending lives here too.
#include <cstdio>
#include <cstring>
#include <string>

#include "Source/commands.h"
#include "playclient/game_play_client.h"
#include "playclient/key_tables.h"
#include "platform/gui/keyboard.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "shell/program.h"

using namespace plat;

// Turns key presses in the map window into game commands. Bindings of a key, a command id and
// modifier flags gather in m_bindings, either from the default table or row by row through
// add_hot_key. hot_keys_loaded must follow, to append the alias copies and publish the list in
// g_key_bindings. handle_key then walks the list from the front, and game_key_action sorts the
// bound id into the kind of call to make.
const KeyBinding g_default_game_keys[kDefaultGameKeyCount] = {
    {VK_NUMPAD1, 2018, 0}, {VK_END, 2018, 0},       {VK_NUMPAD1 + 1, 2019, 0}, {VK_DOWN, 2019, 0},
    {VK_NUMPAD1 + 2, 2020, 0}, {VK_NEXT, 2020, 0},  {VK_NUMPAD1 + 3, 2015, 0}, {VK_LEFT, 2015, 0},
    {VK_NUMPAD1 + 4, 2016, 0}, {VK_NUMPAD1 + 5, 2017, 0}, {VK_RIGHT, 2017, 0}, {VK_NUMPAD1 + 6, 2012, 0},
    {VK_HOME, 2012, 0},    {VK_NUMPAD1 + 7, 2013, 0}, {VK_UP, 2013, 0},       {VK_NUMPAD9, 2014, 0},
    {VK_PRIOR, 2014, 0},   {VK_SPACE, 2026, 0},     {VK_ADD, 142, 0},         {VK_SUBTRACT, 143, 0},
    {VK_INSERT, 2024, 0},  {VK_TAB, 21000, 0},
    {'A', 2034, 0}, {'B', 2038, 0}, {'C', 140, 0},  {'D', 2045, 0}, {'E', 2048, 0}, {'F', 2046, 0},
    {'G', 145, 0},  {'H', 2032, 0}, {'I', 2026, 0}, {'J', 2039, 0}, {'K', 2040, 0}, {'L', 2047, 0},
    {'M', 2041, 0}, {'N', 20000, 0}, {'O', 144, 0}, {'P', 2033, 0}, {'Q', 2049, 0}, {'R', 2052, 0},
    {'S', 2028, 0}, {'T', 2050, 0}, {'U', 2043, 0}, {'V', 2051, 0}, {'W', 2025, 0}, {'X', 2053, 0},
    {'Y', 2036, 0}, {'Z', 2035, 0},
    {'1', 2560, 0}, {'2', 2561, 0}, {'3', 2562, 0}, {'4', 2563, 0}, {'5', 2564, 0}, {'6', 2565, 0},
};

const KeyAlias g_game_key_aliases[kGameKeyAliasCount] = {
    {2531, 2055}, {2535, 2054}, {1977, 2025}, {1978, 2026}, {1979, 2028}, {1980, 2029}, {2421, 2056},
    {1981, 2042}, {2771, 2772}, {2539, 2541}, {2773, 2774}, {1982, 2043}, {1983, 2044}, {2540, 2542},
    {1984, 2031}, {1985, 2024}, {1986, 2047}, {1987, 2048}, {1988, 2049}, {1989, 2050}, {1990, 2045},
    {2775, 2776}, {1991, 2046}, {1992, 2051}, {1993, 2052}, {1994, 2053}, {1995, 2035}, {1996, 2034},
    {1997, 2036}, {1998, 2037}, {1999, 2038}, {2000, 2032}, {2001, 2039}, {2002, 2040}, {2003, 2041},
    {2004, 2033}, {2005, 2021}, {2100, 2023}, {2502, 2501}, {2504, 2503},
};

namespace {

bool name_has_prefix(const char* name, const char* prefix) {
  return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

// 0 means the name is not accepted, and add_hot_key drops such a row. The first two names are
// answered before the command table is asked.
int game_key_command(const char* name) {
  if (!name) return 0;
  if (std::strcmp(name, "MV_M_OF") == 0) return 2397;
  if (std::strcmp(name, "ACT_CEN_Q") == 0) return 2504;
  const KeyCommand* row = find_hot_key_command(name);
  if (!row) return 0;
  // A row in the command table is not enough: the name must also begin with one of these prefixes
  // or equal one of the names below.
  static const char* const kPrefixes[] = {"MV", "SB", "ACT", "SCR", "TOG", "REP", "TAB", "STOP", "GRP"};
  static const char* const kNames[] = {"CHAT", "END_TURN", "STATUS_MSG", "SUMMARY", "ORDER_POINTS", "INFO_WIN",
                                       "BLANK_SCREEN"};
  for (const char* p : kPrefixes)
    if (name_has_prefix(name, p)) return row->command;
  for (const char* n : kNames)
    if (std::strcmp(name, n) == 0) return row->command;
  return 0;
}

// The gaps between the ranges matter: 2026 is a unit_action, 2027 is an any_unit_action that needs
// no own unit shown, and 2022 ends as none. An id without a place here leaves its key without
// effect.
KeyAction game_key_action(int command) {
  auto in = [command](int low, int high) { return command >= low && command <= high; };
  // The map modes' own commands run through the dispatcher too.
  static const int kWindow[] = {140,  154,  194,  195,  197,  2217, 2236, 2237, 2338, 2436, 2505, 2529, 2530,
                                2534, 2538, 2555, 2636, 2902, 2942, 2943, 2952, 2956, 2444, 2445, 2446, 2447,
                                2448, 2457, 2552, 2637, 2638, 2756, 2757, 2758, 2770, 2949};
  for (int id : kWindow)
    if (id == command) return KeyAction::window_command;
  if (in(142, 145) || in(217, 220) || in(2006, 2010) || in(2116, 2120) || in(2130, 2148) || in(2231, 2234) ||
      in(2309, 2311) || in(2559, 2565))
    return KeyAction::window_command;
  if (in(2402, 2405) || in(2407, 2410) || in(2543, 2546) || in(2548, 2551)) return KeyAction::map_move;
  if (in(2012, 2021) || in(2023, 2026) || in(2028, 2056) || in(2393, 2401) || command == 2406 ||
      command == 2541 || command == 2542 || command == 2772 || command == 2774 || command == 2776)
    return KeyAction::unit_action;
  if (command == 1226 || command == 2027) return KeyAction::any_unit_action;
  if (command == 20000) return KeyAction::rest;
  if (in(2903, 2918)) return KeyAction::scroll;
  if (command == 2504) return KeyAction::center_queue;
  if (command == 2501) return KeyAction::unit_tree;
  if (command == 2948) return KeyAction::top_producer;
  if (command == 2953) return KeyAction::pick_host;
  return KeyAction::none;
}

void GamePlayClient::add_hot_key(const char* command, const char* key, const char* modifiers) {
  if (!command || std::strlen(command) < 2 || !key || !*key) return;
  const int vk = key_code_from_name(key);
  if (vk == 0) return;
  const int id = game_key_command(command);
  if (id == 0) return;
  const KeyBinding binding{vk, id, key_modifiers_from_text(modifiers)};
  // Rows are appended without a check for duplicates. handle_key searches from the front, so of
  // two rows with the same key and modifiers the earlier one acts, unless its action is none.
  m_bindings.push_back(binding);
  if (std::strcmp(command, "ACT_BREAK") == 0) m_break_key = binding;
}

void GamePlayClient::load_default_hot_keys() {
  // assign replaces the whole list, so rows added before this call are lost.
  m_bindings.assign(g_default_game_keys, g_default_game_keys + kDefaultGameKeyCount);
}

void GamePlayClient::hot_keys_loaded() {
  // The copies are collected apart, because growing m_bindings inside the loop over it would
  // invalidate the loop's iterators.
  std::vector<KeyBinding> copies;
  for (const KeyAlias& alias : g_game_key_aliases)
    for (const KeyBinding& b : m_bindings)
      if (b.command == alias.source) {
        copies.push_back({b.virtual_key, alias.alias, b.modifiers});
        // One copy per alias, from the first binding of its source. With the defaults, a source of
        // 2026 takes Space and not I, since Space stands earlier in the table.
        break;
      }
  // The copies share key and modifiers with their sources, so at the end of the list they come
  // second to them. Another call without a reload would append them again.
  m_bindings.insert(m_bindings.end(), copies.begin(), copies.end());
  g_key_bindings = m_bindings;
}

bool GamePlayClient::handle_key(unsigned vk, LParam) {
  if (queue_if_busy(0, 0)) return true;
  // While the latch stays set, further presses are swallowed, and nothing in this method clears
  // it. Shift, Ctrl and Alt return before it is set, as otherwise holding one would block the key
  // that follows.
  if (m_key_latch || vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) return true;
  m_shift_down = shift_held();
  m_ctrl_down = ctrl_held();
  m_alt_down = alt_held();
  m_key_latch = true;
  const int modifiers = (m_shift_down ? KEY_MOD_SHIFT : 0) | (m_ctrl_down ? KEY_MOD_CTRL : 0) |
                        (m_alt_down ? KEY_MOD_ALT : 0);
  for (const KeyBinding& b : m_bindings) {
    // Modifiers must match exactly: with Shift and Ctrl held, a binding for Shift alone is passed
    // over.
    if (b.virtual_key != static_cast<int>(vk) || b.modifiers != modifiers) continue;
    const KeyAction action = game_key_action(b.command);
    const bool own_shown = m_shown_unit && m_shown_unit->m_owner == m_player_position;
    switch (action) {
      // The continue belongs to the for loop, so a later binding of the same key still gets its
      // turn.
      case KeyAction::none: continue;
      case KeyAction::window_command: on_command(g_main_window, static_cast<WParam>(b.command), 0); return true;
      case KeyAction::map_move:
        if (own_shown || any_map_mode() || m_survey) unit_key_command(b.command);
        return true;
      case KeyAction::unit_action:
        // Without an own unit shown no command goes out, yet the key counts as handled and later
        // bindings are not tried.
        if (own_shown) unit_key_command(b.command);
        return true;
      case KeyAction::any_unit_action: unit_key_command(b.command); return true;
      case KeyAction::rest:
        if (own_shown) unit_key_command(2030);
        return true;
      case KeyAction::scroll:
        if (m_width > 0) scroll_command(b.command);
        return true;
      case KeyAction::center_queue:
        if (m_shown_unit && my_turn()) sort_queue(m_unit_queue, SORT_CLOSEST, *this, m_shown_unit->m_loc);
        return true;
      case KeyAction::unit_tree:
        if (m_shown_unit) m_panels->choose_tab(*this, 2);
        return true;
      case KeyAction::top_producer: select_producer_at_cursor(); return true;
      case KeyAction::pick_host: select_host_of_current_unit(); return true;
    }
  }
  return false;
}

void GamePlayClient::send_chat(const char* text) {
  std::vector<int32_t> receivers;
  // The sender is left out even if switched on. With nobody else switched on, the message still
  // goes to send_command with an empty receiver list.
  for (const auto& [player, on] : m_chat_recipients)
    if (on && player != m_player_position) receivers.push_back(player);
  MessageCommand command(m_player_position, text ? text : "", receivers);
  send_command(command, false);
}
