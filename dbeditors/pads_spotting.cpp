// The Spotting pad (2294): base scan ranges per level and the ranges at which
// the type spots particular types; the Spotted By pad (2295): the other types'
// ranges for the edited type, one per owner and level.
#include <algorithm>
#include <cstdio>
#include <string>

#include "dbeditors/entry_editor.h"
#include "dbeditors/pad_helpers.h"
#include "dbeditors/pad_ids.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/texts.h"
#include "shell/dialog_toolkit.h"

using namespace plat;
using pads::add_row;
using pads::number_in;
using pads::working;

namespace {

// True while fill_spotting writes the edits, so that the EN_CHANGE raised by each write is not
// taken for typing and stored in base_scan.
bool g_filling = false;

struct Base {
  int label, edit;
  const char* text;
  // Index into the type's base_scan; fill_spotting and spotting_command both go through it, so the
  // order of the rows below does not matter.
  int level;
};
constexpr Base kBases[] = {
    {IDC_SP_SUB_LABEL, IDC_SP_SUB, "Sub Level", SIGHT_SUB},
    {IDC_SP_GROUND_LABEL, IDC_SP_GROUND, "Ground", SIGHT_GROUND},
    {IDC_SP_AIR_LABEL, IDC_SP_AIR, "Air", SIGHT_OVERFLIGHT},
    {IDC_SP_ORBITAL_LABEL, IDC_SP_ORBITAL, "Orbital", SIGHT_ORBITAL},
};

// Levels 0 to 3 map to texts 565 to 568, so level 2 reads text 567. A level outside the range, or
// a text that comes back null, gives an empty string instead of a null pointer.
std::string level_text(int level) {
  const char* t = level >= 0 && level < 4 ? get_text(565 + level) : nullptr;
  return t ? t : "";
}

// In these entries value is the range and value2 the level. snprintf cuts a row that would pass 79
// characters, so a long level name cannot overrun the buffer.
std::string own_row(const TypeValuePair& e) {
  char row[80];
  std::snprintf(row, sizeof row, "[%c%c (%s) %d]", static_cast<char>(e.type.FirstChar()),
                static_cast<char>(e.type.SecondChar()), level_text(e.value2).c_str(), e.value);
  return row;
}
std::string by_row(const SpotterEntry& s) {
  char row[80];
  std::snprintf(row, sizeof row, "[%c%c]: (%s) %d]", static_cast<char>(s.owner.FirstChar()),
                static_cast<char>(s.owner.SecondChar()), level_text(s.entry.value2).c_str(), s.entry.value);
  return row;
}

// Resets the level combo before filling it, so a second call does not double the levels, and
// selects level 0. Each item carries its level as data, which is what selected_level and
// select_level go by.
void common_texts(Hwnd d) {
  set_dialog_item_text(d, IDC_SP_RANGE_LABEL, "Range");
  set_dialog_item_text(d, IDC_SP_ADD, "Add");
  set_dialog_item_text(d, IDC_SP_DEL, "Del");
  Hwnd levels = dialog_item(d, IDC_SP_LEVEL);
  combo_reset(levels);
  for (int i = 0; i < 4; ++i) combo_set_item_data(levels, combo_insert_string(levels, i, level_text(i)), i);
  combo_set_cur_sel(levels, 0);
}

// Returns the level kept with the selected item, or -1 if nothing is selected; the Add branches
// give up on -1 before changing anything.
int selected_level(Hwnd d) {
  Hwnd levels = dialog_item(d, IDC_SP_LEVEL);
  const int sel = combo_cur_sel(levels);
  return sel < 0 ? -1 : static_cast<int>(combo_item_data(levels, sel));
}

// A level that no item carries leaves the selection as it was.
void select_level(Hwnd d, int level) {
  Hwnd levels = dialog_item(d, IDC_SP_LEVEL);
  for (int i = 0, n = combo_count(levels); i < n; ++i)
    if (combo_item_data(levels, i) == level) combo_set_cur_sel(levels, i);
}

// Rows carry the index of their entry; after a rebuild no row is selected.
void rebuild_own(Hwnd d) {
  Hwnd list = dialog_item(d, IDC_SP_UNITS);
  list_box_reset(list);
  const auto& entries = working().scan_ranges;
  // The row data is a position in scan_ranges, so it holds only until an entry is erased. With
  // three entries, erasing entry 1 turns entry 2 into entry 1; hence a full rebuild after each
  // change, not a single row taken out.
  for (std::size_t i = 0; i < entries.size(); ++i) add_row(list, own_row(entries[i]), static_cast<int>(i));
}
void rebuild_by(Hwnd d) {
  Hwnd list = dialog_item(d, IDC_SP_UNITS);
  list_box_reset(list);
  const auto& spotters = relation_sets().spotters;
  for (std::size_t i = 0; i < spotters.size(); ++i) add_row(list, by_row(spotters[i]), static_cast<int>(i));
}

// Turns the selected row into an index that is safe to use on a vector of the given size. No
// selection, or row data outside the vector, gives -1.
int selected_index(Hwnd d, std::size_t size) {
  Hwnd list = dialog_item(d, IDC_SP_UNITS);
  const int sel = list_box_cur_sel(list);
  if (sel < 0) return -1;
  const int index = static_cast<int>(list_box_item_data(list, sel));
  return index >= 0 && static_cast<std::size_t>(index) < size ? index : -1;
}

// Base ranges are stored while they are typed; the ranges for particular types change only through
// Add and Del, which both end in rebuild_own.
void spotting_command(Hwnd d, int id, unsigned code) {
  UnitType& w = working();
  auto& entries = w.scan_ranges;
  if (code == EN_CHANGE) {
    if (g_filling) return;
    for (const Base& b : kBases)
      if (b.edit == id) {
        // Hands over the array element itself, so the filtered number lands directly in the type.
        pads::filtered_number(d, id, w.base_scan[b.level]);
        return;
      }
    if (id == IDC_SP_RANGE) {
      // The range edit gets the same filtering as the base ranges, but its number belongs to no
      // entry until Add reads it, so the result goes into a throwaway variable.
      int32_t ignored = 0;
      pads::filtered_number(d, id, ignored);
    }
    return;
  }
  if (id == IDC_SP_UNITS && code == LBN_SELCHANGE) {
    const int i = selected_index(d, entries.size());
    if (i < 0) return;
    const TypeValuePair& e = entries[static_cast<std::size_t>(i)];
    set_dialog_item_text(d, IDC_SP_TYPE, pads::letters(e.type));
    // This raises EN_CHANGE with g_filling false, which does no harm: the branch for the range
    // edit stores nothing in the type.
    set_dialog_item_text(d, IDC_SP_RANGE, std::to_string(e.value));
    select_level(d, e.value2);
  } else if (id == IDC_SP_ADD) {
    const BasicId type = pads::typed_id(d, IDC_SP_TYPE);
    if (type.IsNone()) return;
    const int range = number_in(d, IDC_SP_RANGE);
    const int level = selected_level(d);
    if (level < 0) return;
    // An entry is identified by type and level together. AA may have range 3 at level 1 and range
    // 5 at level 2; adding AA with 4 at level 1 replaces the first, appends the new one at the end
    // and leaves the other alone.
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const TypeValuePair& e) { return e.type == type && e.value2 == level; });
    if (it != entries.end()) entries.erase(it);
    entries.push_back({type, range, level});
    rebuild_own(d);
  } else if (id == IDC_SP_DEL) {
    const int i = selected_index(d, entries.size());
    if (i < 0) return;
    entries.erase(entries.begin() + i);
    // No row is selected afterwards, so pressing Del again does nothing until another row is
    // picked.
    rebuild_own(d);
  }
}

