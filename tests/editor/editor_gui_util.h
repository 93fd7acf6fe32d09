// What the editor's screen tests share: steps run from a timer while a modal
// dialog's own loop runs, and the dialog that is open.
#pragma once
#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

#include <string>

#include "editor/map_editor.h"
#include "editor/new_map.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "shell/map_draw.h"
#include "shell/progress_window.h"

namespace editortest {

// Answers Yes to every box and keeps "caption: text" of each.
class YesEditor : public MapEditor {
 public:
  int message_box(const char* text, const char* caption, unsigned) override {
    boxes.push_back(std::string(caption) + ": " + text);
    return plat::IDYES;
  }
  std::vector<std::string> boxes;
};

// Steps run one by one from a timer while a modal dialog's loop runs.
plat::Hwnd open_dialog(int id);

class Driver {
 public:
  Driver() {
    plat::WindowClass wc;
    wc.name = "NewMapDriver";
    wc.proc = [](plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) -> plat::LResult {
      if (msg == plat::WM_TIMER && s_driver) s_driver->tick();
      return plat::default_window_proc(w, msg, wp, lp);
    };
    plat::register_window_class(wc);
    m_window = plat::create_window("NewMapDriver", "", plat::WS_OVERLAPPED, 0, 0, 10, 10, nullptr);
    s_driver = this;
    plat::set_timer(m_window, 1, 2);
  }
  ~Driver() {
    s_driver = nullptr;
    plat::destroy_window(m_window);
  }
  void then(std::function<bool()> step) { m_steps.push_back(std::move(step)); }
  // Runs action once the dialog is open; the step counts as taken first, so
  // that an action opening a further modal dialog lets the next steps run.
  void on_dialog(int id, std::function<void(plat::Hwnd)> action) {
    m_steps.push_back([this, id, action] {
      plat::Hwnd d = open_dialog(id);
      if (!d) return false;
      ++m_next;
      m_running = false;
      action(d);
      return false;
    });
  }
  bool done() const { return m_next >= m_steps.size(); }
  // Read by a builder's progress hook on its worker thread.
  std::atomic<int> ticks_while_busy{0};
  std::atomic<bool> progress_seen{false};

 private:
  void tick() {
    if (map_worker_busy()) {
      ++ticks_while_busy;
      if (progress_dialog()) progress_seen = true;
    }
    if (m_running || done()) return;
    m_running = true;
    if (m_steps[m_next]()) ++m_next;
    m_running = false;
  }
  static inline Driver* s_driver = nullptr;
  plat::Hwnd m_window = nullptr;
  std::vector<std::function<bool()>> m_steps;
  std::size_t m_next = 0;
  bool m_running = false;
};

// The pixels of one square (rows top to bottom) as the editor's square pass
// draws the whole map, from the map's origin, into a bitmap of the map area.
inline std::vector<plat::ColorRef> drawn_square(MapEditor& editor, MapLoc square) {
  MapViewInfo info;
  editor.describe_map(info);
  info.scroll_x = info.scroll_y = 0;
  int aw = 0, ah = 0;
  map_area_size(info, aw, ah);
  plat::Hdc dc = plat::create_compatible_dc();
  plat::Hgdi bitmap = plat::create_bitmap(std::max(aw, 1), std::max(ah, 1));
  plat::Hgdi old = plat::select_object(dc, bitmap);
  plat::Rect dirty{-1, -1, -1, -1};
  editor.draw_squares(MapLoc(0, 0), MapLoc(info.width - 1, info.height - 1), dc, dc, info, dirty);
  int x = 0, y = 0, columns = 0, rows = 0, w = 0, h = 0;
  plat::Rect unused{-1, -1, -1, -1};
  map_area_metrics(square, square, x, y, columns, rows, w, h, info, unused);
  std::vector<plat::ColorRef> pixels;
  for (int j = 0; j < info.square_size; ++j)
    for (int i = 0; i < info.square_size; ++i) pixels.push_back(plat::get_pixel(dc, x + i, y + j));
  plat::select_object(dc, old);
  plat::delete_dc(dc);
  plat::delete_object(bitmap);
  return pixels;
}

// The pixels of a size x size cell of a bitmap whose left edge is at x.
inline std::vector<plat::ColorRef> bitmap_cell(plat::Hgdi bitmap, int x, int size) {
  plat::Hdc dc = plat::create_compatible_dc();
  plat::Hgdi old = plat::select_object(dc, bitmap);
  std::vector<plat::ColorRef> pixels;
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i) pixels.push_back(plat::get_pixel(dc, x + i, j));
  plat::select_object(dc, old);
  plat::delete_dc(dc);
  return pixels;
}

plat::Hwnd open_dialog(int id);
inline plat::Hwnd open_dialog(int id) {
  plat::Hwnd w = plat::active_window();
  const plat::DialogTemplate* t = w ? plat::dialog_template_of(w) : nullptr;
  return t && t->id == id ? w : nullptr;
}

}  // namespace editortest
