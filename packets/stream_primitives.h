// Big-endian primitives on a stdio stream opened in binary mode, for the map,
// scenario, saved-game, spill and player files. Each returns true on success and
// false when the stream delivered or accepted fewer bytes than asked; none of
// them seeks, flushes or closes. Callers chain them and stop at the first false.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "Source/map_loc.h"
#include "Source/owned_string.h"

bool file_read_bytes(void* buffer, std::size_t n, std::FILE* stream);
bool file_write_bytes(const void* buffer, std::size_t n, std::FILE* stream);

bool file_read_u8(uint8_t& out, std::FILE* stream);
bool file_read_bool(bool& out, std::FILE* stream);
bool file_write_u8(int value, std::FILE* stream);

// The target changes only when every byte was read.
bool file_read_u16(uint16_t& out, std::FILE* stream);
bool file_read_s16(int16_t& out, std::FILE* stream);  // a signed terrain grid cell
bool file_write_u16(int value, std::FILE* stream);
bool file_read_u32(int32_t& out, std::FILE* stream);
bool file_write_u32(int value, std::FILE* stream);

bool file_read_location(MapLoc& out, std::FILE* stream);
bool file_write_location(MapLoc loc, std::FILE* stream);

// Three raw colour bytes, as they lie in memory.
bool file_read_rgb(uint8_t out[3], std::FILE* stream);
bool file_write_rgb(const uint8_t rgb[3], std::FILE* stream);

// u32 n, then n bytes ending with the NUL; n = 0 is the null string. A length
// over WIRE_MAX_STRING, a short read or a missing NUL gives false and leaves the
// string null.
bool file_read_string(OwnedString& out, std::FILE* stream);
bool file_write_string(const OwnedString& s, std::FILE* stream);
