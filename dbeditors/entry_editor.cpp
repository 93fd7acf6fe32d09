/*
 * Runs one editing session on a unit type, from opening the dialog to storing the result.
 * run_entry_editor fills the shared g_entry, then pumps messages until a button handler moves
 * g_entry.state away from ENTRY_OPEN or the program quits. Subject buttons open and hide pads,
 * which stay in g_entry.pads until the editor window is destroyed. save_entry checks the working
 * copy, copies it over the target record and then commits the relation sets, so a refused save
 * changes neither.
 */
#include "dbeditors/entry_editor.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "dbeditors/list_pad.h"
#include "dbeditors/pad_helpers.h"
#include "dbeditors/unit_db_editor.h"
#include "platform/core/message_box.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/db_text_file.h"
#include "shell/client_base.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"

using namespace plat;

namespace {

// One context serves the editor, its pads and the save code, which is why a second session cannot
// run beside the first.
EntryContext g_entry;

// The id is at once the button's control id, the key in g_entry.pads and the lookup key, so ids
// must be unique here. Reordering rows changes no behaviour.
const PadSubject kSubjects[] = {
    {SUBJECT_BASIC, 256, "Basic Attributes", "Basic Attributes", basic_attributes_pad_proc},
    {SUBJECT_PROD_CONST, 2296, "Prod/Const", "Production Attributes", prod_const_pad_proc},
    {SUBJECT_BUILD_REPAIR, 2300, "Build/Repair", "Building/Repair Attributes", build_repair_pad_proc},
    {SUBJECT_MOVEMENT, 2290, "Movement", "Movement Attributes", movement_pad_proc},
    {SUBJECT_TRANSPORT, 2292, "Transport", "Transport Attributes", transport_pad_proc},
    {SUBJECT_SPOTTING, 2294, "Spotting", "Spotting Attributes", spotting_pad_proc},
    {SUBJECT_MV_COMBAT, 2302, "Mv Combat", "Movement Combat Attributes", mv_combat_pad_proc},
    {SUBJECT_RNG_COMBAT, 2304, "Rng Combat", "Range-Fire Combat Attributes", rng_combat_pad_proc},
    {SUBJECT_SIEGE, 2306, "Siege/Readiness", "Siege Combat/Unit Readiness Attributes", siege_pad_proc},
    {SUBJECT_OTHER, 2291, "Other", "Sub/Orbital/Supply/Morphing Attributes", other_pad_proc},
    {SUBJECT_PROD_CONST_BY, 2297, "Prod/Const By", "Prod/Const Relationships Attributes", prod_const_by_pad_proc},
    {SUBJECT_REPAIRED_BY, 2301, "Repaired By", "Repair Relationship Attributes", repaired_by_pad_proc},
    {SUBJECT_SPOTTED_BY, 2295, "Spotted By", "Spotting Relationship Attributes", spotted_by_pad_proc},
    {SUBJECT_TRANSPORTED_BY, 2293, "Transported By", "Transport Relationship Attributes", transported_by_pad_proc},
    {SUBJECT_MV_ATTACKED_BY, 2303, "Mv Attacked By", "Movement Combat Relationship Attributes", mv_attacked_by_pad_proc},
    {SUBJECT_RNG_ATTACKED_BY, 2305, "Rng Attacked By", "Range-Fire Combat Relationship Attributes", rng_attacked_by_pad_proc},
    {SUBJECT_SIEGE_DEF_FOR, 2307, "Siege Def. For", "Siege Defender Relationship Attributes", siege_def_for_pad_proc},
};

char first_letter(BasicId id) { return static_cast<char>(id.FirstChar()); }
char second_letter(BasicId id) { return static_cast<char>(id.SecondChar()); }
// Name fields may be null, and a null passed to %s is undefined in snprintf.
const char* text_or_empty(const char* s) { return s ? s : ""; }

int box(Hwnd owner, const std::string& text, const std::string& caption) {
  return message_box(owner, text, caption, MB_OK);
}

// Another record of the database with the working copy's id, or null.
const UnitType* id_in_use() {
  // Records are told apart by address, so the target never collides with itself. A new type that
  // is not yet in the list is compared with all records.
  for (const UnitType* t : g_entry.database->types)
    if (t != g_entry.target && t->basic_id == g_entry.working->basic_id) return t;
  return nullptr;
}

// The database's index follows a stored record whose id changed.
void reindex_target(BasicId old_id) {
  // Call this after the target has received its new id: old_id finds the stale key, and the
  // target's own field supplies the new one.
  UnitDB& db = *g_entry.database;
  auto it = db.types_by_id.find(old_id.Value());
  // The old key is dropped only if it leads to this record; when duplicates exist it may belong to
  // another one.
  if (it != db.types_by_id.end() && it->second == g_entry.target) {
    db.types_by_id.erase(it);
    // If another record still carries the old id, the first such record takes over the key, so
    // lookups by that id keep working.
    for (UnitType* other : db.types)
      if (other != g_entry.target && other->basic_id == old_id) {
        db.types_by_id[old_id.Value()] = other;
        break;
      }
  }
  db.types_by_id[g_entry.target->basic_id.Value()] = g_entry.target;
}

// The toggle has already changed the button when its new state is read: pressed shows the pad,
// released hides it.
void subject_button(int id) {
  if (toggle_button_state(g_entry.editor_window, id)) show_pad(id);
  else hide_pad(id);
}

}  // namespace

