/*
 * Runs the main menu screens: a splash picture with a text banner above it and a status line
 * below, plus an About box kept as a hidden window. Activation sets the shared g_map_bands, loads
 * the picture, creates the banner and installs the menu; painting then measures the bottom band
 * and creates or moves the status line. A timer steps the banner through the states held in
 * g_banner. Menu commands go through a table of handlers that other screens fill by command id, so
 * the full and the remote menu can share them.
 */
#include "shell/main_menu.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "platform/core/user_files.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/mt_random.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/texts.h"
#include "shell/app_messages.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/help.h"
#include "shell/map_view.h"
#include "shell/menus.h"
#include "shell/program.h"
#include "shell/sound.h"

using namespace plat;

namespace {

constexpr const char* kLocalVersion = "Version 4.003 : (build # 004D) - Apr  1 2005";
constexpr const char* kRemoteVersion = "Version 4.003 : (build # 003P) - Mar 30 2005";
constexpr const char* kStatusSecondLine = "Play > Setup New Game starts a game; Help > Tutorials shows how to play.";
constexpr const char* kRemoteSecondLine = "Play > Remote Connect joins a game hosted on another computer.";
constexpr ColorRef kBannerBack = rgb(32, 0, 85);
constexpr ColorRef kBannerText = rgb(223, 178, 0);
constexpr int kIntroMusic = 1;

// ---- templates

constexpr DialogControl kBannerControls[] = {
    {"Static", IDC_BANNER_TEXT, 0, 3, 300, 36, SS_CENTER, "Quorvale"},
};
constexpr DialogTemplate kBanner{IDD_BANNER, 300, 39, "MS Sans Serif", 8, WS_CHILD | WS_VISIBLE, "", kBannerControls};

// Buttons of this style are painted by the dialog procedure when WM_DRAWITEM arrives.
constexpr unsigned kOwnerButton = BS_OWNERDRAW | WS_TABSTOP;
constexpr DialogControl kAboutControls[] = {
    {"Static", -1, 10, 10, 220, 14, SS_CENTER, "Quorvale"},
    {"Static", IDC_ABOUT_VERSION, 10, 26, 220, 10, SS_CENTER, ""},
    {"Static", -1, 10, 44, 220, 10, SS_CENTER, "A turn-based strategy war game for one to many players."},
    {"Static", -1, 10, 58, 220, 10, SS_CENTER, "Game design, programming and pictures: the Harrowmoth team."},
    {"Static", -1, 10, 70, 220, 10, SS_CENTER, "Computer opponents: the Brannock AI."},
    {"Static", -1, 10, 82, 220, 10, SS_CENTER, "Thanks to everyone who tested the maps and the rules."},
    {"Static", -1, 10, 98, 220, 10, SS_CENTER, "Help > The Manual explains how to play."},
    {"Button", IDOK, 80, 116, 80, 14, kOwnerButton, "Great! Let's Play!"},
};
// There is no WS_VISIBLE here, so the box is created hidden and waits for show_about_box.
constexpr DialogTemplate kAbout{IDD_ABOUT, 240, 138, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                "About Quorvale", kAboutControls};

// This state outlives the banner window; BANNER_START resets the text and the order of messages
// for each new banner.
BannerState g_banner;
Hwnd g_about_box = nullptr;
// Carries the version line from create_about_box to the box's WM_INITDIALOG.
std::string g_about_version;
// Set when the first menu starts the offer timer, so later activations do not start it again.
bool g_tutorial_offer = false;

void start_ticker(Hwnd banner, int milliseconds) {
  // The old timer goes first, so one interval at a time drives the banner.
  kill_timer(banner, TIMER_BANNER);
  set_timer(banner, TIMER_BANNER, static_cast<unsigned>(milliseconds));
  g_banner.interval = milliseconds;
}

// Shows one character more of the text; the pause follows once all of it shows.
void type_on(const char* text) {
  const int length = static_cast<int>(std::strlen(text));
  // For a text of three characters, three calls show one, two and three of them; the third call
  // also resets the count and switches to BANNER_PAUSE.
  if (g_banner.shown < length) ++g_banner.shown;
  // The copy is limited to the buffer, but the count runs on to the full length, so a text too
  // long for the buffer still reaches its pause.
  const int n = g_banner.shown < kBannerBufferSize - 1 ? g_banner.shown : kBannerBufferSize - 1;
  std::memcpy(g_banner.text, text, static_cast<std::size_t>(n));
  g_banner.text[n] = 0;
  if (g_banner.shown >= length) {
    g_banner.shown = 0;
    g_banner.ticker = BANNER_PAUSE;
  }
}

}  // namespace

