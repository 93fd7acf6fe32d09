// The bodies of the messages that host and joining player exchange before a
// game: the login, status codes, texts, the host's unit and terrain databases
// record by record, and the image and sound files those databases name. No body
// carries a type code; the transport's packet letter says what it is. The
// database bodies are also the sections in which saved games keep the databases.
//
// Encoders give the body (empty where the record has no form). Decoders take
// exactly one body: one that is too short, has bytes left over, or a count or
// length that does not fit is malformed, and the target is left unchanged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Source/owned_string.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"

enum class LobbyDecode {
  ok,
  malformed,
  bad_name,  // a folder or file name that is not a plain name
};

inline constexpr std::size_t UNIT_DB_HEADER_FIXED_SIZE = 64;
inline constexpr std::size_t ICON_SET_FIXED_SIZE = 16;
inline constexpr std::size_t UNIT_TYPE_FIXED_SIZE = 288;
inline constexpr int UNIT_TYPE_TEXT_COUNT = 19;
inline constexpr std::size_t TERRAIN_DB_HEADER_FIXED_SIZE = 8;
inline constexpr std::size_t TERRAIN_CATEGORY_FIXED_SIZE = 36;
inline constexpr std::size_t LOGIN_FIXED_SIZE = 16;

// The header values and the two names; lock does not travel.
std::vector<uint8_t> encode_unit_db_header(const UnitDB& db);
// Fills the header values and names of db, sets its lock to 0 and the
// process-wide default move costs from it. icon_name names a folder and must
// be a plain name.
LobbyDecode decode_unit_db_header(const uint8_t* data, std::size_t len, UnitDB& db);

std::vector<uint8_t> encode_icon_set(const IconSet& set);
// Every image name must be a plain name.
LobbyDecode decode_icon_set(const uint8_t* data, std::size_t len, std::unique_ptr<IconSet>& out);

// The fixed part of 288 bytes, then the 19 texts (the lists as their one-line
// texts; an empty list or a null string has no text).
std::vector<uint8_t> encode_unit_type(const UnitType& type);
// The same body appended to out behind its u32 length, the texts written in
// place; false (out unchanged) when it has no form.
bool append_unit_type(const UnitType& type, std::vector<uint8_t>& out);
// A new type with the defaults for every text that is absent. The three sound
// names must be plain names.
LobbyDecode decode_unit_type(const uint8_t* data, std::size_t len, std::unique_ptr<UnitType>& out);

// The two names only; lock does not travel.
std::vector<uint8_t> encode_terrain_db_header(const TerrDB& db);
// Fills the names of db and sets its lock to 0; icon_name must be a plain name.
LobbyDecode decode_terrain_db_header(const uint8_t* data, std::size_t len, TerrDB& db);

std::vector<uint8_t> encode_terrain_category(const TerrainCategory& category);
// image_file must be a plain name.
LobbyDecode decode_terrain_category(const uint8_t* data, std::size_t len, std::unique_ptr<TerrainCategory>& out);

struct LoginRequest {
  int32_t m_network_version = 0;
  OwnedString m_seat_name;
  std::vector<uint8_t> m_scrambled_password;  // keyed by the seat name; empty: none
  OwnedString m_game_password;

  bool operator==(const LoginRequest&) const = default;
};

std::vector<uint8_t> encode_login_packet(const LoginRequest& login);
bool decode_login_packet(const uint8_t* data, std::size_t len, LoginRequest& login);

// Status code: exactly four bytes.
std::vector<uint8_t> encode_u32_packet(int32_t value);
bool decode_u32_packet(const uint8_t* data, std::size_t len, int32_t& value);

// Chat and window texts: u32 length, the bytes with the NUL (length 0: none).
std::vector<uint8_t> encode_string_packet(const char* text);
bool decode_string_packet(const uint8_t* data, std::size_t len, OwnedString& text);
inline std::vector<uint8_t> encode_text_packet(const char* text) { return encode_string_packet(text); }
inline bool decode_text_packet(const uint8_t* data, std::size_t len, OwnedString& text) {
  return decode_string_packet(data, len, text);
}

// A plain name of an existing kind of file: not null or empty, not "." and
// without "\", "/", ":", ".." or control characters.
bool is_transfer_file_name(const char* name);

// u32 length, then the name with its NUL. Empty for a name that is not a
// transfer file name.
std::vector<uint8_t> encode_file_request(const char* name);
// On bad_name, `name` still receives the name as read, so the host can answer
// that nothing of that name is served.
LobbyDecode decode_file_request(const uint8_t* data, std::size_t len, OwnedString& name);

// The files this side asked for and has not received yet, by the folder the
// answer is to be stored in. A file transfer is taken only as such an answer.
class PendingFileRequests {
 public:
  void expect(const std::string& folder, const std::string& name) { m_pending.emplace(folder, name); }
  // True, and the request is answered, when it was pending.
  bool take(const std::string& folder, const std::string& name) { return m_pending.erase({folder, name}) > 0; }
  bool empty() const { return m_pending.empty(); }
  void clear() { m_pending.clear(); }

 private:
  std::set<std::pair<std::string, std::string>> m_pending;
};

// u32 name length, u32 byte count, the name, the file's bytes read from
// "folder\name". A file that cannot be read (or a name that is not a transfer
// file name) travels with a byte count of 0.
std::vector<uint8_t> encode_file_transfer(const char* folder, const char* name);

// The answer for a file that is not served: the name as asked and no bytes.
// Reads nothing from the disk, whatever the name.
std::vector<uint8_t> encode_missing_file(const char* name);

enum class FileTransferResult {
  stored,         // written into the folder
  missing,        // the sender had no such file (count 0); nothing written
  malformed,
  bad_name,       // not a plain name; nothing written
  not_requested,  // no request of ours is waiting for it; nothing written
  not_created,    // the file could not be written
};
// Writes the file into the folder, replacing an existing one, when it answers
// a pending request (which it then takes).
FileTransferResult decode_file_transfer(const char* folder, const uint8_t* data, std::size_t len,
                                        PendingFileRequests& pending);

// Copies the bytes of text with its NUL to cursor without advancing it;
// strlen + 1, or 0 for null.
int pack_string(uint8_t* cursor, const char* text);
// Size of "folder\name"; 0 when it cannot be opened or the name is not a
// transfer file name.
std::size_t folder_file_size(const char* folder, const char* name);
// Reads "folder\name" whole into dest; its size, 0 as above.
std::size_t read_folder_file(std::vector<uint8_t>& dest, const char* folder, const char* name);
// Creates or replaces "folder\name"; false when it cannot be written or the
// name is not a transfer file name.
bool write_folder_file(const char* folder, const char* name, std::size_t count, const uint8_t* bytes);
