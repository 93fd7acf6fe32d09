/*
 * Implements a GDI-style drawing interface on 32-bit QImage pixels. Handles are plain pointers
 * checked against a locked set of live objects, so a deleted pen or bitmap still selected in a
 * device context resolves to null. A drawing call turns its context into an image (a window's
 * surface, the selected bitmap or one shared pixel), adds the context's origin, and writes pixels
 * directly or through QPainter. Bitmaps may also carry runs recorded as black but not yet written.
 * Code that touches a bitmap's pixels must first settle those runs, or cover them when it
 * overwrites the whole area.
 */
#include "platform/gui/gdi.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "platform/gui/internal.h"
#include "platform/gui/window.h"

namespace plat {
namespace {

// Workers may make bitmaps of their own (they never touch windows), so the set is locked.
std::mutex g_live_mutex;
// Built on the first call, so the set exists before the first object registers, whatever order
// other statics are initialised in. Callers hold g_live_mutex while they use the reference.
std::unordered_set<const GdiObject*>& live_objects() {
  static std::unordered_set<const GdiObject*> s;
  return s;
}
// Runs from the constructors and the destructor, so objects on the stack, such as the temporary
// bitmap in stretch_blt, count as live too.
void note_live(const GdiObject* o, bool alive) {
  std::lock_guard<std::mutex> lock(g_live_mutex);
  if (alive) live_objects().insert(o);
  else live_objects().erase(o);
}

}  // namespace

GdiObject::GdiObject() { note_live(this, true); }
// Written out by hand because a copy has its own address and must register itself. A field added
// to GdiObject must be added here as well, or copies keep its default value. The pending black
// state travels with the image, since the image's pixels are not valid without it.
GdiObject::GdiObject(const GdiObject& other)
    : kind(other.kind),
      stock(other.stock),
      pen_style(other.pen_style),
      width(other.width),
      color(other.color),
      null_brush(other.null_brush),
      font(other.font),
      image(other.image),
      mono(other.mono),
      bits(other.bits),
      palette(other.palette),
      black_pieces(other.black_pieces),
      black_words(other.black_words),
      black_count(other.black_count) {
  note_live(this, true);
}
GdiObject::~GdiObject() { note_live(this, false); }

// Looks the pointer up by value and does not read through it, so a handle to a deleted object can
// be passed in. The lock covers just the look-up: the result stays good as long as no other thread
// deletes the object.
GdiObject* live_gdi(Hgdi h) {
  if (!h) return nullptr;
  std::lock_guard<std::mutex> lock(g_live_mutex);
  return live_objects().count(h) ? h : nullptr;
}
// Also refuses a live object of another kind, so a pen passed where a brush is expected is treated
// like a null handle.
GdiObject* live_gdi(Hgdi h, GdiObject::Kind kind) {
  GdiObject* o = live_gdi(h);
  return o && o->kind == kind ? o : nullptr;
}

namespace {

// Both carry a full alpha byte, as Format_RGB32 pixels are expected to.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// The stock flag is what makes delete_object leave these objects alone. For a pen, null_brush
// means the invisible pen and is turned into PS_NULL, which is what the line functions test.
GdiObject* make_stock(GdiObject::Kind kind, ColorRef color, bool null_brush = false) {
  auto* o = new GdiObject;
  o->kind = kind;
  o->stock = true;
  o->color = color;
  o->null_brush = null_brush;
  if (kind == GdiObject::Pen && null_brush) o->pen_style = PS_NULL;
  return o;
}

// The pixel is shared by every context without a window or bitmap, so what one of them draws
// another can read back.
QImage& empty_target() {
  // A memory DC without a selected bitmap draws on one monochrome pixel.
  static QImage img = [] {
    QImage i(1, 1, QImage::Format_RGB32);
    i.fill(kBlack);
    return i;
  }();
  return img;
}

Hgdi default_pen() { return stock_object(BLACK_PEN); }
// Objects selected into a DC may have been deleted since.
const GdiObject* dc_pen(const DeviceContext* dc) { return live_gdi(dc->pen, GdiObject::Pen); }
const GdiObject* dc_brush(const DeviceContext* dc) { return live_gdi(dc->brush, GdiObject::Brush); }
Hgdi default_brush() { return stock_object(WHITE_BRUSH); }

// Any colour but black becomes white here, while fit keeps white for exact white alone: 0x000001
// gives white here and black there.
QRgb mono_of(QRgb c) { return (c & 0xFFFFFF) ? kWhite : kBlack; }

// Colour of a pixel as written into the DC (monochrome DCs keep only 0 or 1,
// a colour equal to white becoming 1).
QRgb fit(const DeviceContext* dc, QRgb c) {
  if (dc->mono()) return (c & 0xFFFFFF) == 0xFFFFFF ? kWhite : kBlack;
  return c | 0xFF000000;
}

// Takes image coordinates, with the context's origin already added. Points outside the image are
// dropped, so callers need not clip.
void plot(DeviceContext* dc, QImage& img, int x, int y, QRgb c) {
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return;
  reinterpret_cast<QRgb*>(img.scanLine(y))[x] = fit(dc, c);
}

// The right and bottom edges are exclusive, in image coordinates. With l = -5 and r = 3 the
// columns 0 to 2 are filled.
void fill_solid(DeviceContext* dc, QImage& img, int l, int t, int r, int b, QRgb c) {
  l = std::max(l, 0);
  t = std::max(t, 0);
  r = std::min(r, img.width());
  b = std::min(b, img.height());
  // A rectangle wholly outside the target is empty once clipped.
  if (l >= r || t >= b) return;
  // Converted once here rather than per pixel, since the result is the same for the whole
  // rectangle.
  c = fit(dc, c);
  for (int y = t; y < b; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    std::fill(row + l, row + r, c);
  }
}

// Decides between the hand-written pixel loops and QPainter. A width of 0 or less also counts as
// one pixel.
bool pen_is_plain(const GdiObject* pen) { return pen->pen_style == PS_SOLID && pen->width <= 1; }

// A one-pixel line that stops before its end point.
void plain_line(DeviceContext* dc, QImage& img, int x0, int y0, int x1, int y1, QRgb c) {
  // Bresenham's method with dy kept negative. From (0,0) to (3,1): dx = 3, dy = -1, err = 2, and
  // the pixels are (0,0), (1,0) and (2,1). A line whose ends coincide draws nothing.
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (!(x0 == x1 && y0 == y1)) {
    plot(dc, img, x0, y0, c);
    // Taken before either step, so both tests below judge the same error and one pass can move in
    // x and y together, giving a diagonal step.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// A deleted pen arrives as null and draws nothing, like PS_NULL. Styles without a case here come
// out solid.
QPen qt_pen(const DeviceContext* dc, const GdiObject* pen) {
  if (!pen || pen->pen_style == PS_NULL) return QPen(Qt::NoPen);
  QPen p(to_qcolor(pen->color));
  // Qt treats a width of 0 as a cosmetic pen, so the width is raised to at least 1.
  p.setWidth(std::max(pen->width, 1));
  p.setCapStyle(Qt::FlatCap);
  switch (pen->pen_style) {
    case PS_DASH: p.setStyle(Qt::DashLine); break;
    case PS_DOT: p.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: p.setStyle(Qt::DashDotLine); break;
    default: p.setStyle(Qt::SolidLine); break;
  }
  if (dc->mono()) p.setColor(QColor::fromRgb(fit(dc, to_qrgb(pen->color))));
  return p;
}

// The two constant fills need no source, so bit_blt accepts a null source context for them.
bool rop_uses_source(std::uint32_t rop) { return rop != BLACKNESS && rop != WHITENESS; }
// This list must agree with the switch in bit_blt: a code missing here is refused, and one missing
// there would leave the target's colours unchanged.
bool rop_known(std::uint32_t rop) {
  switch (rop) {
    case SRCCOPY: case SRCPAINT: case SRCAND: case SRCINVERT: case SRCERASE:
    case NOTSRCCOPY: case DSNA: case BLACKNESS: case WHITENESS: return true;
    default: return false;
  }
}

}  // namespace

// The window takes precedence over a bitmap. A destroyed window or deleted bitmap yields null,
// which callers must test, while a context with neither gets the shared pixel. The whole bitmap is
// settled first, so the caller may read and write anywhere. fill_rect and the blits go round this
// call for bitmaps, to settle no more than the area they touch.
QImage* DeviceContext::target() const {
  if (window) return window_alive(window) ? &window->surface : nullptr;
  if (bitmap) {
    GdiObject* b = live_gdi(bitmap, GdiObject::Bitmap);
    settle_bitmap(b);
    return b ? &b->image : nullptr;
  }
  return &empty_target();
}
bool DeviceContext::mono() const {
  if (window) return false;
  const GdiObject* b = live_gdi(bitmap, GdiObject::Bitmap);
  // No bitmap and a deleted bitmap both count as monochrome.
  return !b || b->mono;
}

// The caller owns the result and gives it back through delete_object.
Hgdi make_gdi(GdiObject::Kind kind) {
  auto* o = new GdiObject;
  o->kind = kind;
  return o;
}

Hgdi create_pen(int style, int width, ColorRef color) {
  Hgdi p = make_gdi(GdiObject::Pen);
  // Style and width are stored as given. Widths below 1 are dealt with when drawing.
  p->pen_style = style;
  p->width = width;
  p->color = color & 0xFFFFFF;
  return p;
}
Hgdi create_solid_brush(ColorRef color) {
  Hgdi b = make_gdi(GdiObject::Brush);
  b->color = color & 0xFFFFFF;
  return b;
}

// The first call builds every stock object, the font included, whichever one is asked for. They
// last until the program ends, and the same handle comes back each time, so handles can be
// compared. An unknown number gives null.
Hgdi stock_object(int which) {
  static Hgdi white = make_stock(GdiObject::Brush, 0xFFFFFF);
  static Hgdi ltgray = make_stock(GdiObject::Brush, rgb(192, 192, 192));
  static Hgdi gray = make_stock(GdiObject::Brush, rgb(128, 128, 128));
  static Hgdi dkgray = make_stock(GdiObject::Brush, rgb(64, 64, 64));
  static Hgdi black = make_stock(GdiObject::Brush, 0);
  static Hgdi null_brush = make_stock(GdiObject::Brush, 0, true);
  static Hgdi white_pen = make_stock(GdiObject::Pen, 0xFFFFFF);
  static Hgdi black_pen = make_stock(GdiObject::Pen, 0);
  static Hgdi null_pen = make_stock(GdiObject::Pen, 0, true);
  static Hgdi gui_font = [] {
    Hgdi f = make_stock(GdiObject::Font, 0);
    f->font = default_font();
    return f;
  }();
  switch (which) {
    case WHITE_BRUSH: return white;
    case LTGRAY_BRUSH: return ltgray;
    case GRAY_BRUSH: return gray;
    case DKGRAY_BRUSH: return dkgray;
    case BLACK_BRUSH: return black;
    case NULL_BRUSH: return null_brush;
    case WHITE_PEN: return white_pen;
    case BLACK_PEN: return black_pen;
    case NULL_PEN: return null_pen;
    case DEFAULT_GUI_FONT: return gui_font;
    default: return nullptr;
  }
}

// Matches the start of the name without regard to case, so "Arial Bold" maps like "Arial", and its
// weight is left to create_font. An empty name gets the sans face. A name without a match is
// returned with its own capitals.
std::string mapped_font_face(const std::string& face) {
  std::string f = face;
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes above 127 can be in a plain char.
  for (char& c : f) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto starts = [&](const char* p) { return f.rfind(p, 0) == 0; };
  if (starts("arial") || starts("ms sans serif") || starts("ms shell dlg") || starts("helvetica") || starts("tahoma") ||
      starts("verdana") || f.empty())
    return "Liberation Sans";
  if (starts("times")) return "Liberation Serif";
  if (starts("courier")) return "Liberation Mono";
  return face;
}

QFont default_font() {
  QFont f(QString::fromStdString(mapped_font_face("MS Sans Serif")));
  // The same size that template_font in dialog.cpp computes for 8 points: (8 * 96 + 36) / 72 = 11.
  f.setPixelSize(11);
  f.setStyleStrategy(QFont::NoAntialias);
  f.setHintingPreference(kTextHinting);
  return f;
}

// The sign of the height chooses its meaning: negative is the em size in pixels, positive the
// height of the whole cell, and zero stands for 11 pixels.
Hgdi create_font(int height, int weight, const std::string& face, bool italic, bool underline) {
  Hgdi o = make_gdi(GdiObject::Font);
  QFont f(QString::fromStdString(mapped_font_face(face)));
  // "Arial Bold" names a weight as well as a face.
  std::string lower = face;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The name can raise the weight but not lower it: a heavier weight passed in is kept.
  if (lower.find("bold") != std::string::npos && weight < FW_BOLD) weight = FW_BOLD;
  int px = height < 0 ? -height : height;
  if (px == 0) px = 11;
  f.setPixelSize(px);
  if (height > 0) {
    // A positive height is the whole cell: shrink the em until the cell fits.
    QFontMetrics fm(f);
    // For a height of 16 whose cell measures 18, the size becomes 16 * 16 / 18 = 14. The division
    // rounds down, and the floor of 1 keeps the size valid for setPixelSize.
    if (fm.height() > height) f.setPixelSize(std::max(1, px * height / fm.height()));
  }
  // A weight of 0 means normal, so it is replaced before the clamp, which would otherwise make it
  // 100.
  f.setWeight(static_cast<QFont::Weight>(std::clamp(weight == 0 ? FW_NORMAL : weight, 100, 900)));
  f.setItalic(italic);
  f.setUnderline(underline);
  f.setStyleStrategy(QFont::NoAntialias);
  f.setHintingPreference(kTextHinting);
  o->font = f;
  return o;
}

// Returns a copy, which stays usable after the font object is deleted. Null, deleted and non-font
// handles get the default font.
QFont font_of(Hgdi font) {
  const GdiObject* f = live_gdi(font, GdiObject::Font);
  return f ? f->font : default_font();
}

Hgdi create_bitmap(int width, int height) {
  Hgdi b = make_gdi(GdiObject::Bitmap);
  // Sizes below 1 are raised to 1, because a QImage with an empty size is a null image without
  // rows to draw on.
  b->image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  b->image.fill(kBlack);
  return b;
}
// The pixels are still stored in 32 bits. The mono flag is what makes drawing reduce them to black
// and white, and bits is just the depth reported to callers.
Hgdi create_mono_bitmap(int width, int height) {
  Hgdi b = create_bitmap(width, height);
  b->mono = true;
  b->bits = 1;
  return b;
}
Hgdi copy_bitmap(Hgdi src) {
  if (!is_bitmap(src)) return nullptr;
  Hgdi b = make_gdi(GdiObject::Bitmap);
  // Must come before the image is copied: the new bitmap gets no pending state, so black not yet
  // written would show up in it as old pixels.
  settle_bitmap(src);
  b->image = src->image.copy();
  b->mono = src->mono;
  b->bits = src->bits;
  b->palette = src->palette;
  return b;
}
// Width in pixels of the run of one row that a single bit of black_pieces stands for. A 64-bit
// word therefore spans 2048 pixels.
constexpr int kBlackPiece = 32;

// Marks the whole bitmap black without writing a pixel. The image keeps its old contents until
// settle_area or cover_area deals with each piece, so nothing may read it directly in between. A
// width of 100 gives (100 + 31) / 32 = 4 pieces, one word per row with the value 15, and with 50
// rows a black_count of 200.
void blacken_bitmap(Hgdi b) {
  if (!is_bitmap(b)) return;
  const int pieces = (b->image.width() + kBlackPiece - 1) / kBlackPiece;
  b->black_words = (pieces + 63) / 64;
  b->black_pieces.assign(static_cast<std::size_t>(b->black_words) * static_cast<std::size_t>(b->image.height()), 0);
  for (int y = 0; y < b->image.height(); ++y)
    for (int w = 0; w < b->black_words; ++w) {
      // Bits beyond a row's last piece stay zero, so that black_count equals the number of set
      // bits. A full word is handled apart because shifting a 64-bit value by 64 is undefined.
      const int in_word = std::min(64, pieces - w * 64);
      b->black_pieces[static_cast<std::size_t>(y * b->black_words + w)] =
          in_word == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << in_word) - 1;
    }
  b->black_count = pieces * b->image.height();
}

// Blackens part of a bitmap: pieces wholly inside are just marked, and the strips at the sides
// that cover part of a piece are written at once. The area is clipped to the image, and an empty
// one does nothing.
void blacken_area(Hgdi b, const Rect& area) {
  if (!is_bitmap(b)) return;
  const int width = b->image.width(), height = b->image.height();
  const int left = std::max(area.left, 0), right = std::min(area.right, width);
  const int top = std::max(area.top, 0), bottom = std::min(area.bottom, height);
  if (left >= right || top >= bottom) return;
  const int pieces = (width + kBlackPiece - 1) / kBlackPiece;
  const int words = (pieces + 63) / 64;
  // Sets up the masks when they do not fit the image's size, as on first use, starting with
  // nothing pending.
  if (b->black_words != words || b->black_pieces.size() != static_cast<std::size_t>(words) * height) {
    b->black_words = words;
    b->black_pieces.assign(static_cast<std::size_t>(words) * height, 0);
    b->black_count = 0;
  }
  // The pieces wholly inside; a row's last piece may be narrower than the rest.
  const int first = (left + kBlackPiece - 1) / kBlackPiece;
  // Rounded down, while first is rounded up. For columns 10 to 99 of a 200-pixel row, first = 1
  // and last = 100 / 32 - 1 = 2, so columns 32 to 95 are marked and 10 to 31 and 96 to 99 are
  // written.
  int last = right / kBlackPiece - 1;
  // At the image's right edge the narrower last piece counts as whole. Without this it would be
  // written pixel by pixel each time.
  if (right == width) last = pieces - 1;
  const int lazy_left = first * kBlackPiece, lazy_right = std::min((last + 1) * kBlackPiece, width);
  for (int y = top; y < bottom; ++y) {
    // No whole piece fits, as for columns 5 to 59, where first = 1 and last = 0. A piece already
    // pending here can stay pending, since settling it gives black as well.
    if (first > last) {
      QRgb* row = reinterpret_cast<QRgb*>(b->image.scanLine(y));
      std::fill(row + left, row + right, kBlack);
      continue;
    }
    if (left < lazy_left || lazy_right < right) {
      QRgb* row = reinterpret_cast<QRgb*>(b->image.scanLine(y));
      std::fill(row + left, row + lazy_left, kBlack);
      std::fill(row + lazy_right, row + right, kBlack);
    }
    std::uint64_t* row_words = b->black_pieces.data() + static_cast<std::size_t>(y) * words;
    for (int w = first / 64; w <= last / 64; ++w) {
      // The first and last marked piece within this word, as bit numbers from 0 to 63. Pieces 1 to
      // 2 give the mask 7 & ~1 = 6.
      const int lo = std::max(first, w * 64) - w * 64, hi = std::min(last, w * 64 + 63) - w * 64;
      const std::uint64_t mask =
          (hi == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (hi + 1)) - 1) & ~((std::uint64_t{1} << lo) - 1);
      // Counts just the bits that are newly set, so blackening the same area twice does not
      // inflate black_count. It must run before the mask is merged in.
      b->black_count += std::popcount(mask & ~row_words[w]);
      row_words[w] |= mask;
    }
  }
}

namespace {

// Clears the pending pieces that meet the area, writing black into those not
// (when whole_kept) lying wholly inside it.
void take_pieces(GdiObject* b, int left, int top, int right, int bottom, bool whole_kept) {
  // The usual quick way out: windows pass a null bitmap, and a bitmap with nothing pending has a
  // count of zero.
  if (!b || b->black_count <= 0) return;
  const int width = b->image.width();
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width);
  bottom = std::min(bottom, b->image.height());
  if (left >= right || top >= bottom) return;
  // Every piece the area touches, those at the edges included, whereas blacken_area takes only
  // whole ones. The right edge is exclusive, hence right - 1.
  const int first = left / kBlackPiece, last = (right - 1) / kBlackPiece;
  // Pieces the area covers only in part are written black even when it is kept.
  const bool part_first = left > first * kBlackPiece;
  // Limited to the width, so that a narrow last piece reached up to the image's edge counts as
  // covered whole. In a 100-pixel row with right = 100 the comparison is 100 < 100, not 100 < 128.
  const bool part_last = right < std::min((last + 1) * kBlackPiece, width);
  if (first / 64 == last / 64) {
    // One word a row, as in every area narrower than 64 pieces that does not
    // cross a word: its masks are the same on every row.
    const int w = first / 64, lo = first % 64, hi = last % 64;
    const std::uint64_t mask =
        (hi == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (hi + 1)) - 1) & ~((std::uint64_t{1} << lo) - 1);
    const int mask_count = hi - lo + 1;
    std::uint64_t written = mask;  // the pieces taken that get black pixels
    // The caller will overwrite the area, so black is needed just in edge pieces with pixels
    // outside it. For columns 10 to 69 of a 200-pixel row, pieces 0 and 2 are written and piece 1
    // simply stops being pending.
    if (whole_kept) written = (part_first ? std::uint64_t{1} << lo : 0) | (part_last ? std::uint64_t{1} << hi : 0);
    std::uint64_t* words = b->black_pieces.data() + static_cast<std::size_t>(top) * b->black_words + w;
    for (int y = top; y < bottom; ++y, words += b->black_words) {
      std::uint64_t pending = *words & mask;
      if (!pending) continue;
      *words &= ~pending;
      // Skips the bit count in the common case that every piece in the mask was pending.
      b->black_count -= pending == mask ? mask_count : std::popcount(pending);
      pending &= written;
      if (pending) {
        QRgb* row = reinterpret_cast<QRgb*>(b->image.scanLine(y));
        // Each turn handles the lowest set bit and clears it, so the loop runs once per piece to
        // be written rather than once per bit.
        for (; pending; pending &= pending - 1) {
          const int p = w * 64 + std::countr_zero(pending);
          const int x0 = p * kBlackPiece, x1 = std::min(x0 + kBlackPiece, width);
          std::fill(row + x0, row + x1, kBlack);
        }
      }
      if (b->black_count <= 0) break;
    }
    return;
  }
  // Areas that cross a word boundary, such as column 2048, need a separate mask for each word. The
  // rules are the same as in the one-word path above, and a change to one must be made in the
  // other.
  for (int y = top; y < bottom && b->black_count > 0; ++y) {
    std::uint64_t* words = b->black_pieces.data() + static_cast<std::size_t>(y) * b->black_words;
    QRgb* row = nullptr;
    for (int w = first / 64; w <= last / 64; ++w) {
      const int lo = std::max(first, w * 64) - w * 64, hi = std::min(last, w * 64 + 63) - w * 64;
      const std::uint64_t mask = (hi == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (hi + 1)) - 1) &
                                 ~((std::uint64_t{1} << lo) - 1);
      std::uint64_t pending = words[w] & mask;
      if (!pending) continue;
      words[w] &= ~pending;
      b->black_count -= std::popcount(pending);
      if (whole_kept) {
        // Keeps the partly covered end pieces, each in the word that holds its bit.
        std::uint64_t edges = 0;
        if (part_first && first / 64 == w) edges |= std::uint64_t{1} << (first % 64);
        if (part_last && last / 64 == w) edges |= std::uint64_t{1} << (last % 64);
        pending &= edges;
      }
      for (; pending; pending &= pending - 1) {
        const int p = w * 64 + std::countr_zero(pending);
        const int x0 = p * kBlackPiece, x1 = std::min(x0 + kBlackPiece, width);
        // Fetched when the first piece of the row has to be written, so rows whose pieces are
        // merely dropped do not touch the image.
        if (!row) row = reinterpret_cast<QRgb*>(b->image.scanLine(y));
        std::fill(row + x0, row + x1, kBlack);
      }
    }
  }
}

}  // namespace