BannerState& banner_state() { return g_banner; }
bool tutorial_offer_made() { return g_tutorial_offer; }
void reset_tutorial_offer_for_tests() { g_tutorial_offer = false; }

void register_main_menu_templates() {
  register_dialog_template(&kBanner);
  register_dialog_template(&kAbout);
}

// ---- the banner

void banner_step(Hwnd banner) {
  // The finished text stays on show during the pause; the other states build the buffer anew.
  if (g_banner.ticker != BANNER_PAUSE) g_banner.text[0] = 0;
  switch (g_banner.ticker) {
    case BANNER_START:
      std::memset(g_banner.text, ' ', kBannerBufferSize - 1);
      g_banner.text[kBannerBufferSize - 1] = 0;
      g_banner.shown = 0;
      g_banner.ticker = BANNER_INTRO;
      // False makes a quotation follow the introduction; from then on hints and quotations take
      // turns.
      g_banner.hint_next = false;
      g_banner.help_topic = HELP_TOPIC_INTRODUCTION;
      break;
    case BANNER_INTRO: type_on(banner_introduction()); break;
    case BANNER_QUOTATION: type_on(banner_quotation(g_banner.index)); break;
    case BANNER_HINT:
      // The topic stays set through the quotation that follows, so a click there opens the help of
      // the last hint shown.
      g_banner.help_topic = HELP_TOPIC_INTRODUCTION + g_banner.index;
      type_on(banner_hint(g_banner.index));
      break;
    case BANNER_PAUSE:
      // Replaces the tick that WM_TIMER set just before this step. The next WM_TIMER sets the tick
      // again before it steps, so the pause interval is used for a single wait.
      start_ticker(banner, kBannerPause);
      g_banner.shown = 0;
      if (g_banner.hint_next) {
        g_banner.ticker = BANNER_HINT;
        g_banner.index = static_cast<int>(mt_random2(kBannerHintCount));
      } else {
        g_banner.ticker = BANNER_QUOTATION;
        g_banner.index = static_cast<int>(mt_random2(kBannerQuotationCount));
      }
      // Flipped at each pause, which gives the order introduction, quotation, hint, quotation,
      // hint.
      g_banner.hint_next = !g_banner.hint_next;
      break;
  }
  set_dialog_item_text(banner, IDC_BANNER_TEXT, g_banner.text);
}

void layout_banner() {
  Hwnd b = g_banner.window;
  if (!b || !is_window(b) || !g_main_window) return;
  const Rect c = client_rect(g_main_window);
  const int height = g_map_bands.status_bar_height;
  move_window(b, 0, 0, c.width(), height);
  // The text starts 5 pixels down: a band of 78 leaves it 73, and a band of 5 or less leaves it no
  // height.
  move_window(dialog_item(b, IDC_BANNER_TEXT), 0, 5, c.width(), height > 5 ? height - 5 : 0);
}

