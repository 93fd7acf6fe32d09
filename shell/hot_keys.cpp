// The hot-key tables, key names, the hot-key file and the lookup for menus.
#include "shell/hot_keys.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/files.h"
#include "platform/core/message_box.h"
#include "platform/core/user_files.h"
#include "platform/core/whole_file.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/util.h"

// Converts hot-key bindings between bracketed lines of a text file, KeyBinding records and the
// text shown to users. Reading runs from read_hot_key_file, which finds a section and splits its
// lines, to add_binding_from_text, which looks up this table and the key names and appends a
// record. Saving runs back through key_word and binding_line, and write_hot_key_file merges the
// result with the file's other lines. hot_key_for_command searches g_key_bindings, while
// save_hot_keys writes g_hot_key_working_list. The null name in this table's last row ends the
// searches, and the dialog relies on the row order.
const KeyCommand g_hot_key_commands[] = {
    {"MV_SW", 2408, "Movement: Southwest"},
    {"MV_S", 2409, "Movement: South"},
    {"MV_SE", 2410, "Movement: Southeast"},
    {"MV_E", 2407, "Movement: East"},
    {"MV_NE", 2404, "Movement: Northeast"},
    {"MV_N", 2403, "Movement: North"},
    {"MV_NW", 2402, "Movement: Northwest"},
    {"MV_W", 2405, "Movement: West"},
    {"MV_M", 2406, "Movement: Use 1"},
    {"MV_SW_A", 2549, "Movement, Fast Key: Southwest"},
    {"MV_S_A", 2550, "Movement, Fast Key: South"},
    {"MV_SE_A", 2551, "Movement, Fast Key: Southeast"},
    {"MV_E_A", 2548, "Movement, Fast Key: East"},
    {"MV_NE_A", 2545, "Movement, Fast Key: Northeast"},
    {"MV_N_A", 2544, "Movement, Fast Key: North"},
    {"MV_NW_A", 2543, "Movement, Fast Key: Northwest"},
    {"MV_W_A", 2546, "Movement, Fast Key: West"},
    {"MV_SW_OF", 2399, "Movement, Force OF: Southwest"},
    {"MV_S_OF", 2400, "Movement, Force OF: South"},
    {"MV_SE_OF", 2401, "Movement, Force OF: Southeast"},
    {"MV_E_OF", 2398, "Movement, Force OF: East"},
    {"MV_NE_OF", 2395, "Movement, Force OF: Northeast"},
    {"MV_N_OF", 2394, "Movement, Force OF: North"},
    {"MV_NW_OF", 2393, "Movement, Force OF: Northwest"},
    {"MV_W_OF", 2396, "Movement, Force OF: West"},
    {"SB_NEXT", 142, "Next Status Message"},
    {"SB_PREV", 143, "Prev. Status Message"},
    {"ACT_CONT", 2027, "Action: Continue"},
    {"ACT_BREAK", 2233, "Break"},
    {"ACT_CLR_ORD", 2024, "Action: Clear Orders"},
    {"ACT_EXPLOIT", 2034, "Action: Exploit"},
    {"ACT_DIG_IN", 2038, "Action: Dig-In"},
    {"ACT_PICKUP", 2776, "Action: Pickup"},
    {"ACT_REENTER", 2048, "Action: Re-Enter"},
    {"ACT_RNG_FIRE", 2046, "Action: Range Fire"},
    {"ACT_HOME", 2032, "Action: Go Home"},
    {"ACT_IGNORE", 2026, "Action: Ignore Unit"},
    {"ACT_RD_BLD", 2039, "Action: Build Road"},
    {"ACT_RD_DES", 2040, "Action: Destroy Road"},
    {"ACT_LAUNCH", 2047, "Action: Launch"},
    {"ACT_MINE", 2041, "Action: Mine Operations"},
    {"ACT_EXPLORE", 2033, "Action: Explore"},
    {"ACT_LAND", 2049, "Action: Land"},
    {"ACT_RISE", 2052, "Action: Rise"},
    {"ACT_SENTRY", 2028, "Action: Sentry"},
    {"ACT_TAKEOFF", 2050, "Action: Take Off"},
    {"ACT_UNLOAD", 2043, "Action: Unload (Pre Mv)"},
    {"ACT_UNLOAD_POST", 2044, "Action: Unload (Post Mv)"},
    {"ACT_UNLOAD_EMPTY", 2542, "Action: Unload Till Empty"},
    {"ACT_LOAD", 2042, "Action: Load"},
    {"ACT_LOAD_NODEF", 2772, "Action: Load (No Def)"},
    {"ACT_LOAD_FULL", 2541, "Action: Load Till Full"},
    {"ACT_LOAD_FULL_NODEF", 2774, "Action: Load Till Full (No Def)"},
    {"ACT_REPAIR", 2056, "Action: Repair (Host)"},
    {"ACT_DIVE", 2051, "Action: Dive"},
    {"ACT_WAIT", 2025, "Action: Wait"},
    {"ACT_WAKE", 2055, "Action: Wake"},
    {"ACT_SUSPEND", 2054, "Action: Suspend"},
    {"ACT_MORPH", 2053, "Action: Change/Morph"},
    {"ACT_DET", 2035, "Action: Detonate"},
    {"ACT_SUP_PR", 2036, "Action: Production Supply"},
    {"ACT_SUP_DR", 2037, "Action: Drain Supply"},
    {"ACT_PROD", 2021, "Action: Production Tab"},
    {"ACT_CONST", 2023, "Action: Construction Tab"},
    {"ACT_SLEEP", 2029, "Action: Sleep"},
    {"ACT_REST", 2030, "Action: Rest/Repair"},
    {"ACT_DSBND", 2031, "Action: Disband"},
    {"ACT_MOVE_TO", 2444, "Manual Move To: Start/Set"},
    {"ACT_MOVE_TO_REPEAT", 2447, "Manual Move To: Set As Repeat Path"},
    {"ACT_MOVE_TO_POINT", 2445, "Manual Move To: Set Path Point"},
    {"ACT_MOVE_TO_ERASE", 2446, "Manual Move To: Erase Path Point"},
    {"ACT_ESCORT", 2949, "Escort Selection Mode: Toggle"},
    {"ACT_QUICK_OP", 2756, "Quick Order Point: Toggle"},
    {"ACT_QUICK_OP_SET", 2757, "Quick Order Point: Set Path Point"},
    {"ACT_QUICK_OP_ERASE", 2758, "Quick Order Point: Erase Path Point"},
    {"ACT_GROUP_BOX", 2448, "Group Box Mode: Toggle"},
    {"ACT_GROUP_BOX_RESET", 2457, "Group Box Mode: Reset Box"},
    {"ACT_CEN_Q", 2503, "Action Center Queue"},
    {"ACT_TREE", 2501, "Action: Unit Tree"},
    {"ACT_SURVEY", 2552, "Survey Mode: Toggle"},
    {"ACT_SURVEY_SEL", 2637, "Survey Mode: Single Click"},
    {"ACT_SURVEY_SEL_DBL", 2638, "Survey Mode: Double Click"},
    {"ACT_SHOW_PATH", 2770, "Show Unit Steps"},
    {"ACT_DROP", 2045, "Action: Drop"},
    {"ACT_SAVE", 154, "Save Game"},
    {"SCR_CENTER", 140, "Center"},
    {"SCR_VW_GRND", 145, "Ground Display View"},
    {"SCR_VW_ORB", 144, "Orbital Display View"},
    {"SCR_VW_TER", 2943, "Terrain Display View"},
    {"SCR_ZOOM1", 2560, "Zoom Level 1"},
    {"SCR_ZOOM2", 2561, "Zoom Level 2"},
    {"SCR_ZOOM3", 2562, "Zoom Level 3"},
    {"SCR_ZOOM4", 2563, "Zoom Level 4"},
    {"SCR_ZOOM5", 2564, "Zoom Level 5"},
    {"SCR_ZOOM6", 2565, "Zoom Level 6"},
    {"TOG_MOVED", 2130, "Display Toggles: Moved"},
    {"TOG_READY", 2131, "Display Toggles: Readiness"},
    {"TOG_CRIP", 2234, "Display Toggles: Crippled"},
    {"TOG_WTHR", 2132, "Display Toggles: Weather"},
    {"TOG_KOTH", 2133, "Display Toggles: KOTH"},
    {"TOG_CTF", 2134, "Display Toggles: CTF"},
    {"TOG_OPOINTS", 2559, "Display Toggles: Order Points"},
    {"TOG_CITY", 2135, "Display Toggles: City Names"},
    {"TOG_PDATA", 2136, "Display Toggles: Prod Data"},
    {"TOG_PEFF", 2137, "Display Toggles: Prod Efficiencies"},
    {"TOG_PREP", 2310, "Display Toggles: Display Production Report"},
    {"TOG_MLABS", 2138, "Display Toggles: Map Labels"},
    {"TOG_UORD", 2529, "Display Toggles: Current Unit Orders"},
    {"TOG_ALL_UORD", 2530, "Display Toggles: All Unit Orders"},
    {"TOG_TT_MAP", 2148, "Display Toggles: Map Tool Tips"},
    {"TOG_LOCTEXT", 2952, "Display Toggles: Location Text"},
    {"BLANK_SCREEN", 2956, "Display Toggles: Blank Screen"},
    {"REP_UNIT", 2116, "Unit Report"},
    {"REP_STATUS", 2217, "Status Report"},
    {"REP_UDATA", 2902, "Unit Information"},
    {"REP_TURNP", 2311, "Turn Production Report"},
    {"REP_ENEMY", 2120, "Enemy Report"},
    {"REP_CITY", 2117, "City-Type Report"},
    {"REP_PROD", 2118, "Producer Report"},
    {"REP_CONST", 2119, "Constructor Report"},
    {"REP_A_RECON", 219, "Area Recon Report"},
    {"REP_F_RECON", 217, "Full Recon Report"},
    {"REP_A_COMBAT", 220, "Area Combat Report"},
    {"REP_F_COMBAT", 218, "Full Combat Report"},
    {"REP_V_GIFTS", 195, "View Gifts"},
    {"REP_V_TREATIES", 194, "View Treaties"},
    {"REP_V_SCORE", 197, "View Score"},
    {"REP_S_MAP", 2942, "View Strategic Map"},
    {"TAB_TERRAIN", 2139, "Information Window: Terrain Tab"},
    {"TAB_WEATHER", 2140, "Information Window: Weather Tab"},
    {"TAB_UNIT_LIST", 2141, "Information Window: Unit List Tab"},
    {"TAB_UNIT", 2142, "Information Window: Unit Info Tab"},
    {"TAB_OTHERS", 2143, "Information Window: Others Tab"},
    {"TAB_PROD", 2144, "Information Window: Production Tab"},
    {"TAB_CONST", 2145, "Information Window: Construction Tab"},
    {"TAB_ORD", 2146, "Information Window: Orders Tab"},
    {"TAB_ACT", 2147, "Information Window: Action Tab"},
    {"TAB_HIDE", 1226, "Hide Information Window"},
    {"STOP_PROD", 2309, "Processing Pauses: Production Report Stop"},
    {"STOP_FUEL", 2231, "Processing Pauses: Range Warning"},
    {"STOP_SPOT", 2232, "Processing Pauses: Sighting Stop"},
    {"STOP_ETURN", 2236, "Processing Pauses: End Warning"},
    {"GRP_CLEAR", 2006, "Group Action Clear Orders"},
    {"GRP_DISBAND", 2007, "Group Action Disband"},
    {"GRP_IGNORE", 2008, "Group Action Ignore"},
    {"GRP_SENTRY", 2009, "Group Action Sentry"},
    {"GRP_WAIT", 2010, "Group Acton Wait"},
    {"GRP_WAKE", 2534, "Group Action Wake"},
    {"GRP_SUSP", 2538, "Group Action Suspend"},
    {"END_TURN", 2237, "End Turn"},
    {"CHAT", 2505, "Focus Chat Window"},
    {"SUMMARY", 2436, "Show Summary Dialog"},
    {"ORDER_POINTS", 2555, "Show Order Points Dialog"},
    {"STATUS_MSG", 2338, "Show Status Messages Dialog"},
    {"INFO_WIN", 2636, "Show Information Window"},
    {"GLC_PAUSE", 223, "Pause Play (Game Viewer)"},
    {"GLC_RESUME", 224, "Resume Play (Game Viewer)"},
    {"ME_UNDO", 2833, "Undo Changes (Map Editor)"},
    {"ME_REDO", 2834, "Redo Changes (Map Editor)"},
    {"SB_LINE_RIGHT", 2903, "Map Scroll Step Right"},
    {"SB_LINE_LEFT", 2904, "Map Scroll Step Left"},
    {"SB_LINE_UP", 2905, "Map Scroll Step Up"},
    {"SB_LINE_RUP", 2906, "Map Scroll Step Right-Up"},
    {"SB_LINE_LUP", 2907, "Map Scroll Step Left-Up"},
    {"SB_LINE_DOWN", 2908, "Map Scroll Step Down"},
    {"SB_LINE_RDOWN", 2909, "Map Scroll Step Right-Down"},
    {"SB_LINE_LDOWN", 2910, "Map Scroll Step Left-Down"},
    {"SB_PAGE_RIGHT", 2911, "Map Scroll Page Right"},
    {"SB_PAGE_LEFT", 2912, "Map Scroll Page Left"},
    {"SB_PAGE_UP", 2913, "Map Scroll Page Up"},
    {"SB_PAGE_RUP", 2914, "Map Scroll Page Right Up"},
    {"SB_PAGE_LUP", 2915, "Map Scroll Page Left Up"},
    {"SB_PAGE_DOWN", 2916, "Map Scroll Page Down"},
    {"SB_PAGE_RDOWN", 2917, "Map Scroll Page Right-Down"},
    {"SB_PAGE_LDOWN", 2918, "Map Scroll Page Left-Down"},
    {"ACT_TOP_PROD", 2948, "Select Square Producer"},
    {"ACT_PICK_HOST", 2953, "Activate Host Unit"},
    {nullptr, 0, nullptr},
};
// The extra row is the null terminator. A command added above without raising kHotKeyCommandCount
// stops the build here, which matters because the dialog checks its command box selection against
// that count.
static_assert(sizeof(g_hot_key_commands) / sizeof(g_hot_key_commands[0]) == kHotKeyCommandCount + 1);

