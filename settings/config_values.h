// Single typed values of INI files such as game configuration files: booleans as
// "T" and "F", integers in decimal, strings with "NULL" standing for no string.
#pragma once
#include <cstdint>

void write_profile_bool(const char* section, const char* key, const char* ini_file, bool value);
void write_profile_int(const char* section, const char* key, const char* ini_file, int32_t value);
// A null string is written as "NULL".
void write_profile_string(const char* section, const char* key, const char* ini_file, const char* value);

// True exactly when the text begins with an upper-case "T"; false when absent.
void read_profile_bool(const char* section, const char* key, const char* ini_file, bool& result);
// The decimal value of the text; 0 when absent or no number.
void read_profile_int(const char* section, const char* key, const char* ini_file, int32_t& result);
// Frees the string in result (delete[]) and replaces it: null for the text "NULL",
// otherwise a new copy of the text (an absent key or empty value gives "").
void read_profile_string(const char* section, const char* key, const char* ini_file, char*& result);
