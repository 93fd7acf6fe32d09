// AI script files (.qai), which players pass around. There is no script writer,
// so the checks are on what the reader gives: the report counts what the file
// holds and keeps its lists within their limits; the settings name only known
// types, keep the divisors above 0 and survive the computer player's saved
// block unchanged; the same bytes read again behind a comment line give the
// same report and settings, but for the line numbers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ai/ai_script.h"
#include "ai/saved_data_buffer.h"
#include "ai/saved_state.h"
#include "platform/core/message_box.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The types the shipped scripts name, and a few more letters.
const UnitDB& small_units() {
  static UnitDB* db = [] {
    auto* made = new UnitDB;
    for (const char* id : {"IN", "AR", "LA", "FI", "BO", "TR", "DD", "PB", "CR", "BB", "CV", "SB", "SS", "SU",
                           "PR", "EN", "RK", "NK", "SA", "CI", "SP", "FG", "AT", "HA", "AA", "ZZ"}) {
      auto* type = new UnitType;
      type->basic_id = BasicId(id);
      made->add_type(type);
    }
    return made;
  }();
  return *db;
}

struct Reading {
  AIScriptReport report;
  AIScriptSettings settings;
  std::vector<std::string> names;
};

Reading read(const Bytes& text) {
  Reading r;
  if (text.empty()) {
    r.report = read_ai_script_file(nullptr, r.settings, &small_units(), &r.names);
    return r;
  }
  std::FILE* file = fmemopen(const_cast<uint8_t*>(text.data()), text.size(), "rb");
  FUZZ_CHECK(file != nullptr);
  r.report = read_ai_script_file(file, r.settings, &small_units(), &r.names);
  std::fclose(file);
  return r;
}

// The settings as the computer player's saved block carries them.
Bytes block_of(const AIScriptSettings& settings) {
  AISavedState state;
  state.script = settings;
  SavedDataBuffer out;
  write_saved_state(state, out);
  return Bytes(out.bytes(), out.bytes() + out.position());
}

// The problems name their line numbers, so only their count is compared.
bool same_report(const AIScriptReport& a, const AIScriptReport& b, int64_t line_shift) {
  if (a.opened != b.opened || a.lines + line_shift != b.lines || a.keyword_lines != b.keyword_lines) return false;
  if (a.unknown_keyword_count != b.unknown_keyword_count || a.unknown_keywords != b.unknown_keywords) return false;
  return a.problem_count == b.problem_count;
}

template <class List>
void check_known(const List& list) {
  for (const BasicId& type : list) FUZZ_CHECK(small_units().find_type(type) != nullptr);
}

void check_known_keys(const TypeValueMap& map) {
  for (const auto& [type, value] : map) FUZZ_CHECK(small_units().find_type(BasicId(type)) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    // The "Bad AI Script Data" box answers at once.
    plat::set_message_box_hook([](void*, const std::string&, const std::string&, unsigned) { return plat::IDOK; });
    return true;
  }();
  (void)quiet;
  const Bytes text(data, data + size);
  const Reading first = read(text);
  const AIScriptReport& report = first.report;
  FUZZ_CHECK(report.opened == !text.empty());

  // Every line feed ends a line, and so does the end of a last line without one.
  int64_t lines = 0;
  for (uint8_t c : text) lines += c == '\n' ? 1 : 0;
  if (!text.empty() && text.back() != '\n') ++lines;
  FUZZ_CHECK(report.lines == lines);
  FUZZ_CHECK(report.keyword_lines + report.unknown_keyword_count <= report.lines);
  FUZZ_CHECK(report.unknown_keywords.size() ==
             std::min<std::size_t>(static_cast<std::size_t>(report.unknown_keyword_count), kReportListLimit));
  for (const std::string& keyword : report.unknown_keywords) FUZZ_CHECK(keyword.size() <= 64);
  FUZZ_CHECK(report.problems.size() ==
             std::min<std::size_t>(static_cast<std::size_t>(report.problem_count), kReportListLimit));
  FUZZ_CHECK(first.names.size() <= kMaxPlayerNames);
  for (const std::string& name : first.names) FUZZ_CHECK(name.size() <= kMaxPlayerNameLength);

  const AIScriptSettings& s = first.settings;
  FUZZ_CHECK(s.m_num_land_units_exp_size > 0 && s.m_num_sea_sq_per_exp > 0);
  for (const auto& list : s.m_type_lists) check_known(list);
  for (const auto* rotation : {&s.m_spare_types, &s.m_next_cap_prod, &s.m_next_imp_prod, &s.m_buypoint_types})
    check_known(*rotation);
  for (const auto* map : {&s.m_evade_dist, &s.m_needs_repair, &s.m_preserve_prod}) check_known_keys(*map);

  const Bytes settings_block = block_of(s);

  // What the script set, saved with a computer player and read back.
  SavedDataBuffer in;
  in.load(static_cast<int32_t>(settings_block.size()), settings_block.data());
  AISavedState loaded;
  std::string error;
  FUZZ_CHECK(read_saved_state_block(in, loaded, error));
  FUZZ_CHECK(block_of(loaded.script) == settings_block);

  // The same bytes again behind a comment line: the same reading, but for the
  // line numbers.
  if (!text.empty()) {
    Bytes commented = {'#', ' ', 'x', '\n'};
    commented.insert(commented.end(), text.begin(), text.end());
    const Reading third = read(commented);
    FUZZ_CHECK(same_report(report, third.report, 1));
    FUZZ_CHECK(third.names == first.names);
    FUZZ_CHECK(block_of(third.settings) == settings_block);
  }
  return 0;
}
