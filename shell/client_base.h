// Every full-window screen derives from ClientBase. The main window procedure
// hands each message to window_proc of the current screen, which handles what is
// the same on every screen and passes the rest to the screen's virtual slots.
#pragma once
#include <string>
#include <vector>

#include "platform/gui/types.h"
#include "settings/property_store.h"
#include "settings/texts.h"
#include "shell/colour_organizer.h"

struct PlayerConfig;

class ClientBase {
 public:
  static constexpr int kTextBufferSize = 10001;

  ClientBase();
  ClientBase(const ClientBase&) = delete;
  ClientBase& operator=(const ClientBase&) = delete;
  virtual ~ClientBase();                                                                // slot 0

  virtual int activate() = 0;                                                           // 1
  virtual void deactivate() {}                                                          // 2
  virtual bool pre_filter(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp);  // 3
  virtual int on_paint(plat::Hdc dc, plat::WParam wp, plat::LParam lp);                 // 4
  virtual int on_command(plat::Hwnd w, plat::WParam wp, plat::LParam lp);               // 5
  virtual int on_size(plat::Hwnd w, plat::WParam wp, plat::LParam lp);                  // 6
  virtual int on_left_down(plat::Hwnd w, plat::WParam wp, plat::LParam lp);             // 7
  virtual int on_left_double_click(plat::Hwnd w, plat::WParam wp, plat::LParam lp);     // 8
  virtual int on_left_up(plat::Hwnd w, plat::WParam wp, plat::LParam lp);               // 9
  virtual int on_right_down(plat::Hwnd w, plat::WParam wp, plat::LParam lp);            // 10
  virtual int on_right_double_click(plat::Hwnd w, plat::WParam wp, plat::LParam lp);    // 11
  virtual int on_right_up(plat::Hwnd w, plat::WParam wp, plat::LParam lp);              // 12
  virtual int on_middle_down(plat::Hwnd w, plat::WParam wp, plat::LParam lp);           // 13
  virtual int on_mouse_move(plat::Hwnd w, plat::WParam wp, plat::LParam lp);            // 14
  virtual int on_timer(plat::Hwnd w, plat::WParam wp, plat::LParam lp);                 // 15
  virtual int on_close(plat::Hwnd w, plat::WParam wp, plat::LParam lp);                 // 16
  virtual int on_app_message(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp);  // 17
  virtual int on_mouse_wheel(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp);  // 18
  virtual int on_key_down(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp);     // 19
  virtual int on_key_up(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp);       // 20
  virtual int on_notify(plat::Hwnd w, plat::WParam wp, plat::LParam lp);                // 21
  virtual int on_move(plat::Hwnd w, plat::WParam wp, plat::LParam lp);                  // 22
  virtual int on_kill_focus(plat::Hwnd w, plat::WParam wp, plat::LParam lp);            // 23
  virtual int on_erase_background(plat::Hwnd w, plat::WParam wp, plat::LParam lp);      // 24
  virtual int on_exit_menu_loop(plat::Hwnd w, plat::WParam wp, plat::LParam lp);       // 25
  virtual int on_screen_text(const char* text) { return 0; }                            // 26
  virtual int on_screen_switched() { return 0; }                                        // 27
  virtual bool handle_key(unsigned virtual_key, plat::LParam key_data) { return false; }  // 28
  virtual void load_hot_keys(const char* section);                                      // 29
  virtual void hot_keys_loaded() {}                                                     // 30
  virtual void load_default_hot_keys() {}                                               // 31
  virtual void add_hot_key(const char* command, const char* key, const char* modifiers) {}  // 32
  virtual void show_message_log(int which) {}                                           // 33
  virtual bool may_exit() { return true; }                                              // 34
  virtual void show_help_topic(int topic);                                              // 35
  virtual void help_association_error();                                                // 36
  virtual int message_box(const char* text, const char* caption, unsigned type);       // 37

  // The body of the main window procedure.
  plat::LResult window_proc(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp);
  // Called on the screen being replaced; the new screen becomes current. This
  // screen stays alive until the posted UM_SCREEN_SWITCHED is handled.
  void switch_to(ClientBase* next);
  // Fetches and handles one message, waiting for one; sets g_quit on the quit message.
  static void pump_message();

  plat::LResult show_error_list(const char* title, const std::vector<ErrorCode>& codes);
  void show_error(const char* title, ErrorCode code);
  bool ask_player_password(PlayerConfig& seat, const char* title);
  void clear_key_latch() { m_key_latch = false; }

  // Dropped files and the mail hand-off, as window_proc runs them.
  void handle_dropped_files(const std::vector<std::string>& paths);
  void mail_game(char* path, char* subject);

  plat::Hmenu menu() const { return m_menu; }
  ColourOrganizerState& colour_organizer_state() { return m_palette; }
  bool key_latch() const { return m_key_latch; }

 protected:
  char m_text1[kTextBufferSize] = {};
  char m_text2[kTextBufferSize] = {};
  plat::Hmenu m_menu = nullptr;  // destroyed with the screen
  bool m_busy = false;
  bool m_key_latch = false;
  bool m_shift_down = false;
  bool m_ctrl_down = false;
  bool m_alt_down = false;
  ColourOrganizerState m_palette;  // the colour organizer's working state

 private:
  plat::LResult common_command(plat::Hwnd w, plat::WParam wp, plat::LParam lp);
  // The Players menu: a player file chosen in the players folder.
  bool choose_player_file(const char* filter, const char* title, std::string& folder, std::string& file);
  void player_file_command(unsigned id);
};

// Frees the heap payload of a posted private message that nobody will handle;
// false for a message that carries none.
bool free_app_payload(unsigned msg, plat::LParam lp);

// The error list (127) and player password (158) templates.
void register_shared_dialog_templates();

// Every modal dialog: a minimised main window is restored first.
plat::LResult show_modal_dialog(int template_id, plat::Hwnd owner, plat::DlgProc proc, plat::LParam init);
plat::LResult show_modal_dialog_plain(int template_id, plat::Hwnd owner, plat::DlgProc proc);

// The folder property of a dropped file's extension (lower case, three letters);
// 0 when the extension has none.
int dropped_file_folder_property(const std::string& extension);
