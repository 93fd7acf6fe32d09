#include "editor/map_editor.h"

void MapEditor::open_unit_group_list() {}
