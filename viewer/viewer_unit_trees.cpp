// The Unit List tab's trees of both information windows: the top units of the
// cursor square as roots, the units each carries below it in its cargo order.
// A new square or perspective builds them afresh; a change of the square's
// units updates the items in place, so what the user opened and picked stays.
#include <algorithm>
#include <cstdio>

#include "Source/game_unit.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "shell/program.h"
#include "shell/tree_items.h"
#include "shell/unit_texts.h"
#include "viewer/game_viewer_client.h"

using namespace plat;

namespace {

// Both information windows use the same control id, so the loops over the two windows can share
// their code.
constexpr int kTreeId = 1115;
constexpr unsigned kTimerTreeWhite = 1020;

// Holds a guard set for the life of the object and puts back what it was.
struct GuardSet {
  // The old value is saved before the guard is set, so guards nest: when select_unit_in_trees runs
  // inside update_unit_trees, the inner destructor puts back true and the outer guard still holds.
  explicit GuardSet(bool& guard) : m_guard(guard), m_was(guard) { guard = true; }
  ~GuardSet() { m_guard = m_was; }
  bool& m_guard;
  bool m_was;
};

}  // namespace

// At most four roots, ordered from orbit down to below ground; an empty square gives an empty
// list.
std::vector<const GameUnit*> GameViewerClient::tree_roots() const {
  const GameUnit* orbital = find_unit_at(m_cursor, LEVEL_ORBITAL);
  const GameUnit* overflight = find_unit_at(m_cursor, LEVEL_OVERFLIGHT);
  const GameUnit* ground = find_unit_at(m_cursor, LEVEL_GROUND);
  const GameUnit* sub_ground = find_unit_at(m_cursor, LEVEL_SUB_GROUND);
  // A unit at the re-entry level takes the orbital place, but only when no orbital unit is there.
  if (!orbital) orbital = find_unit_at(m_cursor, LEVEL_REENTRY);
  std::vector<const GameUnit*> roots;
  for (const GameUnit* u : {orbital, overflight, ground, sub_ground})
    if (u) roots.push_back(u);
  return roots;
}

// Draws the unit into a bitmap of one map square and appends it to the image list. Returns the new
// index, or -1 without a list.
int GameViewerClient::tree_picture(const GameUnit& unit) {
  if (!m_tree_images) return -1;
  MapViewInfo info;
  describe_map(info);
  const int size = info.square_size;
  Hgdi picture = create_bitmap(size, size);
  Hdc dc = create_compatible_dc();
  Hgdi old = select_object(dc, picture);
  Hgdi black = create_solid_brush(rgb(0, 0, 0));
  // Parts of the square that the unit's drawing leaves unpainted stay black.
  fill_rect(dc, Rect{0, 0, size, size}, black);
  delete_object(black);
  draw_unit_at(unit, 0, 0, dc, info);
  // The bitmap must be out of the device context before the list takes it and before it is
  // deleted.
  select_object(dc, old);
  delete_dc(dc);
  const int index = image_list_add(m_tree_images, picture);
  delete_object(picture);
  return index;
}

void GameViewerClient::clear_unit_trees() {
  {
    // Deleting items can move the selection; the guard makes on_tree_notify ignore the changes
    // this raises.
    GuardSet guard(m_tree_guard);
    for (Hwnd w : {m_info_floating, m_info_docked})
      if (w) tree_delete_all(dialog_item(w, kTreeId));
  }
  // The list is destroyed after the trees are emptied, so no item still refers to its pictures.
  // The count returns to 0 to match the next, empty list.
  if (m_tree_images) image_list_destroy(m_tree_images);
  m_tree_images = nullptr;
  m_tree_image_count = 0;
}

void GameViewerClient::rebuild_unit_trees() {
  clear_unit_trees();
  MapViewInfo info;
  describe_map(info);
  // The list is made at the current square size, the size tree_picture draws at, and is attached
  // before the first item goes in.
  m_tree_images = image_list_create(info.square_size, info.square_size);
  for (Hwnd w : {m_info_floating, m_info_docked})
    if (w) tree_set_image_list(dialog_item(w, kTreeId), m_tree_images);
  const std::vector<const GameUnit*> roots = tree_roots();
  for (const GameUnit* u : roots) add_unit_tree_root(*u);
  for (Hwnd w : {m_info_floating, m_info_docked})
    if (w) {
      enable_window(dialog_item(w, kTreeId), !roots.empty());
      invalidate(dialog_item(w, kTreeId));
    }
}