// The position in this array is the row in the dialog's key box and also the rank used when
// sorting by key, so reordering it changes both. An initializer that is too short would compile
// and leave zeros at the end, and 0 means "no key" elsewhere. Each entry needs a display name,
// because the dialog passes key_display_name's result on without a null test.
const int g_bindable_keys[kBindableKeyCount] = {
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V',
    'W', 'X', 'Y', 'Z', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
    97, 98, 99, 100, 101, 102, 103, 104, 105,  // numeric pad 1 to 9
    35, 36, 40, 38, 37, 39, 34, 33,            // End, Home, Down, Up, Left, Right, Page Down, Page Up
    107, 109,                                  // numeric pad add, subtract
    32, 45, 9, 8, 13, 19, 27, 44, 46,          // Space, Insert, Tab, Backspace, Enter, Pause, Escape, Print, Delete
    106, 108, 110, 111,                        // numeric pad multiply, separator, decimal, divide
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,  // F1 to F12
    124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135,  // F13 to F24
    12, 146,                                   // Clear, numeric pad equals
    187, 188, 189, 190,                        // plus, comma, minus, period
    186, 191, 192, 219, 220, 221, 222,
};

// Order counts when a command has several keys, since hot_key_for_command reports the first one it
// meets.
std::vector<KeyBinding> g_key_bindings;
// The dialog's list rows hold indices into this vector, so erasing or moving an element means
// renumbering those rows.
std::vector<KeyBinding> g_hot_key_working_list;

