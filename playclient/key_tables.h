// The play client's key tables: its default bindings (used when the hot-key
// file has no section for it), the alias ids copied from bound commands, the
// names it accepts and what its key handler does with each command id.
#pragma once
#include "shell/hot_keys.h"

inline constexpr int kDefaultGameKeyCount = 54;
extern const KeyBinding g_default_game_keys[kDefaultGameKeyCount];

struct KeyAlias {
  int alias;
  int source;
};
inline constexpr int kGameKeyAliasCount = 40;
extern const KeyAlias g_game_key_aliases[kGameKeyAliasCount];

// The command id a hot-key file name binds in the play client; 0 when the play
// client does not accept the name.
int game_key_command(const char* name);

// How the map's key handler runs a bound command.
enum class KeyAction {
  none,             // left to the window (direction keys of the report lists, 21000, ...)
  window_command,   // the command dispatcher
  map_move,         // a move of the shown unit (own units, or any in a map mode)
  unit_action,      // an action of the shown unit (own units only)
  any_unit_action,  // also without an own unit shown
  rest,             // 20000: rest the shown unit
  scroll,           // keyboard scrolling of the map
  center_queue,     // the queue sorted around the shown unit
  unit_tree,        // the shown unit's Unit List tab
  top_producer,     // the producer on the cursor square takes orders
  pick_host,        // the shown unit's carrier takes orders
};
KeyAction game_key_action(int command);
