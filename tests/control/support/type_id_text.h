// Type ids as their letters, for readable comparisons of id lists.
#pragma once
#include <string>
#include <vector>

#include "settings/basic_id.h"

namespace controltest {

inline std::string ids(const std::vector<BasicId>& list) {
  std::string out;
  for (const BasicId& id : list) {
    out += static_cast<char>(id.FirstChar());
    out += static_cast<char>(id.SecondChar());
    out += ' ';
  }
  return out;
}

}  // namespace controltest
