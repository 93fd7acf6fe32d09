// The basic vocabulary of the window layer: handles, the message record,
// procedure types, points, rectangles and colours. No Qt here: game code
// includes only these headers.
#pragma once
#include <cstdint>

namespace plat {

struct WindowObject;
struct MenuObject;
struct DeviceContext;
struct GdiObject;
struct ImageListObject;
struct TreeItemObject;

using Hwnd = WindowObject*;     // a window or a control
using Hmenu = MenuObject*;      // a menu bar or popup menu
using Hdc = DeviceContext*;     // a device context
using Hgdi = GdiObject*;        // a pen, brush, font or bitmap
using Himagelist = ImageListObject*;
using Htreeitem = TreeItemObject*;

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

using WndProc = LResult (*)(Hwnd, unsigned message, WParam, LParam);
// A dialog procedure returns non-zero when it handled the message.
using DlgProc = LResult (*)(Hwnd, unsigned message, WParam, LParam);

struct Msg {
  Hwnd hwnd = nullptr;
  unsigned message = 0;
  WParam wparam = 0;
  LParam lparam = 0;
};

struct Point {
  int x = 0;
  int y = 0;
};

struct Size {
  int cx = 0;
  int cy = 0;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// Colours are red | green << 8 | blue << 16.
using ColorRef = std::uint32_t;
constexpr ColorRef rgb(int r, int g, int b) {
  return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int red_of(ColorRef c) { return static_cast<int>(c & 0xFF); }
constexpr int green_of(ColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blue_of(ColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr ColorRef CLR_INVALID = 0xFFFFFFFF;

// Packing of two 16-bit halves into a message parameter.
constexpr unsigned low_word(std::uintptr_t v) { return static_cast<unsigned>(v & 0xFFFF); }
constexpr unsigned high_word(std::uintptr_t v) { return static_cast<unsigned>((v >> 16) & 0xFFFF); }
constexpr int low_short(std::uintptr_t v) { return static_cast<std::int16_t>(v & 0xFFFF); }
constexpr int high_short(std::uintptr_t v) { return static_cast<std::int16_t>((v >> 16) & 0xFFFF); }
constexpr LParam make_lparam(int lo, int hi) {
  return static_cast<LParam>(static_cast<std::uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
constexpr WParam make_wparam(int lo, int hi) {
  return static_cast<WParam>(static_cast<std::uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}

}  // namespace plat