// Works as spotting_command does, but on a vector from relation_sets(), where each entry names its
// owner, the type that does the spotting. There is no EN_CHANGE branch, because the range is read
// when Add is pressed.
void spotted_by_command(Hwnd d, int id, unsigned code) {
  auto& spotters = relation_sets().spotters;
  if (id == IDC_SP_UNITS && code == LBN_SELCHANGE) {
    const int i = selected_index(d, spotters.size());
    if (i < 0) return;
    const SpotterEntry& s = spotters[static_cast<std::size_t>(i)];
    select_type_in_combo(d, IDC_SPB_TYPES, s.owner);
    set_dialog_item_text(d, IDC_SP_RANGE, std::to_string(s.entry.value));
    // Setting the combos from code sends no CBN_SELCHANGE, so showing an entry does not start the
    // search in the last branch.
    select_level(d, s.entry.value2);
  } else if (id == IDC_SP_ADD) {
    const BasicId owner = selected_type_in_combo(d, IDC_SPB_TYPES);
    if (owner.IsNone()) return;
    const int range = number_in(d, IDC_SP_RANGE);
    const int level = selected_level(d);
    if (level < 0) return;
    // The owner and the level form the key here, so one owner can have an entry for each of the
    // four levels.
    auto it = std::find_if(spotters.begin(), spotters.end(),
                           [&](const SpotterEntry& s) { return s.owner == owner && s.entry.value2 == level; });
    if (it != spotters.end()) spotters.erase(it);
    // The owner is the other type; the inner entry holds the edited type as the one being spotted.
    spotters.push_back({owner, {working().basic_id, range, level}});
    rebuild_by(d);
  } else if (id == IDC_SP_DEL) {
    const int i = selected_index(d, spotters.size());
    if (i < 0) return;
    spotters.erase(spotters.begin() + i);
    rebuild_by(d);
  } else if ((id == IDC_SP_LEVEL || id == IDC_SPB_TYPES) && code == CBN_SELCHANGE) {
    // An entry needs both parts of its key, so a change in either combo looks for the row that
    // fits the two together.
    const BasicId owner = selected_type_in_combo(d, IDC_SPB_TYPES);
    const int level = selected_level(d);
    if (owner.IsNone() || level < 0) return;
    Hwnd list = dialog_item(d, IDC_SP_UNITS);
    for (int row = 0, n = list_box_count(list); row < n; ++row) {
      const auto i = static_cast<std::size_t>(list_box_item_data(list, row));
      // The row data is checked against the vector's size before it is used as an index. A
      // negative value turns into a huge unsigned one and fails the same test.
      if (i < spotters.size() && spotters[i].owner == owner && spotters[i].entry.value2 == level) {
        list_box_set_cur_sel(list, row);
        return;
      }
    }
  }
}

