/*
 * Builds the message for a faulted plug-in call in two formatting steps. The address is first
 * turned into hex digits, the chosen format's %X becomes %s, and only then are the player, the
 * digits and, for an unknown kind, the kind number filled in. The argument order depends on which
 * format was chosen, so the table and the final calls have to change together.
 */
#include "platform/core/fault_text.h"

#include <cstdio>

#include "platform/core/crash_guard.h"

namespace plat {

namespace {

// The known kinds: the player first, the address second.
const char* known_format(int kind) {
  // Each text holds one %d and then one %X, in that order; the caller relies on both. CRASH_OTHER
  // has no case and so gets null, as does a number outside the enum.
  switch (kind) {
    case CRASH_DATATYPE_MISALIGNMENT:
      return "Player %d @0x%X :  The thread attempted to read or\r\n write data that is misaligned on hardware\r\n "
             "that does not provide alignment.";
    case CRASH_BREAKPOINT: return "Player %d @0x%X :  A breakpoint was encountered. ";
    case CRASH_SINGLE_STEP:
      return "Player %d @0x%X :  A trace trap or other single-instruction\r\n mechanism signaled that one\r\n "
             "instruction has been executed. ";
    case CRASH_ACCESS_VIOLATION:
      return "Player %d @0x%X : The thread attempted to read from or\r\n write to a virtual address for which it\r\n "
             "does not have the appropriate access.";
    case CRASH_ARRAY_BOUNDS_EXCEEDED:
      return "Player %d @0x%X :  The thread attempted to access an\r\n array element that is out of bounds, and\r\n "
             "the underlying hardware supports \r\nbounds checking. ";
    case CRASH_FLT_DIVIDE_BY_ZERO:
      return "Player %d @0x%X :  The thread attempted to divide\r\n a floating-point value by a floating-point\r\n "
             "divisor of zero. ";
    case CRASH_FLT_INEXACT_RESULT:
      return "Player %d @0x%X :  The result of a floating-point\r\n operation cannot be represented exactly as a\r\n "
             "decimal fraction. ";
    case CRASH_FLT_INVALID_OPERATION:
      return "Player %d @0x%X :  This exception represents any\r\n floating-point exception not included in this\r\n "
             "list. ";
    case CRASH_FLT_OVERFLOW:
      return "Player %d @0x%X :  The exponent of a floating-point\r\n operation is greater than the magnitude\r\n "
             "allowed by the corresponding type. ";
    case CRASH_FLT_UNDERFLOW:
      return "Player %d @0x%X :  The exponent of a floating-point\r\n operation is less than the magnitude\r\n "
             "allowed by the corresponding type. ";
    case CRASH_INT_DIVIDE_BY_ZERO:
      return "Player %d @0x%X :  The thread attempted to divide\r\n an integer value by an integer divisor of zero. ";
    case CRASH_INT_OVERFLOW:
      return "Player %d @0x%X :  The result of an integer operation\r\n caused a carry out of the most significant\r\n "
             "bit of the result. ";
    case CRASH_PRIV_INSTRUCTION:
      return "Player %d @0x%X :  The thread attempted to execute\r\n an instruction whose operation is not\r\n "
             "allowed in the current machine mode. ";
    default: return nullptr;
  }
}

}  // namespace

std::string fault_text(int player, int kind, std::uintptr_t address) {
  // The address prints as the 32-bit %X of the original texts would; the
  // upper half of a 64-bit address is shown in front of it.
  char addr[24];
  const auto high = static_cast<unsigned>(address >> 32);
  const auto low = static_cast<unsigned>(address & 0xFFFFFFFFu);
  // The low half is padded to eight digits only behind a high half, or its leading zeros would be
  // lost: 0x10000002A has high 1 and low 2A and gives "10000002A", not "12A".
  if (high)
    std::snprintf(addr, sizeof addr, "%X%08X", high, low);
  else
    std::snprintf(addr, sizeof addr, "%X", low);
  std::string format;
  if (const char* f = known_format(kind)) {
    format = f;
  } else {
    format = "@0x%X: An unknown exception occurred with player %d (%u)\r\nThe Game Cannot Continue.";
  }
  // Replace the address directive by the prepared digits, then format the rest.
  const auto at = format.find("%X");
  // Every format has a %X, so find succeeds. The "0x" in front of it stays: address 0x2A turns
  // "@0x%X" into "@0x%s" and then "@0x2A".
  format.replace(at, 2, "%s");
  char out[512];
  // Known texts name the player first, the unknown one the address first; swapped arguments would
  // hand %s an integer.
  if (known_format(kind))
    std::snprintf(out, sizeof out, format.c_str(), player, addr);
  else
    std::snprintf(out, sizeof out, format.c_str(), addr, player, static_cast<unsigned>(kind));
  return out;
}

}  // namespace plat
