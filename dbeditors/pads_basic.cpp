// The Basic Attributes pad (256): the type's id, class, names, icon set, flags,
// buy points and its three sounds with their preview; and the built-in sound
// picker (262).
#include <cstdio>
#include <string>
#include <vector>

#include "dbeditors/db_dialogs.h"
#include "dbeditors/entry_editor.h"
#include "dbeditors/list_pad.h"
#include "dbeditors/pad_helpers.h"
#include "dbeditors/pad_ids.h"
#include "dbeditors/unit_db_editor.h"
#include "platform/core/message_box.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/texts.h"
#include "settings/util.h"
#include "shell/client_base.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/program.h"
#include "shell/sound.h"

using namespace plat;

namespace {

constexpr int kTextLimit = 10000;

// One sound row: its field, its controls and the kind it registers under.
struct SoundRow {
  // A pointer to member, so the same functions read and write whichever of the three sounds a row
  // stands for.
  char* UnitType::*field;
  int label, sound, play, loop, stock, kind;
  const char* label_text;
};
// A row's position here is also its index in BasicPadState::preview_ids, and the loops over the
// rows run from 0 to 2, so a new row needs both changed.
constexpr SoundRow kRows[] = {
    {&UnitType::move_sound, IDC_BA_MOVE_LABEL, IDC_BA_MOVE_SOUND, IDC_BA_MOVE_PLAY, IDC_BA_MOVE_LOOP, IDC_BA_MOVE_STOCK, 1,
     "Move Sound:"},
    {&UnitType::fire_sound, IDC_BA_FIRE_LABEL, IDC_BA_FIRE_SOUND, IDC_BA_FIRE_PLAY, IDC_BA_FIRE_LOOP, IDC_BA_FIRE_STOCK, 2,
     "Fire Sound:"},
    {&UnitType::death_sound, IDC_BA_LOST_LABEL, IDC_BA_LOST_SOUND, IDC_BA_LOST_PLAY, IDC_BA_LOST_LOOP, IDC_BA_LOST_STOCK, 3,
     "Lost Sound:"},
};

// State of the open pad, kept in one static object that outlives the window. fill loads it, and
// destroy must reset it so that the next opening doesn't start with old handles or ids.
struct BasicPadState {
  // True while fill writes the controls. Setting an edit's text sends EN_CHANGE, which would
  // otherwise be handled as typing and write back into the entry.
  bool filling = false;
  // The registered sound of each row; 0 means the row has none, and play_row then refuses to play.
  int preview_ids[3] = {0, 0, 0};
  // The control id of the play button whose sound is looping, or 0 when none is.
  int looping_button = 0;
  Hgdi play = nullptr, looping = nullptr, playing_once = nullptr;
  // True just around the preview_sound_once call, so that draw picks the matching picture.
  bool playing_once_now = false;
};
BasicPadState g_basic;

using pads::working;

std::string database_folder() {
  const UnitDB* db = entry_context().database;
  return db && db->directory ? db->directory : "";
}
std::string in_folder(const char* name) { return database_folder() + "\\" + name; }


// Replaces the icon picture with the first image of the entry's icon set. The picture is kept in
// the entry context rather than in g_basic, so the old one is deleted here before a new one is
// loaded. With no database, no such set or no first image the handle stays null.
void load_icon(Hwnd d) {
  EntryContext& c = entry_context();
  if (c.icon_picture) delete_object(c.icon_picture);
  c.icon_picture = nullptr;
  if (c.database) {
    auto it = c.database->icon_sets.find(working().icon_set);
    if (it != c.database->icon_sets.end() && it->second->images[0]) {
      int side = get_int_property(PROP_DEF_FIXED_SIDE_LENGTH);
      // Sides from 1 to 256 are taken as they are; 0, a negative number or 300 all become 32.
      if (side <= 0 || side > 256) side = 32;
      c.icon_picture = load_bitmap_square(in_folder(it->second->images[0]).c_str(), side);
    }
  }
  // Repaints even when nothing was loaded, so the picture of the previous set doesn't stay on
  // screen.
  invalidate(dialog_item(d, IDC_BA_ICON));
}

// The row's button text and its preview registration from the field.
void show_sound(Hwnd d, int row) {
  const SoundRow& r = kRows[row];
  const char* name = working().*r.field;
  // A null and an empty name both count as no sound.
  if (!name || !*name) {
    set_dialog_item_text(d, r.sound, "-none-");
    g_basic.preview_ids[row] = 0;
  } else if (builtin_sound_id(name) >= 0) {
    // A built-in sound shows its label, or its name if it has no label, and is registered under
    // the bare name. Any other name is taken as a file in the database folder and registered with
    // its path, while the button shows the name alone.
    const char* label = builtin_sound_label(builtin_sound_id(name));
    set_dialog_item_text(d, r.sound, label ? label : name);
    g_basic.preview_ids[row] = register_unit_sound(name, r.kind);
  } else {
    set_dialog_item_text(d, r.sound, name);
    g_basic.preview_ids[row] = register_unit_sound(in_folder(name).c_str(), r.kind);
  }
  invalidate(dialog_item(d, r.sound));
}

// Copies the working entry into the controls, then loads the icon and the play button pictures. It
// runs once, from WM_INITDIALOG; later changes go from the controls to the entry through the pad's
// procedure.
void fill(Hwnd d) {
  g_basic.filling = true;
  UnitType& w = working();
  register_modeless_dialog(d);
  for (int i = 0; i < 6; ++i) set_dialog_background(dialog_item(d, IDC_BA_CLASS_FIRST + i));
  set_dialog_item_text(d, IDC_BA_ID_LABEL, "Basic Id:");
  set_dialog_item_text(d, IDC_BA_EQUALS, "=");
  // One character per edit, as letter_changed ignores text of any other length.
  edit_set_limit(dialog_item(d, IDC_BA_FIRST), 1);
  edit_set_limit(dialog_item(d, IDC_BA_SECOND), 1);
  const std::string letters = pads::letters(w.basic_id);
  set_dialog_item_text(d, IDC_BA_FIRST, letters.substr(0, 1));
  set_dialog_item_text(d, IDC_BA_SECOND, letters.substr(1, 1));
  set_dialog_item_text(d, IDC_BA_ID, letters);
  for (int i = 0; i < 6; ++i) {
    const char* text = get_text(586 + i);
    set_dialog_item_text(d, IDC_BA_CLASS_FIRST + i, text ? text : "");
  }
  // The class is stored as the offset from the first class button, so class 2 checks the third
  // button. The pad's procedure does the reverse subtraction, which needs the six ids to be
  // consecutive and in class order.
  select_button_in_group(d, IDC_BA_CLASS_FIRST + static_cast<int>(w.class_info));
  set_dialog_item_text(d, IDC_BA_SHORT_LABEL, "Short Name:");
  set_dialog_item_text(d, IDC_BA_LONG_LABEL, "Long Name:");
  set_dialog_item_text(d, IDC_BA_ABBREVIATION_LABEL, "Abbreviation:");
  set_dialog_item_text(d, IDC_BA_DESCRIPTION_LABEL, "Description");
  set_dialog_item_text(d, IDC_BA_DISBAND, "Unit Can Be Disbanded");
  set_dialog_item_text(d, IDC_BA_CITY, "Unit Is A \"City-Type\"");
  set_dialog_item_text(d, IDC_BA_IGNORED, "Unit Is An \"Ignored-Type\"");
  set_dialog_item_text(d, IDC_BA_BUYPOINTS_LABEL, "Buypoints Value:");
  set_dialog_item_text(d, IDC_BA_SHORT, w.short_name ? w.short_name : "");
  set_dialog_item_text(d, IDC_BA_LONG, w.long_name ? w.long_name : "");
  set_dialog_item_text(d, IDC_BA_ABBREVIATION, w.abbreviation ? w.abbreviation : "");
  set_dialog_item_text(d, IDC_BA_DESCRIPTION, w.description ? w.description : "");
  check_dialog_button(d, IDC_BA_DISBAND, w.can_disband ? 1 : 0);
  check_dialog_button(d, IDC_BA_CITY, w.is_city_type ? 1 : 0);
  check_dialog_button(d, IDC_BA_IGNORED, w.ignore_type ? 1 : 0);
  set_dialog_item_text(d, IDC_BA_BUYPOINTS, std::to_string(w.buy_points));
  Hwnd sets = dialog_item(d, IDC_BA_ICON_SET);
  combo_reset(sets);
  if (const UnitDB* db = entry_context().database)
    for (const auto& [number, set] : db->icon_sets) {
      char row[64];
      std::snprintf(row, sizeof row, "%s # %d", "Icon Set", number);
      const int i = combo_add_string(sets, row);
      // The set's number travels as item data, so a later choice is read from the row itself and
      // needn't match the map's order.
      combo_set_item_data(sets, i, number);
      if (number == w.icon_set) combo_set_cur_sel(sets, i);
    }
  load_icon(d);
  for (int row = 0; row < 3; ++row) {
    set_dialog_item_text(d, kRows[row].label, kRows[row].label_text);
    set_dialog_item_text(d, kRows[row].loop, "Loop");
    set_dialog_item_text(d, kRows[row].stock, "Stock...");
    show_sound(d, row);
  }
  const char* arrow = get_string_property(PROP_SND_ARROW_BMP);
  const char* square = get_string_property(PROP_SND_SQUARE_BMP);
  const char* rsquare = get_string_property(PROP_SND_RSQUARE_BMP);
  // A missing bitmap property leaves the handle null, which destroy skips.
  g_basic.play = arrow ? load_bitmap_square(arrow, 32) : nullptr;
  g_basic.looping = square ? load_bitmap_square(square, 32) : nullptr;
  g_basic.playing_once = rsquare ? load_bitmap_square(rsquare, 32) : nullptr;
  // From here on EN_CHANGE counts as the user's typing.
  g_basic.filling = false;
}

// Replaces one half of the type id and keeps the other: with id AB, typing C in the second edit
// gives AC. The combined id and the editor's title are refreshed at once.
void letter_changed(Hwnd d, int id) {
  const std::string text = dialog_item_text(d, id);
  // An edit that has just been cleared leaves the id alone until a new letter arrives.
  if (text.size() != 1) return;
  UnitType& w = working();
  const auto c = static_cast<unsigned char>(text[0]);
  w.basic_id = id == IDC_BA_FIRST ? BasicId(c, static_cast<unsigned char>(w.basic_id.SecondChar()))
                                  : BasicId(static_cast<unsigned char>(w.basic_id.FirstChar()), c);
  set_dialog_item_text(d, IDC_BA_ID, pads::letters(w.basic_id));
  retitle_entry_editor();
}

void set_text_field(Hwnd d, int id, char*& field) {
  std::string text = dialog_item_text(d, id);
  // Longer text is cut in the stored field, not in the edit: 10001 characters on screen are stored
  // as 10000.
  if (text.size() > kTextLimit) text.resize(kTextLimit);
  replace_string(field, text.c_str());
}

// The field is passed by reference and set by import_sound_file itself, so all that is left here
// is to refresh the button and the preview. A false result means the field wasn't changed.
void import_sound(Hwnd d, int row) {
  UnitDBEditor* screen = entry_context().screen;
  if (!screen || !screen->import_sound_file(working().*kRows[row].field)) return;
  show_sound(d, row);
}

void stock_sound(Hwnd d, int row) {
  char*& field = working().*kRows[row].field;
  // builtin_sound_id is negative for a name that isn't built in, and a null field is given the
  // same -1; both then open the picker on 0, its "Nothing" row.
  const int builtin = field ? builtin_sound_id(field) : -1;
  const int current = builtin >= 0 ? builtin : 0;
  const int chosen = pick_builtin_sound(d, current);
  // A negative answer means the picker was cancelled or closed.
  if (chosen < 0 || chosen == current) return;
  free_string(field);
  if (chosen != 0) replace_string(field, builtin_sound_name(chosen));
  show_sound(d, row);
}

// Ends the loop and gives its button the idle picture again. The id is saved first because the
// repaint needs it after looping_button has been cleared, and draw must find it cleared to choose
// the idle picture.
void stop_looping(Hwnd d) {
  play_sound(0);
  const int was = g_basic.looping_button;
  g_basic.looping_button = 0;
  invalidate(dialog_item(d, was));
}

// Handles a press on any play button: stops a running loop, starts one, or plays the sound once.
void play_row(Hwnd d, int row) {
  const SoundRow& r = kRows[row];
  // While a loop runs, a press on any of the three buttons just stops it; starting another sound
  // takes a second press.
  if (g_basic.looping_button) {
    stop_looping(d);
    return;
  }
  if (g_basic.preview_ids[row] == 0) {
    message_box(g_main_window, "Must Set A Sound First", "", MB_OK);
    return;
  }
  if (dialog_button_checked(d, r.loop)) {
    // Set before the repaint is asked for, as draw compares the button's id with it.
    g_basic.looping_button = r.play;
    invalidate(dialog_item(d, r.play));
    preview_sound(g_basic.preview_ids[row]);
    return;
  }
  g_basic.playing_once_now = true;
  invalidate(dialog_item(d, r.play));
  // Paints the button now. Left to the message loop, the paint would come after the flag below is
  // lowered and the playing picture would not be seen.
  update_window(dialog_item(d, r.play));
  preview_sound_once(g_basic.preview_ids[row]);
  g_basic.playing_once_now = false;
  invalidate(dialog_item(d, r.play));
}

// Finds the row whose given control has this id, or -1. The column is passed as a pointer to
// member, so one search serves the sound, stock and play buttons.
int sound_row_of(int id, int SoundRow::*member) {
  for (int row = 0; row < 3; ++row)
    if (kRows[row].*member == id) return row;
  return -1;
}

// Paints the icon and the play buttons from pictures held in the entry context and g_basic; other
// owner-drawn controls go to the shared button painter.
LResult draw(Hwnd d, const DrawItemStruct* item) {
  const int id = static_cast<int>(item->ctl_id);
  if (id == IDC_BA_ICON) {
    paint_stretched_image(entry_context().icon_picture, item->hwnd_item, item->hdc);
    return 1;
  }
  if (sound_row_of(id, &SoundRow::play) >= 0) {
    // The looping picture is tied to the button's id, so while Move loops the Fire and Lost
    // buttons keep the idle one.
    Hgdi picture = g_basic.looping_button == id ? g_basic.looping
                   : g_basic.playing_once_now   ? g_basic.playing_once
                                                : g_basic.play;
    paint_stretched_image(picture, item->hwnd_item, item->hdc);
    return 1;
  }
  draw_owner_button(d, id, item);
  return 1;
}

// Undoes what fill and the previews set up. A running loop is ended before the registered sounds
// are cleared.
void destroy(Hwnd d) {
  if (g_basic.looping_button) play_sound(0);
  clear_unit_sounds();
  g_basic.looping_button = 0;
  // Pointers to the handles, so that each can be set to null after its bitmap is deleted.
  for (Hgdi* p : {&g_basic.play, &g_basic.looping, &g_basic.playing_once}) {
    if (*p) delete_object(*p);
    *p = nullptr;
  }
  for (int& id : g_basic.preview_ids) id = 0;
  unregister_modeless_dialog(d);
}

// Ends with the chosen sound's id as the dialog result: 0 for "Nothing", -1 for Cancel or the
// close box. The caller's current id arrives as the lp of WM_INITDIALOG.
LResult sound_picker_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult r = dbeditor_dialog_prelude(d, msg, wp, lp)) return r;
  switch (msg) {
    case WM_INITDIALOG: {
      set_window_text(d, "Select A Built In Sound To Use");
      set_dialog_item_text(d, IDOK, "Use");
      set_dialog_item_text(d, IDCANCEL, "Cancel");
      Hwnd list = dialog_item(d, IDC_SP_LIST);
      combo_set_item_data(list, combo_add_string(list, "0: Nothing"), 0);
      combo_set_cur_sel(list, 0);
      std::vector<int> ids;
      list_builtin_sound_ids(ids);
      for (int id : ids) {
        const char* label = builtin_sound_label(id);
        // A sound without a label still gets a row, blank, which carries its id.
        combo_set_item_data(list, combo_add_string(list, label ? label : ""), id);
      }
      const int current = static_cast<int>(lp);
      // Looks for the current sound by item data, since row numbers and sound ids needn't agree.
      // If no row matches, the first selection stands.
      for (int i = 0, n = combo_count(list); i < n; ++i)
        if (combo_item_data(list, i) == current) combo_set_cur_sel(list, i);
      return 1;
    }
    case WM_CLOSE: end_dialog(d, -1); return 1;
    case WM_COMMAND:
      if (low_word(wp) == IDOK) {
        Hwnd list = dialog_item(d, IDC_SP_LIST);
        const int sel = combo_cur_sel(list);
        // With no row selected, Use answers 0, the same as "Nothing".
        end_dialog(d, sel < 0 ? 0 : combo_item_data(list, sel));
        return 1;
      }
      if (low_word(wp) == IDCANCEL) {
        end_dialog(d, -1);
        return 1;
      }
      break;
  }
  return 0;
}

}  // namespace

