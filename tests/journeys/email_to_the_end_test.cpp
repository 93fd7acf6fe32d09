// An e-mail game between two people, each at a program of their own with
// per-user folders of their own, both programs running all along: Ann's (this
// process) and Bea's (a second process). Each hand-off goes to the mail
// program; the other person saves the attachment and opens it in the program
// that opened the file before it. On the way: Ann's seat first given no name,
// Ann's empty password, Bea's name left blank when she registers, files cut
// short and changed on the way, a file opened out of turn, and a unit moved and
// found where it was left two hand-offs later.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Source/game_unit.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "playclient/game_play_client.h"
#include "setup/game_setup_client.h"
#include "setup/game_summary.h"
#include "shell/program.h"
#include "shell/progress_window.h"
#include "shell/settings_dialogs.h"
#include "tests/journeys/journey.h"
#include "tests/journeys/play_steps.h"

namespace {

using namespace plat;
using journeys::at_main_menu;
using journeys::Journey;
using journeys::play_client;
namespace fs = std::filesystem;

using journeys::kLeaveGame;
using journeys::kPasswordDialog;
using journeys::kPasswordEdit;
using journeys::kPasswordName;
using journeys::kReadyText;
using journeys::kStayAndLook;
constexpr const char* kBeasProgram = "Journeys.AnEmailGameToItsEndBeasProgram";
constexpr int kWaitForMail = 300000;

// The mail between the programs: a letter is the attachment of one hand-off,
// put whole into the addressee's mailbox, numbered by hand-off.
std::string letter(const Journey& j, const std::string& to, int n) {
  return j.shared_dir() + "/mail_for_" + to + "/letter" + std::to_string(n) + ".qsg";
}

std::string attachment_of(const std::string& mailed) { return mailed.substr(mailed.find(" | ") + 3); }

std::vector<char> bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void write_whole(const std::string& path, const std::vector<char>& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  {
    std::ofstream out(path + ".part", std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  fs::rename(path + ".part", path);
}

// One person at one program.
struct Person {
  Journey& j;
  std::string mailbox;   // whose mail this person reads
  std::string name;      // what the person types as a name (empty: left blank)
  std::string password;  // what the person types as a password
  int first_letter;      // the hand-offs this person makes: first, first + 2, ...
  std::string to_open;   // what the open-file dialog picks
  int saves = 0;
  std::vector<std::string> asked;  // each password dialog: title|name shown
  std::vector<bool> stay_offered;
  std::vector<std::string> ready_texts;
  bool stay = false;  // the next "Ready To Send" is answered Stay And Look
  int progress_over_question = 0;  // times a progress window was up over "Ready To Send"
  std::string typed_instead;  // a password typed in place of the own one

  std::string downloads() const { return j.user_dir() + "/Downloads"; }
  std::string games() const { return j.user_dir() + "/games"; }
  int letters_sent() const { return static_cast<int>(j.mailed.size()); }
};

void clear_edit(Hwnd edit) {
  simulate_click(edit);
  set_focus(edit);
  edit_set_selection(edit, 0, -1);
  simulate_key(edit, VK_DELETE);
  journeys::settle();
}

// The standing answers of a person: the file dialogs, the password dialog and
// the "Ready To Send" question, each leaving its picture.
void be(Person& p) {
  Journey& j = p.j;
  fs::create_directories(p.games());
  fs::create_directories(p.downloads());
  j.file_answer = [&p](const FileDialogRequest& r) -> std::optional<std::string> {
    if (r.save) return p.games() + "/handoff" + std::to_string(++p.saves) + ".qsg";
    return p.to_open;
  };
  journeys::answer_turn_questions(j);
  j.always(kPasswordDialog, [&p](Hwnd d) {
    p.j.picture(d, "password_" + std::to_string(p.asked.size() + 1) + ".png");
    const std::string shown = dialog_item_text(d, kPasswordName);
    p.asked.push_back(window_text(d) + "|" + shown);
    if (shown.empty() && !p.name.empty()) journeys::type_over(dialog_item(d, kPasswordName), p.name);
    const std::string typed = p.typed_instead.empty() ? p.password : p.typed_instead;
    if (typed.empty())
      clear_edit(dialog_item(d, kPasswordEdit));
    else
      journeys::type_over(dialog_item(d, kPasswordEdit), typed);
    simulate_click(dialog_item(d, IDOK));
  });
  j.always(IDD_READY_TO_SEND, [&p](Hwnd d) {
    p.j.picture(d, "ready_to_send_" + std::to_string(p.stay_offered.size() + 1) + ".png");
    const bool offered = is_visible(dialog_item(d, kStayAndLook));
    if (Hwnd progress = progress_dialog(); progress && is_visible(progress)) ++p.progress_over_question;
    p.stay_offered.push_back(offered);
    p.ready_texts.push_back(dialog_item_text(d, kReadyText));
    simulate_click(dialog_item(d, p.stay && offered ? kStayAndLook : kLeaveGame));
    p.stay = false;
  });
}

// The hand-off made and mailed, the program back at its main menu: the
// attachment goes to the other person's mailbox.
void hand_on(Person& p, const std::string& to, int mails) {
  p.j.step("handed_on_" + std::to_string(mails), [&p, mails] { return p.letters_sent() == mails && at_main_menu(); },
           [&p, to, mails] {
             const std::string file = attachment_of(p.j.mailed.back());
             write_whole(letter(p.j, to, p.first_letter + 2 * (mails - 1)), bytes_of(file));
           },
           kWaitForMail);
}

// The letter saved from the mail into Downloads (as `kept`, changed by `spoil`)
// and opened with Load Saved Game.
void open_letter(Person& p, int n, const std::string& kept,
                 std::function<void(std::vector<char>&)> spoil = nullptr) {
  p.j.step("letter_" + std::to_string(n) + "_" + kept,
           [&p, n] { return fs::exists(letter(p.j, p.mailbox, n)) && at_main_menu(); },
           [&p, n, kept, spoil] {
             std::vector<char> bytes = bytes_of(letter(p.j, p.mailbox, n));
             if (spoil) spoil(bytes);
             p.to_open = p.downloads() + "/" + kept;
             write_whole(p.to_open, bytes);
             journeys::choose_menu_item(155);  // Load Saved Game
           },
           kWaitForMail);
}

// The box a refused file brings, its text kept, answered OK.
void refused(Journey& j, const std::string& name, std::vector<std::string>& boxes) {
  j.step(name, [] { return !shown_message_box_text().empty(); }, [&boxes] {
    boxes.push_back(shown_message_box_text());
    answer_message_box(IDOK);
  });
}

// The unit moved and where it was left.
struct Moved {
  int32_t id = -1;
  MapLoc at;
};

// The first unit that can step onto a free square, moved one step by its
// arrow key.
void move_a_unit(Moved& moved) {
  for (int k = 0; k < 8 && moved.id < 0; ++k) {
    GameUnit* u = journeys::mover();
    if (!u) {
      if (!play_client()->current_unit()) return;
      simulate_key(g_main_window, VK_SPACE);
      journeys::settle();
      continue;
    }
    const int32_t id = u->m_unit_id;
    const MapLoc from = u->m_loc;
    for (int d = 0; d < 8; ++d) {
      MapLoc to = from;
      if (!journeys::step_from(to, d) || play_client()->top_unit_at(to)) continue;
      simulate_key(g_main_window, journeys::kDirectionKeys[d]);
      journeys::settle();
      const GameUnit* now = play_client()->find_unit(id);
      if (now && now->m_loc != from) {
        moved.id = id;
        moved.at = now->m_loc;
        return;
      }
    }
    if (journeys::mover() == u) simulate_key(g_main_window, VK_SPACE);
    journeys::settle();
  }
}

// This person's turns in the file just opened until the game is handed on
// (the program's `mails`-th mail): each turn `each` runs, then End Turn. Out of
// contact a person plays several turns in a row.
// When `each` answers true the person stops there, the turn left open.
void play_until_handed_on(Person& p, const std::string& name, int mails, std::function<bool()> each = nullptr,
                          std::function<void()> then = nullptr) {
  auto last = std::make_shared<int>(-1);
  p.j.step(name, [&p, name, mails, each, last] {
    if (p.letters_sent() >= mails) return true;
    if (!journeys::my_quiet_turn()) return false;
    GamePlayClient* c = play_client();
    if (c->m_turn == *last) return false;  // this turn is ending
    *last = c->m_turn;
    const bool stop = each && each();
    p.j.picture(g_main_window, name + "_turn_" + std::to_string(c->m_turn) + ".png");
    if (stop) return true;
    journeys::end_turn();
    return false;
  }, std::move(then), kWaitForMail);
}

// Marks the end of the game's journey for the other program.
std::string finished_mark(const Journey& j, const std::string& to) {
  return j.shared_dir() + "/mail_for_" + to + "/finished";
}

// What Ann's program keeps of the unit it moved.
struct Watch {
  Moved moved;
  int moved_in = 0;  // the letter in whose turns it moved
  bool looked = false;
  bool found_again = false;
  int last_letter = 0;
};

constexpr int kMostLetters = 16;

// Ann's file from Bea, letter n (4, 6, ...): a unit not moved yet is moved;
// one moved two hand-offs ago is looked for on the first turn. Once it was
// looked for and six hand-offs were made, she stops; otherwise she hands the
// game on and the next letter follows.
void ann_round(Person& ann, Watch& w, int n) {
  open_letter(ann, n, "from_bea_" + std::to_string(n) + ".qsg");
  auto first = std::make_shared<bool>(true);
  auto done = std::make_shared<bool>(false);
  play_until_handed_on(
      ann, "ann_plays_letter_" + std::to_string(n), n / 2 + 1,
      [&w, n, first, done] {
        if (*first) {
          *first = false;
          w.last_letter = n;
          if (w.moved.id >= 0 && w.moved_in == n - 2) {
            const GameUnit* u = play_client()->find_unit(w.moved.id);
            w.looked = true;
            w.found_again = u && u->m_loc == w.moved.at;
          }
        }
        if (w.moved.id < 0) {
          move_a_unit(w.moved);
          if (w.moved.id >= 0) w.moved_in = n;
        }
        *done = (w.looked && n >= 6) || n >= kMostLetters;
        return *done;
      },
      [&ann, &w, n, done] {
        if (*done) {
          write_whole(finished_mark(ann.j, "Bea"), {});
          return;
        }
        hand_on(ann, "Bea", n / 2 + 1);
        ann_round(ann, w, n + 2);
      });
}

// Bea's file from Ann, letter n (3, 5, ...), played until handed back; or the
// end of the game's journey.
void bea_round(Person& bea, int n) {
  bea.j.step("waiting_for_letter_" + std::to_string(n),
             [&bea, n] {
               return (fs::exists(letter(bea.j, "Bea", n)) || fs::exists(finished_mark(bea.j, "Bea"))) &&
                      at_main_menu();
             },
             [&bea, n] {
               if (!fs::exists(letter(bea.j, "Bea", n))) return;  // the end
               open_letter(bea, n, "from_ann_" + std::to_string(n) + ".qsg");
               play_until_handed_on(bea, "bea_plays_letter_" + std::to_string(n), (n + 1) / 2);
               hand_on(bea, "Ann", (n + 1) / 2);
               bea_round(bea, n + 2);
             },
             kWaitForMail);
}

// The seat's row chosen on the set-up screen's seat page, then Edit Player.
void open_seat(Journey& j, const std::string& step, int row) {
  j.step(step, journeys::setup_screen_idle, [row] {
    journeys::click_setup_tab("PBEM Players");
    Hwnd list = dialog_item(journeys::setup_dialog(), 1171);
    for (int i = 0; i < list_view_count(list); ++i) list_view_set_selected(list, i, i == row);
    simulate_click(dialog_item(journeys::setup_dialog(), 1173));
  });
}

TEST(Journeys, AnEmailGameIsPlayedToItsEndBetweenTwoPrograms) {
  Journey j("email_to_the_end");
  Person ann{j, "Ann", "Ann", "", 1};
  be(ann);
  std::vector<std::string> boxes;

  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(2847); });  // Preferences, PBEM Play
  j.step("pbem_settings", [] { return journeys::active_dialog_of_template(IDD_PBM_SETTINGS) != nullptr; }, [] {
    Hwnd d = journeys::active_dialog_of_template(IDD_PBM_SETTINGS);
    if (dialog_button_checked(d, IDC_PS_MAPI) != BST_CHECKED) simulate_click(dialog_item(d, IDC_PS_MAPI));
    simulate_click(dialog_item(d, IDOK));
  });
  j.step("setup_screen", at_main_menu, [] { journeys::choose_menu_item(106); });
  j.step("email_play", [] { return journeys::setup_dialog() != nullptr; },
         [] { journeys::choose_menu_item(116); });  // Opponents, Email Play
  // Ann's seat: first with no name (refused), then named, never a password.
  open_seat(j, "first_seat", 0);
  j.step("first_seat_unnamed", [] { return journeys::active_dialog_of_template(IDD_PLAYER_DATA) != nullptr; },
         [&j] {
           Hwnd d = journeys::active_dialog_of_template(IDD_PLAYER_DATA);
           if (!journeys::choose_by_keys(dialog_item(d, 1118), "Human - Local")) return j.fail("no local seat");
           clear_edit(dialog_item(d, 1190));
           clear_edit(dialog_item(d, 1208));
           simulate_click(dialog_item(d, IDOK));
         });
  refused(j, "blank_name_refused", boxes);
  j.step("first_seat_named",
         [] { return journeys::active_dialog_of_template(IDD_PLAYER_DATA) && shown_message_box_text().empty(); },
         [&j] {
           Hwnd d = journeys::active_dialog_of_template(IDD_PLAYER_DATA);
           j.picture(d, "first_seat_named.png");
           journeys::type_over(dialog_item(d, 1190), "Ann");
           simulate_click(dialog_item(d, IDOK));
         });
  open_seat(j, "second_seat", 1);
  j.step("second_seat_data", [] { return journeys::active_dialog_of_template(IDD_PLAYER_DATA) != nullptr; },
         [&j] {
           Hwnd d = journeys::active_dialog_of_template(IDD_PLAYER_DATA);
           if (!journeys::choose_by_keys(dialog_item(d, 1118), "Human via PBEM")) return j.fail("no e-mail seat");
           simulate_click(dialog_item(d, IDOK));
         });
  j.step("begin_play", journeys::setup_screen_idle,
         [] { simulate_click(dialog_item(journeys::setup_dialog(), 1212)); });
  hand_on(ann, "Bea", 1);  // to Bea, to register

  // Bea registered and handed it back; Ann plays her turns, moving a unit once
  // there is one, and hands it on, then stays to look at the game before going
  // back to the main menu.
  Watch watch;
  open_letter(ann, 2, "from_bea_2.qsg");
  j.step("stay_this_time", [] { return true; }, [&] { ann.stay = true; });
  play_until_handed_on(ann, "ann_plays_letter_2", 2, [&] {
    watch.last_letter = 2;
    if (watch.moved.id < 0) {
      move_a_unit(watch.moved);
      if (watch.moved.id >= 0) watch.moved_in = 2;
    }
    return false;
  });
  j.step("staying_to_look", [&] { return ann.letters_sent() == 2 && play_client() && journeys::main_window_active(); },
         [&] {
           write_whole(letter(j, "Bea", 3), bytes_of(attachment_of(j.mailed.back())));
           journeys::choose_menu_item(129);  // Back to Main Menu
         }, kWaitForMail);
  j.step("leave_the_game", [] { return !shown_message_box_text().empty(); }, [&boxes] {
    boxes.push_back(shown_message_box_text());
    answer_message_box(IDYES);
  });

  // Ann opens the file she sent to Bea: she does not know Bea's password.
  j.step("out_of_turn", at_main_menu, [&] {
    ann.to_open = attachment_of(j.mailed.back());
    ann.typed_instead = "guess";
    journeys::choose_menu_item(155);
  });
  refused(j, "out_of_turn_refused", boxes);

  // Each later file from Bea opens in the same program.
  j.step("ready_for_bea", at_main_menu, [&] { ann.typed_instead.clear(); });
  ann_round(ann, watch, 4);

  const long bea = j.start_other_program(kBeasProgram, "bea");
  ASSERT_GT(bea, 0);
  const bool ran = j.run(540000);
  const Moved& moved = watch.moved;
  const bool found_again = watch.found_again;
  const int bea_status = Journey::wait_for_program(bea);
  ASSERT_TRUE(ran) << j.failure();
  EXPECT_EQ(bea_status, 0) << "Bea's program failed; its output tells why";

  // The blank name was refused where the seat is set up.
  ASSERT_GE(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], "Please enter a player name.");
  EXPECT_EQ(boxes[1], "Are you sure you want to leave this game?");
  EXPECT_EQ(boxes[2], "The saved game was not loaded: the e-mail player to move did not give a name and password.");
  // Ann's empty password asked her nothing; Bea's seat asked three times when
  // Ann opened the file meant for Bea.
  ASSERT_EQ(ann.asked.size(), 3u);
  for (const std::string& asked : ann.asked) EXPECT_NE(asked.find("|Somebody"), std::string::npos) << asked;
  // Six hand-offs between the two programs, three made here; the first to a
  // seat that had no name yet, the later ones to the name Bea left blank.
  EXPECT_GE(watch.last_letter, 6);
  ASSERT_EQ(static_cast<int>(j.mailed.size()), watch.last_letter / 2);
  EXPECT_EQ(j.mailed[0].substr(0, j.mailed[0].find(" | ")), "An QRVL Game For My Nemesis, Player # 2");
  for (std::size_t i = 1; i < j.mailed.size(); ++i)
    EXPECT_EQ(j.mailed[i].substr(0, j.mailed[i].find(" | ")), "An QRVL Game For My Nemesis, Somebody");
  ASSERT_EQ(ann.stay_offered.size(), j.mailed.size());
  EXPECT_FALSE(ann.stay_offered[0]);  // during registration only leaving is offered
  for (std::size_t i = 1; i < ann.stay_offered.size(); ++i) EXPECT_TRUE(ann.stay_offered[i]);
  EXPECT_EQ(ann.progress_over_question, 0);
  EXPECT_GE(moved.id, 0) << "no unit could be moved";
  EXPECT_TRUE(found_again) << "unit " << moved.id << " was not found where it was left";
}

