/*
 * Locates the map editor, turns its map squares into client points, and queues journey steps that
 * create a new map from its start panel.
 */
#include "tests/journeys/editor_steps.h"

#include <string>

#include "editor/map_editor.h"
#include "editor/new_map.h"
#include "editor/start_panel.h"
#include "editor/tool_panel.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "shell/map_draw.h"
#include "shell/program.h"
#include "tests/journeys/play_steps.h"

namespace journeys {

using namespace plat;

MapEditor* editor_screen() { return dynamic_cast<MapEditor*>(g_current_screen); }

// Needs the editor as current screen, since the pointer is used without a null test.
Point editor_square(MapLoc s) {
  MapViewInfo info;
  editor_screen()->describe_map(info);
  int x = 0, y = 0;
  square_to_client(s, x, y, info);
  const Rect client = client_rect(g_main_window);
  const Point p{x + info.square_size / 2, y + info.square_size / 2};
  // The tool panel's width comes off the right: with a client 800 wide and a panel of 200, x = 599
  // passes and 600 gives {-1, -1}.
  if (p.x < 0 || p.y < 0 || p.x >= client.width() - tool_panel_width() || p.y >= client.height()) return {-1, -1};
  return p;
}

void new_map_on_defaults(Journey& j, int width, int height) {
  j.step("editor_start_panel",
         [] { return editor_screen() && editor_screen()->start_panel() && is_visible(editor_screen()->start_panel()); },
         [] { simulate_click(dialog_item(editor_screen()->start_panel(), IDC_SP_NEW_DEFAULT)); });
  // Width and height are captured by value because the step runs after this function has returned.
  j.step("new_map_dialog", [] { return active_dialog_of_template(IDD_NEW_MAP) != nullptr; }, [width, height] {
    Hwnd d = active_dialog_of_template(IDD_NEW_MAP);
    type_over(dialog_item(d, IDC_NM_WIDTH), std::to_string(width));
    type_over(dialog_item(d, IDC_NM_HEIGHT), std::to_string(height));
    simulate_click(dialog_item(d, IDOK));
  });
}

}  // namespace journeys
