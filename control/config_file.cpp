/*
 * Loads a game configuration from a profile file into a GameConfig, a list of excluded type ids
 * and a list of seats, and writes those back. Loading runs in a fixed order: rules and defaults,
 * plug-in names, exclusions, seats, style, then the two databases. A refused item is put into the
 * result and loading goes on, so one bad entry does not hide the rest. Reader and Writer offer the
 * same calls, which lets transfer_props serve both directions, while seat lines have a separate
 * parser and formatter that must agree field by field. The AI registry inside the configuration
 * must be filled before a load, because AI seats are matched against it by plug-in name.
 */
#include "control/config_file.h"

#include <cstdio>
#include <cstring>

#include "platform/core/files.h"
#include "platform/core/profile.h"
#include "platform/core/whole_file.h"
#include "settings/config_values.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "settings/util.h"

namespace {

constexpr const char* kConfig = "CONFIG";
constexpr const char* kProps = "PROPS";
constexpr const char* kPlayers = "PLAYERS";
constexpr const char* kStyle = "STYLE";

// The fields of a seat line: twelve plain ones, then the exclusion field.
constexpr int kSeatFields = 13;

const char* text_or_empty(const char* s) { return s ? s : ""; }
// The word NULL stands for an absent text in a seat line, because each field must be present for
// the later ones to keep their numbers. read_seat leaves the name and script members unset when it
// meets this word.
const char* text_or_null_word(const char* s) { return s ? s : "NULL"; }

// A folder at that path does not count as a configuration file.
bool is_file(const std::string& path) { return plat::path_exists(path) && !plat::is_directory(path); }

// The first code stays in `error`, while `errors` gathers each one in the order met. A bad
// CONFIG_BAD_WB_DLL name followed by an unknown AI leaves CONFIG_BAD_WB_DLL in `error` and both
// codes in the list.
void report(ConfigLoadResult& result, ErrorCode code) {
  if (result.error == 0) result.error = code;
  result.errors.push_back(code);
}

// A type id from the first two characters of a text; no id when there are fewer.
BasicId type_id_from(const char* text) {
  if (!text || std::strlen(text) < 2) return BasicId();
  return BasicId(text);
}

// The reverse of type_id_from: the two characters that identify the type, with no brackets around
// them.
std::string type_id_letters(const BasicId& id) {
  std::string s;
  s += static_cast<char>(id.FirstChar());
  s += static_cast<char>(id.SecondChar());
  return s;
}

// The field readers' working buffer, freed with the reader.
struct FieldBuffer {
  // get_bracket_field and get_paren_field fill this buffer anew on each call, so text() must be
  // copied before the next read into the same buffer. Copying the struct is forbidden because two
  // copies would delete the same array.
  TextBuffer tb;
  FieldBuffer() = default;
  FieldBuffer(const FieldBuffer&) = delete;
  FieldBuffer& operator=(const FieldBuffer&) = delete;
  ~FieldBuffer() { delete[] tb.data; }
  const char* text() const { return tb.data; }
};

// Must keep the same method names and argument order as Writer, since transfer_props is compiled
// against both. It keeps only a pointer into the path, so the string given to the constructor must
// outlive the reader.
class Reader {
 public:
  explicit Reader(const std::string& path) : m_ini(path.c_str()) {}
  void boolean(const char* key, bool& v) const { read_profile_bool(kProps, key, m_ini, v); }
  void integer(const char* key, int32_t& v) const { read_profile_int(kProps, key, m_ini, v); }
  void string(const char* key, OwnedString& v) const { read_string(kProps, key, v); }
  // The id is replaced in every case: a text shorter than two characters leaves no id instead of
  // the value the configuration held before.
  void type_id(const char* key, BasicId& v) const {
    OwnedString text;
    string(key, text);
    v = type_id_from(text.get());
  }
  // The raw text that read_profile_string hands back goes to the OwnedString through adopt, so
  // nothing here frees it.
  void read_string(const char* section, const char* key, OwnedString& v) const {
    char* text = nullptr;
    read_profile_string(section, key, m_ini, text);
    v.adopt(text);
  }

 private:
  const char* m_ini;
};

// The writing twin of Reader, under the same lifetime rule for the path. It takes its values as
// const, which lets save_config work on a const configuration.
class Writer {
 public:
  explicit Writer(const std::string& path) : m_ini(path.c_str()) {}
  void boolean(const char* key, const bool& v) const { write_profile_bool(kProps, key, m_ini, v); }
  void integer(const char* key, const int32_t& v) const { write_profile_int(kProps, key, m_ini, v); }
  void string(const char* key, const OwnedString& v) const { write_profile_string(kProps, key, m_ini, v.get()); }
  void type_id(const char* key, const BasicId& v) const {
    // An absent id is passed as null, not as two characters. The temporary string behind c_str()
    // lives until the whole call has returned, so the pointer is valid while the value is written.
    write_profile_string(kProps, key, m_ini, v.IsNone() ? nullptr : type_id_letters(v).c_str());
  }

