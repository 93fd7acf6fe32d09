// A list whose first few elements are held inside the object that owns it, for
// the records a snapshot holds by the thousand (a unit's cargo ids, an order's
// path): short lists then need no heap block. Converts to and from the
// std::vector the rest of the code passes around.
#pragma once
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include <boost/container/small_vector.hpp>

template <class T, std::size_t N>
class InlineList : public boost::container::small_vector<T, N> {
  using Base = boost::container::small_vector<T, N>;

 public:
  using Base::Base;
  InlineList() = default;
  InlineList(std::initializer_list<T> items) : Base(items) {}
  InlineList(const std::vector<T>& items) : Base(items.begin(), items.end()) {}  // NOLINT: records take lists
  InlineList& operator=(std::initializer_list<T> items) {
    this->assign(items);
    return *this;
  }
  InlineList& operator=(const std::vector<T>& items) {
    this->assign(items.begin(), items.end());
    return *this;
  }
  operator std::vector<T>() const { return {this->begin(), this->end()}; }  // NOLINT: callers keep copies

  friend bool operator==(const InlineList& a, const InlineList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const InlineList& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
};
