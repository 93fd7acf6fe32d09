// Names for new units: an ordinal name ("3rd Infantry") and, where the unit
// database's folder holds a name list for a type (_IN_.nam for type IN), names
// drawn from it at random, each once per cycle through the list.
#pragma once
#include <cstddef>
#include <memory>

class UnitDB;
class UnitType;

// The ordinal suffix of n: "st", "nd", "rd" or "th".
const char* ordinal_suffix(int n);

// "%d%s %s" from n, its suffix and the type's short name, as a new heap string
// (delete[]). The text is also left in buffer when buffer is not null, cut to
// fit buffer_size bytes.
char* make_unit_ordinal_name(int n, const UnitType* type, char* buffer, size_t buffer_size);

// A new heap string with the next name from the type's list (the list is read on
// first use), or null when the type has no usable list.
char* next_unit_name(const UnitType* type, const UnitDB& db);
bool has_unit_names(const UnitType* type);
// Forgets every list, so that the next next_unit_name reads the files again.
void free_unit_names();

struct UnitNameLists;

// A copy of every list as it stands: the names left in each cycle and the order
// in which the others were drawn. restore() puts it back, so that a step which
// frees the lists and then fails leaves the cycles where they were.
class UnitNamesState {
 public:
  UnitNamesState();
  ~UnitNamesState();
  UnitNamesState(const UnitNamesState&) = delete;
  UnitNamesState& operator=(const UnitNamesState&) = delete;
  void restore() const;

 private:
  std::unique_ptr<UnitNameLists> m_lists;
};
