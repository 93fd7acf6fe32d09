// The preference dialog 267 with its menu of toggles, sounds and queue rules,
// and the hand-over between a preference record and the program settings.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/message_box.h"
#include "platform/core/user_files.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_store.h"
#include "settings/util.h"
#include "shell/client_base.h"
#include "shell/dialog_toolkit.h"
#include "shell/menus.h"
#include "shell/player_prefs.h"
#include "shell/program.h"
#include "shell/sound.h"

using namespace plat;

namespace {

// ---- the menu: item commands and what each stands for

struct FlagItem {
  // The number that a menu row sends and WM_COMMAND receives as its low word. It has to match the
  // third column of a row in the menus below, or choosing that item changes nothing.
  unsigned command;
  PropertyId flag;
};
// One row for each on/off setting. menu_command() finds the flag to flip here and check_menu()
// walks the same rows to set the check marks, so a new toggle needs a row here and one in a menu.
// The commands follow no order that could be computed: 2134 stands for flag 176, 2559 for 177 and
// 2135 for 178.
constexpr FlagItem kFlagItems[] = {
    {2130, 172}, {2131, 173}, {2132, 174}, {2133, 175}, {2134, 176}, {2559, 177}, {2135, 178}, {2136, 179},
    {2137, 180}, {2310, 181}, {2138, 182}, {2529, 183}, {2530, 184}, {2148, 185}, {2234, 186}, {2952, 187},
    {2232, 188}, {2231, 189}, {2236, 190}, {2309, 191}, {2278, 192}, {2279, 193}, {2280, 194}, {2281, 195},
    {2944, 196}, {2270, 197}, {2275, 198}, {2271, 199}, {2382, 200}, {2435, 201}, {2846, 202}, {2274, 203},
    {2272, 204}, {2276, 205}, {2277, 206}, {2282, 207}, {2285, 208}, {2284, 209}, {2283, 210},
};

// Unlike the toggles above, the sounds share one integer setting, PROP_SOUND_PREF, in which an
// item is on when its bit is set.
struct SoundItem {
  unsigned command;
  int bit;
};
constexpr SoundItem kSoundItems[] = {
    {2655, SOUND_PROMPT},     {2656, SOUND_NEW_SIGHTING}, {2657, SOUND_EXPLOSION}, {2658, SOUND_ERROR},
    {2659, SOUND_WIN_LOSE_DRAW}, {2660, SOUND_CHAT},     {2668, SOUND_SAVE_ORDERS}, {2661, SOUND_SCORE},
    {2662, SOUND_CONNECT},    {2663, SOUND_UNIT_MOVE},    {2664, SOUND_UNIT_FIRE}, {2665, SOUND_UNIT_DEATH},
};

// The position in this array is the value stored in PROP_Q_DEF_SORT: 2251 stores 0, 2257 stores 6
// and 2268 stores 7. Moving an entry would change what an already saved number selects, although
// the menu itself would look the same.
constexpr unsigned kSortItems[8] = {2251, 2252, 2253, 2254, 2255, 2256, 2257, 2268};

// Texts are message-text ids, as in every menu table.
#define TOGGLE_ROWS                                                                                              \
  {MENU_ITEM, 638, 2130}, {MENU_ITEM, 639, 2131}, {MENU_ITEM, 652, 2234}, {MENU_ITEM, 640, 2132},                \
      {MENU_ITEM, 641, 2133}, {MENU_ITEM, 642, 2134}, {MENU_ITEM, 644, 2135}, {MENU_ITEM, 645, 2136},            \
      {MENU_ITEM, 646, 2137}, {MENU_ITEM, 648, 2138}, {MENU_ITEM, 649, 2529}, {MENU_ITEM, 650, 2530},            \
      {MENU_ITEM, 651, 2148}, {MENU_ITEM, 643, 2559}, {MENU_ITEM, 653, 2952}
// This block opens its own popup and closes it with MENU_END, so a menu only places it between
// commas. TOGGLE_ROWS has neither, which lets the player menu add a separator and item 2310 before
// it ends the popup.
#define SOUND_ROWS                                                                                               \
  {MENU_POPUP, 788, 0}, {MENU_ITEM, 790, 2659}, {MENU_ITEM, 791, 2655}, {MENU_SEPARATOR, 0, 0},                   \
      {MENU_ITEM, 792, 2656}, {MENU_ITEM, 793, 2657}, {MENU_ITEM, 794, 2658}, {MENU_ITEM, 795, 2661},            \
      {MENU_ITEM, 796, 2668}, {MENU_SEPARATOR, 0, 0}, {MENU_ITEM, 797, 2663}, {MENU_ITEM, 798, 2664},            \
      {MENU_ITEM, 799, 2665}, {MENU_SEPARATOR, 0, 0}, {MENU_ITEM, 800, 2660}, {MENU_ITEM, 801, 2662},            \
  {                                                                                                              \
    MENU_END, 0, 0                                                                                               \
  }

// The game viewer's short menu.
const MenuRow kViewerPrefsMenu[] = {
    {MENU_POPUP, 637, 0}, TOGGLE_ROWS, {MENU_END, 0, 0},
    SOUND_ROWS,
    {MENU_END, 0, 0},
};

// Players and the new-player template: queue and pause rules as well.
const MenuRow kPlayerPrefsMenu[] = {
    {MENU_POPUP, 637, 0}, TOGGLE_ROWS, {MENU_SEPARATOR, 0, 0}, {MENU_ITEM, 647, 2310}, {MENU_END, 0, 0},
    SOUND_ROWS,
    {MENU_POPUP, 662, 0},
        {MENU_ITEM, 663, 2251}, {MENU_ITEM, 664, 2252}, {MENU_ITEM, 665, 2253}, {MENU_ITEM, 666, 2254},
        {MENU_ITEM, 667, 2255}, {MENU_ITEM, 668, 2256}, {MENU_ITEM, 669, 2257}, {MENU_ITEM, 670, 2268},
    {MENU_END, 0, 0},
    {MENU_POPUP, 672, 0},
        {MENU_ITEM, 673, 2270}, {MENU_ITEM, 674, 2275}, {MENU_ITEM, 675, 2271}, {MENU_ITEM, 676, 2382},
        {MENU_ITEM, 677, 2435}, {MENU_ITEM, 678, 2846}, {MENU_ITEM, 679, 2274}, {MENU_ITEM, 680, 2272},
        {MENU_ITEM, 681, 2276}, {MENU_ITEM, 682, 2277}, {MENU_ITEM, 683, 2282}, {MENU_ITEM, 684, 2283},
        {MENU_ITEM, 685, 2284}, {MENU_ITEM, 686, 2285},
    {MENU_END, 0, 0},
    {MENU_POPUP, 688, 0},
        {MENU_ITEM, 658, 2309}, {MENU_ITEM, 655, 2231}, {MENU_ITEM, 656, 2232}, {MENU_ITEM, 657, 2236},
        {MENU_ITEM, 691, 2280}, {MENU_ITEM, 692, 2281}, {MENU_ITEM, 690, 2279}, {MENU_ITEM, 689, 2278},
        {MENU_SEPARATOR, 0, 0}, {MENU_ITEM, 693, 2944},
    {MENU_END, 0, 0},
    {MENU_END, 0, 0},
};
#undef TOGGLE_ROWS
#undef SOUND_ROWS

// ---- dialog 267

enum PrefsDialogId : int {
  IDC_PREFS_INTRO = 1239,
  IDC_PREFS_GENERAL = 2695,
  IDC_PREFS_DISPLAY = 2696,
  IDC_PREFS_SPEED = 2742,
  IDC_PREFS_ENEMY_THROTTLE = 2710,
  IDC_PREFS_STATUS_THROTTLE = 2747,
  IDC_PREFS_PROCESS_THROTTLE = 2939,
};

// One edit: its label, the setting and the label's text.
struct PrefEdit {
  int label;
  int edit;
  // Selects the value in the record for both directions: fill_fields() shows it and read_fields()
  // stores it.
  PropertyId id;
  const char* caption;
};
// Label and edit ids are listed in pairs because no rule links them: 2709 goes with 2711, since
// 2710 is a check box, and label 2934 has the lower edit id 2933. WM_INITDIALOG writes these
// captions over those in kPrefsControls, so the text on screen comes from this table.
constexpr PrefEdit kPrefEdits[] = {
    {2697, 2698, PROP_AUTO_PROD_TOLERANCE, "Auto-Prod Tolerance"},
    {2699, 2700, PROP_KEY_STEP_FACTOR, "Key Step Value"},
    {2701, 2702, PROP_SIGHT_HIDE_AGE, "Max Sighting Age"},
    {2703, 2704, PROP_DEF_PIXEL_LIMIT, "Default Map Pixel Lvl"},
    {2705, 2706, PROP_TT_HIDE_TIME, "Map Tip Hide Time (ms)"},
    {2707, 2708, PROP_TT_SHOW_TIME, "Map Tip Show Time (ms)"},
    {2709, 2711, PROP_LEFT_HOLD_TIME, "L. Mouse Hold Time (ms)"},
    {2950, 2951, PROP_EXPLODE_TIME, "Explosion Time (ms)"},
    {2934, 2933, PROP_MAP_SCROLL_TIME, "Map Scroll Time (ms)"},
    {2743, 2744, PROP_PAUSE_ENEMY_TIME, "Enemy Speed (ms)"},
    {2745, 2746, PROP_PAUSE_STATUS_TIME, "Status Message Spd (ms)"},
    {2937, 2938, PROP_PAUSE_PROCESS_TIME, "Unit Process Spd (ms)"},
};

struct PrefCheck {
  int control;
  PropertyId id;
};
// These flags go into the record as soon as a box is clicked, while the edits above wait for IDOK.
constexpr PrefCheck kPrefChecks[] = {
    {IDC_PREFS_ENEMY_THROTTLE, PROP_PAUSE_ENEMY_SIGHTINGS},
    {IDC_PREFS_STATUS_THROTTLE, PROP_PAUSE_STATUS},
    {IDC_PREFS_PROCESS_THROTTLE, PROP_PAUSE_PROCESS},
};

// A swatch is an owner-drawn button without text. It keeps no colour of its own; WM_DRAWITEM asks
// the record for it at each paint.
struct PrefSwatch {
  int label;
  int swatch;
  PropertyId id;
  const char* caption;
};
constexpr PrefSwatch kPrefSwatches[] = {
    {2749, 2459, PROP_ACTIVE_MV_UNIT_COLOR, "Active Unit"},
    {2940, 2941, PROP_PENDING_MV_UNIT_COLOR, "Pending Unit"},
    {2750, 2460, PROP_INACTIVE_UNIT_COLOR, "Inactive Unit"},
    {2751, 2461, PROP_ENEMY_UNIT_COLOR, "Enemy Unit"},
    {2752, 2462, PROP_GROUP_BOX_COLOR, "Group Box"},
};

// ES_NUMBER restricts typing to digits, so these settings are entered as whole numbers without a
// sign.
constexpr unsigned kEdit = ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// Buttons with this style are painted by the dialog in WM_DRAWITEM. A new one needs a branch
// there, or it stays blank.
constexpr unsigned kOwnerButton = BS_OWNERDRAW | WS_TABSTOP;
// An auto check box changes its own mark before the dialog hears of the click, so the WM_COMMAND
// handler reads the new state and must not flip it again.
constexpr unsigned kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;

// Two columns of group boxes; in each row a label and its field, aligned.
constexpr DialogControl kPrefsControls[] = {
    {"Static", IDC_PREFS_INTRO, 7, 6, 294, 18, SS_LEFT,
     "Please Set the Preferences Via The\r\nItems Below And The Menu Options Above."},
    // left column
    {"Button", IDC_PREFS_GENERAL, 7, 28, 142, 56, BS_GROUPBOX, "General"},
    {"Static", 2697, 14, 42, 90, 9, SS_LEFT, "Auto-Prod Tolerance"},
    {"Edit", 2698, 106, 40, 36, 12, kEdit, ""},
    {"Static", 2699, 14, 56, 90, 9, SS_LEFT, "Key Step Value"},
    {"Edit", 2700, 106, 54, 36, 12, kEdit, ""},
    {"Static", 2701, 14, 70, 90, 9, SS_LEFT, "Max Sighting Age"},
    {"Edit", 2702, 106, 68, 36, 12, kEdit, ""},
    {"Button", IDC_PREFS_DISPLAY, 7, 88, 142, 56, BS_GROUPBOX, "Display"},
    {"Static", 2703, 14, 102, 90, 9, SS_LEFT, "Default Map Pixel Lvl"},
    {"Edit", 2704, 106, 100, 36, 12, kEdit, ""},
    {"Static", 2705, 14, 116, 90, 9, SS_LEFT, "Map Tip Hide Time (ms)"},
    {"Edit", 2706, 106, 114, 36, 12, kEdit, ""},
    {"Static", 2707, 14, 130, 90, 9, SS_LEFT, "Map Tip Show Time (ms)"},
    {"Edit", 2708, 106, 128, 36, 12, kEdit, ""},
    {"Button", -1, 7, 148, 142, 82, BS_GROUPBOX, "Unit Colors"},
    {"Static", 2749, 14, 162, 90, 9, SS_LEFT, "Active Unit"},
    {"Button", 2459, 106, 160, 36, 11, kOwnerButton, ""},
    {"Static", 2940, 14, 175, 90, 9, SS_LEFT, "Pending Unit"},
    {"Button", 2941, 106, 173, 36, 11, kOwnerButton, ""},
    {"Static", 2750, 14, 188, 90, 9, SS_LEFT, "Inactive Unit"},
    {"Button", 2460, 106, 186, 36, 11, kOwnerButton, ""},
    {"Static", 2751, 14, 201, 90, 9, SS_LEFT, "Enemy Unit"},
    {"Button", 2461, 106, 199, 36, 11, kOwnerButton, ""},
    {"Static", 2752, 14, 214, 90, 9, SS_LEFT, "Group Box"},
    {"Button", 2462, 106, 212, 36, 11, kOwnerButton, ""},
    // right column
    {"Button", IDC_PREFS_SPEED, 155, 28, 146, 170, BS_GROUPBOX, "Speed Settings"},
    {"Static", 2709, 162, 42, 92, 9, SS_LEFT, "L. Mouse Hold Time (ms)"},
    {"Edit", 2711, 258, 40, 36, 12, kEdit, ""},
    {"Static", 2950, 162, 56, 92, 9, SS_LEFT, "Explosion Time (ms)"},
    {"Edit", 2951, 258, 54, 36, 12, kEdit, ""},
    {"Static", 2934, 162, 70, 92, 9, SS_LEFT, "Map Scroll Time (ms)"},
    {"Edit", 2933, 258, 68, 36, 12, kEdit, ""},
    {"Button", IDC_PREFS_ENEMY_THROTTLE, 162, 88, 132, 10, kCheck, "Throttle Enemy Spd"},
    {"Static", 2743, 162, 102, 92, 9, SS_LEFT, "Enemy Speed (ms)"},
    {"Edit", 2744, 258, 100, 36, 12, kEdit, ""},
    {"Button", IDC_PREFS_STATUS_THROTTLE, 162, 120, 132, 10, kCheck, "Throttle Status Msg Spd"},
    {"Static", 2745, 162, 134, 92, 9, SS_LEFT, "Status Message Spd (ms)"},
    {"Edit", 2746, 258, 132, 36, 12, kEdit, ""},
    {"Button", IDC_PREFS_PROCESS_THROTTLE, 162, 152, 132, 10, kCheck, "Throttle Unit Processing Spd"},
    {"Static", 2937, 162, 166, 92, 9, SS_LEFT, "Unit Process Spd (ms)"},
    {"Edit", 2938, 258, 164, 36, 12, kEdit, ""},
    {"Button", IDOK, 155, 214, 78, 16, kOwnerButton, "Save And Close"},
    {"Button", IDCANCEL, 239, 214, 62, 16, kOwnerButton, "Cancel"},
};
// The size follows from the controls, in dialog units: the right column ends at 155 + 146 = 301,
// leaving the same margin of 7 as on the left, and the lowest controls end at 214 + 16 = 230 of
// 238. The id 267 is what show_modal_dialog() is given to find the registered template.
constexpr DialogTemplate kPrefsDialog{267, 308, 238, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                      "Preferences", kPrefsControls};

// Lives on the stack of show_player_prefs_dialog() for as long as the modal dialog runs; the
// window keeps only a pointer to it. The record and the buffer are borrowed, while the menu is
// made in WM_INITDIALOG and given up in WM_DESTROY.
struct PrefsDialogState {
  PlayerPrefs* prefs = nullptr;
  char* buffer = nullptr;  // 10000 characters
  Hmenu menu = nullptr;
};

// Gives null for messages that arrive before WM_INITDIALOG has stored the pointer, so callers test
// the result first.
PrefsDialogState* state_of(Hwnd d) { return reinterpret_cast<PrefsDialogState*>(window_user_data(d)); }


// Copies the record into the edits and check boxes, once, when the dialog opens. Colours are left
// out because the swatches paint straight from the record.
void fill_fields(Hwnd d, const PlayerPrefs& prefs) {
  for (const PrefEdit& e : kPrefEdits) set_dialog_item_int(d, e.edit, prefs.int_value(e.id));
  for (const PrefCheck& c : kPrefChecks) check_dialog_button(d, c.control, prefs.flag(c.id) ? 1 : 0);
}

// Only a player's own record is titled by name; the other two kinds return before the name is
// looked at.
std::string dialog_title(const PlayerPrefs& prefs) {
  if (prefs.kind() == PREFS_GAME_VIEWER) return "Preferences For Game Viewer";
  if (prefs.kind() == PREFS_NEW_PLAYER_TEMPLATE) return "Preferences For New Players";
  return "Preferences For " + prefs.name();
}

// Every edit into its field (non-numbers read as 0, each kept in its range).
void read_fields(Hwnd d, PrefsDialogState& s) {
  for (const PrefEdit& e : kPrefEdits) {
    // The copy is cut at 9999 characters and a NUL, so a buffer handed in by the caller must have
    // room for 10000.
    std::snprintf(s.buffer, 10000, "%s", dialog_item_text(d, e.edit).c_str());
    s.prefs->set_int(e.id, parse_decimal(s.buffer));
  }
}

}  // namespace

