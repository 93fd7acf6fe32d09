// What the engine and the controller ask of the screens: the progress window and
// message boxes. The program installs its windows' implementation; without one
// the headless implementation writes each call to the log and answers with the
// default, so games run and test without a window.
#pragma once
#include <cstdint>

class ScreenServices {
 public:
  virtual ~ScreenServices() = default;

  virtual void progress_begin() = 0;
  virtual void progress_set_title(const char* text) = 0;
  virtual void progress_set_line1(const char* text) = 0;
  virtual void progress_set_line2(const char* text) = 0;
  virtual void progress_set_position(int32_t position) = 0;  // 0..1000
  virtual void progress_show_soon() = 0;
  virtual void progress_end() = 0;
  // An OK box owned by the main window.
  virtual void message_box(const char* title, const char* text) = 0;
};

class HeadlessScreenServices : public ScreenServices {
 public:
  void progress_begin() override;
  void progress_set_title(const char* text) override;
  void progress_set_line1(const char* text) override;
  void progress_set_line2(const char* text) override;
  void progress_set_position(int32_t position) override;
  void progress_show_soon() override {}
  void progress_end() override;
  void message_box(const char* title, const char* text) override;
};

// The installed implementation; the headless one until the program installs its own.
ScreenServices& screen_services();
// Null puts the headless implementation back. The caller keeps ownership.
void set_screen_services(ScreenServices* services);
