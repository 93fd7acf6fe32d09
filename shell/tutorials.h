// Tutorials: plain text files (.qtu) in the tutorials folder, listed by a
// chooser and shown page by page in a modeless viewer. The chooser also opens
// by itself shortly after the first main menu of a run, unless switched off.
//
// A tutorial file: the title on the first line, then the lines of each page; a
// line "TUT_LINE" ends a page and starts the next, "TUT_END" ends the last.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/types.h"

inline constexpr int IDD_TUTORIAL_CHOOSER = 276;
inline constexpr int IDD_TUTORIAL_VIEWER = 2840;
inline constexpr int IDC_TUTORIAL_LABEL = 2932;
inline constexpr int IDC_TUTORIAL_LIST = 2840;
inline constexpr int IDC_TUTORIAL_NO_SHOW = 2848;
inline constexpr int IDC_TUTORIAL_TEXT = 1222;
inline constexpr int IDC_TUTORIAL_BACK = 2929;
inline constexpr int IDC_TUTORIAL_MANUAL = 2930;

// What is read of tutorials: files beyond these sizes are cut or refused.
inline constexpr std::size_t kMaxTutorialFiles = 100;
inline constexpr std::size_t kMaxTutorialBytes = 1u << 20;
inline constexpr std::size_t kMaxTutorialLineChars = 4000;
inline constexpr std::size_t kMaxTutorialPages = 500;

struct TutorialText {
  std::string title;
  std::vector<std::string> pages;  // page texts, lines joined with "\r\n"
};
// Splits a tutorial's bytes; false when there is not even a title line. A last
// line without a line feed counts; a page not closed by TUT_LINE or TUT_END is not used.
bool parse_tutorial(std::string_view bytes, TutorialText& out);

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
