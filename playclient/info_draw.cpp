// The owner-drawn controls of the information window: the square and unit
// pictures, the Production and Construction rows, the action buttons with
// their enabled and disabled halves, the combined buttons and Save.
#include <algorithm>

#include "Source/game_unit.h"
#include "playclient/game_play_client.h"
#include "playclient/info_window.h"
#include "playclient/unit_queue.h"
#include "platform/gui/controls.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/map_draw.h"
#include "shell/unit_texts.h"

using namespace plat;

namespace {

ColorRef colour_of(SeatColor c) { return rgb(c.red, c.green, c.blue); }

// Decides which ids share the common button path of draw_item and are enabled by
// apply_available_orders. 2053 is left out because it paints differently; both of those methods
// test for it separately.
bool is_action_button(int id) {
  return id == 2021 || (id >= 2023 && id <= 2038) || (id >= 2041 && id <= 2046) || (id >= 2054 && id <= 2056) ||
         id == 2541 || id == 2542 || id == 2772 || id == 2774 || id == 2776;
}

// A frame of two pens, width w.
void frame(Hdc dc, const Rect& r, ColorRef light, ColorRef dark, int w) {
  // A thick pen paints on both sides of its line, so each edge is moved in by half the width to
  // stay inside the control. With w = 4 and a rectangle from 0 to 100, the lines run at 2 and 97.
  Hgdi a = create_pen(0, w, light), b = create_pen(0, w, dark);
  draw_3d_frame(r.left + w / 2, r.top + w / 2, r.right - 1 - w / 2, r.bottom - 1 - w / 2, a, b, dc);
  delete_object(a);
  delete_object(b);
}

// A negative half draws the whole bitmap, 0 its left half and a positive value its right half: an
// 80 pixel wide bitmap is read from 0 or from 40, 40 pixels wide. Two pixels on each side are left
// for the frame. Without an image nothing is drawn and the caller's fill stays visible.
void blit_square(Hdc dc, const Rect& r, Hgdi image, int half) {
  if (!image) return;
  const Size s = bitmap_size(image);
  Hdc mem = create_compatible_dc(dc);
  Hgdi old = select_object(mem, image);
  const int sw = half >= 0 ? s.cx / 2 : s.cx;
  stretch_blt(dc, r.left + 2, r.top + 2, r.width() - 4, r.height() - 4, mem, half > 0 ? sw : 0, 0, sw, s.cy, SRCCOPY);
  // The image belongs to the caller and must be out of this DC before it can be selected into
  // another or deleted.
  select_object(mem, old);
  delete_dc(mem);
}

}  // namespace

// Paints into the caller's bitmap rather than the screen. Black goes first, so a square off the
// map, or a client without terrain, leaves a plain black picture; the unit is skipped in that case
// too.
void InfoWindow::draw_unit_picture(Hgdi target, const GameUnit* unit, MapLoc square, int size) {
  if (!target) return;
  Hdc dc = create_compatible_dc();
  Hgdi old = select_object(dc, target);
  Hgdi black = create_solid_brush(0);
  fill_rect(dc, Rect{0, 0, size, size}, black);
  delete_object(black);
  MapViewInfo info;
  m_client.describe_map(info);
  if (info.terrain && m_client.on_map(square)) {
    TerrainSquare sq;
    sq.square = square;
    sq.reference = dc;
    sq.target = dc;
    sq.scale = true;
    sq.terrain = info.terrain;
    sq.strips = &m_client.m_category_strips[0];
    const int saved = info.square_size;
    // describe_map fills in the map's view, but the picture has a size of its own, so the local
    // info gets that size before terrain and unit are drawn with it.
    info.square_size = size;
    draw_terrain_square(sq, info);
    // A null unit gives the terrain alone.
    if (unit) {
      // The master image has to be requested before m_unit_master is read. If it is still null
      // afterwards, the terrain stays without a unit.
      m_client.ensure_unit_master();
      UnitIconKey key;
      key.type = unit->m_type;
      key.owner = unit->m_owner;
      key.marker_a = unit->m_capital ? 1 : 0;
      key.marker_b = unit->m_important ? 1 : 0;
      key.efficiency = unit->m_prod_eff;
      if (!unit->m_cargo.empty()) key.flags |= ICON_LOADED;
      if (unit->m_dug_in) key.flags |= ICON_DUG_IN;
      if (m_client.m_unit_master[0])
        draw_unit_image(key, 0, 0, dc, dc, m_client.m_unit_master[0], size, false,
                        colour_of(m_client.primary_colour(unit->m_owner)),
                        colour_of(m_client.secondary_colour(unit->m_owner)), info.display_view, m_client.m_icon_sets,
                        info);
    }
    info.square_size = saved;
  }
  select_object(dc, old);
  delete_dc(dc);
}

