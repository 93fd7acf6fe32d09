// The Unit List tab's tree of the cursor square: a root per level of the
// square, under each unit the units it carries. Both twins hold the same
// items. Items carry unit ids, looked up again when used, so a unit that left
// the model is never read. Dragging a carried unit onto another unit asks the
// engine to move it there.
#include <algorithm>
#include <cstdio>

#include "Source/commands.h"
#include "Source/game_unit.h"
#include "playclient/game_play_client.h"
#include "playclient/info_window.h"
#include "playclient/unit_queue.h"
#include "platform/gui/controls.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "shell/program.h"
#include "shell/tree_items.h"
#include "shell/unit_texts.h"

using namespace plat;

namespace {

// The fields of a unit's picture: units that look alike share one image.
std::string image_key(const GameUnit& u, int32_t turn) {
  const int32_t kind = current_order_kind(u);
  // The key ends with a sighting's age in turns, capped at 10: last seen in turn 3, it ends in 5
  // on turn 8 and in 10 from turn 13 on. Other units end in -1.
  return std::to_string(BasicId::ToInt(u.m_type)) + ":" + std::to_string(u.m_owner) + ":" +
         std::to_string(u.m_capital) + std::to_string(u.m_important) + ":" + std::to_string(u.m_prod_eff) + ":" +
         std::to_string(!u.m_cargo.empty()) + std::to_string(kind == 4) + std::to_string(kind == 5) +
         std::to_string(u.m_dug_in) + std::to_string(u.m_combat_eff) + ":" +
         std::to_string(u.m_gunit_type == GUNIT_SIGHTING ? std::min(10, turn - u.m_seen_turn) : -1);
}

}  // namespace

// Returns the unit's index in the image list both trees share, drawing a picture only for a key
// not met since the last rebuild. The result is -1 for a new key when there is no list.
int InfoWindow::tree_image_for(const GameUnit& unit) {
  const std::string key = image_key(unit, m_client.m_turn);
  for (const auto& [k, index] : m_tree_image_keys)
    if (k == key) return index;
  if (!m_tree_images) return -1;
  const int size = m_client.square_size();
  Hgdi picture = create_bitmap(size, size);
  draw_unit_picture(picture, &unit, unit.m_loc, size);
  // The index is counted here, not taken from image_list_add, so each picture added must raise
  // m_tree_image_count by one, and list, keys and count must be reset together.
  image_list_add(m_tree_images, picture);
  delete_object(picture);
  m_tree_image_keys.push_back({key, m_tree_image_count});
  return m_tree_image_count++;
}

// Inserts the unit and, by recursion, everything it carries. With make_images false it only looks
// pictures up and gets -1 for an unknown one, so the docked tree has to be filled before the
// floating one.
Htreeitem InfoWindow::insert_unit_tree_item(Hwnd tree, bool make_images, GameUnit* unit, Htreeitem parent) {
  if (!unit || !tree) return nullptr;
  const int image = make_images ? tree_image_for(*unit) : [&] {
    const std::string key = image_key(*unit, m_client.m_turn);
    for (const auto& [k, index] : m_tree_image_keys)
      if (k == key) return index;
    return -1;
  }();
  TreeInsert in;
  in.parent = parent ? parent : TVI_ROOT;
  // No text is stored: the tree asks for it through TVN_GETDISPINFO, which describes the unit as
  // it is at that moment.
  in.text_callback = true;
  in.image = image;
  in.selected_image = image;
  in.data = unit->m_unit_id;
  Htreeitem item = tree_insert(tree, in);
  for (int32_t id : unit->m_cargo) {
    auto it = m_client.m_units.find(id);
    if (it != m_client.m_units.end()) insert_unit_tree_item(tree, make_images, it->second.get(), item);
  }
  // The shown unit gets its selection back as its item appears. The guard keeps TVN_SELCHANGED
  // from acting on it, and its former value is restored because a caller may already hold it.
  if (unit->m_unit_id == m_unit_id) {
    const bool guard = m_selection_guard;
    m_selection_guard = true;
    tree_select(tree, item);
    m_selection_guard = guard;
  }
  if (parent) {
    m_expand_guard = true;
    tree_expand(tree, parent, TVE_EXPAND);
    m_expand_guard = false;
  }
  return item;
}

void InfoWindow::add_unit_tree_root(GameUnit* unit) {
  insert_unit_tree_item(dialog_item(m_docked, 1115), true, unit, nullptr);
  insert_unit_tree_item(dialog_item(m_floating, 1115), false, unit, nullptr);
  if (info_unit()) {
    const bool guard = m_selection_guard;
    m_selection_guard = true;
    select_unit_in_trees(info_unit());
    m_selection_guard = guard;
  }
}

