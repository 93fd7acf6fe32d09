// The AI saved-state block: writer and strict reader, one section after the other.
#include "ai/saved_state.h"

#include "ai/saved_data_buffer.h"
#include "ai/type_lists.h"

// Section 39 stores the type lists in this order with no list number, so a list's place here is
// part of the format. The writer and the reader both walk this table. Swapping two entries would
// still read without an error, but lists saved earlier would land under the wrong TL_ index; the
// TL_ values themselves are not stored.
const int kSavedTypeListOrder[52] = {
    TL_AIR_EXPLORE,       TL_UNIT_DISBAND,           TL_SUPPLY,
    TL_BASE,              TL_CARRIER,                TL_CARRIER_ESCORTS,
    TL_CARRIER_GROUP,     TL_CITY_RETAKE,            TL_CTF_AIR_EXP,
    TL_CTF_AIR_SUPPORT,   TL_CTF_ATT,                TL_CTF_FLAGS,
    TL_CTF_LAND_SUPPORT,  TL_CTF_SEA_EXP,            TL_CTF_SEA_SUPPORT,
    TL_CTF_TR,            TL_EARLY_CQ,               TL_EARLY_EX,
    TL_EARLY_TR,          TL_ENEMY_CAP_AIR_SUPPORT,  TL_ENEMY_CAP_ATT,
    TL_ENEMY_CAP_ATT4TR,  TL_ENEMY_CAP_LAND_SUPPORT, TL_ENEMY_CAP_SEA_SUPPORT,
    TL_ENEMY_CAP_TR,      TL_ENGINEER,               TL_FORT,
    TL_GRND_EXPLORE,      TL_KOTH_AIR_EXP,           TL_KOTH_ATT,
    TL_KOTH_SEA_EXP,      TL_KOTH_TR,                TL_KOTH_UNIT,
    TL_KOTH_UNIT_SEA,     TL_LAND_EXPLORE,           TL_NEUT_CAP_ATT,
    TL_NEUT_CAP_ATT4TR,   TL_NEUT_CAP_TR,            TL_NUKE,
    TL_PLACEMENT,         TL_PORTS,                  TL_PROD_HALT,
    TL_RES_FAC,           TL_ROCKET,                 TL_SATELLITE,
    TL_SEA_EXPLORE,       TL_SELECTION,              TL_SUB_DEEP,
    TL_SUB_SUBMERGED,     TL_SUB_SURFACE,            TL_SUB_TARGETS,
    TL_SUBS,
};

