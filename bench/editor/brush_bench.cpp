// One step of a brush stroke with the largest brush (11 x 11) on a 200 x 200
// map: the painted squares, their undo record and the variant refresh of the
// squares around them; once on the document alone and once on the editor
// screen, which also redraws the touched part of the map. A step should stay
// well under 16 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "editor/map_editor.h"
#include "platform/gui/window.h"
#include "settings/terrain_db_file.h"
#include "settings/util.h"
#include "shell/program.h"

namespace {

std::unique_ptr<TerrDB> terrain() {
  auto db = std::make_unique<TerrDB>();
  const std::string folder = std::string(QUORVALE_SOURCE_DIR) + "/Data/DB/Terr/Veldmark";
  load_terr_db((folder + "/TerrDB.ini").c_str(), *db);
  replace_string(db->directory, folder.c_str());
  return db;
}

int category(const MapEditorDocument& doc, char id) {
  for (std::size_t i = 0; i < doc.m_terrain_categories.size(); ++i)
    if (doc.m_terrain_categories[i]->id == static_cast<uint16_t>(id)) return static_cast<int>(i);
  return 0;
}

// Strokes across the map, alternating forest and hills so that every step paints.
void stroke(MapEditorDocument& doc, benchmark::State& state) {
  const int forest = category(doc, 'f'), hills = category(doc, 'h');
  doc.m_brush_size = kMaxBrushSize;
  int step = 0;
  for (auto _ : state) {
    doc.m_selected_terrain = (step / 190) % 2 ? hills : forest;
    doc.apply_tool(MapLoc(5 + step % 190, 5 + (step / 190 * 11) % 190), false);
    ++step;
  }
  state.SetLabel("11 x 11 brush on 200 x 200 squares");
}

void BM_BrushStepDocument(benchmark::State& state) {
  MapEditorDocument doc;
  doc.make_blank(terrain(), nullptr, 200, 200, true, false, 'C');
  stroke(doc, state);
}
BENCHMARK(BM_BrushStepDocument)->Unit(benchmark::kMillisecond);

void BM_BrushStepOnScreen(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  plat::init_window_system();
  register_main_window_class();
  note_ui_thread();
  auto* editor = new MapEditor;
  g_current_screen = editor;
  g_main_window = plat::create_window("QRVL", "Quorvale", plat::WS_OVERLAPPEDWINDOW, 0, 0, 1024, 768, nullptr);
  editor->activate();
  plat::show_window(g_main_window, plat::SW_SHOW);
  editor->document().make_blank(terrain(), nullptr, 200, 200, true, false, 'C');
  editor->show_document();
  stroke(editor->document(), state);
  g_current_screen = nullptr;
  delete editor;
  plat::destroy_window(g_main_window);
  g_main_window = nullptr;
}
BENCHMARK(BM_BrushStepOnScreen)->Unit(benchmark::kMillisecond);

}  // namespace
