/*
 * Gathers what other unit types hold about one edited type, lets those entries be changed, and
 * writes them back into the other types' own lists. Each of the seven map relations has a current
 * and a before form, keyed by the other type's id value; commit compares the two to tell kept,
 * added and removed relations apart. One table of member pointers drives the steps, so these
 * relations are handled alike. Scan ranges are plain lists instead, because an owner may name the
 * edited type more than once. The free functions at the end work on the sets in the shared entry
 * context.
 */
#include "dbeditors/relations.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "dbeditors/entry_editor.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/window.h"

using namespace plat;

namespace {

// An attack entry names the edited type in `defender`, the others in `type`. The reference forms
// let rekey assign through them; the const forms serve searching.
BasicId& type_of(TypeValuePair& e) { return e.type; }
BasicId& type_of(TypeValue& e) { return e.type; }
BasicId& type_of(TransportEntry& e) { return e.type; }
BasicId& type_of(UnitAttack& e) { return e.defender; }
BasicId type_of(const TypeValuePair& e) { return e.type; }
BasicId type_of(const TypeValue& e) { return e.type; }
BasicId type_of(const TransportEntry& e) { return e.type; }
BasicId type_of(const UnitAttack& e) { return e.defender; }

// The seven relations kept one entry per other type, in the order every step
// runs them; `keep_place` marks those whose entries keep their list position.
template <class F>
void each_map_relation(RelationSets& r, F&& f) {
  f(r.producers, r.producers_before, &UnitType::production, true);
  f(r.constructors, r.constructors_before, &UnitType::construction, true);
  f(r.carriers, r.carriers_before, &UnitType::can_carry, false);
  f(r.move_attackers, r.move_attackers_before, &UnitType::move_attacks, false);
  f(r.range_attackers, r.range_attackers_before, &UnitType::range_attacks, false);
  f(r.siege_defender_for, r.siege_defender_for_before, &UnitType::siege_defenders, false);
  f(r.repairers, r.repairers_before, &UnitType::repair, false);
}

// Removes at most one entry, matching build, which also reads just the first one naming the id; a
// list without a match stays as it is.
template <class E>
void erase_first_naming(std::vector<E>& list, BasicId id) {
  auto it = std::find_if(list.begin(), list.end(), [&](const E& e) { return type_of(e) == id; });
  if (it != list.end()) list.erase(it);
}

// An owner can name the same type several times, so value2 is compared too, to hit the right
// entry.
void erase_first_spotting(const UnitDB& db, const SpotterEntry& s) {
  UnitType* owner = db.find_type(s.owner);
  if (!owner) return;
  auto& list = owner->scan_ranges;
  auto it = std::find_if(list.begin(), list.end(), [&](const TypeValuePair& e) {
    return e.type == s.entry.type && e.value2 == s.entry.value2;
  });
  if (it != list.end()) list.erase(it);
}

}  // namespace

// Puts the same entry into both forms, so a relation nobody edits compares as kept at commit. The
// edited type's entries about itself are left out.
void RelationSets::build(const UnitDB& db, BasicId edited) {
  clear();
  for (const UnitType* x : db.types) {
    if (x->basic_id == edited) continue;
    other_types.push_back(x->basic_id);
    const int key = x->basic_id.Value();
    each_map_relation(*this, [&](auto& current, auto& before, auto list, bool) {
      const auto& entries = x->*list;
      for (const auto& e : entries)
        if (type_of(e) == edited) {
          current[key] = e;
          before[key] = e;
          break;
        }
    });
    for (const TypeValuePair& e : x->scan_ranges)
      if (e.type == edited) {
        spotters.push_back({x->basic_id, e});
        spotters_before.push_back({x->basic_id, e});
      }
  }
}

void RelationSets::clear() {
  other_types.clear();
  each_map_relation(*this, [](auto& current, auto& before, auto, bool) {
    current.clear();
    before.clear();
  });
  spotters.clear();
  spotters_before.clear();
}

// Runs while the before forms still name the old id, and empties them so that commit starts as if
// nothing had been stored under the new id.
void RelationSets::drop_old_id_relations(UnitDB& db, BasicId old_id) {
  each_map_relation(*this, [&](auto&, auto& before, auto list, bool) {
    for (auto& [key, value] : before)
      if (UnitType* x = db.find_type(BasicId(key))) erase_first_naming(x->*list, old_id);
    before.clear();
  });
  for (const SpotterEntry& s : spotters_before) erase_first_spotting(db, s);
  spotters_before.clear();
}