namespace {

using S = AIScriptSettings;

// The integer settings of sections 32, 34, 36 (less its last int), 38 and 40.
int32_t S::* const kSection32[10] = {&S::m_carrier_portage,  &S::m_ctf_air_supp,  &S::m_ctf_attack,
                                     &S::m_ctf_land_supp,    &S::m_ctf_sea_supp,  &S::m_ctf_tr,
                                     &S::m_dir_assault_per,  &S::m_drain_limit,   &S::m_enemy_transports_max,
                                     &S::m_enemy_transports_reg};
// Pointers to members let one table drive both the write loop and the read loop, so the two cannot
// drift apart; the order and the length are the stored layout. unused_int follows these ten in the
// block.
int32_t S::* const kSection36[10] = {&S::m_neut_transports_max,   &S::m_neut_transports_reg,
                                     &S::m_neutral_offshore_limit, &S::m_num_enemy_cap_attackers,
                                     &S::m_num_naval_supp_max,     &S::m_num_naval_supp_reg,
                                     &S::m_num_neutral_attackers,  &S::m_num_offshore_supp_max,
                                     &S::m_num_offshore_supp_reg,  &S::m_offshore_enemy_cap_limit};
int32_t S::* const kSection38[5] = {&S::m_sub_evade_count, &S::m_sub_lurk_range, &S::m_sub_stalk_count,
                                    &S::m_sub_surface_range, &S::m_submerge_tolerance};
// The last section, 17 ints or 68 bytes. m_num_land_units_exp_size must be above 0 or the reader
// refuses the whole block.
int32_t S::* const kSection40[17] = {
    &S::m_pri_exp_city_criteria, &S::m_pri_exp_land_criteria,  &S::m_threat_tolerance,
    &S::m_eval_start,            &S::m_losses_range,           &S::m_num_sea_sq_per_exp,
    &S::m_num_add_cities,        &S::m_num_land_units_exp,     &S::m_num_land_units_exp_size,
    &S::m_max_base_range,        &S::m_min_base_range,         &S::m_pm_prod_tolerance,
    &S::m_pm_idle_tolerance,     &S::m_pm_extra_prod_tolerance, &S::m_threat_eval_distance,
    &S::m_threat_age,            &S::m_mission_review_fudge};

// ---------------------------------------------------------------- writing

void put_ids(SavedDataBuffer& b, const std::vector<int32_t>& ids) {
  // The count goes first as four bytes: two ids take 4 + 2 * 4 = 12 bytes and an empty list takes
  // 4.
  b.write_int(static_cast<int32_t>(ids.size()));
  for (int32_t id : ids) b.write_int(id);
}

template <class Locs>
void put_locs(SavedDataBuffer& b, const Locs& locs) {
  b.write_int(static_cast<int32_t>(locs.size()));
  for (MapLoc l : locs) b.write_loc(l);
}

// A template because the types come both in vectors, as in the type lists, and in deques, as in
// the rotations.
template <class Types>
void put_types(SavedDataBuffer& b, const Types& types) {
  b.write_int(static_cast<int32_t>(types.size()));
  for (const BasicId& t : types) b.write_int(t.Value());
}

void put_value_map(SavedDataBuffer& b, const TypeValueMap& map) {
  b.write_int(static_cast<int32_t>(map.size()));
  for (const auto& [type, value] : map) {
    b.write_int(type);
    b.write_int(value);
  }
}

void put_mission(SavedDataBuffer& b, const SavedMission& m) {
  b.write_int(m.target_id);
  b.write_loc(m.target_square);
  b.write_int(m.target_owner);
  b.write_int(m.home_land_mass);
  for (const auto& list : m.lists) put_ids(b, list);
  b.write_loc(m.staging_area);
  b.write_loc(m.staging_tr_square);
  b.write_loc(m.landing_zone);
  b.write_loc(m.landing_tr_square);
  b.write_int(m.approach);
  b.write_int(m.overseas_distance);
  b.write_int(m.overland_distance);
  b.write_int(m.overland_city);
  b.write_int(m.overseas_city);
  b.write_int(m.target_city_count);
  b.write_int(m.losses);
}

// Every region needs at least one id, since get_regions refuses a region without one and with it
// the whole block.
void put_regions(SavedDataBuffer& b, const std::vector<SavedRegion>& regions) {
  b.write_int(static_cast<int32_t>(regions.size()));
  for (const SavedRegion& r : regions) {
    put_ids(b, r.ids);
    put_locs(b, r.open);
    put_locs(b, r.settled);
    b.write_byte(r.complete);
    put_locs(b, r.cities);
  }
}

// ---------------------------------------------------------------- reading

// Reads whole values only; the first shortfall or impossible count stops it.
class StrictReader {
 public:
  // Keeps references to the buffer and the error text, so both must outlive the reader. Reading
  // starts wherever the buffer's position stands.
  StrictReader(SavedDataBuffer& in, std::string& error) : m_in(in), m_error(error) {}

