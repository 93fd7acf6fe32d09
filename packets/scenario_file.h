// Scenario files (.qsn): a map with players. A header lists the sides (one per
// player position, with colours and excluded unit types), the treaties in force
// at the start and a description; the map body follows without a separator,
// its unit section holding every unit of every side.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "Source/owned_string.h"
#include "Source/player_entry.h"
#include "Source/treaty.h"
#include "packets/map_file.h"
#include "settings/basic_id.h"

struct ScenarioSide {
  SeatColor primary;
  SeatColor secondary;
  std::vector<BasicId> excluded_types;
  int32_t first_value = 0;   // the side's buy points (the map editor sets them)
  int32_t second_value = 0;  // the side's starting cities

  bool operator==(const ScenarioSide&) const = default;
};

using ScenarioSides = std::vector<std::unique_ptr<ScenarioSide>>;

bool write_scenario_header(std::FILE* stream, const ScenarioSides& sides, const OwnedString& description,
                           const std::vector<TreatyRecord>& treaties);
// Appends each side and treaty as it is read; false at the first field that is
// not whole or a count beyond what the file holds. What was read stays.
bool read_scenario_header(std::FILE* stream, ScenarioSides& sides, OwnedString& description,
                          std::vector<TreatyRecord>& treaties);

// 0 on success, 1 when "folder\name" cannot be created or either part not written.
int save_scenario_file(const char* folder, const char* name, const TerrDB& terr_db, const MapBody& body,
                       const ScenarioSides& sides, const OwnedString& description,
                       const std::vector<TreatyRecord>& treaties);

struct ScenarioSummary {
  ScenarioSides sides;
  OwnedString description;
  MapSummary map;  // up to the king-of-the-hill count; the capital count stays 0
  std::vector<TreatyRecord> treaties;
};

bool read_scenario_summary(ScenarioSummary& summary, std::FILE* stream);
// 0 on success, 1 when the file cannot be opened or the summary not read.
int read_scenario_summary_file(ScenarioSummary& summary, const char* path);
int read_scenario_summary_at(ScenarioSummary& summary, const char* folder, const char* name);
