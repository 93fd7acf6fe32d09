// Message numbers, notification codes, styles and virtual-key codes of the
// window layer. The program's private messages start at 1525 (AppMessage) and
// stay clear of everything defined here.
#pragma once
#include <cstdint>

#include "platform/core/message_box.h"
#include "platform/gui/types.h"

namespace plat {

// Window messages.
inline constexpr unsigned WM_NULL = 0x0000;
inline constexpr unsigned WM_CREATE = 0x0001;
inline constexpr unsigned WM_DESTROY = 0x0002;
inline constexpr unsigned WM_MOVE = 0x0003;
inline constexpr unsigned WM_SIZE = 0x0005;
inline constexpr unsigned WM_SETFOCUS = 0x0007;
inline constexpr unsigned WM_KILLFOCUS = 0x0008;
inline constexpr unsigned WM_ENABLE = 0x000A;
inline constexpr unsigned WM_PAINT = 0x000F;
inline constexpr unsigned WM_CLOSE = 0x0010;
// Posted with a null window and the exit code in wparam. get_message returns false on it, while
// pump_pending and the nested-loop delivery put it back at the front of the queue for the outer
// loop to find.
inline constexpr unsigned WM_QUIT = 0x0012;
inline constexpr unsigned WM_ERASEBKGND = 0x0014;
inline constexpr unsigned WM_SHOWWINDOW = 0x0018;
inline constexpr unsigned WM_SETCURSOR = 0x0020;
inline constexpr unsigned WM_MEASUREITEM = 0x002C;
inline constexpr unsigned WM_DRAWITEM = 0x002B;
inline constexpr unsigned WM_NOTIFY = 0x004E;
// is_dialog_message sends this for a WM_KEYDOWN, with the virtual key in wparam, before it acts on
// Tab, Return or Escape.
inline constexpr unsigned WM_GETDLGCODE = 0x0087;  // a dialog asks a control which keys it takes
// A bit in the answer to WM_GETDLGCODE, tested with &. When it is set, the dialog skips its own
// key handling and the key goes on to the control.
inline constexpr unsigned DLGC_WANTALLKEYS = 0x0004;
// The key messages must stay one unbroken run: is_dialog_message tests for the range WM_KEYDOWN to
// WM_SYSKEYUP, 0x0100 to 0x0105, which takes in WM_CHAR as well.
inline constexpr unsigned WM_KEYDOWN = 0x0100;
inline constexpr unsigned WM_KEYUP = 0x0101;
// Put at the front of the queue by translate_message, so it comes up before messages already
// waiting. Here wparam is a character code from 1 to 0xFF, not a virtual key, and lparam is copied
// from the key-down.
inline constexpr unsigned WM_CHAR = 0x0102;
// The key filter posts this pair in place of WM_KEYDOWN and WM_KEYUP while Alt is held. A handler
// that looks at WM_KEYDOWN alone misses Alt combinations, and the dialog handling of Tab, Return
// and Escape does not apply to them.
inline constexpr unsigned WM_SYSKEYDOWN = 0x0104;
inline constexpr unsigned WM_SYSKEYUP = 0x0105;
inline constexpr unsigned WM_INITDIALOG = 0x0110;
// The id is in the low word of wparam and the notification code in the high word. EN_CHANGE from
// control 5 arrives as 0x03000005, so wparam has to be split before it is compared with an id.
inline constexpr unsigned WM_COMMAND = 0x0111;
// At most one WM_TIMER per window and id waits in the queue, so ticks are lost when the program is
// busy and must not be counted as a clock. One still queued after kill_timer is dropped at
// dispatch, unless the same timer has been set again.
inline constexpr unsigned WM_TIMER = 0x0113;
inline constexpr unsigned WM_HSCROLL = 0x0114;
inline constexpr unsigned WM_VSCROLL = 0x0115;
inline constexpr unsigned WM_CTLCOLOREDIT = 0x0133;
inline constexpr unsigned WM_CTLCOLORLISTBOX = 0x0134;
inline constexpr unsigned WM_CTLCOLORBTN = 0x0135;
inline constexpr unsigned WM_CTLCOLORDLG = 0x0136;
inline constexpr unsigned WM_CTLCOLORSCROLLBAR = 0x0137;
inline constexpr unsigned WM_CTLCOLORSTATIC = 0x0138;
inline constexpr unsigned WM_MOUSEMOVE = 0x0200;
inline constexpr unsigned WM_LBUTTONDOWN = 0x0201;
inline constexpr unsigned WM_LBUTTONUP = 0x0202;
inline constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
inline constexpr unsigned WM_RBUTTONDOWN = 0x0204;
inline constexpr unsigned WM_RBUTTONUP = 0x0205;
inline constexpr unsigned WM_RBUTTONDBLCLK = 0x0206;
inline constexpr unsigned WM_MBUTTONDOWN = 0x0207;
inline constexpr unsigned WM_MBUTTONUP = 0x0208;
inline constexpr unsigned WM_MOUSEWHEEL = 0x020A;
inline constexpr unsigned WM_EXITMENULOOP = 0x0212;
// The Hdrop handle in wparam is owned by whoever handles the message. If the window is gone first,
// the message loop releases it with drag_finish.
inline constexpr unsigned WM_DROPFILES = 0x0233;
// This is 1024, so private numbers beginning at 1525 leave 1024 to 1524 free for the window layer.
inline constexpr unsigned WM_USER = 0x0400;

// One notch of the wheel: a movement of 240 is two notches, and a negative value turns the other
// way.
constexpr int WHEEL_DELTA = 120;

// WM_SIZE kinds.
inline constexpr unsigned SIZE_RESTORED = 0;
inline constexpr unsigned SIZE_MINIMIZED = 1;
inline constexpr unsigned SIZE_MAXIMIZED = 2;

// Mouse-key flags in the wparam of mouse messages.
inline constexpr unsigned MK_LBUTTON = 0x1;
inline constexpr unsigned MK_RBUTTON = 0x2;
inline constexpr unsigned MK_SHIFT = 0x4;
inline constexpr unsigned MK_CONTROL = 0x8;
inline constexpr unsigned MK_MBUTTON = 0x10;

// Command ids of the standard buttons (IDOK, IDCANCEL, IDYES, IDNO are in message_box.h).
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;

// Notification codes in the high word of WM_COMMAND.
inline constexpr unsigned BN_CLICKED = 0;
inline constexpr unsigned BN_DOUBLECLICKED = 5;
inline constexpr unsigned EN_SETFOCUS = 0x0100;
inline constexpr unsigned EN_KILLFOCUS = 0x0200;
inline constexpr unsigned EN_CHANGE = 0x0300;
inline constexpr unsigned EN_UPDATE = 0x0400;
// List box and combo box codes overlap: 4 is LBN_SETFOCUS but CBN_KILLFOCUS, and 5 is
// LBN_KILLFOCUS, CBN_EDITCHANGE and BN_DOUBLECLICKED. Find out from the id which control sent the
// message before reading the code.
inline constexpr unsigned LBN_SELCHANGE = 1;
inline constexpr unsigned LBN_DBLCLK = 2;
inline constexpr unsigned LBN_SETFOCUS = 4;
inline constexpr unsigned LBN_KILLFOCUS = 5;
inline constexpr unsigned CBN_SELCHANGE = 1;
inline constexpr unsigned CBN_DBLCLK = 2;
inline constexpr unsigned CBN_SETFOCUS = 3;
inline constexpr unsigned CBN_KILLFOCUS = 4;
inline constexpr unsigned CBN_EDITCHANGE = 5;
inline constexpr unsigned CBN_DROPDOWN = 7;
inline constexpr unsigned CBN_CLOSEUP = 8;
inline constexpr unsigned STN_CLICKED = 0;

// Notification codes of WM_NOTIFY (negative as the game code compares them).
inline constexpr int NM_CLICK = -2;
inline constexpr int NM_DBLCLK = -3;
inline constexpr int NM_RCLICK = -5;
inline constexpr int NM_SETFOCUS = -7;
inline constexpr int NM_KILLFOCUS = -8;
inline constexpr int NM_CUSTOMDRAW = -12;
inline constexpr int LVN_ITEMCHANGED = -101;
inline constexpr int LVN_COLUMNCLICK = -108;
inline constexpr int LVN_GETDISPINFO = -150;
inline constexpr int TVN_SELCHANGED = -402;
inline constexpr int TVN_GETDISPINFO = -403;
inline constexpr int TVN_ITEMEXPANDING = -405;
inline constexpr int TVN_ITEMEXPANDED = -406;
inline constexpr int TVN_BEGINDRAG = -407;
inline constexpr int TVN_ITEMCHECKED = -420;
inline constexpr int TCN_SELCHANGE = -551;
inline constexpr int TCN_SELCHANGING = -552;
inline constexpr int UDN_DELTAPOS = -722;
inline constexpr int TTN_GETDISPINFO = -520;
inline constexpr int TTN_SHOW = -521;
inline constexpr int TTN_POP = -522;

// Scroll codes in the low word of WM_HSCROLL and WM_VSCROLL.
inline constexpr unsigned SB_LINEUP = 0;
// The left and right names are aliases of the up and down ones, so one switch can serve both
// scroll messages but cannot list both names as separate cases.
inline constexpr unsigned SB_LINELEFT = 0;
inline constexpr unsigned SB_LINEDOWN = 1;
inline constexpr unsigned SB_LINERIGHT = 1;
inline constexpr unsigned SB_PAGEUP = 2;
inline constexpr unsigned SB_PAGELEFT = 2;
inline constexpr unsigned SB_PAGEDOWN = 3;
inline constexpr unsigned SB_PAGERIGHT = 3;
inline constexpr unsigned SB_THUMBPOSITION = 4;
inline constexpr unsigned SB_THUMBTRACK = 5;
inline constexpr unsigned SB_TOP = 6;
inline constexpr unsigned SB_BOTTOM = 7;
inline constexpr unsigned SB_ENDSCROLL = 8;
// Trackbar codes share the scroll messages.
inline constexpr unsigned TB_LINEUP = 0;
inline constexpr unsigned TB_LINEDOWN = 1;
inline constexpr unsigned TB_PAGEUP = 2;
inline constexpr unsigned TB_PAGEDOWN = 3;
inline constexpr unsigned TB_THUMBPOSITION = 4;
inline constexpr unsigned TB_THUMBTRACK = 5;
inline constexpr unsigned TB_ENDTRACK = 8;

// Window styles.
inline constexpr unsigned WS_OVERLAPPED = 0x00000000;
// Shares its bit with WS_MAXIMIZEBOX, as WS_GROUP does with WS_MINIMIZEBOX. The bit has to be read
// according to the window: tab stop and group for a control in a dialog, title-bar boxes for a
// top-level window.
inline constexpr unsigned WS_TABSTOP = 0x00010000;
inline constexpr unsigned WS_MAXIMIZEBOX = 0x00010000;
inline constexpr unsigned WS_GROUP = 0x00020000;
inline constexpr unsigned WS_MINIMIZEBOX = 0x00020000;
inline constexpr unsigned WS_THICKFRAME = 0x00040000;
inline constexpr unsigned WS_SYSMENU = 0x00080000;
inline constexpr unsigned WS_HSCROLL = 0x00100000;
inline constexpr unsigned WS_VSCROLL = 0x00200000;
inline constexpr unsigned WS_DLGFRAME = 0x00400000;
inline constexpr unsigned WS_BORDER = 0x00800000;
// This is WS_BORDER and WS_DLGFRAME together, 0x00800000 | 0x00400000. A plain & test also
// succeeds for a window with just a border, so compare the masked value with WS_CAPTION.
inline constexpr unsigned WS_CAPTION = 0x00C00000;
inline constexpr unsigned WS_MAXIMIZE = 0x01000000;
inline constexpr unsigned WS_CLIPCHILDREN = 0x02000000;
inline constexpr unsigned WS_CLIPSIBLINGS = 0x04000000;
inline constexpr unsigned WS_DISABLED = 0x08000000;
inline constexpr unsigned WS_VISIBLE = 0x10000000;
inline constexpr unsigned WS_MINIMIZE = 0x20000000;
inline constexpr unsigned WS_CHILD = 0x40000000;
inline constexpr unsigned WS_POPUP = 0x80000000;
// Adds up to 0x00CF0000. WS_VISIBLE is not part of it and must be given separately.
inline constexpr unsigned WS_OVERLAPPEDWINDOW = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// The lowest 32-bit int, -2147483648, which no real coordinate is likely to use. Test for it
// before doing arithmetic on a position or size.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Dialog styles.
inline constexpr unsigned DS_MODALFRAME = 0x80;
inline constexpr unsigned DS_SETFONT = 0x40;
inline constexpr unsigned DS_CENTER = 0x800;
inline constexpr unsigned DS_CONTROL = 0x400;

// Window class styles.
inline constexpr unsigned CS_VREDRAW = 0x1;
inline constexpr unsigned CS_HREDRAW = 0x2;
inline constexpr unsigned CS_DBLCLKS = 0x8;

// Button styles (low four bits are the kind).
inline constexpr unsigned BS_PUSHBUTTON = 0x0;
// Return in a dialog presses the first child button of this kind; without one, is_dialog_message
// sends IDOK.
inline constexpr unsigned BS_DEFPUSHBUTTON = 0x1;
inline constexpr unsigned BS_CHECKBOX = 0x2;
inline constexpr unsigned BS_AUTOCHECKBOX = 0x3;
inline constexpr unsigned BS_RADIOBUTTON = 0x4;
inline constexpr unsigned BS_GROUPBOX = 0x7;
inline constexpr unsigned BS_AUTORADIOBUTTON = 0x9;
inline constexpr unsigned BS_OWNERDRAW = 0xB;
// The kinds are numbers, not flags, so mask first and then compare. BS_AUTOCHECKBOX is 0x3 and
// would pass a bare & test for BS_DEFPUSHBUTTON, as would 0x7, 0x9 and 0xB.
inline constexpr unsigned BS_TYPEMASK = 0xF;
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;

// Static styles.
inline constexpr unsigned SS_LEFT = 0x0;
inline constexpr unsigned SS_CENTER = 0x1;
inline constexpr unsigned SS_RIGHT = 0x2;
inline constexpr unsigned SS_BITMAP = 0xE;
// Mask with this before comparing: SS_BITMAP, 0xE, contains the bit of SS_RIGHT, 0x2. SS_NOTIFY
// lies outside the mask and can be tested on its own.
inline constexpr unsigned SS_TYPEMASK = 0x1F;
inline constexpr unsigned SS_NOTIFY = 0x100;

// Edit styles.
inline constexpr unsigned ES_LEFT = 0x0;
inline constexpr unsigned ES_CENTER = 0x1;
inline constexpr unsigned ES_MULTILINE = 0x4;
inline constexpr unsigned ES_PASSWORD = 0x20;
inline constexpr unsigned ES_AUTOVSCROLL = 0x40;
inline constexpr unsigned ES_AUTOHSCROLL = 0x80;
inline constexpr unsigned ES_READONLY = 0x800;
// Has an effect in is_dialog_message only together with ES_MULTILINE: with both set, Return goes
// to the edit control; otherwise it presses the default button.
inline constexpr unsigned ES_WANTRETURN = 0x1000;
inline constexpr unsigned ES_NUMBER = 0x2000;

// List box styles.
inline constexpr unsigned LBS_NOTIFY = 0x1;
inline constexpr unsigned LBS_SORT = 0x2;
inline constexpr unsigned LBS_MULTIPLESEL = 0x8;
inline constexpr unsigned LBS_OWNERDRAWFIXED = 0x10;
inline constexpr unsigned LBS_OWNERDRAWVARIABLE = 0x20;
inline constexpr unsigned LBS_HASSTRINGS = 0x40;
inline constexpr unsigned LBS_EXTENDEDSEL = 0x800;
// Results that may be LB_ERR must be kept signed and checked before use as an index, since 0 is
// the first row and not a failure.
constexpr int LB_ERR = -1;

// Combo box styles.
inline constexpr unsigned CBS_SIMPLE = 0x1;
inline constexpr unsigned CBS_DROPDOWN = 0x2;
// The two low bits are a number, not flags: 0x3 contains both CBS_SIMPLE and CBS_DROPDOWN, so
// compare style & 0x3 with the wanted kind.
inline constexpr unsigned CBS_DROPDOWNLIST = 0x3;
inline constexpr unsigned CBS_OWNERDRAWFIXED = 0x10;
inline constexpr unsigned CBS_OWNERDRAWVARIABLE = 0x20;
inline constexpr unsigned CBS_SORT = 0x100;
inline constexpr unsigned CBS_HASSTRINGS = 0x200;
constexpr int CB_ERR = -1;

// Scroll bar, trackbar, up-down, progress, tab, list view and tree view styles.
inline constexpr unsigned SBS_HORZ = 0x0;
inline constexpr unsigned SBS_VERT = 0x1;
inline constexpr unsigned TBS_HORZ = 0x0;
inline constexpr unsigned TBS_VERT = 0x2;
inline constexpr unsigned TBS_NOTICKS = 0x10;
inline constexpr unsigned UDS_WRAP = 0x1;
inline constexpr unsigned UDS_SETBUDDYINT = 0x2;
inline constexpr unsigned UDS_ALIGNRIGHT = 0x4;
inline constexpr unsigned UDS_ARROWKEYS = 0x20;
inline constexpr unsigned UDS_HORZ = 0x40;
inline constexpr unsigned PBS_SMOOTH = 0x1;
inline constexpr unsigned TCS_VERTICAL = 0x80;
inline constexpr unsigned TCS_FIXEDWIDTH = 0x400;
inline constexpr unsigned TCS_MULTILINE = 0x200;
inline constexpr unsigned LVS_REPORT = 0x1;
inline constexpr unsigned LVS_SINGLESEL = 0x4;
inline constexpr unsigned LVS_SHOWSELALWAYS = 0x8;
inline constexpr unsigned LVS_NOSORTHEADER = 0x8000;
// The LVS_EX_ values are a separate set from the plain styles. LVS_EX_GRIDLINES and LVS_REPORT are
// both 0x1, so the two sets cannot be merged into one word.
inline constexpr unsigned LVS_EX_GRIDLINES = 0x1;
inline constexpr unsigned LVS_EX_FULLROWSELECT = 0x20;
inline constexpr unsigned TVS_HASBUTTONS = 0x1;
inline constexpr unsigned TVS_HASLINES = 0x2;
inline constexpr unsigned TVS_LINESATROOT = 0x4;
inline constexpr unsigned TVS_SHOWSELALWAYS = 0x20;
inline constexpr unsigned TVS_CHECKBOXES = 0x100;

// Window class names of the built-in controls.
inline constexpr const char* WC_BUTTON = "Button";
inline constexpr const char* WC_STATIC = "Static";
inline constexpr const char* WC_EDIT = "Edit";
inline constexpr const char* WC_LISTBOX = "ListBox";
inline constexpr const char* WC_COMBOBOX = "ComboBox";
inline constexpr const char* WC_SCROLLBAR = "ScrollBar";
inline constexpr const char* WC_LISTVIEW = "SysListView32";
inline constexpr const char* WC_TREEVIEW = "SysTreeView32";
inline constexpr const char* WC_TABCONTROL = "SysTabControl32";
inline constexpr const char* WC_TRACKBAR = "msctls_trackbar32";
inline constexpr const char* WC_UPDOWN = "msctls_updown32";
inline constexpr const char* WC_PROGRESS = "msctls_progress32";
inline constexpr const char* WC_TOOLTIPS = "tooltips_class32";
inline constexpr const char* WC_DIALOG = "#32770";

// Virtual-key codes. Hot-key files store these numbers, so they keep their
// conventional values.
inline constexpr unsigned VK_LBUTTON = 0x01;
inline constexpr unsigned VK_RBUTTON = 0x02;
inline constexpr unsigned VK_CANCEL = 0x03;
inline constexpr unsigned VK_BACK = 0x08; // Break (Ctrl+Pause)
inline constexpr unsigned VK_TAB = 0x09;
inline constexpr unsigned VK_CLEAR = 0x0C;
inline constexpr unsigned VK_RETURN = 0x0D;
inline constexpr unsigned VK_SHIFT = 0x10;
inline constexpr unsigned VK_CONTROL = 0x11;
inline constexpr unsigned VK_MENU = 0x12;
inline constexpr unsigned VK_PAUSE = 0x13; // Alt
inline constexpr unsigned VK_CAPITAL = 0x14;
inline constexpr unsigned VK_ESCAPE = 0x1B;
// From here on many codes equal character codes: VK_DELETE, 0x2E, is also '.', and VK_F1, 0x70, is
// also 'p'. Check whether the message is WM_KEYDOWN or WM_CHAR before interpreting wparam.
inline constexpr unsigned VK_SPACE = 0x20;
inline constexpr unsigned VK_PRIOR = 0x21;
inline constexpr unsigned VK_NEXT = 0x22;
inline constexpr unsigned VK_END = 0x23;
inline constexpr unsigned VK_HOME = 0x24;
inline constexpr unsigned VK_LEFT = 0x25;
inline constexpr unsigned VK_UP = 0x26;
inline constexpr unsigned VK_RIGHT = 0x27;
inline constexpr unsigned VK_DOWN = 0x28;
inline constexpr unsigned VK_SNAPSHOT = 0x2C;
inline constexpr unsigned VK_INSERT = 0x2D;
inline constexpr unsigned VK_DELETE = 0x2E;
// The keypad digits are consecutive, so a digit is the code minus VK_NUMPAD0: 0x67 is 7.
// VK_NUMPAD9 closes the range.
inline constexpr unsigned VK_NUMPAD0 = 0x60;
inline constexpr unsigned VK_NUMPAD1 = 0x61;
inline constexpr unsigned VK_NUMPAD9 = 0x69;
inline constexpr unsigned VK_MULTIPLY = 0x6A;
inline constexpr unsigned VK_ADD = 0x6B;
inline constexpr unsigned VK_SEPARATOR = 0x6C;
inline constexpr unsigned VK_SUBTRACT = 0x6D;
inline constexpr unsigned VK_DECIMAL = 0x6E;
inline constexpr unsigned VK_DIVIDE = 0x6F;
// The function keys are consecutive up to VK_F24: Fn is VK_F1 + n - 1, so F5 is 0x74 and F24 is
// 0x70 + 23 = 0x87.
inline constexpr unsigned VK_F1 = 0x70;
inline constexpr unsigned VK_F24 = 0x87;
inline constexpr unsigned VK_NUMLOCK = 0x90;
inline constexpr unsigned VK_SCROLL = 0x91;
inline constexpr unsigned VK_NUMPAD_EQUAL = 0x92;
// The OEM codes stand for keys, not for the characters typed with them. Text input belongs in
// WM_CHAR, which is made from the text Qt delivered with the key.
inline constexpr unsigned VK_OEM_1 = 0xBA;
inline constexpr unsigned VK_OEM_PLUS = 0xBB;
inline constexpr unsigned VK_OEM_COMMA = 0xBC;
inline constexpr unsigned VK_OEM_MINUS = 0xBD;
inline constexpr unsigned VK_OEM_PERIOD = 0xBE;
inline constexpr unsigned VK_OEM_2 = 0xBF;
inline constexpr unsigned VK_OEM_3 = 0xC0;
inline constexpr unsigned VK_OEM_4 = 0xDB;
inline constexpr unsigned VK_OEM_5 = 0xDC;
inline constexpr unsigned VK_OEM_6 = 0xDD;
inline constexpr unsigned VK_OEM_7 = 0xDE;

// Records passed by pointer in lparam.

struct CreateStruct {
  void* create_param = nullptr;
  Hwnd parent = nullptr;
  int id = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  unsigned style = 0;
  // Both strings are plain pointers that the record does not own. A receiver that needs the text
  // later must make its own copy.
  const char* name = nullptr;
  const char* class_name = nullptr;
};

// The common start of the notification records. It is their first member, so a receiver can read
// lparam as a NotifyHeader pointer, look at code, and then cast to the fuller record that code
// implies. A record on the sender's stack must go out with send_message: the queue keeps just the
// lparam value, and the record would be gone by dispatch.
struct NotifyHeader {
  Hwnd from = nullptr;
  std::uintptr_t id = 0;
  int code = 0;
};

// UDN_DELTAPOS: answering non-zero refuses the step.
struct NotifyUpDown {
  NotifyHeader hdr;
  int pos = 0;
  // Signed: the step asked for, added to pos if it is accepted. With pos 5 and delta -1 the new
  // position would be 4.
  int delta = 0;
};

// LVN_COLUMNCLICK, LVN_ITEMCHANGED, NM_CLICK and NM_DBLCLK of a list view.
struct NotifyListView {
  NotifyHeader hdr;
  // -1 means no row, as for a click on empty space, and has to be ruled out before indexing; row 0
  // is valid.
  int item = -1;
  int subitem = 0;
  // Read the two states together: a bit set here and clear in old_state has just been turned on.
  unsigned new_state = 0;
  unsigned old_state = 0;
  LParam item_data = 0;
};

// Custom draw of a list view: the receiver sets the colours for the cell.
inline constexpr unsigned CDDS_PREPAINT = 0x1;
inline constexpr unsigned CDDS_ITEMPREPAINT = 0x10001;
// The stages build on one another: 0x10000 marks an item, and a further 0x20000 a cell of it. An &
// test for CDDS_PREPAINT matches all three stages, so compare with ==.
inline constexpr unsigned CDDS_SUBITEMPREPAINT = 0x30001;
inline constexpr LResult CDRF_DODEFAULT = 0;
inline constexpr LResult CDRF_NEWFONT = 2;
inline constexpr LResult CDRF_NOTIFYITEMDRAW = 0x20;
// The same value as CDRF_NOTIFYITEMDRAW; the stage being answered gives it its meaning. In the
// Win32 scheme, answering it at CDDS_PREPAINT asks for calls per row, and at CDDS_ITEMPREPAINT for
// calls per cell.
inline constexpr LResult CDRF_NOTIFYSUBITEMDRAW = 0x20;
struct NotifyListViewCustomDraw {
  NotifyHeader hdr;
  unsigned draw_stage = 0;
  int item = 0;
  int subitem = 0;
  LParam item_data = 0;
  // Starts as black text on white, so a receiver need write just the colour it wants to change.
  ColorRef text_color = 0;
  ColorRef back_color = 0xFFFFFF;
};

inline constexpr unsigned TVE_COLLAPSE = 1;
inline constexpr unsigned TVE_EXPAND = 2;
// Shared by several TVN_ codes, so not each field has a meaning for each code; item pointers that
// do not apply may be null. An action of 0 is neither TVE_COLLAPSE nor TVE_EXPAND.
struct NotifyTreeView {
  NotifyHeader hdr;
  unsigned action = 0;
  Htreeitem old_item = nullptr;
  Htreeitem new_item = nullptr;
  LParam item_data = 0;
  Point drag_point;
};

// TVN_GETDISPINFO, LVN_GETDISPINFO and TTN_GETDISPINFO: the receiver writes the text.
struct NotifyDispInfo {
  NotifyHeader hdr;
  Htreeitem tree_item = nullptr;
  int item = 0;
  int subitem = 0;
  LParam item_data = 0;
  // Room for 511 characters and the terminating zero, so the receiver must limit its copy to
  // sizeof text. The buffer starts zeroed: a receiver that writes nothing leaves an empty string.
  char text[512] = {};
};

// Owner drawing.
inline constexpr unsigned ODT_LISTBOX = 2;
inline constexpr unsigned ODT_COMBOBOX = 3;
inline constexpr unsigned ODT_BUTTON = 4;
inline constexpr unsigned ODA_DRAWENTIRE = 1;
inline constexpr unsigned ODA_SELECT = 2;
inline constexpr unsigned ODA_FOCUS = 4;
// State bits combine: a selected item with the focus has 0x11. They are separate from the ODA_
// actions, although both sets start at 1.
inline constexpr unsigned ODS_SELECTED = 0x1;
inline constexpr unsigned ODS_GRAYED = 0x2;
inline constexpr unsigned ODS_DISABLED = 0x4;
inline constexpr unsigned ODS_CHECKED = 0x8;
inline constexpr unsigned ODS_FOCUS = 0x10;
struct DrawItemStruct {
  unsigned ctl_type = 0;
  unsigned ctl_id = 0;
  // -1 means no particular item, so check it before using it as an index into the item data.
  int item_id = -1;
  unsigned item_action = ODA_DRAWENTIRE;
  unsigned item_state = 0;
  Hwnd hwnd_item = nullptr;
  Hdc hdc = nullptr;
  Rect rc_item;
  LParam item_data = 0;
};
// The receiver answers by writing item_width and item_height into the record. It carries no window
// or drawing context, so the control has to be recognised by ctl_id, and sizes left unwritten stay
// at the sender's values.
struct MeasureItemStruct {
  unsigned ctl_type = 0;
  unsigned ctl_id = 0;
  int item_id = -1;
  unsigned item_width = 0;
  unsigned item_height = 0;
  LParam item_data = 0;
};

}  // namespace plat
