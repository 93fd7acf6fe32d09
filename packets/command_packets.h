// The body of a 'Z' packet: u32 command type, u32 player, then the fields of the
// type. The body carries no length of its own; the packet's data length
// delimits it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/command.h"

// 0 for a type outside 0..29, an object that is not of its type's class, or a
// command missing the order point or note its body needs.
std::size_t size_command_packet(const Command& command);
// The body; empty where size_command_packet is 0.
std::vector<uint8_t> encode_command_packet(const Command& command);
// A new command read from exactly len bytes; null for a type outside 0..29, a
// body that reads past len, or bytes left over. A gift's giver is always the
// command's player, whatever the body says.
std::unique_ptr<Command> decode_command_packet(const uint8_t* data, std::size_t len);
