/*
 * Compares notes by text, square and owner; a null text differs from an empty one.
 */
#include "Source/map_note.h"

bool operator==(const MapNote& a, const MapNote& b) {
  return a.m_text == b.m_text && a.m_note_loc == b.m_note_loc && a.m_note_owner == b.m_note_owner;
}
