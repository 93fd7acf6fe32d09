/*
 * Sizes and draws framed text boxes. Line count and longest line, together with the font's
 * metrics, give the box size; the drawing then happens in an off-screen bitmap that is copied to
 * the target in one step. Callers that need the width beforehand, to centre a box for instance,
 * measure with the same font they will draw with, since both paths go through the same width
 * formula. A null text is handled as an empty one.
 */
#include "shell/text_box.h"

#include <cstring>

namespace {

// Length of the longest line; carriage returns do not count.
int longest_line(const char* text) {
  int best = 0, run = 0;
  for (const char* p = text; p && *p; ++p) {
    if (*p == '\n') {
      if (run > best) best = run;
      run = 0;
    } else if (*p != '\r') {
      ++run;
    }
  }
  // The last line has no line feed to close it, so its run is compared here.
  return run > best ? run : best;
}

}  // namespace

int count_text_lines(const char* text) {
  int lines = 1;
  for (const char* p = text; p && *p; ++p)
    if (*p == '\n') ++lines;
  return lines;
}

// Longer lines are sized by the average character width, short ones by the widest character,
// because a few wide letters would overrun an average. With average 7 and maximum 12, six
// characters give 6 * 8 + 8 = 56 and five give 5 * 12 + 4 = 64. An empty text still gives 4.
int text_box_width(const char* text, const plat::TextMetrics& metrics) {
  int length = longest_line(text);
  if (length > 5) return length * (metrics.ave_char_width + 1) + 8;
  return length * metrics.max_char_width + 4;
}

void measure_text_box(plat::Hdc dc, plat::Hgdi font, const char* text, int& width, int& line_height) {
  plat::Hgdi old = font ? plat::select_object(dc, font) : nullptr;
  plat::TextMetrics tm = plat::text_metrics(dc);
  if (font) plat::select_object(dc, old);
  width = text_box_width(text, tm);
  line_height = tm.height + 2;
}

void draw_text_box(plat::Hdc dc, plat::Hgdi font, const char* text, int x, int y, plat::ColorRef background,
                   plat::ColorRef text_colour) {
  if (!dc) return;
  const char* t = text ? text : "";
  plat::Hgdi old_font = font ? plat::select_object(dc, font) : nullptr;
  plat::TextMetrics tm = plat::text_metrics(dc);
  int width = text_box_width(t, tm);
  int lines = count_text_lines(t);
  // Three lines of a 13-pixel font give 41; one line gives 15, the line height that
  // measure_text_box reports.
  int height = tm.height * lines + 2;
  if (width <= 0 || height <= 0) {
    if (font) plat::select_object(dc, old_font);
    return;
  }

  plat::Hdc mem = plat::create_compatible_dc(dc);
  plat::Hgdi bmp = plat::create_bitmap(width, height);
  plat::Hgdi old_bmp = plat::select_object(mem, bmp);
  // Without a font of its own the box uses the target's, so measure and draw agree.
  plat::Hgdi use_font = font;
  if (!use_font) {
    // Selecting a font returns the one it replaces, so a stock font is put in briefly just to
    // learn the target's current font, which goes straight back.
    use_font = plat::select_object(dc, plat::stock_object(plat::DEFAULT_GUI_FONT));
    plat::select_object(dc, use_font);
  }
  plat::Hgdi mem_old_font = use_font ? plat::select_object(mem, use_font) : nullptr;
  plat::Hgdi back = plat::create_solid_brush(background);
  plat::fill_rect(mem, plat::Rect{0, 0, width, height}, back);
  plat::delete_object(back);

  plat::set_bk_mode(mem, plat::TRANSPARENT);
  plat::set_text_color(mem, text_colour);
  plat::Rect inner{2, 0, width - 2, height - 2};
  std::string s;
  for (const char* p = t; *p; ++p)
    if (*p != '\r') s += *p;
  if (lines == 1) {
    plat::draw_text(mem, s, inner, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
  } else {
    // DT_VCENTER works only with DT_SINGLELINE, so several lines are measured first and centred by
    // hand. With an inner height of 39 and a text height of 30, top becomes 4.
    plat::Rect m = inner;
    int h = plat::draw_text(mem, s, m, plat::DT_CENTER | plat::DT_CALCRECT);
    int top = inner.top + (inner.height() - h) / 2;
    plat::Rect r{inner.left, top, inner.right, top + h};
    plat::draw_text(mem, s, r, plat::DT_CENTER);
  }

  // Two pixels light on the left and top, then dark on the right and bottom.
  plat::Hgdi light = plat::create_solid_brush(plat::rgb(192, 192, 192));
  plat::Hgdi dark = plat::create_solid_brush(plat::rgb(64, 64, 64));
  plat::fill_rect(mem, plat::Rect{0, 0, 2, height}, light);
  plat::fill_rect(mem, plat::Rect{0, 0, width, 2}, light);
  // Painted after the light edges, so dark wins in the top right and bottom left corners.
  plat::fill_rect(mem, plat::Rect{width - 2, 0, width, height}, dark);
  plat::fill_rect(mem, plat::Rect{0, height - 2, width, height}, dark);
  plat::delete_object(light);
  plat::delete_object(dark);

  plat::bit_blt(dc, x, y, width, height, mem, 0, 0, plat::SRCCOPY);
  // The bitmap and font must be out of the memory DC before the bitmap and the DC are deleted.
  if (mem_old_font) plat::select_object(mem, mem_old_font);
  plat::select_object(mem, old_bmp);
  plat::delete_object(bmp);
  plat::delete_dc(mem);
  if (font) plat::select_object(dc, old_font);
}
