/*
 * Translates key codes between Qt and virtual-key codes, and remembers which keys are down. Runs
 * of consecutive codes (letters, digits, function keys, keypad digits) are worked out by offset;
 * the rest go through two pair tables that both directions search. note_key_state fills one table
 * of flags and the held-key queries read it, modifiers included, so an answer is as fresh as the
 * last key event noted.
 */
#include "platform/gui/keyboard.h"

#include <QGuiApplication>
#include <array>
#include <atomic>

#include "platform/gui/internal.h"

namespace plat {
namespace {

// Indexed by virtual-key code, all up at the start. Each entry is atomic and needs no lock, but
// two entries read in turn may belong to different moments.
std::array<std::atomic<bool>, 256> g_down{};

// Several Qt keys may share one virtual-key code. Searches stop at the first match, so row order
// decides the way back: VK_OEM_1 becomes Key_Semicolon, not Key_Colon.
struct KeyPair {
  int qt;
  unsigned vk;
};

// Keys whose virtual-key code is not their character.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},    {Qt::Key_Tab, VK_TAB},          {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},       {Qt::Key_Return, VK_RETURN},    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},       {Qt::Key_Control, VK_CONTROL},  {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},       {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},       {Qt::Key_PageUp, VK_PRIOR},     {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},           {Qt::Key_Home, VK_HOME},        {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},             {Qt::Key_Right, VK_RIGHT},      {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT},    {Qt::Key_Insert, VK_INSERT},    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_NumLock, VK_NUMLOCK},   {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Cancel, VK_CANCEL},
    {Qt::Key_Semicolon, VK_OEM_1},   {Qt::Key_Colon, VK_OEM_1},      {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},     {Qt::Key_Comma, VK_OEM_COMMA},  {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},   {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},     {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},   {Qt::Key_AsciiTilde, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},   {Qt::Key_Backslash, VK_OEM_5},  {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
};

// Keys of the numeric pad (with the keypad modifier).
constexpr KeyPair kPad[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},     {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Slash, VK_DIVIDE}, {Qt::Key_Equal, VK_NUMPAD_EQUAL},
    {Qt::Key_Comma, VK_SEPARATOR},   {Qt::Key_Clear, VK_CLEAR},  {Qt::Key_Enter, VK_RETURN},
};

}  // namespace

// Keypad tests must come first: 5 on the pad gives VK_NUMPAD0 + 5, on the main row '5'. A keypad
// key not in kPad, such as Home, falls through to the common tests. 0 means no code is known.
unsigned vk_from_qt(int key, Qt::KeyboardModifiers mods) {
  if (key == Qt::Key_Pause && (mods & Qt::ControlModifier)) return VK_CANCEL;  // Break
  if (mods & Qt::KeypadModifier) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + static_cast<unsigned>(key - Qt::Key_0);
    for (const KeyPair& p : kPad)
      if (p.qt == key) return p.vk;
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<unsigned>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<unsigned>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<unsigned>(key - Qt::Key_F1);
  for (const KeyPair& p : kKeys)
    if (p.qt == key) return p.vk;
  if (key == Qt::Key_Asterisk) return VK_MULTIPLY;
  return 0;
}

// The keypad modifier is not given back: '7' and VK_NUMPAD0 + 7 both become Key_7. kPad is
// searched before kKeys, so VK_RETURN becomes Key_Enter.
int qt_key_from_vk(unsigned vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + static_cast<int>(vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + static_cast<int>(vk - '0');
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return Qt::Key_0 + static_cast<int>(vk - VK_NUMPAD0);
  if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
  for (const KeyPair& p : kPad)
    if (p.vk == vk) return p.qt;
  for (const KeyPair& p : kKeys)
    if (p.vk == vk) return p.qt;
  return 0;
}

// VK_CLEAR and VK_RETURN do not count although kPad lists them, since keys off the pad give them
// too.
bool is_keypad_vk(unsigned vk) {
  return (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) || vk == VK_NUMPAD_EQUAL;
}

// Codes of 256 and above are dropped; key_held answers false for them.
void note_key_state(unsigned vk, bool down) {
  if (vk < g_down.size()) g_down[vk] = down;
}

// The window system's own modifier state is the last event's on some
// platforms, so the layer keeps what the key events said.
bool shift_held() { return g_down[VK_SHIFT]; }
bool ctrl_held() { return g_down[VK_CONTROL]; }
bool alt_held() { return g_down[VK_MENU]; }

bool key_held(unsigned vk) {
  if (vk == VK_SHIFT) return shift_held();
  if (vk == VK_CONTROL) return ctrl_held();
  if (vk == VK_MENU) return alt_held();
  return vk < g_down.size() && g_down[vk];
}

}  // namespace plat