namespace {

struct KeyName {
  int vk;
  // Not unique: 110 and 190 both show ".", so a key cannot be found again from this text.
  const char* display;
  // Unique within the table and free of brackets, so it can stand in a bracketed field and be
  // turned back into the key code.
  const char* file_word;
};

// Letters, digits and F1 to F24 are left out because plain_key_name supplies them and is asked
// first.
constexpr KeyName kKeyNames[] = {
    {8, "BkSpace", "BACK"},       {9, "Tab", "TAB"},
    {12, "Clear", "CLEAR"},       {13, "Enter", "ENTER"},
    {19, "Pause", "PAUSE"},       {27, "ESC", "ESCAPE"},
    {32, "SPACE", "SPACE"},       {33, "Page Up", "PAGEUP"},
    {34, "Page Down", "PAGEDOWN"}, {35, "END", "END"},
    {36, "HOME", "HOME"},         {37, "LEFT", "LEFT"},
    {38, "UP", "UP"},             {39, "RIGHT", "RIGHT"},
    {40, "DOWN", "DOWN"},         {44, "Prnt Scr", "PRINT"},
    {45, "Ins", "INSERT"},        {46, "Del", "DEL"},
    {97, "NUM1", "NUMPAD1"},      {98, "NUM2", "NUMPAD2"},
    {99, "NUM3", "NUMPAD3"},      {100, "NUM4", "NUMPAD4"},
    {101, "NUM5", "NUMPAD5"},     {102, "NUM6", "NUMPAD6"},
    {103, "NUM7", "NUMPAD7"},     {104, "NUM8", "NUMPAD8"},
    {105, "NUM9", "NUMPAD9"},     {106, "*", "MULTIPLY"},
    {107, "NUM +", "ADD"},        {108, "Sep", "SEP"},
    {109, "NUM -", "SUBTRACT"},   {110, ".", "DEC"},
    {111, "/", "DIVIDE"},         {146, "Num =", "NUM_EQUALS"},
    {186, ";:", "OEM_1"},         {187, "=+", "OEM_PLUS"},
    {188, ",<", "OEM_COMMA"},     {189, "-_", "OEM_MINUS"},
    {190, ".", "OEM_PERIOD"},     {191, "/?", "OEM_2"},
    {192, "`~", "OEM_3"},         {219, "[{", "OEM_4"},
    {220, "\\|", "OEM_5"},        {221, "]}", "OEM_6"},
    {222, "'\"", "OEM_7"},
};

// The result points into the constant table, so callers may keep it and must not free it.
const KeyName* key_name_row(int vk) {
  for (const KeyName& k : kKeyNames)
    if (k.vk == vk) return &k;
  return nullptr;
}

// Names of letters, digits and F1 to F24, which use one text for both.
struct PlainNames {
  // One character and its terminating zero for each key: rows 0 to 25 are the letters, rows 26 to
  // 35 the digits. The zero comes from the empty initializer, as the constructor writes only the
  // first character.
  char letters[36][2] = {};
  // Four bytes are just enough for the longest name, "F24", with its terminating zero.
  char fkeys[24][4] = {};
  PlainNames() {
    for (int i = 0; i < 26; ++i) letters[i][0] = static_cast<char>('A' + i);
    for (int i = 0; i < 10; ++i) letters[26 + i][0] = static_cast<char>('0' + i);
    // The row is one less than the number in the name, so i = 23 writes "F24".
    for (int i = 0; i < 24; ++i) std::snprintf(fkeys[i], sizeof fkeys[i], "F%d", i + 1);
  }
};

// Built on the first call and kept until the program ends, so the returned pointers stay valid.
// Null tells key_display_name and key_file_name to go on to the table.
const char* plain_key_name(int vk) {
  static const PlainNames names;
  if (vk >= 'A' && vk <= 'Z') return names.letters[vk - 'A'];
  // Digits follow the 26 letters: '7' gives row 26 + 7 = 33.
  if (vk >= '0' && vk <= '9') return names.letters[26 + vk - '0'];
  // Codes 112 to 135 map to rows 0 to 23, so 123 gives row 11, "F12".
  if (vk >= 112 && vk <= 135) return names.fkeys[vk - 112];
  return nullptr;
}

// One field of a line, or an empty text when the line has no such field.
std::string field_of(const char* line, int n, TextBuffer& tb, bool& present) {
  // The text is copied out of tb so that callers can use one buffer for several fields of a line.
  // They test present rather than the text to learn whether the field was there.
  present = get_bracket_field(n, tb, line);
  return present ? std::string(tb.data) : std::string();
}

bool is_section_start(const char* line, const char* section, TextBuffer& tb) {
  bool p1 = false, p2 = false;
  std::string f1 = field_of(line, 1, tb, p1);
  // Both fields are compared exactly and with case, so "[**][GAME_CLIENT]" starts GAME_CLIENT and
  // "[**][game_client]" does not.
  if (!p1 || f1 != "**") return false;
  std::string f2 = field_of(line, 2, tb, p2);
  return p2 && f2 == section;
}

// Looks at the first field only. The end line "[**][DONE]" and the start of another section
// therefore both count as a mark, and a section without an end line still stops at the next one.
bool is_section_mark(const char* line, TextBuffer& tb) {
  bool p1 = false;
  std::string f1 = field_of(line, 1, tb, p1);
  return p1 && f1 == "**";
}

}  // namespace