 private:
  const char* m_ini;
};

// The keys of section PROPS from PROP_DEF_EXP_MODE to PROP_USE_PER_PLAYER_TIME, in
// the order the file holds them; the reader and the writer both run this list.
template <class Io, class Config>
void transfer_props(const Io& io, Config& c) {
  // With a Writer, Config is deduced as const GameConfig and this reference becomes const too, so
  // one body serves both directions. A key added to the list below is therefore loaded and saved
  // at once; its kind must match the type of the member.
  auto& r = c.m_rules;
  io.integer("PROP_DEF_EXP_MODE", r.m_def_exp_mode);
  io.integer("PROP_DEF_SIGHT_RULE", r.m_def_sight_rule);
  io.boolean("PROP_DEF_ANIHILATION_VC", r.m_def_anihilation_vc);
  io.boolean("PROP_DEF_ANIHILATION_LOSS_VC", r.m_def_anihilation_loss_vc);
  io.boolean("PROP_DEF_CITY_OWNED_VC", r.m_def_city_owned_vc);
  io.integer("PROP_DEF_CITY_OWNED_VC_PER", r.m_def_city_owned_vc_per);
  io.integer("PROP_DEF_CITY_OWNED_VC_TURNS", r.m_def_city_owned_vc_turns);
  io.boolean("PROP_DEF_CAP_KILL_VC", r.m_def_cap_kill_vc);
  io.boolean("PROP_DEF_CTY_KILL_VC", r.m_def_cty_kill_vc);
  io.boolean("PROP_DEF_CAP_BOMB_VC", r.m_def_cap_bomb_vc);
  io.integer("PROP_DEF_CAP_BOMB_VC_EFF", r.m_def_cap_bomb_vc_eff);
  io.integer("PROP_DEF_CAP_BOMB_VC_TURNS", r.m_def_cap_bomb_vc_turns);
  io.boolean("PROP_DEF_I_CITIES_VC", r.m_def_i_cities_vc);
  io.integer("PROP_DEF_I_CITIES_VC_PER", r.m_def_i_cities_vc_per);
  io.integer("PROP_DEF_I_CITIES_VC_TOTAL", r.m_def_i_cities_vc_total);
  io.integer("PROP_DEF_I_CITIES_VC_TURNS", r.m_def_i_cities_vc_turns);
  io.boolean("PROP_DEF_TIMED_VC", r.m_def_timed_vc);
  io.integer("PROP_DEF_TIMED_VC_TURNS", r.m_def_timed_vc_turns);
  io.boolean("PROP_DEF_REGI_VC", r.m_def_regi_vc);
  io.type_id("PROP_DEF_REGI_VC_ID", r.m_def_regi_vc_id);
  io.integer("PROP_DEF_REGI_VC_NUM", r.m_def_regi_vc_num);
  io.boolean("PROP_DEF_USTR_VC", r.m_def_ustr_vc);
  io.integer("PROP_DEF_USTR_VC_NUM", r.m_def_ustr_vc_num);
  io.integer("PROP_DEF_USTR_VC_TURNS", r.m_def_ustr_vc_turns);
  io.boolean("PROP_DEF_UDAM_VC", r.m_def_udam_vc);
  io.integer("PROP_DEF_UDAM_VC_POINTS", r.m_def_udam_vc_points);
  io.integer("PROP_DEF_UDAM_VC_TURNS", r.m_def_udam_vc_turns);
  io.boolean("PROP_DEF_CTF_VC", r.m_def_ctf_vc);
  // The file holds the spawn count before the points.
  io.integer("PROP_DEF_CTF_VC_SPAWNS", r.m_def_ctf_vc_spawns);
  io.integer("PROP_DEF_CTF_VC_POINTS", r.m_def_ctf_vc_points);
  io.boolean("PROP_DEF_EP_DROP_VC", r.m_def_ep_drop_vc);
  io.integer("PROP_DEF_EP_DROP_VC_EFF", r.m_def_ep_drop_vc_eff);
  io.integer("PROP_DEF_EP_DROP_VC_TURNS", r.m_def_ep_drop_vc_turns);
  io.boolean("PROP_DEF_FP_AVG_RAISE_VC", r.m_def_fp_avg_raise_vc);
  io.integer("PROP_DEF_FP_AVG_RAISE_VC_EFF", r.m_def_fp_avg_raise_vc_eff);
  io.integer("PROP_DEF_FP_AVG_RAISE_VC_TURNS", r.m_def_fp_avg_raise_vc_turns);
  io.boolean("PROP_DEF_FP_TOTAL_RAISE_VC", r.m_def_fp_total_raise_vc);
  io.integer("PROP_DEF_FP_TOTAL_RAISE_VC_EFF", r.m_def_fp_total_raise_vc_eff);
  io.integer("PROP_DEF_FP_TOTAL_RAISE_VC_TURNS", r.m_def_fp_total_raise_vc_turns);
  io.boolean("PROP_DEF_KOTH_VC", r.m_def_koth_vc);
  io.integer("PROP_DEF_KOTH_VC_SIZE", r.m_def_koth_vc_size);
  io.integer("PROP_DEF_KOTH_VC_POINTS", r.m_def_koth_vc_points);
  io.boolean("PROP_SCORE_VC", r.m_score_vc);
  io.integer("PROP_SCORE_VC_POINTS", r.m_score_vc_points);
  io.integer("PROP_DEF_BP_PLACEMENT_TYPE", r.m_def_bp_placement_type);
  io.integer("PROP_DEF_CITY_SEL_PROCESS", r.m_def_city_sel_process);
  io.boolean("PROP_DEF_PROD_CONT", r.m_def_prod_cont);
  io.boolean("PROP_DEF_PROD_SPEC", r.m_def_prod_spec);
  io.boolean("PROP_DEF_PROD_EFF", r.m_def_prod_eff);
  io.boolean("PROP_DEF_PROD_DRAIN", r.m_def_prod_drain);
  io.boolean("PROP_DEF_PROD_SUPP", r.m_def_prod_supp);
  io.integer("PROP_DEF_OVL_RESOURCE", r.m_def_ovl_resource);
  io.boolean("PROP_DEF_OVL_ROAD", r.m_def_ovl_road);
  io.boolean("PROP_DEF_OVL_MINE", r.m_def_ovl_mine);
  io.boolean("PROP_DEF_NUKE_CHANGE", r.m_def_nuke_change);
  io.integer("PROP_DEF_WEATHER_SEL", r.m_def_weather_sel);
  io.integer("PROP_DEF_WEATHER_INTENSITY", r.m_def_weather_intensity);
  io.integer("PROP_DEF_WEATHER_RADIUS", r.m_def_weather_radius);
  io.boolean("PROP_DEF_MOVE_CRIPPLED", r.m_def_move_crippled);
  io.boolean("PROP_DEF_COMBAT_UEFF", r.m_def_combat_ueff);
  io.boolean("PROP_DEF_COMBAT_UEXP", r.m_def_combat_uexp);
  io.boolean("PROP_DEF_COMBAT_DIGIN", r.m_def_combat_digin);
  io.boolean("PROP_DEF_COMBAT_DEFFIRE", r.m_def_combat_deffire);
  io.boolean("PROP_DEF_COMBAT_CRIPPLED", r.m_def_combat_crippled);
  io.boolean("PROP_DEF_COMBAT_REPAIR", r.m_def_combat_repair);
  io.boolean("PROP_DEF_GIFT_ALLOW", r.m_def_gift_allow);
  // From here to the city defaults the members belong to the configuration itself, not to its
  // rules; the clock keys at the end go back to the rules.
  io.boolean("PROP_DEF_ALLY_EXPLORE", c.m_def_ally_explore);
  io.boolean("PROP_DEF_ALLY_REVEAL", c.m_def_ally_reveal);
  io.boolean("PROP_DEF_ALLY_SPOT", c.m_def_ally_spot);
  io.boolean("PROP_DEF_ALLY_STACK", c.m_def_ally_stack);
  io.boolean("PROP_DEF_ALLY_SUPP", c.m_def_ally_supp);
  io.boolean("PROP_DEF_ALLY_TEAMS", c.m_def_ally_teams);
  io.boolean("PROP_DEF_ALLY_BREAK", c.m_def_ally_break);
  io.boolean("PROP_CITY_RATIO", c.m_city_ratio);
  io.integer("PROP_CITY_RATIO_VAL", c.m_city_ratio_val);
  // Both plug-in names are taken here as the file holds them. load_config checks them for a folder
  // part right after this list has run.
  io.string("PROP_DEF_WB_DLL", c.m_def_wb_dll);
  io.string("PROP_DEF_UP_DLL", c.m_def_up_dll);
  io.integer("PROP_DEF_MAP_WIDTH", c.m_def_map_width);
  io.integer("PROP_DEF_MAP_HEIGHT", c.m_def_map_height);
  io.boolean("PROP_DEF_MAP_V_WRAP", c.m_def_map_v_wrap);
  io.boolean("PROP_DEF_MAP_H_WRAP", c.m_def_map_h_wrap);
  io.boolean("PROP_DEF_MAP_WIDTH_RAND", c.m_def_map_width_rand);
  io.integer("PROP_DEF_MAP_WIDTH_RAND_LOW", c.m_def_map_width_rand_low);
  io.integer("PROP_DEF_MAP_WIDTH_RAND_HIGH", c.m_def_map_width_rand_high);
  io.boolean("PROP_DEF_MAP_HEIGHT_RAND", c.m_def_map_height_rand);
  io.integer("PROP_DEF_MAP_HEIGHT_RAND_LOW", c.m_def_map_height_rand_low);
  io.integer("PROP_DEF_MAP_HEIGHT_RAND_HIGH", c.m_def_map_height_rand_high);
  io.boolean("PROP_DEF_WB_CI_RAND", c.m_def_wb_ci_rand);
  io.integer("PROP_DEF_WB_CI", c.m_def_wb_ci);
  io.boolean("PROP_DEF_WB_FM_RAND", c.m_def_wb_fm_rand);
  io.integer("PROP_DEF_WB_FM", c.m_def_wb_fm);
  io.boolean("PROP_DEF_WB_DW_RAND", c.m_def_wb_dw_rand);
  io.integer("PROP_DEF_WB_DW", c.m_def_wb_dw);
  io.boolean("PROP_DEF_WB_CH_RAND", c.m_def_wb_ch_rand);
  io.integer("PROP_DEF_WB_CH", c.m_def_wb_ch);
  io.boolean("PROP_DEF_WB_LW_RAND", c.m_def_wb_lw_rand);
  io.integer("PROP_DEF_WB_LW", c.m_def_wb_lw);
  io.boolean("PROP_DEF_WB_PR_RAND", c.m_def_wb_pr_rand);
  io.integer("PROP_DEF_WB_PR", c.m_def_wb_pr);
  io.integer("PROP_DEF_NUM_CITIES", c.m_def_num_cities);
  io.boolean("PROP_DEF_CITY_OVERRIDE", c.m_def_city_override);
  io.boolean("PROP_DEF_NUM_CITIES_RAND", c.m_def_num_cities_rand);
  io.integer("PROP_DEF_NUM_CITIES_RAND_LOW", c.m_def_num_cities_rand_low);
  io.integer("PROP_DEF_NUM_CITIES_RAND_HIGH", c.m_def_num_cities_rand_high);
  io.integer("PROP_DEF_CITY_BASE_EFF", c.m_def_city_base_eff);
  io.integer("PROP_DEF_CITY_VAR_EFF", c.m_def_city_var_eff);
  io.integer("PROP_DEF_CITY_SPEC_PER", c.m_def_city_spec_per);
  io.boolean("PROP_USE_CLOCKS", r.m_use_clocks);
  io.integer("PROP_TIME_PER_PLAYER", r.m_time_per_player);
  io.integer("PROP_TIME_PER_UNIT", r.m_time_per_unit);
  io.integer("PROP_TURN_ONE_BONUS", r.m_turn_one_bonus);
  io.integer("PROP_TIME_NOTIFY_CLIENT", r.m_time_notify_client);
  io.boolean("PROP_TIME_SAVE_EACH_TURN", r.m_time_save_each_turn);
  io.boolean("PROP_USE_PER_PLAYER_TIME", r.m_use_per_player_time);
}

// Plug-ins load by base name only, so a name with a folder part is refused
// rather than quietly shortened.
void refuse_unless_base_name(OwnedString& name, ErrorCode code, ConfigLoadResult& result) {
  // A refused name is emptied and reported, and the load continues, so the configuration ends up
  // with no plug-in of that kind rather than with a path.
  if (is_plain_file_name(name.get())) return;
  name.clear();
  report(result, code);
}

// Lists and seat lines are read whole: the writer does not cut them either.
std::string read_whole_value(const char* section, const char* key, const std::string& path) {
  return plat::get_profile_string(section, key, "", path);
}

// Appends the type id of every parenthesised (or bracketed) field of text, from
// the first; false at a field too short to hold an id, or holding the opening
// character (no list can carry such an id: written back, it splits in two), the
// ids before it kept. One walk of the text: lists of thousands of ids stay linear.
bool read_type_ids(char open, char close, const char* text, std::vector<BasicId>& ids) {
  bool whole = true;
  // Returning false from the callback ends the walk. With square brackets, "[TA][X][IN]" yields
  // TA, stops at the one-character field and answers false; IN is not reached. Characters after
  // the second are ignored, so "[TANK]" also gives TA.
  for_each_delimited_field(open, close, text, [&](const char* field, size_t length) {
    if (length < 2 || field[0] == open || field[1] == open) {
      whole = false;
      return false;
    }
    // The casts keep a byte above 127 from turning negative where char is signed.
    ids.push_back(BasicId(static_cast<unsigned char>(field[0]), static_cast<unsigned char>(field[1])));
    return true;
  });
  return whole;
}

// The seat that one seat line describes, or null with the reason in `error`.
std::unique_ptr<PlayerConfig> read_seat(const char* line, int32_t index, const AIRegistry& registry,
                                        ErrorCode& error) {
  // Set in advance so that each early return below reports a bad seat line without saying so
  // itself. An unknown AI replaces the code, and only a seat read to its end clears it.
  error = CONFIG_BAD_SEAT_LINE;
  FieldBuffer field;
  FieldBuffer sub;
  // Fields count from 1: type, name, plug-in, script folder, script file, two colours, five
  // numbers and the excluded types. seat_line writes them in this order, so a change on one side
  // needs the same change on the other.
  auto get = [&](int n) { return get_bracket_field(n, field.tb, line); };
  auto seat = std::make_unique<PlayerConfig>();
  seat->m_seat_index = index;

  if (!get(1)) return nullptr;
  const int32_t type = parse_decimal(field.text());
  // The range is checked before the cast, so a number outside the known seat types refuses the
  // line instead of becoming a SeatType.
  if (type < SEAT_LOCAL_HUMAN || type > SEAT_CLOSED) return nullptr;
  seat->m_seat_type = static_cast<SeatType>(type);

  // A text holding "[" would shift every later field when the line is written
  // back, so such a seat line is refused rather than read into a seat that
  // cannot be saved.
  auto writable = [&] { return std::strchr(field.text(), '[') == nullptr; };
  // The field must be there for every seat type, but only a local human keeps its text as the
  // name.
  if (!get(2)) return nullptr;
  if (type == SEAT_LOCAL_HUMAN && std::strcmp(field.text(), "NULL") != 0) {
    if (!writable()) return nullptr;
    seat->m_name = field.text();
  }

  if (!get(3)) return nullptr;
  if (type == SEAT_AI) {
    // A plug-in name with a folder part is not looked up at all, so the index stays negative and
    // the seat is refused as an unknown AI.
    if (is_plain_file_name(field.text())) {
      // The last entry of that name wins.
      for (size_t i = 0; i < registry.entries.size(); ++i) {
        // The comparison is exact, including upper and lower case. If entries 0 and 2 both carry
        // the name, the loop runs on past 0 and leaves index 2.
        const char* dll = registry.entries[i]->dll_name;
        if (dll && std::strcmp(dll, field.text()) == 0) seat->m_ai_index = static_cast<int32_t>(i);
      }
    }
    // The index is negative until a match is found, so an empty registry ends here too. An AI seat
    // that gets past this point has an entry in the registry.
    if (seat->m_ai_index < 0) {
      error = CONFIG_UNKNOWN_AI;
      return nullptr;
    }
  }

  // Fields 4 and 5. The index is set only for AI seats, so for other seats the texts are read past
  // and dropped, though a missing field still refuses the line.
  OwnedString* scripts[2] = {&seat->m_ai_script_folder, &seat->m_ai_script_file};
  for (int i = 0; i < 2; ++i) {
    if (!get(4 + i)) return nullptr;
    if (seat->m_ai_index >= 0 && std::strcmp(field.text(), "NULL") != 0) {
      if (!writable()) return nullptr;
      *scripts[i] = field.text();
    }
  }

  // Fields 6 and 7, each holding three parenthesised channels: "(255)(128)(0)" gives red 255,
  // green 128 and blue 0.
  SeatColor* colors[2] = {&seat->m_primary_color, &seat->m_secondary_color};
  for (int i = 0; i < 2; ++i) {
    if (!get(6 + i)) return nullptr;
    uint8_t* channels[3] = {&colors[i]->red, &colors[i]->green, &colors[i]->blue};
    for (int c = 0; c < 3; ++c) {
      // The channel goes into the second buffer because the first still holds the colour text
      // being split. The cast below keeps the low eight bits of the number, so 300 is stored as
      // 44.
      if (!get_paren_field(c + 1, sub.tb, field.text())) return nullptr;
      *channels[c] = static_cast<uint8_t>(parse_decimal(sub.text()));
    }
  }

  // Fields 8 to 12, in the order in which seat_line lists the same five members. Swapping two
  // entries here alone would exchange their values on each load.
  int32_t* numbers[5] = {&seat->m_prod_handicap, &seat->m_combat_handicap, &seat->m_neutral_handicap,
                         &seat->m_buy_points, &seat->m_start_cities};
  for (int i = 0; i < 5; ++i) {
    if (!get(8 + i)) return nullptr;
    *numbers[i] = parse_decimal(field.text());
  }

  // The last field must exist even when the seat excludes nothing; seat_line then writes "[]". A
  // bad id here refuses the whole seat, unlike the game-wide exclusion list, which keeps the ids
  // before it.
  if (!get(kSeatFields)) return nullptr;
  if (!read_type_ids('(', ')', field.text(), seat->m_excluded_types)) return nullptr;
  error = 0;
  return seat;
}

// Seats are appended to the caller's list, and each gets its number in the file as its seat index.
// The two agree only when the list comes in empty.
void read_seats(const std::string& path, const AIRegistry& registry,
                std::vector<std::unique_ptr<PlayerConfig>>& seats, ConfigLoadResult& result) {
  // The count from the file decides how many lines are read; zero or a negative number reads none.
  // If it says 3 and the line for seat 1 is missing, seat 0 is kept, a bad seat line is reported
  // and seat 2 is not tried.
  int32_t count = 0;
  read_profile_int(kPlayers, "PROP_PLAYER_NUM", path.c_str(), count);
  for (int32_t i = 0; i < count; ++i) {
    const std::string key = "PROP_PLAYER_" + std::to_string(i);
    const std::string line = read_whole_value(kPlayers, key.c_str(), path);
    ErrorCode error = 0;
    std::unique_ptr<PlayerConfig> seat = read_seat(line.c_str(), i, registry, error);
    if (!seat) {
      // The seats before stay; the set-up screen tells the user why the rest are missing.
      report(result, error);
      return;
    }
    seats.push_back(std::move(seat));
  }
}

// Style 2 takes its map from the maps folder, style 3 its scenario from the
// scenarios folder, whatever folder the file was saved from.
void read_style(const Reader& in, const std::string& path, GameConfig& config, ConfigLoadResult& result) {
  read_profile_int(kStyle, "PROP_STYLE", path.c_str(), config.m_rules.m_style);
  const int32_t style = config.m_rules.m_style;
  // Only these two styles name a file. The name is checked before it is joined to a folder, so a
  // value with a folder part cannot lead outside the configured one; it clears the path and is
  // reported.
  if (style == 2 || style == 3) {
    OwnedString file;
    in.read_string(kStyle, "PROP_FILE", file);
    OwnedString& target = style == 2 ? config.m_map_path : config.m_scenario_path;
    if (!is_plain_file_name(file.get())) {
      target.clear();
      report(result, style == 2 ? CONFIG_BAD_MAP_FILE : CONFIG_BAD_SCENARIO_FILE);
    } else if (file.is_null() || file.length() == 0) {
      // No file named: the writer then writes no PROP_FILE, which reads the same.
      target.clear();
    } else {
      // For style 2 with a maps folder of "D:\maps" and a file "isle.qmp", the map path becomes
      // "D:\maps\isle.qmp".
      const PropertyId folder = style == 2 ? PROP_QMP_FILE_PATH : PROP_QSN_FILE_PATH;
      target = (std::string(text_or_empty(get_string_property(folder))) + "\\" + file.get()).c_str();
    }
  }
  // The configuration may still hold paths from an earlier set-up. Style 1 empties both of them,
  // style 2 empties the scenario path and its description, and style 3 leaves the map path alone.
  if (style == 1) config.m_map_path = "";
  if (style == 1 || style == 2) {
    config.m_scenario_path = "";
    config.m_rules.m_scenario_desc.clear();
  }
}

// Clears the database and loads it from the folder of that name inside the
// database folder; the database's folder is set to the folder it came from.
template <class Db, class Load>
void read_database(const Reader& in, const char* key, PropertyId folder_id, const char* file_name, Db& db,
                   OwnedString& name, Load load, ConfigLoadResult& result) {
  // The database is cleared before the name is judged, so a refused or empty name leaves an empty
  // database and not the previous one. Only the refused name is an error.
  in.string(key, name);
  db.clear();
  if (!is_plain_file_name(name.get())) {
    name.clear();
    report(result, CONFIG_BAD_DB_NAME);
    return;
  }
  if (name.is_null() || name.length() == 0) return;
  // A name "Std" under the folder "D:\db" loads "D:\db\Std\UnitDB.ini" for units. The database's
  // directory becomes "D:\db\Std", and database_name later takes its last part as the name to
  // save.
  const std::string folder = std::string(text_or_empty(get_string_property(folder_id))) + "\\" + name.get();
  load((folder + "\\" + file_name).c_str(), db);
  replace_string(db.directory, folder.c_str());
}

// The text after the last "\" or "/", or the whole path.
std::string file_name_of(const char* path) {
  // A path that ends in a separator gives an empty text, which is why database_name strips those
  // first.
  const std::string p(path);
  const size_t cut = p.find_last_of("\\/");
  return cut == std::string::npos ? p : p.substr(cut + 1);
}

// What a saved configuration names a database by: the folder it was loaded from
// (which is what the reader looks for, even where the database's own name
// differs), else the name the configuration was read with, so that a database
// that could not be loaded here is still named, else the database's own name.
std::string database_name(const char* directory, const OwnedString& configured, const char* db_name) {
  // "D:\db\Std\" is first cut to "D:\db\Std" and then gives "Std". A null directory counts as an
  // empty one and falls through to the configured name.
  std::string folder = directory ? directory : "";
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  if (!folder.empty()) return file_name_of(folder.c_str());
  if (!configured.is_null()) return configured.get();
  return db_name ? db_name : "NULL";
}

// Builds the line that read_seat takes apart. A human named Ann starts with her type number, then
// "[Ann][NULL][NULL][NULL]" and the first colour, such as "[(255)(0)(0)]". Members that do not
// apply to the seat's type are written as NULL even if they hold a text.
std::string seat_line(const PlayerConfig& seat, const AIRegistry& registry) {
  const bool ai = seat.m_seat_type == SEAT_AI;
  const char* dll = nullptr;
  // An index outside the registry is not followed; the plug-in field then holds NULL.
  if (ai && seat.m_ai_index >= 0 && static_cast<size_t>(seat.m_ai_index) < registry.entries.size())
    dll = registry.entries[static_cast<size_t>(seat.m_ai_index)]->dll_name;
  auto field = [](std::string& line, const std::string& text) { line += "[" + text + "]"; };
  auto color = [](const SeatColor& c) {
    return "(" + std::to_string(c.red) + ")(" + std::to_string(c.green) + ")(" + std::to_string(c.blue) + ")";
  };
  std::string line;
  field(line, std::to_string(seat.m_seat_type));
  field(line, text_or_null_word(seat.m_seat_type == SEAT_LOCAL_HUMAN ? seat.m_name.get() : nullptr));
  field(line, text_or_null_word(dll));
  field(line, text_or_null_word(ai ? seat.m_ai_script_folder.get() : nullptr));
  field(line, text_or_null_word(ai ? seat.m_ai_script_file.get() : nullptr));
  field(line, color(seat.m_primary_color));
  field(line, color(seat.m_secondary_color));
  for (int32_t n : {seat.m_prod_handicap, seat.m_combat_handicap, seat.m_neutral_handicap, seat.m_buy_points,
                    seat.m_start_cities})
    field(line, std::to_string(n));
  line += "[";
  // These ids stand in parentheses because they sit inside a square-bracketed field. The game-wide
  // list has no such outer field and uses square brackets.
  for (const BasicId& id : seat.m_excluded_types) line += "(" + type_id_letters(id) + ")";
  line += "]";
  return line;
}

}  // namespace

