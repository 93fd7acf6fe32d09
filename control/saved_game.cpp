// Writing and reading saved-game files, and auto-save.
#include "control/saved_game.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "Source/engine_object.h"
#include "Source/game_unit.h"
#include "control/ai_host.h"
#include "control/config_file.h"
#include "control/game_controller.h"
#include "engine/ge.h"
#include "engine/weather_tables.h"
#include "platform/core/files.h"
#include "platform/core/user_files.h"
#include "platform/core/whole_file.h"
#include "settings/ai_registry.h"
#include "settings/mt_random.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/texts.h"
#include "settings/unit_names.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

constexpr std::size_t kChunk = 16384;

void log_save(const char* what, const std::string& path, int error) {
  std::fprintf(stderr, "saved game: %s %s: %s\n", what, plat::shown_path(path).c_str(), std::strerror(error));
}

// The game mutex for the span of a save or load, when a game runs; it is
// recursive, so the auto-save that already holds it takes it again.
class GameMutexHold {
 public:
  explicit GameMutexHold(RRobinPlayerManager* manager)
      : m_mutex(manager ? &manager->game_mutex() : nullptr),
        m_held(m_mutex && m_mutex->wait(INFINITE) == WAIT_OBJECT_0) {}
  GameMutexHold(const GameMutexHold&) = delete;
  GameMutexHold& operator=(const GameMutexHold&) = delete;
  ~GameMutexHold() {
    if (m_held) m_mutex->release();
  }

 private:
  NamedMutex* m_mutex;
  bool m_held;
};

// The process-wide values a read sets: the running game's are put back after
// the read, and those the read left are put in once the loaded game takes over.
class GlobalsKeeper {
 public:
  GlobalsKeeper()
      : m_next_id(next_object_id), m_db(current_unit_db), m_intensity(weather_intensity()), m_drain(drain_switch),
        m_move_costs{default_air_move_cost(), default_orbital_move_cost(), default_ground_move_cost()} {
    int size = 0;
    unsigned char* state = mt_export_state(size);
    if (state && size > 0) m_random.assign(state, state + size);
    delete[] state;
  }
  GlobalsKeeper(const GlobalsKeeper&) = delete;
  GlobalsKeeper& operator=(const GlobalsKeeper&) = delete;
  void restore() const {
    set_next_object_id(m_next_id);
    set_current_unit_db(m_db);
    set_weather_intensity(m_intensity);
    drain_switch = m_drain;
    set_default_move_costs(m_move_costs[0], m_move_costs[1], m_move_costs[2]);  // a database copy sets them
    if (!m_random.empty()) mt_import_state(m_random.data(), static_cast<int>(m_random.size()));
    m_names.restore();  // an engine's start frees them
  }

 private:
  uint32_t m_next_id;
  const UnitDB* m_db;
  int32_t m_intensity;
  uint8_t m_drain;
  int32_t m_move_costs[3];
  std::vector<uint8_t> m_random;
  UnitNamesState m_names;
};

// The compressed stream written whole, owner-only: the file holds seat passwords.
int32_t write_file_atomically(const std::string& target, const std::vector<uint8_t>& stream) {
  plat::clear_file_failure();
  plat::WholeFileOptions options;
  options.owner_only = true;
  const bool ok = plat::write_file_whole(
      target,
      [&](std::FILE* out) {
        std::FILE* source = ::fmemopen(const_cast<uint8_t*>(stream.data()), stream.size(), "rb");
        if (!source) return false;
        const bool done = compress_file(source, out);
        std::fclose(source);
        return done;
      },
      options);
  if (ok) return 0;
  log_save("cannot write", target, errno);
  return 20;
}

}  // namespace

