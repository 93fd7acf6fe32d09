// One supply treaty link as the player sees it: the partner and the share.
#pragma once
#include <cstdint>

struct SupplyLinkShare {
  int32_t m_player = -1;
  int32_t m_share = 0;
  bool operator==(const SupplyLinkShare&) const = default;
};
