// Bindings whose key the file names by a single character that has no file
// word (a numeric-lock byte, "/", "["): the reader binds that character's code,
// and saving used to drop the binding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/hot_keys.h"
#include "tests/support/temp_install.h"

namespace {

TEST(HotKeyFileFound, KeysWithoutAFileWordSurviveASave) {
  testsupport::TempDir dir;
  const std::string path = dir.file("keys.txt");
  testsupport::write_file(path,
                          "[**][GAME_CLIENT]\r\n"
                          "[MV_W][\x90]\r\n"
                          "[MV_E][/][CS]\r\n"
                          "[MV_N][[]\r\n"
                          "[MV_S][\xe9][A]\r\n"
                          "[END_TURN][ENTER]\r\n"
                          "[**][DONE]\r\n");
  const char* old = get_string_property(PROP_KEY_FILE);
  const std::string old_value = old ? old : "";
  set_string_property(PROP_KEY_FILE, path.c_str());

  std::vector<KeyBinding> read;
  ASSERT_TRUE(read_hot_key_section("GAME_CLIENT", read));
  const std::vector<int> keys = {0x90, '/', '[', 0xe9, 13};
  ASSERT_EQ(read.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(read[i].virtual_key, keys[i]) << i;

  ASSERT_TRUE(write_hot_key_file(path, read));
  const std::string written = testsupport::read_file(path);
  EXPECT_NE(written.find("[MV_E][/][CS]\r\n"), std::string::npos) << written;
  EXPECT_NE(written.find("[MV_N][[]\r\n"), std::string::npos) << written;
  std::vector<KeyBinding> again;
  ASSERT_TRUE(read_hot_key_section("GAME_CLIENT", again));
  ASSERT_EQ(again.size(), read.size());
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(again[i].virtual_key, read[i].virtual_key) << i;
    EXPECT_EQ(again[i].command, read[i].command) << i;
    EXPECT_EQ(again[i].modifiers, read[i].modifiers) << i;
  }

  // Keys no single character can name back are still left out, not written as
  // a line that reads as something else.
  ASSERT_TRUE(write_hot_key_file(path, {{']', 2403, 0}, {'[', 2403, KEY_MOD_CTRL}, {300, 2403, 0}}));
  std::vector<KeyBinding> none;
  ASSERT_TRUE(read_hot_key_section("GAME_CLIENT", none));
  EXPECT_TRUE(none.empty());
  set_string_property(PROP_KEY_FILE, old ? old_value.c_str() : nullptr);
}

}  // namespace