const KeyCommand* find_hot_key_command(const char* name) {
  // A null name is answered here because strcmp must not be given one.
  if (!name) return nullptr;
  for (const KeyCommand* c = g_hot_key_commands; c->name; ++c)
    if (std::strcmp(c->name, name) == 0) return c;
  return nullptr;
}

const KeyCommand* hot_key_command_by_id(int command) {
  // The end is recognised by the null name and not by the command number, so looking for 0 gives
  // null instead of the last row.
  for (const KeyCommand* c = g_hot_key_commands; c->name; ++c)
    if (c->command == command) return c;
  return nullptr;
}

// Tries a single character first, then the extra spelling, the F keys and the table. Words longer
// than one character must match exactly, case included, and 0 reports that nothing matched.
int key_code_from_name(const char* name) {
  if (!name || !*name) return 0;
  // One character stands for its own code, with small letters folded to capitals: "a" and "A" both
  // give 65. Other characters pass through unchanged, so ";" gives 59 and not the 186 that the
  // table calls OEM_1.
  if (name[1] == '\0') {
    // The unsigned type keeps bytes above 127 positive, in the range 128 to 255 that key_word
    // accepts when it writes them back.
    unsigned char c = static_cast<unsigned char>(name[0]);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    return c;
  }
  // A second spelling accepted on reading. Saving uses the table's word NUM_EQUALS for the same
  // key.
  if (std::strcmp(name, "NUM_EQUAL") == 0) return 146;
  // plain_key_name has a name for each code in this range, so strcmp never receives null.
  for (int vk = 112; vk <= 135; ++vk)
    if (std::strcmp(plain_key_name(vk), name) == 0) return vk;
  for (const KeyName& k : kKeyNames)
    if (std::strcmp(k.file_word, name) == 0) return k.vk;
  return 0;
}

