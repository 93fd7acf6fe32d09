// Proportional resizing of a dialog's controls: each recorded control keeps its
// share of the client area's width and height.
#pragma once
#include <map>
#include <set>

#include "platform/gui/types.h"

class LayoutManager {
 public:
  // Records the dialog's client size and the rectangles of the listed controls
  // (the list ends with a negative id).
  LayoutManager(plat::Hwnd dialog, const int* control_ids);
  virtual ~LayoutManager() = default;

  // These controls keep their recorded height (the list ends with a negative id).
  void keep_height(const int* control_ids);
  // A rectangle given for another reference size; id is the control's id.
  struct Placement {
    int id;
    int x, y, width, height;
  };
  void place_control(plat::Hwnd dialog, const Placement& rect, int reference_width, int reference_height);
  void resize(plat::Hwnd dialog, int width, int height);

  struct Box {
    int x, y, width, height;
  };
  int reference_width() const { return m_width; }
  int reference_height() const { return m_height; }
  const std::map<int, Box>& boxes() const { return m_boxes; }

 private:
  int m_width = 0;
  int m_height = 0;
  std::map<int, Box> m_boxes;
  std::set<int> m_keep_height;
};
