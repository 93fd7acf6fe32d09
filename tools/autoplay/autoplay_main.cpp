// quorvale_autoplay: runs a configured game with no window, for tests and soak
// runs. Computer seats play through their plug-ins, closed seats pass, and a seat
// given as "pass" ends each of its turns at once. With --host, network seats wait
// for remote players to log in over TCP. It prints one line per seat when each
// turn begins and a result line at the end.
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Source/game_event.h"
#include "Source/player_events.h"
#include "control/ai_host.h"
#include "control/config_file.h"
#include "control/game_controller.h"
#include "engine/ge.h"
#include "platform/core/files.h"
#include "platform/core/library.h"
#include "settings/ai_registry.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/texts.h"
#include "settings/unit_type.h"
#include "tools/autoplay/invariants.h"
#include "tools/autoplay/passing_player.h"
#include "tools/autoplay/survey.h"

namespace {

constexpr const char* kUsage =
    "usage: quorvale_autoplay <config.qcf> [--turns N] [--seed N] [--seat I=closed|pass|ai]... [--save FILE]\n"
    "                         [--check] [--watch-seconds N] [--watch-batches N] [--turn-cpu] [--survey]\n"
    "                         [--host [--port N] [--login I=NAME[:PASSWORD]]...]\n"
    "\n"
    "Runs the configured game without windows until it ends or N turns (default 100)\n"
    "have begun. Computer seats play through their plug-ins; a seat given as closed\n"
    "sits out, one given as pass ends each of its turns at once, one given as ai is\n"
    "played by the configuration's first computer player's plug-in. Seats for humans\n"
    "at this machine or by e-mail must be replaced with --seat; so must seats over\n"
    "the network unless --host is given. --host hosts the game: every network seat\n"
    "waits for its player, who logs in on the TCP port of the configuration (or of\n"
    "--port N) with the name and password that --login I=NAME[:PASSWORD] gives seat I\n"
    "(configurations keep no names for network seats), and plays it remotely; a player\n"
    "whose connection is lost may log in again. While a network seat waits for its\n"
    "player the game does not count as stalled.\n"
    "--seed N makes the run repeat exactly (it sets QUORVALE_SEED). --save FILE\n"
    "writes the game as a saved game at the end. --check verifies the engine's invariants\n"
    "(every unit on the map, owners in range, cargo consistent) as each turn begins and\n"
    "at the end, and fails the run when one turn takes longer than --watch-seconds\n"
    "(default 60) or passes more than --watch-batches command event batches (default\n"
    "100000). --survey tells what the game offers the sides (below). The\n"
    "installation folder is found as the game finds it\n"
    "(QUORVALE_INSTALL_DIR overrides it).\n"
    "\n"
    "Output, on standard output:\n"
    "  turn T seat S: units U cities C playing|out    one line per seat as turn T begins\n"
    "  turn T seat S: turn calls cpu ms M             with --turn-cpu, after those lines:\n"
    "                                                 the CPU time that seat S's turn calls\n"
    "                                                 spent in their threads before turn T\n"
    "  survey seat S: home squares Q cities C own O   with --survey, once as play begins: the\n"
    "                                                 land mass of seat S's first city, its\n"
    "                                                 squares, its cities and seat S's own there\n"
    "  survey contact: turn T: WHAT                   with --survey, the first time one seat saw\n"
    "                                                 or fought a unit of another\n"
    "  result: turns T, phase P, winner W             once, at the end\n"
    "T is the last turn that began (at most N), P the engine phase at the end (80: game\n"
    "over), W the seats that won, separated by commas, or none when the turn limit\n"
    "ended the game. Seats are numbered from 0. Exit code 0 when the game ran, 1 when\n"
    "it could not be started or stalled, 2 for wrong arguments.\n";

// A computer call or a human seat could keep the game waiting for ever.
constexpr auto kStallLimit = std::chrono::seconds(120);

// CLOSED and AI are applied by rewriting the seat's PlayerConfig before the game starts. PASS
// leaves the configuration as it is and takes effect through the seat factory in main, which hands
// out a PassingPlayer for the seat.
enum class SeatOverride { CLOSED, PASS, AI };

// Filled by parse_arguments and only read after that. The event observer in main holds a reference
// to it, so it has to outlive the controller.
struct Options {
  std::string config;
  int32_t turns = 100;
  // Keyed by seat number, so a second --seat for the same seat replaces the first, and main goes
  // through the overrides in ascending order.
  std::map<int32_t, SeatOverride> seats;
  std::string save;  // the saved game to write at the end; empty: none
  // --check: invariants after every turn and a per-turn watchdog.
  bool check = false;
  bool turn_cpu = false;  // --turn-cpu: the computer seats' turn-call CPU time at each turn
  bool survey = false;    // --survey: home land masses and the first contact
  int32_t watch_seconds = 60;
  int64_t watch_batches = 100000;
  // --host: network seats wait for their remote players on the port (-1: the configuration's).
  bool host = false;
  // --port accepts only 1 to 65535, so a negative value can also stand for "not given"; the tests
  // on the sign rely on that.
  int32_t port = -1;
  std::map<int32_t, std::pair<std::string, std::string>> logins;  // seat -> name, password
};

// Returns the exit code for wrong arguments, so a caller can report and return in one statement.
// With a null value the colon is left out as well; with "abc" the line ends in ": abc".
int usage_error(const char* what, const char* value) {
  std::fprintf(stderr, "quorvale_autoplay: %s%s%s\n%s", what, value ? ": " : "", value ? value : "", kUsage);
  return 2;
}

// A whole decimal number within [low, high].
bool parse_number(const char* text, long long low, long long high, long long& value) {
  // An option at the end of the command line has a null value, which is refused here like an empty
  // one, so most callers need no test of their own. The result is written only on success.
  if (!text || !*text) return false;
  // strtoll reports overflow through errno and does not clear it on success, so an older error
  // would make a good number look bad.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  // The test on end refuses text without digits as well as trailing text: "12x" stops at the x,
  // and "abc" stops where it started.
  if (errno != 0 || *end != '\0' || v < low || v > high) return false;
  value = v;
  return true;
}

// The options of --check. True when the argument was one of them; error is then
// the exit code (0 when it was good), and i has moved past its value.
bool parse_check_option(const std::string& arg, const char* value, Options& options, int& i, int& error) {
  // After a bad number n is still 0 and is stored all the same; that value goes unused because
  // parse_arguments returns as soon as error is set.
  long long n = 0;
  error = 0;
  if (arg == "--check") {
    options.check = true;
  } else if (arg == "--watch-seconds") {
    if (!parse_number(value, 1, 1000000, n)) error = usage_error("--watch-seconds needs a number from 1 to 1000000", value);
    options.watch_seconds = static_cast<int32_t>(n);
    ++i;
  } else if (arg == "--watch-batches") {
    if (!parse_number(value, 1, 1000000000, n))
      error = usage_error("--watch-batches needs a number from 1 to 1000000000", value);
    options.watch_batches = n;
    ++i;
  } else {
    // Neither i nor the options have changed here, so parse_arguments can go on to try its own
    // options on the same argument.
    return false;
  }
  return true;
}

// 0 to go on, otherwise the exit code.
int parse_arguments(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Null when the option is the last argument. Options that take a value step over it with an
    // extra ++i, so it is not read again as an argument.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    long long n = 0;
    if (int error = 0; parse_check_option(arg, value, options, i, error)) {
      if (error != 0) return error;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      // Any code but 0 ends the start-up, and main turns a negative one into exit code 0, so
      // asking for help is not a failure.
      return -1;
    } else if (arg == "--turns") {
      if (!parse_number(value, 1, 1000000, n)) return usage_error("--turns needs a number from 1 to 1000000", value);
      options.turns = static_cast<int32_t>(n);
      ++i;
    } else if (arg == "--seed") {
      // The bounds are those of an unsigned 32-bit number. The environment receives the text as it
      // was typed, not the parsed number; n serves the check alone.
      if (!parse_number(value, 0, 4294967295LL, n)) return usage_error("--seed needs a number from 0 to 4294967295", value);
      // Before anything seeds a generator.
      setenv("QUORVALE_SEED", value, 1);
      ++i;
    } else if (arg == "--seat") {
      // "3=pass" splits into index "3" and kind "pass". The limit of 1000 only rejects nonsense
      // early: the number of seats is not known until main has loaded the configuration, and main
      // checks the index again then.
      const char* eq = value ? std::strchr(value, '=') : nullptr;
      if (!eq) return usage_error("--seat needs I=closed, I=pass or I=ai", value);
      const std::string index(value, eq);
      const std::string kind(eq + 1);
      if (!parse_number(index.c_str(), 0, 1000, n) || (kind != "closed" && kind != "pass" && kind != "ai"))
        return usage_error("--seat needs I=closed, I=pass or I=ai", value);
      options.seats[static_cast<int32_t>(n)] = kind == "closed" ? SeatOverride::CLOSED
                                               : kind == "pass" ? SeatOverride::PASS
                                                                : SeatOverride::AI;
      ++i;
    } else if (arg == "--save") {
      if (!value || !*value) return usage_error("--save needs a file name", value);
      options.save = value;
      ++i;
    } else if (arg == "--turn-cpu") {
      options.turn_cpu = true;
    } else if (arg == "--survey") {
      options.survey = true;
    } else if (arg == "--host") {
      options.host = true;
    } else if (arg == "--login") {
      const char* eq = value ? std::strchr(value, '=') : nullptr;
      // The name may not be empty, so both "2=" and "2=:secret" are refused. An empty index, as in
      // "=red", fails in parse_number below.
      if (!eq || eq[1] == '\0' || eq[1] == ':') return usage_error("--login needs I=NAME or I=NAME:PASSWORD", value);
      const std::string index(value, eq);
      const std::string credentials(eq + 1);
      if (!parse_number(index.c_str(), 0, 1000, n))
        return usage_error("--login needs I=NAME or I=NAME:PASSWORD", value);
      // Only the first colon separates, so a password may contain colons: "2=red:a:b" gives the
      // name "red" and the password "a:b". Without a colon the whole text is the name and the
      // password is empty.
      const std::size_t colon = credentials.find(':');
      options.logins[static_cast<int32_t>(n)] = {credentials.substr(0, colon),
                                                 colon == std::string::npos ? "" : credentials.substr(colon + 1)};
      ++i;
    } else if (arg == "--port") {
      if (!parse_number(value, 1, 65535, n)) return usage_error("--port needs a number from 1 to 65535", value);
      options.port = static_cast<int32_t>(n);
      ++i;
    } else if (!arg.empty() && arg[0] == '-') {
      // This also catches a configuration file whose name begins with a dash; it can be given with
      // a folder in front, as in ./-name.qcf.
      return usage_error("unknown option", argv[i]);
    } else if (options.config.empty()) {
      options.config = arg;
    } else {
      return usage_error("more than one configuration file", argv[i]);
    }
  }
  if (options.config.empty()) return usage_error("no configuration file given", nullptr);
  // Tested after the loop so that --port and --login may stand before --host on the command line.
  if (options.port >= 0 && !options.host) return usage_error("--port needs --host", nullptr);
  if (!options.logins.empty() && !options.host) return usage_error("--login needs --host", nullptr);
  return 0;
}

