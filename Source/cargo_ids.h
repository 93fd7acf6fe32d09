// The ids a unit carries. Nearly every unit carries none or a few, so up to four
// are held inside the record; a snapshot of thousands of units then needs no
// heap block for them. Converts to and from the std::vector the rest of the
// code passes around.
#pragma once
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <boost/container/small_vector.hpp>

class CargoIds : public boost::container::small_vector<int32_t, 4> {
  using Base = boost::container::small_vector<int32_t, 4>;

 public:
  using Base::Base;
  CargoIds() = default;
  CargoIds(std::initializer_list<int32_t> ids) : Base(ids) {}
  CargoIds(const std::vector<int32_t>& ids) : Base(ids.begin(), ids.end()) {}  // NOLINT: records take lists
  CargoIds& operator=(std::initializer_list<int32_t> ids) {
    assign(ids);
    return *this;
  }
  CargoIds& operator=(const std::vector<int32_t>& ids) {
    assign(ids.begin(), ids.end());
    return *this;
  }
  operator std::vector<int32_t>() const { return {begin(), end()}; }  // NOLINT: callers keep copies

  friend bool operator==(const CargoIds& a, const CargoIds& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const CargoIds& a, const std::vector<int32_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
};

// Drops every entry equal to id.
inline void erase_cargo_id(CargoIds& ids, int32_t id) { ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end()); }