// For pixels about to be read or changed in part: afterwards the image itself holds the right
// values within the area.
void settle_area(GdiObject* b, int left, int top, int right, int bottom) {
  take_pieces(b, left, top, right, bottom, false);
}
// For an area about to be overwritten completely. The caller must then write every pixel of it,
// because dropped pieces still hold their old contents.
void cover_area(GdiObject* b, int left, int top, int right, int bottom) {
  take_pieces(b, left, top, right, bottom, true);
}

// Contexts that have the object selected are not updated. They keep the pointer, and the live
// check turns it into null when they next draw.
void delete_object(Hgdi obj) {
  // Deleting twice or deleting what was never made is ignored.
  if (live_gdi(obj) && !obj->stock) delete obj;
}
bool is_bitmap(Hgdi obj) { return live_gdi(obj, GdiObject::Bitmap) != nullptr; }
Size bitmap_size(Hgdi b) { return is_bitmap(b) ? Size{b->image.width(), b->image.height()} : Size{}; }
int bitmap_bits_per_pixel(Hgdi b) { return is_bitmap(b) ? b->bits : 0; }
std::vector<ColorRef> bitmap_palette(Hgdi b) { return is_bitmap(b) ? b->palette : std::vector<ColorRef>{}; }
ColorRef bitmap_pixel(Hgdi b, int x, int y) {
  if (!is_bitmap(b) || x < 0 || y < 0 || x >= b->image.width() || y >= b->image.height()) return CLR_INVALID;
  settle_area(b, x, y, x + 1, y + 1);
  return from_qrgb(b->image.pixel(x, y));
}
void set_bitmap_pixel(Hgdi b, int x, int y, ColorRef c) {
  if (!is_bitmap(b) || x < 0 || y < 0 || x >= b->image.width() || y >= b->image.height()) return;
  // Without this the piece would stay pending, and settling it later would paint black over the
  // new pixel.
  settle_area(b, x, y, x + 1, y + 1);
  QRgb v = to_qrgb(c);
  // In a monochrome bitmap just full white gives white: 0x808080 is stored as black.
  if (b->mono) v = mono_of(v) == kWhite && (v & 0xFFFFFF) == 0xFFFFFF ? kWhite : kBlack;
  b->image.setPixel(x, y, v);
}