void fill_spotting(Hwnd d) {
  g_filling = true;
  set_dialog_item_text(d, IDC_SP_FRAME, "Spotting");
  set_dialog_item_text(d, IDC_SP_BASE_GROUP, "Base Ranges");
  set_dialog_item_text(d, IDC_SP_UNITS_GROUP, "Individual Units");
  set_dialog_item_text(d, IDC_SP_TYPE_LABEL, "Type");
  for (const Base& b : kBases) {
    set_dialog_item_text(d, b.label, b.text);
    set_dialog_item_text(d, b.edit, std::to_string(working().base_scan[b.level]));
  }
  edit_set_limit(dialog_item(d, IDC_SP_TYPE), 2);
  common_texts(d);
  rebuild_own(d);
  g_filling = false;
}

// Sets no g_filling, because spotted_by_command does not act on edit changes.
void fill_spotted_by(Hwnd d) {
  set_dialog_item_text(d, IDC_SP_UNITS_GROUP, "Spotting From Individual Units");
  fill_other_types_combo(d, IDC_SPB_LABEL, IDC_SPB_TYPES);
  common_texts(d);
  rebuild_by(d);
}

}  // namespace

LResult spotting_pad_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  return pad_proc(d, msg, wp, lp, SUBJECT_SPOTTING, fill_spotting, spotting_command);
}

LResult spotted_by_pad_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  return pad_proc(d, msg, wp, lp, SUBJECT_SPOTTED_BY, fill_spotted_by, spotted_by_command);
}
