// A journey: the real program (its main window, screens and message loop) run
// in this process from a fresh installation copy and fresh per-user folders,
// and a list of steps, each waiting until what it needs is on screen and then
// acting as a person would, by synthetic keys, clicks and drags. Each step
// leaves pictures of what it saw. The program loads its texts once per
// process, so each journey runs in a process of its own (CTest runs them so),
// and a restart of the program is a new process (run_in_new_process).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/common_dialogs.h"
#include "platform/gui/types.h"

namespace journeys {

class Journey {
 public:
  using Check = std::function<bool()>;
  using Act = std::function<void()>;

  explicit Journey(std::string name);
  ~Journey();
  Journey(const Journey&) = delete;
  Journey& operator=(const Journey&) = delete;

  // Adds a step: once ready() holds, the pictures are taken and act() runs.
  // A step whose act opens a modal dialog leaves the next steps to answer it.
  void step(std::string name, Check ready, Act act, int timeout_ms = 30000);
  // A standing answer: whenever a dialog of the template is the active
  // window, act on it (the questions a game asks at any time).
  void always(int template_id, std::function<void(plat::Hwnd)> act);
  // Every message box answered so (0: left to the steps), its text kept in
  // boxes.
  void answer_boxes(int answer) { m_box_answer = answer; }
  std::vector<std::string> boxes;
  // Runs the program until every step has acted and the program has closed
  // (the last step must close it, or the journey closes it from the main
  // menu); false, with failure() saying why, when a step timed out. Steps
  // added afterwards run in a new start of the program on the same folders.
  bool run(int total_timeout_ms = 480000);
  const std::string& failure() const { return m_failure; }
  // Ends the journey from a step that found something wrong.
  void fail(const std::string& why) { give_up(why); }
  // Starts the program again as a new process on this journey's
  // installation and per-user folders: the test binary runs the one test
  // named, whose Journey takes the folders over (continues()). Its exit
  // status: 0 when that test passed.
  int run_in_new_process(const std::string& test_name) const;
  // Starts a second program at once, beside this one: a new process on this
  // journey's installation with per-user folders of its own (`user`, a folder
  // under the journey's root), running the one test named. Its process id, or
  // -1; wait_for_program waits for it and gives its exit status.
  long start_other_program(const std::string& test_name, const std::string& user) const;
  static int wait_for_program(long pid);
  // A folder that every program of the journey sees (what passes between
  // people, such as mail).
  const std::string& shared_dir() const { return m_root; }
  // True in the new process a journey started: its folders are the first
  // journey's, kept as they were.
  bool continues() const { return m_continues; }
  // The steps reached (for the test's messages).
  std::size_t steps_done() const { return m_next; }

  // Where the installation copy and the per-user folders are. With
  // QUORVALE_JOURNEY_INSTALL set the installation is that folder, used as it
  // is (an installed, read-only one), and the plug-ins are those in
  // QUORVALE_JOURNEY_PLUGINS.
  const std::string& install_dir() const { return m_install; }
  const std::string& user_dir() const { return m_user; }
  // Where the program keeps the player's own copy of a file of the
  // installation ("Data/Games/x.qsg").
  std::string mine(const std::string& relative) const { return m_user + "/data/Quorvale/" + relative; }
  // With watch_paths set, every text shown in a window or message box when a
  // step is taken that holds a backslash is kept in backslash_texts.
  bool watch_paths = false;
  std::vector<std::string> backslash_texts;
  // The journey's picture folder; a picture of a window into it.
  std::string picture_path(const std::string& name) const;
  bool picture(plat::Hwnd w, const std::string& name) const;

  // Texts a shell-open (the browser) and the mail program were given.
  std::vector<std::string> opened;
  std::vector<std::string> mailed;
  // What a person picks in the file dialog (nothing: Cancel), and the titles
  // of the file dialogs shown.
  std::function<std::optional<std::string>(const plat::FileDialogRequest&)> file_answer;
  std::vector<std::string> file_dialogs;

 private:
  struct Step {
    std::string name;
    Check ready;
    Act act;
    int timeout_ms;
  };
  static plat::LResult driver_proc(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp);
  void tick();
  void give_up(const std::string& why);
  void note_backslashes();

  std::string m_name;
  std::string m_root, m_install, m_user;
  bool m_continues = false;
  std::vector<Step> m_steps;
  std::map<int, std::function<void(plat::Hwnd)>> m_standing;
  int m_box_answer = 0;
  friend void settle();
  int m_hold = 0;
  std::vector<plat::Hwnd> m_answering;  // dialogs whose standing answer runs now
  std::size_t m_next = 0;
  long long m_step_started = 0;
  long long m_started = 0;
  int m_total_timeout = 0;
  bool m_giving_up = false;
  std::string m_failure;
  plat::Hwnd m_driver = nullptr;
  struct Saved;
  std::unique_ptr<Saved> m_saved;
};

// True when the journeys run on an installed game (QUORVALE_JOURNEY_INSTALL).
bool on_installed_game();

// Handles what is queued, as pump_pending does, without letting the next
// steps act meanwhile: for an act that waits for its own input to settle.
void settle();

// A file_answer that shows the program's own file dialog, for the steps to
// answer by input as a person would.
std::optional<std::string> show_file_dialog(const plat::FileDialogRequest& request);

// What is on screen, for the steps' checks.
plat::Hwnd active_dialog_of_template(int template_id);
// The main window's menu bar, and a command chosen from it as a click would.
bool choose_menu_item(unsigned id);

}  // namespace journeys
