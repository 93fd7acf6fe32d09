/*
 * Puts menu 104 on the main window and paints its client area black; activate returns 1 when the
 * menu cannot be built, otherwise 0.
 */
#include "shell/main_menu_standin.h"

#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/window.h"
#include "shell/menus.h"
#include "shell/program.h"

int MainMenuStandIn::activate() {
  m_menu = create_menu_by_id(104);
  if (!m_menu) return 1;
  if (g_main_window) plat::set_menu(g_main_window, m_menu);
  return 0;
}

int MainMenuStandIn::on_paint(plat::Hdc dc, plat::WParam, plat::LParam) {
  if (dc && g_main_window) plat::fill_rect(dc, plat::client_rect(g_main_window), plat::stock_object(plat::BLACK_BRUSH));
  return 0;
}
