// The colour quick-pick dialog 190 (quick_pick_color is declared in dialog_toolkit.h).
#pragma once
#include <vector>

#include "platform/gui/messages.h"
#include "platform/gui/types.h"

constexpr int IDD_QUICK_PICK = 190;

enum QuickPickId : int {
  IDC_QP_RED = 1201,
  IDC_QP_GREEN = 1202,
  IDC_QP_BLUE = 1203,
  IDC_QP_SWATCH = 1214,
  IDC_QP_RED_SPIN = 1215,
  IDC_QP_GREEN_SPIN = 1216,
  IDC_QP_BLUE_SPIN = 1217,
  IDC_QP_RED_LABEL = 1218,
  IDC_QP_GREEN_LABEL = 1219,
  IDC_QP_BLUE_LABEL = 1220,
  IDC_QP_PALETTE = 1591,
  IDC_QP_PALETTE_LABEL = 1592,
};

struct QuickPickState {
  int rgb[3] = {0, 0, 0};
  std::vector<plat::ColorRef> palette;
  bool setting = false;  // the dialog itself is writing the fields
};

plat::LResult quick_pick_dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
void register_quick_pick_template();
// The open quick-pick dialog, or null.
plat::Hwnd quick_pick_window();
