// The lists of {type, value} entries that several pads edit the same way: the
// type's own list (repairs, siege defenders) with a two-letter edit, and a "By"
// relation with the other-types combo.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/gui/types.h"
#include "settings/unit_type.h"

struct OwnTypeValueList {
  int id_edit, value_edit, add, del, list;
  std::string (*row)(const TypeValue&);
  bool refill_on_delete;  // a deleted entry is left in the edits to be added again
};
void fill_own_type_values(plat::Hwnd d, const OwnTypeValueList& ids, const std::vector<TypeValue>& entries);
void own_type_values_command(plat::Hwnd d, const OwnTypeValueList& ids, std::vector<TypeValue>& entries, int id,
                             unsigned code);

struct ByTypeValueList {
  int label, combo, value_edit, add, del, list;
  int least_value;        // a smaller value sets nothing
  bool combo_selects_row;  // choosing a type selects its row
};
// Rows "[XY]: value" of the other types, item data their id values.
void fill_by_type_values(plat::Hwnd d, const ByTypeValueList& ids, const std::map<int, TypeValue>& relation);
void by_type_values_command(plat::Hwnd d, const ByTypeValueList& ids, std::map<int, TypeValue>& relation, int id,
                            unsigned code);
