#include "editor/scenario_dialogs.h"

#include <cstdio>

#include "editor/editor_document.h"
#include "settings/texts.h"

const char* treaty_kind_name(int kind) {
  if (kind < 0 || kind > 5) return "";
  const char* name = get_text(440 + kind);
  return name ? name : "";
}

bool make_treaty(MapEditorDocument& doc, int a, int b, int kind) {
  const int players = static_cast<int>(doc.m_players.size());
  if (a < 0 || b < 0 || a >= players || b >= players || a == b || kind < 0 || kind > 5) return false;
  for (const TreatyRecord& t : doc.m_alliances)
    if (t.m_treaty_kind == kind &&
        ((t.m_player_a == a && t.m_player_b == b) || (t.m_player_a == b && t.m_player_b == a)))
      return false;
  doc.m_alliances.push_back(TreatyRecord{a, b, kind});
  return true;
}

bool delete_treaty(MapEditorDocument& doc, int index) {
  if (index < 0 || index >= static_cast<int>(doc.m_alliances.size())) return false;
  doc.m_alliances.erase(doc.m_alliances.begin() + index);
  return true;
}

std::string treaty_line(const MapEditorDocument& doc, int index) {
  if (index < 0 || index >= static_cast<int>(doc.m_alliances.size())) return "";
  const TreatyRecord& t = doc.m_alliances[static_cast<std::size_t>(index)];
  char text[96];
  std::snprintf(text, sizeof text, "Ply # %d / Ply # %d -> [%s] ", t.m_player_a + 1, t.m_player_b + 1,
                treaty_kind_name(t.m_treaty_kind));
  return text;
}
