// The Other pad (2291): sub-level, orbital, supply and morphing abilities. Each
// check box rules the controls that edit its values; clearing it keeps them.
#include <string>

#include "dbeditors/entry_editor.h"
#include "dbeditors/pad_helpers.h"
#include "dbeditors/pad_ids.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "shell/dialog_toolkit.h"

using namespace plat;
using pads::working;

namespace {

// True while fill writes to the controls. Putting text into an edit raises the same EN_CHANGE as
// typing, so without this flag command would take the values being shown for new input and store
// them back into the working type.
bool g_filling = false;
constexpr std::size_t kTextLimit = 10000;

struct Flag {
  int id;
  const char* text;
  bool UnitType::*field;
};
// The table serves both directions: fill shows a field through its member pointer and command
// writes it back by control id. A plain new check box needs just a row here; one that also rules
// other controls needs a line in follow_flags as well.
constexpr Flag kFlags[] = {
    {IDC_OT_CAN_DIVE, "Unit Can Dive", &UnitType::can_dive},
    {IDC_OT_DIVE_CRIPPLED, "Can Dive Crippled", &UnitType::can_dive_crippled},
    {IDC_OT_DIVE_CHANGES, "Changes Type On Dive", &UnitType::dive_changes_type},
    {IDC_OT_CAN_RISE, "Unit Can Rise", &UnitType::can_rise},
    {IDC_OT_RISE_CHANGES, "Change Type On Rise", &UnitType::rise_changes_type},
    {IDC_OT_SUB_BELOW, "Allow Sub Below", &UnitType::allow_sub_below},
    {IDC_OT_MOVE_SUB, "Move Attack Sub", &UnitType::move_attack_sub_level},
    {IDC_OT_RANGE_SUB, "Range Attack Sub", &UnitType::range_attack_sub_level},
    {IDC_OT_REENTER, "Can Re-Enter", &UnitType::can_reenter},
    {IDC_OT_LAUNCH, "Can Launch", &UnitType::can_launch},
    {IDC_OT_DETONATE, "Can Detonate", &UnitType::can_detonate},
    {IDC_OT_NUCLEAR, "Is Nuclear", &UnitType::is_nuke},
    {IDC_OT_EXPLOIT, "Can Exploit", &UnitType::can_exploit},
    {IDC_OT_SUPPLY, "Can Supply", &UnitType::can_supply},
    {IDC_OT_MORPH, "Can Change", &UnitType::can_morph},
    {IDC_OT_MORPH_HOSTED, "While Hosted", &UnitType::morph_while_hosted},
    {IDC_OT_CHANGE_NAME, "Change Name", &UnitType::morph_changes_name},
};

struct Number {
  int label, edit;
  const char* text;
  int32_t UnitType::*field;
  // Chooses the way command reads the edit: true goes through filtered_number, which is handed the
  // field itself, false assigns the result of number_in.
  bool signed_value;
};
constexpr Number kNumbers[] = {
    {IDC_OT_RE_SPEED_LABEL, IDC_OT_RE_SPEED, "Re-Entry Speed:", &UnitType::reentry_speed, false},
    {IDC_OT_RE_RANGE_LABEL, IDC_OT_RE_RANGE, "Re-Entry Range:", &UnitType::reentry_range, false},
    {IDC_OT_RE_COST_LABEL, IDC_OT_RE_COST, "Re-Entry Cost:", &UnitType::reentry_cost, false},
    {IDC_OT_DRAIN_LABEL, IDC_OT_DRAIN, "Drain Cost", &UnitType::supply_cost, true},
    {IDC_OT_DRAIN_PROD_LABEL, IDC_OT_DRAIN_PROD, "Drain Prod.:", &UnitType::producing_value, true},
    {IDC_OT_NO_DRAIN_LABEL, IDC_OT_NO_DRAIN, "No Drain Prod.:", &UnitType::idle_value, true},
    {IDC_OT_EXPLOIT_LABEL, IDC_OT_EXPLOIT_VALUE, "Exploit Value", &UnitType::exploit_value, true},
    {IDC_OT_SUPPLY_LABEL, IDC_OT_SUPPLY_VALUE, "Supply Value", &UnitType::supply_value, true},
};

// Edits that hold a type id. command stores through this table, but fill shows the ids one by one,
// because each depends on its own flags.
struct TypeEdit {
  int edit;
  BasicId UnitType::*field;
};
constexpr TypeEdit kTypes[] = {
    {IDC_OT_DIVE_TYPE, &UnitType::dive_type},
    {IDC_OT_RISE_TYPE, &UnitType::rise_type},
    {IDC_OT_MORPH_TYPE, &UnitType::morph_type},
};

// Works out the enabled state from the working type, not from the check boxes, so a clicked flag
// must be stored before this is called. fill and command both use it, which gives the same state
// on opening and after a click.
void follow_flags(Hwnd d) {
  const UnitType& w = working();
  pads::enable_items(d, {IDC_OT_DIVE_CRIPPLED, IDC_OT_DIVE_CHANGES}, w.can_dive);
  // Needs both flags. If can_dive is cleared while dive_changes_type stays true, the edit is
  // disabled; setting can_dive again enables it without a second click on the other box.
  enable_window(dialog_item(d, IDC_OT_DIVE_TYPE), w.can_dive && w.dive_changes_type);
  enable_window(dialog_item(d, IDC_OT_RISE_CHANGES), w.can_rise);
  enable_window(dialog_item(d, IDC_OT_RISE_TYPE), w.can_rise && w.rise_changes_type);
  pads::enable_items(d, {IDC_OT_RE_SPEED, IDC_OT_RE_RANGE, IDC_OT_RE_COST}, w.can_reenter);
  enable_window(dialog_item(d, IDC_OT_EXPLOIT_VALUE), w.can_exploit);
  enable_window(dialog_item(d, IDC_OT_SUPPLY_VALUE), w.can_supply);
  // The morph type hangs on can_morph alone; unlike diving and rising, morphing has no second flag
  // for the change of type.
  pads::enable_items(d, {IDC_OT_MORPH_HOSTED, IDC_OT_MORPH_TYPE, IDC_OT_LANGUAGE, IDC_OT_CHANGE_NAME}, w.can_morph);
}

void fill(Hwnd d) {
  g_filling = true;
  const UnitType& w = working();
  set_dialog_item_text(d, IDC_OT_SUB_GROUP, "Sub-Level Activities");
  set_dialog_item_text(d, IDC_OT_ORBIT_GROUP, "Orbital Level Activities");
  set_dialog_item_text(d, IDC_OT_SUPPLY_GROUP, "Supply Activities");
  set_dialog_item_text(d, IDC_OT_MORPH_GROUP, "Morphing");
  set_dialog_item_text(d, IDC_OT_LANGUAGE_LABEL, "Change Language");
  for (const Flag& f : kFlags) {
    set_dialog_item_text(d, f.id, f.text);
    check_dialog_button(d, f.id, w.*f.field ? 1 : 0);
  }
  for (const Number& n : kNumbers) {
    set_dialog_item_text(d, n.label, n.text);
    set_dialog_item_text(d, n.edit, std::to_string(w.*n.field));
  }
  // Type ids are two characters long, so typing stops at 2.
  for (const TypeEdit& t : kTypes) edit_set_limit(dialog_item(d, t.edit), 2);
  // The id is shown under the same condition that enables its edit. Otherwise the edit is not
  // written, and the stored id stays in the type.
  if (w.can_dive && w.dive_changes_type) set_dialog_item_text(d, IDC_OT_DIVE_TYPE, pads::letters(w.dive_type));
  if (w.can_rise && w.rise_changes_type) set_dialog_item_text(d, IDC_OT_RISE_TYPE, pads::letters(w.rise_type));
  if (w.can_morph) {
    set_dialog_item_text(d, IDC_OT_MORPH_TYPE, pads::letters(w.morph_type));
    // The pointer is null for a type without such a text, and a string must not be built from
    // null.
    set_dialog_item_text(d, IDC_OT_LANGUAGE, w.morph_language ? w.morph_language : "");
  }
  follow_flags(d);
  g_filling = false;
}

// Every EN_CHANGE ends inside the first block, whatever control sent it. Other notifications are
// matched against the check boxes, and an id found in no table has no effect.
void command(Hwnd d, int id, unsigned code) {
  UnitType& w = working();
  if (code == EN_CHANGE) {
    if (g_filling) return;
    for (const Number& n : kNumbers)
      if (n.edit == id) {
        if (n.signed_value) pads::filtered_number(d, id, w.*n.field);
        else w.*n.field = pads::number_in(d, id);
        return;
      }
    for (const TypeEdit& t : kTypes)
      if (t.edit == id) {
        // None is not stored: the former id stays until typed_id returns another, so an id can be
        // replaced here but not removed.
        if (const BasicId type = pads::typed_id(d, id); !type.IsNone()) w.*t.field = type;
        return;
      }
    if (id == IDC_OT_LANGUAGE) {
      std::string text = dialog_item_text(d, id);
      // A text of 10001 characters is stored as its first 10000; the text in the edit is left
      // alone.
      if (text.size() > kTextLimit) text.resize(kTextLimit);
      replace_string(w.morph_language, text.c_str());
    }
    return;
  }
  for (const Flag& f : kFlags)
    if (f.id == id) {
      // Stored first, because follow_flags reads the flag back from the working type.
      w.*f.field = dialog_button_checked(d, id) != 0;
      follow_flags(d);
      return;
    }
}

}  // namespace

LResult other_pad_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  return pad_proc(d, msg, wp, lp, SUBJECT_OTHER, fill, command);
}