// Wording for the message that refuses a seat. Computer and closed seats do not get as far as that
// message, so the default speaks of a human.
const char* seat_kind_name(SeatType type) {
  switch (type) {
    case SEAT_LOCAL_HUMAN: return "a human at this machine";
    case SEAT_PBEM_HUMAN: return "a human playing by e-mail";
    case SEAT_REMOTE_HUMAN: return "a human over the network";
    default: return "a human";
  }
}

// The number is printed along with the text, so the message still says something when the code has
// no text.
void print_error(const char* what, ErrorCode code) {
  const char* text = get_error_text(code);
  std::fprintf(stderr, "quorvale_autoplay: %s: %d %s\n", what, static_cast<int>(code), text ? text : "");
}

// What the run watches, written from the dispatching thread under the game mutex.
struct Watch {
  // When both locks are needed the game mutex comes first, then this one. Code that holds this
  // lock must let it go before it calls anything that takes the game mutex, or it can deadlock
  // with the observer.
  std::mutex lock;
  std::condition_variable changed;
  int32_t last_turn = 0;  // the last turn that began and was printed
  // Once set, the observer prints no further turns and no survey lines, though it still collects
  // winners.
  bool limit_reached = false;
  bool game_over = false;
  // A set, so a seat reported twice is listed once and the result line names the winners in
  // ascending order.
  std::set<int32_t> winners;
  // Time of the latest event batch, which the stall limit is measured from. The waiting loop also
  // moves it forward while a network seat waits for its player.
  std::chrono::steady_clock::time_point last_batch = std::chrono::steady_clock::now();
  // --check: what the current turn has used, and the first fault found.
  std::chrono::steady_clock::time_point turn_began = std::chrono::steady_clock::now();
  // Batches since the one that began the turn, which is itself not counted.
  int64_t turn_batches = 0;
  // Empty while all is well. The first fault stays: every check returns early or is skipped once
  // this is set.
  std::string fault;
  // --survey: the home lands are printed once; the first contact once.
  bool homes_printed = false;
  bool contact_found = false;
};

