#include "dbeditors/install.h"

#include "dbeditors/list_pad.h"
#include "shell/main_menu.h"

void install_database_editors() {
  register_dbeditor_dialog_templates();
  set_screen_factory(198, make_unit_db_editor);
  set_screen_factory(199, make_terrain_db_editor);
  set_screen_factory(200, make_ai_registry_pad);
}
