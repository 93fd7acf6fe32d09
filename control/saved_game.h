// The saved-game file (.qsg): the databases, the game set-up, the whole engine
// state, the game record and each AI seat's own data as one big-endian stream,
// compressed with zlib. The writer and the reader go through the same sections
// in the same order; the reader trusts nothing of what it reads (saved games
// travel by mail).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class AIRegistry;
class GameController;
struct GameConfig;
class RRGE;

// load_game's answers besides 0.
constexpr int32_t SAVED_GAME_UNREADABLE = 20;     // no such file, or it does not begin as a zlib stream
constexpr int32_t SAVED_GAME_WRONG_VERSION = 21;  // another format version
constexpr int32_t SAVED_GAME_MALFORMED = 78;      // damaged or cut short: a section that does not read back
constexpr int32_t SAVED_GAME_SEAT_REFUSED = 89;   // the e-mail player to move did not identify himself

// What the user is told of a load_game answer other than 0: the saved-game
// codes above have texts of their own, every other code its error text.
const char* load_game_error_text(int32_t code);

// The largest stream a saved game may inflate to.
constexpr std::size_t SAVED_GAME_MAX_STREAM = std::size_t{256} << 20;

// zlib deflate of one open file into another, 16 KiB at a time: 0, a zlib
// initialisation error as it came, or -1 on a read or write error.
int deflate_file(std::FILE* source, std::FILE* target, int level);
// deflate_file with the default level; true on success.
bool compress_file(std::FILE* source, std::FILE* target);
// The whole stream of a zlib file: 0, SAVED_GAME_UNREADABLE for a file that
// does not begin with a zlib header, SAVED_GAME_MALFORMED for one that does but
// whose data is broken, does not end, goes over the cap or is followed by more
// bytes.
int32_t inflate_file(std::FILE* source, std::vector<uint8_t>& out, std::size_t cap = SAVED_GAME_MAX_STREAM);

// The uncompressed stream of the controller's running game: false when there is
// no game or a section could not be made.
bool encode_saved_game_stream(GameController& controller, std::vector<uint8_t>& out);

// What the stream gives back: the configuration is filled in place (it must be
// fresh), the engine is made on it, and each seat's AI data is kept for its
// player object. 0 or one of the codes above.
struct DecodedSavedGame {
  std::unique_ptr<RRGE> engine;
  std::vector<std::vector<uint8_t>> ai_data;  // by seat index; empty: none
  // Where the set-up section lies in the stream.
  std::size_t config_offset = 0;
  std::size_t config_size = 0;
};
// Seats' AI plug-ins are found by name in registry.
int32_t decode_saved_game_stream(const uint8_t* data, std::size_t len, const AIRegistry& registry, GameConfig& config,
                                 DecodedSavedGame& out);
// Hands a game decoded on `read` over to target: target is filled as the decode
// filled `read` (the set-up section read again from data with registry, the
// databases copied from `read`) and the engine is pointed at it, so that `read`
// may go. False when the engine was not made on `read` or, never for a stream
// that decoded with the same registry, when the set-up does not read back.
bool adopt_saved_game_config(const uint8_t* data, const AIRegistry& registry, const GameConfig& read,
                             DecodedSavedGame& decoded, GameConfig& target);
