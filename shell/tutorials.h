// Tutorials: plain text files (.qtu) in the tutorials folder, listed by a
// chooser and shown page by page in a modeless viewer. The chooser also opens
// by itself shortly after the first main menu of a run, unless switched off.
#pragma once
#include <string>
#include <vector>

#include "platform/gui/types.h"
#include "shell/tutorial_file.h"

inline constexpr int IDD_TUTORIAL_CHOOSER = 276;
inline constexpr int IDD_TUTORIAL_VIEWER = 2840;
inline constexpr int IDC_TUTORIAL_LABEL = 2932;
inline constexpr int IDC_TUTORIAL_LIST = 2840;
inline constexpr int IDC_TUTORIAL_NO_SHOW = 2848;
inline constexpr int IDC_TUTORIAL_TEXT = 1222;
inline constexpr int IDC_TUTORIAL_BACK = 2929;
inline constexpr int IDC_TUTORIAL_MANUAL = 2930;

// Program-wide state, as the chooser and viewer share it.
extern std::vector<std::string> g_tutorial_paths;
extern std::vector<std::string> g_tutorial_titles;
extern std::string g_tutorial_title;
extern std::vector<std::string> g_tutorial_pages;  // followed by one empty entry
extern int g_tutorial_page;

void open_tutorials();
bool load_tutorial(int index);
void open_tutorial_viewer();
void show_tutorial_page();
void close_tutorial_windows();
plat::Hwnd tutorial_chooser();
plat::Hwnd tutorial_viewer();
plat::LResult tutorial_chooser_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
plat::LResult tutorial_viewer_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);

void register_tutorial_templates();
