/*
 * Plays one WAVE sound at a time through whichever SoundBackend is installed. The free functions
 * check the bytes with parse_wave, copy them into shared storage and hand both to the object held
 * in backend(), which is made on first use: Qt Multimedia if there is an audio output, a silent
 * one otherwise. The Qt backend owns one sink and one buffer, and a new sound tears both down
 * before it builds its own.
 */
#include "platform/gui/sound.h"

#include <QApplication>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QEventLoop>
#include <QMediaDevices>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "platform/core/files.h"
#include "platform/gui/window.h"

namespace plat {
namespace {

// play_sync returns at once and playing() stays false, so SND_NOSTOP never refuses a sound here.
class SilentBackend : public SoundBackend {
 public:
  void play(std::shared_ptr<const std::vector<std::uint8_t>>, const WaveFormat&, bool) override {}
  void play_sync(std::shared_ptr<const std::vector<std::uint8_t>>, const WaveFormat&) override {}
  void stop() override {}
  bool playing() const override { return false; }
  void beep(unsigned) override {}
};

class QtBackend : public SoundBackend {
 public:
  ~QtBackend() override { stop(); }
  void play(std::shared_ptr<const std::vector<std::uint8_t>> wave, const WaveFormat& f, bool loop) override {
    // start() overwrites m_sink and m_buffer, so the old pair is freed first or it would leak.
    // wave is held by value, so the reset of m_wave in stop() can't take the new data away.
    stop();
    m_wave = std::move(wave);
    m_format = f;
    m_loop = loop;
    start();
  }
  void play_sync(std::shared_ptr<const std::vector<std::uint8_t>> wave, const WaveFormat& f) override {
    play(std::move(wave), f, false);
    // Waits for the sound's own length and a little more, never for ever.
    double bytes_per_second = static_cast<double>(f.sample_rate) * f.channels * (f.bits_per_sample / 8);
    // 44100 Hz, 2 channels and 16 bits make 176400 bytes a second, so 352800 bytes of data give
    // 2000 ms plus the 2000 ms of slack.
    auto limit = std::chrono::steady_clock::now() +
                 std::chrono::milliseconds(static_cast<long long>(1000.0 * f.data_size / bytes_per_second) + 2000);
    QEventLoop loop;
    while (playing() && std::chrono::steady_clock::now() < limit) loop.processEvents(QEventLoop::AllEvents, 20);
    if (playing()) stop();
  }
  void stop() override {
    // The sink reads from m_buffer, so it goes first. Clearing the pointers makes a second call
    // harmless.
    if (m_sink) {
      m_sink->stop();
      delete m_sink;
      m_sink = nullptr;
    }
    delete m_buffer;
    m_buffer = nullptr;
    m_wave.reset();
  }
  bool playing() const override { return m_sink && m_sink->state() == QAudio::ActiveState; }
  void beep(unsigned) override { QApplication::beep(); }

 private:
  void start() {
    QAudioFormat qf;
    qf.setSampleRate(m_format.sample_rate);
    qf.setChannelCount(m_format.channels);
    qf.setSampleFormat(m_format.bits_per_sample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    m_sink = new QAudioSink(QMediaDevices::defaultAudioOutput(), qf);
    m_buffer = new QBuffer;
    m_buffer->setData(reinterpret_cast<const char*>(m_wave->data() + m_format.data_offset),
                      static_cast<qsizetype>(m_format.data_size));
    m_buffer->open(QIODevice::ReadOnly);
    // A sink goes idle when the buffer runs out: a looping sound is rewound and started again, any
    // other is stopped. The lambda holds this; the connection ends with the sink, which stop()
    // deletes before the backend is gone.
    QObject::connect(m_sink, &QAudioSink::stateChanged, [this](QAudio::State s) {
      if (s == QAudio::IdleState && m_loop && m_buffer) {
        m_buffer->seek(0);
        m_sink->start(m_buffer);
      } else if (s == QAudio::IdleState) {
        m_sink->stop();
      }
    });
    m_sink->start(m_buffer);
  }
  std::shared_ptr<const std::vector<std::uint8_t>> m_wave;
  WaveFormat m_format;
  bool m_loop = false;
  QAudioSink* m_sink = nullptr;
  QBuffer* m_buffer = nullptr;
};

std::unique_ptr<SoundBackend>& backend() {
  static std::unique_ptr<SoundBackend> b;
  if (!b) {
    init_window_system();
    if (QMediaDevices::audioOutputs().isEmpty()) b = std::make_unique<SilentBackend>();
    else b = std::make_unique<QtBackend>();
  }
  return b;
}

}  // namespace

void RecordingSoundBackend::play(std::shared_ptr<const std::vector<std::uint8_t>> wave, const WaveFormat&, bool loop) {
  events.push_back({loop ? SoundEvent::PlayLoop : SoundEvent::Play, wave->size(), 0});
  m_playing = true;
}
void RecordingSoundBackend::play_sync(std::shared_ptr<const std::vector<std::uint8_t>> wave, const WaveFormat&) {
  // A synchronous sound is over by the time the call returns, so nothing counts as playing
  // afterwards. The size logged is that of the whole WAVE, headers included.
  events.push_back({SoundEvent::PlaySync, wave->size(), 0});
  m_playing = false;
}
void RecordingSoundBackend::stop() {
  events.push_back({SoundEvent::Stop, 0, 0});
  m_playing = false;
}
void RecordingSoundBackend::beep(unsigned type) { events.push_back({SoundEvent::Beep, 0, type}); }

std::unique_ptr<SoundBackend> set_sound_backend(std::unique_ptr<SoundBackend> b) {
  // backend() fills an empty slot before it is moved from, so the result is never null. The caller
  // owns it.
  std::unique_ptr<SoundBackend> old = std::move(backend());
  backend() = std::move(b);
  if (!backend()) {
    // backend() makes the default one on the next use
  }
  return old;
}

bool play_sound_memory(const std::vector<std::uint8_t>& wave, unsigned flags) {
  auto format = parse_wave(wave);
  if (!format) return false;
  SoundBackend& b = *backend();
  if ((flags & SND_NOSTOP) && b.playing()) return false;
  auto data = std::make_shared<const std::vector<std::uint8_t>>(wave);
  // SND_SYNC is 0 and can't be tested for, so a missing SND_ASYNC means synchronous. SND_LOOP
  // counts only together with SND_ASYNC: 0x9 loops, 0x8 alone plays once.
  if (flags & SND_ASYNC) b.play(data, *format, flags & SND_LOOP);
  else b.play_sync(data, *format);
  return true;
}

bool play_sound_file(const std::string& path, unsigned flags) {
  std::FILE* f = open_file(path, "rb");
  if (!f) return false;
  std::vector<std::uint8_t> bytes;
  std::uint8_t buf[65536];
  std::size_t n;
  constexpr std::size_t kMax = 256u << 20;  // no sound of the game comes near this
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    bytes.insert(bytes.end(), buf, buf + n);
    if (bytes.size() > kMax) {
      std::fclose(f);
      return false;
    }
  }
  std::fclose(f);
  return play_sound_memory(bytes, flags);
}

void stop_sound() { backend()->stop(); }
bool sound_playing() { return backend()->playing(); }
void message_beep(unsigned type) { backend()->beep(type); }

}  // namespace plat