// Inserts the unit, then its cargo below it by recursion. A null parent means a root, a null after
// means last among its siblings.
Htreeitem GameViewerClient::insert_unit_tree_item(Hwnd tree, bool make_picture, const GameUnit& unit,
                                                  Htreeitem parent, Htreeitem after) {
  if (!tree) return nullptr;
  TreeInsert in;
  in.parent = parent ? parent : TVI_ROOT;
  in.after = after ? after : TVI_LAST;
  in.text_callback = true;
  // The index is taken before the picture is made, so pictures must be added in the order of the
  // count: a unit with two empty carried units takes 0, and they take 1 and 2.
  in.image = in.selected_image = m_tree_image_count++;
  // The id is stored instead of a pointer, so an item whose unit is gone leads to a failed lookup,
  // not to a dangling pointer.
  in.data = unit.m_unit_id;
  if (make_picture) tree_picture(unit);
  Htreeitem item = tree_insert(tree, in);
  for (int32_t id : unit.m_cargo)
    if (const GameUnit* carried = find_unit(id)) insert_unit_tree_item(tree, make_picture, *carried, item, nullptr);
  if (&unit == m_shown_unit) {
    GuardSet guard(m_tree_guard);
    tree_select(tree, item);
  }
  return item;
}

// Both twins get the item with the same picture index: the docked one makes
// the pictures, the floating one reuses them.
void GameViewerClient::insert_in_both_trees(const GameUnit& unit, Htreeitem docked_parent, Htreeitem floating_parent,
                                            Htreeitem docked_after, Htreeitem floating_after) {
  // With the count at 4 and a unit carrying two others, the docked tree takes 4 to 6 and made
  // becomes 7. The count goes back to 4 for the floating tree, which uses the same pictures, and
  // then returns to 7.
  const int first = m_tree_image_count;
  if (m_info_docked) insert_unit_tree_item(dialog_item(m_info_docked, kTreeId), true, unit, docked_parent, docked_after);
  if (m_info_floating) {
    const int made = m_tree_image_count;
    m_tree_image_count = first;
    // Without a docked window the floating tree has to make the pictures itself, and the count it
    // reaches stands.
    insert_unit_tree_item(dialog_item(m_info_floating, kTreeId), !m_info_docked, unit, floating_parent,
                          floating_after);
    if (m_info_docked) m_tree_image_count = made;
  }
}

void GameViewerClient::add_unit_tree_root(const GameUnit& unit) {
  insert_in_both_trees(unit, nullptr, nullptr, nullptr, nullptr);
  select_unit_in_trees(m_shown_unit);
}

void GameViewerClient::update_unit_trees() {
  GuardSet guard(m_tree_guard);
  const std::vector<const GameUnit*> roots = tree_roots();
  // Items of units that are gone, left the square or went aboard another leave first.
  for (Hwnd w : {m_info_floating, m_info_docked}) {
    if (!w) continue;
    Hwnd tree = dialog_item(w, kTreeId);
    for (Htreeitem r = tree_root(tree); r;) {
      // The sibling is fetched first, because r is no longer a valid handle once deleted.
      Htreeitem next = tree_next_sibling(tree, r);
      const GameUnit* u = find_unit(static_cast<int32_t>(tree_item_data(tree, r)));
      // The roots hold no null, so an item whose unit is not found fails this search too and is
      // deleted.
      if (std::find(roots.begin(), roots.end(), u) == roots.end()) tree_delete(tree, r);
      r = next;
    }
  }
  for (const GameUnit* u : roots) update_unit_tree_item(*u);
  for (Hwnd w : {m_info_floating, m_info_docked})
    if (w) {
      enable_window(dialog_item(w, kTreeId), !roots.empty());
      invalidate(dialog_item(w, kTreeId));
    }
}