// Throws away items, pictures and keys and builds both trees anew for the cursor square. The items
// go before the image list they refer to, and the keys go with the list because their indices
// belong to it.
void InfoWindow::rebuild_unit_trees() {
  m_selection_guard = true;
  for (Hwnd t : {m_docked, m_floating})
    if (Hwnd tree = dialog_item(t, 1115)) tree_delete_all(tree);
  m_selection_guard = false;
  if (m_tree_images) image_list_destroy(m_tree_images);
  m_tree_image_keys.clear();
  m_tree_image_count = 0;
  const int size = m_client.square_size();
  m_tree_images = image_list_create(size, size);
  for (Hwnd t : {m_docked, m_floating})
    if (Hwnd tree = dialog_item(t, 1115)) tree_set_image_list(tree, m_tree_images);
  const MapLoc c = m_client.cursor_square();
  // Orbit and re-entry share one place in the tree: a unit in re-entry is shown only when none is
  // in orbit.
  GameUnit* orbital = m_client.find_unit_at(c, LEVEL_ORBITAL);
  if (!orbital) orbital = m_client.find_unit_at(c, LEVEL_REENTRY);
  bool any = false;
  for (GameUnit* u : {orbital, m_client.find_unit_at(c, LEVEL_OVERFLIGHT), m_client.find_unit_at(c, LEVEL_GROUND),
                      m_client.find_unit_at(c, LEVEL_SUB_GROUND)})
    if (u) {
      add_unit_tree_root(u);
      any = true;
    }
  enable_info_control(1115, any);
  if (g_main_window) set_timer(g_main_window, TIMER_TREE_WHITE, 10);
}

// Brings one item and its subtree in line with the model without a full rebuild: cargo added,
// cargo removed, picture, order, then the same for each carried unit.
void InfoWindow::update_unit_tree_item(GameUnit* unit) {
  if (!unit || unit->m_loc != m_client.cursor_square()) return;
  Hwnd dt = dialog_item(m_docked, 1115), ft = dialog_item(m_floating, 1115);
  Htreeitem d = find_tree_item(dt, tree_root(dt), unit->m_unit_id, true);
  Htreeitem f = find_tree_item(ft, tree_root(ft), unit->m_unit_id, true);
  // The docked tree decides whether the unit is already listed. A carried unit without an item is
  // left alone, because updating its carrier inserts it.
  if (!d) {
    if (unit->m_host_id == NO_UNIT_ID) add_unit_tree_root(unit);
    return;
  }
  const std::vector<int32_t> kids = tree_child_data(dt, d);
  for (int32_t id : unit->m_cargo)
    if (std::find(kids.begin(), kids.end(), id) == kids.end())
      if (GameUnit* c = m_client.find_unit(id)) {
        insert_unit_tree_item(dt, true, c, d);
        if (f) insert_unit_tree_item(ft, false, c, f);
      }
  // The search starts at this carrier's first child, not at the root, so a unit already listed
  // under a carrier elsewhere keeps that item.
  for (int32_t id : kids)
    if (std::find(unit->m_cargo.begin(), unit->m_cargo.end(), id) == unit->m_cargo.end()) {
      if (Htreeitem gone = find_tree_item(dt, tree_child(dt, d), id, true)) tree_delete(dt, gone);
      if (f)
        if (Htreeitem gone = find_tree_item(ft, tree_child(ft, f), id, true)) tree_delete(ft, gone);
    }
  // A unit whose state changed shows its new picture in both trees.
  const int image = tree_image_for(*unit);
  tree_set_item_image(dt, d, image, image);
  if (f) tree_set_item_image(ft, f, image, image);
  // Children follow the carrier's cargo order: rebuild their order when it differs.
  for (auto [tree, item] : {std::pair{dt, d}, std::pair{ft, f}}) {
    if (!item) continue;
    // wanted is the cargo order limited to units that have an item. Cargo 7, 9, 4 with items 9, 7
    // gives wanted 7, 9, so the children are rebuilt; the absent 4 alone would not cause it.
    std::vector<int32_t> now = tree_child_data(tree, item), wanted;
    for (int32_t id : unit->m_cargo)
      if (std::find(now.begin(), now.end(), id) != now.end()) wanted.push_back(id);
    if (now != wanted) {
      for (Htreeitem c = tree_child(tree, item); c; c = tree_child(tree, item)) tree_delete(tree, c);
      for (int32_t id : wanted)
        if (GameUnit* c = m_client.find_unit(id)) insert_unit_tree_item(tree, tree == dt, c, item);
    }
  }
  for (int32_t id : unit->m_cargo)
    if (GameUnit* c = m_client.find_unit(id)) update_unit_tree_item(c);
}

