// The Siege/Readiness pad (2306): the type's siege defenders and experience
// thresholds; and the Siege Def. For pad (2307), the other types it defends.
#include <string>

#include "dbeditors/entry_editor.h"
#include "dbeditors/pad_helpers.h"
#include "dbeditors/pad_ids.h"
#include "dbeditors/pad_type_lists.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "shell/dialog_toolkit.h"

using namespace plat;
using pads::working;

namespace {

// Keeps siege_command from storing while fill_siege writes the two hit edits, since setting their
// text raises EN_CHANGE just as typing does.
bool g_filling = false;

// AB with a bonus of 3 reads "[AB = 3]".
std::string defender_row(const TypeValue& e) { return "[" + pads::letters(e.type) + " = " + std::to_string(e.value) + "]"; }

// defender_row is passed as a function, so the shared list code can make rows without knowing
// their format.
constexpr OwnTypeValueList kDefenders = {IDC_SG_DEFENDER, IDC_SG_BONUS, IDC_SG_ADD, IDC_SG_DEL, IDC_SG_LIST, defender_row, false};
constexpr ByTypeValueList kDefendedFor = {IDC_SDF_LABEL, IDC_SDF_TYPES, IDC_SG_BONUS, IDC_SG_ADD, IDC_SG_DEL, IDC_SG_LIST, 1, true};

// Called by both pads, which use the same ids for the group, the bonus label and the buttons.
void group_texts(Hwnd d) {
  set_dialog_item_text(d, IDC_SG_GROUP, "Siege Defenders");
  set_dialog_item_text(d, IDC_SG_BONUS_LABEL, "Bonus");
  set_dialog_item_text(d, IDC_SG_ADD, "Add");
  set_dialog_item_text(d, IDC_SG_DEL, "Del");
}

void fill_siege(Hwnd d) {
  g_filling = true;
  const UnitType& w = working();
  group_texts(d);
  set_dialog_item_text(d, IDC_SG_DEFENDER_LABEL, "Defender");
  set_dialog_item_text(d, IDC_SG_EXPERIENCE_GROUP, "Experience");
  set_dialog_item_text(d, IDC_SG_PROVEN_LABEL, "Proven Hits:");
  set_dialog_item_text(d, IDC_SG_HARDENED_LABEL, "Hardened Hits:");
  fill_own_type_values(d, kDefenders, w.siege_defenders);
  set_dialog_item_text(d, IDC_SG_PROVEN, std::to_string(w.proven_hits));
  set_dialog_item_text(d, IDC_SG_HARDENED, std::to_string(w.hardened_hits));
  g_filling = false;
}

// EN_CHANGE ends in the first block: the two hit counts are stored as they are typed, and typing
// in other edits changes nothing. Clicks and list selections go on to own_type_values_command.
void siege_command(Hwnd d, int id, unsigned code) {
  UnitType& w = working();
  if (code == EN_CHANGE) {
    if (g_filling) return;
    if (id == IDC_SG_PROVEN) w.proven_hits = pads::number_in(d, id);
    else if (id == IDC_SG_HARDENED) w.hardened_hits = pads::number_in(d, id);
    return;
  }
  own_type_values_command(d, kDefenders, w.siege_defenders, id, code);
}

void fill_defended(Hwnd d) {
  group_texts(d);
  fill_by_type_values(d, kDefendedFor, relation_sets().siege_defender_for);
}

// Passes every notification on, EN_CHANGE included. This function stores nothing on typing itself,
// so fill_defended sets no flag.
void defended_command(Hwnd d, int id, unsigned code) {
  by_type_values_command(d, kDefendedFor, relation_sets().siege_defender_for, id, code);
}

}  // namespace

LResult siege_pad_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  return pad_proc(d, msg, wp, lp, SUBJECT_SIEGE, fill_siege, siege_command);
}

LResult siege_def_for_pad_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  return pad_proc(d, msg, wp, lp, SUBJECT_SIEGE_DEF_FOR, fill_defended, defended_command);
}
