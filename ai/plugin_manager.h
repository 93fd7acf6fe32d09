// The plug-in's one manager: the computer players of the loaded library by
// player number, and the four operations by which its two builds differ.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class PluginAIPlayer;

class AIPluginManager {
 public:
  AIPluginManager() = default;
  AIPluginManager(const AIPluginManager&) = delete;
  AIPluginManager& operator=(const AIPluginManager&) = delete;
  // Destroys every player, frees the player names and forgets the debug folder.
  virtual ~AIPluginManager();

  virtual bool file_req() const = 0;
  virtual int major_version() const { return 1; }
  virtual int minor_version() const { return 0; }
  virtual const char* name() const = 0;
  virtual const char* description() const = 0;
  // A new player, or null when it cannot be built.
  virtual std::unique_ptr<PluginAIPlayer> build_player(int player, const char* script_path) = 0;

  virtual int prep_saved_data(int player);
  virtual const uint8_t* get_saved_data(int player);
  virtual void release_saved_data(int player);
  virtual void load_saved_data(int player, int length, const uint8_t* data);
  virtual const char* player_name(int player);

  // build_player and, on success, the player serves the number from then on;
  // a player it replaces is destroyed.
  bool build_new_ai(int player, const char* script_path);
  PluginAIPlayer* find(int player) const;

  std::map<int, std::unique_ptr<PluginAIPlayer>> m_players;
};

// The build with the default script, found through the installation folder.
class BrannockManager : public AIPluginManager {
 public:
  bool file_req() const override { return false; }
  const char* name() const override { return "Brannock"; }
  const char* description() const override {
    return "This is the standard AI player, using the Default.qai script (no files required)";
  }
  std::unique_ptr<PluginAIPlayer> build_player(int player, const char* script_path) override;
};

// The build that plays the script the host names.
class OskelundManager : public AIPluginManager {
 public:
  bool file_req() const override { return true; }
  const char* name() const override { return "Oskelund"; }
  const char* description() const override {
    return "This is the standard AI player, but it requires an external script";
  }
  std::unique_ptr<PluginAIPlayer> build_player(int player, const char* script_path) override;
};