// After each batch (under the game mutex and the watch's lock): counts it
// against the turn, and at a turn's start checks the engine. A fault halts play;
// the run then ends and fails.
void check_batch(Watch& watch, const GE& engine, const Options& options, bool turn_began, PlayerManager& manager) {
  // The set-up before the first turn is no turn of anyone's.
  if (!options.check || !watch.fault.empty() || engine.m_phase < PHASE_PLAYING) return;
  char text[160];
  if (turn_began) {
    // The engine is walked in full only here, once a turn and not at every batch.
    const std::string broken = check_engine_invariants(engine);
    if (!broken.empty()) {
      std::snprintf(text, sizeof text, "check failed as turn %d began: ", static_cast<int>(engine.m_turn));
      // Joined as strings because the description of the broken rule has no fixed length, while
      // text holds just the short beginning.
      watch.fault = text + broken;
    }
    // Both budgets restart with the turn. With --watch-batches 3, the batch that begins the turn
    // sets the count to 0, the next three bring it to 3, and the fourth after it raises the fault.
    watch.turn_began = std::chrono::steady_clock::now();
    watch.turn_batches = 0;
  } else if (++watch.turn_batches > options.watch_batches) {
    std::snprintf(text, sizeof text, "watchdog: turn %d passed more than %lld command event batches",
                  static_cast<int>(engine.m_turn), static_cast<long long>(options.watch_batches));
    watch.fault = text;
  }
  // Reached with a fault only in the call that found it, since older faults return at the top;
  // play is therefore halted from here once.
  if (!watch.fault.empty()) manager.halt();
}