LResult banner_dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  switch (msg) {
    case WM_INITDIALOG:
      register_modeless_dialog(d);
      // Recorded before layout_banner, which finds the banner through g_banner.window and would
      // otherwise return at once.
      g_banner.window = d;
      // The window's user data owns the background brush: the colour messages return it and
      // WM_DESTROY deletes it.
      set_window_user_data(d, reinterpret_cast<LParam>(create_solid_brush(kBannerBack)));
      layout_banner();
      set_dialog_item_text(d, IDC_BANNER_TEXT, "");
      start_ticker(d, kBannerTick);
      g_banner.ticker = BANNER_START;
      return 1;
    case WM_TIMER:
      if (wp != TIMER_BANNER) return 0;
      // This has to come before banner_step, because a pause started in the step must be the last
      // timer set.
      start_ticker(d, kBannerTick);
      banner_step(d);
      return 1;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: {
      auto dc = reinterpret_cast<Hdc>(wp);
      set_text_color(dc, kBannerText);
      set_bk_color(dc, kBannerBack);
      return static_cast<LResult>(window_user_data(d));
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      post_help_topic(g_banner.help_topic);
      return 1;
    case WM_DESTROY: {
      kill_timer(d, TIMER_BANNER);
      unregister_modeless_dialog(d);
      auto brush = reinterpret_cast<Hgdi>(window_user_data(d));
      // Cleared before the brush is deleted, so a later colour message cannot return a dead
      // handle.
      set_window_user_data(d, 0);
      delete_object(brush);
      // Another banner may have been recorded by now, and its handle must stay.
      if (g_banner.window == d) g_banner.window = nullptr;
      return 1;
    }
  }
  (void)lp;
  return 0;
}

Hwnd create_banner() { return create_dialog(kBanner, g_main_window, banner_dialog_proc, 0); }

void draw_background_bitmap(Hwnd window, Hdc dc, Hgdi bitmap) {
  if (!window || !dc || !bitmap) return;
  const Rect c = client_rect(window);
  const int top = g_map_bands.status_bar_height;
  // The picture fills what the bands leave free: a client area of 800 by 600 with 78 above, 40
  // below and no right panel gives 800 by 482, starting at y 78.
  const int width = c.width() - g_map_bands.right_panel_width;
  const int height = c.height() - top - g_map_bands.bottom_band_height - g_map_bands.hscroll_height;
  if (width <= 0 || height <= 0) return;
  const Size size = bitmap_size(bitmap);
  Hdc source = create_compatible_dc(dc);
  Hgdi old = select_object(source, bitmap);
  int old_mode = set_stretch_blt_mode(dc, COLORONCOLOR);
  stretch_blt(dc, 0, top, width, height, source, 0, 0, size.cx, size.cy, SRCCOPY);
  set_stretch_blt_mode(dc, old_mode);
  // The bitmap is taken out of the memory context before that is deleted, leaving it free to be
  // selected or deleted by its owner.
  select_object(source, old);
  delete_dc(source);
}

// ---- the screens

MainMenuBase::~MainMenuBase() {
  delete_object(m_background);
  m_background = nullptr;
  // The main window destroys its child windows with itself, so the handle may already be dead
  // here.
  if (m_status_line && is_window(m_status_line)) destroy_window(m_status_line);
  m_status_line = nullptr;
  if (m_banner && is_window(m_banner)) destroy_window(m_banner);
  m_banner = nullptr;
}

int MainMenuBase::activate() {
  // Set before create_banner, whose WM_INITDIALOG handling reads this height for its layout.
  g_map_bands.status_bar_height = 78;
  g_map_bands.bottom_band_height = 0;
  g_map_bands.hscroll_height = 0;
  g_map_bands.vscroll_width = 0;
  const char* path = get_string_property(PROP_SPLASH_SCREEN_FILE);
  // A screen can be activated more than once, so the picture of the previous activation is
  // released before loading.
  delete_object(m_background);
  m_background = load_bitmap_file(path);
  if (!m_background) {
    const std::string text = std::string(get_text(1) ? get_text(1) : "File Not Found ") + (path ? plat::shown_read_path(path) : "");
    message_box(text.c_str(), get_text(10) ? get_text(10) : "Graphics Error ", MB_OK);
    // A non-zero result means the activation failed. The banner and the tutorial timer have not
    // been touched at this point.
    return 1;
  }
  if (m_banner && is_window(m_banner)) destroy_window(m_banner);
  m_banner = create_banner();
  if (!g_tutorial_offer && g_main_window) {
    // Marked before the timer runs, so one offer is started per run of the program, 2500
    // milliseconds after the first successful activation with a main window.
    g_tutorial_offer = true;
    set_timer(g_main_window, TIMER_TUTORIAL_OFFER, 2500);
  }
  return 0;
}

