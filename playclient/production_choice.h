// The production question: dialog 139 asks what a producer (or a group of
// idle producers of one type) shall produce; the answer becomes orders or a
// production command.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gui/types.h"
#include "settings/basic_id.h"

// Producers of one type asked together.
struct ProductionRequest {
  BasicId producer_type;
  std::vector<int32_t> producer_ids;  // in the order added
  int32_t count = 1;                  // set when the dialog is confirmed; INT_MAX unlimited
  int current_index = 0;              // the producer asked; -1 asks the whole group
};

enum ProductionDialogId : int {
  IDD_PRODUCTION = 139,
  IDC_PROD_NAME = 1253,
  IDC_PROD_EFF = 1254,
  IDC_PROD_FRAME = 1255,
  IDC_PROD_NONE_PICTURE = 1256,
  IDC_PROD_NONE = 1257,
  IDC_PROD_TURNS_FRAME = 1258,
  IDC_PROD_COUNT_FRAME = 1259,
  IDC_PROD_SCROLL = 1260,
  IDC_PROD_TURNS_HEAD = 1261,
  IDC_PROD_COUNT_HEAD = 1262,
  IDC_PROD_PICTURE0 = 1263,  // rows 0..7
  IDC_PROD_ROW0 = 1271,
  IDC_PROD_TURNS0 = 1279,
  IDC_PROD_IN_PROD0 = 1287,
  IDC_PROD_NUMBER = 1336,
  IDC_PROD_NUMBER_LABEL = 1337,
  IDC_PROD_UNLIMITED = 1338,
  IDC_PROD_GROUP_TEXT = 1339,
  IDC_PROD_ALERT_VALUE = 1340,
  IDC_PROD_SET_GROUP = 1,   // "Set Production" of the group dialog
  IDC_PROD_SET_SINGLE = 3,  // "Set Production" of the single dialog
  IDC_PROD_SET_INDIVIDUALLY = 2300,
  IDC_PROD_ALERT = 2459,
  IDC_PROD_PAUSE = 2848,
};

inline constexpr int kProductionRows = 8;
// Dialog results besides a type id.
inline constexpr int kProductionNone = -1;
inline constexpr int kProductionIndividually = -2;

void register_production_dialog_template();
// The production dialog while it is open, else null.
plat::Hwnd production_dialog_window();
// The first row shown for a selection among n types (-1: none).
int production_first_row(int selected, int n);
