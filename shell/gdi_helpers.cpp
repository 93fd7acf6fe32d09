/*
 * Loads, scales and paints bitmaps, and reads number fields, for the screens. A loader takes a
 * path and returns a bitmap the caller owns. Smooth scaling in stretch_bitmap uses stretch_into
 * for the image and again for its key colours, then draw_transparent to lay those keys back
 * unblended. The painters select objects into a device context, draw, and put the old ones back
 * before deleting their own. No state is kept here between calls; create_info_font reads its size
 * and face from the property store.
 */
#include "shell/gdi_helpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/gui/bitmap_io.h"
#include "platform/gui/gdi.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"

using plat::Hdc;
using plat::Hgdi;

// The variable is nulled only after the destroy call returns, so a second call on it does nothing.
void destroy_window_and_clear(plat::Hwnd& window) {
  if (window) plat::destroy_window(window);
  window = nullptr;
}

void delete_object_and_clear(Hgdi& object) {
  if (object) plat::delete_object(object);
  object = nullptr;
}

Hgdi load_bitmap_file(const char* path) {
  if (!path) return nullptr;
  return plat::load_bitmap_file(path);
}

// Always stretches without blending, so key colours stay exact; an image already of the right size
// is returned as loaded.
Hgdi load_bitmap_square(const char* path, int size) {
  Hgdi loaded = load_bitmap_file(path);
  if (!loaded) return nullptr;
  plat::Size s = plat::bitmap_size(loaded);
  if (s.cx == size && s.cy == size) return loaded;
  Hgdi square = plat::create_bitmap(size, size);
  Hdc from = plat::create_compatible_dc();
  Hdc to = plat::create_compatible_dc();
  Hgdi old_from = plat::select_object(from, loaded);
  Hgdi old_to = plat::select_object(to, square);
  plat::set_stretch_blt_mode(to, plat::COLORONCOLOR);
  plat::stretch_blt(to, 0, 0, size, size, from, 0, 0, s.cx, s.cy, plat::SRCCOPY);
  // Under GDI rules a bitmap still selected into a context cannot be deleted, so both come out
  // first.
  plat::select_object(from, old_from);
  plat::select_object(to, old_to);
  plat::delete_dc(from);
  plat::delete_dc(to);
  plat::delete_object(loaded);
  return square;
}

Hgdi load_bitmap_stretched(const char* path, int width, int height, bool plain) {
  if (!path) return nullptr;
  Hgdi loaded = load_bitmap_file(path);
  if (!loaded) return nullptr;
  Hgdi stretched = stretch_bitmap(loaded, width, height, plain);
  // Null here means the size already matched or was not positive; the caller then gets the image
  // at its own size.
  if (!stretched) return loaded;
  plat::delete_object(loaded);
  return stretched;
}

namespace {

// Stretches the whole of one bitmap into another in the given mode.
void stretch_into(Hgdi to_bitmap, int w, int h, Hgdi from_bitmap, int mode) {
  plat::Size s = plat::bitmap_size(from_bitmap);
  Hdc from = plat::create_compatible_dc();
  Hdc to = plat::create_compatible_dc();
  Hgdi old_from = plat::select_object(from, from_bitmap);
  Hgdi old_to = plat::select_object(to, to_bitmap);
  plat::set_stretch_blt_mode(to, mode);
  plat::stretch_blt(to, 0, 0, w, h, from, 0, 0, s.cx, s.cy, plat::SRCCOPY);
  plat::select_object(from, old_from);
  plat::select_object(to, old_to);
  plat::delete_dc(from);
  plat::delete_dc(to);
}

// Matches exactly: a pixel blended to (253, 254, 254) is no longer a key, which is why keys must
// not pass through HALFTONE.
bool is_key_color(plat::ColorRef c) { return c == KEY_SECONDARY || c == KEY_PRIMARY || c == KEY_TRANSPARENT; }

}  // namespace