bool MainMenuBase::install_menu(int menu_id) {
  Hmenu menu = create_menu_by_id(menu_id);
  // On failure the menu in place stays as it was.
  if (!menu) return false;
  if (g_main_window) {
    Hmenu old = window_menu(g_main_window);
    // The new menu is attached before the old one is destroyed, so the window does not hold a
    // destroyed menu in between.
    set_menu(g_main_window, menu);
    // Another screen's menu is destroyed with that screen.
    if (old && old == m_menu) destroy_menu(old);
  } else if (m_menu) {
    // Without a main window no window owns the menu, so the earlier one is destroyed here.
    destroy_menu(m_menu);
  }
  m_menu = menu;
  update_sound_menu_checks(m_menu);
  return true;
}

int MainMenuBase::on_paint(Hdc dc, WParam, LParam) {
  if (!g_main_window) return 0;
  // Two lines of text, with room for the controls' own margins.
  if (g_map_bands.bottom_band_height == 0) g_map_bands.bottom_band_height = 2 * text_metrics(dc).height + 6;
  const Rect c = client_rect(g_main_window);
  // The picture covers just the middle area, so the whole client area is blackened first to clear
  // the bands around it.
  fill_rect(dc, Rect{0, 0, c.width(), c.height()}, stock_object(BLACK_BRUSH));
  draw_background_bitmap(g_main_window, dc, m_background);
  // The bordered line spans the width; its frame lies just outside the band.
  const int height = g_map_bands.bottom_band_height + 2;
  const int width = c.width() + 2;
  const int x = (c.width() - width) / 2;
  // With a client area of 800 by 600 and a band of 40, the line is 802 by 42 at x -1, y 559. Its
  // top border lies one pixel above the band, and the other three borders fall outside the client
  // area.
  const int y = c.height() - height + 1;
  // Created at the first paint, because its height comes from the bottom band, which is measured
  // with the paint's device context. Later paints move the same window.
  if (!m_status_line) {
    m_status_line = create_window("Static", m_status_text, WS_CHILD | WS_BORDER | SS_CENTER, x, y, width, height,
                                  g_main_window);
  } else {
    move_window(m_status_line, x, y, width, height);
  }
  show_window(m_status_line, SW_SHOW);
  return 0;
}

int MainMenuBase::on_size(Hwnd, WParam, LParam) {
  layout_banner();
  // No erase is asked for, since on_paint fills the whole client area itself.
  if (g_main_window) invalidate(g_main_window, nullptr, false);
  return 0;
}

MainMenu::MainMenu() {
  m_version_text = kLocalVersion;
  m_status_text = std::string("QRVL - ") + kLocalVersion + "\r\n" + kStatusSecondLine;
  // A box that already exists is kept, together with the version line it was made with.
  if (!about_box()) create_about_box(kLocalVersion);
}

MainMenu::~MainMenu() { stop_sound_if_current(kIntroMusic); }

int MainMenuBase::activate_with_menu(int menu_id) {
  // A missing picture ends the activation here, before the menu is replaced or the music starts.
  if (int r = MainMenuBase::activate()) return r;
  if (!install_menu(menu_id)) return 1;
  g_map_bands.right_panel_width = 0;
  // Zero makes the next paint measure the band again from the font.
  g_map_bands.bottom_band_height = 0;
  clear_unit_sounds();
  play_sound(kIntroMusic);
  return 0;
}

int MainMenu::activate() {
  // Takes up the saved controller when none is current, which matches the test in make_main_menu.
  if (!g_game_controller) g_game_controller = g_saved_game_controller;
  return activate_with_menu(104);
}

namespace {

std::map<unsigned, MainMenuHandler>& main_menu_handlers() {
  // Built at the first call, so handlers can be registered in any start-up order.
  static std::map<unsigned, MainMenuHandler> handlers;
  return handlers;
}

}  // namespace

// A later handler for the same id replaces the earlier one, and a null handler removes the entry.
void set_main_menu_command(unsigned id, MainMenuHandler handler) {
  if (handler)
    main_menu_handlers()[id] = handler;
  else
    main_menu_handlers().erase(id);
}

MainMenuHandler main_menu_command(unsigned id) {
  auto it = main_menu_handlers().find(id);
  return it == main_menu_handlers().end() ? nullptr : it->second;
}