int key_modifiers_from_text(const char* text) {
  int bits = 0;
  if (!text) return 0;
  // Order, repeats and unknown characters make no difference, but small letters are not
  // recognised. "CS" and "SC" both give 4 | 1 = 5.
  for (const char* p = text; *p; ++p) {
    if (*p == 'S') bits |= KEY_MOD_SHIFT;
    if (*p == 'A') bits |= KEY_MOD_ALT;
    if (*p == 'C') bits |= KEY_MOD_CTRL;
  }
  return bits;
}

const char* key_display_name(int virtual_key) {
  // For letters, digits and F keys the shown name and the file word are the same text, so the
  // table is needed only for the other keys.
  if (const char* p = plain_key_name(virtual_key)) return p;
  const KeyName* k = key_name_row(virtual_key);
  return k ? k->display : nullptr;
}

const char* key_file_name(int virtual_key) {
  if (const char* p = plain_key_name(virtual_key)) return p;
  const KeyName* k = key_name_row(virtual_key);
  // Null is a normal answer, for example for 59. key_word then falls back to writing the character
  // itself.
  return k ? k->file_word : nullptr;
}

// The index found is used as a combo box row and as a sort rank: 'A' gives 0 and '0' gives 26.
int bindable_key_index(int virtual_key) {
  for (int i = 0; i < kBindableKeyCount; ++i)
    if (g_bindable_keys[i] == virtual_key) return i;
  return -1;
}

