// Message texts: every text the program shows in its own windows is taken by
// number from one built-in table. The table is copied into a map once at start-up
// on the UI thread and emptied at shut-down; in between any thread may read it.
#pragma once
#include <cstdint>

using TextId = int32_t;   // 1 to 880; 198 and 199 have no text
using ErrorCode = int;    // 0 success, other small numbers name a reason

// The id of the row that closes the built-in table.
constexpr TextId TEXT_TABLE_END = 881;

struct TextRow {
  TextId id;
  const char* text;
};

// The built-in table, in any order, closed by the row with TEXT_TABLE_END.
extern const TextRow TEXT_TABLE[];

// Copies every text of the built-in table into the map, once; a second call does
// nothing. Always 0.
int load_texts();
// The text of an id, or null for an id without text. Never adds an entry.
const char* get_text(TextId id);
// Frees every text and empties the map; the map stays marked as loaded.
void free_texts();

// The text of a result code; "Unknown Error" for a code without its own text.
const char* get_error_text(ErrorCode code);
// The display name of an attack letter; "Can't" for any other byte.
const char* get_attack_type_text(char letter);
// The display name of a terrain category type; "Other Type" for 4 and any value
// not listed.
const char* get_category_type_text(int type);
