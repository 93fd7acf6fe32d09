// The play-by-e-mail hand-off: the game is saved for the player who must act
// next and handed to the user's mail program; at the end the last save.
#include <cstdio>
#include <string>

#include "control/game_controller.h"
#include "engine/ge.h"
#include "engine/screen_services.h"
#include "platform/core/mail.h"
#include "platform/core/message_box.h"
#include "settings/property_store.h"
#include "settings/texts.h"

namespace {

constexpr const char* kSaveTitle = "Please Enter Saved Game Name";
constexpr const char* kSaveFilter = "Quorvale Saved Game(*.qsg)";
constexpr const char* kSaveExtension = "qsg";
constexpr const char* kSaveErrorTitle = "While Saving A Game";

// Null and empty both count as no text. The null test must come first, because the second test
// reads the first character.
bool lacks_text(const OwnedString& s) { return s.is_null() || s.get()[0] == '\0'; }

// The seat's name, or null when it has none.
const char* seat_name(const GameConfig& config, int32_t seat) {
  // The negative test comes before the cast, which would turn -1 into a huge index.
  if (seat < 0 || static_cast<std::size_t>(seat) >= config.m_players.size()) return nullptr;
  const PlayerConfig* entry = config.m_players[static_cast<std::size_t>(seat)].get();
  return entry && !lacks_text(entry->m_name) ? entry->m_name.get() : nullptr;
}

// The seat by its name, or by its position (index + 1) after the fallback text.
std::string seat_text(const char* prefix, const char* fallback, const char* name, int32_t seat) {
  // Without a name, seat 2 and the fallback "Player # " give the prefix followed by "Player # 3".
  return name ? std::string(prefix) + name : std::string(prefix) + fallback + std::to_string(seat + 1);
}

void show_save_error(int32_t code) {
  const char* reason = get_error_text(code);
  char text[512];
  std::snprintf(text, sizeof text, "Error %d: %s", static_cast<int>(code), reason ? reason : "");
  screen_services().message_box(kSaveErrorTitle, text);
}

}  // namespace

// Clears both results first, so nothing from an earlier try remains. True requires a file name;
// the folder may still be empty.
bool GameController::ask_save_file(OwnedString& folder, OwnedString& name) {
  folder.clear();
  name.clear();
  if (!m_pbem_windows.choose_file) {
    std::fprintf(stderr, "quorvale: no file dialog to choose a saved game\n");
    return false;
  }
  const char* start = get_string_property(PROP_QSG_FILE_PATH);
  if (!m_pbem_windows.choose_file(kSaveTitle, kSaveFilter, kSaveExtension, start ? start : "", folder, name))
    return false;
  return !lacks_text(name);
}

void GameController::leave_pbem_game() {
  if (m_pbem_windows.leave_game) m_pbem_windows.leave_game();
}

// Asks for a file, saves, tells the user who is next and then mails the file if that is switched
// on. Confirming the abort leaves the game without saving.
void GameController::hand_off_pbem_game(int32_t player) {
  OwnedString folder;
  OwnedString name;
  // A cancelled dialog is confirmed; "No" asks for the file again.
  while (!ask_save_file(folder, name)) {
    if (plat::message_box(nullptr, "Are you sure you want to abort the save?\r\n",
                          "Are You Sure You Don't Want To Save?", plat::MB_YESNO) == plat::IDYES) {
      leave_pbem_game();
      return;
    }
  }

  std::string save_folder = lacks_text(folder) ? std::string() : std::string(folder.get());
  // A separator is added only where one is needed: "C:\games" and "turn.qsg" give
  // "C:\games/turn.qsg", while an empty folder leaves the bare file name.
  if (!save_folder.empty() && save_folder.back() != '\\' && save_folder.back() != '/') save_folder += '/';
  const std::string path = save_folder + name.get();
  // Any result but 0 is an error code. Returning here keeps the game open and sends nothing.
  if (const int32_t result = save_game(save_folder.c_str(), name.get()); result != 0) {
    show_save_error(result);
    return;
  }

  // During registration the next player still has to enter a password, so both the closing text
  // and the flag given to the dialog differ.
  const bool registering = m_engine && m_engine->m_phase == PHASE_REGISTRATION;
  const char* recipient_name = seat_name(m_config, player);
  const std::string recipient = seat_text("", "Player Position # ", recipient_name, player);
  const char* tail = registering ? "All players must enter their\r\npasswords before the game begins."
                                 : "The game is still open in view mode, \r\n\r\nbut no further changes will be saved.";
  const std::string text = std::string("The game now needs to be sent\r\nto") + " " + recipient + "\r\n\r\n" + tail;
  // Leaving the game does not stop the mailing below, which needs only the path, the seat's name
  // and the file already saved.
  if (!screen_services().ask_ready_to_send(text.c_str(), !registering)) leave_pbem_game();

  if (get_bool_property(PROP_PBM_MAPI)) {
    const std::string subject = seat_text("An QRVL Game For My Nemesis, ", "Player # ", recipient_name, player);
    // When mailing fails, the user is shown the path so that the file can be sent by hand.
    if (!plat::send_mail(path, subject)) {
      const std::string told = "No mail program is available.\r\nPlease send the saved game yourself:\r\n" + path;
      screen_services().message_box("Ready To Send", told.c_str());
    }
  }
}

// Asks only once. A cancelled dialog returns 0 just like a successful save, so only the message
// box tells the two apart.
int32_t GameController::final_save() {
  OwnedString folder;
  OwnedString name;
  if (!ask_save_file(folder, name)) return 0;
  const int32_t result = save_game(lacks_text(folder) ? "" : folder.get(), name.get());
  if (result == 0)
    screen_services().message_box("", "Final Save Game Produced");
  else
    show_save_error(result);
  return result;
}

// Looks up the current controller itself, does nothing when there is none and drops the result, as
// the message box has already reported it.
void GameController::run_final_save() {
  if (GameController* controller = game_controller()) controller->final_save();
}