// From the waiting loop: a turn that runs too long is a fault as well; the run
// then halts play.
void check_turn_time(Watch& watch, const Options& options, int32_t turn) {
  // The game_over test keeps a finished game from being charged with the time that passes after
  // its end. The caller holds the watch's lock and sets game_over just before.
  if (!options.check || !watch.fault.empty() || watch.game_over) return;
  if (std::chrono::steady_clock::now() - watch.turn_began <= std::chrono::seconds(options.watch_seconds)) return;
  char text[160];
  std::snprintf(text, sizeof text, "watchdog: turn %d took more than %d seconds", static_cast<int>(turn),
                static_cast<int>(options.watch_seconds));
  // Recording the fault is enough: the waiting loop tests it straight after this call, breaks out,
  // and halt_play follows.
  watch.fault = text;
}

// Called by the observer, so the engine stands still while it is read. Units whose owner is no
// seat of the game, such as neutral cities, are left out of the city counts.
void print_turn(const GE& engine, int32_t turn, bool turn_cpu) {
  std::map<int32_t, int32_t> cities;
  for (const auto& [id, unit] : engine.m_units)
    if (unit && unit->m_type_info && unit->m_type_info->is_city_type && engine.valid_player(unit->m_owner))
      ++cities[unit->m_owner];
  for (int32_t seat = 0; seat < engine.m_total_players; ++seat) {
    // A seat beyond the end of m_in_play counts as out instead of being read past the end.
    const bool playing = static_cast<std::size_t>(seat) < engine.m_in_play.size() && engine.m_in_play[seat] != 0;
    // Indexing the map gives 0 for a seat that has no entry, so seats without cities need no
    // special case.
    std::printf("turn %d seat %d: units %d cities %d %s\n", static_cast<int>(turn), static_cast<int>(seat),
                static_cast<int>(engine.count_units(seat)), static_cast<int>(cities[seat]),
                playing ? "playing" : "out");
  }
  // A second loop, so that these lines follow the whole block of seat lines. The time comes in
  // nanoseconds: 2500000 prints as 2.500.
  for (int32_t seat = 0; turn_cpu && seat < engine.m_total_players; ++seat)
    std::printf("turn %d seat %d: turn calls cpu ms %.3f\n", static_cast<int>(turn), static_cast<int>(seat),
                static_cast<double>(ai_turn_cpu_ns(seat)) / 1e6);
  // Standard output is buffered when it goes to a file or a pipe; flushing lets a reader follow a
  // long run and keeps the lines if the process is killed.
  std::fflush(stdout);
}

