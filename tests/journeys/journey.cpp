/*
 * Drives the real program from a timer on a tiny window of the test's own. run() enters the
 * program's message loop, and an ordinary tick does at most one thing: it answers a box, answers a
 * standing dialog, takes the next ready step or asks the program to close. Timer ticks also arrive
 * in the loops of modal dialogs, so later steps can answer what an earlier step opened. The
 * constructor lays out the folders and swaps environment variables and hooks; the destructor puts
 * them back.
 */
#include "tests/journeys/journey.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/library.h"
#include "platform/core/mail.h"
#include "platform/gui/common_dialogs.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "settings/property_store.h"
#include "shell/main_menu.h"
#include "shell/program.h"

namespace fs = std::filesystem;

extern char** environ;

namespace journeys {

namespace {

// Names the folders a journey started in a new process takes over, and the
// per-user folder of its own a second program has under them.
constexpr const char* kContinuedRoot = "QUORVALE_JOURNEY_CONTINUES";
constexpr const char* kOwnUser = "QUORVALE_JOURNEY_USER";

// The '=' check keeps a longer name that merely starts with the variable's from matching. Equal
// first n characters mean the entry is at least n long, so entry[n] is at worst its terminator.
bool names(const char* entry, const char* variable) {
  const std::size_t n = std::strlen(variable);
  return std::strncmp(entry, variable, n) == 0 && entry[n] == '=';
}

// The test binary again, running one test on the journey's folders; -1 when
// it could not start.
pid_t spawn_test(const std::string& root, const std::string& test_name, const std::string& user) {
  // The environment list holds bare pointers into these two strings, so both must live until
  // posix_spawn returns.
  const std::string root_entry = std::string(kContinuedRoot) + "=" + root;
  const std::string user_entry = std::string(kOwnUser) + "=" + user;
  std::vector<char*> env;
  // Inherited values of both names are dropped first. The child then sees one root, and with an
  // empty user it gets no leftover folder name from a parent that was itself started this way.
  for (char** e = environ; *e; ++e)
    if (!names(*e, kContinuedRoot) && !names(*e, kOwnUser)) env.push_back(*e);
  env.push_back(const_cast<char*>(root_entry.c_str()));
  if (!user.empty()) env.push_back(const_cast<char*>(user_entry.c_str()));
  env.push_back(nullptr);
  std::string filter = "--gtest_filter=" + test_name;
  char exe[] = "/proc/self/exe";
  char* argv[] = {exe, filter.data(), nullptr};
  pid_t child = 0;
  // posix_spawn returns an error number rather than -1, so anything but 0 becomes -1 here.
  return posix_spawn(&child, exe, nullptr, nullptr, argv, env.data()) == 0 ? child : -1;
}

// A steady clock, so that a change of the system time cannot trip or stretch a timeout.
long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Keeps an environment variable for the life of the journey.
class Env {
 public:
  Env(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    setenv(name, value.c_str(), 1);
  }
  ~Env() {
    if (m_old)
      setenv(m_name.c_str(), m_old->c_str(), 1);
    else
      unsetenv(m_name.c_str());
  }