// ---- the record's menu and its hand-over to the settings

bool PlayerPrefs::menu_command(unsigned command) {
  // The three tables are searched in turn and the first match changes the record in memory;
  // nothing is written to disk here. The dialog relies on the result: true means that the check
  // marks must be refreshed, false that the command belongs to no menu item.
  for (const FlagItem& f : kFlagItems)
    if (f.command == command) {
      set_flag(f.flag, !flag(f.flag));
      return true;
    }
  for (const SoundItem& s : kSoundItems)
    if (s.command == command) {
      // Exclusive or flips this one sound and leaves the others alone. For a bit of 4, a mask of 5
      // becomes 1, and choosing the item again brings back 5.
      set_int(PROP_SOUND_PREF, int_value(PROP_SOUND_PREF) ^ s.bit);
      return true;
    }
  for (int i = 0; i < 8; ++i)
    if (kSortItems[i] == command) {
      // The sort items exclude one another: storing the index replaces the earlier choice, and
      // check_menu() then moves the mark.
      set_int(PROP_Q_DEF_SORT, i);
      return true;
    }
  return false;
}

// Sets the marks of all items afresh from the record instead of changing only the one clicked.
// This keeps the menu right when one choice affects another item, as in the sort group.
void PlayerPrefs::check_menu(Hmenu menu) const {
  if (!menu) return;
  // Items the short menu lacks are simply not found.
  for (const FlagItem& f : kFlagItems) check_menu_item(menu, f.command, flag(f.flag) ? MF_CHECKED : MF_UNCHECKED);
  const int mask = int_value(PROP_SOUND_PREF);
  for (const SoundItem& s : kSoundItems) check_menu_item(menu, s.command, (mask & s.bit) ? MF_CHECKED : MF_UNCHECKED);
  const int sort = int_value(PROP_Q_DEF_SORT);
  // At most one item is marked: a stored 2 checks 2253 and clears the other seven. A value outside
  // 0 to 7 would leave all eight unchecked.
  for (int i = 0; i < 8; ++i) check_menu_item(menu, kSortItems[i], i == sort ? MF_CHECKED : MF_UNCHECKED);
}