// There is no real unit behind this picture, so the key holds just type, owner and full efficiency
// and sets no markers or flags. It draws at the origin of dc and leaves the background to the
// caller.
void InfoWindow::draw_type_picture(Hdc dc, BasicId type, int32_t owner, int size) {
  MapViewInfo info;
  m_client.describe_map(info);
  m_client.ensure_unit_master();
  if (!m_client.m_unit_master[0]) return;
  UnitIconKey key;
  key.type = type;
  key.owner = owner;
  key.efficiency = 100;
  const int saved = info.square_size;
  info.square_size = size;
  draw_unit_image(key, 0, 0, dc, dc, m_client.m_unit_master[0], size, false, colour_of(m_client.primary_colour(owner)),
                  colour_of(m_client.secondary_colour(owner)), info.display_view, m_client.m_icon_sets, info);
  info.square_size = saved;
}

// draw_type_picture can draw only at the origin and in a square of the given size, so the picture
// is made in a scratch bitmap first and then stretched into r.
void InfoWindow::draw_type_square(Hdc dc, const Rect& r, BasicId type, int32_t owner, int size) {
  Hgdi picture = create_bitmap(size, size);
  Hdc mem = create_compatible_dc(dc);
  Hgdi old = select_object(mem, picture);
  Hgdi black = create_solid_brush(0);
  fill_rect(mem, Rect{0, 0, size, size}, black);
  delete_object(black);
  draw_type_picture(mem, type, owner, size);
  stretch_blt(dc, r.left, r.top, r.width(), r.height(), mem, 0, 0, size, size, SRCCOPY);
  // The order matters: GDI does not delete a bitmap while it is selected into a DC, so the picture
  // is released first and deleted last.
  select_object(mem, old);
  delete_dc(mem);
  delete_object(picture);
}

