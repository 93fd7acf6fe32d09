// Stands in for the main menu screen until it is built: the main menu's menu bar
// (104) on an empty window; its Exit item ends the program.
#pragma once
#include "shell/client_base.h"

class MainMenuStandIn : public ClientBase {
 public:
  int activate() override;
  int on_paint(plat::Hdc dc, plat::WParam wp, plat::LParam lp) override;
};
