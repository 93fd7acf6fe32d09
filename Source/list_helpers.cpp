/*
 * Frees arrays and clears or copies the shared containers; both copy routines return early when
 * source and destination are the same object.
 */
#include "Source/list_helpers.h"

unsigned char* alloc_bytes(int n) { return n > 0 ? new unsigned char[n] : nullptr; }

void free_and_null(unsigned char** p) {
  if (!p) return;
  delete[] *p;
  *p = nullptr;
}

void free_and_null(char** p) {
  if (!p) return;
  delete[] *p;
  *p = nullptr;
}

void clear_team_lists(TeamLists& teams) { teams.clear(); }

void copy_team_lists(TeamLists& dest, const TeamLists& src) {
  // Without this return, a self-copy would empty src before the assign reads it.
  if (&dest == &src) return;
  clear_team_lists(dest);
  dest.assign(src.begin(), src.end());
}

int copy_int_list(std::vector<int32_t>& dest, const std::vector<int32_t>& src) {
  if (&dest == &src) return static_cast<int>(src.size());
  dest.assign(src.begin(), src.end());
  return static_cast<int>(dest.size());
}

void clear_player_tables(PlayerTable& table) { table.clear(); }
