/*
 * Fills the player combo and the relations list of one or more windows at once from the same
 * model. The combo row's item data is what chosen_player returns; relation_lines turns that number
 * into texts, and fill_relations_list copies them into each window. Null windows and windows
 * without the control are skipped.
 */
#include "shell/others_tab.h"

#include <algorithm>
#include <cstdio>

#include "Source/game_play_interface.h"
#include "platform/gui/controls.h"
#include "platform/gui/window.h"
#include "shell/unit_texts.h"

using namespace plat;

int32_t player_score(const GamePlayInterface& model, int32_t player) {
  const auto it = model.m_scores.find(player);
  return it == model.m_scores.end() ? 0 : it->second;
}

void fill_player_combo(std::initializer_list<Hwnd> twins, const GamePlayInterface& model, int32_t me) {
  for (Hwnd t : twins)
    if (Hwnd box = t ? dialog_item(t, 1339) : nullptr) {
      combo_reset(box);
      const int n = combo_add_string(box, unit_text(309));
      // The same -1 that chosen_player gives for no selection, so relation_lines treats both alike
      // and returns no lines.
      combo_set_item_data(box, n, -1);
      for (const PlayerEntry& p : model.m_players) {
        if (p.m_seat_index == me || p.m_seat_type == 5) continue;
        char line[200];
        // Seat index 2 is shown as "[3]" but stored as 2. Text beyond 199 characters is cut.
        std::snprintf(line, sizeof line, "[%d]- %s", p.m_seat_index + 1, p.m_name.get() ? p.m_name.get() : "");
        const int i = combo_add_string(box, line);
        combo_set_item_data(box, i, p.m_seat_index);
      }
      combo_set_cur_sel(box, 0);
    }
}

int32_t chosen_player(Hwnd twin) {
  Hwnd box = twin ? dialog_item(twin, 1339) : nullptr;
  const int row = box ? combo_cur_sel(box) : -1;
  return row < 0 ? -1 : static_cast<int32_t>(combo_item_data(box, row));
}

std::vector<RelationLine> relation_lines(const GamePlayInterface& model, int32_t chosen) {
  std::vector<RelationLine> lines;
  if (chosen < 0) return lines;
  for (std::size_t i = 0; i < model.m_treaties.size(); ++i) {
    const TreatyRecord& r = model.m_treaties[i];
    if (r.m_player_a != chosen && r.m_player_b != chosen) continue;
    // The kind is clamped to the six names 440 to 445, so a kind of 9 shows the text of 5; the
    // tests below use the raw kind.
    std::string text = unit_text(440 + std::clamp(r.m_treaty_kind, 0, 5));
    if (r.m_treaty_kind == 3)
      for (const AllySupplyLink* link : model.m_drain.m_links)
        if (link && link->m_player_b == chosen) {
          const int32_t share = link->m_share_a;
          text += " ( " + std::string(share >= 0 ? "+" : "-") + " " + std::to_string(share < 0 ? -share : share) + ")";
          break;
        }
    if (r.m_treaty_kind == 5) text += " (" + std::to_string(player_score(model, chosen)) + ")";
    // Keeps the index in m_treaties, as the line's own position differs once other players'
    // treaties are skipped.
    lines.push_back({text, i});
  }
  return lines;
}

void fill_relations_list(std::initializer_list<Hwnd> twins, const std::vector<RelationLine>& lines) {
  for (Hwnd t : twins)
    if (Hwnd list = t ? dialog_item(t, 1632) : nullptr) {
      list_box_reset(list);
      for (const RelationLine& line : lines) {
        const int n = list_box_add_string(list, line.text);
        list_box_set_item_data(list, n, static_cast<LParam>(line.treaty));
      }
    }
}