// Makes this record the program's current settings. It reads the record and writes the property
// store and g_sound_mask; capture() goes the opposite way over the same lists of ids, so a setting
// added to one must be added to the other.
void PlayerPrefs::apply() const {
  // The sound preference is skipped because the running program keeps it in g_sound_mask, not in
  // the property store; it is handled at the end.
  for (PropertyId id : kPrefIntIds)
    if (id != PROP_SOUND_PREF) set_int_property(id, int_value(id));
  // The range includes both ends and every id between them is copied, so an id placed inside it is
  // treated as a preference flag.
  for (PropertyId id = kFirstPrefFlag; id <= kLastPrefFlag; ++id) set_bool_property(id, flag(id));
  for (PropertyId id : kThrottleFlagIds) set_bool_property(id, flag(id));
  for (PropertyId id : kPrefColorIds) set_color_property(id, colour(id));
  // The intro music is no preference: its bit stays as the player set it.
  update_sound_menu_checks(nullptr);
  g_sound_mask = int_value(PROP_SOUND_PREF) | (g_sound_mask & SOUND_INTRO);
}

// Fills the record from the settings now in force, replacing the values it held. The file is
// untouched until save().
void PlayerPrefs::capture() {
  for (PropertyId id : kPrefIntIds)
    if (id != PROP_SOUND_PREF) set_int(id, get_int_property(id));
  for (PropertyId id = kFirstPrefFlag; id <= kLastPrefFlag; ++id) set_flag(id, get_bool_property(id));
  for (PropertyId id : kThrottleFlagIds) set_flag(id, get_bool_property(id));
  for (PropertyId id : kPrefColorIds) set_colour(id, get_color_property_rgb(id));
  update_sound_menu_checks(nullptr);
  // The intro bit is removed before storing. If it got into the record, apply() would switch the
  // intro music on again even after the player had turned it off, because it joins the record's
  // bits to the current intro bit.
  set_int(PROP_SOUND_PREF, g_sound_mask & ~SOUND_INTRO);
}

