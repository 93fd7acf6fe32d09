// Small list and memory helpers shared by the events, the model and the statistics.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

// One team is a list of player numbers; teams are held in order.
using TeamList = std::vector<int32_t>;
using TeamLists = std::vector<TeamList>;

// A type table: unit type value -> count. A player table: player -> type table.
using TypeTable = std::map<int32_t, int32_t>;
using PlayerTable = std::map<int32_t, TypeTable>;

// A new byte array (new[]) of n bytes, null for 0.
unsigned char* alloc_bytes(int n);
// delete[]s the array when not null, then nulls the pointer.
void free_and_null(unsigned char** p);
void free_and_null(char** p);

void clear_team_lists(TeamLists& teams);
void copy_team_lists(TeamLists& dest, const TeamLists& src);
// Replaces dest by src's elements; returns how many were copied.
int copy_int_list(std::vector<int32_t>& dest, const std::vector<int32_t>& src);
void clear_player_tables(PlayerTable& table);