void InfoWindow::draw_row_button(Hwnd control, const DrawItemStruct* item, const char* text, bool highlighted) {
  Hdc dc = item->hdc;
  const Rect r = item->rc_item;
  Hgdi grey = create_solid_brush(rgb(188, 188, 188));
  fill_rect(dc, r, grey);
  delete_object(grey);
  // Without an info font the DC keeps its current font, and old_font stays null so that nothing is
  // restored below.
  Hgdi old_font = m_info_font ? select_object(dc, m_info_font) : nullptr;
  set_bk_mode(dc, TRANSPARENT);
  set_text_color(dc, 0);
  // The text starts four pixels in, the width of the widest frame drawn afterwards, so that no
  // frame covers its first letter.
  Rect t{r.left + 4, r.top, r.right, r.bottom};
  draw_text(dc, text ? text : "", t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (old_font) select_object(dc, old_font);
  if (highlighted)
    frame(dc, r, get_color_property(PROP_SEL_TOP_PEN_COLOR), get_color_property(PROP_SEL_BOTTOM_PEN_COLOR), 4);
  else
    frame(dc, r, get_color_property(PROP_INFO_TOP_PEN_COLOR), get_color_property(PROP_INFO_BOTTOM_PEN_COLOR), 2);
  // The focus frame is as wide as the highlight and would hide it, so a highlighted row does not
  // show its focus.
  if (!highlighted && (item->item_state & ODS_FOCUS)) frame(dc, r, rgb(255, 255, 255), 0, 4);
  (void)control;
}

// Picks the painting by control id; each branch paints the whole control and returns, and ids that
// match none reach the plain owner button at the end. The unit may be null, so branches that need
// it check for it.
void InfoWindow::draw_item(Hwnd twin, int id, const DrawItemStruct* item) {
  if (!item) return;
  Hdc dc = item->hdc;
  const Rect r = item->rc_item;
  GameUnit* unit = info_unit();
  const int size = m_client.square_size();
  auto fill = [&](ColorRef c) {
    Hgdi b = create_solid_brush(c);
    fill_rect(dc, r, b);
    delete_object(b);
  };
  // Black is laid down first, so a picture that does not exist yet shows as a black control
  // instead of old pixels.
  auto stretch = [&](Hgdi image) {
    fill(0);
    if (!image) return;
    const Size s = bitmap_size(image);
    Hdc mem = create_compatible_dc(dc);
    Hgdi old = select_object(mem, image);
    stretch_blt(dc, r.left, r.top, r.width(), r.height(), mem, 0, 0, s.cx, s.cy, SRCCOPY);
    select_object(mem, old);
    delete_dc(mem);
  };
  if (id == 1295) {
    m_editor.draw_queue_row(*item);
    return;
  }
  if (id == 1228) return stretch(m_terrain_picture);
  if (id == 1231) return stretch(m_unit_picture);
  if (id == 1256 || id == 1368) {
    // The Production header goes black without a unit, while the Construction header depends on
    // its picture alone.
    if (id == 1256 && !unit) return fill(0);
    return stretch(id == 1256 ? m_prod_header : m_const_header);
  }
  const bool prod_picture = id >= 1263 && id <= 1270, const_picture = id >= 1376 && id <= 1383;
  if (prod_picture || const_picture) {
    fill(0);
    if (!unit) return;
    const auto& types = prod_picture ? m_prod_types : m_const_types;
    // The control's place in its column plus the first visible entry gives the index into the type
    // list. With m_prod_first at 3, control 1265 shows entry 2 + 3 = 5. Controls past the end of
    // the list stay black.
    const int k = id - (prod_picture ? 1263 : 1376) + (prod_picture ? m_prod_first : m_const_first);
    if (k < 0 || k >= static_cast<int>(types.size())) return;
    draw_type_square(dc, r, types[static_cast<std::size_t>(k)], unit->m_owner, size);
    return;
  }
  if (id == 1257 || id == 1369 || (id >= 1271 && id <= 1278) || (id >= 1384 && id <= 1391)) {
    const bool prod = id == 1257 || (id >= 1271 && id <= 1278);
    std::string text;
    bool highlighted = false;
    if (id == 1257) {
      text = unit_text(316);
      const int p = producing_row();
      // A negative result is no list index, so the highlight goes to the title instead of a row.
      // Production does this for two values, Construction for -1 alone.
      highlighted = p == -1 || p == -3;
    } else if (id == 1369) {
      text = unit_text(317);
      highlighted = building_row() == -1;
    } else if (unit) {
      const auto& types = prod ? m_prod_types : m_const_types;
      // This must stay the same sum as for the pictures above, or names and pictures would drift
      // apart when the list scrolls.
      const int k = id - (prod ? 1271 : 1384) + (prod ? m_prod_first : m_const_first);
      if (k >= 0 && k < static_cast<int>(types.size())) {
        const UnitType* t = m_client.m_unit_db ? m_client.m_unit_db->find_type(types[static_cast<std::size_t>(k)]) : nullptr;
        text = t && t->short_name ? t->short_name : "";
        // The comparison uses the list index, not the control's place, so the highlight moves
        // along with its type when the list scrolls.
        highlighted = (prod ? producing_row() : building_row()) == k;
      }
    }
    // Reached without a unit or past the end of the list as well; the row is then drawn with an
    // empty label.
    draw_row_button(item->hwnd_item, item, text.c_str(), highlighted);
    return;
  }
  if (id >= 1296 && id <= 1301) {
    fill(rgb(192, 192, 192));
    auto it = m_images.find(id);
    // These images are not split into halves, hence -1.
    blit_square(dc, r, it == m_images.end() ? nullptr : it->second, -1);
    draw_owner_button_thick(twin, id, item);
    return;
  }
  if (id == 2053) {
    // Change: the type the unit becomes, or the button's own disabled picture.
    auto on = m_available_orders.find(id);
    // A command missing from the map counts as disabled.
    const bool enabled = on != m_available_orders.end() && on->second;
    fill(rgb(192, 192, 192));
    const UnitType* t = unit && m_client.m_unit_db ? m_client.m_unit_db->find_type(unit->m_type) : nullptr;
    if (enabled && t) {
      // Drawn in the playing side's colours, with the same two pixel margin that blit_square
      // leaves.
      draw_type_square(dc, Rect{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, t->morph_type, m_client.player(), size);
    } else {
      auto it = m_images.find(id);
      blit_square(dc, r, it == m_images.end() ? nullptr : it->second, 1);
    }
    if (enabled)
      frame(dc, r, get_color_property(PROP_ACT_ENA_TOP_PEN_COLOR), get_color_property(PROP_ACT_ENA_BOTTOM_PEN_COLOR), 4);
    else
      frame(dc, r, get_color_property(PROP_ACT_DIS_TOP_PEN_COLOR), get_color_property(PROP_ACT_DIS_BOTTOM_PEN_COLOR), 4);
    if (item->item_state & ODS_FOCUS) frame(dc, r, rgb(255, 255, 255), 0, 4);
    return;
  }
  const bool combined = id >= 2090 && id <= 2093;
  if (is_action_button(id) || combined) {
    // A combined button stands for one command at a time. Its enabled state, picture and fallback
    // name are all looked up under that command, not under the button's own id.
    int command = combined ? combined_command(id) : id;
    auto on = m_available_orders.find(command);
    const bool enabled = on != m_available_orders.end() && on->second;
    fill(rgb(192, 192, 192));
    auto it = m_images.find(command);
    if (it != m_images.end()) {
      blit_square(dc, r, it->second, enabled ? 0 : 1);
    } else {
      // No picture: the action's name.
      set_bk_mode(dc, TRANSPARENT);
      set_text_color(dc, enabled ? 0 : rgb(128, 128, 128));
      Rect t = r;
      draw_text(dc, control_tooltip_text(command), t, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
    }
    draw_owner_button_thick(twin, id, item);
    return;
  }
  // The clamp keeps the index within the six pictures: a kind of -1 uses picture 0 and a kind of 9
  // uses picture 5.
  if (id == 1957) return stretch(m_client.m_weather_pictures[std::clamp(m_client.cursor_weather_kind(), 0, 5)]);
  if (id == 1243) {
    // With nothing to save the control is a blank grey area without text or frame.
    if (!edits_pending()) return fill(rgb(192, 192, 192));
    // The blink flag is only read here; it switches the background between white and black under
    // the red text.
    fill(m_save_blink ? rgb(255, 255, 255) : 0);
    frame(dc, r, rgb(192, 192, 192), rgb(96, 96, 96), 2);
    set_bk_mode(dc, TRANSPARENT);
    set_text_color(dc, rgb(255, 0, 0));
    Rect t = r;
    draw_text(dc, "Save", t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (item->item_state & ODS_FOCUS) frame(dc, r, rgb(128, 128, 128), rgb(96, 96, 96), 4);
    return;
  }
  draw_owner_button(twin, id, item);
}

// Carries m_available_orders over to the controls, so it has to run after that map changes. It
// also refills m_combined, from which combined_command answers when the combined buttons are
// painted.
void InfoWindow::apply_available_orders() {
  for (const auto& [id, on] : m_available_orders) {
    if (!is_action_button(id) && id != 2053) continue;  // Change is drawn apart, enabled alike
    enable_info_control(id, on);
    // The picture half depends on the enabled state, so the button needs a repaint.
    invalidate_info_control(id);
  }
  for (int i = 0; i < 2; ++i) {
    Hwnd twin = i == 0 ? m_docked : m_floating;
    // A twin that has no window or no tooltips is passed over.
    if (!m_tips[i] || !twin) continue;
    GameUnit* unit = info_unit();
    const UnitType* t = unit && m_client.m_unit_db ? m_client.m_unit_db->find_type(unit->m_type) : nullptr;
    auto morph = m_available_orders.find(2053);
    const bool morph_on = morph != m_available_orders.end() && morph->second;
    tooltip_set_text(m_tips[i], dialog_item(twin, 2053), 2053,
                     morph_on && t && t->morph_language ? t->morph_language : "");
  }
  for (const CombinedButton& b : kCombinedButtons) {
    bool enabled = false;
    const int command = combined_button_command(b, m_available_orders, enabled);
    // Stored before the button is invalidated below, so that the repaint finds the new command.
    m_combined[b.button] = command;
    enable_info_control(b.button, enabled);
    for (int i = 0; i < 2; ++i) {
      Hwnd twin = i == 0 ? m_docked : m_floating;
      if (m_tips[i] && twin)
        tooltip_set_text(m_tips[i], dialog_item(twin, b.button), b.button,
                         enabled ? control_tooltip_text(command) : "");
    }
    invalidate_info_control(b.button);
  }
}

// Before apply_available_orders has stored a choice, a combined button answers with its second
// command. An id that is not in the table comes back unchanged.
int InfoWindow::combined_command(int button) const {
  auto it = m_combined.find(button);
  if (it != m_combined.end()) return it->second;
  for (const CombinedButton& b : kCombinedButtons)
    if (b.button == button) return b.second;
  return button;
}