// True while some network seat has no player logged in.
bool network_seat_waiting(GameController& controller) {
  // The caller must not hold the watch's lock. The game mutex keeps the list of players steady,
  // and each remote player's own mutex guards its enabled state.
  NamedMutexLock game(controller.m_player_manager->game_mutex());
  for (const auto& object : controller.m_players) {
    // The cast gives null for the other kinds of player, which never count as waiting.
    auto* remote = dynamic_cast<RemotePlayer*>(object.get());
    if (!remote) continue;
    NamedMutexLock seat(remote->m_mutex);
    if (!remote->enabled()) return true;
  }
  return false;
}

}  // namespace

// Runs in fixed stages: read arguments and settings, load the configuration, fit its seats to the
// options, start the game, install the observer, begin play, and wait. After that play is halted
// before anything is checked, printed or saved. Failures before play return at once; later ones
// only set exit_code, so the result line, the saved game and the shutdown still follow.
int main(int argc, char** argv) {
  Options options;
  if (const int code = parse_arguments(argc, argv, options); code != 0) return code < 0 ? 0 : code;

  load_texts();
  if (load_properties() != PROPERTIES_LOADED) {
    std::fprintf(stderr,
                 "quorvale_autoplay: the installation's settings cannot be read (is QUORVALE_INSTALL_DIR the "
                 "folder that holds Data/Properties.ini?)\n");
    return 1;
  }
  // Computer players load from the installation, where the game keeps them.
  plat::set_plugin_directory(get_string_property(PROP_1));

  // Declared outside the block below so that it outlives the controller, whose event observer
  // writes to it through a reference.
  Watch watch;
  int exit_code = 0;
  {
    GameController controller;
    GameConfig& config = controller.m_config;
    const char* ai_folder = get_string_property(PROP_AI_DATABASE_FILE_PATH);
    const std::string ai_file = plat::join_path(ai_folder ? ai_folder : "", "AI.ini");
    // Only a warning: the run goes on with whatever the registry holds.
    if (read_ai_registry(ai_file.c_str(), config.m_ai_registry) != 0)
      std::fprintf(stderr, "quorvale_autoplay: the AI registry %s is missing or damaged\n", ai_file.c_str());

    std::vector<BasicId> excludes;
    std::vector<std::unique_ptr<PlayerConfig>> seats;
    const ConfigLoadResult loaded = load_config(options.config, config, excludes, seats);
    if (!loaded.found) {
      std::fprintf(stderr, "quorvale_autoplay: no configuration file %s\n", options.config.c_str());
      return 1;
    }
    // Every error is printed before the run gives up, so a broken configuration can be mended in
    // one go.
    if (!loaded.errors.empty()) {
      for (ErrorCode code : loaded.errors) print_error(options.config.c_str(), code);
      return 1;
    }
    // Checked apart from the load errors because nothing can be played without unit types or
    // terrain. When both are empty the message names the unit database.
    if (config.m_unit_db.types.empty() || config.m_terr_db.categories.empty()) {
      std::fprintf(stderr, "quorvale_autoplay: the configuration's %s database could not be loaded\n",
                   config.m_unit_db.types.empty() ? "unit" : "terrain");
      return 1;
    }
    // The overrides below change the seats inside the configuration, so the seats have to be moved
    // there first.
    config.m_players = std::move(seats);

    for (const auto& [index, kind] : options.seats) {
      // Here the real number of seats is known. With 4 seats, 0 to 3 pass and 4 ends the run with
      // the exit code for wrong arguments.
      if (static_cast<std::size_t>(index) >= config.m_players.size()) {
        std::fprintf(stderr, "quorvale_autoplay: --seat %d: the game has %zu seats (0 to %zu)\n",
                     static_cast<int>(index), config.m_players.size(), config.m_players.size() - 1);
        return 2;
      }
      PlayerConfig& seat = *config.m_players[static_cast<std::size_t>(index)];
      if (kind == SeatOverride::CLOSED) seat.m_seat_type = SEAT_CLOSED;
      if (kind == SeatOverride::AI) {
        const PlayerConfig* computer = nullptr;
        for (const auto& other : config.m_players)
          if (!computer && other->m_seat_type == SEAT_AI) computer = other.get();
        if (!computer) {
          std::fprintf(stderr, "quorvale_autoplay: --seat %d=ai: the configuration has no computer player\n",
                       static_cast<int>(index));
          return 2;
        }
        // Only the plug-in and its script are taken over; the seat keeps everything else from its
        // own configuration.
        seat.m_seat_type = SEAT_AI;
        seat.m_ai_index = computer->m_ai_index;
        seat.m_ai_script_folder = computer->m_ai_script_folder;
        seat.m_ai_script_file = computer->m_ai_script_file;
      }
    }
    for (const auto& seat : config.m_players) {
      const SeatType type = seat->m_seat_type;
      // An overridden seat is let through whatever its type. This matters for pass, which leaves
      // the configured human type in place and would be refused below.
      if (options.seats.count(seat->m_seat_index) || type == SEAT_AI || type == SEAT_CLOSED) continue;
      if (options.host && type == SEAT_REMOTE_HUMAN) {
        auto login = options.logins.find(seat->m_seat_index);
        if (login != options.logins.end()) {
          // The name and password go into the seat's configuration before start_game, as do the
          // overrides above and the port below.
          seat->m_name = login->second.first.c_str();
          seat->m_password = login->second.second.c_str();
          continue;
        }
        std::fprintf(stderr,
                     "quorvale_autoplay: network seat %d has no name to log in with; give it one with --login %d=NAME\n",
                     static_cast<int>(seat->m_seat_index), static_cast<int>(seat->m_seat_index));
        return 1;
      }
      std::fprintf(stderr, "quorvale_autoplay: seat %d is for %s; replace it with --seat %d=pass or --seat %d=closed\n",
                   static_cast<int>(seat->m_seat_index), seat_kind_name(type), static_cast<int>(seat->m_seat_index),
                   static_cast<int>(seat->m_seat_index));
      return 1;
    }

    const std::map<int32_t, SeatOverride> overrides = options.seats;
    // Gives a PassingPlayer to the seats marked pass and null to all others. It has to be set
    // before start_game to have a say in how the seats are filled.
    controller.set_seat_factory([&overrides](const PlayerConfig& seat) -> std::unique_ptr<PlayerInterface> {
      auto it = overrides.find(seat.m_seat_index);
      if (it == overrides.end() || it->second != SeatOverride::PASS) return nullptr;
      return std::make_unique<PassingPlayer>(seat.m_seat_index);
    });

    if (options.port >= 0) config.m_accept_port = options.port;
    if (const int32_t result = controller.start_game(); result != 0) {
      print_error("the game did not start", result);
      return 1;
    }
    // Stays false without --host, so the waiting loop then skips the look at the network seats. It
    // may be true for a network seat played as pass, but network_seat_waiting looks for
    // RemotePlayer objects and does not find one there.
    bool has_network_seat = false;
    if (options.host) {
      controller.await_network_seats();
      if (const int32_t result = controller.start_rejoin_listening(); result != 0) {
        print_error("cannot listen for network players", result);
        return 1;
      }
      controller.adopt_connections();
      for (const auto& seat : config.m_players)
        has_network_seat = has_network_seat || seat->m_seat_type == SEAT_REMOTE_HUMAN;
      std::fprintf(stderr, "quorvale_autoplay: hosting on port %d\n", static_cast<int>(controller.listening_port()));
    }
    // The controller owns both objects. The observer copies these plain pointers, so they are good
    // only as long as the controller keeps the engine and the manager.
    const GE* engine = controller.m_engine.get();
    PlayerManager* manager = controller.m_player_manager.get();
    const int32_t limit = options.turns;
    // Installed before begin_play so that the first batches of play are seen. It runs with the
    // game mutex held and takes the watch's lock second.
    controller.set_event_observer([&watch, &options, engine, manager, limit](const EventQueue& batch) {
      std::lock_guard<std::mutex> g(watch.lock);
      // Kept to tell check_batch below whether this very batch began a turn.
      const int32_t turn_before = watch.last_turn;
      watch.last_batch = std::chrono::steady_clock::now();
      // Winners are gathered from every batch, even after the turn limit; main prints them only if
      // the game ended by itself.
      for (const auto& event : batch.m_events)
        if (event && event->m_event_type == EVENT_PLAYER_WON)
          if (const auto* won = dynamic_cast<const ValueEvent*>(event.get())) watch.winners.insert(won->m_value);
      // last_turn starts at 0 and rises with each printed turn, so further batches of the same
      // turn print nothing. With --turns 100, the batch that brings turn 101 sets limit_reached
      // and leaves last_turn at 100, which is the number in the result line.
      if (engine->m_phase >= PHASE_PLAYING && engine->m_turn > watch.last_turn && !watch.limit_reached) {
        if (engine->m_turn > limit) {
          // Play stops at the turn boundary, whatever the seats; the run ends the game.
          watch.limit_reached = true;
          manager->halt();
        } else {
          watch.last_turn = engine->m_turn;
          print_turn(*engine, engine->m_turn, options.turn_cpu);
        }
      }
      if (options.survey && engine->m_phase >= PHASE_PLAYING && !watch.limit_reached) {
        // The flag makes this happen in the first batch of play, before the land has had time to
        // change hands.
        if (!watch.homes_printed) {
          watch.homes_printed = true;
          for (const HomeLand& home : survey_home_lands(*engine))
            std::printf("survey seat %d: home squares %d cities %d own %d\n", static_cast<int>(home.seat),
                        static_cast<int>(home.squares), static_cast<int>(home.cities),
                        static_cast<int>(home.own_cities));
        }
        if (!watch.contact_found) {
          // Only the current batch is searched, so each batch has to be looked at until a contact
          // turns up; after that the search is skipped.
          const std::string contact = first_contact_in(batch, *engine);
          if (!contact.empty()) {
            watch.contact_found = true;
            std::printf("survey contact: turn %d: %s\n", static_cast<int>(engine->m_turn), contact.c_str());
          }
        }
        std::fflush(stdout);
      }
      // At the turn limit last_turn does not change, so the turn beyond the limit gets no check of
      // its own here. The check at the end covers that state.
      check_batch(watch, *engine, options, watch.last_turn != turn_before, *manager);
      watch.changed.notify_all();
    });
    // Everything the observer uses is in place by now; from here on batches may arrive on another
    // thread.
    controller.begin_play();

    bool stalled = false;
    {
      std::unique_lock<std::mutex> g(watch.lock);
      for (;;) {
        // Not under the watch's lock: the observer takes it with the game mutex held.
        g.unlock();
        const bool over = controller.is_game_over();
        const bool waiting = has_network_seat && network_seat_waiting(controller);
        g.lock();
        // A seat waiting for its remote player is no stall.
        if (waiting) watch.last_batch = std::chrono::steady_clock::now();
        // Copied under the lock because check_turn_time reads it.
        watch.game_over = over;
        // The end of the game and the turn limit are tested before the time check, so a run that
        // is already done cannot fail for being slow. A fault the observer recorded is not lost by
        // leaving here, since it is read again after the loop.
        if (watch.game_over || watch.limit_reached) break;
        check_turn_time(watch, options, watch.last_turn);
        if (!watch.fault.empty()) break;
        // Any batch restarts this clock, so a long turn that keeps producing events is no stall;
        // --check has its own limit for that.
        if (std::chrono::steady_clock::now() - watch.last_batch > kStallLimit) {
          stalled = true;
          break;
        }
        // The timeout is needed because the stall, a slow turn and a waiting network seat show
        // themselves by the absence of batches, which wakes nobody. A wake-up without cause only
        // repeats the tests.
        watch.changed.wait_for(g, std::chrono::milliseconds(100));
      }
    }
    // However the run ended, nothing is played after this, and no computer
    // player's turn call is still running when the game is saved.
    controller.halt_play();
    // Asked after play has halted and before end_game, to tell a game that finished from one that
    // is stopped here. Only the former has winners to print.
    const bool ended_itself = controller.is_game_over();
    if (!ended_itself) controller.end_game();
    std::string fault;
    {
      // The engine is read and the watch is written, so both locks are taken, in the same order as
      // in the observer.
      NamedMutexLock game(controller.m_player_manager->game_mutex());
      std::lock_guard<std::mutex> g(watch.lock);
      // Skipped after an earlier fault, which is the one worth reporting.
      if (options.check && watch.fault.empty()) {
        const std::string broken = check_engine_invariants(*controller.m_engine);
        if (!broken.empty()) watch.fault = "check failed at the end: " + broken;
      }
      // A copy, so that the message can be printed without holding the locks.
      fault = watch.fault;
    }
    if (!fault.empty()) {
      std::fprintf(stderr, "quorvale_autoplay: %s\n", fault.c_str());
      exit_code = 1;
    }

    int32_t phase = 0;
    {
      // Read after end_game, so a run cut short by the turn limit reports the phase it was left in
      // and not the one it was playing.
      NamedMutexLock game(controller.m_player_manager->game_mutex());
      phase = controller.m_engine->m_phase;
    }
    std::string winners;
    {
      std::lock_guard<std::mutex> g(watch.lock);
      // Seats 0 and 2 give "0,2". For a game stopped from here the list stays empty and the line
      // says "none".
      if (ended_itself)
        for (int32_t seat : watch.winners) winners += (winners.empty() ? "" : ",") + std::to_string(seat);
      std::printf("result: turns %d, phase %d, winner %s\n", static_cast<int>(watch.last_turn),
                  static_cast<int>(phase), winners.empty() ? "none" : winners.c_str());
      std::fflush(stdout);
    }
    // Reported after the result line, so a stalled run still prints how far it came.
    if (stalled) {
      std::fprintf(stderr, "quorvale_autoplay: the game stalled: nothing happened for %lld seconds\n",
                   static_cast<long long>(kStallLimit.count()));
      exit_code = 1;
    }
    if (!options.save.empty()) {
      // save_game takes the folder and the name apart: "out/run1.sav" becomes "out" and
      // "run1.sav", and a bare "run1.sav" goes to the current folder.
      const std::size_t slash = options.save.find_last_of('/');
      const std::string folder = slash == std::string::npos ? "." : options.save.substr(0, slash);
      const std::string name = slash == std::string::npos ? options.save : options.save.substr(slash + 1);
      if (controller.save_game(folder.c_str(), name.c_str()) != 0) {
        std::fprintf(stderr, "quorvale_autoplay: cannot save the game to %s\n", options.save.c_str());
        exit_code = 1;
      }
    }
    // Has to come after the save, which still needs the game.
    controller.shut_down_game(true);
  }
  // Freed only after the block has destroyed the controller, so nothing in its shutdown finds the
  // settings or texts gone.
  free_properties();
  free_texts();
  return exit_code;
}