// Bea's program, started beside Ann's: three damaged copies of the first file
// refused, then the file itself opened and her seat registered with the name
// left blank; then each file from Ann opened in the same program and played on.
TEST(Journeys, AnEmailGameToItsEndBeasProgram) {
  Journey j("email_to_the_end_bea");
  if (!j.continues()) GTEST_SKIP() << "runs as the second program of the e-mail journey";
  Person bea{j, "Bea", "", "south", 2};
  be(bea);
  std::vector<std::string> boxes;

  journeys::start_at_main_menu(j, nullptr);
  open_letter(bea, 1, "cut_in_half.qsg", [](std::vector<char>& b) { b.resize(b.size() / 2); });
  refused(j, "cut_in_half_refused", boxes);
  open_letter(bea, 1, "cut_short.qsg", [](std::vector<char>& b) { b.resize(b.size() - 16); });
  refused(j, "cut_short_refused", boxes);
  open_letter(bea, 1, "changed.qsg", [](std::vector<char>& b) {
    for (std::size_t i = 0; i < 64; ++i) b[b.size() / 2 + i] = static_cast<char>(b[b.size() / 2 + i] ^ 0x5A);
  });
  refused(j, "changed_refused", boxes);
  open_letter(bea, 1, "from_ann_1.qsg");
  hand_on(bea, "Ann", 1);
  bea_round(bea, 3);
  ASSERT_TRUE(j.run(540000)) << j.failure();

  EXPECT_EQ(bea.progress_over_question, 0);
  const std::string damaged = "The saved game is damaged or incomplete and cannot be loaded.";
  EXPECT_EQ(boxes, std::vector<std::string>(3, damaged));
  // She registered with no name, so her seat is "Somebody"; her password
  // came back with each later file.
  ASSERT_GE(bea.asked.size(), 3u);
  EXPECT_EQ(bea.asked[0], "Please Enter User Name And Password|");
  for (std::size_t i = 1; i < bea.asked.size(); ++i) EXPECT_NE(bea.asked[i].find("|Somebody"), std::string::npos) << i;
  ASSERT_GE(j.mailed.size(), 3u);
  for (const std::string& m : j.mailed) EXPECT_EQ(m.substr(0, m.find(" | ")), "An QRVL Game For My Nemesis, Ann");
}

}  // namespace