int deflate_file(std::FILE* source, std::FILE* target, int level) {
  z_stream strm{};
  int ret = deflateInit2(&strm, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
  if (ret != Z_OK) return ret;
  std::vector<unsigned char> in(kChunk), out(kChunk);
  int flush = Z_NO_FLUSH;
  do {
    strm.avail_in = static_cast<uInt>(std::fread(in.data(), 1, kChunk, source));
    if (std::ferror(source)) {
      deflateEnd(&strm);
      return -1;
    }
    flush = std::feof(source) ? Z_FINISH : Z_NO_FLUSH;
    strm.next_in = in.data();
    do {
      strm.avail_out = kChunk;
      strm.next_out = out.data();
      deflate(&strm, flush);
      const std::size_t have = kChunk - strm.avail_out;
      if (std::fwrite(out.data(), 1, have, target) != have || std::ferror(target)) {
        deflateEnd(&strm);
        return -1;
      }
    } while (strm.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&strm);
  return 0;
}

bool compress_file(std::FILE* source, std::FILE* target) { return deflate_file(source, target, -1) == 0; }

int32_t inflate_file(std::FILE* source, std::vector<uint8_t>& result, std::size_t cap) {
  z_stream strm{};
  if (inflateInit(&strm) != Z_OK) return SAVED_GAME_UNREADABLE;
  std::vector<unsigned char> in(kChunk), out(kChunk);
  std::vector<uint8_t> bytes;
  int ret = Z_OK;
  // A file that begins as a zlib stream is a saved game; whatever fails after
  // its header means the file was damaged or cut short.
  bool begun = false;
  const auto broken = [&] {
    inflateEnd(&strm);
    return begun ? SAVED_GAME_MALFORMED : SAVED_GAME_UNREADABLE;
  };
  while (ret != Z_STREAM_END) {
    strm.avail_in = static_cast<uInt>(std::fread(in.data(), 1, kChunk, source));
    if (std::ferror(source) || strm.avail_in == 0) break;
    if (!begun) {
      const unsigned header = strm.avail_in >= 2 ? in[0] << 8 | in[1] : 0;
      begun = (in[0] & 0x0F) == Z_DEFLATED && header % 31 == 0 && header != 0;
    }
    strm.next_in = in.data();
    do {
      strm.avail_out = kChunk;
      strm.next_out = out.data();
      ret = inflate(&strm, Z_NO_FLUSH);
      if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR) return broken();
      const std::size_t have = kChunk - strm.avail_out;
      if (bytes.size() + have > cap) return broken();
      bytes.insert(bytes.end(), out.data(), out.data() + have);
    } while (strm.avail_out == 0 && ret != Z_STREAM_END);
  }
  // Anything after the stream's end is not ours to ignore.
  const bool trailing = ret == Z_STREAM_END && (strm.avail_in != 0 || std::fgetc(source) != EOF);
  if (ret != Z_STREAM_END) return broken();
  inflateEnd(&strm);
  if (trailing) return SAVED_GAME_MALFORMED;
  result = std::move(bytes);
  return 0;
}

const char* load_game_error_text(int32_t code) {
  switch (code) {
    case SAVED_GAME_UNREADABLE: return "The saved game could not be read: the file is missing or is not a saved game.";
    case SAVED_GAME_WRONG_VERSION: return "The saved game was written by another version of the game.";
    case SAVED_GAME_MALFORMED: return "The saved game is damaged or incomplete and cannot be loaded.";
    case SAVED_GAME_SEAT_REFUSED:
      return "The saved game was not loaded: the e-mail player to move did not give a name and password.";
    default: return get_error_text(code);
  }
}

// ---- the controller's side

int32_t GameController::save_game(const char* folder, const char* name) {
  if (!m_engine || !folder || !name) return 20;
  // An engine that threw part way through a command holds no game worth keeping.
  if (engine_failed()) {
    std::fprintf(stderr, "saved game: %s\\%s not written, the engine failed in this game\n", folder, name);
    return 20;
  }
  std::vector<uint8_t> stream;
  {
    GameMutexHold hold(m_player_manager.get());
    if (!encode_saved_game_stream(*this, stream)) return 20;
  }
  return write_file_atomically(std::string(folder) + "\\" + name, stream);
}

int32_t GameController::load_game(const char* path) {
  if (!path) return SAVED_GAME_UNREADABLE;
  // A program started afresh has read no computer players yet: the file's
  // seats name theirs by library, found in the installation's registry.
  if (m_config.m_ai_registry.entries.empty()) {
    const char* folder = get_string_property(PROP_AI_DATABASE_FILE_PATH);
    const std::string registry = plat::resolve_path(folder ? folder : "") + "/AI.ini";
    read_ai_registry(registry.c_str(), m_config.m_ai_registry);
  }
  std::vector<uint8_t> stream;
  {
    std::FILE* file = plat::open_file(path, "rb");
    if (!file) return SAVED_GAME_UNREADABLE;
    const int32_t inflated = inflate_file(file, stream);
    std::fclose(file);
    if (inflated != 0) return inflated;
  }

  // One read into objects of its own: the running game stays untouched unless
  // the whole file reads back, and then they take its place.
  GlobalsKeeper running;
  auto read_config = std::make_unique<GameConfig>();
  DecodedSavedGame loaded;
  const int32_t result =
      decode_saved_game_stream(stream.data(), stream.size(), m_config.m_ai_registry, *read_config, loaded);
  if (result != 0) {
    loaded.engine.reset();
    running.restore();
    return result;
  }
  const GlobalsKeeper decoded;  // as the read left them for the loaded game
  running.restore();

  shut_down_game(true);  // it clears the per-game values as well
  if (!adopt_saved_game_config(stream.data(), m_config.m_ai_registry, *read_config, loaded, m_config))
    return SAVED_GAME_MALFORMED;  // the set-up read back already: not reached
  read_config.reset();
  decoded.restore();
  set_installed_database_folders(m_config);
  m_engine = std::move(loaded.engine);
  replace_string(m_engine->m_unit_db.directory, m_config.m_unit_db.directory);
  replace_string(m_engine->m_terr_db.directory, m_config.m_terr_db.directory);
  m_engine->m_abdicate_hook = [](int32_t player) {
    if (GameController* controller = game_controller()) controller->add_successor(player);
  };
  m_engine->m_turn_hook = &GameController::auto_save_hook;
  m_engine->m_summary_hook = &game_summary_hook;

  set_ai_databases(&m_config.m_unit_db, &m_config.m_terr_db);
  // The player the game was handed to is the one who opens it.
  if (const int32_t seats = build_seats(m_engine->m_cur_player); seats != 0) {
    // A refused e-mail seat is the user's answer, not a broken file: it gets a
    // code of its own, apart from SAVED_GAME_UNREADABLE.
    if (seats == GC_START_REFUSED) return fail_start(SAVED_GAME_SEAT_REFUSED, false);
    return fail_start(seats, true);
  }
  if (const int32_t made = make_map_once_registered(); made != 0) return fail_start(made, true);
  for (std::size_t seat = 0; seat < m_players.size() && seat < loaded.ai_data.size(); ++seat) {
    const auto& data = loaded.ai_data[seat];
    if (m_players[seat] && !data.empty()) m_players[seat]->load_saved_data(data.data(), static_cast<int>(data.size()));
  }
  start_player_manager();
  // A hosted network game takes its players back as dropped players re-join,
  // by the names and passwords of their saved seats.
  if (const int32_t listening = await_returning_players(); listening != 0) return fail_start(listening, true);
  return 0;
}

void GameController::auto_save_hook() {
  if (GameController* controller = game_controller()) controller->auto_save();
}

void GameController::auto_save() {
  const bool by_turn = get_bool_property(PROP_ASAVE_BY_TURN);
  const bool by_number = get_bool_property(PROP_ASAVE_BY_NUMBER);
  if ((!by_turn && !by_number) || !m_engine) return;
  if (engine_failed()) {
    std::fprintf(stderr, "saved game: no auto-save of turn %d, the engine failed in this game\n", m_engine->m_turn);
    return;
  }

  // This runs under the game mutex, which the controller lock ranks before, so
  // it never waits for that lock: the switches take a lock of their own that
  // ranks after the game mutex, and saves from the windows take the game mutex.
  NamedMutexLock switches(m_auto_save_lock);
  char name[64];
  const char* sub = nullptr;
  if (get_bool_property(PROP_ASAVE_BY_TURN)) {
    std::snprintf(name, sizeof name, "asave__turn_%d.qsg", m_engine->m_turn);
    sub = "AutoSaveByTurn";
  } else {
    int32_t n = get_int_property(PROP_CUR_ASAVE_NUMBER) + 1;
    if (n > get_int_property(PROP_MAX_ASAVE_NUMBER)) n = 0;
    set_int_property(PROP_CUR_ASAVE_NUMBER, n);
    save_int_property(PROP_CUR_ASAVE_NUMBER);
    std::snprintf(name, sizeof name, "asave_%d.qsg", n);
    sub = "AutoSaveNormal";
  }
  const char* base = get_string_property(PROP_QSG_FILE_PATH);
  const std::string folder = std::string(base ? base : "") + "\\" + sub;
  // A fresh installation has no auto-save folders yet.
  plat::make_directories(plat::resolve_path(folder));
  if (save_game(folder.c_str(), name) != 0)
    std::fprintf(stderr, "saved game: the auto-save of turn %d was not written to %s\\%s\n", m_engine->m_turn,
                 folder.c_str(), name);
}

namespace {

// Flips one auto-save switch; turning it on turns the other off. The auto-save
// lock keeps an auto-save from reading the switches half flipped.
void flip_auto_save(RRobinPlayerManager* manager, NamedMutex& switches, PropertyId own, PropertyId other) {
  NamedMutex* lock = manager ? &manager->controller_lock() : nullptr;
  const bool held = lock && lock->wait(INFINITE) == WAIT_OBJECT_0;
  {
    NamedMutexLock flipping(switches);
    const bool on = !get_bool_property(own);
    set_bool_property(own, on);
    save_bool_property(own);
    if (on) {
      set_bool_property(other, false);
      save_bool_property(other);
    }
  }
  if (held) lock->release();
}

}  // namespace

void GameController::toggle_auto_save() {
  flip_auto_save(m_player_manager.get(), m_auto_save_lock, PROP_ASAVE_BY_NUMBER, PROP_ASAVE_BY_TURN);
}

void GameController::toggle_auto_save_by_turn() {
  flip_auto_save(m_player_manager.get(), m_auto_save_lock, PROP_ASAVE_BY_TURN, PROP_ASAVE_BY_NUMBER);
}
