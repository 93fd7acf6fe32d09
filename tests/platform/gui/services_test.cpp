// File dialogs, the shell and sound.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gui/common_dialogs.h"
#include "platform/gui/sound.h"
#include "tests/support/temp_install.h"

namespace {

using namespace plat;

TEST(FileDialog, FilterTextsSplitIntoDescriptionsAndPatterns) {
  // The length is given because the text holds zero characters; built from the bare literal, the
  // string would stop at the first one.
  const std::string filter("Quorvale Player File(*.qpf)\0*.qpf\0Maps(*.qmp;*.map)\0*.qmp;*.map\0\0", 63);
  auto f = parse_file_filter(filter);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].description, "Quorvale Player File(*.qpf)");
  EXPECT_EQ(f[0].pattern, "*.qpf");
  EXPECT_EQ(f[1].pattern, "*.qmp;*.map");
  // With no separate pattern in the text, the pattern is taken from the brackets in the
  // description.
  auto single = parse_file_filter("Quorvale Player Preferences(*.qpp)");
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].pattern, "*.qpp");
}

// A type box shows each type's name with its patterns once, however the
// caller wrote the pairs; a name typed bare gets the type's extension.
TEST(FileDialog, TypesShowTheirPatternsOnceAndGiveTheirExtension) {
  // Patterns already in the name are not repeated, and missing ones are appended: "Maps" with
  // "*.qmp;*.map" shows as "Maps (*.qmp *.map)". The extension comes from the first pattern, here
  // .qmp, and is empty for a wildcard such as *.* or *.
  const struct {
    std::string filter;
    const char* shown;
    const char* extension;
  } cases[] = {
      {std::string("Quorvale Saved Game(*.qsg)\0*.qsg\0", 33), "Quorvale Saved Game(*.qsg)", ".qsg"},
      {"Quorvale Unit Database File(UnitDB.ini)|UnitDB.ini", "Quorvale Unit Database File(UnitDB.ini)", ".ini"},
      {std::string("Maps\0*.qmp;*.map\0", 17), "Maps (*.qmp *.map)", ".qmp"},
      {"QRIX Map File (*.map)", "QRIX Map File (*.map)", ".map"},
      {std::string("All Files(*.*)\0*.*\0", 19), "All Files(*.*)", ""},
      {std::string("Anything\0*\0", 11), "Anything (*)", ""},
  };
  for (const auto& c : cases) {
    const std::vector<FileFilter> types = parse_file_filter(c.filter);
    ASSERT_EQ(types.size(), 1u) << c.shown;
    EXPECT_EQ(file_type_text(types[0]), c.shown);
    EXPECT_EQ(type_extension(types[0]), c.extension) << c.shown;
  }
}

TEST(FileDialog, TheHookSeesTheRequestAndAnswers) {
  testsupport::TempDir dir;
  FileDialogRequest seen;
  // The hook stands in for the desktop dialog. It captures locals by reference, so the old hook
  // must be put back before they go out of scope.
  auto old = set_file_dialog_hook([&](const FileDialogRequest& r) -> std::optional<std::string> {
    seen = r;
    return r.save ? dir.file("game") : dir.file("missing.qpf");
  });
  FileDialogRequest save;
  save.save = true;
  save.filter = std::string("Saved Game(*.qsg)\0*.qsg\0", 24);
  save.initial_dir = dir.path();
  save.title = "Save Game";
  save.default_ext = "qsg";
  save.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  auto chosen = run_file_dialog(save);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, dir.file("game.qsg"));  // the default extension is added
  EXPECT_EQ(seen.title, "Save Game");
  EXPECT_EQ(seen.flags, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
  FileDialogRequest open;
  open.flags = OFN_FILEMUSTEXIST;
  EXPECT_FALSE(run_file_dialog(open));  // the answer names no existing file
  set_file_dialog_hook([](const FileDialogRequest&) { return std::optional<std::string>(); });
  EXPECT_FALSE(run_file_dialog(open));  // cancelled
  set_file_dialog_hook(old);
}

TEST(Shell, OpeningGoesThroughTheHook) {
  std::vector<std::string> opened;
  // The hook's result becomes the result of shell_open, so the web address succeeds and the local
  // path fails. Both are logged, which with the empty string held back makes two entries.
  auto old = set_shell_open_hook([&](const std::string& t) {
    opened.push_back(t);
    return t.rfind("http", 0) == 0;
  });
  EXPECT_TRUE(shell_open("http://example.invalid/help.html"));
  EXPECT_FALSE(shell_open("Data/help/none.html"));
  EXPECT_FALSE(shell_open(""));  // nothing to open never reaches the desktop
  EXPECT_EQ(opened.size(), 2u);
  set_shell_open_hook(old);
}

