// The unit type entry editor (dialog 255): a working copy of one unit type and
// seventeen subject buttons, each opening a modeless pad that edits one group
// of its fields or of the other types' relations to it. The editor itself only
// opens and hides the pads, checks the copy on saving, stores it and writes the
// relations back. The caller waits for it in a nested message loop.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "dbeditors/relations.h"
#include "platform/gui/types.h"
#include "settings/unit_db.h"

class UnitDBEditor;

enum EntryEditState : int { ENTRY_IDLE = 1, ENTRY_OPEN = 2, ENTRY_CANCELLED = 3, ENTRY_SAVED = 4 };

// Dialog 255 and its subjects; a subject id is its button's id.
enum : int {
  IDD_ENTRY_EDITOR = 255,
  IDC_EE_GROUP = 2572,
  IDC_EE_TERRAIN_REF = 2459,
  IDC_EE_SAVE_CONTINUE = 2460,
  IDC_EE_SAVE_CLOSE = 2461,
  IDC_EE_CANCEL = 2462,
  SUBJECT_BASIC = 1031,
  SUBJECT_PROD_CONST = 1032,
  SUBJECT_BUILD_REPAIR = 1034,
  SUBJECT_MOVEMENT = 1035,
  SUBJECT_TRANSPORT = 1036,
  SUBJECT_SPOTTING = 1037,
  SUBJECT_MV_COMBAT = 1038,
  SUBJECT_RNG_COMBAT = 1039,
  SUBJECT_SIEGE = 1040,
  SUBJECT_OTHER = 1041,
  SUBJECT_PROD_CONST_BY = 1042,
  SUBJECT_REPAIRED_BY = 1044,
  SUBJECT_SPOTTED_BY = 1045,
  SUBJECT_TRANSPORTED_BY = 1046,
  SUBJECT_MV_ATTACKED_BY = 1047,
  SUBJECT_RNG_ATTACKED_BY = 1048,
  SUBJECT_SIEGE_DEF_FOR = 1049,
};

struct EntryContext {
  std::unique_ptr<UnitType> working;
  UnitType* target = nullptr;
  UnitDB* database = nullptr;
  UnitDBEditor* screen = nullptr;
  int row = -1;
  bool is_new = false;
  int opening_id = BasicId::kNone;
  plat::Hwnd terrain_ref_window = nullptr;
  EntryEditState state = ENTRY_IDLE;
  plat::Hwnd editor_window = nullptr;
  std::map<int, plat::Hwnd> pads;
  plat::Hgdi icon_picture = nullptr;  // the Basic Attributes pad's picture; freed on closing
  RelationSets relations;
};

EntryContext& entry_context();

// One subject: its pad's template, procedure and title heading.
struct PadSubject {
  int id;
  int dialog;
  const char* button;
  const char* heading;
  plat::DlgProc proc;
};
const PadSubject* find_pad_subject(int subject_id);

// Opens the entry editor on target (row -1: a new or copied type, which the
// caller adds after a successful save) and waits for it; true when it was
// closed with "Save and Close".
bool run_entry_editor(UnitDBEditor& screen, UnitType& target, int row, bool is_new);

plat::LResult entry_editor_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
void show_pad(int subject_id);
void hide_pad(int subject_id);
plat::Hwnd create_pad(int subject_id);
void close_all_pads();
void retitle_entry_editor();
void title_pad(plat::Hwnd pad, int subject_id);

// The "DB Errors" text for a type: empty when every rule holds.
std::string unit_entry_errors(const UnitType& type);
// Shows the "DB Errors" box over owner when a rule fails; true when none does.
bool validate_unit_entry(plat::Hwnd owner, const UnitType& type);
void report_entry_saved(plat::Hwnd owner);

// Saving as the two save buttons do; true when the working copy was stored.
bool save_entry(bool close);

// What every pad does first: the colour answers, owner-drawn buttons, and
// hiding itself on Close (buttons 1 and 2 and WM_CLOSE). Non-zero when handled.
plat::LResult pad_prelude(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp, int subject_id);

// The whole procedure of a pad: the prelude above, then on creation its
// registration as a modeless dialog and `fill`, its commands to `command`
// (id and notification code), and its unregistration when it goes.
using PadFill = void (*)(plat::Hwnd pad);
using PadCommand = void (*)(plat::Hwnd pad, int id, unsigned code);
plat::LResult pad_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp, int subject_id, PadFill fill,
                       PadCommand command);

// Set while a pad rewrites a number edit that it filters, so that the change
// notification of the rewrite stores nothing.
extern bool number_filter_busy;

// The register of the entry editor's templates (dialog 255 and its pads).
void register_entry_editor_templates();

// Pad procedures, one file per group of pads.
plat::LResult basic_attributes_pad_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
plat::LResult prod_const_pad_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
plat::LResult prod_const_by_pad_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
// Dialog 262: the chosen built-in sound id, 0 for "0: Nothing", -1 when cancelled.
int pick_builtin_sound(plat::Hwnd parent, int current);
plat::LResult transport_pad_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
plat::LResult transported_by_pad_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
plat::LResult build_repair_pad_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
plat::LResult repaired_by_pad_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
plat::LResult movement_pad_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
plat::LResult other_pad_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
plat::LResult siege_pad_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
plat::LResult siege_def_for_pad_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
plat::LResult mv_combat_pad_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
plat::LResult mv_attacked_by_pad_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
plat::LResult rng_combat_pad_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
plat::LResult rng_attacked_by_pad_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
plat::LResult spotting_pad_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
plat::LResult spotted_by_pad_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
