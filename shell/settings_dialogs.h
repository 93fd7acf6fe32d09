// The Preferences menu's settings dialogs: display, auto save, hosting, remote
// play and play by e-mail. Each shows the current settings and, on "Save and
// Close", stores them and writes them to the settings file at once; "Cancel"
// changes nothing. Edit texts are read into the caller's text buffer (at least
// 10000 characters).
#pragma once
#include "platform/gui/types.h"

enum SettingsDialogId : int {
  IDD_DISPLAY_SETTINGS = 263,
  IDD_REMOTE_SETTINGS = 264,
  IDD_HOSTING_SETTINGS = 265,
  IDD_AUTOSAVE_SETTINGS = 2309,
  IDD_PBM_SETTINGS = 2837,
};

// Controls of the display settings dialog.
enum DisplaySettingsId : int {
  IDC_DS_ZOOM_1 = 1939,  // 1939 to 1944: the six zoom sizes
  IDC_DS_BACKGROUND = 2459,
  IDC_DS_NEUTRAL_PRIMARY = 2468,
  IDC_DS_NEUTRAL_SECONDARY = 2469,
};
// Controls of the other four.
enum SettingsControlId : int {
  IDC_AS_NONE = 1031,
  IDC_AS_BY_TURN = 1032,
  IDC_AS_BY_NUMBER = 1033,
  IDC_AS_HIGHEST = 2687,
  IDC_HS_TITLE = 1457,
  IDC_HS_DESCRIPTION = 1939,
  IDC_HS_CHAT_NAME = 1456,
  IDC_HS_ACCEPT = 1452,
  IDC_HS_PORT = 1459,
  IDC_HS_PASSWORD = 1455,
  IDC_RS_ADDRESS = 1446,
  IDC_RS_NAME = 1448,
  IDC_RS_PASSWORD = 1449,
  IDC_RS_PORT = 1452,
  IDC_RS_GAME_PASSWORD = 1454,
  IDC_PS_MAPI = 2848,
};

// Each returns IDOK when the settings were saved, 0 when cancelled.
int display_settings_dialog(char* text_buffer);
int autosave_settings_dialog(char* text_buffer);
int hosting_settings_dialog(char* text_buffer);
int remote_settings_dialog(char* text_buffer);
int pbm_settings_dialog(char* text_buffer);

// The zoom size of level 0 to 5 as a map view takes it: a stored size that is
// not above 0 gives the built-in one.
int zoom_size_setting(int level);

void register_settings_dialog_templates();
// The settings dialog that is open, or null.
plat::Hwnd settings_dialog_window();
