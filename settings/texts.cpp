#include "settings/texts.h"

#include <map>
#include <memory>

#include "settings/util.h"

namespace {

constexpr TextId UNKNOWN_ERROR_TEXT = 341;
constexpr TextId CANT_ATTACK_TEXT = 569;
constexpr TextId OTHER_TYPE_TEXT = 610;

// Filled on the UI thread before other threads exist; readers only use find so
// that a look-up never changes the map. The map owns its copies, so they go with
// the process even where nothing calls free_texts.
std::map<TextId, std::unique_ptr<char[]>> g_texts;
bool g_loaded = false;

struct ErrorTextRow {
  TextId text;
  ErrorCode code;
};

// Closed by the row with TEXT_TABLE_END; its code (88) has no text of its own.
constexpr ErrorTextRow ERROR_TEXTS[] = {
    {721, 1},  {722, 2},  {723, 3},  {724, 4},  {725, 5},  {726, 6},  {727, 7},  {728, 8},
    {729, 9},  {730, 10}, {731, 11}, {732, 12}, {733, 13}, {734, 14}, {735, 15}, {736, 16},
    {737, 17}, {738, 18}, {739, 22}, {740, 23}, {741, 24}, {874, 25}, {875, 26}, {876, 27},
    {742, 28}, {743, 29}, {744, 30}, {745, 31}, {746, 32}, {747, 33}, {748, 34}, {749, 35},
    {750, 36}, {751, 37}, {752, 38}, {753, 39}, {754, 40}, {755, 41}, {756, 42}, {757, 43},
    {758, 44}, {759, 45}, {760, 67}, {761, 68}, {762, 69}, {763, 70}, {764, 71}, {765, 72},
    {766, 73}, {767, 74}, {768, 75}, {769, 76}, {770, 77}, {431, 78}, {771, 85}, {432, 87},
    {TEXT_TABLE_END, 88},
};

}  // namespace

int load_texts() {
  if (g_loaded) return 0;
  for (const TextRow* row = TEXT_TABLE; row->id != TEXT_TABLE_END; ++row)
    g_texts[row->id].reset(dup_string(row->text));
  g_loaded = true;
  return 0;
}

const char* get_text(TextId id) {
  auto it = g_texts.find(id);
  return it == g_texts.end() ? nullptr : it->second.get();
}

void free_texts() { g_texts.clear(); }

const char* get_error_text(ErrorCode code) {
  for (const ErrorTextRow* row = ERROR_TEXTS; row->text != TEXT_TABLE_END; ++row)
    if (row->code == code) return get_text(row->text);
  return get_text(UNKNOWN_ERROR_TEXT);
}

const char* get_attack_type_text(char letter) {
  switch (letter) {
    case 'K': return get_text(571);
    case 'C': return get_text(570);
    case 'D': return get_text(572);
    case 'B': return get_text(573);
    case 'k': return get_text(574);
    case 'l': return get_text(575);
    case 'c': return get_text(576);
    case 'S': return get_text(577);
    case 's': return get_text(578);
    case 'M': return get_text(579);
    case 'm': return get_text(580);
    case 'X': return get_text(581);
    case 'L': return get_text(582);
    case 'Y': return get_text(583);
    case 'Z': return get_text(584);
    default: return get_text(CANT_ATTACK_TEXT);
  }
}

const char* get_category_type_text(int type) {
  switch (type) {
    case 0: return get_text(606);  // water
    case 1: return get_text(607);  // shallow
    case 2: return get_text(608);  // land
    case 3: return get_text(609);  // river
    case 5: return get_text(611);  // edge
    default: return get_text(OTHER_TYPE_TEXT);
  }
}