// The input bitmap is neither changed nor deleted, so the caller owns both it and the result. Null
// also answers an invalid bitmap or a non-positive size.
Hgdi stretch_bitmap(Hgdi bitmap, int w, int h, bool plain) {
  if (!plat::is_bitmap(bitmap) || w <= 0 || h <= 0) return nullptr;
  plat::Size s = plat::bitmap_size(bitmap);
  if (s.cx == w && s.cy == h) return nullptr;
  Hgdi result = plat::create_bitmap(w, h);
  // COLORONCOLOR drops or repeats pixels instead of mixing them, so keys survive in one pass. A 23
  // x 40 result goes this way; 24 x 24 without plain goes on to the smooth one.
  if (plain || w < 24 || h < 24) {
    stretch_into(result, w, h, bitmap, plat::COLORONCOLOR);
    return result;
  }
  // The key pixels alone on a neutral ground, stretched without blending...
  constexpr plat::ColorRef kGround = plat::rgb(96, 96, 96);
  // The ground must differ from all three key colours, because draw_transparent below treats it as
  // the see-through colour.
  Hgdi keys = plat::create_bitmap(s.cx, s.cy);
  for (int y = 0; y < s.cy; ++y)
    for (int x = 0; x < s.cx; ++x) {
      plat::ColorRef c = plat::bitmap_pixel(bitmap, x, y);
      plat::set_bitmap_pixel(keys, x, y, is_key_color(c) ? c : kGround);
    }
  Hgdi keys_stretched = plat::create_bitmap(w, h);
  stretch_into(keys_stretched, w, h, keys, plat::COLORONCOLOR);
  plat::delete_object(keys);
  // ...laid over the image as the system scales it.
  stretch_into(result, w, h, bitmap, plat::HALFTONE);
  Hdc target = plat::create_compatible_dc();
  Hdc source = plat::create_compatible_dc();
  Hdc mask = plat::create_compatible_dc();
  Hgdi mask_bitmap = plat::create_mono_bitmap(w, h);
  Hgdi old_target = plat::select_object(target, result);
  Hgdi old_source = plat::select_object(source, keys_stretched);
  Hgdi old_mask = plat::select_object(mask, mask_bitmap);
  // Ground pixels let the smooth image through, while key pixels replace whatever blend HALFTONE
  // left in their place.
  draw_transparent(target, 0, 0, w, h, source, 0, 0, mask, kGround);
  plat::select_object(target, old_target);
  plat::select_object(source, old_source);
  plat::select_object(mask, old_mask);
  plat::delete_dc(target);
  plat::delete_dc(source);
  plat::delete_dc(mask);
  plat::delete_object(mask_bitmap);
  plat::delete_object(keys_stretched);
  return result;
}

Hgdi load_cursor_bitmap(int square_size, const char* path) {
  Hgdi loaded = load_bitmap_file(path);
  if (!loaded) return nullptr;
  Hgdi result = plat::create_bitmap(square_size, square_size);
  stretch_into(result, square_size, square_size, loaded, plat::COLORONCOLOR);
  plat::delete_object(loaded);
  return result;
}

plat::ColorRef contrast_text_color(plat::ColorRef c) {
  int sum = plat::red_of(c) + plat::green_of(c) + plat::blue_of(c);
  // The division drops the remainder: a sum of 383 gives 127 and white text, 384 gives 128 and
  // black.
  return sum / 3 >= 128 ? 0 : 0xFFFFFF;
}