// The command id is in the low word of wp. An id without a registered handler does nothing, and
// the result is 0 either way.
int MainMenu::on_command(Hwnd, WParam wp, LParam) {
  // The game set-up (106), the map editor (172), the database editors (198,
  // 199, 200), the remote connect screen (2843), a saved game (155) and the
  // recent games (2824 to 2827) are answered by the screens that register them.
  if (MainMenuHandler handler = main_menu_command(low_word(wp))) handler(*this);
  return 0;
}

RemoteClientMainMenu::RemoteClientMainMenu() {
  m_version_text = kRemoteVersion;
  m_status_text = std::string("QRVL Remote Client  - ") + kRemoteVersion + "\r\n" + kRemoteSecondLine;
  if (!about_box()) create_about_box(kRemoteVersion);
}

int RemoteClientMainMenu::activate() { return activate_with_menu(148); }

int RemoteClientMainMenu::on_command(Hwnd, WParam wp, LParam) {
  // 106 is this menu's remote connect command, which the screen registers as 2843.
  if (low_word(wp) == 106)
    if (MainMenuHandler handler = main_menu_command(2843)) handler(*this);
  return 0;
}

// One controller, current or saved, is enough for the full menu; with neither, the player gets the
// remote menu. The caller receives a new object that is not yet activated.
ClientBase* make_main_menu() {
  if (g_game_controller || g_saved_game_controller) return new MainMenu;
  return new RemoteClientMainMenu;
}

// ---- the About box

LResult about_box_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  // A non-zero answer is a brush and ends the message here; zero lets the switch handle it.
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  switch (msg) {
    case WM_INITDIALOG:
      g_about_box = d;
      set_window_text(d, "About Quorvale");
      set_dialog_item_text(d, IDC_ABOUT_VERSION, g_about_version);
      register_run_dialog(d);
      return 1;
    case WM_DRAWITEM:
      draw_owner_button(d, IDOK, reinterpret_cast<const DrawItemStruct*>(lp));
      return 1;
    case WM_COMMAND:
      if (low_word(wp) == IDOK || low_word(wp) == IDCANCEL) {
        // Hidden and not destroyed, so show_about_box can bring the same window back. WM_CLOSE
        // does likewise.
        show_window(d, SW_HIDE);
        return 1;
      }
      return 0;
    case WM_CLOSE:
      show_window(d, SW_HIDE);
      return 1;
    case WM_MOUSEMOVE:
      if (focus_window() != dialog_item(d, IDOK)) set_focus(d);
      return 0;
    case WM_DESTROY:
      unregister_modeless_dialog(d);
      if (g_about_box == d) g_about_box = nullptr;
      return 1;
  }
  return 0;
}

void create_about_box(const char* version_line) {
  if (g_about_box && is_window(g_about_box)) return;
  // Stored before create_dialog, because WM_INITDIALOG runs during that call and reads it. The
  // same message records the window handle, so the call's result is not needed.
  g_about_version = version_line ? version_line : "";
  create_dialog(kAbout, g_main_window, about_box_proc, 0);
}

void show_about_box() {
  if (g_about_box && is_window(g_about_box)) {
    // Made before the main window existed, it opens over the main window's middle.
    if (g_main_window && !is_visible(g_about_box)) {
      // A visible box keeps its place; a hidden one is centred. For a main window at left 100 and
      // 800 wide, a box 300 wide goes to 100 + (800 - 300) / 2 = 350.
      const Rect m = window_rect(g_main_window);
      const Rect a = window_rect(g_about_box);
      move_window(g_about_box, m.left + (m.width() - a.width()) / 2, m.top + (m.height() - a.height()) / 2, a.width(),
                  a.height());
    }
    show_window(g_about_box, SW_SHOW);
    set_focus(g_about_box);
  }
}

void destroy_about_box() {
  if (g_about_box && is_window(g_about_box)) destroy_window(g_about_box);
  g_about_box = nullptr;
}

// Gives null for a stale handle too, so callers need no is_window check of their own.
Hwnd about_box() { return g_about_box && is_window(g_about_box) ? g_about_box : nullptr; }
