// A player's text on a map square.
#pragma once
#include <cstdint>

#include "Source/map_loc.h"
#include "Source/owned_string.h"

// Copies duplicate the text, as OwnedString owns its bytes; the virtual destructor lets a derived
// note be deleted through a MapNote pointer.
class MapNote {
 public:
  MapNote(int32_t owner, MapLoc loc, const char* text)
      : m_text(text), m_note_loc(loc), m_note_owner(owner) {}
  MapNote(const MapNote&) = default;
  MapNote& operator=(const MapNote&) = default;
  virtual ~MapNote() = default;

  OwnedString m_text;
  MapLoc m_note_loc;
  int32_t m_note_owner;
};

bool operator==(const MapNote& a, const MapNote& b);
