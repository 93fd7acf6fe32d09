// The relations of every other unit type to the type being edited: who produces,
// constructs, repairs, carries, spots, attacks it, and for whom it defends in a
// siege. The "By" pads edit the current forms; every save writes the changes
// into the other types' own lists and makes the before forms equal to them.
#pragma once
#include <map>
#include <vector>

#include "platform/gui/types.h"
#include "settings/unit_db.h"

// One scan-range entry of another type (the owner) that names the edited type.
struct SpotterEntry {
  BasicId owner;
  TypeValuePair entry;
};

struct RelationSets {
  std::vector<BasicId> other_types;  // every other type, in database order
  std::map<int, TypeValuePair> producers, producers_before;
  std::map<int, TypeValue> constructors, constructors_before;
  std::map<int, TypeValue> repairers, repairers_before;
  std::map<int, TransportEntry> carriers, carriers_before;
  std::map<int, TypeValue> siege_defender_for, siege_defender_for_before;
  std::map<int, UnitAttack> move_attackers, move_attackers_before;
  std::map<int, UnitAttack> range_attackers, range_attackers_before;
  std::vector<SpotterEntry> spotters, spotters_before;

  // Reads the relations to `edited` from every other type of db.
  void build(const UnitDB& db, BasicId edited);
  void clear();
  // After the edited record has been saved under `edited`: drops what the other
  // types held for the id of the opening when it changed (opening_id 0xFFFF: the
  // type is new), gives every current entry the saved id and writes them back.
  void commit(UnitDB& db, BasicId edited, int opening_id);

 private:
  void drop_old_id_relations(UnitDB& db, BasicId old_id);
  void rekey(BasicId edited);
};

// The program-wide sets of the open entry editor.
RelationSets& relation_sets();
void build_relation_sets();
void clear_relation_sets();
void commit_relation_sets();

// The "By" pads' type chooser: "Other Unit Types" on the label, one row
// "[XY] - short name" per other type, item data the id value.
void fill_other_types_combo(plat::Hwnd pad, int label_id, int combo_id);
void select_type_in_combo(plat::Hwnd pad, int combo_id, BasicId id);
// The chosen type, or none (0xFFFF) without a selection.
BasicId selected_type_in_combo(plat::Hwnd pad, int combo_id);
