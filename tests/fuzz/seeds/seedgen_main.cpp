// Writes the fuzz targets' starting corpora with the project's own encoders, so
// the fuzzer begins with bodies that already get past the first fields:
//   fuzz_seedgen <folder>   (one sub-folder per target)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/fuzz/seeds/seeds.h"

namespace seeds {
namespace {

int g_failures = 0;

std::vector<Target>& registry() {
  static std::vector<Target> list;
  return list;
}

}  // namespace

void count_failure() { ++g_failures; }

int failures() { return g_failures; }

void write_seed(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes, bool decodes) {
  if (bytes.empty() || !decodes) {
    std::fprintf(stderr, "seed %s: %s\n", name.c_str(), bytes.empty() ? "the encoder gave nothing" : "does not decode");
    ++g_failures;
    return;
  }
  const std::filesystem::path path = folder / (name + ".bin");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file && std::fclose(file) != 0) {
    std::fprintf(stderr, "seed %s: cannot close %s\n", name.c_str(), path.c_str());
    ++g_failures;
  } else if (!written) {
    std::fprintf(stderr, "seed %s: cannot write %s\n", name.c_str(), path.c_str());
    ++g_failures;
  }
}

Bytes tagged(uint8_t which, const Bytes& body) {
  Bytes out{which};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Registration::Registration(const char* target, SeedMaker make) { registry().push_back({target, make}); }

const std::vector<Target>& targets() { return registry(); }

}  // namespace seeds

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  // The same corpora every run: the world builder draws from the seeded generator.
  setenv("QUORVALE_SEED", "1", 0);
  // The corpora lie inside the source tree, which the program would take for
  // its installation and so write the encoders' files into the player's
  // folders instead. An empty installation and player folders of this run's
  // own keep every file where it is written, and nothing in the home folder.
  std::string own = (std::filesystem::temp_directory_path() / "quorvale-seedgen-XXXXXX").string();
  if (!mkdtemp(own.data())) {
    std::fprintf(stderr, "cannot make a folder for the run in %s\n", own.c_str());
    return 1;
  }
  setenv("QUORVALE_INSTALL_DIR", own.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (own + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (own + "/data").c_str(), 1);
  const std::filesystem::path root = argv[1];
  for (const seeds::Target& target : seeds::targets()) {
    std::error_code error;
    std::filesystem::create_directories(root / target.name, error);
    if (error) {
      std::fprintf(stderr, "cannot create %s: %s\n", (root / target.name).c_str(), error.message().c_str());
      return 1;
    }
    target.make(root / target.name);
  }
  std::error_code ignored;
  std::filesystem::remove_all(own, ignored);
  return seeds::failures() == 0 ? 0 : 1;
}
