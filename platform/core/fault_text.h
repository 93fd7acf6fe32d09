// The text that tells the user which plug-in call faulted: the player (-1 for a
// world builder), the kind of fault and the address. The computer-player host and
// the world-builder bridge show the same texts.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

// kind is a CrashKind of crash_guard.h; an unknown kind gets the text that says
// the game cannot continue, with the kind as its number.
std::string fault_text(int player, int kind, std::uintptr_t address);

}  // namespace plat
