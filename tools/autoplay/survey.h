// --survey: what a first game offers each side. As play begins it prints each
// seat's home land mass (the land around its first city: squares and cities on
// it); during play the first turn in which one seat saw a unit of another or
// fought it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class GE;
class EventQueue;

struct HomeLand {
  int32_t seat = 0;
  int32_t squares = 0;  // 0: the seat has no city
  int32_t cities = 0;   // every city on that land, whoever owns it
  int32_t own_cities = 0;
};

// Land squares joined by any of the eight neighbours, with the map's wraps; a
// city on water is land of its own, as the world builder counts it.
std::vector<HomeLand> survey_home_lands(const GE& engine);

// The first contact between two seats in this batch: a sighting of another
// seat's unit or a battle between two seats. Empty when there is none.
std::string first_contact_in(const EventQueue& batch, const GE& engine);
