// Hot-key files (Data/keys.txt), which players edit by hand. The section reader,
// the screen loader and the raw line reader must agree; the bindings read,
// written back into the same file and read again must be the same bindings,
// the section's lines that give no binding (another screen's commands) and
// another section of the file must read as before, and writing the same list
// again must give the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/hot_keys.h"
#include "tests/fuzz/config_support.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using Line = std::tuple<std::string, std::string, bool, std::string>;  // command, key, has modifiers, modifiers

std::vector<Line> raw_lines(const char* section, bool& opened) {
  std::vector<Line> lines;
  opened = read_hot_key_file(section, [&lines](const char* command, const char* key, const char* modifiers) {
    FUZZ_CHECK(command != nullptr && key != nullptr);
    lines.emplace_back(command, key, modifiers != nullptr, modifiers ? modifiers : "");
  });
  return lines;
}

bool same(const std::vector<KeyBinding>& a, const std::vector<KeyBinding>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].virtual_key != b[i].virtual_key || a[i].command != b[i].command || a[i].modifiers != b[i].modifiers)
      return false;
  return true;
}

// The lines that give no binding of the table: the writer keeps them.
std::vector<Line> unbound(const std::vector<Line>& lines) {
  std::vector<Line> out;
  for (const Line& l : lines) {
    std::vector<KeyBinding> probe;
    add_binding_from_text(std::get<0>(l).c_str(), std::get<1>(l).c_str(),
                          std::get<2>(l) ? std::get<3>(l).c_str() : nullptr, probe);
    if (probe.empty()) out.push_back(l);
  }
  return out;
}

std::vector<KeyBinding> section_bindings() {
  std::vector<KeyBinding> list;
  FUZZ_CHECK(read_hot_key_section("GAME_CLIENT", list));
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    std::string p = config_fuzz::work_file("keys.txt");
    set_string_property(PROP_KEY_FILE, p.c_str());
    return p;
  }();
  FUZZ_CHECK(fuzz::write_bytes(path, data, size));

  bool opened = false;
  const std::vector<Line> lines = raw_lines("GAME_CLIENT", opened);
  FUZZ_CHECK(opened);
  const std::vector<Line> other = raw_lines("GAME_VIEWER", opened);
  FUZZ_CHECK(opened);

  // The section reader is the raw reader with the table lookups.
  std::vector<KeyBinding> expected;
  for (const Line& l : lines)
    add_binding_from_text(std::get<0>(l).c_str(), std::get<1>(l).c_str(),
                          std::get<2>(l) ? std::get<3>(l).c_str() : nullptr, expected);
  const std::vector<KeyBinding> list = section_bindings();
  FUZZ_CHECK(same(list, expected));

  // A screen's load: bindings emptied first, then the section, then "loaded".
  std::vector<KeyBinding> bindings = {KeyBinding{'Q', 2237, 0}};
  bool loaded = false, defaults = false;
  auto add = [&bindings](const char* c, const char* k, const char* m) { add_binding_from_text(c, k, m, bindings); };
  load_hot_keys_with("GAME_CLIENT", bindings, add, [&] { loaded = true; }, [&] { defaults = true; });
  FUZZ_CHECK(loaded && !defaults);
  FUZZ_CHECK(same(bindings, list));
  loaded = defaults = false;
  load_hot_keys_with(nullptr, bindings, add, [&] { loaded = true; }, [&] { defaults = true; });
  FUZZ_CHECK(!loaded && defaults && bindings.empty());

  FUZZ_CHECK(write_hot_key_file(path, list));
  const std::string written = fuzz::read_text(path);
  FUZZ_CHECK(same(section_bindings(), list));
  FUZZ_CHECK(raw_lines("GAME_VIEWER", opened) == other);
  FUZZ_CHECK(unbound(raw_lines("GAME_CLIENT", opened)) == unbound(lines));

  FUZZ_CHECK(write_hot_key_file(path, list));
  FUZZ_CHECK(fuzz::read_text(path) == written);
  return 0;
}
