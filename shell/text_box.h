// Framed text boxes of one or more lines (map labels, order labels).
#pragma once
#include <string>

#include "platform/gui/gdi.h"
#include "platform/gui/types.h"

// Lines of the text: one more than its line feeds (an empty text counts one).
int count_text_lines(const char* text);
// Width of the box for the text's longest line under these metrics.
int text_box_width(const char* text, const plat::TextMetrics& metrics);
// Width and line height (character height + 2) with the font, or the DC's font when null.
void measure_text_box(plat::Hdc dc, plat::Hgdi font, const char* text, int& width, int& line_height);
// Draws the text centred in a box with a two-colour frame at (x, y).
void draw_text_box(plat::Hdc dc, plat::Hgdi font, const char* text, int x, int y, plat::ColorRef background,
                   plat::ColorRef text_colour);
