// The main menu screens: the background picture, the typing banner across the
// top, the status line with the version at the bottom and the menu bar, in a
// local variant (MainMenu) and one that only connects to a remote host
// (RemoteClientMainMenu). Also the About box, which lives for the whole run.
#pragma once
#include <string>

#include "platform/gui/types.h"
#include "shell/client_base.h"

class MainMenuBase : public ClientBase {
 public:
  ~MainMenuBase() override;
  int activate() override;
  int on_paint(plat::Hdc dc, plat::WParam wp, plat::LParam lp) override;
  int on_size(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;

  const std::string& version_text() const { return m_version_text; }
  const std::string& status_text() const { return m_status_text; }
  plat::Hwnd status_line() const { return m_status_line; }
  plat::Hwnd banner() const { return m_banner; }

 protected:
  // Builds the menu bar and makes it the screen's; false when it cannot be built.
  bool install_menu(int menu_id);
  // The activation of both variants: the picture and banner, the menu bar, the
  // bands and the intro music.
  int activate_with_menu(int menu_id);

  plat::Hgdi m_background = nullptr;
  std::string m_version_text;
  std::string m_status_text;
  plat::Hwnd m_status_line = nullptr;
  plat::Hwnd m_banner = nullptr;
};

class MainMenu : public MainMenuBase {
 public:
  MainMenu();
  ~MainMenu() override;
  int activate() override;
  int on_command(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
};

class RemoteClientMainMenu : public MainMenuBase {
 public:
  RemoteClientMainMenu();
  int activate() override;
  int on_command(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
};

// The screen a main-menu command opens, for screens of folders above the shell;
// the program installs them at start-up (null removes one; a command without a
// factory does nothing).
using ScreenFactory = ClientBase* (*)();
void set_screen_factory(unsigned command, ScreenFactory factory);

// The main menu of this run: the local one while a game controller exists.
ClientBase* make_main_menu();

// ---- the banner

inline constexpr int IDD_BANNER = 2836;
inline constexpr int IDC_BANNER_TEXT = 1220;
inline constexpr unsigned TIMER_BANNER = 1021;
inline constexpr int kBannerTick = 45;       // milliseconds per typed character
inline constexpr int kBannerPause = 7000;    // milliseconds a whole text stays
inline constexpr int kBannerHintCount = 9;
inline constexpr int kBannerQuotationCount = 51;
inline constexpr int kBannerBufferSize = 250;

enum BannerTicker : int { BANNER_START = 0, BANNER_INTRO = 1, BANNER_QUOTATION = 2, BANNER_HINT = 3, BANNER_PAUSE = 4 };

struct BannerState {
  plat::Hwnd window = nullptr;
  char text[kBannerBufferSize] = {};
  int ticker = BANNER_START;
  int shown = 0;           // characters of the current text shown
  int index = 0;           // of the current quotation or hint
  bool hint_next = false;  // alternates between quotations and hints
  int help_topic = 300;    // what a click on the banner opens
  int interval = 0;        // of the running ticker timer, in milliseconds
};
BannerState& banner_state();

const char* banner_introduction();
const char* banner_hint(int index);       // 0 to 8
const char* banner_quotation(int index);  // 0 to 50

plat::Hwnd create_banner();
void layout_banner();
void banner_step(plat::Hwnd banner);
plat::LResult banner_dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);

// Stretches the whole bitmap over the main menu's picture area.
void draw_background_bitmap(plat::Hwnd window, plat::Hdc dc, plat::Hgdi bitmap);

// ---- the About box

inline constexpr int IDD_ABOUT = 274;
inline constexpr int IDC_ABOUT_VERSION = 2922;

void create_about_box(const char* version_line);
void show_about_box();
void destroy_about_box();
plat::Hwnd about_box();
plat::LResult about_box_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);

// True once a main menu was activated in this run (the tutorial offer is made once).
bool tutorial_offer_made();
void reset_tutorial_offer_for_tests();

// The banner and About box templates.
void register_main_menu_templates();