  bool ok() const { return m_ok; }
  // Only the first failure sets the text, because later ones would just be its consequences. The
  // position is that of the failure: after a bad count it is past the count's four bytes, after a
  // shortfall it is still before the missing value.
  void fail(const std::string& why) {
    if (m_ok) m_error = why + " at byte " + std::to_string(m_in.position());
    m_ok = false;
  }
  int32_t i32() {
    // After a failure this returns 0 without moving, so callers can go on reading and test ok()
    // later. The size check comes first, so read_int does not meet a short buffer and its silent 0
    // cannot pass for data.
    if (!need(4)) return 0;
    return m_in.read_int();
  }
  uint8_t u8() {
    if (!need(1)) return 0;
    return m_in.read_byte();
  }
  MapLoc loc() {
    if (!need(4)) return MapLoc{};
    return m_in.read_loc();
  }
  // A count whose elements of at least min_size bytes each fit in what is left.
  int32_t count(int32_t min_size) {
    const int32_t n = i32();
    if (!m_ok) return 0;
    if (n < 0) {
      fail("negative count");
      return 0;
    }
    // With 41-byte elements and 100 bytes left, a count of 3 asks for 123 and fails, while 2 asks
    // for 82 and passes. The product is taken in 64 bits because a count of 100000000 times 41
    // would overflow 32. The check also limits what a corrupt count can make the callers allocate.
    if (static_cast<int64_t>(n) * min_size > m_in.remaining()) {
      fail("count " + std::to_string(n) + " larger than the bytes left");
      return 0;
    }
    return n;
  }
  void ids(std::vector<int32_t>& out) {
    const int32_t n = count(4);
    out.clear();
    out.reserve(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n && m_ok; ++i) out.push_back(i32());
  }
  template <class Locs>
  void locs(Locs& out) {
    const int32_t n = count(4);
    out.clear();
    for (int32_t i = 0; i < n && m_ok; ++i) out.push_back(loc());
  }
  template <class Types>
  void types(Types& out) {
    const int32_t n = count(4);
    out.clear();
    for (int32_t i = 0; i < n && m_ok; ++i) out.push_back(BasicId(i32()));
  }
  void value_map(TypeValueMap& out) {
    const int32_t n = count(8);
    out.clear();
    for (int32_t i = 0; i < n && m_ok; ++i) {
      // Read in a statement of its own because in out[i32()] = i32() the right side runs first
      // since C++17, which would swap type and value. A type that occurs twice keeps its last
      // value.
      const int32_t type = i32();
      out[type] = i32();
    }
  }

 private:
  bool need(int32_t n) {
    if (!m_ok) return false;
    // Tested before a byte is taken, so a value is read whole or not at all.
    if (m_in.remaining() < n) {
      fail("block cut short");
      return false;
    }
    return true;
  }
  SavedDataBuffer& m_in;
  std::string& m_error;
  bool m_ok = true;
};

// The size of a mission whose ten lists are empty: 16 bytes up to home_land_mass, 40 for ten
// counts, 16 for four squares and 28 for seven ints, 100 in all. Ids in the lists only add to it,
// so it serves as the least size for count.
constexpr int32_t kMissionBytes = 4 + 4 + 4 + 4 + 10 * 4 + 4 * 4 + 7 * 4;

// Must follow put_mission field by field: the values are bare four-byte units, so two swapped ints
// would read without an error and end up in the wrong fields. A field added to one has to be added
// to the other and to kMissionBytes.
void get_mission(StrictReader& r, SavedMission& m) {
  m.target_id = r.i32();
  m.target_square = r.loc();
  m.target_owner = r.i32();
  m.home_land_mass = r.i32();
  for (auto& list : m.lists) r.ids(list);
  m.staging_area = r.loc();
  m.staging_tr_square = r.loc();
  m.landing_zone = r.loc();
  m.landing_tr_square = r.loc();
  m.approach = r.i32();
  m.overseas_distance = r.i32();
  m.overland_distance = r.i32();
  m.overland_city = r.i32();
  m.overseas_city = r.i32();
  m.target_city_count = r.i32();
  m.losses = r.i32();
}

void get_missions(StrictReader& r, std::vector<SavedMission>& out) {
  const int32_t n = r.count(kMissionBytes);
  // assign replaces whatever the vector held with fresh missions, so a read that stops halfway
  // leaves the rest at their defaults.
  out.assign(static_cast<std::size_t>(n), SavedMission{});
  for (int32_t i = 0; i < n && r.ok(); ++i) get_mission(r, out[i]);
}

void get_regions(StrictReader& r, std::vector<SavedRegion>& out) {
  // Four list counts and the byte complete make 17 bytes. The id that a valid region also needs is
  // left out of the sum, as it is checked on its own below.
  const int32_t n = r.count(4 * 4 + 1);
  out.assign(static_cast<std::size_t>(n), SavedRegion{});
  for (int32_t i = 0; i < n && r.ok(); ++i) {
    SavedRegion& region = out[i];
    r.ids(region.ids);
    if (r.ok() && region.ids.empty()) r.fail("region without an id");
    r.locs(region.open);
    r.locs(region.settled);
    region.complete = r.u8();
    r.locs(region.cities);
  }
}

}  // namespace