int pick_builtin_sound(Hwnd parent, int current) {
  return static_cast<int>(dialog_box(IDD_SOUND_PICKER, parent, sound_picker_proc, current));
}

// Lets the user pick a WAV file for the open database and stores the resulting name in the field.
// The field is touched after the import has succeeded, so a false return leaves the old sound in
// place.
bool UnitDBEditor::import_sound_file(char*& field) {
  std::string file;
  if (!import_database_file(m_unit_db.directory, "WAV Sound File (*.wav)", "wav", "Select the sound file to use", file))
    return false;
  replace_string(field, file.c_str());
  return true;
}

// Writes each change straight into the working entry as its notification arrives; there is no step
// that gathers the controls at the end.
LResult basic_attributes_pad_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  // Taken before pad_prelude, so that the icon and the play buttons reach this pad's own draw.
  if (msg == WM_DRAWITEM) {
    if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
    return draw(d, reinterpret_cast<const DrawItemStruct*>(lp));
  }
  if (LResult r = pad_prelude(d, msg, wp, lp, SUBJECT_BASIC)) return r;
  switch (msg) {
    case WM_INITDIALOG:
      fill(d);
      set_focus(d);
      return 1;
    case WM_DESTROY: destroy(d); return 0;
    case WM_COMMAND: {
      const int id = low_word(wp);
      const unsigned code = high_word(wp);
      UnitType& w = working();
      // Every EN_CHANGE is answered in this block, so an edit's change can't fall through to the
      // button handling below.
      if (code == EN_CHANGE) {
        if (g_basic.filling) return 1;
        switch (id) {
          case IDC_BA_FIRST:
          case IDC_BA_SECOND: letter_changed(d, id); break;
          case IDC_BA_LONG:
            // Among the text fields, the long name is the one whose change also refreshes the
            // editor's title.
            set_text_field(d, id, w.long_name);
            retitle_entry_editor();
            break;
          case IDC_BA_SHORT: set_text_field(d, id, w.short_name); break;
          case IDC_BA_ABBREVIATION: set_text_field(d, id, w.abbreviation); break;
          case IDC_BA_DESCRIPTION: set_text_field(d, id, w.description); break;
          // An emptied edit stores 0.
          case IDC_BA_BUYPOINTS: w.buy_points = parse_decimal(dialog_item_text(d, id).c_str()); break;
        }
        return 1;
      }
      if (id >= IDC_BA_CLASS_FIRST && id < IDC_BA_CLASS_FIRST + 6) {
        select_button_in_group(d, id);
        w.class_info = static_cast<UnitClass>(id - IDC_BA_CLASS_FIRST);
        return 1;
      }
      switch (id) {
        case IDC_BA_ICON_SET:
          // The combo sends other notifications under the same id; those are answered without
          // reloading the icon.
          if (code == CBN_SELCHANGE) {
            Hwnd sets = dialog_item(d, IDC_BA_ICON_SET);
            const int sel = combo_cur_sel(sets);
            if (sel >= 0) {
              w.icon_set = static_cast<int32_t>(combo_item_data(sets, sel));
              load_icon(d);
            }
          }
          return 1;
        // The three flags are flipped in the entry, not read from the boxes. fill checks each box
        // from the same flag, so the two start out equal.
        case IDC_BA_DISBAND: w.can_disband = !w.can_disband; return 1;
        case IDC_BA_CITY: w.is_city_type = !w.is_city_type; return 1;
        case IDC_BA_IGNORED: w.ignore_type = !w.ignore_type; return 1;
      }
      // The Loop boxes match none of these searches; play_row reads their state when a play button
      // is pressed.
      if (int row = sound_row_of(id, &SoundRow::sound); row >= 0) import_sound(d, row);
      else if (int row = sound_row_of(id, &SoundRow::stock); row >= 0) stock_sound(d, row);
      else if (int row = sound_row_of(id, &SoundRow::play); row >= 0) play_row(d, row);
      return 1;
    }
  }
  return 0;
}