// The result is composed in temp, so the target changes in one final copy. For a key pixel the
// mask is 1: temp keeps the target, the source turns black, and the OR leaves the target. For
// other pixels the mask is 0: temp turns black, the source stays, and the OR yields the source.
void draw_transparent(Hdc target, int x, int y, int w, int h, Hdc source, int sx, int sy, Hdc mask,
                      plat::ColorRef key) {
  Hgdi temp = plat::create_bitmap(w, h);
  Hdc tdc = plat::create_compatible_dc(target);
  Hgdi old = plat::select_object(tdc, temp);
  plat::bit_blt(tdc, 0, 0, w, h, target, x, y, plat::SRCCOPY);
  // Key pixels become 1 in the mask, all others 0.
  plat::ColorRef old_bk = plat::set_bk_color(source, key);
  // A blit from colour to monochrome sets the pixels that equal the source context's background
  // colour to 1, hence the key as background.
  plat::bit_blt(mask, 0, 0, w, h, source, sx, sy, plat::SRCCOPY);
  plat::set_bk_color(source, old_bk);
  // The mask reads as white for 1 and black for 0 when laid on colour.
  plat::set_text_color(tdc, 0);
  plat::set_bk_color(tdc, 0xFFFFFF);
  plat::bit_blt(tdc, 0, 0, w, h, mask, 0, 0, plat::SRCAND);
  // A monochrome blit takes its two colours from the destination context, which is now source, so
  // they are set there too and restored afterwards.
  plat::ColorRef old_text = plat::set_text_color(source, 0);
  old_bk = plat::set_bk_color(source, 0xFFFFFF);
  plat::bit_blt(source, sx, sy, w, h, mask, 0, 0, plat::DSNA);
  plat::set_text_color(source, old_text);
  plat::set_bk_color(source, old_bk);
  plat::bit_blt(tdc, 0, 0, w, h, source, sx, sy, plat::SRCPAINT);
  plat::bit_blt(target, x, y, w, h, tdc, 0, 0, plat::SRCCOPY);
  plat::select_object(tdc, old);
  plat::delete_dc(tdc);
  plat::delete_object(temp);
}

Hgdi create_bold_font(int height, const char* face) { return plat::create_font(height, plat::FW_BOLD, face ? face : ""); }

Hgdi create_info_font(int plus, int weight) {
  // The setting is in points; fonts are made in pixels at 96 dots an inch.
  const int points = std::max(8, get_int_property(PROP_INFO_PROD_FONT_SIZE)) + plus;
  const char* face = get_string_property(PROP_INFO_PROD_FONT_NAME);
  // A negative height asks for character height rather than cell height. Setting 12 with plus 2 is
  // 14 points, and -14 * 4 / 3 gives -18. The floor of 8 applies before plus is added.
  return plat::create_font(-points * 4 / 3, weight, face && *face ? face : "Arial");
}

// The pen position survives the change of pen, so the second pen goes on from the top right
// corner. Right and bottom are drawn on, not excluded, so callers pass the width and height less
// one.
void draw_3d_frame(int l, int t, int r, int b, Hgdi p1, Hgdi p2, Hdc dc) {
  Hgdi old = plat::select_object(dc, p1);
  plat::move_to(dc, l, b);
  plat::line_to(dc, l, t);
  plat::line_to(dc, r, t);
  plat::select_object(dc, p2);
  plat::line_to(dc, r, b);
  plat::line_to(dc, l, b);
  plat::select_object(dc, old);
}

void paint_grey_row(const plat::DrawItemStruct& item, const std::string& text, Hgdi font, int pen_width,
                    plat::ColorRef first, plat::ColorRef second) {
  const plat::Rect r = item.rc_item;
  const int w = r.right - r.left, h = r.bottom - r.top;
  Hgdi bitmap = plat::create_bitmap(w, h);
  Hdc mem = plat::create_compatible_dc(item.hdc);
  Hgdi old = plat::select_object(mem, bitmap);
  Hgdi grey = plat::create_solid_brush(plat::rgb(188, 188, 188));
  plat::fill_rect(mem, plat::Rect{0, 0, w, h}, grey);
  plat::delete_object(grey);
  Hgdi old_font = font ? plat::select_object(mem, font) : nullptr;
  plat::set_bk_mode(mem, plat::TRANSPARENT);
  plat::set_text_color(mem, 0);
  // Measured after the font is selected, or the centring would use the wrong height: a row of 20
  // with text 16 high starts at y 2.
  const plat::TextMetrics tm = plat::text_metrics(mem);
  plat::text_out(mem, 4, (h - tm.height) / 2, text);
  if (old_font) plat::select_object(mem, old_font);
  Hgdi p1 = plat::create_pen(plat::PS_SOLID, pen_width, first);
  Hgdi p2 = plat::create_pen(plat::PS_SOLID, pen_width, second);
  draw_3d_frame(0, 0, w - 1, h - 1, p1, p2, mem);
  plat::delete_object(p1);
  plat::delete_object(p2);
  plat::bit_blt(item.hdc, r.left, r.top, w, h, mem, 0, 0, plat::SRCCOPY);
  plat::select_object(mem, old);
  plat::delete_dc(mem);
  plat::delete_object(bitmap);
}