// Points both databases at their folders under the installed database folders without loading or
// clearing anything. A name that is missing or has a folder part leaves that database's directory
// as it was.
void set_installed_database_folders(GameConfig& config) {
  const auto adopt = [](char*& directory, const char* name, const char* fallback, PropertyId folder_id) {
    // The name the configuration was read with comes first, and the database's own name steps in
    // only when that is null or empty.
    if (!name || !*name) name = fallback;
    if (!name || !*name || !is_plain_file_name(name)) return;
    const std::string folder = std::string(text_or_empty(get_string_property(folder_id))) + "\\" + name;
    replace_string(directory, folder.c_str());
  };
  adopt(config.m_unit_db.directory, config.m_unit_db_name.get(), config.m_unit_db.db_name, PROP_UNIT_DATABASE_FILE_PATH);
  adopt(config.m_terr_db.directory, config.m_terr_db_name.get(), config.m_terr_db.db_name, PROP_TERR_DATABASE_FILE_PATH);
}

ConfigLoadResult load_config(const std::string& path, GameConfig& config, std::vector<BasicId>& excludes,
                             std::vector<std::unique_ptr<PlayerConfig>>& seats) {
  ConfigLoadResult result;
  // Without a file the function returns before it touches the configuration, the exclusions or the
  // seats.
  if (!is_file(path)) {
    report(result, CONFIG_FILE_NOT_FOUND);
    return result;
  }
  result.found = true;
  // Every key below is read from one parsed copy of the file, not the file
  // parsed again per key (a file of many seat lines would cost its size squared).
  const plat::ProfileReadScope scope(path);
  const Reader in(path);
  const char* ini = path.c_str();

  in.read_string(kConfig, "PROP_CONFIG_NAME", config.m_config_name);
  transfer_props(in, config);
  read_profile_bool(kProps, "PROP_RECORD_GAME", ini, config.m_record_game);
  read_profile_int(kPlayers, "PROP_OPPO_TYPE", ini, config.m_rules.m_oppo_type);
  // These checks must follow transfer_props, which has just read both names unchecked.
  refuse_unless_base_name(config.m_def_wb_dll, CONFIG_BAD_WB_DLL, result);
  refuse_unless_base_name(config.m_def_up_dll, CONFIG_BAD_UP_DLL, result);

  const std::string list = read_whole_value(kProps, "PROP_UNIT_EXCLUDES", path);
  // The ids are added to the caller's list. Those before a bad field stay in it even though the
  // list is reported.
  if (!read_type_ids('[', ']', list.c_str(), excludes)) report(result, CONFIG_BAD_EXCLUDES);

  read_seats(path, config.m_ai_registry, seats, result);
  read_style(in, path, config, result);

  // The databases are read apart from transfer_props because their names also trigger a load, and
  // because saving may take the name from the folder instead.
  read_database(in, "PROP_DEF_UNIT_DB", PROP_UNIT_DATABASE_FILE_PATH, "UnitDB.ini", config.m_unit_db,
                config.m_unit_db_name, load_unit_db, result);
  read_database(in, "PROP_DEF_TERR_DB", PROP_TERR_DATABASE_FILE_PATH, "TerrDB.ini", config.m_terr_db,
                config.m_terr_db_name, load_terr_db, result);
  return result;
}