// A fixed palette that does not follow the desktop's theme. An unknown index gives black, not
// CLR_INVALID.
ColorRef system_color(int index) {
  switch (index) {
    case COLOR_WINDOW: return 0xFFFFFF;
    case COLOR_WINDOWTEXT: return 0;
    case COLOR_HIGHLIGHT: return rgb(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT: return 0xFFFFFF;
    case COLOR_BTNFACE: return rgb(240, 240, 240);
    case COLOR_BTNSHADOW: return rgb(160, 160, 160);
    case COLOR_GRAYTEXT: return rgb(109, 109, 109);
    case COLOR_BTNTEXT: return 0;
    case COLOR_BTNHIGHLIGHT: return 0xFFFFFF;
    case COLOR_3DDKSHADOW: return rgb(105, 105, 105);
    default: return 0;
  }
}

// The selected objects are stock ones, so deleting the context leaves nothing else to free.
static Hdc new_dc() {
  auto* dc = new DeviceContext;
  dc->pen = default_pen();
  dc->brush = default_brush();
  dc->font = stock_object(DEFAULT_GUI_FONT);
  return dc;
}

// Brings the window's surface to the widget's size, at least one pixel each way. What was drawn
// stays at the top left, and area gained by growing is white.
static void ensure_surface(Hwnd w) {
  if (!window_alive(w) || !w->widget) return;
  QSize s = w->widget->size().expandedTo(QSize(1, 1));
  if (w->surface.size() != s) {
    QImage fresh(s, QImage::Format_RGB32);
    fresh.fill(kWhite);
    if (!w->surface.isNull()) {
      // This block ends the painter before fresh is assigned to the surface, so the image is not
      // copied while it is still being painted on.
      QPainter p(&fresh);
      p.drawImage(0, 0, w->surface);
    }
    w->surface = fresh;
  }
}

// Drawing goes to the window's surface, not to the screen. release_dc both frees the context and
// schedules the repaint that can show the result.
Hdc get_dc(Hwnd w) {
  if (!window_alive(w)) return nullptr;
  ensure_surface(w);
  Hdc dc = new_dc();
  dc->window = w;
  return dc;
}
void release_dc(Hwnd w, Hdc dc) {
  // Done even when the window is gone, so the context is not leaked.
  delete dc;
  if (window_alive(w) && w->widget) w->widget->update();
}
// The argument does not matter because all surfaces use the same 32-bit format. Until a bitmap is
// selected the context draws on the shared monochrome pixel.
Hdc create_compatible_dc(Hdc) { return new_dc(); }
void delete_dc(Hdc dc) { delete dc; }

// The painted area is reported as the whole client area, not just the part that became invalid.
Hdc begin_paint(Hwnd w, PaintStruct& ps) {
  ps = {};
  if (!window_alive(w)) return nullptr;
  ensure_surface(w);
  ps.hdc = get_dc(w);
  ps.paint = client_rect(w);
  ps.erase = w->erase;
  // The flag is cleared before the message goes out, so a begin_paint inside the handler does not
  // send it again. ps.erase ends up true when the procedure answered zero, which leaves the
  // erasing to the caller.
  if (w->erase) {
    w->erase = false;
    if (!call_proc(w, WM_ERASEBKGND, reinterpret_cast<WParam>(ps.hdc), 0)) ps.erase = true;
    else ps.erase = false;
  }
  w->invalid = false;
  return ps.hdc;
}
void end_paint(Hwnd w, const PaintStruct& ps) {
  delete ps.hdc;
  if (window_alive(w) && w->widget) w->widget->update();
}

// The object's kind picks the slot, and the handle replaced is returned so that the caller can put
// it back. The context does not own what is selected. A dead handle changes nothing and gives
// null.
Hgdi select_object(Hdc dc, Hgdi obj) {
  if (!dc || !live_gdi(obj)) return nullptr;
  Hgdi old = nullptr;
  switch (obj->kind) {
    case GdiObject::Pen: old = dc->pen; dc->pen = obj; break;
    case GdiObject::Brush: old = dc->brush; dc->brush = obj; break;
    case GdiObject::Font: old = dc->font; dc->font = obj; break;
    case GdiObject::Bitmap:
      // target() looks at the window first, so a bitmap selected here would have no effect on
      // drawing.
      if (dc->window) return nullptr;
      old = dc->bitmap;
      dc->bitmap = obj;
      break;
  }
  return old;
}
Hgdi selected_bitmap(Hdc dc) { return dc ? dc->bitmap : nullptr; }
// The origin is added when something is drawn, not when positions are stored, so changing it also
// shifts where the next line_to starts.
Point set_viewport_origin(Hdc dc, Point origin) {
  if (!dc) return {};
  const Point old = dc->origin;
  dc->origin = origin;
  return old;
}
ColorRef set_text_color(Hdc dc, ColorRef c) {
  if (!dc) return CLR_INVALID;
  ColorRef old = dc->text;
  dc->text = c & 0xFFFFFF;
  return old;
}
// Besides text, this colour steers blits between monochrome and colour: white source pixels take
// the target's background colour, and colour pixels equal to the source's background colour become
// white.
ColorRef set_bk_color(Hdc dc, ColorRef c) {
  if (!dc) return CLR_INVALID;
  ColorRef old = dc->bk;
  dc->bk = c & 0xFFFFFF;
  return old;
}
ColorRef bk_color(Hdc dc) { return dc ? dc->bk : CLR_INVALID; }
ColorRef text_color(Hdc dc) { return dc ? dc->text : CLR_INVALID; }
int set_bk_mode(Hdc dc, int mode) {
  if (!dc) return 0;
  int old = dc->bk_mode;
  dc->bk_mode = mode;
  return old;
}
// HALFTONE selects smooth scaling in stretch_blt, and any other value selects whole source pixels.
int set_stretch_blt_mode(Hdc dc, int mode) {
  if (!dc) return 0;
  int old = dc->stretch_mode;
  dc->stretch_mode = mode;
  return old;
}

void move_to(Hdc dc, int x, int y) {
  if (dc) dc->pos = {x, y};
}

void line_to(Hdc dc, int x, int y) {
  if (!dc) return;
  QImage* img = dc->target();
  // The position moves even when there is no target or visible pen, so a chain of lines continues
  // from the right place. It is stored without the origin.
  Point from = dc->pos;
  dc->pos = {x, y};
  const GdiObject* dpen = dc_pen(dc);
  if (!img || !dpen || dpen->pen_style == PS_NULL) return;
  from.x += dc->origin.x;
  from.y += dc->origin.y;
  x += dc->origin.x;
  y += dc->origin.y;
  if (pen_is_plain(dpen)) {
    plain_line(dc, *img, from.x, from.y, x, y, to_qrgb(dpen->color));
    return;
  }
  QPainter p(img);
  p.setRenderHint(QPainter::Antialiasing, false);
  QPen pen = qt_pen(dc, dpen);
  // Draws a solid line in the background colour beneath a dashed or dotted one, so the gaps are
  // filled in opaque mode.
  if (dc->bk_mode == OPAQUE && dpen->pen_style != PS_SOLID) {
    QPen back(to_qcolor(dc->bk));
    back.setWidth(std::max(dpen->width, 1));
    back.setCapStyle(Qt::FlatCap);
    p.setPen(back);
    p.drawLine(from.x, from.y, x, y);
  }
  p.setPen(pen);
  p.drawLine(from.x, from.y, x, y);
}

void fill_rect(Hdc dc, const Rect& r, Hgdi brush) {
  brush = live_gdi(brush, GdiObject::Brush);
  if (!dc || !brush || brush->null_brush) return;
  const Point o = dc->origin;
  const int left = r.left + o.x, top = r.top + o.y, right = r.right + o.x, bottom = r.bottom + o.y;
  // Looks the bitmap up directly because target() would settle all of it. With a deleted bitmap
  // this is null, and the fallback to target() gives null too, so nothing is drawn.
  GdiObject* bitmap = dc->window || !dc->bitmap ? nullptr : live_gdi(dc->bitmap, GdiObject::Bitmap);
  // Must come before the fill. Pieces left pending would later be settled to black over the new
  // colour.
  cover_area(bitmap, left, top, right, bottom);
  QImage* img = bitmap ? &bitmap->image : dc->target();
  if (img) fill_solid(dc, *img, left, top, right, bottom, to_qrgb(brush->color));
}

void frame_rect(Hdc dc, const Rect& rect, Hgdi brush) {
  brush = live_gdi(brush, GdiObject::Brush);
  // Empty rectangles are refused because the right and bottom lines sit at right - 1 and bottom -
  // 1, which would fall outside them.
  if (!dc || !brush || brush->null_brush || rect.right <= rect.left || rect.bottom <= rect.top) return;
  QImage* img = dc->target();
  if (!img) return;
  const Rect r{rect.left + dc->origin.x, rect.top + dc->origin.y, rect.right + dc->origin.x,
               rect.bottom + dc->origin.y};
  QRgb c = to_qrgb(brush->color);
  fill_solid(dc, *img, r.left, r.top, r.right, r.top + 1, c);
  fill_solid(dc, *img, r.left, r.bottom - 1, r.right, r.bottom, c);
  fill_solid(dc, *img, r.left, r.top, r.left + 1, r.bottom, c);
  fill_solid(dc, *img, r.right - 1, r.top, r.right, r.bottom, c);
}

void rectangle(Hdc dc, int l, int t, int r, int b) {
  if (!dc || r <= l || b <= t) return;
  QImage* img = dc->target();
  if (!img) return;
  l += dc->origin.x;
  r += dc->origin.x;
  t += dc->origin.y;
  b += dc->origin.y;
  const GdiObject* dpen = dc_pen(dc);
  const GdiObject* dbrush = dc_brush(dc);
  bool pen = dpen && dpen->pen_style != PS_NULL;
  // Leaves room for a one-pixel border. With l = 0 and r = 10 a visible pen gets columns 0 and 9
  // and the brush columns 1 to 8, while without a pen the brush fills 0 to 9.
  int inset = pen ? 1 : 0;
  if (dbrush && !dbrush->null_brush)
    fill_solid(dc, *img, l + inset, t + inset, r - inset, b - inset, to_qrgb(dbrush->color));
  if (!pen) return;
  if (pen_is_plain(dpen)) {
    QRgb c = to_qrgb(dpen->color);
    fill_solid(dc, *img, l, t, r, t + 1, c);
    fill_solid(dc, *img, l, b - 1, r, b, c);
    fill_solid(dc, *img, l, t, l + 1, b, c);
    fill_solid(dc, *img, r - 1, t, r, b, c);
    return;
  }
  QPainter p(img);
  p.setRenderHint(QPainter::Antialiasing, false);
  QPen qp = qt_pen(dc, dpen);
  qp.setJoinStyle(Qt::MiterJoin);
  p.setPen(qp);
  // Moves the outline inwards so that a wide pen stays within the rectangle. With width 3, l = 0
  // and r = 10, half is 1 and the sides run along columns 1 and 8, covering 0 to 2 and 7 to 9.
  int half = std::max(dpen->width, 1) / 2;
  p.drawRect(l + half, t + half, r - l - 1 - 2 * half, b - t - 1 - 2 * half);
}

void ellipse(Hdc dc, int l, int t, int r, int b) {
  if (!dc || r <= l || b <= t) return;
  QImage* img = dc->target();
  if (!img) return;
  l += dc->origin.x;
  r += dc->origin.x;
  t += dc->origin.y;
  b += dc->origin.y;
  QPainter p(img);
  p.setRenderHint(QPainter::Antialiasing, false);
  const GdiObject* dbrush = dc_brush(dc);
  if (dbrush && !dbrush->null_brush) p.setBrush(QColor::fromRgb(fit(dc, to_qrgb(dbrush->color))));
  p.setPen(qt_pen(dc, dc_pen(dc)));
  // Qt's one-pixel outline reaches one pixel beyond the given width and height, so both are
  // reduced by 1 to keep the right and bottom edges exclusive.
  p.drawEllipse(l, t, r - l - 1, b - t - 1);
}

void draw_focus_rect(Hdc dc, const Rect& rect) {
  if (!dc) return;
  QImage* img = dc->target();
  if (!img) return;
  const Rect r{rect.left + dc->origin.x, rect.top + dc->origin.y, rect.right + dc->origin.x,
               rect.bottom + dc->origin.y};
  // Every other pixel of the outline is inverted, so drawing it twice removes it.
  auto flip = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= img->width() || y >= img->height()) return;
    QRgb& px = reinterpret_cast<QRgb*>(img->scanLine(y))[x];
    // Flips the three colour bytes and keeps alpha opaque.
    px = (px ^ 0xFFFFFF) | 0xFF000000;
  };
  for (int x = r.left; x < r.right; x += 2) {
    flip(x, r.top);
    // In a rectangle one pixel high the top and bottom lines are the same, and a second flip would
    // cancel the first. The sides have the same guard for a width of one.
    if (r.bottom - 1 > r.top) flip(x, r.bottom - 1);
  }
  // Starts two below the top and stops before the bottom line, so the corners already flipped
  // above are not flipped back.
  for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
    flip(r.left, y);
    if (r.right - 1 > r.left) flip(r.right - 1, y);
  }
}

