// What window_proc does on every screen: private messages and their payloads,
// dropped files, the mail hand-off, and the error list and password dialogs.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "engine/player_config.h"
#include "platform/core/files.h"
#include "platform/core/mail.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/texts.h"
#include "settings/util.h"
#include "shell/app_messages.h"
#include "shell/ui_call.h"
#include "shell/window_services.h"
#include "tests/shell/shell_test_util.h"
#include "tests/support/temp_install.h"

namespace {

using namespace plat;
using shelltest::MainWindow;
using shelltest::RecordingScreen;

// The worker thread posts two messages through the screen services, and this thread, which owns
// the window, then posts a text of its own. Each message must reach the screen here and in posting
// order.
TEST(ClientBase, WorkerMessagesArriveOnTheUiThreadAndTheirTextsAreFreed) {
  auto* screen = new RecordingScreen;
  MainWindow main(screen);
  WindowScreenServices services;
  set_screen_services(&services);
  // The thread is joined before anything is pumped, so both posts have to return without waiting
  // for the window thread. A post that waited for its receiver would deadlock here.
  std::thread([] {
    AppMessage game;
    game.id = UM_LISTING_GAME;
    game.text = "a game entry";  // a heap text that the receiver frees
    screen_services().post_app_message(AppWindow::main, std::move(game));
    AppMessage done;
    done.id = UM_LISTING_DONE;
    screen_services().post_app_message(AppWindow::main, std::move(done));
  }).join();
  // The heap copy travels in the LParam and belongs to the receiver once posted, so the test
  // doesn't free it.
  post_message(g_main_window, UM_SCREEN_TEXT, 0, reinterpret_cast<LParam>(dup_string("shown")));
  // The messages and the text are recorded in separate lists, so the wait covers both before
  // either is compared.
  ASSERT_TRUE(shelltest::pump_until([&] { return screen->app_messages.size() == 2 && !screen->texts.empty(); }));
  set_screen_services(nullptr);
  EXPECT_EQ(screen->app_messages, (std::vector<unsigned>{UM_LISTING_GAME, UM_LISTING_DONE}));
  for (std::thread::id id : screen->app_threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(screen->texts, (std::vector<std::string>{"shown"}));
}

TEST(ClientBase, CommonCommandsAndTheRestReachTheScreen) {
  auto* screen = new RecordingScreen;
  MainWindow main(screen);
  send_message(g_main_window, WM_COMMAND, 4242, 0);
  send_message(g_main_window, WM_COMMAND, 2670, 0);  // a common command: not the screen's
  // send_message returns after the window has handled the command, so the list can be read without
  // pumping. 2670 must be absent from it.
  EXPECT_EQ(screen->commands, (std::vector<unsigned>{4242}));
  // Exit asks may_exit, then closes the main window through WM_CLOSE.
  send_message(g_main_window, WM_COMMAND, 105, 0);
  ASSERT_TRUE(shelltest::pump_until([] { return g_quit; }));
}

// A close that arrives while a question is open (a window manager's close
// button, the desktop's session ending) waits: the code that asked goes on
// with what it asked about. Once the question is answered the window closes.
struct OpenQuestion {
  // A message number of the dialog's own, in the range from WM_USER up that is left to private
  // use.
  static constexpr unsigned kAnswer = WM_USER + 771;
  // Both fields start at the value that fails the test, so a dialog that never handles kAnswer
  // can't pass by accident.
  bool quit_while_open = true;
  bool window_while_open = false;
  static LResult proc(Hwnd d, unsigned msg, WParam, LParam lp) {
    // Set from the LParam of WM_INITDIALOG and kept for later messages, which don't carry the
    // pointer. Being static, it serves one open question at a time.
    static OpenQuestion* q = nullptr;
    if (msg == WM_INITDIALOG) {
      q = reinterpret_cast<OpenQuestion*>(lp);
      post_message(g_main_window, WM_CLOSE, 0, 0);
      post_message(d, kAnswer, 0, 0);  // behind the close
      return 1;
    }
    if (msg == kAnswer) {
      // By now the close posted ahead of kAnswer has left the queue, so these two values show what
      // it did while the question was still open.
      q->quit_while_open = g_quit;
      q->window_while_open = is_window(g_main_window);
      end_dialog(d, IDOK);
      return 1;
    }
    return 0;
  }
};

TEST(ClientBase, TheMainWindowDoesNotCloseUnderAnOpenQuestionAndClosesOnceItIsAnswered) {
  static const DialogTemplate kQuestion{9071, 120, 40, "MS Sans Serif", 8, WS_POPUP | WS_VISIBLE | WS_CAPTION,
                                        "A question", {}};
  auto* screen = new RecordingScreen;
  MainWindow main(screen);
  // g_quit is global and an earlier test in the same process may have left it true, which would
  // look like a close that wasn't held.
  g_quit = false;
  OpenQuestion question;
  // dialog_box returns after end_dialog, so the proc can write into this local through the pointer
  // for as long as the dialog lives.
  EXPECT_EQ(dialog_box(kQuestion, g_main_window, OpenQuestion::proc, reinterpret_cast<LParam>(&question)), IDOK);
  EXPECT_FALSE(question.quit_while_open);
  EXPECT_TRUE(question.window_while_open);
  EXPECT_FALSE(modal_loop_running());
  // The close was held, not lost: nobody asks again.
  ASSERT_TRUE(shelltest::pump_until([] { return g_quit; }));
}

// ---- dropped files

class DroppedFiles : public ::testing::Test {
 protected:
  // Saved games get a folder that exists and maps one that doesn't, so the extension of a dropped
  // file decides whether its copy can succeed.
  void SetUp() override {
    screen = new RecordingScreen;
    main = std::make_unique<MainWindow>(screen);
    set_string_property(PROP_QSG_FILE_PATH, games.path().c_str());
    set_string_property(PROP_QMP_FILE_PATH, (games.path() + "/no such folder").c_str());
  }
  // Creates the file in the source folder and returns its full path, the form in which a drop
  // names it.
  std::string dropped(const std::string& name, const std::string& contents) {
    testsupport::write_file(source.file(name), contents);
    return source.file(name);
  }
  // Declared ahead of main: members are destroyed in reverse order, so the window goes before the
  // folders it works on.
  testsupport::TempDir source, games;
  RecordingScreen* screen = nullptr;
  std::unique_ptr<MainWindow> main;
};

TEST_F(DroppedFiles, ASavedGameWithACapitalExtensionIsCopiedIntoItsFolder) {
  // This test takes the whole way through the window's drop message and therefore has to pump. The
  // tests below call handle_dropped_files directly and look at the result at once.
  drag_accept_files(g_main_window, true);
  simulate_drop(g_main_window, {dropped("Game.QSG", "saved game")});
  ASSERT_TRUE(shelltest::pump_until([&] { return plat::path_exists(games.file("Game.QSG")); }));
  EXPECT_EQ(testsupport::read_file(games.file("Game.QSG")), "saved game");
  EXPECT_TRUE(screen->boxes.empty());
}

TEST_F(DroppedFiles, ShortPathsOtherExtensionsAndTwoLetterExtensionsAreSkipped) {
  // One name for each reason to skip: a two-letter extension, a foreign extension, and a path that
  // is nothing but the extension. Skipping is silent, with no box and no copy.
  screen->handle_dropped_files({dropped("a.qs", "x"), dropped("notes.txt", "x"), ".qsg"});
  EXPECT_TRUE(plat::list_directory(games.path()).empty());
  EXPECT_TRUE(screen->boxes.empty());
}

TEST_F(DroppedFiles, AnExistingFileIsReplacedOnlyWhenTheUserSaysYes) {
  testsupport::write_file(games.file("turn.qsg"), "old");
  // box_answer is what the recording screen returns from a message box, so no real box waits for a
  // click.
  screen->box_answer = IDNO;
  screen->handle_dropped_files({dropped("turn.qsg", "new")});
  EXPECT_EQ(testsupport::read_file(games.file("turn.qsg")), "old");
  ASSERT_EQ(screen->boxes.size(), 1u);
  // A recorded box reads as its title, a colon and a space, then its text.
  EXPECT_EQ(screen->boxes[0], "Overwrite?: The File turn.qsg already exists. Overwrite?");
  screen->box_answer = IDYES;
  screen->handle_dropped_files({dropped("turn.qsg", "new")});
  EXPECT_EQ(testsupport::read_file(games.file("turn.qsg")), "new");
  EXPECT_EQ(plat::list_directory(games.path()), (std::vector<std::string>{"turn.qsg"}));  // no temporary left
}

TEST_F(DroppedFiles, AFailedCopyIsReported) {
  screen->handle_dropped_files({dropped("world.qmp", "map")});  // its folder does not exist
  ASSERT_EQ(screen->boxes.size(), 1u);
  // rfind with position 0 can match at the start alone, so this tests the prefix and leaves the
  // rest of the message open.
  EXPECT_EQ(screen->boxes[0].rfind("Copy Error: The file ", 0), 0u) << screen->boxes[0];
}

TEST_F(DroppedFiles, ANameThatIsNotPlainIsRefused) {
  // Both names end in .qsg, which leaves the colon and the tab as the reason for refusal. Unlike a
  // skipped file, each refused one gets its own box.
  screen->handle_dropped_files({dropped("bad:name.qsg", "x"), dropped("tab\tname.qsg", "x")});
  EXPECT_TRUE(plat::list_directory(games.path()).empty());
  ASSERT_EQ(screen->boxes.size(), 2u);
  EXPECT_NE(screen->boxes[0].find("cannot be used"), std::string::npos) << screen->boxes[0];
}

// ---- mail hand-off

TEST(MailHandOff, TheSavedGameGoesToTheMailProgramOrTheUserIsTold) {
  auto* screen = new RecordingScreen;
  MainWindow main(screen);
  std::string got_path, got_subject;
  bool available = true;
  // The hook captures available by reference, so changing the variable later switches the same
  // hook from success to failure. The previous hook is kept and put back at the end.
  MailHook old = set_mail_hook([&](const std::string& path, const std::string& subject) {
    got_path = path;
    got_subject = subject;
    return available;
  });
  // Both parameters carry heap strings: the path in the WParam and the subject in the LParam.
  post_message(g_main_window, UM_MAIL_GAME, reinterpret_cast<WParam>(dup_string("/games/turn.qsg")),
               reinterpret_cast<LParam>(dup_string("Your turn in Quorvale")));
  ASSERT_TRUE(shelltest::pump_until([&] { return !got_path.empty(); }));
  EXPECT_EQ(got_path, "/games/turn.qsg");
  EXPECT_EQ(got_subject, "Your turn in Quorvale");
  EXPECT_TRUE(screen->boxes.empty());

  available = false;
  post_message(g_main_window, UM_MAIL_GAME, reinterpret_cast<WParam>(dup_string("/games/next.qsg")),
               reinterpret_cast<LParam>(dup_string("Next")));
  ASSERT_TRUE(shelltest::pump_until([&] { return !screen->boxes.empty(); }));
  // The box has to name the saved game as well as the reason, so the user learns which file wasn't
  // sent.
  EXPECT_NE(screen->boxes[0].find("No mail program is available."), std::string::npos);
  EXPECT_NE(screen->boxes[0].find("/games/next.qsg"), std::string::npos);
  set_mail_hook(old);
}

// ---- dialogs 127 and 158

// A screen whose timer acts on the dialog that is open.
class DialogDriver : public RecordingScreen {
 public:
  // Runs from the timer of the main window, which keeps firing while a dialog's modal loop runs.
  // It acts when the active window is a dialog built from a template, and does nothing while act
  // is empty.
  int on_timer(Hwnd w, WParam wp, LParam) override {
    Hwnd d = active_window();
    if (d && d != g_main_window && dialog_template_of(d) && act) act(d);
    return 0;
  }
  std::function<void(Hwnd)> act;
};

TEST(SharedDialogs, TheErrorListShowsOneLinePerCodeEndingInTheCode) {
  load_texts();
  auto* screen = new DialogDriver;
  MainWindow main(screen);
  std::string list, heading, title;
  // The texts are read while the dialog is open, because its controls are gone when
  // show_error_list returns.
  screen->act = [&](Hwnd d) {
    list = dialog_item_text(d, 1224);
    heading = dialog_item_text(d, 1225);
    title = window_text(d);
    button_click(dialog_item(d, IDOK));
  };
  // The timer has to run before the call below, which blocks until act clicks OK.
  set_timer(g_main_window, 5, 20);
  LResult r = screen->show_error_list("Game Errors", {1, 2, 3});
  kill_timer(g_main_window, 5);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(title, "Game Errors");
  EXPECT_EQ(heading, "The Following Errors Were Reported:");
  std::string expected;
  // Each line is the error's text with its code in brackets, so code 2 ends in "(2)" and a line
  // break.
  for (int code : {1, 2, 3}) expected += std::string(get_error_text(code)) + "(" + std::to_string(code) + ")\r\n";
  EXPECT_EQ(list, expected);
}

TEST(SharedDialogs, ASeatWithANameAndNoPasswordIsNotAsked) {
  auto* screen = new DialogDriver;
  MainWindow main(screen);
  int shown = 0;
  screen->act = [&](Hwnd) { ++shown; };
  PlayerConfig seat;
  seat.m_name = "Ann";
  seat.m_password = "";
  EXPECT_TRUE(screen->ask_player_password(seat, "Login"));
  EXPECT_EQ(shown, 0);
}

TEST(SharedDialogs, ThePasswordCheckFailsClosedAfterThreeWrongEntries) {
  auto* screen = new DialogDriver;
  MainWindow main(screen);
  // An empty entry counts as a wrong one and uses up a try.
  std::vector<std::string> entries = {"wrong", "", "also wrong"};
  std::vector<std::string> positions;
  std::size_t next = 0;
  screen->act = [&](Hwnd d) {
    positions.push_back(dialog_item_text(d, 1474) + "/" + dialog_item_text(d, 1473));
    // Past the end of the list an empty text is typed, so an unexpected fourth dialog would raise
    // next to 4 instead of reading out of range.
    set_dialog_item_text(d, 1471, next < entries.size() ? entries[next] : "");
    ++next;
    button_click(dialog_item(d, IDOK));
  };
  set_timer(g_main_window, 5, 20);
  PlayerConfig seat;
  seat.m_seat_index = 2;
  seat.m_name = "Ann";
  seat.m_password = "secret";
  EXPECT_FALSE(screen->ask_player_password(seat, "Login"));
  EXPECT_EQ(next, 3u);
  // The seat index counts from 0 and the label from 1, so index 2 is shown as position 3.
  EXPECT_EQ(positions[0], "Player Position # 3/Ann");

  // Each call has its own three tries: after the earlier refusal, one wrong entry and then the
  // right one still succeed.
  entries = {"nope", "secret"};
  next = 0;
  EXPECT_TRUE(screen->ask_player_password(seat, "Login"));
  EXPECT_EQ(next, 2u);
  kill_timer(g_main_window, 5);
}

TEST(SharedDialogs, ANewSeatTakesTheEnteredNameOrSomebody) {
  auto* screen = new DialogDriver;
  MainWindow main(screen);
  ColorRef background = 0;
  screen->act = [&](Hwnd d) {
    // The pixel has to be read before the click, while the dialog still exists.
    background = window_pixel(d, 2, 2);
    set_dialog_item_text(d, 1471, "pw");
    button_click(dialog_item(d, IDOK));
  };
  set_timer(g_main_window, 5, 20);
  PlayerConfig seat;
  seat.m_secondary_color = {20, 120, 60};
  EXPECT_TRUE(screen->ask_player_password(seat, "New Player"));
  kill_timer(g_main_window, 5);
  EXPECT_EQ(background, rgb(20, 120, 60));  // painted in the seat's secondary colour
  // No name was typed, so the seat gets the fallback, while the typed password is stored as it
  // stands.
  EXPECT_STREQ(seat.m_name.get(), "Somebody");
  EXPECT_STREQ(seat.m_password.get(), "pw");
}

// The game's start and the engine ask from their own threads: the dialog is
// shown on the window thread while they wait, and the seat keeps what was typed.
TEST(SharedDialogs, APasswordAskedFromAWorkerIsAnsweredOnTheWindowThreadAndKept) {
  auto* screen = new DialogDriver;
  MainWindow main(screen);
  WindowScreenServices services;
  set_screen_services(&services);
  install_ui_call_window();
  std::thread::id shown_on;
  screen->act = [&](Hwnd d) {
    shown_on = std::this_thread::get_id();
    set_dialog_item_text(d, 1471, "north");
    button_click(dialog_item(d, IDOK));
  };
  set_timer(g_main_window, 5, 20);
  PlayerConfig seat;
  // -1 means no answer yet, and 0 or 1 is the result. It is atomic because the worker writes it
  // while this thread polls it.
  std::atomic<int> answer{-1};
  std::thread worker([&] { answer = screen_services().ask_player_password(seat, "New Player") ? 1 : 0; });
  // This thread must pump before it joins: the worker waits for a dialog that is shown here, so
  // joining first would leave both waiting.
  const bool answered = shelltest::pump_until([&] { return answer.load() >= 0; });
  worker.join();
  kill_timer(g_main_window, 5);
  // Cleared ahead of ASSERT_TRUE, which leaves the test at once on failure, while services is a
  // local the global pointer must not outlive.
  set_screen_services(nullptr);
  ASSERT_TRUE(answered);
  EXPECT_EQ(answer.load(), 1);
  EXPECT_EQ(shown_on, std::this_thread::get_id());
  EXPECT_STREQ(seat.m_password.get(), "north");
  EXPECT_STREQ(seat.m_name.get(), "Somebody");
}

}  // namespace
