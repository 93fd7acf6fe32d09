// The program on a desktop with a window manager (openbox, on a display of
// its own): the main window opens with its title bar on the screen, is moved
// by its title bar and made larger by its corner as a person does, and after
// "Save Window State" and a restart opens at that place and size. Every dialog
// it opens lies wholly on the screen, and the first view of a game begun in
// the larger window is centred on the player's city.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "playclient/game_play_client.h"
#include "playclient/production_choice.h"
#include "playclient/turn_dialogs.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "setup/game_setup_client.h"
#include "shell/map_draw.h"
#include "shell/map_view.h"
#include "shell/program.h"
#include "shell/settings_dialogs.h"
#include "shell/tutorials.h"
#include "tests/journeys/journey.h"
#include "tests/journeys/play_steps.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_install.h"
#include "tests/support/window_rects.h"

namespace {

using namespace plat;
using testsupport::client_on_screen;
using testsupport::inside;
using testsupport::rect_text;
using testsupport::run_command;
using journeys::Journey;
using journeys::play_client;

constexpr const char* kUnderWindowManager = "QUORVALE_WINDOW_MANAGER";
constexpr const char* kFirstStart = "WindowManagerJourney.TheMainWindowIsMovedResizedSavedAndItsDialogsOnTheScreen";
constexpr const char* kRestart = "WindowManagerJourney.TheRestartedProgramOpensItsWindowWhereItWasSaved";
// How far the window is dragged by its title bar, and its corner after that.
constexpr int kMoveX = 110, kMoveY = 70;
constexpr int kGrowX = 340, kGrowY = 230;

bool under_window_manager() {
  const char* v = std::getenv(kUnderWindowManager);
  return v && *v;
}

bool installed(const std::string& tool) {
  int status = 0;
  run_command("command -v " + tool, status);
  return status == 0;
}

Rect whole_screen() { return {0, 0, screen_size().cx, screen_size().cy}; }

// The window manager has framed the main window: a title bar above its client area.
bool main_window_framed() {
  return g_main_window && is_visible(g_main_window) &&
         client_on_screen(g_main_window).top > window_rect(g_main_window).top;
}

// What the journey saw, for the checks after it.
struct Seen {
  std::vector<std::string> faults;
  std::vector<std::string> dialogs;  // every dialog checked, by title
  int questions = 0;                 // production questions asked
  std::string x_frame;               // the main window's frame as the X server has it
  std::string first_view = "no production question was asked";  // what was wrong with it
  void fault(const std::string& f) {
    if (std::find(faults.begin(), faults.end(), f) == faults.end()) faults.push_back(f);
  }
  // The dialog's frame, title bar included, lies on the screen.
  void check_dialog(Hwnd d) {
    const std::string title = window_text(d);
    if (std::find(dialogs.begin(), dialogs.end(), title) == dialogs.end()) dialogs.push_back(title);
    if (!inside(window_rect(d), whole_screen()))
      fault("the dialog \"" + title + "\" lies off the screen at " + rect_text(window_rect(d)));
  }
  // The main window's title bar is on the screen.
  void check_main_window(const char* when) {
    const Rect frame = window_rect(g_main_window), client = client_on_screen(g_main_window);
    if (frame.top < 0 || frame.left < 0 || client.top <= frame.top || !inside(frame, whole_screen()))
      fault(std::string(when) + ": the main window's frame " + rect_text(frame) + " (client " + rect_text(client) +
            ") does not have its title bar on the screen");
  }
};

// A drag by the real pointer, which the window manager sees: from one point
// of the screen to another, through a point between, at a hand's pace (the
// window manager misses a press and motions sent all in one instant).
void pointer_drag(Point from, Point to) {
  const Point mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
  char command[320];
  std::snprintf(command, sizeof command,
                "xdotool mousemove %d %d sleep 0.1 mousedown 1 sleep 0.1 mousemove %d %d sleep 0.1 mousemove %d %d "
                "sleep 0.1 mousemove %d %d sleep 0.1 mouseup 1",
                from.x, from.y, mid.x, mid.y, to.x, to.y, to.x, to.y);
  int status = 0;
  run_command(command, status);
}

// A picture of the whole screen once what is queued (the paint of a window
// just shown) is done.
void screen_picture(const Journey& j, const std::string& name) {
  journeys::settle();
  save_screen_png(j.picture_path(name));
}

// The main window's frame as the X server has it: the window manager's
// window that holds the main window, just below the root (xwininfo), as
// "x,y wxh", or what went wrong.
std::string frame_by_x_server() {
  auto field = [](const std::string& out, const std::string& key) {
    const std::size_t at = out.find(key);
    if (at == std::string::npos) return std::string();
    std::size_t from = at + key.size();
    while (from < out.size() && out[from] == ' ') ++from;
    return out.substr(from, out.find_first_of(" \n", from) - from);
  };
  int status = 0;
  const std::string root = field(run_command("xwininfo -root", status), "Window id:");
  std::string id = field(run_command("xwininfo -name Quorvale", status), "Window id:");
  for (int depth = 0; depth < 8 && !id.empty(); ++depth) {
    const std::string parent = field(run_command("xwininfo -tree -id " + id, status), "Parent window id:");
    if (parent.empty() || parent == root) break;
    id = parent;
  }
  const std::string out = run_command("xwininfo -id " + id, status);
  if (id.empty() || status != 0) return "no window of the main window found: " + out;
  return field(out, "Absolute upper-left X:") + "," + field(out, "Absolute upper-left Y:") + " " +
         field(out, "Width:") + "x" + field(out, "Height:");
}

std::string saved_rect_file(const Journey& j) { return j.user_dir() + "/window_manager_saved.txt"; }

// The current unit (the player's city) lies in the middle of the map's part
// of the window, to a square, on each axis where the map reaches far enough
// beyond it; by a map's edge that does not wrap it lies in full view. Later
// in the turn (a second city asked about, a unit taken up) the view moves
// only as far as the unit needs to be seen: then it need only be in view.
std::string first_view_fault(bool centred = true) {
  GamePlayClient* c = play_client();
  // While the first question is open no unit is current yet: the view is
  // on the unit it shows, the city asked about.
  const GameUnit* unit = c ? (c->current_unit() ? c->current_unit() : c->shown_unit()) : nullptr;
  // Later, a turn with no unit waiting has nothing the view must follow.
  if (!centred && c && !c->current_unit()) return "";
  if (!unit) return "no unit is current at the first turn";
  MapViewInfo info;
  c->describe_map(info);
  const Size area = MapView::map_area_size(info);
  const int s = std::max(1, info.square_size);
  const Point at = journeys::square_centre(unit->m_loc);
  struct Axis {
    const char* name;
    int at, centre, length, square, size;
    bool wrap;
  };
  const Axis axes[] = {
      {"across", at.x, area.cx / 2, area.cx, unit->m_loc.x, info.width, info.h_wrap != 0},
      {"down", at.y - info.status_bar_height, area.cy / 2, area.cy, unit->m_loc.y, info.height, info.v_wrap != 0},
  };
  for (const Axis& a : axes) {
    const int half = (a.length / s + 1) / 2;
    const bool room = centred && (a.wrap || (a.square >= half && a.square + half < a.size));
    const bool fine = room ? std::abs(a.at - a.centre) <= s : a.at >= s / 2 && a.at <= a.length - s / 2;
    if (a.size * s > a.length && !fine)
      return std::string("the first view shows the unit ") + a.name + " at " + std::to_string(a.at) + " of " +
             std::to_string(a.length) + " pixels (square " + std::to_string(a.square) + " of " +
             std::to_string(a.size) + ")";
  }
  return "";
}

// The questions of the first turn answered as a person would, each dialog
// checked on the screen first.
void answer_and_check(Journey& j, Seen& s) {
  journeys::answer_turn_questions(j);
  j.always(IDD_START_TURN, [&s](Hwnd d) {
    s.check_dialog(d);
    simulate_click(dialog_item(d, IDC_PROCESS_UNITS));
  });
  j.always(IDD_PRODUCTION, [&j, &s](Hwnd d) {
    s.check_dialog(d);
    // The first view of the game is what the first question is asked over.
    if (s.questions++ == 0) s.first_view = first_view_fault();
    screen_picture(j, "production_question_screen.png");
    simulate_click(dialog_item(d, IDC_PROD_ROW0));
    simulate_click(dialog_item(d, IDC_PROD_SET_SINGLE));
  });
}

TEST(WindowManager, TheProgramOnADesktopWithAWindowManager) {
  for (const char* tool : {"xvfb-run", "openbox", "xdotool", "xprop"})
    if (!installed(tool)) GTEST_SKIP() << tool << " is not installed (tools/setup.sh installs it)";
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  self[n > 0 ? n : 0] = 0;
  // The window manager is up once it has named its check window on the root.
  const std::string script =
      "openbox --sm-disable >/dev/null 2>&1 & wm=$!; "
      "i=0; until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q \"window id\"; do "
      "i=$((i+1)); if [ $i -gt 400 ]; then echo openbox did not start; exit 3; fi; sleep 0.05; done; "
      "env QT_QPA_PLATFORM=xcb " + std::string(kUnderWindowManager) + "=openbox \"$0\" --gtest_filter=" + kFirstStart +
      "; s=$?; kill $wm; exit $s";
  int status = 0;
  const std::string output =
      run_command("xvfb-run -a -s '-screen 0 1280x1024x24' sh -c '" + script + "' '" + std::string(self) + "'", status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST(WindowManagerJourney, TheMainWindowIsMovedResizedSavedAndItsDialogsOnTheScreen) {
  if (!under_window_manager()) GTEST_SKIP() << "runs on the window manager's display the test above starts";
  ::setenv("QUORVALE_SEED", "101", 1);
  Journey j("window_manager");
  Seen s;
  answer_and_check(j, s);
  Rect opened, moved, resized;
  j.step("tutorial_offer",
         [] { return main_window_framed() && tutorial_chooser() && is_visible(tutorial_chooser()); }, [&] {
           opened = window_rect(g_main_window);
           s.check_main_window("at the first start");
           s.check_dialog(tutorial_chooser());
           screen_picture(j, "01_first_start_screen.png");
           simulate_click(dialog_item(tutorial_chooser(), IDCANCEL));
         });
  // The title bar dragged, a third of the way along it (clear of its buttons).
  j.step("main_menu", journeys::at_main_menu, [&] {
    const Rect frame = window_rect(g_main_window), client = client_on_screen(g_main_window);
    const Point grip{frame.left + frame.width() / 3, (frame.top + client.top) / 2};
    pointer_drag(grip, {grip.x + kMoveX, grip.y + kMoveY});
  });
  j.step("moved", [&] {
    const Rect r = window_rect(g_main_window);
    return r.left == opened.left + kMoveX && r.top == opened.top + kMoveY;
  }, [&] {
    moved = window_rect(g_main_window);
    screen_picture(j, "02_moved_screen.png");
    // The bottom right corner of the frame dragged outwards.
    pointer_drag({moved.right - 3, moved.bottom - 3}, {moved.right - 3 + kGrowX, moved.bottom - 3 + kGrowY});
  });
  j.step("resized", [&] {
    const Rect r = window_rect(g_main_window);
    return r.width() == moved.width() + kGrowX && r.height() == moved.height() + kGrowY &&
           journeys::main_window_active();
  }, [&] {
    resized = window_rect(g_main_window);
    s.check_main_window("resized");
    s.x_frame = frame_by_x_server();
    screen_picture(j, "03_resized_screen.png");
    journeys::choose_menu_item(2670);  // Save Window State
  });
  j.step("saved", [&] { return get_int_property(PROP_WINDOW_W) == resized.width(); }, [&] {
    testsupport::write_file(saved_rect_file(j), rect_text(resized));
    journeys::choose_menu_item(2671);  // Basic Display Settings
  });
  j.step("display_settings", [] { return journeys::active_dialog_of_template(IDD_DISPLAY_SETTINGS) != nullptr; },
         [&] {
           Hwnd d = journeys::active_dialog_of_template(IDD_DISPLAY_SETTINGS);
           s.check_dialog(d);
           screen_picture(j, "04_display_settings_screen.png");
           simulate_click(dialog_item(d, IDCANCEL));
         });
  j.step("main_menu_again", journeys::at_main_menu, [] { journeys::choose_menu_item(106); });  // Setup New Game
  // "All Default" as shipped: Begin Play at once.
  j.step("setup", journeys::setup_screen_idle,
         [] { simulate_click(dialog_item(GameSetupClient::instance()->dialog(), 1212)); });
  std::string first_view;
  j.step("first_turn", journeys::my_quiet_turn, [&] {
    first_view = first_view_fault(false);
    screen_picture(j, "05_first_turn_screen.png");
  }, 120000);
  const bool ran = j.run();
  ::unsetenv("QUORVALE_SEED");
  ASSERT_TRUE(ran) << j.failure();

  EXPECT_TRUE(s.faults.empty()) << testing::PrintToString(s.faults);
  EXPECT_EQ(s.first_view, "");
  EXPECT_EQ(first_view, "");
  EXPECT_EQ(rect_text(resized), rect_text({opened.left + kMoveX, opened.top + kMoveY, opened.right + kMoveX + kGrowX,
                                           opened.bottom + kMoveY + kGrowY}));
  // What the program takes for its frame is the window manager's frame.
  EXPECT_EQ(s.x_frame, rect_text(resized));
  // The settings hold the frame, title bar included.
  EXPECT_EQ(get_int_property(PROP_WINDOW_X), resized.left);
  EXPECT_EQ(get_int_property(PROP_WINDOW_Y), resized.top);
  EXPECT_EQ(get_int_property(PROP_WINDOW_H), resized.height());
  EXPECT_GE(s.dialogs.size(), 3u) << testing::PrintToString(s.dialogs);

  EXPECT_EQ(j.run_in_new_process(kRestart), 0) << "the restarted program's journey failed; its output tells why";
}

TEST(WindowManagerJourney, TheRestartedProgramOpensItsWindowWhereItWasSaved) {
  Journey j("window_manager");
  if (!j.continues()) GTEST_SKIP() << "runs as the restarted program of the window manager's journey";
  const std::string saved = testsupport::read_file(saved_rect_file(j));
  Seen s;
  Rect opened;
  j.step("restarted", [] { return main_window_framed() && (tutorial_chooser() || journeys::at_main_menu()); }, [&] {
    opened = window_rect(g_main_window);
    s.check_main_window("after the restart");
    screen_picture(j, "06_restarted_screen.png");
    if (Hwnd offer = tutorial_chooser()) {
      s.check_dialog(offer);
      simulate_click(dialog_item(offer, IDCANCEL));
    }
  });
  j.step("main_menu", journeys::at_main_menu, [] { journeys::choose_menu_item(2671); });
  j.step("display_settings", [] { return journeys::active_dialog_of_template(IDD_DISPLAY_SETTINGS) != nullptr; },
         [&] {
           Hwnd d = journeys::active_dialog_of_template(IDD_DISPLAY_SETTINGS);
           s.check_dialog(d);
           // Centred over the larger window, as near as halving allows.
           const Rect f = window_rect(d), o = window_rect(g_main_window);
           if (std::abs((f.left + f.right) - (o.left + o.right)) > 1 || std::abs((f.top + f.bottom) - (o.top + o.bottom)) > 1)
             s.fault("the dialog at " + rect_text(f) + " is not centred over the main window at " + rect_text(o));
           screen_picture(j, "07_restarted_dialog_screen.png");
           simulate_click(dialog_item(d, IDCANCEL));
         });
  ASSERT_TRUE(j.run()) << j.failure();

  EXPECT_EQ(rect_text(opened), saved);
  EXPECT_TRUE(s.faults.empty()) << testing::PrintToString(s.faults);
}

// The same first view without a window manager, on several seeds: the main
// window made larger at the main menu, then a game begun from "All Default".
class LargerWindow : public ::testing::TestWithParam<int> {};

TEST_P(LargerWindow, TheFirstViewOfAGameIsCentredOnTheCurrentUnit) {
  ::setenv("QUORVALE_SEED", std::to_string(GetParam()).c_str(), 1);
  Journey j("larger_window_" + std::to_string(GetParam()));
  Seen s;
  answer_and_check(j, s);
  journeys::start_at_main_menu(j, [] {
    const Rect r = window_rect(g_main_window);
    move_window(g_main_window, r.left, r.top, 1000, 760);
  });
  j.step("larger", [] { return journeys::at_main_menu() && client_rect(g_main_window).width() > 900; },
         [] { journeys::choose_menu_item(106); });  // Setup New Game
  j.step("setup", journeys::setup_screen_idle,
         [] { simulate_click(dialog_item(GameSetupClient::instance()->dialog(), 1212)); });
  // The first question's view is the one the window's size decides; once the
  // questions are answered the view follows the unit that is current then.
  std::string first_view;
  j.step("first_turn", journeys::my_quiet_turn, [&] {
    first_view = first_view_fault(false);
    screen_picture(j, "first_turn_screen.png");
  }, 120000);
  const bool ran = j.run();
  ::unsetenv("QUORVALE_SEED");
  ASSERT_TRUE(ran) << j.failure();
  EXPECT_EQ(s.first_view, "");
  EXPECT_EQ(first_view, "");
  EXPECT_TRUE(s.faults.empty()) << testing::PrintToString(s.faults);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LargerWindow, ::testing::Values(101, 102, 103, 104, 105, 106));

}  // namespace
