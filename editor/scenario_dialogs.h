// The scenario's treaties as the Alliances dialog makes and deletes them.
#pragma once
#include <string>

class MapEditorDocument;

// Appends the treaty unless a player is missing, both are the same, or a
// treaty of that kind holds between them already (in either order).
bool make_treaty(MapEditorDocument& doc, int first, int second, int kind);
bool delete_treaty(MapEditorDocument& doc, int index);
// The list line of treaty index: "Ply # %d / Ply # %d -> [%s] ".
std::string treaty_line(const MapEditorDocument& doc, int index);
// The six kind names in kind order.
const char* treaty_kind_name(int kind);
