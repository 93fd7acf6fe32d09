// The boundary between the game and a computer-player plug-in: the types of the
// functions the plug-in exports under undecorated names, and the names the game
// looks them up by. The plug-ins include this header as well, so it holds nothing
// of the host. Events stay the caller's: a plug-in works on a copy of its own.
#pragma once
#include <cstdint>

class Command;
class GameEvent;
class TerrDB;
class UnitDB;

extern "C" {

// The game's command sink: runs one command for the sender's seat and answers
// with its result code. The caller keeps the command.
typedef int (*SendCommandFunc)(Command* command);

typedef void (*AIReleaseAllFunc)();
typedef bool (*AIBuildNewAIFunc)(int player, const char* script_path);
typedef void (*AISetGameEventFunc)(GameEvent* event, int player);
typedef int (*AISetDatabasesFunc)(UnitDB* units, TerrDB* terrain);
typedef void* (*AIInitializeFunc)();
typedef void (*AIStartYourTurnFunc)(GameEvent* event, int player);
typedef void (*AIContYourTurnFunc)(int player);
typedef SendCommandFunc (*AISetSendCommandFunc)(SendCommandFunc send);
typedef void (*AIDoBuypointsFunc)(GameEvent* event, int player);
typedef void (*AIDoPlacementFunc)(GameEvent* event, int player);
typedef void (*AIDoSelectionFunc)(GameEvent* event, int player);
typedef int (*AIPrepSavedDataFunc)(int player);
typedef const uint8_t* (*AIGetSavedDataFunc)(int player);
typedef void (*AIReleaseSavedDataFunc)(int player);
typedef void (*AILoadSavedDataFunc)(int player, int length, const uint8_t* data);
typedef const char* (*AIGetPlayerNameFunc)(int player);
typedef const char* (*AIGetNameFunc)();
typedef const char* (*AIGetDescFunc)();
typedef int (*AIMajorVFunc)();
typedef int (*AIMinorVFunc)();
typedef bool (*AIFileReqFunc)();

}  // extern "C"

// The 21 exports a plug-in must have, in the order the game checks them.
enum AIExport : int {
  AI_RELEASE_ALL,
  AI_BUILD_NEW_AI,
  AI_SET_GAME_EVENT,
  AI_SET_DATABASES,
  AI_INITIALIZE,
  AI_START_YOUR_TURN,
  AI_CONT_YOUR_TURN,
  AI_SET_SEND_COMMAND,
  AI_DO_BUYPOINTS,
  AI_DO_PLACEMENT,
  AI_DO_SELECTION,
  AI_PREP_SAVED_DATA,
  AI_GET_SAVED_DATA,
  AI_RELEASE_SAVED_DATA,
  AI_LOAD_SAVED_DATA,
  AI_GET_PLAYER_NAME,
  AI_GET_NAME,
  AI_GET_DESC,
  AI_MAJOR_V,
  AI_MINOR_V,
  AI_FILE_REQ,
  AI_EXPORT_COUNT
};

inline constexpr const char* kAIExportNames[AI_EXPORT_COUNT] = {
    "ReleaseAll", "BuildNewAI", "SetGameEvent", "SetDatabases", "Initialize", "StartYourTurn",
    "ContYourTurn", "SetSendCommand", "DoBuypoints", "DoPlacement", "DoSelection", "PrepSavedData",
    "GetSavedData", "ReleaseSavedData", "LoadSavedData", "GetPlayerName", "GetName", "GetDesc",
    "MajorV", "MinorV", "FileReq",
};