ColorRef get_pixel(Hdc dc, int x, int y) {
  if (!dc) return CLR_INVALID;
  x += dc->origin.x;
  y += dc->origin.y;
  QImage* img = dc->target();
  if (!img || x < 0 || y < 0 || x >= img->width() || y >= img->height()) return CLR_INVALID;
  return from_qrgb(img->pixel(x, y));
}
void set_pixel(Hdc dc, int x, int y, ColorRef c) {
  if (!dc) return;
  QImage* img = dc->target();
  if (img) plot(dc, *img, x + dc->origin.x, y + dc->origin.y, to_qrgb(c));
}

TextMetrics text_metrics(Hdc dc) {
  QFontMetrics fm(font_of(dc ? dc->font : nullptr));
  TextMetrics tm;
  tm.height = fm.height();
  tm.ascent = fm.ascent();
  tm.descent = fm.descent();
  tm.ave_char_width = fm.averageCharWidth();
  tm.max_char_width = fm.maxWidth();
  tm.external_leading = fm.leading();
  return tm;
}

Size text_extent(Hdc dc, const std::string& text) {
  // A null context measures with the default font. The text is read as Latin-1 up to its first
  // zero byte, and the height is that of one line whatever the text holds.
  QFontMetrics fm(font_of(dc ? dc->font : nullptr));
  return {fm.horizontalAdvance(QString::fromLatin1(text.c_str())), fm.height()};
}

