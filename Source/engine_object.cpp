/*
 * Numbers engine objects: a counter at 5 moves to 10 for a given id 9, stays for 3.
 */
#include "Source/engine_object.h"

uint32_t next_object_id = 0;

void set_next_object_id(uint32_t value) { next_object_id = value; }

EngineObject::EngineObject(int32_t kind) : m_object_id(next_object_id++), m_object_kind(kind) {}

EngineObject::EngineObject(int32_t kind, uint32_t id) : m_object_id(id), m_object_kind(kind) {
  if (next_object_id <= id) next_object_id = id + 1;
}