// The block has no tags, lengths or version: each section is known only by its place, so a section
// added, dropped or moved here must be matched in read_saved_state_block. Writing starts at the
// buffer's position, and the numbers at the line ends count the sections.
void write_saved_state(const AISavedState& s, SavedDataBuffer& b) {
  const S& sc = s.script;
  b.write_int(static_cast<int32_t>(s.units.size()));  // 1
  for (const SavedUnit& u : s.units) {
    b.write_int(u.id);
    b.write_int(u.land_mass);
    b.write_int(u.task);
    b.write_int(u.task_target);
    b.write_int(u.sea);
    b.write_byte(u.coastal);
    b.write_int(u.task_turns);
    b.write_int(static_cast<int32_t>(u.marks.size()));
    for (const SavedMark& m : u.marks) {
      b.write_int(m.sighting_id);
      b.write_int(m.action);
      b.write_int(m.priority);
    }
    b.write_loc(u.goal);
    b.write_loc(u.goal2);
    b.write_int(u.aux);
  }
  b.write_int(static_cast<int32_t>(s.sightings.size()));  // 2
  for (const SavedSighting& u : s.sightings) {
    b.write_int(u.id);
    b.write_int(u.land_mass);
    b.write_int(u.sea);
    b.write_byte(u.coastal);
  }
  // No count is written for fixed arrays such as this one and flags, so their lengths are part of
  // the format and changing one shifts everything after it.
  for (int32_t c : s.explorer_counts) b.write_int(c);  // 3
  put_ids(b, s.explorers);                             // 4
  for (uint8_t f : s.flags) b.write_byte(f);           // 5
  put_ids(b, s.satellites);                            // 6
  for (const auto* missions : {&s.neutral_missions, &s.enemy_missions}) {  // 7
    b.write_int(static_cast<int32_t>(missions->size()));
    for (const SavedMission& m : *missions) put_mission(b, m);
  }
  put_locs(b, s.threatened_cities);  // 8
  b.write_int(s.next_land_mass_id);  // 9
  put_regions(b, s.land_masses);     // 10
  put_regions(b, s.seas);            // 11
  b.write_byte(s.land_masses_ready);  // 12
  b.write_int(static_cast<int32_t>(s.producer_priority.size()));  // 13
  for (const auto& [id, priority] : s.producer_priority) {
    b.write_int(id);
    b.write_int(priority);
  }
  b.write_byte(s.spare_byte);        // 14
  put_types(b, sc.m_spare_types);    // 15
  put_ids(b, s.threatened_units);    // 16
  put_ids(b, s.engineers);           // 17
  b.write_int(static_cast<int32_t>(s.road_plans.size()));  // 18
  for (const SavedRoadPlan& p : s.road_plans) {
    b.write_loc(p.from);
    b.write_loc(p.to);
    put_locs(b, p.squares);
  }
  put_locs(b, s.mined_squares);    // 19
  put_locs(b, s.blocked_squares);  // 20
  for (const auto& group : s.groups) put_ids(b, group);  // 21
  b.write_int(static_cast<int32_t>(s.spawns.size()));    // 22
  for (const SavedSpawn& sp : s.spawns) {
    b.write_loc(sp.goal);
    b.write_int(sp.value);
    b.write_int(sp.first_unit);
    b.write_int(sp.second_unit);
    put_mission(b, sp.mission);
  }
  put_ids(b, s.flag_units);   // 23
  b.write_loc(s.home_square);  // 24
  b.write_int(s.ctf_plan.unit_id);  // 25
  for (MapLoc l : s.ctf_plan.squares) b.write_loc(l);
  for (int32_t v : s.ctf_plan.values) b.write_int(v);
  for (const auto& list : s.ctf_plan.lists) put_ids(b, list);
  b.write_int(static_cast<int32_t>(s.koth_squares.size()));  // 26
  for (const SavedKothSquare& k : s.koth_squares) {
    b.write_loc(k.square);
    b.write_int(k.holder);
  }
  b.write_int(static_cast<int32_t>(s.koth_missions.size()));  // 27
  for (const SavedKothMission& k : s.koth_missions) {
    put_locs(b, k.squares);
    b.write_int(k.land_mass);
    put_mission(b, k.mission);
  }
  b.write_int(s.koth_a);  // 28
  b.write_int(s.koth_b);
  put_ids(b, s.regicide_units);  // 29
  // The same three queues in the same order as in the reader, each stored behind its own byte from
  // rotation_bytes.
  const std::deque<BasicId>* rotations[3] = {&sc.m_next_cap_prod, &sc.m_next_imp_prod, &sc.m_buypoint_types};
  for (int i = 0; i < 3; ++i) {  // 30
    b.write_byte(s.rotation_bytes[i]);
    put_types(b, *rotations[i]);
  }
  b.write_int(static_cast<int32_t>(sc.m_roe.size()));  // 31
  for (const auto& [attacker, set] : sc.m_roe) {
    b.write_int(attacker);
    b.write_int(set.default_action);
    b.write_int(set.default_priority);
    b.write_int(static_cast<int32_t>(set.priorities.size()));
    for (const auto& [type, priority] : set.priorities) {
      b.write_int(type);
      b.write_int(priority);
    }
    b.write_int(static_cast<int32_t>(set.rules.size()));
    for (const RoeRule& rule : set.rules) {
      b.write_int(rule.action);
      // Missing conditions and an empty list are both stored as 0 with no mode byte, so both read
      // back as no conditions.
      const int32_t n = rule.conditions ? static_cast<int32_t>(rule.conditions->list.size()) : 0;
      b.write_int(n);
      if (n > 0) {
        for (const RoeCondition& c : rule.conditions->list) {
          b.write_int(c.attribute);
          b.write_int(c.op);
          b.write_int(c.value);
        }
        b.write_byte(rule.conditions->mode);
      }
    }
  }
  for (auto member : kSection32) b.write_int(sc.*member);  // 32
  put_value_map(b, sc.m_evade_dist);                        // 33
  b.write_int(sc.m_koth_tr);                                // 34
  put_value_map(b, sc.m_needs_repair);                      // 35
  for (auto member : kSection36) b.write_int(sc.*member);  // 36
  // Holds a place in the layout: leaving it out would shift section 37 and all that follows by
  // four bytes.
  b.write_int(s.unused_int);
  put_value_map(b, sc.m_preserve_prod);                     // 37
  for (auto member : kSection38) b.write_int(sc.*member);  // 38
  for (int list : kSavedTypeListOrder) put_types(b, sc.m_type_lists[list]);  // 39
  for (auto member : kSection40) b.write_int(sc.*member);  // 40
}

