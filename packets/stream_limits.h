// How much a file stream still holds, so that readers can bound counts and
// lengths read from a file before they allocate for them.
#pragma once
#include <cstddef>
#include <cstdio>

// Bytes from the stream's position to its end; SIZE_MAX when the stream cannot
// seek (a pipe), where the fixed caps alone bound what is read.
std::size_t stream_bytes_left(std::FILE* stream);

// Moves the position n bytes forward; false when fewer than n bytes are left.
bool stream_skip(std::FILE* stream, std::size_t n);
