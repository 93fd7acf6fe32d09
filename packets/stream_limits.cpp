/*
 * Measures what is left of a stream by seeking to its end and back, and skips forward on that
 * measure.
 */
#include "packets/stream_limits.h"

#include <cstdint>

std::size_t stream_bytes_left(std::FILE* stream) {
  long here = std::ftell(stream);
  if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return SIZE_MAX;
  long end = std::ftell(stream);
  // The position must be put back, as callers go on reading from it.
  if (std::fseek(stream, here, SEEK_SET) != 0 || end < here) return SIZE_MAX;
  return static_cast<std::size_t>(end - here);
}

bool stream_skip(std::FILE* stream, std::size_t n) {
  std::size_t left = stream_bytes_left(stream);
  if (left == SIZE_MAX) {
    // Not seekable: read the bytes away.
    char chunk[4096];
    while (n > 0) {
      std::size_t step = n < sizeof chunk ? n : sizeof chunk;
      if (std::fread(chunk, 1, step, stream) != step) return false;
      n -= step;
    }
    return true;
  }
  // fseek can move past the end without an error, hence this test first.
  if (n > left) return false;
  return std::fseek(stream, static_cast<long>(n), SEEK_CUR) == 0;
}