void text_out(Hdc dc, int x, int y, const std::string& text) {
  if (!dc) return;
  QImage* img = dc->target();
  if (!img) return;
  x += dc->origin.x;
  y += dc->origin.y;
  QPainter p(img);
  QFont f = font_of(dc->font);
  p.setFont(f);
  QFontMetrics fm(f);
  QString s = QString::fromLatin1(text.c_str());
  if (dc->bk_mode == OPAQUE)
    p.fillRect(x, y, fm.horizontalAdvance(s), fm.height(), QColor::fromRgb(fit(dc, to_qrgb(dc->bk))));
  p.setPen(QColor::fromRgb(fit(dc, to_qrgb(dc->text))));
  // The caller's y is the top of the text cell, but drawText wants the baseline, hence the ascent.
  p.drawText(x, y + fm.ascent(), s);
}

// Translates the DT_ bits to Qt's alignment flags, measures the text, then either reports the size
// through r (DT_CALCRECT) or draws. The result is the text's height, or 0 without a context or
// target.
int draw_text(Hdc dc, const std::string& text, Rect& r, unsigned format) {
  if (!dc) return 0;
  QFont f = font_of(dc->font);
  QFontMetrics fm(f);
  int flags = 0;
  flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  if (format & DT_SINGLELINE) {
    flags |= Qt::TextSingleLine;
    flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
  } else {
    flags |= Qt::AlignTop;
  }
  if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  QString s = QString::fromLatin1(text.c_str());
  // Drops carriage returns so that a "\r\n" pair makes a single line break.
  s.remove(QChar('\r'));
  QRect area(r.left + dc->origin.x, r.top + dc->origin.y, r.width(), r.height());
  // Measured in a very tall box so that the rectangle's own height does not limit the result. The
  // vertical alignment flags are removed because just the size is used, not the position.
  QRect bound = fm.boundingRect(QRect(r.left, r.top, std::max(r.width(), 1), 100000),
                                flags & ~(Qt::AlignVCenter | Qt::AlignBottom), s);
  if (format & DT_CALCRECT) {
    // Wrapped text keeps the caller's width, as the lines were broken to fit it, and only its
    // bottom edge moves.
    if (!(format & DT_WORDBREAK)) r.right = r.left + bound.width();
    r.bottom = r.top + bound.height();
    return bound.height();
  }
  QImage* img = dc->target();
  if (!img) return 0;
  QPainter p(img);
  p.setFont(f);
  // The clip is set before centring shifts the area. Text 60 high in a rectangle 40 high starts 10
  // above it, and the clip still cuts it to the rectangle.
  if (!(format & DT_NOCLIP)) p.setClipRect(area);
  if (!(format & DT_SINGLELINE) && (format & DT_VCENTER)) {
    // Multi-line text is centred as a block when asked.
    area.setTop(area.top() + (area.height() - bound.height()) / 2);
  }
  if (dc->bk_mode == OPAQUE) {
    // In opaque mode just the box around the text is filled, not the whole rectangle.
    QRect painted = fm.boundingRect(area, flags, s);
    p.fillRect(painted, QColor::fromRgb(fit(dc, to_qrgb(dc->bk))));
  }
  p.setPen(QColor::fromRgb(fit(dc, to_qrgb(dc->text))));
  p.drawText(area, flags, s);
  return bound.height();
}