bool save_config(const std::string& path, const GameConfig& config, const std::vector<BasicId>& excludes,
                 const std::vector<std::unique_ptr<PlayerConfig>>& seats) {
  // Only a path with no file gets an empty one here. If it cannot be created, the function fails
  // before any key is written.
  if (!is_file(path) && !plat::write_file_whole(path, std::string())) return false;
  // Every key goes into one rewrite of the file, and a failed write is reported.
  plat::ProfileWriteScope batch(path);
  const Writer out(path);
  const char* ini = path.c_str();

  write_profile_string(kConfig, "PROP_CONFIG_NAME", ini, config.m_config_name.get());
  transfer_props(out, config);
  const GameConfig& c = config;
  write_profile_string(kProps, "PROP_DEF_UNIT_DB", ini,
                       database_name(c.m_unit_db.directory, c.m_unit_db_name, c.m_unit_db.db_name).c_str());
  write_profile_string(kProps, "PROP_DEF_TERR_DB", ini,
                       database_name(c.m_terr_db.directory, c.m_terr_db_name, c.m_terr_db.db_name).c_str());
  write_profile_int(kProps, "PROP_ACCEPT_PORT", ini, config.m_accept_port);
  std::string list;
  // TA and IN become "[TA][IN]", the form read_type_ids expects; with no exclusions an empty value
  // is written.
  for (const BasicId& id : excludes) list += "[" + type_id_letters(id) + "]";
  write_profile_string(kProps, "PROP_UNIT_EXCLUDES", ini, list.c_str());

  write_profile_int(kPlayers, "PROP_OPPO_TYPE", ini, config.m_rules.m_oppo_type);
  // The reader goes by this count, so it must match the lines written below. A seat line numbered
  // at or above it is not read.
  write_profile_int(kPlayers, "PROP_PLAYER_NUM", ini, static_cast<int32_t>(seats.size()));
  for (size_t i = 0; i < seats.size(); ++i) {
    const std::string key = "PROP_PLAYER_" + std::to_string(i);
    write_profile_string(kPlayers, key.c_str(), ini, seat_line(*seats[i], config.m_ai_registry).c_str());
  }

  const int32_t style = config.m_rules.m_style;
  write_profile_int(kStyle, "PROP_STYLE", ini, style);
  // Styles other than 2 and 3 have no source file and write no PROP_FILE. Only the bare file name
  // is saved, since read_style puts the configured folder in front again: "D:\maps\isle.qmp" is
  // stored as "isle.qmp".
  const OwnedString* source = style == 2 ? &config.m_map_path : style == 3 ? &config.m_scenario_path : nullptr;
  if (source && source->length() > 0)
    write_profile_string(kStyle, "PROP_FILE", ini, file_name_of(source->get()).c_str());
  // The writes above give no result of their own here; this answer alone tells the caller whether
  // they reached the file.
  return batch.commit();
}