void InfoWindow::update_unit_trees() {
  const MapLoc c = m_client.cursor_square();
  GameUnit* orbital = m_client.find_unit_at(c, LEVEL_ORBITAL);
  if (!orbital) orbital = m_client.find_unit_at(c, LEVEL_REENTRY);
  for (GameUnit* u : {orbital, m_client.find_unit_at(c, LEVEL_OVERFLIGHT), m_client.find_unit_at(c, LEVEL_GROUND),
                      m_client.find_unit_at(c, LEVEL_SUB_GROUND)})
    if (u) update_unit_tree_item(u);
  // Units that left the square leave the trees.
  for (Hwnd t : {m_docked, m_floating}) {
    Hwnd tree = dialog_item(t, 1115);
    for (Htreeitem r = tree_root(tree); r;) {
      // The next root is read first, because r may be deleted below.
      Htreeitem next = tree_next_sibling(tree, r);
      GameUnit* u = m_client.find_unit(static_cast<int32_t>(tree_item_data(tree, r)));
      // A root also goes when its unit has been taken aboard another, since it is then listed
      // under its carrier.
      if (!u || u->m_loc != c || u->m_host_id != NO_UNIT_ID) tree_delete(tree, r);
      r = next;
    }
  }
}

// A null unit clears the selection. The guard is left to the caller: without it, TVN_SELCHANGED
// handles the selection like the player's own and shows the unit.
void InfoWindow::select_unit_in_trees(const GameUnit* unit) {
  for (Hwnd t : {m_docked, m_floating})
    if (Hwnd tree = dialog_item(t, 1115))
      tree_select(tree, unit ? find_tree_item(tree, tree_root(tree), unit->m_unit_id, true) : nullptr);
}

void InfoWindow::remove_unit_from_trees(int32_t unit_id) {
  for (Hwnd t : {m_docked, m_floating})
    if (Hwnd tree = dialog_item(t, 1115)) {
      if (Htreeitem item = find_tree_item(tree, tree_root(tree), unit_id, true)) tree_delete(tree, item);
      invalidate(tree, nullptr, true);
    }
}

LResult InfoWindow::on_tree_notify(Hwnd twin, LParam lp) {
  auto* hdr = reinterpret_cast<NotifyHeader*>(lp);
  Hwnd tree = dialog_item(twin, 1115);
  switch (hdr->code) {
    case TVN_GETDISPINFO: {
      auto* di = reinterpret_cast<NotifyDispInfo*>(lp);
      const GameUnit* u = m_client.find_unit(static_cast<int32_t>(di->item_data));
      const std::string text = u ? describe_tree_unit(*u, m_client) : std::string();
      std::snprintf(di->text, sizeof di->text, "%s", text.c_str());
      return 0;
    }
    case TVN_SELCHANGED: {
      auto* nm = reinterpret_cast<NotifyTreeView*>(lp);
      GameUnit* u = nm->new_item ? m_client.find_unit(static_cast<int32_t>(nm->item_data)) : nullptr;
      if (!u || m_selection_guard) return 0;
      // Changing the current unit can select items again, so the guard blocks a nested
      // notification. It was false on entry here, so it can simply be cleared afterwards.
      m_selection_guard = true;
      if (own_unit(u)) {
        m_client.set_current_unit(u);
      } else {
        m_client.m_shown_unit = u;
        show_unit_info(u, 70);
      }
      if (g_main_window) set_timer(g_main_window, TIMER_TREE_WHITE, 10);
      m_selection_guard = false;
      return 0;
    }
    case TVN_ITEMEXPANDED: {
      if (m_expand_guard) return 1;
      auto* nm = reinterpret_cast<NotifyTreeView*>(lp);
      m_expand_guard = true;
      Hwnd other = dialog_item(other_twin(twin), 1115);
      // Item handles belong to one tree, so the twin's item is found by unit id. The guard stops
      // the twin's own notification from bouncing back.
      if (Htreeitem item = find_tree_item(other, tree_root(other), static_cast<int32_t>(nm->item_data), true))
        tree_expand(other, item, nm->action);
      m_expand_guard = false;
      if (g_main_window) set_timer(g_main_window, TIMER_TREE_WHITE, 10);
      return 1;
    }
    case TVN_BEGINDRAG: {
      auto* nm = reinterpret_cast<NotifyTreeView*>(lp);
      GameUnit* u = m_client.find_unit(static_cast<int32_t>(nm->item_data));
      // Selecting without setting the guard lets TVN_SELCHANGED make this the shown unit, which
      // info_unit() is then asked for.
      if (u) select_unit_in_trees(u);
      GameUnit* shown = info_unit();
      if (!shown || shown->m_host_id == NO_UNIT_ID || !nm->new_item) return 0;
      m_drag_images = tree_create_drag_image(tree, nm->new_item);
      const int half = m_client.square_size() / 2;
      image_list_begin_drag(m_drag_images, 0, Point{half, half});
      image_list_drag_enter(tree, nm->drag_point);
      m_drag_rect = client_rect(tree);
      set_capture(tree);
      m_dragging = true;
      m_drop_target = nullptr;
      return 1;
    }
    default: return 0;
  }
}

