// Recon and combat report blocks: each the packed form that made it
// (SightingEvent::pack, CombatEvent::pack); a block's size is its length.
#pragma once
#include <cstdint>
#include <vector>

using ReportBlock = std::vector<uint8_t>;
using ReportBlocks = std::vector<ReportBlock>;
