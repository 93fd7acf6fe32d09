// The base of the engine's unit and sighting objects, numbered from one running
// counter so that ids stay unique within a game.
#pragma once
#include <cstdint>

inline constexpr int32_t OBJECT_UNIT = 0;
inline constexpr int32_t OBJECT_SIGHTING = 1;

// The id the next new object receives; process-wide, used under the game mutex.
extern uint32_t next_object_id;
void set_next_object_id(uint32_t value);

class EngineObject {
 public:
  explicit EngineObject(int32_t kind);
  // For objects read from a file: keeps the id and moves the counter past it.
  EngineObject(int32_t kind, uint32_t id);
  virtual ~EngineObject() = default;

  uint32_t m_object_id;
  int32_t m_object_kind;
};