void InfoWindow::end_drag(Hwnd tree) {
  image_list_drag_leave();
  image_list_end_drag();
  release_capture();
  if (m_drag_images) image_list_destroy(m_drag_images);
  m_drag_images = nullptr;
  m_dragging = false;
  tree_set_drop_highlight(tree, nullptr);
}

// First asks the engine to put the unit inside the target. If that is refused and both ride in the
// same carrier, it asks for a new cargo order instead: for units 7 and 9 aboard 3, a transfer of 7
// from 3 to 9, then a reorder within 3. A send_command result of 0 counts as accepted.
void InfoWindow::drop_on(Hwnd tree, Htreeitem target) {
  GameUnit* p = m_client.find_unit(static_cast<int32_t>(tree_item_data(tree, target)));
  GameUnit* u = info_unit();
  if (!p || !u || p == u) return;
  const int32_t player = m_client.player();
  TransferCommand load(CMD_TRANSFER, player, u->m_unit_id, u->m_host_id, p->m_unit_id);
  if (m_client.send_command(load, false) == 0) return;
  // Both units are looked up again, since the pointers may not have outlived the command.
  u = info_unit();
  p = m_client.find_unit(static_cast<int32_t>(tree_item_data(tree, target)));
  if (u && p && u->m_host_id == p->m_host_id && u->m_host_id != NO_UNIT_ID) {
    TransferCommand reorder(CMD_REORDER_CARGO, player, u->m_host_id, u->m_unit_id, p->m_unit_id);
    if (m_client.send_command(reorder, false) == 0) return;
  }
  m_client.show_status("Cannot Stack Like That", false);
}

bool InfoWindow::cargo_tree_mouse(Hwnd tree, unsigned msg, WParam wp, LParam lp) {
  // The halves are read as signed: during capture the pointer can lie left of or above the tree,
  // and 0xFFFB must become -5, not 65531, for the bounds test below.
  const Point at{static_cast<int16_t>(low_word(static_cast<std::uintptr_t>(lp))),
                 static_cast<int16_t>(high_word(static_cast<std::uintptr_t>(lp)))};
  if (msg == WM_MOUSEWHEEL) {
    m_client.on_mouse_wheel(g_main_window, msg, wp, lp);
    return true;
  }
  if (!m_dragging) {
    if (msg == WM_RBUTTONDOWN) {
      // The hit item is selected first so that the popup is built for the unit clicked; a click on
      // empty space keeps the one shown before.
      if (Htreeitem hit = tree_hit_test(tree, at)) tree_select(tree, hit);
      // The square's popup in its form for a tree item: the unit's own actions and its cargo's.
      if (const GameUnit* unit = info_unit())
        m_client.build_map_popup_menu(5, tree, g_main_window, at.x, at.y, unit->m_loc);
      return true;
    }
    return false;
  }
  switch (msg) {
    case WM_RBUTTONUP:
      end_drag(tree);
      select_unit_in_trees(info_unit());
      return true;
    case WM_MOUSEMOVE: {
      const bool inside = at.x >= m_drag_rect.left && at.x <= m_drag_rect.right && at.y >= m_drag_rect.top &&
                          at.y <= m_drag_rect.bottom;
      if (!inside) {
        end_drag(tree);
        m_drop_target = nullptr;
        select_unit_in_trees(info_unit());
        return true;
      }
      Htreeitem hit = tree_hit_test(tree, at);
      if (hit != m_drop_target) {
        m_drop_target = hit;
        tree_set_drop_highlight(tree, hit);
      }
      image_list_drag_move(at);
      return true;
    }
    case WM_LBUTTONUP: {
      // The target is copied and the drag fully ended before the command goes out, so capture and
      // drag image are already gone if handling it changes the trees.
      Htreeitem target = m_drop_target;
      end_drag(tree);
      m_drop_target = nullptr;
      if (target) drop_on(tree, target);
      select_unit_in_trees(info_unit());
      return true;
    }
    default: return false;
  }
}
