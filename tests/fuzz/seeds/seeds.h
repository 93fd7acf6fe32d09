// The seed generator's helpers. Each seeds_*.cpp writes the corpus of its
// targets and registers it with FUZZ_SEEDS, so targets add seeds without a
// shared table.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace seeds {

using Bytes = std::vector<uint8_t>;
using SeedMaker = void (*)(const std::filesystem::path& folder);

// A seed its own reader refuses would start the fuzzer nowhere: it is reported
// and the generator fails.
void write_seed(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes,
                bool decodes = true);
void count_failure();
int failures();

// A body behind the selector byte of the targets that serve several readers.
Bytes tagged(uint8_t which, const Bytes& body);

struct Registration {
  Registration(const char* target, SeedMaker make);
};

struct Target {
  const char* name;
  SeedMaker make;
};
const std::vector<Target>& targets();

}  // namespace seeds

#define FUZZ_SEEDS_JOIN2(a, b) a##b
#define FUZZ_SEEDS_JOIN(a, b) FUZZ_SEEDS_JOIN2(a, b)
#define FUZZ_SEEDS(target, maker) \
  const seeds::Registration FUZZ_SEEDS_JOIN(seeds_registration_, __LINE__)(target, maker)
