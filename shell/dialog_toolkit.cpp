// The colour scheme, owner-drawn buttons, toggles and radio groups, the list of
// modeless dialogs and the common file dialog.
#include "shell/dialog_toolkit.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "platform/core/files.h"
#include "platform/gui/common_dialogs.h"
#include "platform/gui/controls.h"
#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/hot_keys.h"
#include "shell/program.h"
#include "shell/quick_pick.h"
#include "shell/status_log.h"

// Holds each dialog once, in order of registration, which is also the order in which messages are
// offered. register_owned and unregister_modeless_dialog change it together with
// g_modeless_owners.
std::vector<plat::Hwnd> g_modeless_dialogs;

namespace {

ColorScheme g_scheme;

plat::ColorRef property_colour(PropertyId id) {
  PropertyColor c = get_color_property_rgb(id);
  return plat::rgb(c.red, c.green, c.blue);
}

// Left and top edges with the first pen, right and bottom with the second; the
// DC's pen is put back.
void edges(plat::Hdc dc, int l, int t, int r, int b, plat::Hgdi first, plat::Hgdi second) {
  // The path runs from bottom left up and across to the top right. The current point survives the
  // change of pen, so the second pen goes on from there, down and back to the start.
  plat::Hgdi old = plat::select_object(dc, first);
  plat::move_to(dc, l, b);
  plat::line_to(dc, l, t);
  plat::line_to(dc, r, t);
  plat::select_object(dc, second);
  plat::line_to(dc, r, b);
  plat::line_to(dc, l, b);
  plat::select_object(dc, old);
}

// The frame of every owner-drawn button: black, then the rectangle inside it.
plat::Rect black_frame(plat::Hdc dc, plat::Rect r) {
  plat::frame_rect(dc, r, plat::stock_object(plat::BLACK_BRUSH));
  return plat::Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

void focus_frame(const plat::DrawItemStruct* item) {
  // The focus mark needs both the drawing request's flag and the real focus on this button.
  if ((item->item_state & plat::ODS_FOCUS) && plat::focus_window() == item->hwnd_item) {
    plat::Rect f{item->rc_item.left + 3, item->rc_item.top + 3, item->rc_item.right - 3, item->rc_item.bottom - 3};
    plat::draw_focus_rect(item->hdc, f);
  }
}

void repaint_button(plat::Hwnd dialog, int control_id) {
  if (plat::Hwnd b = plat::dialog_item(dialog, control_id)) plat::invalidate(b);
}

// The radio groups of owner-drawn buttons.
constexpr int kGroup1[] = {1031, 1032, 1033, 1034, 1035, 1036};
constexpr int kGroup3[] = {1557, 1558, 1559, 1560};
constexpr int kGroup4[] = {1593, 1594, 1595};
constexpr int kGroup5[] = {1596, 1597, 1598};
constexpr int kGroup6[] = {1952, 1953, 1954};
constexpr int kGroup7[] = {2587, 2588, 2589, 2590};
constexpr int kGroup2[] = {1433, 1434, 1435, 1436, 1437, 1438, 1439, 1440, 1441};

struct Group {
  const int* ids;
  int count;
};
// The counts are written by hand and must match the arrays above. An id belongs in one group only,
// because select_button_in_group stops at the first group that has it.
constexpr Group kGroups[] = {
    {kGroup1, 6}, {kGroup2, 9}, {kGroup3, 4}, {kGroup4, 3}, {kGroup5, 3}, {kGroup6, 3}, {kGroup7, 4},
};

// Set while the common file dialog runs, so that a second request arriving meanwhile is refused.
bool g_file_dialog_open = false;

}  // namespace

void create_color_scheme() {
  // The background brush doubles as the mark that the scheme exists. A second call returns here
  // instead of overwriting handles still in use; changed colour settings take effect only after
  // delete_color_scheme.
  if (g_scheme.background_brush) return;
  g_scheme.background = property_colour(PROP_BACKGROUND_DLG_COLOR);
  g_scheme.up = property_colour(PROP_UP_BUTTON_COLOR);
  g_scheme.down = property_colour(PROP_DN_BUTTON_COLOR);
  g_scheme.middle = property_colour(PROP_MD_BUTTON_COLOR);
  g_scheme.top_edge = property_colour(PROP_TP_BUTTON_COLOR);
  g_scheme.bottom_edge = property_colour(PROP_BP_BUTTON_COLOR);
  g_scheme.background_brush = plat::create_solid_brush(g_scheme.background);
  g_scheme.up_brush = plat::create_solid_brush(g_scheme.up);
  g_scheme.down_brush = plat::create_solid_brush(g_scheme.down);
  g_scheme.middle_brush = plat::create_solid_brush(g_scheme.middle);
  g_scheme.top_pen = plat::create_pen(plat::PS_SOLID, 1, g_scheme.top_edge);
  g_scheme.bottom_pen = plat::create_pen(plat::PS_SOLID, 1, g_scheme.bottom_edge);
}

void delete_color_scheme() {
  plat::delete_object(g_scheme.background_brush);
  plat::delete_object(g_scheme.up_brush);
  plat::delete_object(g_scheme.down_brush);
  plat::delete_object(g_scheme.middle_brush);
  plat::delete_object(g_scheme.top_pen);
  plat::delete_object(g_scheme.bottom_pen);
  // Forgets the deleted handles and clears the background brush, which lets create_color_scheme
  // build the scheme again.
  g_scheme = ColorScheme{};
}

const ColorScheme& color_scheme() { return g_scheme; }

namespace {

// The screen each registered dialog belongs to; kRunOwner for a run-long one.
std::map<plat::Hwnd, const void*> g_modeless_owners;
// Only the address of this tag matters: it is neither null nor the address of a screen, so it can
// stand as an owner of its own.
const int kRunOwnerTag = 0;
const void* const kRunOwner = &kRunOwnerTag;

void register_owned(plat::Hwnd dialog, const void* owner) {
  // The window layer gives every window the program's icon, so only the list is kept here.
  if (!dialog) return;
  // Registering a dialog again does not list it twice, but the line below still gives it the new
  // owner.
  if (std::find(g_modeless_dialogs.begin(), g_modeless_dialogs.end(), dialog) == g_modeless_dialogs.end())
    g_modeless_dialogs.push_back(dialog);
  g_modeless_owners[dialog] = owner;
}

}  // namespace

void register_modeless_dialog(plat::Hwnd dialog) { register_owned(dialog, g_current_screen); }
// The owner set here equals no screen, so modeless_dialog_belongs_to answers false for these
// dialogs and they outlast a change of screen.
void register_run_dialog(plat::Hwnd dialog) { register_owned(dialog, kRunOwner); }

bool modeless_dialog_belongs_to(plat::Hwnd dialog, const void* screen) {
  auto it = g_modeless_owners.find(dialog);
  // Dialogs registered while no screen was current go with the first screen deleted.
  if (it == g_modeless_owners.end() || it->second == nullptr) return true;
  return it->second == screen;
}

// Dialogs call this from WM_DESTROY, as the colour organizer does. A handle that was never
// registered changes nothing.
void unregister_modeless_dialog(plat::Hwnd dialog) {
  g_modeless_owners.erase(dialog);
  g_modeless_dialogs.erase(std::remove(g_modeless_dialogs.begin(), g_modeless_dialogs.end(), dialog),
                           g_modeless_dialogs.end());
}

bool offer_to_modeless_dialogs(const plat::Msg& msg) {
  // A copy: a dialog that takes the message may close itself or another.
  std::vector<plat::Hwnd> dialogs = g_modeless_dialogs;
  // The window test is made just before each offer, because handling in an earlier dialog may have
  // destroyed a later one in the copy. The first dialog to take the message ends the search.
  for (plat::Hwnd d : dialogs)
    if (plat::is_window(d) && plat::is_dialog_message(d, msg)) return true;
  return false;
}

void set_dialog_background(plat::Hwnd window) {
  if (!window || !g_scheme.background_brush) return;
  // The background belongs to the window class, so the change reaches the other windows of the
  // same class too.
  plat::set_class_background(plat::window_class_name(window), g_scheme.background_brush);
}

// The returned brush paints the control's background, while the DC's background colour fills the
// cells behind its text. Each case sets matching colours, or the text would stand in boxes of
// another shade; scroll bars, which have no text, are the exception. Null means the message is not
// about colour.
plat::Hgdi dialog_color_handler(plat::Hwnd, unsigned message, plat::Hdc dc, plat::Hwnd control) {
  switch (message) {
    case plat::WM_CTLCOLOREDIT:
    case plat::WM_CTLCOLORLISTBOX:
      if (dc) plat::set_bk_color(dc, plat::rgb(255, 255, 255));
      return plat::stock_object(plat::WHITE_BRUSH);
    case plat::WM_CTLCOLORDLG:
      if (dc) plat::set_bk_color(dc, g_scheme.background);
      return g_scheme.background_brush;
    case plat::WM_CTLCOLORSCROLLBAR:
      if (dc) plat::set_bk_color(dc, g_scheme.background);
      return g_scheme.down_brush;
    case plat::WM_CTLCOLORSTATIC:
      // Read-only and disabled edit fields ask through the message for static text, so the class
      // name tells them from labels. They get the button colour instead of the white of an
      // editable field.
      if (control && plat::window_class_name(control) == plat::WC_EDIT) {
        if (dc) plat::set_bk_color(dc, g_scheme.up);
        return g_scheme.up_brush;
      }
      if (dc) plat::set_bk_color(dc, g_scheme.background);
      return g_scheme.background_brush;
    default:
      return nullptr;
  }
}

// For colour messages wp carries the DC and lp the control. The casts are made for every message,
// but the handler uses neither unless it recognises the message. A result of 0 tells the dialog
// procedure to carry on.
plat::LResult dialog_color_answer(plat::Hwnd dialog, unsigned message, plat::WParam wp, plat::LParam lp) {
  plat::Hgdi brush =
      dialog_color_handler(dialog, message, reinterpret_cast<plat::Hdc>(wp), reinterpret_cast<plat::Hwnd>(lp));
  return reinterpret_cast<plat::LResult>(brush);
}

// Paints from the outside in: black frame, face, edges, caption, focus mark. Pressed takes
// precedence over toggled when both hold. A request for another control than control_id is
// ignored.
void draw_owner_button(plat::Hwnd, int control_id, const plat::DrawItemStruct* item) {
  if (!item || static_cast<int>(item->ctl_id) != control_id) return;
  plat::Hdc dc = item->hdc;
  plat::Rect r = black_frame(dc, item->rc_item);
  bool pressed = item->item_state & plat::ODS_SELECTED;
  // The toggle state lives in the button window's user data, where set_button_state puts it, so
  // that value is not free for other uses on these buttons.
  bool toggled = item->hwnd_item && plat::window_user_data(item->hwnd_item) != 0;
  if (pressed) {
    plat::fill_rect(dc, r, g_scheme.down_brush);
    plat::Hgdi shadow = plat::create_solid_brush(plat::system_color(plat::COLOR_BTNSHADOW));
    plat::frame_rect(dc, r, shadow);
    plat::delete_object(shadow);
  } else if (toggled) {
    plat::fill_rect(dc, r, g_scheme.middle_brush);
    // The pens trade places compared with the raised button below, which makes a toggled button
    // look sunken. A rectangle's right and bottom lie just outside it, hence the - 1 for lines
    // drawn on its last pixels.
    edges(dc, r.left, r.top, r.right - 1, r.bottom - 1, g_scheme.bottom_pen, g_scheme.top_pen);
  } else {
    plat::fill_rect(dc, r, g_scheme.up_brush);
    edges(dc, r.left, r.top, r.right - 1, r.bottom - 1, g_scheme.top_pen, g_scheme.bottom_pen);
  }

  std::string caption = item->hwnd_item ? plat::window_text(item->hwnd_item) : std::string();
  // Longer captions are cut to 100 bytes before they are measured and drawn.
  if (caption.size() > 100) caption.resize(100);
  if (!caption.empty()) {
    plat::Rect box = r;
    // Moving the caption one pixel right and down makes it follow the pressed face.
    if (pressed) {
      box.left += 1;
      box.top += 1;
      box.right += 1;
      box.bottom += 1;
    }
    // Word-wrapped and centred: measure first, then centre the block vertically.
    plat::Rect measure = box;
    // DT_CALCRECT draws nothing; it returns the wrapped height and changes the rectangle passed,
    // which is why a copy is measured. A height of 26 in a box of 40 puts the text 7 below the
    // box's top.
    int height = plat::draw_text(dc, caption, measure, plat::DT_CENTER | plat::DT_WORDBREAK | plat::DT_CALCRECT);
    int top = box.top + (box.height() - height) / 2;
    plat::Rect text{box.left, top, box.right, top + height};
    int old_mode = plat::set_bk_mode(dc, plat::TRANSPARENT);
    plat::ColorRef old_colour;
    if (item->item_state & plat::ODS_DISABLED) {
      // A disabled caption is drawn twice: a highlight copy one pixel down and right, then the
      // shadow-coloured text over it, which looks engraved.
      plat::Rect emboss{text.left + 1, text.top + 1, text.right + 1, text.bottom + 1};
      old_colour = plat::set_text_color(dc, plat::system_color(plat::COLOR_BTNHIGHLIGHT));
      plat::draw_text(dc, caption, emboss, plat::DT_CENTER | plat::DT_WORDBREAK);
      plat::set_text_color(dc, plat::system_color(plat::COLOR_BTNSHADOW));
      plat::draw_text(dc, caption, text, plat::DT_CENTER | plat::DT_WORDBREAK);
    } else {
      old_colour = plat::set_text_color(dc, plat::system_color(plat::COLOR_BTNTEXT));
      plat::draw_text(dc, caption, text, plat::DT_CENTER | plat::DT_WORDBREAK);
    }
    // Restores the colour that the first set_text_color returned, so the DC goes back as it came.
    plat::set_text_color(dc, old_colour);
    plat::set_bk_mode(dc, old_mode);
  }
  focus_frame(item);
}

// Draws only the frame, two-pixel edges and the focus mark. It fills no face and writes no
// caption, so whatever was painted inside the button beforehand stays visible.
void draw_owner_button_thick(plat::Hwnd, int control_id, const plat::DrawItemStruct* item) {
  if (!item || static_cast<int>(item->ctl_id) != control_id) return;
  plat::Hdc dc = item->hdc;
  plat::Rect r = black_frame(dc, item->rc_item);
  bool pressed = item->item_state & plat::ODS_SELECTED;
  bool toggled = item->hwnd_item && plat::window_user_data(item->hwnd_item) != 0;
  plat::Hgdi first, second;
  if (pressed) {
    first = plat::create_pen(plat::PS_SOLID, 2, plat::rgb(0, 0, 0));
    second = plat::create_pen(plat::PS_SOLID, 2, plat::rgb(255, 255, 255));
  } else if (toggled) {
    first = plat::create_pen(plat::PS_SOLID, 2, g_scheme.bottom_edge);
    second = plat::create_pen(plat::PS_SOLID, 2, g_scheme.top_edge);
  } else {
    first = plat::create_pen(plat::PS_SOLID, 2, plat::rgb(255, 255, 255));
    second = plat::create_pen(plat::PS_SOLID, 2, plat::rgb(0, 0, 0));
  }
  // The extra pixel of inset leaves room for the wider pens, which spread to both sides of the
  // line.
  edges(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, first, second);
  // The pens can be deleted now because edges has already put the DC's former pen back.
  plat::delete_object(first);
  plat::delete_object(second);
  focus_frame(item);
}

// Fills a 5 by 5 bitmap with the colour and stretches it over the item's rectangle. A null item
// draws nothing.
void draw_colour_swatch(const plat::DrawItemStruct* item, plat::ColorRef colour, bool framed) {
  if (!item) return;
  plat::Hgdi bmp = plat::create_bitmap(5, 5);
  plat::Hdc mem = plat::create_compatible_dc(item->hdc);
  plat::Hgdi old = plat::select_object(mem, bmp);
  plat::Hgdi brush = plat::create_solid_brush(colour);
  plat::fill_rect(mem, plat::Rect{0, 0, 5, 5}, brush);
  plat::delete_object(brush);
  plat::stretch_blt(item->hdc, item->rc_item.left, item->rc_item.top, item->rc_item.width(), item->rc_item.height(),
                    mem, 0, 0, 5, 5, plat::SRCCOPY);
  // The bitmap must leave the memory DC before it is deleted, since GDI does not delete an object
  // that is still selected.
  plat::select_object(mem, old);
  plat::delete_dc(mem);
  plat::delete_object(bmp);
  if (framed) plat::frame_rect(item->hdc, item->rc_item, plat::stock_object(plat::BLACK_BRUSH));
}

void destroy_dialog_menu(plat::Hwnd dialog, plat::Hmenu& menu) {
  if (!menu) return;
  // A window destroys the menu attached to it when it goes, so the menu is detached first to keep
  // it from being destroyed twice. A different menu set on the dialog in the meantime stays.
  if (plat::is_window(dialog) && plat::window_menu(dialog) == menu) plat::set_menu(dialog, nullptr);
  plat::destroy_menu(menu);
  // Clears the caller's handle, so a repeated call returns at the top.
  menu = nullptr;
}

int toggle_button_state(plat::Hwnd dialog, int control_id) {
  int state = button_state(dialog, control_id) ? 0 : 1;
  set_button_state(dialog, control_id, state);
  return state;
}

// A control that does not exist reads as 0, not toggled.
int button_state(plat::Hwnd dialog, int control_id) {
  plat::Hwnd b = plat::dialog_item(dialog, control_id);
  return b ? static_cast<int>(plat::window_user_data(b)) : 0;
}

void set_button_state(plat::Hwnd dialog, int control_id, int state) {
  plat::Hwnd b = plat::dialog_item(dialog, control_id);
  if (!b) return;
  // Any non-zero state is stored as 1. The drawing code reads this value, so the repaint must
  // follow for the change to show.
  plat::set_window_user_data(b, state ? 1 : 0);
  repaint_button(dialog, control_id);
}

// Turns the given button on and the rest of its group off. For 1594 that sets 1594 and clears 1593
// and 1595. An id in no group changes nothing.
void select_button_in_group(plat::Hwnd dialog, int control_id) {
  for (const Group& g : kGroups) {
    if (std::find(g.ids, g.ids + g.count, control_id) == g.ids + g.count) continue;
    for (int i = 0; i < g.count; ++i) set_button_state(dialog, g.ids[i], g.ids[i] == control_id ? 1 : 0);
    return;
  }
}

// folder and file_name are both the starting point and the result. They change only when a file
// was chosen; on false the caller's values remain as they were.
bool choose_file_dialog(plat::Hwnd owner, bool save, std::string& folder, std::string& file_name,
                        const std::string& filter, const std::string& default_ext, const std::string& title) {
  if (g_file_dialog_open) return false;
  constexpr std::size_t kMaxPath = 516;
  // Remembered before the dialog takes the focus and given back afterwards, if that window still
  // exists.
  plat::Hwnd focus = plat::focus_window();

  plat::FileDialogRequest req;
  req.save = save;
  req.owner = owner;
  std::string start = plat::resolve_path(folder);
  std::error_code ec;
  // The error-code form reports failure without throwing; the path is then used as resolved.
  std::filesystem::path full = std::filesystem::absolute(start.empty() ? "." : start, ec);
  req.initial_dir = ec ? start : full.string();
  if (req.initial_dir.size() > kMaxPath) req.initial_dir.resize(kMaxPath);
  req.file_name = file_name.size() > kMaxPath ? file_name.substr(0, kMaxPath) : file_name;
  req.filter = filter;
  req.filter_index = 1;
  req.title = title;
  req.default_ext = default_ext;
  // OFN_NOCHANGEDIR keeps browsing from moving the process's current directory, on which relative
  // paths depend.
  req.flags = save ? (plat::OFN_OVERWRITEPROMPT | plat::OFN_HIDEREADONLY | plat::OFN_NOCHANGEDIR |
                      plat::OFN_PATHMUSTEXIST | plat::OFN_NOREADONLYRETURN)
                   : (plat::OFN_FILEMUSTEXIST | plat::OFN_PATHMUSTEXIST | plat::OFN_HIDEREADONLY |
                      plat::OFN_NOCHANGEDIR);

  g_file_dialog_open = true;
  std::optional<std::string> chosen = plat::run_file_dialog(req);
  g_file_dialog_open = false;
  if (focus && plat::is_window(focus)) plat::set_focus(focus);
  if (!chosen || chosen->empty()) return false;

  // Either kind of slash ends the folder, and the slash stays with it: "data/colors/a.qsc" splits
  // into "data/colors/" and "a.qsc". A bare name leaves the folder empty.
  std::size_t cut = chosen->find_last_of("/\\");
  if (cut == std::string::npos) {
    folder.clear();
    file_name = *chosen;
  } else {
    folder = chosen->substr(0, cut + 1);
    file_name = chosen->substr(cut + 1);
  }
  return true;
}

// Runs from the static initialiser below, before main, so it must not count on the settings or the
// colour scheme being ready.
void register_toolkit_dialog_templates() {
  register_quick_pick_template();
  register_status_log_template();
  register_hot_key_templates();
  plat::register_open_file_template();
}

namespace {
// Every program that uses the toolkit has its templates registered by number.
[[maybe_unused]] const bool kTemplatesRegistered = (register_toolkit_dialog_templates(), true);
}  // namespace

// Lets a dialog procedure hand over its button drawing in one call; false means the message is
// still the caller's to handle.
bool owner_button_answer(plat::Hwnd dialog, unsigned message, plat::LParam lp) {
  if (message != plat::WM_DRAWITEM) return false;
  const auto* item = reinterpret_cast<const plat::DrawItemStruct*>(lp);
  draw_owner_button(dialog, static_cast<int>(item->ctl_id), item);
  return true;
}
