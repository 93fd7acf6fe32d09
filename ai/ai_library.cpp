/*
 * Keeps the one state record that the computer players share and passes their commands to the sink
 * stored in it.
 */
#include "ai/ai_library.h"

#include "Source/command.h"
#include "platform/core/profile.h"
#include "platform/core/registry.h"

AILibraryState& ai_library() {
  // Built on the first call; later calls return this same object, so changes made through one
  // reference show through the others.
  static AILibraryState state;
  return state;
}

int send_ai_command(Command& command) {
  SendCommandFunc send = ai_library().send_command;
  return send ? send(&command) : 20;
}

void read_ai_debug_settings(AILibraryState& state) {
  state.debug_flag = -1;
  state.debug_dir.clear();
  std::string install = plat::registry_get(plat::kProductKey, "INSTALL_DIR").value_or("");
  if (install.size() > 1999) install.resize(1999);  // the value's buffer holds 2000 bytes
  const std::string ini = install + "\\Data\\Properties.ini";
  state.debug_flag = plat::get_profile_int("AI_DLL", "PROP_AI_DEBUG_FLAG", -1, ini);
  state.debug_dir = plat::get_profile_string("AI_DLL", "PROP_AI_DEBUG_DIR", "", ini);
}