bool number_filter_busy = false;

EntryContext& entry_context() { return g_entry; }

const PadSubject* find_pad_subject(int subject_id) {
  for (const PadSubject& s : kSubjects)
    if (s.id == subject_id) return &s;
  return nullptr;
}

bool run_entry_editor(UnitDBEditor& screen, UnitType& target, int row, bool is_new) {
  // The loop below dispatches messages while this call is still running, so a second request can
  // arrive; it is refused and leaves the current session untouched.
  if (g_entry.state != ENTRY_IDLE) return false;
  g_entry.screen = &screen;
  g_entry.terrain_ref_window = screen.terrain_reference_window();
  g_entry.row = row;
  g_entry.target = &target;
  // Edits go to this copy, and the target stays as it was until save_entry succeeds.
  g_entry.working = std::make_unique<UnitType>();
  g_entry.working->copy_from(target);
  g_entry.opening_id = row < 0 ? BasicId::kNone : target.basic_id.Value();
  g_entry.is_new = is_new;
  g_entry.database = &screen.database();
  build_relation_sets();
  // Must be set before the dialog appears, because the wait loop and save_entry both require
  // ENTRY_OPEN.
  g_entry.state = ENTRY_OPEN;
  Hwnd dialog = create_dialog(IDD_ENTRY_EDITOR, g_main_window, entry_editor_proc, 0);
  if (dialog) show_window(dialog, SW_SHOWNORMAL);
  else g_entry.state = ENTRY_CANCELLED;
  // Quitting leaves the state at ENTRY_OPEN, which counts as not saved. The short sleep keeps the
  // wait from using a whole processor core.
  while (g_entry.state == ENTRY_OPEN && !g_quit) {
    ClientBase::pump_message();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Read before the state is reset below. "Save and Continue" followed by Cancel gives false,
  // although the record was stored by the first button.
  const bool saved = g_entry.state == ENTRY_SAVED;
  // Destroyed before the context is cleared, since the WM_DESTROY handler still needs the pad map
  // and the picture in g_entry.
  if (dialog && is_window(dialog)) destroy_window(dialog);
  g_entry.state = ENTRY_IDLE;
  g_entry.working.reset();
  g_entry.target = nullptr;
  g_entry.database = nullptr;
  g_entry.screen = nullptr;
  g_entry.row = -1;
  g_entry.terrain_ref_window = nullptr;
  g_entry.editor_window = nullptr;
  clear_relation_sets();
  return saved;
}

// Called on opening, and suited to any later change of id or name: it rewrites the editor's title
// and those of all pads created so far, hidden ones included. Id AB with name Tank reads "Unit DB
// Entry Editor Pad For  AB : Tank".
void retitle_entry_editor() {
  if (!g_entry.working) return;
  const UnitType& w = *g_entry.working;
  char title[600];
  std::snprintf(title, sizeof title, "%s  %c%c : %s", "Unit DB Entry Editor Pad For", first_letter(w.basic_id),
                second_letter(w.basic_id), text_or_empty(w.long_name));
  if (g_entry.editor_window) set_window_text(g_entry.editor_window, title);
  for (auto& [id, pad] : g_entry.pads) title_pad(pad, id);
}

void title_pad(Hwnd pad, int subject_id) {
  const PadSubject* s = find_pad_subject(subject_id);
  if (!pad || !s || !g_entry.working) return;
  const UnitType& w = *g_entry.working;
  // snprintf cuts a long name to fit, leaving at most 599 characters and the terminator.
  char title[600];
  std::snprintf(title, sizeof title, "%c%c %s: %s", first_letter(w.basic_id), second_letter(w.basic_id),
                text_or_empty(w.long_name), s->heading);
  set_window_text(pad, title);
}

Hwnd create_pad(int subject_id) {
  const PadSubject* s = find_pad_subject(subject_id);
  if (!s || !s->proc) return nullptr;
  // The parent passed is the main window, not the editor, so close_all_pads destroys the pads
  // explicitly when the editor goes.
  Hwnd pad = create_dialog(s->dialog, g_main_window, s->proc, 0);
  if (!pad) return nullptr;
  set_dialog_item_text(pad, IDOK, "Close");
  title_pad(pad, subject_id);
  return pad;
}

void show_pad(int subject_id) {
  auto it = g_entry.pads.find(subject_id);
  // A pad is created once per session and reused afterwards, so its controls keep their contents
  // while hidden. A minimized pad needs SW_RESTORE to become usable again.
  if (it != g_entry.pads.end()) {
    show_window(it->second, is_minimized(it->second) ? SW_RESTORE : SW_SHOW);
    return;
  }
  if (Hwnd pad = create_pad(subject_id)) {
    g_entry.pads[subject_id] = pad;
    show_window(pad, SW_SHOWNORMAL);
  } else if (g_entry.editor_window) {
    // Creation failed, so the button is released again to match the absent pad.
    set_button_state(g_entry.editor_window, subject_id, 0);
  }
}

// Hides without destroying; the pad stays in the map for the next show_pad. Releasing the button
// matters when the pad was closed from its own window, where no toggle took place.
void hide_pad(int subject_id) {
  auto it = g_entry.pads.find(subject_id);
  if (it == g_entry.pads.end()) return;
  show_window(it->second, SW_HIDE);
  if (g_entry.editor_window) set_button_state(g_entry.editor_window, subject_id, 0);
}

void close_all_pads() {
  // Each pad leaves the map before its window is destroyed, so messages sent during destruction
  // cannot find a dying handle. Taking begin() afresh each time avoids holding an iterator across
  // those messages.
  while (!g_entry.pads.empty()) {
    Hwnd pad = g_entry.pads.begin()->second;
    g_entry.pads.erase(g_entry.pads.begin());
    show_window(pad, SW_HIDE);
    destroy_window(pad);
  }
}

// Gathers all failures into one text instead of stopping at the first, so the user can correct
// them together.
std::string unit_entry_errors(const UnitType& t) {
  std::string lines;
  auto rule = [&](const char* text) { lines += std::string("* ") + text + "\r\n"; };
  if (t.basic_id == unnamed_type_id()) rule("Must Set Basic Id For Type (** Reserved)");
  if (t.proven_hits == 0 || t.hardened_hits == 0) rule("Experience Level Values cannot be 0");
  // Equal values pass: 3 and 3 is accepted, while proven 3 with hardened 2 is refused.
  if (t.hardened_hits < t.proven_hits) rule("Experience Level 2 cannot be greater than 3");
  for (const TypeValuePair& p : t.production) {
    // Names the produced type by its two id letters, so a line can be traced to its production
    // entry. One entry can yield two lines, for bad times and for not being carried.
    auto produced = [&](const char* text) {
      char line[200];
      std::snprintf(line, sizeof line, "* %c%c - %s\r\n", first_letter(p.type), second_letter(p.type), text);
      lines += line;
    };
    if (p.value <= 0 || p.value2 <= 0) produced("Bad Production Times");
    bool carried = false;
    for (const TransportEntry& c : t.can_carry) carried = carried || c.type == p.type;
    if (!carried) produced("Must Carry To Produce");
  }
  // The database file keeps each of these texts on lines of its own.
  for (const char* text : {t.long_name, t.short_name, t.abbreviation, t.morph_language})
    if (breaks_db_line(text)) {
      rule("Names and the morph language must each fit on one line");
      // One line covers all four texts, however many of them break the rule.
      break;
    }
  if (breaks_db_text_lines(t.description, kDbEndDescription))
    rule("No line of the Description may read #END_DESC#");
  if (!t.can_carry.empty() && t.boarding_cost <= 0 && t.override_terrain)
    lines += "Boarding cost must be greater than 0 when carrying units.\r\n";
  if (lines.empty()) return "";
  return "The following must be corrected:\r\n\r\n" + lines;
}

bool validate_unit_entry(Hwnd owner, const UnitType& type) {
  const std::string text = unit_entry_errors(type);
  if (text.empty()) return true;
  box(owner, text, "DB Errors");
  return false;
}

void report_entry_saved(Hwnd owner) {
  // A row below 0 has no line in the list to refresh, so nothing is shown. Past this point
  // g_entry.target must be set.
  if (g_entry.row < 0) return;
  if (g_entry.screen) g_entry.screen->fill_rows();
  char text[400];
  std::snprintf(text, sizeof text, "%s %s %s", "Changes to", text_or_empty(g_entry.target->short_name), "saved");
  box(owner, text, "");
}

bool save_entry(bool close) {
  if (g_entry.state != ENTRY_OPEN || !g_entry.working || !g_entry.target || !g_entry.database) return false;
  UnitType& w = *g_entry.working;
  // Taken before copy_from overwrites the target's id; the rename test and the reindexing below
  // depend on it.
  const BasicId old_id = g_entry.target->basic_id;
  // An existing record that keeps its id skips the search, so it can be saved even if another
  // record already shares that id.
  if (g_entry.is_new || w.basic_id != old_id) {
    if (id_in_use()) {
      char text[400];
      std::snprintf(text, sizeof text, "%s: [%c%c] %s", "The Basic Id", first_letter(w.basic_id), second_letter(w.basic_id),
                    "is currently in use. Please select a different Id");
      box(g_entry.editor_window, text, "");
      return false;
    }
  }
  if (!validate_unit_entry(g_entry.editor_window, w)) return false;
  // Applied to the working copy before copying, so the pads' data and the stored record agree
  // after "Save and Continue".
  normalize_city_type(w);
  // The record is overwritten in place, so pointers to it in the type list and the index remain
  // valid.
  g_entry.target->copy_from(w);
  // A new type is not indexed here, because its caller adds it after the session.
  if (g_entry.row >= 0 && old_id != w.basic_id) reindex_target(old_id);
  commit_relation_sets();
  // The record is now in the database under this id, so a later rename drops
  // the relations saved under it, and a later deletion in a "By" pad finds them.
  if (g_entry.row >= 0) g_entry.opening_id = w.basic_id.Value();
  if (close) {
    // report_entry_saved stays silent for a row below 0, so closing builds its own message, which
    // new types get too.
    char text[400];
    std::snprintf(text, sizeof text, "%s %s %s", "Changes to", text_or_empty(g_entry.target->short_name), "saved");
    box(g_entry.editor_window, text, "");
    g_entry.state = ENTRY_SAVED;
  } else {
    report_entry_saved(g_entry.editor_window);
  }
  return true;
}

// Pads can call this first and stop on a non-zero result. Close and Cancel end here and never
// reach a pad's own command handler.
LResult pad_prelude(Hwnd d, unsigned msg, WParam wp, LParam lp, int subject_id) {
  if (LResult r = dbeditor_dialog_prelude(d, msg, wp, lp)) return r;
  switch (msg) {
    case WM_CLOSE: hide_pad(subject_id); return 1;
    case WM_COMMAND:
      if (low_word(wp) == IDOK || low_word(wp) == IDCANCEL) {
        hide_pad(subject_id);
        return 1;
      }
      break;
  }
  return 0;
}

LResult pad_proc(Hwnd d, unsigned msg, WParam wp, LParam lp, int subject_id, PadFill fill, PadCommand command) {
  if (LResult r = pad_prelude(d, msg, wp, lp, subject_id)) return r;
  switch (msg) {
    case WM_INITDIALOG:
      register_modeless_dialog(d);
      fill(d);
      return 1;
    case WM_DESTROY: unregister_modeless_dialog(d); return 0;
    case WM_COMMAND: command(d, low_word(wp), high_word(wp)); return 1;
  }
  return 0;
}

LResult entry_editor_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult r = dbeditor_dialog_prelude(d, msg, wp, lp)) return r;
  switch (msg) {
    case WM_INITDIALOG:
      // Stored here because create_dialog has not returned yet, and retitle_entry_editor needs the
      // handle at once.
      g_entry.editor_window = d;
      register_modeless_dialog(d);
      retitle_entry_editor();
      set_dialog_background(dialog_item(d, SUBJECT_BASIC));
      set_dialog_item_text(d, IDC_EE_GROUP, "Edit Subjects");
      for (const PadSubject& s : kSubjects) {
        set_dialog_item_text(d, s.id, s.button);
      }
      set_dialog_item_text(d, IDC_EE_TERRAIN_REF, "Terrain Ref.");
      set_dialog_item_text(d, IDC_EE_SAVE_CONTINUE, "Save and Continue");
      set_dialog_item_text(d, IDC_EE_SAVE_CLOSE, "Save and Close");
      set_dialog_item_text(d, IDC_EE_CANCEL, "Cancel Unsaved Changes");
      // A row below 0 is not in the database yet, so it can be saved only by closing, after which
      // the caller adds it.
      if (g_entry.row < 0) enable_window(dialog_item(d, IDC_EE_SAVE_CONTINUE), false);
      return 1;
    case WM_CLOSE: return 1;  // only the three buttons end the editor
    case WM_COMMAND: {
      const int id = low_word(wp);
      if (find_pad_subject(id)) {
        subject_button(id);
        return 1;
      }
      switch (id) {
        case IDC_EE_TERRAIN_REF:
          pads::show_restored(g_entry.terrain_ref_window);
          return 1;
        case IDC_EE_SAVE_CONTINUE: save_entry(false); return 1;
        case IDC_EE_SAVE_CLOSE: save_entry(true); return 1;
        // Only the state changes; the loop in run_entry_editor then ends and destroys the window.
        case IDC_EE_CANCEL: g_entry.state = ENTRY_CANCELLED; return 1;
      }
      break;
    }
    case WM_DESTROY:
      unregister_modeless_dialog(d);
      // Pads go first, so the picture is not freed while the pad showing it still exists. Clearing
      // the handle keeps the next session from deleting it again.
      close_all_pads();
      if (g_entry.icon_picture) delete_object(g_entry.icon_picture);
      g_entry.icon_picture = nullptr;
      return 0;
  }
  return 0;
}
