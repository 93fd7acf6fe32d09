/*
 * Walks a tree view depth first, comparing each item's data as a 32-bit number.
 */
#include "shell/tree_items.h"

#include "platform/gui/controls.h"

using namespace plat;

Htreeitem find_tree_item(Hwnd tree, Htreeitem item, int32_t data, bool siblings) {
  for (; item; item = siblings ? tree_next_sibling(tree, item) : nullptr) {
    if (static_cast<int32_t>(tree_item_data(tree, item)) == data) return item;
    // Below the starting item siblings are searched too, since a subtree includes all children;
    // the flag limits just the top level.
    if (Htreeitem hit = find_tree_item(tree, tree_child(tree, item), data, true)) return hit;
    if (!siblings) break;
  }
  return nullptr;
}

std::vector<int32_t> tree_child_data(Hwnd tree, Htreeitem item) {
  std::vector<int32_t> ids;
  for (Htreeitem c = tree_child(tree, item); c; c = tree_next_sibling(tree, c))
    ids.push_back(static_cast<int32_t>(tree_item_data(tree, c)));
  return ids;
}