void register_player_prefs_template() { register_dialog_template(&kPrefsDialog); }

// Handles the dialog from WM_INITDIALOG to WM_DESTROY. Check boxes, swatches and menu items change
// the record at once, the edits only when IDOK is chosen, and the file is written only then.
LResult player_prefs_dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  PrefsDialogState* s = state_of(d);
  switch (msg) {
    case WM_INITDIALOG: {
      // The pointer given to show_modal_dialog() arrives in lp. Storing it in the window lets
      // state_of() find it for later messages; s was fetched before this point and so has to be
      // set again below.
      set_window_user_data(d, lp);
      s = reinterpret_cast<PrefsDialogState*>(lp);
      if (!s || !s->prefs) return 1;
      set_window_text(d, dialog_title(*s->prefs));
      s->menu = create_menu_bar(s->prefs->kind() == PREFS_GAME_VIEWER ? kViewerPrefsMenu : kPlayerPrefsMenu);
      set_menu(d, s->menu);
      // The marks can be set only now, because the items must exist first.
      s->prefs->check_menu(s->menu);
      set_dialog_item_text(d, IDC_PREFS_INTRO,
                           "Please Set the Preferences Via The\r\nItems Below And The Menu Options Above.");
      set_dialog_item_text(d, IDOK, "Save And Close");
      set_dialog_item_text(d, IDCANCEL, "Cancel");
      for (const PrefEdit& e : kPrefEdits) {
        set_dialog_item_text(d, e.label, e.caption);
        // Six characters allow at most 999999 to be typed.
        edit_set_limit(dialog_item(d, e.edit), 6);
      }
      for (const PrefSwatch& w : kPrefSwatches) set_dialog_item_text(d, w.label, w.caption);
      fill_fields(d, *s->prefs);
      return 1;
    }
    case WM_DESTROY:
      if (s) destroy_dialog_menu(d, s->menu);
      return 1;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
      if (!item) return 1;
      for (const PrefSwatch& w : kPrefSwatches)
        if (static_cast<int>(item->ctl_id) == w.swatch) {
          // A paint without a record falls back to a default colour instead of following a null
          // pointer.
          const PropertyColor c = s && s->prefs ? s->prefs->colour(w.id) : PropertyColor{};
          draw_colour_swatch(item, rgb(c.red, c.green, c.blue), true);
          return 1;
        }
      draw_owner_button(d, IDOK, item);
      draw_owner_button(d, IDCANCEL, item);
      return 1;
    }
    case WM_COMMAND: {
      if (!s || !s->prefs) return 0;
      // Controls and menu items share this one number space, so their ids must stay distinct, even
      // close neighbours such as edit 2951 and menu item 2952. Messages from the edits also come
      // through here, match none of the tables and end in the final return 0.
      const int id = static_cast<int>(low_word(wp));
      for (const PrefCheck& c : kPrefChecks)
        if (id == c.control) {
          s->prefs->set_flag(c.id, dialog_button_checked(d, c.control) != 0);
          return 1;
        }
      for (const PrefSwatch& w : kPrefSwatches)
        if (id == w.swatch) {
          const PropertyColor c = s->prefs->colour(w.id);
          const ColorRef chosen = quick_pick_color(rgb(c.red, c.green, c.blue), {}, d);
          s->prefs->set_colour(w.id, PropertyColor{static_cast<uint8_t>(red_of(chosen)),
                                                   static_cast<uint8_t>(green_of(chosen)),
                                                   static_cast<uint8_t>(blue_of(chosen))});
          // Storing the colour does not change the screen. The repaint leads to WM_DRAWITEM, which
          // then reads the new colour from the record.
          invalidate(dialog_item(d, w.swatch));
          return 1;
        }
      if (id == IDOK) {
        // The edits must be read before save(), or the file would get the numbers the dialog
        // opened with.
        read_fields(d, *s);
        // Any failure left by earlier file work is dropped, so the reason shown below belongs to
        // this save.
        plat::clear_file_failure();
        if (!s->prefs->save()) {
          const std::string why = plat::take_file_failure();
          const std::string text = "The preferences could not be saved to\r\n" + plat::shown_path(s->prefs->file_path()) +
                                   (why.empty() ? "." : ".\r\n\r\n" + why);
          message_box(d, text.c_str(), "Preferences", MB_OK);
          // The dialog stays open after a failed save, so the entries are not lost and the user
          // can try again or cancel.
          return 1;
        }
        end_dialog(d, IDOK);
        return 1;
      }
      // Nothing has to be undone: the changes sit in the PlayerPrefs object local to
      // show_player_prefs_dialog() and vanish with it.
      if (id == IDCANCEL) {
        end_dialog(d, IDCANCEL);
        return 1;
      }
      if (s->prefs->menu_command(static_cast<unsigned>(id))) {
        s->prefs->check_menu(s->menu);
        return 1;
      }
      return 0;
    }
  }
  return 0;
}

// Loads the record, runs the dialog on it and returns the dialog's result. The procedure ends with
// IDOK only after a successful save; a refused name gives IDCANCEL without opening the dialog.
LResult show_player_prefs_dialog(const char* name, int kind, char* buffer) {
  PlayerPrefs prefs(kind, name);
  if (!prefs.load()) {
    const std::string text = std::string("The player name \"") + (name ? name : "") +
                             "\" cannot be used as a file name.\r\nPlease choose another name.";
    message_box(g_main_window, text.c_str(), "Preferences", MB_OK);
    return IDCANCEL;
  }
  // The template has to be registered before show_modal_dialog() asks for it by id.
  register_player_prefs_template();
  char local[10001];
  PrefsDialogState state;
  state.prefs = &prefs;
  state.buffer = buffer ? buffer : local;
  // Passing the address of a local is sound because the call returns only when the dialog has
  // closed.
  return show_modal_dialog(kPrefsDialog.id, g_main_window, player_prefs_dialog_proc,
                           reinterpret_cast<LParam>(&state));
}
