/*
 * Runs the tutorial chooser and viewer as two modeless dialogs over shared globals. open_tutorials
 * scans the folder and fills the path and title lists before it creates the chooser, whose
 * WM_INITDIALOG reads them. View loads the chosen file into the page list, closes the chooser and
 * opens the viewer, which shows the page at g_tutorial_page. Each dialog's WM_DESTROY drops its
 * handle, its layout and the texts it showed, so data must be filled before a window is created
 * and not expected after it closes.
 */
#include "shell/tutorials.h"

#include <cstdio>
#include <iterator>
#include <memory>

#include "platform/core/files.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/dialog_toolkit.h"
#include "shell/layout_manager.h"
#include "shell/program.h"

using namespace plat;

// Paths and titles run parallel: entry i of both is the same file once open_tutorials has
// finished. The titles go when the chooser is destroyed, while the paths stay until the next scan.
std::vector<std::string> g_tutorial_paths;
std::vector<std::string> g_tutorial_titles;
std::string g_tutorial_title;
std::vector<std::string> g_tutorial_pages;
int g_tutorial_page = 0;

namespace {

constexpr unsigned kOwnerButton = BS_OWNERDRAW | WS_TABSTOP;
constexpr unsigned kResizable = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE;

constexpr DialogControl kChooserControls[] = {
    {"Static", IDC_TUTORIAL_LABEL, 7, 7, 206, 10, SS_LEFT, "Select A Tutorial"},
    {"ListBox", IDC_TUTORIAL_LIST, 7, 19, 206, 98, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {"Button", IDC_TUTORIAL_NO_SHOW, 7, 122, 206, 10, BS_AUTOCHECKBOX | WS_TABSTOP,
     "Do not show this dialog at startup."},
    {"Button", IDOK, 52, 139, 55, 14, kOwnerButton, "View"},
    {"Button", IDCANCEL, 113, 139, 55, 14, kOwnerButton, "Close"},
};
constexpr DialogTemplate kChooser{IDD_TUTORIAL_CHOOSER, 220, 160, "MS Sans Serif", 8, kResizable, "GameTutorials",
                                  kChooserControls};

constexpr DialogControl kViewerControls[] = {
    {"Edit", IDC_TUTORIAL_TEXT, 7, 7, 286, 166, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER, ""},
    {"Button", IDC_TUTORIAL_BACK, 7, 179, 55, 14, kOwnerButton, "Back"},
    {"Button", IDC_TUTORIAL_MANUAL, 68, 179, 65, 14, kOwnerButton, "Read Manual"},
    {"Button", IDOK, 238, 179, 55, 14, kOwnerButton, "Next"},
};
constexpr DialogTemplate kViewer{IDD_TUTORIAL_VIEWER, 300, 200, "MS Sans Serif", 8, kResizable, "",
                                 kViewerControls};

// The control lists handed to the layout managers end with -1, so a new control goes before it.
constexpr int kChooserLayout[] = {IDC_TUTORIAL_LABEL, IDC_TUTORIAL_LIST, IDC_TUTORIAL_NO_SHOW, IDOK, IDCANCEL, -1};
// The list box is left out here on purpose of the layout: these are the controls whose height is
// kept when the dialog is resized.
constexpr int kChooserFixedHeight[] = {IDC_TUTORIAL_LABEL, IDC_TUTORIAL_NO_SHOW, IDOK, IDCANCEL, -1};
constexpr int kViewerLayout[] = {IDC_TUTORIAL_TEXT, IDOK, IDC_TUTORIAL_BACK, IDC_TUTORIAL_MANUAL, -1};
constexpr int kViewerFixedHeight[] = {IDOK, IDC_TUTORIAL_BACK, IDC_TUTORIAL_MANUAL, -1};
constexpr int kChooserButtons[] = {IDOK, IDCANCEL};
constexpr int kViewerButtons[] = {IDOK, IDC_TUTORIAL_BACK, IDC_TUTORIAL_MANUAL};

Hwnd g_chooser = nullptr;
Hwnd g_viewer = nullptr;
std::unique_ptr<LayoutManager> g_chooser_layout;
std::unique_ptr<LayoutManager> g_viewer_layout;

// The file's bytes up to the limit; false when it cannot be opened or is larger.
bool read_tutorial_file(const std::string& path, std::string& bytes, std::size_t limit) {
  std::FILE* f = open_file(path, "rb");
  if (!f) return false;
  // One byte more than the limit is asked for, so a file that is too large shows itself by n =
  // limit + 1 without its size being queried first.
  bytes.assign(limit + 1, '\0');
  const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  bytes.resize(n);
  return n <= limit;
}

// The box says "do not show" while the property says "show", hence the inversion. It reads the
// live check box, so it has to run before the dialog is destroyed.
void store_show_setting(Hwnd chooser) {
  set_bool_property(PROP_TUTORIAL_SHOW, dialog_button_checked(chooser, IDC_TUTORIAL_NO_SHOW) != BST_CHECKED);
  save_bool_property(PROP_TUTORIAL_SHOW);
}

void paint_buttons(Hwnd d, const int* ids, std::size_t count, LParam lp) {
  for (std::size_t i = 0; i < count; ++i) draw_owner_button(d, ids[i], reinterpret_cast<const DrawItemStruct*>(lp));
}

}  // namespace

void register_tutorial_templates() {
  register_dialog_template(&kChooser);
  register_dialog_template(&kViewer);
}

// The handle is tested as well as the pointer, so callers get null rather than a window that no
// longer exists.
Hwnd tutorial_chooser() { return g_chooser && is_window(g_chooser) ? g_chooser : nullptr; }
Hwnd tutorial_viewer() { return g_viewer && is_window(g_viewer) ? g_viewer : nullptr; }

void open_tutorials() {
  // A chooser that is already open is brought back with its present list; the folder is not read
  // again.
  if (tutorial_chooser() && !g_tutorial_titles.empty()) {
    show_window(g_chooser, SW_RESTORE);
    return;
  }
  g_tutorial_paths.clear();
  g_tutorial_titles.clear();
  const char* folder = get_string_property(PROP_QTU_FILE_PATH);
  if (!folder || !is_directory(folder)) return;
  for (const std::string& name : list_directory(folder)) {
    if (g_tutorial_paths.size() >= kMaxTutorialFiles) break;
    // At least one character must stand before the four of ".qtu".
    if (name.size() < 5) continue;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const std::string path = join_path(folder, name);
    if (ext == ".qtu" && !is_directory(path)) g_tutorial_paths.push_back(path);
  }
  if (g_tutorial_paths.empty()) return;
  std::vector<std::string> kept;
  for (const std::string& path : g_tutorial_paths) {
    std::string head;
    std::FILE* f = open_file(path, "rb");
    if (!f) continue;
    // Just the start of the file is read, enough for a title line of the greatest length with its
    // carriage return and line feed.
    head.assign(kMaxTutorialLineChars + 2, '\0');
    head.resize(std::fread(head.data(), 1, head.size(), f));
    std::fclose(f);
    TutorialText text;
    // The result is not checked: a file without a title line stays in the list with an empty
    // title. When the head holds no line feed, find gives npos and substr takes all of it.
    parse_tutorial(head.substr(0, head.find('\n')), text);
    kept.push_back(path);
    g_tutorial_titles.push_back(text.title);
  }
  // Files that could not be opened are missing from kept, which brings the paths back in step with
  // the titles.
  g_tutorial_paths = std::move(kept);
  if (g_tutorial_titles.empty()) return;
  if (tutorial_chooser()) destroy_window(g_chooser);
  create_dialog(kChooser, g_main_window, tutorial_chooser_proc, 0);
}

// Empties the current pages and title first, so after a failure nothing is loaded. An index out of
// range, a file that cannot be read or exceeds the limit, and a file without a title line all give
// false.
bool load_tutorial(int index) {
  g_tutorial_pages.clear();
  g_tutorial_title.clear();
  if (index < 0 || static_cast<std::size_t>(index) >= g_tutorial_paths.size()) return false;
  const std::string& path = g_tutorial_paths[static_cast<std::size_t>(index)];
  if (path.empty()) return false;
  std::string bytes;
  if (!read_tutorial_file(path, bytes, kMaxTutorialBytes)) return false;
  TutorialText text;
  if (!parse_tutorial(bytes, text)) return false;
  g_tutorial_title = std::move(text.title);
  g_tutorial_pages = std::move(text.pages);
  // The closing empty entry makes the size one more than the page count: three pages give four
  // entries. A tutorial without pages gets none, so its list stays empty.
  if (!g_tutorial_pages.empty()) g_tutorial_pages.emplace_back();
  return true;
}

// Expects load_tutorial to have succeeded. An open viewer is reused and starts again at the first
// page; a new one draws its page from WM_INITDIALOG.
void open_tutorial_viewer() {
  g_tutorial_page = 0;
  if (tutorial_viewer()) {
    show_tutorial_page();
    show_window(g_viewer, SW_RESTORE);
    return;
  }
  create_dialog(kViewer, g_main_window, tutorial_viewer_proc, 0);
}

void show_tutorial_page() {
  Hwnd v = tutorial_viewer();
  if (!v) return;
  char title[400] = "";
  if (!g_tutorial_title.empty())
    std::snprintf(title, sizeof title, "%.300s     Page %d", g_tutorial_title.c_str(), g_tutorial_page + 1);
  set_window_text(v, title);
  const int pages = static_cast<int>(g_tutorial_pages.size()) - 1;  // less the closing empty entry
  // An empty list gives -1 here, so the page index below is used just when there is a page.
  if (pages <= 0) return;
  if (g_tutorial_page >= pages) g_tutorial_page = pages - 1;
  enable_window(dialog_item(v, IDC_TUTORIAL_BACK), g_tutorial_page > 0);
  set_dialog_item_text(v, IDOK, g_tutorial_page + 1 < pages ? "Next" : "Done");
  set_dialog_item_text(v, IDC_TUTORIAL_TEXT, g_tutorial_pages[static_cast<std::size_t>(g_tutorial_page)]);
}

void close_tutorial_windows() {
  if (tutorial_chooser()) destroy_window(g_chooser);
  if (tutorial_viewer()) destroy_window(g_viewer);
}

LResult tutorial_chooser_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  // Colour messages are answered first; a non-zero brush is the reply and ends the handling.
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  switch (msg) {
    case WM_INITDIALOG: {
      g_chooser = d;
      g_chooser_layout = std::make_unique<LayoutManager>(d, kChooserLayout);
      g_chooser_layout->keep_height(kChooserFixedHeight);
      register_run_dialog(d);
      set_window_text(d, "GameTutorials");
      set_dialog_item_text(d, IDC_TUTORIAL_LABEL, "Select A Tutorial");
      set_dialog_item_text(d, IDC_TUTORIAL_NO_SHOW, "Do not show this dialog at startup.");
      check_dialog_button(d, IDC_TUTORIAL_NO_SHOW, get_bool_property(PROP_TUTORIAL_SHOW) ? BST_UNCHECKED : BST_CHECKED);
      set_dialog_item_text(d, IDOK, "View");
      set_dialog_item_text(d, IDCANCEL, "Close");
      Hwnd list = dialog_item(d, IDC_TUTORIAL_LIST);
      for (std::size_t i = 0; i < g_tutorial_titles.size(); ++i) {
        int at = list_box_add_string(list, g_tutorial_titles[i]);
        // Each row carries its index into the shared lists, so the choice does not depend on the
        // row's position in the list box.
        list_box_set_item_data(list, at, static_cast<LParam>(i));
      }
      if (!g_tutorial_titles.empty()) list_box_set_cur_sel(list, 0);
      return 1;
    }
    case WM_DRAWITEM: paint_buttons(d, kChooserButtons, std::size(kChooserButtons), lp); return 1;
    case WM_COMMAND:
      switch (low_word(wp)) {
        case IDOK: {
          Hwnd list = dialog_item(d, IDC_TUTORIAL_LIST);
          const int sel = list_box_cur_sel(list);
          // Loading comes before anything is closed: with no selection or a file that fails to
          // load, the chooser stays open for another choice.
          if (sel < 0 || !load_tutorial(static_cast<int>(list_box_item_data(list, sel)))) return 1;
          store_show_setting(d);
          // Destroying the dialog clears the titles but not the loaded pages, which the viewer
          // opened next needs.
          destroy_window(d);
          open_tutorial_viewer();
          return 1;
        }
        case IDCANCEL:
          store_show_setting(d);
          destroy_window(d);
          return 1;
      }
      return 0;
    case WM_CLOSE:
      store_show_setting(d);
      destroy_window(d);
      return 1;
    case WM_SIZE:
      // A size message can arrive before WM_INITDIALOG has made the layout, hence the test. The
      // low word of lp is the new width, the high word the height.
      if (g_chooser_layout) g_chooser_layout->resize(d, static_cast<int>(low_word(static_cast<WParam>(lp))), static_cast<int>(high_word(static_cast<WParam>(lp))));
      return 1;
    case WM_DESTROY:
      unregister_modeless_dialog(d);
      if (g_chooser == d) g_chooser = nullptr;
      g_chooser_layout.reset();
      g_tutorial_titles.clear();
      return 1;
  }
  return 0;
}