void RelationSets::rekey(BasicId edited) {
  each_map_relation(*this, [&](auto& current, auto&, auto, bool) {
    for (auto& [key, value] : current) type_of(value) = edited;
  });
  for (SpotterEntry& s : spotters) s.entry.type = edited;
}

// Drops the old id first, then rekeys, then writes. Example: with before {5, 7} and current {5,
// 9}, type 5 has its entry renewed, type 9 gains one, type 7 loses its own, and before ends as {5,
// 9}.
void RelationSets::commit(UnitDB& db, BasicId edited, int opening_id) {
  if (opening_id != BasicId::kNone && opening_id != edited.Value()) drop_old_id_relations(db, BasicId(opening_id));
  if (opening_id == BasicId::kNone) {
    // A new or copied type: what was read at opening belongs to the type it was
    // copied from, and saving the copy must not take it away from that type.
    each_map_relation(*this, [](auto&, auto& before, auto, bool) { before.clear(); });
    spotters_before.clear();
  }
  if (opening_id == BasicId::kNone || opening_id != edited.Value()) rekey(edited);
  each_map_relation(*this, [&](auto& current, auto& before, auto list, bool keep_place) {
    std::set<int> touched;
    for (auto& [key, value] : current) {
      touched.insert(key);
      before[key] = value;
      UnitType* x = db.find_type(BasicId(key));
      if (!x) continue;
      auto& entries = x->*list;
      bool replaced = false;
      if (keep_place) {
        for (auto& e : entries)
          if (type_of(e) == edited) {
            e = value;
            replaced = true;
          }
      } else {
        erase_first_naming(entries, edited);
      }
      if (!replaced) entries.push_back(value);
    }
    // A key left in before but not in current is a relation the user removed. Taking the iterator
    // from erase keeps the walk valid while entries go.
    for (auto it = before.begin(); it != before.end();) {
      if (touched.count(it->first)) {
        ++it;
        continue;
      }
      if (UnitType* x = db.find_type(BasicId(it->first))) erase_first_naming(x->*list, edited);
      it = before.erase(it);
    }
  });
  // Spotter entries have no key to pair them by, so the old ones are all taken out and the current
  // ones appended.
  for (const SpotterEntry& s : spotters_before) erase_first_spotting(db, s);
  spotters_before.clear();
  for (const SpotterEntry& s : spotters) {
    spotters_before.push_back(s);
    if (UnitType* owner = db.find_type(s.owner)) owner->scan_ranges.push_back(s.entry);
  }
}

RelationSets& relation_sets() { return entry_context().relations; }

// Without an open database or working record the sets keep their previous content.
void build_relation_sets() {
  EntryContext& c = entry_context();
  if (c.database && c.working) c.relations.build(*c.database, c.working->basic_id);
}

void clear_relation_sets() { entry_context().relations.clear(); }

void commit_relation_sets() {
  EntryContext& c = entry_context();
  if (c.database && c.working) c.relations.commit(*c.database, c.working->basic_id, c.opening_id);
}

void fill_other_types_combo(Hwnd pad, int label_id, int combo_id) {
  set_dialog_item_text(pad, label_id, "Other Unit Types");
  Hwnd combo = dialog_item(pad, combo_id);
  combo_reset(combo);
  const EntryContext& c = entry_context();
  for (BasicId id : c.relations.other_types) {
    const UnitType* t = c.database ? c.database->find_type(id) : nullptr;
    char row[400];
    std::snprintf(row, sizeof row, "[%c%c] - %s", static_cast<char>(id.FirstChar()), static_cast<char>(id.SecondChar()),
                  t && t->short_name ? t->short_name : "");
    // The id travels as item data, so lookups depend on neither the row text nor the row number.
    combo_set_item_data(combo, combo_add_string(combo, row), id.Value());
  }
}

// If no row carries the id, the selection stays as it was.
void select_type_in_combo(Hwnd pad, int combo_id, BasicId id) {
  Hwnd combo = dialog_item(pad, combo_id);
  for (int i = 0, n = combo_count(combo); i < n; ++i)
    if (static_cast<int>(combo_item_data(combo, i)) == id.Value()) {
      combo_set_cur_sel(combo, i);
      return;
    }
}

BasicId selected_type_in_combo(Hwnd pad, int combo_id) {
  Hwnd combo = dialog_item(pad, combo_id);
  const int sel = combo_cur_sel(combo);
  if (sel < 0) return BasicId();
  return BasicId(static_cast<int>(combo_item_data(combo, sel)));
}
