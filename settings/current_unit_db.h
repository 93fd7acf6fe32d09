// The unit database that the unit records of this process resolve their types
// in. The database it points at owns the pointer: a database that goes clears
// it, so it never outlives what it names.
#pragma once

class UnitDB;

// Null until a game, a client or a reader puts its database in.
extern const UnitDB* current_unit_db;
void set_current_unit_db(const UnitDB* db);
// Clears the pointer when it names `db`.
void release_current_unit_db(const UnitDB* db);

// Puts a database in for the span of a read and puts the previous one back.
class CurrentUnitDbScope {
 public:
  explicit CurrentUnitDbScope(const UnitDB* db) : m_previous(current_unit_db) { set_current_unit_db(db); }
  CurrentUnitDbScope(const CurrentUnitDbScope&) = delete;
  CurrentUnitDbScope& operator=(const CurrentUnitDbScope&) = delete;
  ~CurrentUnitDbScope() { set_current_unit_db(m_previous); }

 private:
  const UnitDB* m_previous;
};