// The map must own its bitmaps, and no handle may stand under two ids, or it would be deleted
// twice.
void delete_bitmap_map(std::map<int, Hgdi>& bitmaps) {
  for (auto& [id, bitmap] : bitmaps) plat::delete_object(bitmap);
  bitmaps.clear();
}

void paint_turn_pane(const plat::DrawItemStruct* item, plat::ColorRef fill, const std::string& text) {
  using namespace plat;
  if (!item || !item->hdc) return;
  Hgdi brush = create_solid_brush(fill);
  fill_rect(item->hdc, item->rc_item, brush);
  delete_object(brush);
  const plat::Rect& r = item->rc_item;
  Hgdi light = create_pen(PS_SOLID, 2, rgb(12, 12, 12));
  Hgdi dark = create_pen(PS_SOLID, 2, rgb(4, 4, 4));
  draw_3d_frame(r.left, r.top, r.right - 1, r.bottom - 1, light, dark, item->hdc);
  delete_object(light);
  delete_object(dark);
  // These two colours stay set in the item's context on return.
  set_bk_color(item->hdc, fill);
  set_text_color(item->hdc, contrast_text_color(fill));
  plat::Rect box = r;
  // DT_VCENTER takes effect only together with DT_SINGLELINE.
  draw_text(item->hdc, text, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void paint_stretched_image(Hgdi image, plat::Hwnd window, Hdc dc) {
  plat::Rect r = plat::client_rect(window);
  plat::fill_rect(dc, r, plat::stock_object(plat::BLACK_BRUSH));
  // Without a valid image the area simply stays black.
  if (!plat::is_bitmap(image)) return;
  plat::Size s = plat::bitmap_size(image);
  Hdc from = plat::create_compatible_dc(dc);
  Hgdi old = plat::select_object(from, image);
  plat::stretch_blt(dc, 0, 0, r.width(), r.height(), from, 0, 0, s.cx, s.cy, plat::SRCCOPY);
  plat::select_object(from, old);
  plat::delete_dc(from);
}

// A minus counts as leading when nothing has been kept before it, so "a-5" gives "-5" and "1-2"
// gives "12". The result may be empty or a lone "-", which callers must expect.
std::string number_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c >= '0' && c <= '9') out += c;
    else if (c == '-' && out.empty()) out += c;
  }
  return out;
}

// Both buffers must hold size bytes. The text is cut to fit before it is reduced: with size 4,
// "12a34" becomes "12a", then "12".
void read_number_field(plat::Hwnd dialog, int control_id, char* buffer, char* scratch, int size) {
  if (!buffer || !scratch || size <= 0) return;
  std::string text = plat::dialog_item_text(dialog, control_id);
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s", text.c_str());
  std::string reduced = number_text(buffer);
  std::snprintf(scratch, static_cast<std::size_t>(size), "%s", reduced.c_str());
  // Writing only on a difference lets a caller run this on change notices: the write may bring it
  // back here, but the reduced text then matches and nothing more is written.
  if (std::strcmp(scratch, buffer) != 0) {
    plat::set_dialog_item_text(dialog, control_id, scratch);
    std::strcpy(buffer, scratch);
  }
}