// Returns false with error set when the block does not read through; s may then be partly
// overwritten, so use it only after true. Lists and maps are replaced, not added to. Bytes after
// section 40 are left unread and are no error.
bool read_saved_state_block(SavedDataBuffer& in, AISavedState& s, std::string& error) {
  StrictReader r(in, error);
  S& sc = s.script;

  // Least size of a unit: five ints make 20, the coastal byte 21, task_turns and the mark count
  // 29, two squares 37 and aux 41. Each mark adds 12 bytes, which the inner count checks.
  const int32_t units = r.count(41);  // 1
  s.units.assign(static_cast<std::size_t>(units), SavedUnit{});
  for (int32_t i = 0; i < units && r.ok(); ++i) {
    SavedUnit& u = s.units[i];
    u.id = r.i32();
    u.land_mass = r.i32();
    u.task = r.i32();
    u.task_target = r.i32();
    u.sea = r.i32();
    u.coastal = r.u8();
    u.task_turns = r.i32();
    const int32_t marks = r.count(12);
    u.marks.assign(static_cast<std::size_t>(marks), SavedMark{});
    for (int32_t m = 0; m < marks && r.ok(); ++m) {
      u.marks[m].sighting_id = r.i32();
      u.marks[m].action = r.i32();
      u.marks[m].priority = r.i32();
    }
    u.goal = r.loc();
    u.goal2 = r.loc();
    u.aux = r.i32();
  }
  const int32_t sightings = r.count(13);  // 2
  s.sightings.assign(static_cast<std::size_t>(sightings), SavedSighting{});
  for (int32_t i = 0; i < sightings && r.ok(); ++i) {
    s.sightings[i].id = r.i32();
    s.sightings[i].land_mass = r.i32();
    s.sightings[i].sea = r.i32();
    s.sightings[i].coastal = r.u8();
  }
  for (int32_t& c : s.explorer_counts) c = r.i32();  // 3
  r.ids(s.explorers);                                // 4
  for (uint8_t& f : s.flags) f = r.u8();             // 5
  r.ids(s.satellites);                               // 6
  get_missions(r, s.neutral_missions);               // 7
  get_missions(r, s.enemy_missions);
  r.locs(s.threatened_cities);     // 8
  s.next_land_mass_id = r.i32();   // 9
  get_regions(r, s.land_masses);   // 10
  get_regions(r, s.seas);          // 11
  s.land_masses_ready = r.u8();    // 12
  const int32_t priorities = r.count(8);  // 13
  s.producer_priority.clear();
  for (int32_t i = 0; i < priorities && r.ok(); ++i) {
    // Taken into a variable first because the order in which function arguments are evaluated is
    // unspecified; two reads in one call could swap id and priority. Pairs are appended, so their
    // order and any repeated id are kept.
    const int32_t id = r.i32();
    s.producer_priority.emplace_back(id, r.i32());
  }
  s.spare_byte = r.u8();           // 14
  r.types(sc.m_spare_types);       // 15
  r.ids(s.threatened_units);       // 16
  r.ids(s.engineers);              // 17
  const int32_t plans = r.count(12);  // 18
  s.road_plans.assign(static_cast<std::size_t>(plans), SavedRoadPlan{});
  for (int32_t i = 0; i < plans && r.ok(); ++i) {
    s.road_plans[i].from = r.loc();
    s.road_plans[i].to = r.loc();
    r.locs(s.road_plans[i].squares);
  }
  r.locs(s.mined_squares);    // 19
  r.locs(s.blocked_squares);  // 20
  for (auto& group : s.groups) r.ids(group);  // 21
  // A square and three ints make 16 bytes, plus 100 for the mission: with 348 bytes left a count
  // of 3 still passes.
  const int32_t spawns = r.count(16 + kMissionBytes);  // 22
  s.spawns.assign(static_cast<std::size_t>(spawns), SavedSpawn{});
  for (int32_t i = 0; i < spawns && r.ok(); ++i) {
    SavedSpawn& sp = s.spawns[i];
    sp.goal = r.loc();
    sp.value = r.i32();
    sp.first_unit = r.i32();
    sp.second_unit = r.i32();
    get_mission(r, sp.mission);
  }
  r.ids(s.flag_units);      // 23
  s.home_square = r.loc();  // 24
  s.ctf_plan.unit_id = r.i32();  // 25
  for (MapLoc& l : s.ctf_plan.squares) l = r.loc();
  for (int32_t& v : s.ctf_plan.values) v = r.i32();
  for (auto& list : s.ctf_plan.lists) r.ids(list);
  const int32_t koth = r.count(8);  // 26
  s.koth_squares.assign(static_cast<std::size_t>(koth), SavedKothSquare{});
  for (int32_t i = 0; i < koth && r.ok(); ++i) {
    s.koth_squares[i].square = r.loc();
    s.koth_squares[i].holder = r.i32();
  }
  const int32_t koth_missions = r.count(8 + kMissionBytes);  // 27
  s.koth_missions.assign(static_cast<std::size_t>(koth_missions), SavedKothMission{});
  for (int32_t i = 0; i < koth_missions && r.ok(); ++i) {
    r.locs(s.koth_missions[i].squares);
    s.koth_missions[i].land_mass = r.i32();
    get_mission(r, s.koth_missions[i].mission);
  }
  s.koth_a = r.i32();  // 28
  s.koth_b = r.i32();
  r.ids(s.regicide_units);  // 29
  std::deque<BasicId>* rotations[3] = {&sc.m_next_cap_prod, &sc.m_next_imp_prod, &sc.m_buypoint_types};
  for (int i = 0; i < 3; ++i) {  // 30
    s.rotation_bytes[i] = r.u8();
    r.types(*rotations[i]);
  }
  // Attacker, two defaults and two counts make 20 bytes even for a set with no priorities and no
  // rules.
  const int32_t sets = r.count(20);  // 31
  sc.m_roe.clear();
  for (int32_t i = 0; i < sets && r.ok(); ++i) {
    const int32_t attacker = r.i32();
    RoeSet set;
    set.default_action = r.i32();
    set.default_priority = r.i32();
    const int32_t priorities_n = r.count(8);
    for (int32_t p = 0; p < priorities_n && r.ok(); ++p) {
      const int32_t type = r.i32();
      set.priorities[type] = r.i32();
    }
    // An action and a condition count: 8 bytes is a rule without conditions.
    const int32_t rules = r.count(8);
    for (int32_t k = 0; k < rules && r.ok(); ++k) {
      RoeRule rule;
      rule.action = r.i32();
      const int32_t conditions = r.count(12);
      // Must mirror the writer: the mode byte exists only when there is at least one condition,
      // and reading it after a count of 0 would throw off everything that follows by one byte.
      if (conditions > 0) {
        RoeConditions list;
        for (int32_t c = 0; c < conditions && r.ok(); ++c) {
          RoeCondition cond;
          cond.attribute = r.i32();
          cond.op = r.i32();
          cond.value = r.i32();
          list.list.push_back(cond);
        }
        list.mode = r.u8();
        rule.conditions = std::move(list);
      }
      set.rules.push_back(std::move(rule));
    }
    // The set is built apart and moved in once read; an attacker that comes twice keeps the later
    // set.
    sc.m_roe[attacker] = std::move(set);
  }
  // After a failure these loops still run and set the settings to 0, one more reason not to use s
  // when the result is false.
  for (auto member : kSection32) sc.*member = r.i32();  // 32
  r.value_map(sc.m_evade_dist);                          // 33
  sc.m_koth_tr = r.i32();                                // 34
  r.value_map(sc.m_needs_repair);                        // 35
  for (auto member : kSection36) sc.*member = r.i32();  // 36
  s.unused_int = r.i32();
  r.value_map(sc.m_preserve_prod);                       // 37
  for (auto member : kSection38) sc.*member = r.i32();  // 38
  for (int list : kSavedTypeListOrder) {                 // 39
    std::vector<BasicId>& out = sc.m_type_lists[list];
    r.types(out);
  }
  for (auto member : kSection40) sc.*member = r.i32();  // 40
  // The explorer planning divides by it.
  if (r.ok() && sc.m_num_land_units_exp_size <= 0) r.fail("BRN_NUM_LAND_UNITS_EXP_SIZE not above 0");
  // One test here is enough, since a failure in any section sticks and the reads after it take
  // nothing.
  return r.ok();
}
