/*
 * Scales a dialog's controls from a snapshot of its client size and control rectangles taken at
 * construction. Each resize computes from that snapshot and not from the current positions, so
 * rounding does not build up over many resizes.
 */
#include "shell/layout_manager.h"

#include "platform/gui/messages.h"
#include "platform/gui/window.h"

LayoutManager::LayoutManager(plat::Hwnd dialog, const int* control_ids) {
  plat::Rect client = plat::client_rect(dialog);
  m_width = client.width();
  m_height = client.height();
  for (const int* id = control_ids; id && *id >= 0; ++id) {
    plat::Hwnd c = plat::dialog_item(dialog, *id);
    if (!c) continue;
    plat::Rect r = plat::window_rect(c);
    // Window rectangles are in screen coordinates, while a child control is moved in its parent's
    // client coordinates.
    plat::Point p = plat::screen_to_client(dialog, plat::Point{r.left, r.top});
    m_boxes[*id] = Box{p.x, p.y, r.width(), r.height()};
  }
}

void LayoutManager::keep_height(const int* control_ids) {
  for (const int* id = control_ids; id && *id >= 0; ++id) m_keep_height.insert(*id);
}

void LayoutManager::place_control(plat::Hwnd dialog, const Placement& rect, int reference_width,
                                  int reference_height) {
  if (reference_width <= 0 || reference_height <= 0) return;
  // Stored in the snapshot's scale like the other boxes: x 50 for a reference width of 200 becomes
  // 100 when m_width is 400.
  m_boxes[rect.id] = Box{rect.x * m_width / reference_width, rect.y * m_height / reference_height,
                         rect.width * m_width / reference_width, rect.height * m_height / reference_height};
  plat::Rect client = plat::client_rect(dialog);
  resize(dialog, client.width(), client.height());
}

void LayoutManager::resize(plat::Hwnd dialog, int width, int height) {
  // A dialog made with no size has nothing to scale from.
  if (m_width <= 0 || m_height <= 0) return;
  for (const auto& [id, box] : m_boxes) {
    plat::Hwnd c = plat::dialog_item(dialog, id);
    if (!c) continue;
    // Multiplying first keeps the integer division useful: 600 * 50 / 400 gives 75, while 50 / 400
    // alone would be 0.
    int x = width * box.x / m_width;
    int y = height * box.y / m_height;
    int w = width * box.width / m_width;
    int h = m_keep_height.count(id) ? box.height : height * box.height / m_height;
    if (plat::window_class_name(c) == plat::WC_SCROLLBAR) {
      // A scroll bar keeps its recorded thickness and scales along its length.
      if (plat::window_style(c) & plat::SBS_VERT)
        w = box.width;
      else
        h = box.height;
    }
    plat::move_window(c, x, y, w, h, true);
  }
  plat::invalidate(dialog);
}
