// Small drawing and resource helpers of the screens: bitmap loading and
// scaling that keeps the images' key colours exact, a masked blit, a contrasting
// text colour, a bold font, a two-pen frame, handle release, number fields.
#pragma once
#include <map>
#include <string>

#include "platform/gui/types.h"

namespace plat {
struct DrawItemStruct;
}

// The key colours of unit, overlay and marker images.
inline constexpr plat::ColorRef KEY_SECONDARY = plat::rgb(1, 1, 1);
inline constexpr plat::ColorRef KEY_PRIMARY = plat::rgb(254, 254, 254);
inline constexpr plat::ColorRef KEY_TRANSPARENT = plat::rgb(249, 0, 249);

void destroy_window_and_clear(plat::Hwnd& window);
void delete_object_and_clear(plat::Hgdi& object);

// Null for a null path or a file that does not load.
plat::Hgdi load_bitmap_file(const char* path);
// The image at size x size; the loaded one is deleted when it had to be stretched.
plat::Hgdi load_bitmap_square(const char* path, int size);
plat::Hgdi load_bitmap_stretched(const char* path, int width, int height, bool plain);
// A new bitmap of the size, or null when the bitmap already has it.
plat::Hgdi stretch_bitmap(plat::Hgdi bitmap, int width, int height, bool plain);
// The file's image stretched to square_size x square_size (the map view's base square size).
plat::Hgdi load_cursor_bitmap(int square_size, const char* path);

// Black on light colours, white on dark: (red + green + blue) / 3 >= 128 is light.
plat::ColorRef contrast_text_color(plat::ColorRef color);

// Lays the source region over the target, pixels of the key colour leaving the
// target unchanged. mask holds a monochrome bitmap of at least w x h. The key
// pixels of the source region are blackened on the way.
void draw_transparent(plat::Hdc target, int x, int y, int width, int height, plat::Hdc source, int sx, int sy,
                      plat::Hdc mask, plat::ColorRef key);

plat::Hgdi create_bold_font(int height, const char* face);
// A font of the information window's face (setting 40), `plus` points above its size (setting 41).
plat::Hgdi create_info_font(int plus, int weight);
// Left and top edges in the first pen, right and bottom in the second.
void draw_3d_frame(int left, int top, int right, int bottom, plat::Hgdi first_pen, plat::Hgdi second_pen,
                   plat::Hdc dc);
// A list row of the production lists, drawn off-screen: grey (188), the text
// in the font 4 pixels in and centred by its height, and a frame of the two
// colours at the pen width.
void paint_grey_row(const plat::DrawItemStruct& item, const std::string& text, plat::Hgdi font, int pen_width,
                    plat::ColorRef first, plat::ColorRef second);
void delete_bitmap_map(std::map<int, plat::Hgdi>& bitmaps);
// Fills the client area black and stretches the whole image over it.
void paint_stretched_image(plat::Hgdi image, plat::Hwnd window, plat::Hdc dc);
// The status bar's turn pane: filled with the colour, framed in near-black, the
// text centred in black or white, whichever reads on the fill.
void paint_turn_pane(const plat::DrawItemStruct* item, plat::ColorRef fill, const std::string& text);

// The number text of a control (digits, a leading minus); written back when it changed.
void read_number_field(plat::Hwnd dialog, int control_id, char* buffer, char* scratch, int buffer_size);
// The same reduction of a text.
std::string number_text(const std::string& text);
