// INI profile functions with the original platform's behaviour: section and key
// names match case-insensitively, blanks around keys and values are trimmed, one
// pair of surrounding quotes is removed from a value, an absent key returns the
// default while an empty value returns "", writing creates the file and the
// section, writing a null value deletes the key, order is kept, lines end CR LF.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace plat {

// The value of key in section, or def (less its trailing blanks; "" for null) when
// the file, section or key is absent or the key's line has no "=". Lines starting
// with ";" are comments.
// The result is cut to max_chars characters when max_chars >= 0 (the callers'
// buffer sizes less the terminator).
std::string get_profile_string(const char* section, const char* key, const char* def,
                               const std::string& file, int max_chars = -1);

// The value as a number: leading blanks, an optional sign and the decimal digits
// that follow; def when the key is absent or its value empty; 0 when the text is
// no number.
int get_profile_int(const char* section, const char* key, int def, const std::string& file);

// Writes key = value into section; a null value deletes the key, a null key deletes
// the whole section. Creates the file and the section as needed. A value that
// reading would change (blanks at its ends, or one pair of surrounding quotes) is
// stored inside double quotes, so that it reads back as written. False on a write
// error, and, with the file left as it was, when the section, key or value holds
// a line break (it would end the line and add lines of its own).
bool write_profile_string(const char* section, const char* key, const char* value,
                          const std::string& file);

// Section names in file order; key names of one section in file order.
std::vector<std::string> get_profile_sections(const std::string& file);
std::vector<std::string> get_profile_keys(const char* section, const std::string& file);

// While an instance lives, the profile readers of the creating thread read `file`
// from one parsed copy, made at the first read, instead of reading and parsing the
// file at every call; results are those of reading the file each time. A write
// through write_profile_string to the same file makes the next read parse it again.
// A scope opened inside another one serves its own file until it ends.
class ProfileReadScope {
 public:
  explicit ProfileReadScope(const std::string& file);
  ~ProfileReadScope();
  ProfileReadScope(const ProfileReadScope&) = delete;
  ProfileReadScope& operator=(const ProfileReadScope&) = delete;

 private:
  struct Cache;
  Cache* m_cache;
  Cache* m_outer;
};

// While an instance lives, write_profile_string calls of the creating thread
// for `file` change one copy in memory, and the file is rewritten once, by
// commit() or when the scope ends: saving many keys costs one rewrite and one
// sync, not one per key. Reads of the file in the scope see the pending writes.
// Writes of other threads or processes between the first write and the commit
// are lost, so a scope is for a file one thread saves whole.
class ProfileWriteScope {
 public:
  explicit ProfileWriteScope(const std::string& file);
  ~ProfileWriteScope();  // commits what commit() has not
  ProfileWriteScope(const ProfileWriteScope&) = delete;
  ProfileWriteScope& operator=(const ProfileWriteScope&) = delete;
  // Writes the file if anything changed since the last commit; false on a
  // write error, with the file left as it was.
  bool commit();

 private:
  struct Pending;
  Pending* m_pending;
  Pending* m_outer;
};

}  // namespace plat