void hot_key_for_command(int command, int& virtual_key, int& modifiers) {
  for (const KeyBinding& b : g_key_bindings) {
    if (b.command == command) {
      virtual_key = b.virtual_key;
      modifiers = b.modifiers;
      return;
    }
  }
  // Both outputs are set on this path too, so the caller need not initialise them. hot_key_text
  // turns the key -1 into a single blank.
  virtual_key = -1;
  modifiers = 0;
}

void add_binding_from_text(const char* command_name, const char* key_name, const char* modifiers,
                           std::vector<KeyBinding>& list) {
  // Lines that make no binding are dropped silently here and in the tests below.
  // write_hot_key_file depends on this: it learns from an unchanged list that a line is not a
  // binding.
  if (string_length(command_name) < 2 || string_length(key_name) < 1) return;
  int vk = key_code_from_name(key_name);
  if (vk == 0) return;
  const KeyCommand* c = find_hot_key_command(command_name);
  if (!c || c->command < 1) return;
  // Nothing looks for an equal entry, so a repeated line gives a repeated binding. A null
  // modifiers text becomes 0.
  list.push_back(KeyBinding{vk, c->command, key_modifiers_from_text(modifiers)});
}

std::string hot_key_file_path() {
  const char* p = get_string_property(PROP_KEY_FILE);
  // An empty property counts as not set and falls through to the installation's file.
  if (p && *p) return p;
  const char* install = get_string_property(PROP_1);
  return std::string(install ? install : "") + "\\Data\\keys.txt";
}