 private:
  std::string m_name;
  // Empty when the variable was not set at all, which differs from being set to "": the destructor
  // unsets it in the first case and restores "" in the second.
  std::optional<std::string> m_old;
};

constexpr unsigned kTick = 1;

// Set only while run() is in the program's loop. It lets the free function settle() reach the
// journey; outside a run settle() just pumps messages.
Journey* g_running = nullptr;

}  // namespace

// What the process had before the journey: destroying the Env objects restores the variables, and
// the destructor hands the three hooks back.
struct Journey::Saved {
  std::vector<std::unique_ptr<Env>> env;
  plat::ShellOpenHook shell_open;
  plat::MailHook mail;
  plat::FileDialogHook file_dialog;
};

Journey::Journey(std::string name) : m_name(std::move(name)), m_saved(std::make_unique<Saved>()) {
  if (const char* kept = std::getenv(kContinuedRoot); kept && *kept) {
    m_root = kept;
    m_continues = true;
  } else {
    // The process id keeps journeys running in parallel apart. Ids are reused, so whatever an
    // earlier process left under the same name is removed.
    m_root = (fs::temp_directory_path() / ("quorvale-journey-" + m_name + "-" + std::to_string(::getpid()))).string();
    fs::remove_all(m_root);
  }
  m_install = m_root + "/install";
  m_user = m_root + "/user";
  // Only a continuing journey looks at this name. With root /tmp/r and the name "second" its
  // folders are in /tmp/r/second, while the installation stays shared.
  if (const char* own = std::getenv(kOwnUser); m_continues && own && *own) m_user = m_root + "/" + own;
  const char* installed = std::getenv("QUORVALE_JOURNEY_INSTALL");
  if (installed && *installed) {
    m_install = installed;
  } else if (!m_continues) {
    // A copy of the staged installation.
    fs::create_directories(m_install);
    fs::copy(fs::path(QUORVALE_STAGE_DIR) / "Data", fs::path(m_install) / "Data", fs::copy_options::recursive);
  }
  for (const char* d : {"config", "state", "cache", "data"}) fs::create_directories(m_user + "/" + d);
  auto& env = m_saved->env;
  env.push_back(std::make_unique<Env>("QUORVALE_INSTALL_DIR", m_install));
  env.push_back(std::make_unique<Env>("XDG_CONFIG_HOME", m_user + "/config"));
  env.push_back(std::make_unique<Env>("XDG_STATE_HOME", m_user + "/state"));
  env.push_back(std::make_unique<Env>("XDG_CACHE_HOME", m_user + "/cache"));
  env.push_back(std::make_unique<Env>("XDG_DATA_HOME", m_user + "/data"));
  const char* plugins = std::getenv("QUORVALE_JOURNEY_PLUGINS");
  plat::set_plugin_directory(plugins && *plugins ? plugins : QUORVALE_STAGE_DIR);
  // The browser and the mail program are the only things outside the program.
  m_saved->shell_open = plat::set_shell_open_hook([this](const std::string& target) {
    opened.push_back(target);
    return true;
  });
  m_saved->mail = plat::set_mail_hook([this](const std::string& attachment, const std::string& subject) {
    mailed.push_back(subject + " | " + attachment);
    return true;
  });
  // The title is noted before the answer, which may itself show a dialog and run later steps.
  // Without a file_answer the dialog counts as cancelled.
  m_saved->file_dialog = plat::set_file_dialog_hook([this](const plat::FileDialogRequest& r) {
    file_dialogs.push_back(r.title);
    return file_answer ? file_answer(r) : std::nullopt;
  });
  fs::create_directories(picture_path(""));
}

// The hooks capture this journey, so they must be replaced before it is gone. Only the journey
// that made the root removes it, hence programs started on it must be waited for first. The error
// code keeps a failed removal from throwing out of the destructor.
Journey::~Journey() {
  plat::set_shell_open_hook(m_saved->shell_open);
  plat::set_mail_hook(m_saved->mail);
  plat::set_file_dialog_hook(m_saved->file_dialog);
  plat::set_plugin_directory("");
  m_saved->env.clear();
  reset_property_store();
  std::error_code ec;
  if (!m_continues) fs::remove_all(m_root, ec);
}

int Journey::run_in_new_process(const std::string& test_name) const {
  return wait_for_program(spawn_test(m_root, test_name, ""));
}

long Journey::start_other_program(const std::string& test_name, const std::string& user) const {
  return spawn_test(m_root, test_name, user);
}

int Journey::wait_for_program(long pid) {
  // A failed start arrives here as -1, which waitpid would take to mean any child.
  if (pid <= 0) return -1;
  int status = 0;
  if (waitpid(static_cast<pid_t>(pid), &status, 0) != pid) return -1;
  // A program ended by a signal has no exit status and gives -1, so it cannot pass for a success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Journey::always(int template_id, std::function<void(plat::Hwnd)> act) {
  m_standing[template_id] = std::move(act);
}

// Steps are only appended and m_next is not reset, so a second run() goes on with the steps added
// since the first.
void Journey::step(std::string name, Check ready, Act act, int timeout_ms) {
  m_steps.push_back({std::move(name), std::move(ready), std::move(act), timeout_ms});
}

std::string Journey::picture_path(const std::string& name) const {
  return std::string(QUORVALE_SCREENSHOT_DIR) + "/" + m_name + (name.empty() ? "" : "/" + name);
}

bool Journey::picture(plat::Hwnd w, const std::string& name) const {
  return w && plat::is_window(w) && plat::save_window_png(w, picture_path(name));
}

bool Journey::run(int total_timeout_ms) {
  plat::init_window_system();
  // Static, so the class is registered once even when a journey runs several times.
  static bool registered = plat::register_window_class({"JourneyDriver", &Journey::driver_proc});
  (void)registered;
  m_driver = plat::create_window("JourneyDriver", "", plat::WS_POPUP, 0, 0, 1, 1, nullptr);
  plat::set_window_user_data(m_driver, reinterpret_cast<plat::LParam>(this));
  m_total_timeout = total_timeout_ms;
  m_started = m_step_started = now_ms();
  plat::set_timer(m_driver, kTick, 25);
  reset_property_store();  // the program reads the copy's settings afresh
  reset_tutorial_offer_for_tests();  // as in a new process: a run may follow another
  g_running = this;
  run_program(plat::SW_SHOWNORMAL);
  g_running = nullptr;
  plat::kill_timer(m_driver, kTick);
  plat::destroy_window(m_driver);
  m_driver = nullptr;
  // Nothing of this run is left for the next.
  plat::Msg m;
  while (plat::peek_message(m)) {
  }
  g_quit = false;
  // Closing early is a failure even when no step timed out: with 3 of 5 steps taken, m_next is 3
  // and the message names step 4.
  if (m_failure.empty() && m_next < m_steps.size())
    m_failure = "the program closed before step " + std::to_string(m_next + 1) + " (" + m_steps[m_next].name + ")";
  return m_failure.empty();
}

plat::LResult Journey::driver_proc(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  if (msg == plat::WM_TIMER && wp == kTick) {
    if (auto* self = reinterpret_cast<Journey*>(plat::window_user_data(w))) self->tick();
    return 0;
  }
  return plat::default_window_proc(w, msg, wp, lp);
}

// Walks the visible windows of the main window and of the active one, if that is another. A hidden
// window ends the walk there, children included, and each text is kept once.
void Journey::note_backslashes() {
  auto note = [this](const std::string& text) {
    if (text.find('\\') != std::string::npos &&
        std::find(backslash_texts.begin(), backslash_texts.end(), text) == backslash_texts.end())
      backslash_texts.push_back(text);
  };
  std::function<void(plat::Hwnd)> walk = [&](plat::Hwnd w) {
    if (!w || !plat::is_window(w) || !plat::is_visible(w)) return;
    note(plat::window_text(w));
    for (plat::Hwnd c : plat::child_windows(w)) walk(c);
  };
  walk(g_main_window);
  if (plat::Hwnd a = plat::active_window(); a && a != g_main_window) walk(a);
  note(plat::shown_message_box_text());
}

// Keeps the first reason and takes the pictures while the screen still shows the trouble. Nothing
// is closed here; the following ticks do that.
void Journey::give_up(const std::string& why) {
  if (m_giving_up) return;
  m_giving_up = true;
  m_failure = why;
  std::fprintf(stderr, "journey %s: %s\n", m_name.c_str(), why.c_str());
  picture(g_main_window, "failed.png");
  if (plat::Hwnd a = plat::active_window(); a && a != g_main_window) picture(a, "failed_dialog.png");
}

void Journey::tick() {
  const long long t = now_ms();
  if (m_giving_up) {
    // Close whatever is open, down to the main window, and leave the loop.
    for (int answer : {plat::IDCANCEL, plat::IDOK, plat::IDNO})
      if (plat::answer_message_box(answer)) break;
    if (plat::Hwnd a = plat::active_window(); a && a != g_main_window && plat::dialog_template_of(a))
      plat::end_dialog(a, plat::IDCANCEL);
    g_quit = true;
    // An empty message, so that a loop waiting for input wakes up and can see g_quit.
    if (g_main_window) plat::post_message(g_main_window, plat::WM_NULL, 0, 0);
    return;
  }
  if (t - m_started > m_total_timeout) {
    give_up("the journey took longer than " + std::to_string(m_total_timeout / 1000) + " s");
    return;
  }
  if (m_box_answer)
    if (std::string text = plat::shown_message_box_text(); !text.empty()) {
      boxes.push_back(text);
      // When the chosen answer is not accepted, as Yes may not be on a box with only OK, OK is
      // tried instead.
      if (!plat::answer_message_box(m_box_answer)) plat::answer_message_box(plat::IDOK);
      return;
    }
  if (!m_standing.empty())
    if (plat::Hwnd a = plat::active_window(); a && plat::dialog_template_of(a))
      if (auto it = m_standing.find(plat::dialog_template_of(a)->id); it != m_standing.end()) {
        // A dialog being answered is not answered again from inside its answer.
        if (std::find(m_answering.begin(), m_answering.end(), a) != m_answering.end()) return;
        auto act = it->second;  // it may open a nested loop in which the map changes
        // A stack, because an act may run a nested loop in which another dialog gets its own
        // standing answer.
        m_answering.push_back(a);
        act(a);
        m_answering.pop_back();
        return;
      }
  // While an act settles its input only the standing answers act: a question
  // that its input raised is answered as a person would, the next step waits.
  if (m_hold) return;
  if (m_next >= m_steps.size()) {
    // Every step acted: close the program as a person would, from its window,
    // and say yes to leaving.
    if (!plat::shown_message_box_text().empty()) {
      if (!plat::answer_message_box(plat::IDYES)) plat::answer_message_box(plat::IDOK);
      return;
    }
    // m_step_started now holds the time of the last close request, so requests are at least half a
    // second apart and a slow closing is not flooded.
    if (g_main_window && t - m_step_started > 500) {
      m_step_started = t;
      plat::post_message(g_main_window, plat::WM_CLOSE, 0, 0);
    }
    return;
  }
  Step& s = m_steps[m_next];
  if (!s.ready()) {
    // The wait counts from when the previous step was taken, so the time its act spent is part of
    // it.
    if (t - m_step_started > s.timeout_ms)
      give_up("step " + std::to_string(m_next + 1) + " (" + s.name + ") did not become ready in " +
              std::to_string(s.timeout_ms / 1000) + " s");
    return;
  }
  char prefix[8];
  std::snprintf(prefix, sizeof prefix, "%02zu_", m_next + 1);
  const std::string base = prefix + s.name;
  picture(g_main_window, base + ".png");
  if (plat::Hwnd a = plat::active_window(); a && a != g_main_window) picture(a, base + "_window.png");
  if (watch_paths) note_backslashes();
  // The step counts as taken before it acts: its act may run a modal loop in
  // which the next steps answer what it opened.
  ++m_next;
  m_step_started = t;
  // Copied, because the act may add steps, and a growing m_steps would move the one being run.
  Act act = s.act;
  if (act) act();
}

bool on_installed_game() {
  const char* v = std::getenv("QUORVALE_JOURNEY_INSTALL");
  return v && *v;
}

std::optional<std::string> show_file_dialog(const plat::FileDialogRequest& request) {
  // With the journey's hook still in place the request would come straight back to file_answer.
  // The call returns once the dialog closes; the next steps answer it from inside its loop.
  plat::FileDialogHook journeys_hook = plat::set_file_dialog_hook(nullptr);
  std::optional<std::string> chosen = plat::run_file_dialog(request);
  plat::set_file_dialog_hook(std::move(journeys_hook));
  return chosen;
}

// Looks at the active window only: a dialog of this template lying under another one gives null.
plat::Hwnd active_dialog_of_template(int template_id) {
  plat::Hwnd a = plat::active_window();
  const plat::DialogTemplate* t = a ? plat::dialog_template_of(a) : nullptr;
  return t && t->id == template_id ? a : nullptr;
}

void settle() {
  // A count rather than a flag, so that a settle() inside another does not release the steps too
  // early.
  if (g_running) ++g_running->m_hold;
  plat::pump_pending();
  if (g_running) --g_running->m_hold;
}

bool choose_menu_item(unsigned id) {
  return g_main_window && plat::trigger_menu_item(plat::window_menu(g_main_window), id);
}

}  // namespace journeys