LResult tutorial_viewer_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  switch (msg) {
    case WM_INITDIALOG:
      // Set before show_tutorial_page below, which finds its window through this handle and would
      // otherwise return without showing anything.
      g_viewer = d;
      g_viewer_layout = std::make_unique<LayoutManager>(d, kViewerLayout);
      g_viewer_layout->keep_height(kViewerFixedHeight);
      register_run_dialog(d);
      set_dialog_item_text(d, IDC_TUTORIAL_BACK, "Back");
      set_dialog_item_text(d, IDC_TUTORIAL_MANUAL, "Read Manual");
      show_tutorial_page();
      return 1;
    case WM_DRAWITEM: paint_buttons(d, kViewerButtons, std::size(kViewerButtons), lp); return 1;
    case WM_COMMAND:
      switch (low_word(wp)) {
        case IDOK:
          // The 2 allows for the closing empty entry. With three pages the size is 4: pages 0 and
          // 1 move on, and on page 2 the test 4 < 4 fails, so "Done" closes the viewer.
          if (g_tutorial_page + 2 < static_cast<int>(g_tutorial_pages.size())) {
            ++g_tutorial_page;
            show_tutorial_page();
          } else {
            destroy_window(d);
          }
          return 1;
        case IDCANCEL: destroy_window(d); return 1;
        case IDC_TUTORIAL_BACK:
          if (g_tutorial_page > 0) {
            --g_tutorial_page;
            show_tutorial_page();
          }
          return 1;
        case IDC_TUTORIAL_MANUAL:
          // Posted, not sent, so this handler returns before the main window acts on the command.
          if (g_main_window) post_message(g_main_window, WM_COMMAND, 2900, 0);
          return 1;
      }
      return 0;
    case WM_CLOSE: destroy_window(d); return 1;
    case WM_SIZE:
      if (g_viewer_layout) g_viewer_layout->resize(d, static_cast<int>(low_word(static_cast<WParam>(lp))), static_cast<int>(high_word(static_cast<WParam>(lp))));
      return 1;
    case WM_DESTROY:
      unregister_modeless_dialog(d);
      if (g_viewer == d) g_viewer = nullptr;
      g_viewer_layout.reset();
      // The pages belong to the viewer's lifetime; showing a tutorial again needs a new
      // load_tutorial.
      g_tutorial_pages.clear();
      g_tutorial_title.clear();
      return 1;
  }
  return 0;
}