// Walks the file in two states: looking for the section's start, then passing on its lines until
// the next mark. True means only that the file could be opened, so a file without the section also
// gives true, with no call to add.
bool read_hot_key_file(const char* section, const HotKeyLineHandler& add) {
  if (!section) return false;
  std::FILE* f = plat::open_file(hot_key_file_path(), "rb");
  if (!f) return false;
  TextBuffer line, field;
  bool inside = false;
  for (;;) {
    // The flag is tested only after the line has been handled, so text that arrives together with
    // a false result, such as a last line without a line end, is not lost.
    bool more = read_text_line(f, line);
    const char* text = line.data;
    if (!inside) {
      // A line beginning with "#" cannot open the section, so a start line can be commented out.
      if (text[0] != '#' && is_section_start(text, section, field)) inside = true;
    } else if (is_section_mark(text, field)) {
      // Reading ends at the first mark after the start, so a later section of the same name is not
      // read.
      break;
    } else {
      // The third field is optional, but a line lacking the command or the key is skipped. Each
      // field needs its own string because the three calls share one buffer.
      bool p1 = false, p2 = false, p3 = false;
      std::string f1 = field_of(text, 1, field, p1);
      std::string f2 = field_of(text, 2, field, p2);
      std::string f3 = field_of(text, 3, field, p3);
      // The pointers belong to strings that die at the end of this pass, so add must copy whatever
      // it wants to keep.
      if (p1 && p2) add(f1.c_str(), f2.c_str(), p3 ? f3.c_str() : nullptr);
    }
    if (!more) break;
  }
  std::fclose(f);
  // The line buffers are released by hand, here and in the other functions that read lines. An
  // early return added after their declaration has to do the same.
  delete[] line.data;
  delete[] field.data;
  return true;
}

void load_hot_keys_with(const char* section, std::vector<KeyBinding>& bindings, const HotKeyLineHandler& add,
                        const std::function<void()>& loaded, const std::function<void()>& defaults) {
  // Emptied before anything can fail, so defaults starts from an empty list and old bindings do
  // not mix with new ones.
  bindings.clear();
  if (!section || !read_hot_key_file(section, add)) {
    if (defaults) defaults();
    return;
  }
  // Also reached when the file opens but lacks the section. In that case bindings has received
  // nothing through add and defaults is not called.
  if (loaded) loaded();
}

bool read_hot_key_section(const char* section, std::vector<KeyBinding>& list) {
  // Appends without clearing, so a caller that wants only this section's bindings empties the list
  // first. The captured reference is used only while read_hot_key_file runs.
  return read_hot_key_file(section, [&list](const char* c, const char* k, const char* m) {
    add_binding_from_text(c, k, m, list);
  });
}

std::string hot_key_text(int virtual_key, int modifiers) {
  const char* name = key_display_name(virtual_key);
  // A key without a display name gives a blank and its modifiers are left out.
  if (!name) return " ";
  std::string s;
  // The prefixes have a fixed order whatever the bit values: 'A' with modifiers 7 gives
  // "Alt+Ctrl+Shift+A".
  if (modifiers & KEY_MOD_ALT) s += "Alt+";
  if (modifiers & KEY_MOD_CTRL) s += "Ctrl+";
  if (modifiers & KEY_MOD_SHIFT) s += "Shift+";
  return s + name;
}

namespace {

// Lines of the old file, each without its line end.
std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::FILE* f = plat::open_file(path, "rb");
  // A file that cannot be opened yields no lines, so write_hot_key_file then produces one that
  // holds just its own section.
  if (!f) return lines;
  TextBuffer tb;
  for (;;) {
    bool more = read_text_line(f, tb);
    // Empty text with nothing after it is only the end of the file. Counted as a line, it would be
    // written back with a line end of its own and lengthen the file on saving.
    if (more || tb.data[0]) lines.emplace_back(tb.data);
    if (!more) break;
  }
  std::fclose(f);
  delete[] tb.data;
  return lines;
}

// The word a binding's key is written with. A key without a file word can only
// have come from a one-character name in the file (the dialog offers none), so
// that character is written back and the binding survives a save. A line end
// cannot stand in a line, "]" would end the field, and "[" reads back only while
// no modifier field follows. (The letters a to z all have words.)
std::string key_word(const KeyBinding& b) {
  if (const char* word = key_file_name(b.virtual_key)) return word;
  const int vk = b.virtual_key;
  const bool modifiers = (b.modifiers & (KEY_MOD_CTRL | KEY_MOD_ALT | KEY_MOD_SHIFT)) != 0;
  // The range 1 to 255 is what a one-character name can produce in key_code_from_name. The empty
  // result makes binding_line drop the binding.
  if (vk < 1 || vk > 255 || vk == '\n' || vk == '\r' || vk == ']' || (vk == '[' && modifiers)) return {};
  // Codes above 127 survive the cast as the same byte, which key_code_from_name reads back as
  // unsigned.
  return std::string(1, static_cast<char>(vk));
}