// Builds a mono 8-bit wave file in memory: 12 bytes of RIFF header, 24 of format chunk and 8 of
// data header, then the samples. The RIFF size leaves out its own first 8 bytes, so 100 data bytes
// give 136 in a file of 144. A format other than 1 marks the data as not plain PCM.
std::vector<std::uint8_t> wave(std::uint32_t data_bytes, std::uint16_t format = 1) {
  std::vector<std::uint8_t> b;
  auto put32 = [&](std::uint32_t v) {
    // Low byte first, as RIFF requires, whatever the byte order of the host.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  put32(36 + data_bytes);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(16);
  put16(format);
  put16(1);
  put32(11025);
  // Bytes per second: 11025 samples of one channel and one byte each. The block size that follows
  // is 1 for the same reason.
  put32(11025);
  put16(1);
  put16(8);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(data_bytes);
  for (std::uint32_t i = 0; i < data_bytes; ++i) b.push_back(static_cast<std::uint8_t>(128 + i % 16));
  return b;
}

TEST(Sound, WaveHeadersAreCheckedAgainstTheirData) {
  auto ok = parse_wave(wave(100));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->sample_rate, 11025);
  EXPECT_EQ(ok->data_size, 100u);
  EXPECT_EQ(ok->data_offset, 44u);
  std::vector<std::uint8_t> short_data = wave(100);
  // Keeps the 44 header bytes and 36 of the 100 samples that the data chunk still declares.
  short_data.resize(80);  // the data chunk claims more than there is
  std::vector<std::uint8_t> not_riff = wave(10);
  not_riff[0] = 'X';
  struct Row {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } bad[] = {{"truncated", short_data}, {"not RIFF", not_riff}, {"compressed", wave(10, 2)}, {"empty", {}}};
  for (const Row& r : bad) EXPECT_FALSE(parse_wave(r.bytes)) << r.what;
}

TEST(Sound, OneSoundAtATimeLoopStopAndBeep) {
  auto rec = std::make_unique<RecordingSoundBackend>();
  // Ownership of the backend moves away on the next line, so this plain pointer is kept for
  // reading the events. It is used only until the old backend is put back.
  RecordingSoundBackend* log = rec.get();
  auto old = set_sound_backend(std::move(rec));
  EXPECT_TRUE(play_sound_memory(wave(50), SND_ASYNC | SND_MEMORY | SND_LOOP));
  EXPECT_TRUE(sound_playing());
  EXPECT_FALSE(play_sound_memory(wave(20), SND_ASYNC | SND_NOSTOP));  // another one plays
  EXPECT_TRUE(play_sound_memory(wave(20), SND_ASYNC));                 // replaces it
  stop_sound();
  EXPECT_FALSE(sound_playing());
  EXPECT_TRUE(play_sound_memory(wave(30), SND_SYNC));
  EXPECT_FALSE(play_sound_memory(wave(10, 2), SND_ASYNC));
  message_beep(MB_BEEP_OK);
  testsupport::TempDir dir;
  std::vector<std::uint8_t> w = wave(40);
  std::FILE* f = std::fopen(dir.file("Bang.wav").c_str(), "wb");
  std::fwrite(w.data(), 1, w.size(), f);
  std::fclose(f);
  EXPECT_TRUE(play_sound_file(dir.file("bang.WAV"), SND_ASYNC));  // found whatever the case
  EXPECT_FALSE(play_sound_file(dir.file("none.wav"), SND_ASYNC));
  using K = SoundEvent::Kind;
  std::vector<K> kinds;
  for (const SoundEvent& e : log->events) kinds.push_back(e.kind);
  // Refused calls leave no event: the SND_NOSTOP request, the format 2 wave and the missing file
  // are absent. Replacing the loop logs a Play without a Stop before it, so the one Stop comes
  // from stop_sound.
  EXPECT_EQ(kinds, (std::vector<K>{K::PlayLoop, K::Play, K::Stop, K::PlaySync, K::Beep, K::Play}));
  // The backend receives the whole file, header included: 44 + 50 = 94 bytes.
  EXPECT_EQ(log->events[0].bytes, wave(50).size());
  set_sound_backend(std::move(old));
}

}  // namespace
