// A check that holds in release builds too: a failed one aborts, which the
// fuzzer reports as a finding with the input that caused it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <vector>

#define FUZZ_CHECK(condition)                                                             \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)

namespace fuzz {

// The targets that serve several readers: the first byte picks one of them,
// the rest is its body; body is null for an empty input.
struct Selection {
  unsigned which;
  const uint8_t* body;
  std::size_t len;
};
inline Selection select_reader(const uint8_t* data, std::size_t size, unsigned readers) {
  if (size == 0) return {0, nullptr, 0};
  return {data[0] % readers, data + 1, size - 1};
}

// A decoder's verdict: true, or the first value of its result enum (its "ok").
template <typename Result>
bool decoded(Result result) {
  if constexpr (std::is_same_v<Result, bool>)
    return result;
  else
    return result == Result{};
}

// Decodes into a new object; what decodes must re-encode, decode again, and
// encode to the same bytes.
template <typename Target, typename Decode, typename Encode>
void round_trip_new(const uint8_t* data, std::size_t len, Decode decode, Encode encode) {
  std::unique_ptr<Target> first;
  if (!decoded(decode(data, len, first))) return;
  FUZZ_CHECK(first != nullptr);
  const std::vector<uint8_t> encoded = encode(*first);
  FUZZ_CHECK(!encoded.empty());
  std::unique_ptr<Target> second;
  FUZZ_CHECK(decoded(decode(encoded.data(), encoded.size(), second)));
  FUZZ_CHECK(second != nullptr);
  FUZZ_CHECK(encode(*second) == encoded);
}

// Decodes into an object made fresh for each call, with the same checks.
template <typename Target, typename Decode, typename Encode>
void round_trip_in_place(const uint8_t* data, std::size_t len, Decode decode, Encode encode) {
  Target first;
  if (!decoded(decode(data, len, first))) return;
  const std::vector<uint8_t> encoded = encode(first);
  FUZZ_CHECK(!encoded.empty());
  Target second;
  FUZZ_CHECK(decoded(decode(encoded.data(), encoded.size(), second)));
  FUZZ_CHECK(encode(second) == encoded);
}

}  // namespace fuzz