// Gives the text that add_binding_from_text understands: key 65, command 2237 and modifiers 5
// become "[END_TURN][A][CS]". An empty text means the binding cannot be written and the caller
// skips it.
std::string binding_line(const KeyBinding& b) {
  const KeyCommand* c = hot_key_command_by_id(b.command);
  const std::string word = key_word(b);
  if (!c || word.empty()) return {};
  std::string line = "[" + std::string(c->name) + "][" + word + "]";
  if (b.modifiers & (KEY_MOD_CTRL | KEY_MOD_ALT | KEY_MOD_SHIFT)) {
    // Takes off the closing bracket so that the next line can add it back together with the
    // opening one of the third field.
    line.pop_back();
    line += "][";
    // The letters must be those key_modifiers_from_text looks for. Their order is free.
    if (b.modifiers & KEY_MOD_CTRL) line += "C";
    if (b.modifiers & KEY_MOD_ALT) line += "A";
    if (b.modifiers & KEY_MOD_SHIFT) line += "S";
    line += "]";
  }
  return line;
}

}  // namespace

// Splits the old file into the lines before the section, the section's lines worth keeping and the
// lines after it, then writes everything again around the new bindings. The old file is read
// completely before the write begins. Duplicates in the list are written as they stand.
bool write_hot_key_file(const std::string& path, const std::vector<KeyBinding>& list) {
  static const char* const kSection = "GAME_CLIENT";
  std::vector<std::string> old = read_lines(path);
  std::vector<std::string> before, after, kept;
  TextBuffer field;
  size_t i = 0;
  bool found = false;
  // When no start line is found, the whole file ends up in before and the section is added at the
  // end.
  for (; i < old.size(); ++i) {
    // Index 0 is valid even for an empty line, since a std::string then yields its terminating
    // zero.
    if (old[i][0] != '#' && is_section_start(old[i].c_str(), kSection, field)) {
      found = true;
      // The start line is left out of before because a fresh one is written below.
      ++i;
      break;
    }
    before.push_back(old[i]);
  }
  if (found) {
    // Lines of the section the dialog does not show (another screen's commands,
    // comments) stay; the bindings it shows are replaced by the working list.
    for (; i < old.size(); ++i) {
      const char* text = old[i].c_str();
      if (is_section_mark(text, field)) {
        bool p2 = false;
        std::string f2 = field_of(text, 2, field, p2);
        // Skipped because a new end line is written below. Without this, each save would leave one
        // more.
        if (p2 && f2 == "DONE") ++i;  // our own end line; another section's start stays
        break;
      }
      // A trial list: the line counts as a shown binding exactly when the reader's own function
      // accepts it, so saving and loading cannot disagree about which lines the working list
      // replaces.
      std::vector<KeyBinding> probe;
      bool p1 = false, p2 = false, p3 = false;
      std::string f1 = field_of(text, 1, field, p1);
      std::string f2 = field_of(text, 2, field, p2);
      std::string f3 = field_of(text, 3, field, p3);
      if (p1 && p2) add_binding_from_text(f1.c_str(), f2.c_str(), p3 ? f3.c_str() : nullptr, probe);
      // Blank lines of the section are dropped. Kept lines come out after the bindings, in their
      // old order, whatever their place was before.
      if (probe.empty() && !old[i].empty()) kept.push_back(old[i]);
    }
    for (; i < old.size(); ++i) after.push_back(old[i]);
  }
  delete[] field.data;

  std::string out;
  for (const std::string& l : before) out += l + "\r\n";
  // Must name the same section as kSection, or the next save would not find what this one wrote.
  out += "[**][GAME_CLIENT]\r\n";
  for (const KeyBinding& b : list) {
    std::string l = binding_line(b);
    // A binding whose command is not in the table or whose key cannot be spelled leaves no line,
    // not even a blank one.
    if (!l.empty()) out += l + "\r\n";
  }
  for (const std::string& l : kept) out += l + "\r\n";
  out += "[**][DONE]\r\n";
  for (const std::string& l : after) out += l + "\r\n";

  // The complete text goes out in one call, and its result decides whether save_hot_keys shows an
  // error.
  return plat::write_file_whole(path, out);
}

bool save_hot_keys() {
  // Clears any earlier failure, so the reason taken below belongs to this save.
  plat::clear_file_failure();
  if (write_hot_key_file(hot_key_file_path(), g_hot_key_working_list)) return true;
  const std::string why = plat::take_file_failure();
  // The reason follows after a blank line when there is one. Otherwise the short sentence stands
  // alone.
  plat::message_box(nullptr, why.empty() ? "Save to file failed" : "Save to file failed\r\n\r\n" + why, "",
                    plat::MB_OK);
  return false;
}
