// Tabs 2 and 3 of the tool panel: the terrain box and the units box, their
// corners (typed, picked on the map or the whole map), their outlines on the
// map and the area actions, each optionally followed by the same action on
// the other area.
#pragma once
#include <string>

// The digits of a typed corner with at most one leading minus sign, as the
// field is rewritten.
std::string cleaned_number_text(const std::string& text);
