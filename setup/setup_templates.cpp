// Templates of the set-up dialog (108) and the player data dialog (120). The
// pages of dialog 108 share the area below the tabs; each control is shown only
// with its page, so controls of different pages may lie on the same place.
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "setup/game_setup_client.h"
#include "setup/game_summary.h"
#include "setup/remote_connect.h"

using namespace plat;

namespace {

// BS_OWNERDRAW is a button type of its own, so it cannot be combined with the check-box, radio or
// group-box types; the dialog side has to paint the whole face, caption included.
constexpr unsigned kOwnerButton = BS_OWNERDRAW | WS_TABSTOP;
// ES_NUMBER stops anything but digits from being typed, so a minus sign or a decimal point cannot
// be entered. It sets no range and lets the field stay empty.
constexpr unsigned kNumber = ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// The text can still be selected and scrolled. Without WS_TABSTOP the Tab key passes over these
// boxes, unlike the entry fields.
constexpr unsigned kReadOnlyText = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER;

// Collects the controls of one dialog in the order of the calls. The helpers fix window class,
// style and height for each kind, so a page lists mainly ids and places; add takes whatever does
// not fit a helper.
struct Builder {
  std::vector<DialogControl> c;
  void add(const char* cls, int id, int x, int y, int w, int h, unsigned style, const char* text = "") {
    // The braces fill DialogControl by position, so the order of the arguments must match the
    // order of its members.
    c.push_back({cls, id, x, y, w, h, style, text});
  }
  void label(int id, int x, int y, int w, const char* text = "") { add("Static", id, x, y, w, 9, SS_LEFT, text); }
  void number(int id, int x, int y, int w = 30) { add("Edit", id, x, y, w, 12, kNumber); }
  void edit(int id, int x, int y, int w, unsigned extra = 0) {
    add("Edit", id, x, y, w, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | extra);
  }
  void check(int id, int x, int y, int w, const char* text = "") {
    add("Button", id, x, y, w, 10, BS_AUTOCHECKBOX | WS_TABSTOP, text);
  }
  // A group box is a button-class control that draws a frame and owns nothing. What lies inside it
  // is decided by coordinates alone, so moving a box means moving its contents too.
  void group(int id, int x, int y, int w, int h, const char* text = "") { add("Button", id, x, y, w, h, BS_GROUPBOX, text); }
  void button(int id, int x, int y, int w, const char* text = "") { add("Button", id, x, y, w, 14, kOwnerButton, text); }
  // A number with a "Random" switch and its range: label, value, switch, low, "to", high.
  void random_range(int label_id, int value, int random, int low, int to, int high, int y) {
    // The label, the switch and the "to" sit 1 or 2 lower than the 12-high number boxes so that
    // the texts line up. The row runs from 16 to 190, which fits a group 186 wide placed at 10.
    label(label_id, 16, y + 2, 30);
    number(value, 48, y, 30);
    check(random, 84, y + 1, 40);
    number(low, 126, y, 26);
    label(to, 154, y + 2, 10);
    number(high, 164, y, 26);
  }
  void combo(int id, int x, int y, int w) {
    // For a drop-down list the height of 80 covers the opened list; closed, it takes about one
    // text line. That is why rows with a list can follow each other closely.
    add("ComboBox", id, x, y, w, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
  }
  // A victory-condition group: a box, its switch and rows of a label and a
  // number; a drop-down list, taller than a number, takes a taller row.
  struct Row {
    int label, control;
  };
  // Returns the y at which the next box of the column starts, so a column is built by passing each
  // result to the next call. The default combo_row of -1 matches no row, which makes them all
  // number rows.
  int vc_group(int group_id, int check_id, int x, int y, std::initializer_list<Row> rows, int combo_row = -1) {
    const int w = 126;
    int h = 24;
    // The height must be known before the box is added, so the row heights are summed here first;
    // 16 and 13 have to stay equal to the steps of ry below.
    for (int k = 0; k < static_cast<int>(rows.size()); ++k) h += k == combo_row ? 16 : 13;
    // Two number rows give 24 + 26 + 3 = 53. The second number ends at 49, which leaves 4 below
    // it, the same gap that a box without rows has below its switch.
    if (rows.size()) h += 3;
    group(group_id, x, y, w, h);
    check(check_id, x + 6, y + 10, w - 12);
    int k = 0;
    int ry = y + 24;
    for (const Row& r : rows) {
      if (k == combo_row) {
        label(r.label, x + 6, ry + 3, 52);
        combo(r.control, x + 60, ry, w - 66);
        ry += 16;
      } else {
        label(r.label, x + 6, ry + 2, w - 50);
        number(r.control, x + w - 42, ry, 36);
        ry += 13;
      }
      ++k;
    }
    return y + h + 4;
  }
};

// Coordinates start again near the top for every page, since the pages share one area. No caption
// is given here for any control, and the ids are what ties each one to the code that handles it.
std::vector<DialogControl> build_setup_controls() {
  Builder b;
  // Always visible.
  b.add("SysTabControl32", 1009, 4, 24, 392, 272, WS_TABSTOP);
  b.label(1007, 8, 9, 70);
  b.edit(1008, 80, 7, 200);
  b.button(1212, 318, 6, 74);
  // General Info.
  b.add("Edit", 1467, 10, 44, 380, 246, kReadOnlyText);
  // Rules Options.
  b.group(1489, 10, 44, 186, 106);
  b.check(1491, 16, 56, 90);
  // WS_GROUP opens the radio group at 1490. Button 1492 goes without it and so belongs to the same
  // group, where choosing one clears the other; a WS_GROUP on 1492 would part them.
  b.add("Button", 1490, 16, 71, 90, 10, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
  b.number(1493, 140, 70, 48);
  b.add("Button", 1492, 16, 85, 90, 10, BS_AUTORADIOBUTTON | WS_TABSTOP);
  b.number(1494, 140, 84, 48);
  b.label(1495, 16, 101, 110);
  b.number(1496, 140, 99, 48);
  b.label(1497, 16, 115, 110);
  b.number(1498, 140, 113, 48);
  b.check(1499, 16, 132, 170);
  b.group(1955, 10, 154, 186, 84);
  b.button(1952, 16, 166, 54);
  b.button(1953, 74, 166, 54);
  b.button(1954, 132, 166, 54);
  b.label(1944, 16, 185, 170);
  b.add("msctls_trackbar32", 1945, 16, 195, 170, 14, TBS_HORZ | TBS_NOTICKS | WS_TABSTOP);
  b.label(1948, 16, 211, 170);
  b.add("msctls_trackbar32", 1949, 16, 221, 170, 14, TBS_HORZ | TBS_NOTICKS | WS_TABSTOP);
  b.group(2329, 10, 242, 186, 30);
  b.check(2330, 16, 255, 170);
  b.add("SysTreeView32", 1116, 204, 44, 186, 156, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_BORDER | WS_TABSTOP);
  b.add("Edit", 1114, 204, 204, 186, 86, kReadOnlyText);
  // Victory Conditions: sub-page buttons, then the three sub-pages.
  b.button(1593, 10, 44, 84);
  b.button(1594, 98, 44, 84);
  b.button(1595, 186, 44, 84);
  // The left column of the first sub-page: a box without rows is 24 high, so the next starts at 62
  // + 24 + 4 = 90 and the one after it at 90 + 53 + 4 = 147, ending at 213.
  int y = b.vc_group(2388, 2389, 10, 62, {});
  y = b.vc_group(1056, 1052, 10, y, {{1063, 1053}, {1064, 1054}});
  b.vc_group(2342, 2338, 10, y, {{2343, 2339}, {2344, 2340}, {2345, 2341}});
  // The right column starts at 62 again and drops the y of the left one. Its four boxes start at
  // 62, 119, 176 and 233, and the last ends at 286, just above the 290 where the text box beside
  // them ends.
  y = b.vc_group(1082, 1083, 142, 62, {{1086, 1084}, {1088, 1087}});
  y = b.vc_group(1081, 1078, 142, y, {{1065, 1079}, {1066, 1080}});
  y = b.vc_group(1118, 1174, 142, y, {{1177, 1176}, {1179, 1178}});
  b.vc_group(1077, 1074, 142, y, {{1085, 1075}, {1067, 1076}});
  b.add("Edit", 1029, 274, 62, 116, 228, kReadOnlyText);
  // The second sub-page goes back to 62, over the boxes of the first one.
  y = b.vc_group(1051, 1047, 10, 62, {});
  y = b.vc_group(1057, 1058, 10, y, {});
  y = b.vc_group(2386, 2387, 10, y, {});
  b.vc_group(1062, 1059, 10, y, {{1095, 1060}, {1096, 1061}});
  // The last argument makes row 0 a drop-down list: the box is 24 + 16 + 13 + 3 = 56 high and the
  // next starts at 122.
  y = b.vc_group(1073, 1071, 142, 62, {{1097, 1055}, {1098, 1072}}, 0);
  b.vc_group(1089, 1090, 142, y, {{1092, 1091}, {1094, 1093}});
  b.add("Edit", 1035, 274, 62, 116, 228, kReadOnlyText);
  y = b.vc_group(1100, 1102, 10, 62, {{1105, 1104}, {1111, 1110}});
  b.vc_group(1101, 1103, 10, y, {{1113, 1112}, {1181, 1180}});
  y = b.vc_group(1070, 1068, 142, 62, {{1099, 1069}});
  b.vc_group(1109, 1106, 142, y, {{1108, 1107}});
  b.add("Edit", 1049, 274, 62, 116, 228, kReadOnlyText);
  // Map Info, random map: sub-page buttons; Basic Mapping.
  b.button(1596, 10, 44, 84);
  b.button(1597, 98, 44, 84);
  b.button(1598, 186, 44, 84);
  b.group(1122, 10, 62, 186, 80);
  // The ids go by role, not by number: here 1130 is the "to" label and 1129 the high end. Sorting
  // them would swap the two controls.
  b.random_range(1120, 1119, 1127, 1128, 1130, 1129, 76);
  b.random_range(1123, 1121, 1131, 1132, 1134, 1133, 92);
  b.check(1124, 16, 110, 170);
  b.check(1125, 16, 124, 170);
  // The map-size preview: owner-drawn, it takes no clicks.
  b.add("Button", 1600, 204, 62, 170, 80, BS_OWNERDRAW | WS_DISABLED);
  b.add("ScrollBar", 1601, 378, 62, 10, 80, SBS_VERT);
  b.add("ScrollBar", 1602, 204, 146, 170, 10, SBS_HORZ);
  b.add("Edit", 1603, 204, 162, 186, 64, kReadOnlyText);
  b.group(1126, 10, 146, 186, 80);
  b.random_range(1136, 1135, 1137, 1138, 1140, 1139, 160);
  b.check(1966, 16, 178, 76);
  b.check(2336, 96, 178, 64);
  b.number(2350, 164, 177, 26);
  b.label(2480, 16, 196, 34);
  b.number(2482, 50, 194, 24);
  b.label(2481, 80, 196, 24);
  b.number(2483, 104, 194, 24);
  b.label(2484, 134, 196, 28);
  b.number(2485, 164, 194, 26);
  // The map file's wrap read-outs (map file and scenario).
  b.label(1166, 16, 232, 170);
  b.label(2346, 16, 244, 170);
  b.label(1168, 204, 232, 80);
  b.label(2348, 290, 232, 80);
  // World Settings: six sliders.
  b.group(1141, 10, 62, 380, 110);
  // Each row holds the ids of one line: label, slider, two further labels and a check box. The ids
  // follow no pattern, so they are listed rather than computed.
  const int world[6][5] = {{1414, 1412, 1191, 1418, 1413}, {1145, 1143, 1146, 1421, 1144},
                           {1153, 1151, 1154, 1420, 1152}, {1157, 1155, 1158, 1419, 1156},
                           {1161, 1159, 1162, 1422, 1160}, {2347, 1167, 2349, 1423, 1169}};
  for (int i = 0; i < 6; ++i) {
    const int ry = 76 + i * 15;
    b.label(world[i][0], 16, ry + 2, 60);
    b.add("msctls_trackbar32", world[i][1], 78, ry, 150, 14, TBS_HORZ | TBS_NOTICKS | WS_TABSTOP);
    b.label(world[i][2], 232, ry + 2, 60);
    b.label(world[i][3], 296, ry + 2, 50);
    b.check(world[i][4], 350, ry + 1, 30);
  }
  // Advanced: the two libraries and the terrain database.
  b.group(1142, 10, 62, 186, 44);
  b.check(1163, 16, 78, 30);
  // ES_READONLY keeps the user from typing here, while the program can still set the text.
  b.edit(1165, 50, 76, 96, ES_READONLY);
  b.button(1164, 150, 75, 40);
  b.group(2333, 10, 110, 186, 44);
  b.check(2332, 16, 126, 30);
  b.edit(2335, 50, 124, 96, ES_READONLY);
  b.button(2334, 150, 123, 40);
  b.group(1606, 10, 158, 186, 44);
  b.label(1033, 16, 176, 20);
  b.edit(1034, 38, 174, 86, ES_READONLY);
  b.button(1036, 128, 173, 62);
  b.add("Edit", 2337, 204, 62, 186, 140, kReadOnlyText);
  // Units.
  b.combo(1024, 10, 44, 180);
  // The boxes take the ids 1010 to 1019 in a run, directly after the tab control's 1009. The last
  // one ends at 62 + 9 * 13 + 10 = 189, within the height of the scroll bar.
  for (int i = 0; i < 10; ++i) b.check(1010 + i, 10, 62 + i * 13, 166);
  b.add("ScrollBar", 1023, 180, 62, 10, 130, SBS_VERT);
  b.add("Edit", 1025, 200, 44, 190, 210, kReadOnlyText);
  b.label(1026, 10, 262, 20);
  b.edit(1027, 32, 260, 144, ES_READONLY);
  b.button(1028, 200, 259, 70);
  // Players.
  b.add("SysListView32", 1171, 10, 44, 380, 216, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP);
  b.button(1172, 10, 266, 70);
  b.button(1173, 86, 266, 70);
  b.button(1175, 162, 266, 70);
  b.add("Static", 1117, 240, 269, 150, 9, SS_RIGHT);
  // Connections.
  b.group(1453, 10, 44, 186, 84);
  b.label(1037, 16, 60, 60);
  b.number(1452, 80, 58, 30);
  b.label(1038, 16, 76, 60);
  b.number(1459, 80, 74, 40);
  b.label(1040, 16, 92, 60);
  b.edit(1455, 80, 90, 108, ES_PASSWORD);
  b.button(1454, 16, 108, 80);
  b.group(1461, 204, 44, 186, 84);
  b.add("SysListView32", 1462, 210, 56, 174, 66, LVS_REPORT | LVS_SINGLESEL | WS_BORDER);
  b.group(1457, 10, 132, 186, 52);
  b.label(1039, 16, 148, 52);
  b.combo(1458, 70, 146, 60);
  b.button(1463, 16, 164, 56);
  b.button(1464, 78, 164, 56);
  b.add("ListBox", 1456, 204, 132, 186, 126, WS_VSCROLL | WS_BORDER);
  b.edit(1465, 204, 264, 186);
  // Advertise.
  b.label(2486, 10, 46, 120);
  b.add("ListBox", 2487, 10, 58, 186, 100, WS_VSCROLL | WS_BORDER);
  b.combo(2935, 10, 164, 130);
  b.button(2459, 146, 163, 50);
  b.label(2490, 204, 46, 186);
  b.edit(1939, 204, 58, 186);
  b.label(2491, 204, 76, 186);
  b.add("Edit", 2488, 204, 88, 186, 80, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP);
  b.button(2489, 204, 174, 90);
  return b.c;
}

const std::vector<DialogControl>& setup_controls() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<DialogControl> controls = build_setup_controls();
  return controls;
}

const DialogTemplate& setup_template() {
  static const DialogTemplate t{IDD_GAME_SETUP, 400, 300, "MS Sans Serif", 8, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                "", setup_controls()};
  return t;
}

// Control ids need to be unique within one dialog, not across both: 1117 is a drop-down list here
// and a plain text in dialog 108. Unlike there, the captions are written into the template.
std::vector<DialogControl> build_player_controls() {
  Builder b;
  b.group(2353, 7, 7, 180, 100, "Player Data");
  b.label(1187, 13, 23, 60, "Position");
  b.combo(1117, 80, 21, 100);
  b.label(1177, 13, 39, 60, "Type");
  b.combo(1118, 80, 37, 100);
  b.label(1179, 13, 55, 60, "Player Name");
  b.edit(1190, 80, 53, 100);
  b.label(1207, 13, 71, 60, "Password:");
  b.edit(1208, 80, 69, 100, ES_PASSWORD);
  b.button(1189, 80, 86, 100, "File Required");
  b.group(2354, 7, 111, 180, 44, "Starting");
  b.label(1184, 13, 126, 100, "Buy Points");
  b.number(1199, 130, 124, 50);
  b.label(1185, 13, 140, 100, "Starting Cities:");
  b.number(1200, 130, 138, 50);
  b.group(2355, 7, 159, 180, 58, "Handicaps");
  b.label(1182, 13, 174, 100, "Production Handicap");
  b.number(1191, 130, 172, 50);
  b.label(1183, 13, 188, 100, "Combat Handicap");
  b.number(1192, 130, 186, 50);
  b.label(1186, 13, 202, 100, "Neutral Handicap");
  b.number(1209, 130, 200, 50);
  b.group(1213, 193, 7, 66, 40, "Primary");
  // Placed with add because the button helper fixes the height at 14 and this one is 22 high. It
  // leaves 8 free on either side within the 66-wide box.
  b.add("Button", 1214, 201, 19, 50, 22, kOwnerButton, "");
  b.group(1221, 267, 7, 66, 40, "Secondary");
  b.add("Button", 1222, 275, 19, 50, 22, kOwnerButton, "");
  b.group(1188, 193, 51, 140, 90, "Allowable Builds");
  // Uses the ids 1194 to 1198. A sixth box would get 1199, which the number field for buy points
  // already has.
  for (int i = 0; i < 5; ++i) b.check(1194 + i, 199, 64 + i * 14, 114);
  b.add("ScrollBar", 1193, 317, 62, 10, 72, SBS_VERT);
  // IDOK and IDCANCEL are the standard ids that Windows dialog handling also uses for Enter and
  // Esc.
  b.button(IDOK, 221, 203, 52, "Add");
  b.button(IDCANCEL, 281, 203, 52, "Cancel");
  return b.c;
}

const DialogTemplate& player_template() {
  // Declared before the template because the template is initialised from it; both are static, so
  // the address given out at registration stays good.
  static const std::vector<DialogControl> controls = build_player_controls();
  static const DialogTemplate t{IDD_PLAYER_DATA, 340, 224, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                "Player Data", controls};
  return t;
}

}  // namespace

void register_setup_dialog_templates() {
  register_dialog_template(&setup_template());
  // The control list of dialog 108 holds neither page numbers nor captions, so both functions are
  // registered under the same dialog id.
  register_dialog_pages(IDD_GAME_SETUP, setup_dialog_pages, set_setup_captions);
  register_dialog_template(&player_template());
  register_ready_to_send_template();
  register_remote_connect_template();
  // A template already found under this id is kept, and the one from new_player_defaults_template
  // is registered just when there is none.
  if (!find_dialog_template(IDD_NEW_PLAYER_DEFAULTS)) register_dialog_template(&new_player_defaults_template());
}