void GameViewerClient::update_unit_tree_item(const GameUnit& unit) {
  // The trees show the cursor's square, so a unit elsewhere has nothing to update.
  if (!(unit.m_loc == m_cursor)) return;
  // Without an image list the trees were never filled or have been cleared; the full rebuild
  // covers this unit too.
  if (!m_tree_images) {
    rebuild_unit_trees();
    return;
  }
  Hwnd dt = m_info_docked ? dialog_item(m_info_docked, kTreeId) : nullptr;
  Hwnd ft = m_info_floating ? dialog_item(m_info_floating, kTreeId) : nullptr;
  Htreeitem d = find_tree_item(dt, tree_root(dt), unit.m_unit_id, true);
  Htreeitem f = find_tree_item(ft, tree_root(ft), unit.m_unit_id, true);
  if (!d) {
    // A carried unit is not made a root here; the cargo loop of its host puts it below the host.
    if (unit.m_host_id == NO_UNIT_ID) add_unit_tree_root(unit);
    return;
  }
  // Carried units no longer aboard leave both trees.
  for (int32_t id : tree_child_data(dt, d))
    if (std::find(unit.m_cargo.begin(), unit.m_cargo.end(), id) == unit.m_cargo.end()) {
      if (Htreeitem gone = find_tree_item(dt, tree_child(dt, d), id, true)) tree_delete(dt, gone);
      if (f)
        if (Htreeitem gone = find_tree_item(ft, tree_child(ft, f), id, true)) tree_delete(ft, gone);
    }
  // New cargo comes in at its place in the cargo order, after the one before it.
  Htreeitem d_after = TVI_FIRST, f_after = TVI_FIRST;
  // With cargo A, B, C and B missing from the tree, A's item is in d_after when B's turn comes, so
  // B goes in between A and C. Each tree needs its own handle for this.
  for (int32_t id : unit.m_cargo) {
    const GameUnit* carried = find_unit(id);
    if (!carried) continue;
    Htreeitem dc = find_tree_item(dt, tree_child(dt, d), id, true);
    Htreeitem fc = f ? find_tree_item(ft, tree_child(ft, f), id, true) : nullptr;
    if (!dc) {
      insert_in_both_trees(*carried, d, f, d_after, f_after);
      // insert_in_both_trees returns no handles, so the new items are looked up for the next
      // round.
      dc = find_tree_item(dt, tree_child(dt, d), id, true);
      fc = f ? find_tree_item(ft, tree_child(ft, f), id, true) : nullptr;
    } else {
      // A carried unit already in the tree may have changed cargo of its own, so the update goes
      // down level by level.
      update_unit_tree_item(*carried);
    }
    if (dc) d_after = dc;
    if (fc) f_after = fc;
  }
}

// A null unit clears the selection in both trees. The guard keeps this from coming back as a
// user's pick.
void GameViewerClient::select_unit_in_trees(const GameUnit* unit) {
  GuardSet guard(m_tree_guard);
  for (Hwnd w : {m_info_floating, m_info_docked})
    if (w) {
      Hwnd tree = dialog_item(w, kTreeId);
      tree_select(tree, unit ? find_tree_item(tree, tree_root(tree), unit->m_unit_id, true) : nullptr);
    }
}

void GameViewerClient::remove_unit_from_trees(int32_t unit_id) {
  GuardSet guard(m_tree_guard);
  for (Hwnd w : {m_info_floating, m_info_docked})
    if (w) {
      Hwnd tree = dialog_item(w, kTreeId);
      // Deleting an item also removes the items below it, so the unit's cargo leaves the tree with
      // it.
      if (Htreeitem item = find_tree_item(tree, tree_root(tree), unit_id, true)) tree_delete(tree, item);
      invalidate(tree, nullptr, true);
    }
}

LResult GameViewerClient::on_tree_notify(Hwnd twin, LParam lp) {
  const auto* header = reinterpret_cast<const NotifyHeader*>(lp);
  switch (header->code) {
    case TVN_GETDISPINFO: {
      auto* di = reinterpret_cast<NotifyDispInfo*>(lp);
      const GameUnit* u = find_unit(static_cast<int32_t>(di->item_data));
      const std::string text = u ? describe_tree_unit(*u, *this) : std::string();
      // Items are inserted with callback text, so the control asks for it here. Text too long for
      // the buffer is cut, and a unit not found gives an empty line.
      std::snprintf(di->text, sizeof di->text, "%s", text.c_str());
      return 0;
    }
    case TVN_SELCHANGED: {
      const auto* nm = reinterpret_cast<const NotifyTreeView*>(lp);
      GameUnit* u = nm->new_item ? find_unit(static_cast<int32_t>(nm->item_data)) : nullptr;
      // Changes made by the code itself arrive with the guard set and stop here; a user's pick
      // goes on.
      if (!u || m_tree_guard) return 0;
      // show_unit_info may select the unit in the trees, and the guard keeps that from starting
      // another round.
      GuardSet guard(m_tree_guard);
      show_unit_info(u, 70);
      if (g_main_window) set_timer(g_main_window, kTimerTreeWhite, 10);
      return 0;
    }
    case TVN_ITEMEXPANDED: {
      // Expanding the other window's item can raise this same notification there; the guard stops
      // it from being mirrored back.
      if (m_expand_guard) return 1;
      const auto* nm = reinterpret_cast<const NotifyTreeView*>(lp);
      GuardSet guard(m_expand_guard);
      const Hwnd other_twin = twin == m_info_docked ? m_info_floating : m_info_docked;
      if (other_twin) {
        Hwnd other = dialog_item(other_twin, kTreeId);
        // The twins have different item handles, so the matching item is found by unit id and
        // given the same expand or collapse action.
        if (Htreeitem item = find_tree_item(other, tree_root(other), static_cast<int32_t>(nm->item_data), true))
          tree_expand(other, item, nm->action);
      }
      if (g_main_window) set_timer(g_main_window, kTimerTreeWhite, 10);
      return 1;
    }
    default: return 0;
  }
}
