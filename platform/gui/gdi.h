// Drawing: device contexts on windows and off-screen bitmaps, pens, brushes,
// fonts, text, raster operations and stretching.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/types.h"

namespace plat {

// Pens, brushes, fonts and bitmaps.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_NULL = 5;
Hgdi create_pen(int style, int width, ColorRef color);
Hgdi create_solid_brush(ColorRef color);
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int DEFAULT_GUI_FONT = 17;
Hgdi stock_object(int which);  // never deleted
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;
// Height below 0 is the character height, above 0 the cell height. Face
// names of the original's fonts map to metric-compatible free fonts.
Hgdi create_font(int height, int weight, const std::string& face, bool italic = false, bool underline = false);
std::string mapped_font_face(const std::string& face);
// A colour bitmap of 32 bits per pixel, black; or a monochrome one (white = 1).
Hgdi create_bitmap(int width, int height);
Hgdi create_mono_bitmap(int width, int height);
Hgdi copy_bitmap(Hgdi bitmap);
// Makes every pixel black, as in a new bitmap; the rows are written when first
// drawn on or read, so a frame drawn again row by row writes each row once.
void blacken_bitmap(Hgdi bitmap);
// The same for an area of the bitmap (its own coordinates): pieces wholly inside
// are written when first drawn on or read, the rest at once.
void blacken_area(Hgdi bitmap, const Rect& area);
void delete_object(Hgdi obj);  // stock objects are kept
bool is_bitmap(Hgdi obj);
Size bitmap_size(Hgdi bitmap);
int bitmap_bits_per_pixel(Hgdi bitmap);  // as loaded; 32 for made ones, 1 for masks
// The colour table of a bitmap loaded from an indexed file (empty otherwise).
std::vector<ColorRef> bitmap_palette(Hgdi bitmap);
ColorRef bitmap_pixel(Hgdi bitmap, int x, int y);
void set_bitmap_pixel(Hgdi bitmap, int x, int y, ColorRef c);

// System colours.
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
ColorRef system_color(int index);

// Device contexts.
Hdc get_dc(Hwnd w);             // draws on the window's surface; release it
void release_dc(Hwnd w, Hdc dc);
Hdc create_compatible_dc(Hdc like = nullptr);  // memory DC; select a bitmap into it
void delete_dc(Hdc dc);
struct PaintStruct {
  Hdc hdc = nullptr;
  bool erase = false;
  Rect paint;
};
Hdc begin_paint(Hwnd w, PaintStruct& ps);
void end_paint(Hwnd w, const PaintStruct& ps);

// Moves everything drawn on (or read from) the DC by origin pixels: a
// drawing at (x, y) lands at (x + origin.x, y + origin.y). Returns the old origin.
Point set_viewport_origin(Hdc dc, Point origin);

// Returns the object the DC held before (bitmap, pen, brush or font).
Hgdi select_object(Hdc dc, Hgdi obj);
ColorRef set_text_color(Hdc dc, ColorRef c);
ColorRef set_bk_color(Hdc dc, ColorRef c);
ColorRef bk_color(Hdc dc);
ColorRef text_color(Hdc dc);
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
int set_bk_mode(Hdc dc, int mode);
inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;
int set_stretch_blt_mode(Hdc dc, int mode);

// Shapes. Lines stop before their end pixel; rectangles and ellipses cover
// left..right-1 and top..bottom-1, outlined with the pen and filled with the brush.
void move_to(Hdc dc, int x, int y);
void line_to(Hdc dc, int x, int y);
void rectangle(Hdc dc, int left, int top, int right, int bottom);
void ellipse(Hdc dc, int left, int top, int right, int bottom);
void fill_rect(Hdc dc, const Rect& r, Hgdi brush);
void frame_rect(Hdc dc, const Rect& r, Hgdi brush);
void draw_focus_rect(Hdc dc, const Rect& r);
ColorRef get_pixel(Hdc dc, int x, int y);
void set_pixel(Hdc dc, int x, int y, ColorRef c);

// Text.
struct TextMetrics {
  int height = 0;
  int ascent = 0;
  int descent = 0;
  int ave_char_width = 0;
  int max_char_width = 0;
  int external_leading = 0;
};
TextMetrics text_metrics(Hdc dc);
Size text_extent(Hdc dc, const std::string& text);
void text_out(Hdc dc, int x, int y, const std::string& text);
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_CALCRECT = 0x400;
// Returns the text's height; DT_CALCRECT only measures, into r.
int draw_text(Hdc dc, const std::string& text, Rect& r, unsigned format);

// Raster operations of bit-block transfers.
inline constexpr std::uint32_t SRCCOPY = 0x00CC0020;
inline constexpr std::uint32_t SRCPAINT = 0x00EE0086;
inline constexpr std::uint32_t SRCAND = 0x008800C6; // dest OR source
inline constexpr std::uint32_t SRCINVERT = 0x00660046; // dest AND source
inline constexpr std::uint32_t SRCERASE = 0x00440328; // dest XOR source
inline constexpr std::uint32_t NOTSRCCOPY = 0x00330008; // source AND NOT dest
inline constexpr std::uint32_t DSNA = 0x00220326;
inline constexpr std::uint32_t BLACKNESS = 0x00000042; // dest AND NOT source
inline constexpr std::uint32_t WHITENESS = 0x00FF0062;
// Copying colour into a monochrome target makes pixels of the source's
// background colour 1 (white) and the rest 0; copying monochrome into colour
// gives 0 the target's text colour and 1 its background colour.
bool bit_blt(Hdc dst, int x, int y, int w, int h, Hdc src, int sx, int sy, std::uint32_t rop);
// A SRCCOPY of w x h whose source position wraps round the source bitmap's
// edges: target (x + i, y + j) gets source ((sx + i) mod width, (sy + j) mod
// height). Each row is copied in order of its source pixels. w and h are cut
// to the source's size.
bool bit_blt_wrapped(Hdc dst, int x, int y, int w, int h, Hdc src, int sx, int sy);
// One cell of copy_cells: from (sx, sy) of the source to (x, y) of the target;
// src, when set, is this cell's own source.
struct CellCopy {
  int x = 0, y = 0, sx = 0, sy = 0;
  Hdc src = nullptr;
};
// Copies cells of w x h, each as bit_blt with SRCCOPY would, in their order.
bool copy_cells(Hdc dst, Hdc src, int w, int h, const CellCopy* cells, std::size_t count);
// Stretching picks whole source pixels (no blending) in every mode but HALFTONE.
bool stretch_blt(Hdc dst, int x, int y, int w, int h, Hdc src, int sx, int sy, int sw, int sh, std::uint32_t rop);

// The bitmap selected into a memory DC (null for window DCs).
Hgdi selected_bitmap(Hdc dc);
// Draws a bitmap's pixels to a PNG file (tests and screenshots).
bool save_bitmap_png(Hgdi bitmap, const std::string& path);

}  // namespace plat
