// Sound: WAVE data from memory or a file, one sound at a time, looped or not,
// asynchronous or synchronous, and message beeps. The backend is Qt
// Multimedia when an audio device exists, silence otherwise; tests install
// the recording backend.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/wave_format.h"

namespace plat {

inline constexpr unsigned SND_SYNC = 0x0;
inline constexpr unsigned SND_ASYNC = 0x1;
inline constexpr unsigned SND_NODEFAULT = 0x2;
inline constexpr unsigned SND_MEMORY = 0x4;
inline constexpr unsigned SND_LOOP = 0x8;
inline constexpr unsigned SND_NOSTOP = 0x10;
inline constexpr unsigned MB_BEEP_DEFAULT = 0xFFFFFFFF;
inline constexpr unsigned MB_BEEP_OK = 0x0;

class SoundBackend {
 public:
  virtual ~SoundBackend() = default;
  // Starts playing (replacing what plays); the data stays valid while it plays.
  virtual void play(std::shared_ptr<const std::vector<std::uint8_t>> wave, const WaveFormat& format, bool loop) = 0;
  // Plays to the end before returning.
  virtual void play_sync(std::shared_ptr<const std::vector<std::uint8_t>> wave, const WaveFormat& format) = 0;
  virtual void stop() = 0;
  virtual bool playing() const = 0;
  virtual void beep(unsigned type) = 0;
};

// What the recording backend saw, in order.
struct SoundEvent {
  enum Kind { Play, PlayLoop, PlaySync, Stop, Beep } kind;
  std::size_t bytes = 0;  // size of the WAVE data
  unsigned beep = 0;
};
class RecordingSoundBackend : public SoundBackend {
 public:
  void play(std::shared_ptr<const std::vector<std::uint8_t>> wave, const WaveFormat&, bool loop) override;
  void play_sync(std::shared_ptr<const std::vector<std::uint8_t>> wave, const WaveFormat&) override;
  void stop() override;
  bool playing() const override { return m_playing; }
  void beep(unsigned type) override;
  std::vector<SoundEvent> events;

 private:
  bool m_playing = false;
};

// Installs a backend (null: the default one); returns the previous one.
std::unique_ptr<SoundBackend> set_sound_backend(std::unique_ptr<SoundBackend> backend);

// Plays WAVE bytes; with SND_ASYNC it returns at once, SND_LOOP repeats until
// stopped, SND_NOSTOP refuses while another sound plays. False for data that
// is not a WAVE sound.
bool play_sound_memory(const std::vector<std::uint8_t>& wave, unsigned flags);
bool play_sound_file(const std::string& path, unsigned flags);
void stop_sound();
bool sound_playing();
void message_beep(unsigned type);

}  // namespace plat
