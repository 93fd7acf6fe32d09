// Tree-view items that carry a number (a unit id) as their data: finding one
// in a subtree and listing an item's children.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gui/types.h"

// The item itself, else one in its subtree, else (when asked) one of its
// following siblings or their subtrees; null when none carries the number.
plat::Htreeitem find_tree_item(plat::Hwnd tree, plat::Htreeitem item, int32_t data, bool siblings);
// The numbers of the item's children, in order.
std::vector<int32_t> tree_child_data(plat::Hwnd tree, plat::Htreeitem item);