namespace {

// The pixels a DC draws on and whether they are monochrome, with one look-up.
struct Surface {
  QImage* image = nullptr;
  bool mono = false;
  GdiObject* bitmap = nullptr;  // a memory DC's bitmap, whose rows may still be pending
};
// Chooses like target() but settles nothing. Whoever uses the image must call settle_area or
// cover_area on the bitmap for the pixels it touches. A dead window or bitmap gives a null image.
Surface surface_of(const DeviceContext* dc) {
  if (dc->window) return {window_alive(dc->window) ? &dc->window->surface : nullptr, false};
  if (dc->bitmap) {
    GdiObject* b = live_gdi(dc->bitmap, GdiObject::Bitmap);
    return b ? Surface{&b->image, b->mono, b} : Surface{};
  }
  return {&empty_target(), true};
}

}  // namespace

// Resolves both surfaces, adds the origins, clips, brings pending black up to date, then picks the
// cheapest copy that fits. False means a missing context or surface or an unknown operation.
bool bit_blt(Hdc dst, int x, int y, int w, int h, Hdc src, int sx, int sy, std::uint32_t rop) {
  if (!dst || !rop_known(rop)) return false;
  const Surface target = surface_of(dst);
  QImage* d = target.image;
  if (!d) return false;
  bool uses = rop_uses_source(rop);
  const Surface source = uses && src ? surface_of(src) : Surface{};
  QImage* s = source.image;
  if (uses && !s) return false;
  x += dst->origin.x;
  y += dst->origin.y;
  if (uses) {
    sx += src->origin.x;
    sy += src->origin.y;
  }
  // Clip to both images.
  if (x < 0) { sx -= x; w += x; x = 0; }
  // What is cut off at the top moves the source start by the same amount: y = -3, h = 10, sy = 5
  // becomes y = 0, h = 7, sy = 8.
  if (y < 0) { sy -= y; h += y; y = 0; }
  if (uses) {
    // The reverse case: a source start left of its image moves the target right. With sx = -4 the
    // copy starts 4 columns later and is 4 narrower.
    if (sx < 0) { x -= sx; w += sx; sx = 0; }
    if (sy < 0) { y -= sy; h += sy; sy = 0; }
    w = std::min(w, s->width() - sx);
    h = std::min(h, s->height() - sy);
  }
  w = std::min(w, d->width() - x);
  h = std::min(h, d->height() - y);
  // A block clipped away completely counts as success.
  if (w <= 0 || h <= 0) return true;
  // A copy writes the whole block; other operations read what is there.
  if (uses) settle_area(source.bitmap, sx, sy, sx + w, sy + h);
  // The source has to be settled before this. When both are the same bitmap, covering the target
  // could otherwise drop pending pieces that the copy still has to read.
  if (rop == SRCCOPY)
    cover_area(target.bitmap, x, y, x + w, y + h);
  else
    settle_area(target.bitmap, x, y, x + w, y + h);
  const bool dst_mono = target.mono;
  const bool src_mono = uses && source.mono;
  // Row addresses are taken once: every scanLine call would check for a detach.
  uchar* const d_bits = d->bits();
  const qsizetype d_stride = d->bytesPerLine();
  if (uses && s == d && rop == SRCCOPY) {
    // Copying within one bitmap: rows may overlap, so they go in an order that
    // reads each row before it is written over.
    const bool upward = sy < y;
    // With sy = 0, y = 2 and h = 5 the last row is copied first, so row 2 is read before row 0
    // lands on it. Overlap within a row is left to memmove.
    for (int i = 0; i < h; ++i) {
      const int row = upward ? h - 1 - i : i;
      std::memmove(d_bits + (y + row) * d_stride + x * 4, d_bits + (sy + row) * d_stride + sx * 4,
                   static_cast<std::size_t>(w) * 4);
    }
    return true;
  }
  QImage self_copy;
  // The other operations on a single image read from a snapshot, so pixels already written are not
  // read again as source.
  if (uses && s == d) {
    self_copy = s->copy();
    s = &self_copy;
  }
  // Source pixels as the target sees them: a monochrome source gives one of two colours.
  const std::uint32_t mono_zero = to_qrgb(dst->text) & 0xFFFFFF, mono_one = to_qrgb(dst->bk) & 0xFFFFFF;
  // Going from colour to monochrome, source pixels of this colour become white and all others
  // black, which is how a mask is made from a key colour.
  const std::uint32_t src_key = uses ? (to_qrgb(src->bk) & 0xFFFFFF) : 0;
  const uchar* const s_bits = uses ? s->constBits() : nullptr;
  const qsizetype s_stride = uses ? s->bytesPerLine() : 0;
  for (int row = 0; row < h; ++row) {
    QRgb* out = reinterpret_cast<QRgb*>(d_bits + (y + row) * d_stride) + x;
    const QRgb* in = uses ? reinterpret_cast<const QRgb*>(s_bits + (sy + row) * s_stride) + sx : nullptr;
    // Both sides store pixels alike, so no conversion is needed. The rows cannot overlap, since
    // blits within one image were dealt with above.
    if (uses && rop == SRCCOPY && src_mono == dst_mono) {
      std::memcpy(out, in, static_cast<std::size_t>(w) * 4);
      continue;
    }
    // The source row as the target sees it, then the operation over the whole row.
    thread_local std::vector<std::uint32_t> conv;
    // The buffer is kept per thread and reused across rows and calls, so after the first rows it
    // seldom has to allocate.
    conv.resize(static_cast<std::size_t>(w));
    std::uint32_t* sv = conv.data();
    if (!in) std::fill(sv, sv + w, 0u);
    else if (src_mono && !dst_mono)
      for (int col = 0; col < w; ++col) sv[col] = (in[col] & 0xFFFFFF) ? mono_one : mono_zero;
    else if (!src_mono && dst_mono)
      for (int col = 0; col < w; ++col) sv[col] = (in[col] & 0xFFFFFF) == src_key ? 0xFFFFFFu : 0u;
    else
      for (int col = 0; col < w; ++col) sv[col] = in[col];
    switch (rop) {
      case SRCCOPY: for (int c = 0; c < w; ++c) out[c] = sv[c]; break;
      case SRCPAINT: for (int c = 0; c < w; ++c) out[c] = out[c] | sv[c]; break;
      case SRCAND: for (int c = 0; c < w; ++c) out[c] = out[c] & sv[c]; break;
      case SRCINVERT: for (int c = 0; c < w; ++c) out[c] = out[c] ^ sv[c]; break;
      case SRCERASE: for (int c = 0; c < w; ++c) out[c] = sv[c] & ~out[c]; break;
      case NOTSRCCOPY: for (int c = 0; c < w; ++c) out[c] = ~sv[c]; break;
      // Where the source is white the target turns black, and where it is black the target is
      // kept.
      case DSNA: for (int c = 0; c < w; ++c) out[c] = out[c] & ~sv[c]; break;
      case BLACKNESS: for (int c = 0; c < w; ++c) out[c] = 0; break;
      case WHITENESS: for (int c = 0; c < w; ++c) out[c] = 0xFFFFFF; break;
      default: break;  // refused before the loop
    }
    // Pixels keep an opaque alpha; a monochrome target keeps only black and white.
    if (dst_mono)
      for (int c = 0; c < w; ++c) out[c] = (out[c] & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFFFFu : 0xFF000000u;
    else
      for (int c = 0; c < w; ++c) out[c] |= 0xFF000000u;
  }
  return true;
}

namespace {

// A cell's row of the usual square sizes in moves of a size known here: a
// library call for each short row costs about as much as the copy itself.
inline void copy_pixel_row(uchar* out, const uchar* in, int w) {
  // A pixel takes 4 bytes, so 16 pixels are 64 bytes. The two rows must not overlap, which
  // copy_cells ensures by leaving shared images to bit_blt.
  switch (w) {
    case 16: std::memcpy(out, in, 64); break;
    case 24: std::memcpy(out, in, 96); break;
    case 32: std::memcpy(out, in, 128); break;
    case 48: std::memcpy(out, in, 192); break;
    case 64: std::memcpy(out, in, 256); break;
    default: std::memcpy(out, in, static_cast<std::size_t>(w) * 4); break;
  }
}

}  // namespace

// Copies a block from a source that repeats in both directions, as for a scrolling background. The
// size is cut to the source's own, so the block crosses each source edge at most once and four
// parts are enough.
bool bit_blt_wrapped(Hdc dst, int x, int y, int w, int h, Hdc src, int sx, int sy) {
  if (!dst || !src) return false;
  const Surface target = surface_of(dst), source = surface_of(src);
  if (!target.image || !source.image) return false;
  const int sw = source.image->width(), sh = source.image->height();
  w = std::min(w, sw);
  h = std::min(h, sh);
  // The % operator keeps the sign, so a second round is needed for negative starts: -30 in a width
  // of 100 gives -30, then 70.
  sx = ((sx + src->origin.x) % sw + sw) % sw;
  sy = ((sy + src->origin.y) % sh + sh) % sh;
  // The parts on each side of the source's edges, leftmost source first: a row
  // read in one direction keeps the memory streams going.
  const int first_w = std::min(w, sw - sx), first_h = std::min(h, sh - sy);
  struct Part {
    int x, y, sx, sy, w, h;
  };
  const Part parts[4] = {{x + first_w, y, 0, sy, w - first_w, first_h},
                         {x, y, sx, sy, first_w, first_h},
                         {x + first_w, y + first_h, 0, 0, w - first_w, h - first_h},
                         {x, y + first_h, sx, 0, first_w, h - first_h}};
  if (source.image == target.image || source.mono != target.mono) {
    for (const Part& p : parts)
      if (p.w > 0 && p.h > 0 && !bit_blt(dst, p.x, p.y, p.w, p.h, src, p.sx, p.sy, SRCCOPY)) return false;
    return true;
  }
  QImage* d = target.image;
  uchar* const d_bits = d->bits();
  const qsizetype d_stride = d->bytesPerLine();
  const uchar* const s_bits = source.image->constBits();
  const qsizetype s_stride = source.image->bytesPerLine();
  Part clipped[4];
  for (int i = 0; i < 4; ++i) {
    Part p = parts[i];
    p.x += dst->origin.x;
    p.y += dst->origin.y;
    // Clipping against the target is enough here, as the parts were cut to lie within the source.
    if (p.x < 0) { p.sx -= p.x; p.w += p.x; p.x = 0; }
    if (p.y < 0) { p.sy -= p.y; p.h += p.y; p.y = 0; }
    p.w = std::min(p.w, d->width() - p.x);
    p.h = std::min(p.h, d->height() - p.y);
    if (p.w > 0 && p.h > 0) {
      settle_area(source.bitmap, p.sx, p.sy, p.sx + p.w, p.sy + p.h);
      cover_area(target.bitmap, p.x, p.y, p.x + p.w, p.y + p.h);
    } else {
      // A zero height makes the row loop below skip this part, even when its neighbour in the band
      // has rows.
      p.w = p.h = 0;
    }
    clipped[i] = p;
  }
  // Parts 0 and 1 form the upper band and parts 2 and 3 the lower one. The two parts of a band are
  // written row by row together.
  for (int band = 0; band < 2; ++band) {
    const Part& a = clipped[band * 2];
    const Part& b = clipped[band * 2 + 1];
    const int rows = std::max(a.h, b.h);
    for (int row = 0; row < rows; ++row)
      for (const Part* p : {&a, &b})
        if (row < p->h)
          std::memcpy(d_bits + (p->y + row) * d_stride + p->x * 4, s_bits + (p->sy + row) * s_stride + p->sx * 4,
                      static_cast<std::size_t>(p->w) * 4);
  }
  return true;
}

// Copies many cells of one size as plain copies. A cell may name its own source, otherwise src is
// used. All sources are checked before anything is drawn, so a false result leaves the target
// untouched.
bool copy_cells(Hdc dst, Hdc src, int w, int h, const CellCopy* cells, std::size_t count) {
  if (!dst) return false;
  const Surface target = surface_of(dst);
  if (!target.image) return false;
  // Each source is looked up once for all its cells.
  struct Source {
    Hdc dc;
    Surface surface;
  };
  thread_local std::vector<Source> sources;
  sources.clear();
  // For each cell, the index of its entry in sources, so the second pass needs no search.
  thread_local std::vector<std::uint16_t> source_of;
  source_of.resize(count);
  bool one_by_one = false;
  for (std::size_t i = 0; i < count; ++i) {
    const Hdc dc = cells[i].src ? cells[i].src : src;
    if (!dc) return false;
    std::size_t k = 0;
    while (k < sources.size() && sources[k].dc != dc) ++k;
    if (k == sources.size()) {
      const Surface surface = surface_of(dc);
      if (!surface.image) return false;
      // These cases go through bit_blt instead: a source that is also the target may overlap, a
      // differing depth needs colour conversion, and further sources would not fit the 16-bit
      // index.
      one_by_one = one_by_one || surface.image == target.image || surface.mono != target.mono ||
                   sources.size() == UINT16_MAX;
      sources.push_back({dc, surface});
    }
    source_of[i] = static_cast<std::uint16_t>(k);
  }
  // An empty list succeeds only when the default source has an image.
  if (count == 0 && (!src || !surface_of(src).image)) return false;
  if (one_by_one) {
    for (std::size_t i = 0; i < count; ++i)
      bit_blt(dst, cells[i].x, cells[i].y, w, h, cells[i].src ? cells[i].src : src, cells[i].sx, cells[i].sy, SRCCOPY);
    return true;
  }
  // Each cell is clipped as bit_blt clips.
  QImage* d = target.image;
  uchar* const d_bits = d->bits();
  const qsizetype d_stride = d->bytesPerLine();
  struct Clipped {
    int x, y, sx, sy, w, h;
    const uchar* s_bits;
    qsizetype s_stride;
  };
  thread_local std::vector<Clipped> clipped;
  clipped.clear();
  for (std::size_t i = 0; i < count; ++i) {
    const Source& from = sources[source_of[i]];
    const QImage* s = from.surface.image;
    int x = cells[i].x + dst->origin.x, y = cells[i].y + dst->origin.y;
    int sx = cells[i].sx + from.dc->origin.x, sy = cells[i].sy + from.dc->origin.y;
    int cw = w, ch = h;
    if (x < 0) { sx -= x; cw += x; x = 0; }
    if (y < 0) { sy -= y; ch += y; y = 0; }
    if (sx < 0) { x -= sx; cw += sx; sx = 0; }
    if (sy < 0) { y -= sy; ch += sy; sy = 0; }
    cw = std::min({cw, s->width() - sx, d->width() - x});
    ch = std::min({ch, s->height() - sy, d->height() - y});
    if (cw <= 0 || ch <= 0) continue;
    settle_area(from.surface.bitmap, sx, sy, sx + cw, sy + ch);
    clipped.push_back({x, y, sx, sy, cw, ch, s->constBits(), s->bytesPerLine()});
  }
  // Cells that meet edge to edge on one line are covered as one area: the same
  // pieces, taken in one walk of their rows.
  for (std::size_t first = 0; first < clipped.size();) {
    // Merging matters where a piece is split between cells. Two 16-pixel cells at columns 0 and 16
    // each cover half of piece 0, which would be written black first, while together they cover it
    // whole and it is merely dropped.
    std::size_t end = first + 1;
    while (end < clipped.size() && clipped[end].y == clipped[first].y && clipped[end].h == clipped[first].h &&
           clipped[end].x == clipped[end - 1].x + clipped[end - 1].w)
      ++end;
    const Clipped& a = clipped[first];
    cover_area(target.bitmap, a.x, a.y, clipped[end - 1].x + clipped[end - 1].w, a.y + a.h);
    first = end;
  }
  // Cells side by side on one line go row by row across all of them, so the
  // target is written along its rows; where cells overlap the later still wins.
  for (std::size_t first = 0; first < clipped.size();) {
    std::size_t end = first + 1;
    // Cells on one line can differ in height after clipping, so the loop runs to the tallest and
    // shorter ones drop out.
    int rows = clipped[first].h;
    while (end < clipped.size() && clipped[end].y == clipped[first].y) rows = std::max(rows, clipped[end++].h);
    for (int row = 0; row < rows; ++row)
      for (std::size_t i = first; i < end; ++i) {
        const Clipped& c = clipped[i];
        if (row < c.h)
          copy_pixel_row(d_bits + (c.y + row) * d_stride + c.x * 4, c.s_bits + (c.sy + row) * c.s_stride + c.sx * 4,
                         c.w);
      }
    first = end;
  }
  return true;
}

// Takes the source block, scales it into a temporary bitmap and hands that to bit_blt, which does
// the clipping and the operation. Sizes of zero or less are refused, so there is no mirroring.
bool stretch_blt(Hdc dst, int x, int y, int w, int h, Hdc src, int sx, int sy, int sw, int sh, std::uint32_t rop) {
  if (!rop_known(rop) || !dst || !src || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return false;
  if (w == sw && h == sh) return bit_blt(dst, x, y, w, h, src, sx, sy, rop);
  // target() settles the whole bitmap, so the block copied from it below holds real pixels. That
  // block is a separate image, which keeps this correct when both contexts share a bitmap. Parts
  // outside the source come out black.
  QImage* s = src->target();
  QImage* d = dst->target();
  if (!s || !d) return false;
  // The target's origin is applied by the final copy.
  QImage part = s->copy(sx + src->origin.x, sy + src->origin.y, sw, sh);
  QImage scaled;
  if (dst->stretch_mode == HALFTONE) {
    // Smooth scaling may return another pixel format, and bit_blt reads its source as RGB32.
    scaled = part.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
  } else {
    // Whole source pixels only: key colours never blend.
    scaled = QImage(w, h, QImage::Format_RGB32);
    for (int row = 0; row < h; ++row) {
      // Each target row takes the source row at the same proportion: 3 rows stretched to 6 give 0,
      // 0, 1, 1, 2, 2, and 4 shrunk to 2 give 0, 2. The 64-bit product avoids overflow.
      int srow = static_cast<int>(static_cast<long long>(row) * sh / h);
      const QRgb* in = reinterpret_cast<const QRgb*>(part.constScanLine(srow));
      QRgb* out = reinterpret_cast<QRgb*>(scaled.scanLine(row));
      for (int col = 0; col < w; ++col) out[col] = in[static_cast<long long>(col) * sw / w];
    }
  }
  // Lives on the stack, yet its constructor registers it as live, so bit_blt accepts it through
  // the temporary context. It must outlast that call.
  GdiObject tmp;
  tmp.kind = GdiObject::Bitmap;
  tmp.image = scaled;
  // The depth and background colour are carried over so that bit_blt converts between colour and
  // monochrome as it would for the original source.
  tmp.mono = src->mono();
  DeviceContext tdc;
  tdc.bitmap = &tmp;
  tdc.bk = src->bk;
  tdc.text = src->text;
  return bit_blt(dst, x, y, w, h, &tdc, 0, 0, rop);
}

bool save_bitmap_png(Hgdi bitmap, const std::string& path) {
  if (!is_bitmap(bitmap)) return false;
  // Without this, pieces still pending would be saved with their old pixels.
  settle_bitmap(bitmap);
  return bitmap->image.save(QString::fromStdString(path), "PNG");
}

}  // namespace plat
