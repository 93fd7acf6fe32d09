// The four combat pads: Mv Combat (2302) and Rng Combat (2304) edit the type's
// own attack tables, Mv Attacked By (2303) and Rng Attacked By (2305) the other
// types' entries against it. All four set, replace and delete entries and their
// terrain bonuses by the same rules; a table describes each pad's controls.
#include <algorithm>
#include <cstdio>
#include <string>

#include "dbeditors/db_texts.h"
#include "dbeditors/entry_editor.h"
#include "dbeditors/pad_helpers.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/texts.h"
#include "settings/util.h"
#include "shell/dialog_toolkit.h"

using namespace plat;
using pads::add_row;
using pads::number_in;
using pads::working;

namespace {

// The one control id used outside the pad tables: fill labels it and command matches it in all
// four pads.
constexpr int kReference = 1792;

// An id of 0 marks an unused slot, which fill and command skip. The member pointer lets one loop
// read and write whichever flag the slot names.
struct Check {
  int id;
  const char* text;
  bool UnitType::*field;
};
// Unlike Check there is no marker for an unused slot, so a pad with by false must fill both. The
// other pads leave them empty and never visit them.
struct Value {
  int label, edit;
  const char* text;
  int32_t UnitType::*field;
};

// Describes one pad to the shared functions below. The flag by decides which container is used:
// table when false, relation when true, and the other pointer is null and must not be followed.
// The defender box belongs to the first kind of pad, the type combo to the second. A zero in a
// group id, change_check or prob_limit means that the pad lacks that control or limit.
struct CombatPad {
  int subject;
  bool by;  // the other types' entries against the edited type
  std::vector<UnitAttack> UnitType::*table;
  // Keyed by the number of the attacking type; the defender inside each entry is the edited type.
  std::map<int, UnitAttack> RelationSets::*relation;
  int group, basics_group, attack_group, bonus_group;
  const char *group_text, *attack_group_text, *bonus_group_text;
  Value values[2];
  Check checks[4];
  int defender_label, defender_edit, combo_label, combo;
  // first_letter and letter_count select a run of kAttackLetters: the movement pads use indexes 0
  // to 11, the range pads 12 to 16.
  int letter_label, letter_list, first_letter, letter_count;
  // Passed to snprintf with a char and then a string, so it must hold %c and %s in that order.
  const char* letter_format;
  // A prob_limit of 2 allows at most two characters; 0 leaves the box without a limit set here.
  int prob_label, prob_edit, prob_limit, damage_label, damage_edit;
  int change_check, change_edit;
  int add, del, list;
  int type_label, bonus_type, value_label, bonus_value, bonus_add, bonus_del, bonus_list;
  const char* assertion_file;  // named by the assertion of a bonus on a "Can't" entry
};

// The initialisers are positional: a field added to CombatPad anywhere but at the end shifts the
// values in all four tables.
constexpr CombatPad kMvCombat = {
    SUBJECT_MV_COMBAT, false, &UnitType::move_attacks, nullptr, 2373, 0, 2374, 2375, "Basic", "Attacking",
    "Terrain Bonus",
    {{1805, 1776, "Damage:", &UnitType::damage}, {1806, 1777, "Strength:", &UnitType::max_strength}},
    {{1778, "Ignore Terrain on Def.", &UnitType::ignore_terrain_on_defense},
     {1779, "Consumed on Att.", &UnitType::consumed_on_attack},
     {1780, "Can Dig In", &UnitType::can_dig_in},
     {1781, "Dig-In Bonus for Siege", &UnitType::dig_in_siege_bonus}},
    1808, 1783, 0, 0, 1809, 1784, 0, 12, "[%c]%s", 1811, 2376, 2, 1810, 1785, 1786, 1787, 1788, 1789, 1782,
    1814, 1791, 1815, 1801, 1802, 1803, 1804, "MCombatPadCB"};
// The attack and bonus controls have the same ids as in kMvCombat. What differs is the missing
// basics and the combo that replaces the defender box.
constexpr CombatPad kMvAttackedBy = {
    SUBJECT_MV_ATTACKED_BY, true, nullptr, &RelationSets::move_attackers, 0, 0, 2374, 2375, "", "Attacking",
    "Terrain Bonus", {}, {}, 0, 0, 2583, 2584, 1809, 1784, 0, 12, "[%c]%s", 1811, 2376, 2, 1810, 1785, 1786, 1787,
    1788, 1789, 1782, 1814, 1791, 1815, 1801, 1802, 1803, 1804, "MCombatPadCB"};
// Only one check box exists here, so the other three slots are empty. The two zeros after the
// damage controls switch off the "change into" handling.
constexpr CombatPad kRngCombat = {
    SUBJECT_RNG_COMBAT, false, &UnitType::range_attacks, nullptr, 1849, 0, 1839, 1831, "Range Fire Basics",
    "Range Attacks", "Terrain Modifiers",
    {{2358, 2359, "Firing Damage:", &UnitType::fire_damage}, {1828, 1829, "Firing Range:", &UnitType::fire_range}},
    {{1830, "Can Defensive Fire", &UnitType::defensive_fire}, {}, {}, {}},
    1840, 1841, 0, 0, 1843, 1842, 12, 5, "%c - %s", 2379, 2380, 0, 1844, 1845, 0, 0, 1846, 1847, 1848,
    1833, 1834, 2377, 2378, 1837, 1838, 1832, "RCombatPadCB"};
constexpr CombatPad kRngAttackedBy = {
    SUBJECT_RNG_ATTACKED_BY, true, nullptr, &RelationSets::range_attackers, 0, 0, 1839, 1831, "", "Range Attacks",
    "Terrain Modifiers", {}, {}, 0, 0, 2585, 2586, 1843, 1842, 12, 5, "%c - %s", 2379, 2380, 0, 1844, 1845, 0, 0,
    1846, 1847, 1848, 1833, 1834, 2377, 2378, 1837, 1838, 1832, "RCombatPadCB"};

// One flag serves all four pads. That works because fill sets and clears it within a single call.
bool g_filling = false;

// The entry behind a list row: the own table's first entry for that defender,
// or the relation's entry of that other type.
UnitAttack* find_entry(const CombatPad& p, int key) {
  // The returned pointer leads into the container itself. It is dead once that entry is erased, so
  // callers copy what they need first.
  if (p.by) {
    auto& map = relation_sets().*p.relation;
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
  }
  auto& table = working().*p.table;
  auto it = std::find_if(table.begin(), table.end(), [&](const UnitAttack& a) { return a.defender.Value() == key; });
  return it == table.end() ? nullptr : &*it;
}

// Removes the data only; the row in the list box is the job of remove_row, and callers use both to
// keep the two in step. A key that is not present is ignored.
void erase_entry(const CombatPad& p, int key) {
  if (p.by) {
    (relation_sets().*p.relation).erase(key);
    return;
  }
  auto& table = working().*p.table;
  auto it = std::find_if(table.begin(), table.end(), [&](const UnitAttack& a) { return a.defender.Value() == key; });
  if (it != table.end()) table.erase(it);
}

// Stores an entry (at the end of the own table) and lists it selected.
void store_entry(Hwnd d, const CombatPad& p, int key, const UnitAttack& entry) {
  // The map overwrites an entry with the same key, but the vector simply grows. Callers therefore
  // erase the old entry first, or a defender would be stored twice.
  if (p.by) (relation_sets().*p.relation)[key] = entry;
  else (working().*p.table).push_back(entry);
  const std::string text = p.by ? attacker_code_text(BasicId(key), entry) : ability_code_text(entry);
  Hwnd list = dialog_item(d, p.list);
  // add_row returns the index of the new row, which is then selected so that a following bonus
  // change applies to this entry. Callers refresh the bonus list themselves.
  list_box_set_cur_sel(list, add_row(list, text, key));
}

// Finds the row by its item data and does nothing if the key is not listed.
void remove_row(Hwnd d, const CombatPad& p, int key) {
  Hwnd list = dialog_item(d, p.list);
  if (const int row = pads::row_with_data(list, key); row >= 0) list_box_delete_string(list, row);
}

// Returns the item data of the selected row, or -1 when there is none. Callers treat any negative
// result as no selection, so keys and letters must not be negative.
int selected_key(Hwnd d, int list_id) {
  Hwnd list = dialog_item(d, list_id);
  const int sel = list_box_cur_sel(list);
  return sel < 0 ? -1 : static_cast<int>(list_box_item_data(list, sel));
}

void fill_attack_bonus_list(Hwnd d, const UnitAttack& entry, int list_id, int type_edit, int bonus_edit, int add, int del) {
  Hwnd list = dialog_item(d, list_id);
  list_box_reset(list);
  // A "Can't" attack takes no bonuses, so its bonus controls, including the list, are disabled as
  // a group.
  pads::enable_items(d, {type_edit, bonus_edit, add, del, list_id}, entry.attack_type != ATT_CANT);
  for (const TerrainValue& b : entry.terrain_bonus) {
    char row[48];
    // A bonus of -10 on terrain F is listed as "F[-10]". The row's item data holds the code, so
    // this text is never parsed.
    std::snprintf(row, sizeof row, "%c[%d]", static_cast<char>(b.terrain & 0xFF), b.value);
    add_row(list, row, b.terrain & 0xFFFF);
  }
}

void fill_bonuses(Hwnd d, const CombatPad& p, const UnitAttack& entry) {
  fill_attack_bonus_list(d, entry, p.bonus_list, p.bonus_type, p.bonus_value, p.bonus_add, p.bonus_del);
}

void fill(Hwnd d, const CombatPad& p) {
  g_filling = true;
  // Paired with the unregister call on WM_DESTROY in combat_proc.
  register_modeless_dialog(d);
  if (p.by) fill_other_types_combo(d, p.combo_label, p.combo);
  // The first element is spelled std::pair so that the type of the braced list can be deduced.
  // Groups with id 0 do not exist on this pad.
  for (auto [id, text] : {std::pair{p.group, p.group_text}, {p.attack_group, p.attack_group_text},
                          {p.bonus_group, p.bonus_group_text}})
    if (id) set_dialog_item_text(d, id, text);
  if (!p.by) {
    UnitType& w = working();
    // Only pads that edit the type's own table show these basics, because the values belong to the
    // working type.
    for (const Value& v : p.values) {
      set_dialog_item_text(d, v.label, v.text);
      set_dialog_item_text(d, v.edit, std::to_string(w.*v.field));
    }
    for (const Check& c : p.checks)
      if (c.id) {
        set_dialog_item_text(d, c.id, c.text);
        check_dialog_button(d, c.id, w.*c.field ? 1 : 0);
      }
    set_dialog_item_text(d, p.defender_label, "Defender");
    edit_set_limit(dialog_item(d, p.defender_edit), 2);
  }
  set_dialog_item_text(d, p.letter_label, "Attack Type");
  set_dialog_item_text(d, p.prob_label, "Prob:");
  set_dialog_item_text(d, p.damage_label, "% Damage");
  set_dialog_item_text(d, p.add, "Add");
  set_dialog_item_text(d, p.del, "Del");
  set_dialog_item_text(d, p.type_label, "Type");
  set_dialog_item_text(d, p.value_label, "Bonus");
  set_dialog_item_text(d, p.bonus_add, "Add");
  set_dialog_item_text(d, p.bonus_del, "Del");
  set_dialog_item_text(d, kReference, "Reference");
  if (p.prob_limit) edit_set_limit(dialog_item(d, p.prob_edit), p.prob_limit);
  edit_set_limit(dialog_item(d, p.damage_edit), 2);
  if (p.change_check) {
    set_dialog_item_text(d, p.change_check, "Change Into...");
    edit_set_limit(dialog_item(d, p.change_edit), 2);
    // Stays disabled until the check box is ticked or an entry that has a change is shown.
    enable_window(dialog_item(d, p.change_edit), false);
  }
  Hwnd letters = dialog_item(d, p.letter_list);
  combo_reset(letters);
  for (int i = 0; i < p.letter_count; ++i) {
    // Index i counts from the pad's own first letter: on a range pad i = 2 reads
    // kAttackLetters[14].
    const char letter = kAttackLetters[p.first_letter + i];
    const char* name = get_attack_type_text(letter);
    char row[64];
    // A letter without a name yields null, which must not reach %s, so an empty string stands in.
    std::snprintf(row, sizeof row, p.letter_format, letter, name ? name : "");
    // The letter is kept as item data, so set_entry and show_entry work on both row formats
    // without reading the text.
    combo_set_item_data(letters, combo_insert_string(letters, i, row), letter);
  }
  combo_set_cur_sel(letters, 0);
  Hwnd list = dialog_item(d, p.list);
  list_box_reset(list);
  if (p.by) {
    for (const auto& [key, entry] : relation_sets().*p.relation) add_row(list, attacker_code_text(BasicId(key), entry), key);
  } else {
    for (const UnitAttack& entry : working().*p.table) add_row(list, ability_code_text(entry), entry.defender.Value());
  }
  // Nothing is selected after the lists are rebuilt, so the bonus part is set from a default
  // entry.
  fill_bonuses(d, p, UnitAttack());
  g_filling = false;
}

// Copies the selected entry into the controls. No g_filling guard is needed: the text changes
// raised here come from boxes that command does not store while they are edited.
void show_entry(Hwnd d, const CombatPad& p) {
  const int key = selected_key(d, p.list);
  if (key < 0) {
    fill_bonuses(d, p, UnitAttack());
    return;
  }
  const UnitAttack* entry = find_entry(p, key);
  if (!entry) return;
  fill_bonuses(d, p, *entry);
  // The key names the attacker on a "by" pad and is chosen in the combo. On the other pads the
  // entry's own defender is typed as letters.
  if (p.by) select_type_in_combo(d, p.combo, BasicId(key));
  else set_dialog_item_text(d, p.defender_edit, pads::letters(entry->defender));
  set_dialog_item_text(d, p.prob_edit, std::to_string(entry->probability));
  Hwnd letters = dialog_item(d, p.letter_list);
  for (int i = 0, n = combo_count(letters); i < n; ++i)
    if (static_cast<char>(combo_item_data(letters, i)) == entry->attack_type) combo_set_cur_sel(letters, i);
  set_dialog_item_text(d, p.damage_edit, std::to_string(entry->damage));
  if (p.change_check) {
    check_dialog_button(d, p.change_check, entry->change_into ? 1 : 0);
    set_dialog_item_text(d, p.change_edit, entry->change_into ? pads::letters(entry->change_type) : "");
    enable_window(dialog_item(d, p.change_edit), entry->change_into);
  }
}

// Builds the new entry from the controls. Every early return comes before the list or the data is
// touched, so incomplete input changes nothing.
void set_entry(Hwnd d, const CombatPad& p) {
  UnitAttack entry;
  int key;
  if (p.by) {
    const BasicId other = selected_type_in_combo(d, p.combo);
    if (other.IsNone()) return;
    key = other.Value();
    // Here the edited type is the one attacked; the type chosen in the combo becomes the key.
    entry.defender = working().basic_id;
  } else {
    entry.defender = pads::typed_id(d, p.defender_edit);
    if (entry.defender.IsNone()) return;
    key = entry.defender.Value();
  }
  entry.probability = number_in(d, p.prob_edit);
  Hwnd letters = dialog_item(d, p.letter_list);
  const int sel = combo_cur_sel(letters);
  if (sel < 0) return;
  entry.attack_type = static_cast<char>(combo_item_data(letters, sel));
  entry.damage = number_in(d, p.damage_edit);
  if (p.change_check) {
    entry.change_into = dialog_button_checked(d, p.change_check) != 0;
    entry.change_type = pads::typed_id(d, p.change_edit);
    // For the letters C and s a ticked change needs a target type, otherwise the entry is refused.
    // Other letters are accepted with the type left empty.
    if ((entry.attack_type == 'C' || entry.attack_type == 's') && entry.change_into && entry.change_type.IsNone()) return;
  }
  Hwnd list = dialog_item(d, p.list);
  if (pads::row_with_data(list, key) >= 0) {
    remove_row(d, p, key);
    // The controls do not hold the bonuses, so they are carried over from the entry being
    // replaced. This must happen before erase_entry, which destroys what old points to. Setting a
    // new damage on an entry with F[10] thus keeps F[10].
    if (const UnitAttack* old = find_entry(p, key)) entry.terrain_bonus = old->terrain_bonus;
    erase_entry(p, key);
  }
  store_entry(d, p, key, entry);
  fill_bonuses(d, p, entry);
}

void delete_entry(Hwnd d, const CombatPad& p) {
  // The key must be read before the row goes, since the selection goes with it.
  const int key = selected_key(d, p.list);
  if (key < 0) return;
  remove_row(d, p, key);
  erase_entry(p, key);
  fill_bonuses(d, p, UnitAttack());
}

// Sets (add) or deletes the bonus of a letter in the selected entry, which
// then goes to the end of the own table.
void change_bonus(Hwnd d, const CombatPad& p, bool add) {
  int letter;
  // Adding takes the letter from the text box, deleting takes it from the selected bonus row and
  // ignores the box.
  if (add) {
    const std::string text = dialog_item_text(d, p.bonus_type);
    if (text.empty()) return;
    // Only the first character counts. The cast keeps codes above 127 positive, to match the
    // masked codes stored in the rows.
    letter = static_cast<unsigned char>(text[0]);
  } else {
    letter = selected_key(d, p.bonus_list);
    if (letter < 0) return;
  }
  const int bonus = number_in(d, p.bonus_value);
  const int key = selected_key(d, p.list);
  if (key < 0) {
    fill_bonuses(d, p, UnitAttack());
    return;
  }
  const UnitAttack* found = find_entry(p, key);
  if (!found) return;
  // A copy is needed because erase_entry below removes the element that found points to.
  UnitAttack entry = *found;
  if (entry.attack_type == ATT_CANT && assert_switch_on())
    show_assertion("uat.attack_type != ATT_CANT", p.assertion_file, __LINE__);
  // The row text is made from the entry, so after a change the entry is taken out of list and
  // container and stored again as a whole.
  remove_row(d, p, key);
  erase_entry(p, key);
  auto& bonuses = entry.terrain_bonus;
  auto it = std::find_if(bonuses.begin(), bonuses.end(), [&](const TerrainValue& b) { return (b.terrain & 0xFFFF) == letter; });
  // The old bonus is erased in both cases, so adding replaces it: with F[10] present, adding F
  // with 20 leaves a single F[20].
  if (it != bonuses.end()) bonuses.erase(it);
  if (add) bonuses.push_back({letter, bonus});
  store_entry(d, p, key, entry);
  fill_bonuses(d, p, entry);
}

// Needs a selected entry as well as a selected bonus, because the bonus row holds only the letter
// and the value is looked up in the entry.
void show_bonus(Hwnd d, const CombatPad& p) {
  const int letter = selected_key(d, p.bonus_list);
  const int key = selected_key(d, p.list);
  if (letter < 0 || key < 0) return;
  const UnitAttack* entry = find_entry(p, key);
  if (!entry) return;
  for (const TerrainValue& b : entry->terrain_bonus)
    if ((b.terrain & 0xFFFF) == letter) {
      set_dialog_item_text(d, p.bonus_type, std::string(1, static_cast<char>(letter)));
      set_dialog_item_text(d, p.bonus_value, std::to_string(b.value));
      return;
    }
}

void command(Hwnd d, const CombatPad& p, int id, unsigned code) {
  if (code == EN_CHANGE) {
    if (g_filling) return;
    if (id == p.bonus_value) {
      // The number is dropped here: a bonus is stored only by the Add button, through
      // change_bonus.
      int32_t ignored = 0;
      pads::filtered_number(d, id, ignored);
      return;
    }
    // The basics are stored at every keystroke, while attack entries wait for the Add button.
    if (!p.by)
      for (const Value& v : p.values)
        if (v.edit == id) working().*v.field = number_in(d, id);
    return;
  }
  if (!p.by)
    for (const Check& c : p.checks)
      if (c.id && c.id == id) {
        working().*c.field = dialog_button_checked(d, id) != 0;
        return;
      }
  if (id == p.list && code == LBN_SELCHANGE) show_entry(d, p);
  else if (id == p.bonus_list && code == LBN_SELCHANGE) show_bonus(d, p);
  else if (p.by && id == p.combo && code == CBN_SELCHANGE) {
    const BasicId other = selected_type_in_combo(d, p.combo);
    // A selection of -1 clears the list box. This happens when no type is chosen and also when the
    // chosen type has no entry, as row_with_data then gives a negative row.
    list_box_set_cur_sel(dialog_item(d, p.list), other.IsNone() ? -1 : pads::row_with_data(dialog_item(d, p.list), other.Value()));
  } else if (p.change_check && id == p.change_check) {
    // Only switches the type box; the flag itself is read when the entry is set.
    enable_window(dialog_item(d, p.change_edit), dialog_button_checked(d, id) != 0);
  } else if (id == p.add) set_entry(d, p);
  else if (id == p.del) delete_entry(d, p);
  else if (id == p.bonus_add) change_bonus(d, p, true);
  else if (id == p.bonus_del) change_bonus(d, p, false);
  else if (id == kReference) pads::show_restored(entry_context().terrain_ref_window);
}

LResult combat_proc(const CombatPad& p, Hwnd d, unsigned msg, WParam wp, LParam lp) {
  // The shared prelude sees every message first, and a result other than zero ends the handling
  // here.
  if (LResult r = pad_prelude(d, msg, wp, lp, p.subject)) return r;
  switch (msg) {
    case WM_INITDIALOG: fill(d, p); return 1;
    case WM_DESTROY: unregister_modeless_dialog(d); return 0;
    // The low word of wp is the control id, the high word the notification code.
    case WM_COMMAND: command(d, p, low_word(wp), high_word(wp)); return 1;
  }
  return 0;
}

}  // namespace

// The four exported procedures differ only in the table they pass on.
LResult mv_combat_pad_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) { return combat_proc(kMvCombat, d, msg, wp, lp); }
LResult mv_attacked_by_pad_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  return combat_proc(kMvAttackedBy, d, msg, wp, lp);
}
LResult rng_combat_pad_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) { return combat_proc(kRngCombat, d, msg, wp, lp); }
LResult rng_attacked_by_pad_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  return combat_proc(kRngAttackedBy, d, msg, wp, lp);
}
