#include "engine/screen_services.h"

#include <cstdio>

namespace {

HeadlessScreenServices headless;
ScreenServices* installed = nullptr;

void log_line(const char* what, const char* text) {
  std::fprintf(stderr, "quorvale: %s%s%s\n", what, text ? ": " : "", text ? text : "");
}

}  // namespace

void HeadlessScreenServices::progress_begin() { log_line("progress begins", nullptr); }
void HeadlessScreenServices::progress_set_title(const char* text) { log_line("progress", text); }
void HeadlessScreenServices::progress_set_line1(const char* text) { log_line("progress", text); }
void HeadlessScreenServices::progress_set_line2(const char* text) { log_line("progress", text); }
// Positions come many times a second; the log keeps only the texts.
void HeadlessScreenServices::progress_set_position(int32_t) {}
void HeadlessScreenServices::progress_end() { log_line("progress ends", nullptr); }

void HeadlessScreenServices::message_box(const char* title, const char* text) {
  std::fprintf(stderr, "quorvale: %s: %s\n", title ? title : "", text ? text : "");
}

ScreenServices& screen_services() { return installed ? *installed : headless; }

void set_screen_services(ScreenServices* services) { installed = services; }
