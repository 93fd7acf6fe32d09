// What the test plug-ins record of the calls the host makes, and the extra
// exports through which the tests read and steer them.
#pragma once
#include <cstdint>

#include "control/ai_interface.h"

struct TestAICounts {
  int calls[AI_EXPORT_COUNT] = {};  // by export
  int last_player = -1;             // of the last per-seat call
  int last_event_type = -1;         // of the last call that took an event
  bool last_script_null = true;     // BuildNewAI's path
  char last_script[64] = {};
  UnitDB* units = nullptr;          // SetDatabases
  TerrDB* terrain = nullptr;
  SendCommandFunc send = nullptr;   // the first SetSendCommand
  int load_length = -1;             // LoadSavedData
  int load_first_byte = -1;
};

extern "C" {
// Clears the counts and every setting below.
typedef void (*TestAIResetFunc)();
typedef void (*TestAICountsOfFunc)(TestAICounts* out);
// The export (an AIExport) that writes to address when it is called next; -1 none.
typedef void (*TestAISetFaultFunc)(int which, std::uintptr_t address);
// What PrepSavedData answers.
typedef void (*TestAISetSavedSizeFunc)(int size);
// The player whose BuildNewAI answers false; -1 none.
typedef void (*TestAIRefusePlayerFunc)(int player);
}
