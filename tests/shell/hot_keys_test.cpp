/*
 * Checks how hot keys travel between the key file, the binding lists and the menus. File words
 * become key codes and modifier bits, a command name is looked up in a table, and the three
 * together form one KeyBinding. Reading takes one named section of the file; saving writes
 * g_hot_key_working_list back into that section. The file's location is a property, so tests that
 * touch a file redirect it with KeyFileScope first. The working list and g_key_bindings are
 * globals, which is why tests that fill them put them back at the end.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/core/message_box.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/hot_keys.h"
#include "tests/support/temp_install.h"

namespace {

// The initialisers in these tests run key, command, modifiers, so KeyBinding{104, 2403, 5} is
// NUMPAD8 with Ctrl and Shift on command 2403.
bool operator_eq(const KeyBinding& a, const KeyBinding& b) {
  return a.virtual_key == b.virtual_key && a.command == b.command && a.modifiers == b.modifiers;
}

// Points the hot-key file property at a file for one test and puts the old value back.
class KeyFileScope {
 public:
  // The old value is copied before the property is overwritten, so restoring it does not depend on
  // the returned pointer staying valid.
  explicit KeyFileScope(const std::string& path) {
    const char* old = get_string_property(PROP_KEY_FILE);
    // Tells an unset property from one set to an empty string, so an unset one goes back to null.
    m_had = old != nullptr;
    if (old) m_old = old;
    set_string_property(PROP_KEY_FILE, path.c_str());
  }
  // The tests declare this after their TempDir, so it is destroyed first and the property stops
  // naming the folder before the TempDir goes.
  ~KeyFileScope() { set_string_property(PROP_KEY_FILE, m_had ? m_old.c_str() : nullptr); }

 private:
  bool m_had = false;
  std::string m_old;
};

// Code 0 means no key: null, empty and unknown words give it. Single letters match in either case,
// but longer words need their exact spelling, so "numpad8" gives 0. F1 to F24 run from 112 to 135,
// and F25 is refused.
TEST(HotKeyNames, KeyCodesFromFileWords) {
  struct Row {
    const char* name;
    int code;
  } rows[] = {
      {"a", 65},         {"A", 65},          {"z", 90},         {"7", 55},          {"NUMPAD8", 104},
      {"NUM_EQUALS", 146}, {"NUM_EQUAL", 146}, {"F1", 112},       {"F24", 135},       {"OEM_7", 222},
      {"PAGEUP", 33},    {"BACK", 8},        {"DEL", 46},       {"numpad8", 0},     {"XYZ", 0},
      {"", 0},           {nullptr, 0},       {"F25", 0},        {"ESC", 0},
  };
  for (const Row& r : rows) EXPECT_EQ(key_code_from_name(r.name), r.code) << (r.name ? r.name : "(null)");
}

// S is 1, A is 2 and C is 4. The letters are combined as bits, not added up, so "SSS" stays 1 and
// "CAS" gives 7 in whatever order. Other characters, lower case included, are skipped: "xCy" gives
// 4.
TEST(HotKeyNames, ModifierLetters) {
  struct Row {
    const char* text;
    int bits;
  } rows[] = {{"CS", 5}, {"SC", 5}, {"SSS", 1}, {"A", 2}, {"CAS", 7}, {"xCy", 4}, {"cas", 0}, {"", 0}, {nullptr, 0}};
  for (const Row& r : rows) EXPECT_EQ(key_modifiers_from_text(r.text), r.bits) << (r.text ? r.text : "(null)");
}

// A key offered for binding must survive a save and a load, so its file word has to lead back to
// the same code.
TEST(HotKeyNames, EveryBindableKeyHasNamesAndItsWordReadsBack) {
  std::set<int> seen;
  for (int vk : g_bindable_keys) {
    EXPECT_TRUE(seen.insert(vk).second) << "offered twice: " << vk;
    ASSERT_NE(key_display_name(vk), nullptr) << vk;
    ASSERT_NE(key_file_name(vk), nullptr) << vk;
    EXPECT_EQ(key_code_from_name(key_file_name(vk)), vk) << key_file_name(vk);
  }
  // Counts distinct codes, so adding or removing a bindable key means changing this number too.
  EXPECT_EQ(seen.size(), 105u);
  // The screen name and the file word are separate: "ESC" is display text and does not read back
  // as a key, while "ESCAPE" does.
  EXPECT_STREQ(key_display_name(27), "ESC");
  EXPECT_STREQ(key_file_name(27), "ESCAPE");
  EXPECT_STREQ(key_display_name(146), "Num =");
  EXPECT_STREQ(key_display_name(220), "\\|");
  EXPECT_STREQ(key_display_name(222), "'\"");
  EXPECT_EQ(key_display_name(96), nullptr);  // numeric pad 0 has no name
  EXPECT_EQ(key_file_name(0), nullptr);
}

// The table ends with a row whose name is null; that row is not part of kHotKeyCommandCount.
TEST(HotKeyCommands, TableAndExactLookup) {
  int rows = 0;
  while (g_hot_key_commands[rows].name) ++rows;
  EXPECT_EQ(rows, kHotKeyCommandCount);
  ASSERT_NE(find_hot_key_command("MV_S"), nullptr);
  EXPECT_EQ(find_hot_key_command("MV_S")->command, 2409);
  EXPECT_EQ(find_hot_key_command("MV_SE")->command, 2410);
  EXPECT_EQ(find_hot_key_command("mv_s"), nullptr);
  EXPECT_EQ(find_hot_key_command("MV_M_OF"), nullptr);  // the play client's own name
  EXPECT_EQ(find_hot_key_command("ACT_CEN_Q")->command, 2503);
  EXPECT_STREQ(hot_key_command_by_id(2237)->name, "END_TURN");
}

// A binding is appended when the command is known and the key word gives a nonzero code. Other
// lines are dropped without disturbing the list, so seven calls leave two entries.
TEST(HotKeyBindings, LinesOfTheFile) {
  std::vector<KeyBinding> list;
  add_binding_from_text("MV_N", "a", nullptr, list);           // lower case letter
  add_binding_from_text("MV_N", "NUMPAD8", "CS", list);        // Ctrl and Shift
  add_binding_from_text("NOPE", "A", nullptr, list);           // unknown command
  add_binding_from_text("M", "A", nullptr, list);              // name too short
  add_binding_from_text("MV_N", "", nullptr, list);            // no key
  add_binding_from_text("MV_N", "NOT_A_KEY", nullptr, list);   // unknown key word
  add_binding_from_text(nullptr, "A", nullptr, list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(operator_eq(list[0], KeyBinding{65, 2403, 0}));
  EXPECT_TRUE(operator_eq(list[1], KeyBinding{104, 2403, KEY_MOD_CTRL | KEY_MOD_SHIFT}));
}

// The table is searched in order, so command 2237 shows plain Q although Ctrl+E is bound to it as
// well.
TEST(HotKeyBindings, MenusShowTheFirstBindingOfACommand) {
  // The checks below are all EXPECT, which do not leave the test, so the restore at the end is
  // reached.
  std::vector<KeyBinding> saved = g_key_bindings;
  g_key_bindings = {{'Q', 2237, 0}, {'E', 2237, KEY_MOD_CTRL}, {'X', 140, KEY_MOD_ALT}};
  int vk = 0, mods = 0;
  hot_key_for_command(2237, vk, mods);
  EXPECT_EQ(vk, 'Q');
  EXPECT_EQ(mods, 0);
  hot_key_for_command(140, vk, mods);
  EXPECT_EQ(vk, 'X');
  EXPECT_EQ(mods, KEY_MOD_ALT);
  // An unbound command overwrites both outputs, clearing the X and Alt left by the previous call;
  // the key becomes -1, not 0.
  hot_key_for_command(9999, vk, mods);
  EXPECT_EQ(vk, -1);
  EXPECT_EQ(mods, 0);
  g_key_bindings = saved;
}

TEST(HotKeyFile, ReadsOnlyItsSection) {
  testsupport::TempDir dir;
  std::string path = dir.file("keys.txt");
  // Lines before the section, in another section, after its end marker or with fewer than two
  // fields must all be passed over, which leaves two.
  testsupport::write_file(path,
                          "# [**][GAME_CLIENT] in a comment starts nothing\r\n"
                          "[MV_S][DOWN]\r\n"
                          "[**][OTHER]\r\n"
                          "[MV_E][RIGHT]\r\n"
                          "[**][DONE]\r\n"
                          "[**][GAME_CLIENT]\r\n"
                          "[MV_N][a]\r\n"
                          "[ONLY_ONE_FIELD]\r\n"
                          "not a field at all\r\n"
                          "[MV_N_OF][NUMPAD8][CS]\r\n"
                          "[**][DONE]\r\n"
                          "[MV_W][LEFT]\r\n");
  KeyFileScope scope(path);
  std::vector<std::string> lines;
  // The modifier argument is null when a line has no third field, and a std::string must not be
  // built from null.
  ASSERT_TRUE(read_hot_key_file("GAME_CLIENT", [&](const char* c, const char* k, const char* m) {
    lines.push_back(std::string(c) + "|" + k + "|" + (m ? m : "-"));
  }));
  EXPECT_EQ(lines, (std::vector<std::string>{"MV_N|a|-", "MV_N_OF|NUMPAD8|CS"}));

  std::vector<KeyBinding> list;
  ASSERT_TRUE(read_hot_key_section("GAME_CLIENT", list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(operator_eq(list[1], KeyBinding{104, 2394, 5}));
}

TEST(HotKeyFile, LoadingFallsBackToBuiltInBindingsOnlyWithoutAFile) {
  testsupport::TempDir dir;
  // The leftover entry shows that loading empties the list before anything is added.
  std::vector<KeyBinding> bindings{{'Z', 1, 0}};
  int defaults = 0, loaded = 0, added = 0;
  auto add = [&](const char*, const char*, const char*) { ++added; };
  auto on_loaded = [&] { ++loaded; };
  auto on_defaults = [&] { ++defaults; };
  {
    KeyFileScope scope(dir.file("missing.txt"));
    load_hot_keys_with("GAME_CLIENT", bindings, add, on_loaded, on_defaults);
    EXPECT_TRUE(bindings.empty());
    EXPECT_EQ(defaults, 1);
    EXPECT_EQ(loaded, 0);
  }
  testsupport::write_file(dir.file("keys.txt"), "[**][MAP_EDITOR]\r\n[ME_UNDO][X]\r\n[**][DONE]\r\n");
  KeyFileScope scope(dir.file("keys.txt"));
  // An existing file counts as loaded even without the section, so the built-in bindings stay out
  // and nothing is added.
  load_hot_keys_with("GAME_CLIENT", bindings, add, on_loaded, on_defaults);  // no such section
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(added, 0);
  // A null section name takes the defaults path although the file exists.
  load_hot_keys_with(nullptr, bindings, add, on_loaded, on_defaults);
  EXPECT_EQ(defaults, 2);
}

TEST(HotKeyFile, RoundTripKeepsEveryKeyAndModifier) {
  testsupport::TempDir dir;
  KeyFileScope scope(dir.file("keys.txt"));
  g_hot_key_working_list = {{146, 2403, 0},                                 // numeric pad equals
                            {146, 2409, KEY_MOD_CTRL | KEY_MOD_SHIFT},
                            {'A', 2034, KEY_MOD_ALT},
                            {222, 2237, KEY_MOD_CTRL | KEY_MOD_ALT | KEY_MOD_SHIFT},
                            {135, 140, 0}};
  ASSERT_TRUE(save_hot_keys());
  std::string text = testsupport::read_file(dir.file("keys.txt"));
  // Without modifiers the third field is left out altogether, not written as empty brackets.
  EXPECT_NE(text.find("[MV_N][NUM_EQUALS]\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[MV_S][NUM_EQUALS][CS]\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[END_TURN][OEM_7][CAS]\r\n"), std::string::npos) << text;
  // With start position 0, rfind can match at the very beginning alone, so the section header must
  // open the file.
  EXPECT_EQ(text.rfind("[**][GAME_CLIENT]\r\n", 0), 0u) << text;

  std::vector<KeyBinding> back;
  ASSERT_TRUE(read_hot_key_section("GAME_CLIENT", back));
  ASSERT_EQ(back.size(), g_hot_key_working_list.size());
  // Compared by index, so the order of bindings has to survive as well; menus depend on it, since
  // they show the first match.
  for (std::size_t i = 0; i < back.size(); ++i) EXPECT_TRUE(operator_eq(back[i], g_hot_key_working_list[i])) << i;
  g_hot_key_working_list.clear();
}

// The dialog used to write a fresh file with only its own bindings: other
// sections and the lines of bindings it does not show (the play client's
// MV_M_OF) were lost.
TEST(HotKeyFile, SavingKeepsOtherSectionsAndBindingsTheDialogDoesNotShow) {
  testsupport::TempDir dir;
  std::string path = dir.file("keys.txt");
  testsupport::write_file(path,
                          "# Default key bindings of the play screen.\r\n"
                          "[**][GAME_CLIENT]\r\n"
                          "[MV_N][UP]\r\n"
                          "[MV_M_OF][NUMPAD5][C]\r\n"
                          "[**][DONE]\r\n"
                          "[**][MAP_EDITOR]\r\n"
                          "[ME_UNDO][X]\r\n"
                          "[**][DONE]\r\n");
  KeyFileScope scope(path);
  g_hot_key_working_list = {{40, 2409, 0}};  // MV_S on Down; MV_N was deleted in the dialog
  ASSERT_TRUE(save_hot_keys());
  // MV_N is in the command table but not in the working list, so its line goes. MV_M_OF is not in
  // the table, so its line is kept word for word, after the newly written bindings.
  EXPECT_EQ(testsupport::read_file(path),
            "# Default key bindings of the play screen.\r\n"
            "[**][GAME_CLIENT]\r\n"
            "[MV_S][DOWN]\r\n"
            "[MV_M_OF][NUMPAD5][C]\r\n"
            "[**][DONE]\r\n"
            "[**][MAP_EDITOR]\r\n"
            "[ME_UNDO][X]\r\n"
            "[**][DONE]\r\n");

  // The play client's reader still gets its extra binding after the save.
  std::vector<std::string> names;
  read_hot_key_file("GAME_CLIENT", [&](const char* c, const char*, const char*) { names.emplace_back(c); });
  EXPECT_EQ(names, (std::vector<std::string>{"MV_S", "MV_M_OF"}));

  // A second save changes nothing more.
  ASSERT_TRUE(save_hot_keys());
  std::string again = testsupport::read_file(path);
  // First and last occurrence coincide, so the second save did not write the kept line twice.
  EXPECT_EQ(again.find("[MV_M_OF]"), again.rfind("[MV_M_OF]"));
  g_hot_key_working_list.clear();
}

// The new section goes behind the existing text with its own end marker, and the other section
// stays byte for byte the same.
TEST(HotKeyFile, FileWithoutTheSectionGetsItAppended) {
  testsupport::TempDir dir;
  std::string path = dir.file("keys.txt");
  testsupport::write_file(path, "[**][MAP_EDITOR]\r\n[ME_UNDO][X]\r\n[**][DONE]\r\n");
  KeyFileScope scope(path);
  g_hot_key_working_list = {{'C', 140, 0}};
  ASSERT_TRUE(save_hot_keys());
  EXPECT_EQ(testsupport::read_file(path),
            "[**][MAP_EDITOR]\r\n[ME_UNDO][X]\r\n[**][DONE]\r\n[**][GAME_CLIENT]\r\n[SCR_CENTER][C]\r\n[**][DONE]\r\n");
  g_hot_key_working_list.clear();
}

TEST(HotKeyFile, AFailedSaveSaysSoAndLeavesTheOldFile) {
  testsupport::TempDir dir;
  // The parent folder does not exist, so the file cannot be created.
  KeyFileScope scope(dir.file("no_such_folder/keys.txt"));
  std::string box;
  // Catches the error text instead of showing a box that would wait for a click.
  auto old_hook = plat::set_message_box_hook([&](void*, const std::string& text, const std::string&, unsigned) {
    box = text;
    return plat::IDOK;
  });
  g_hot_key_working_list = {{'C', 140, 0}};
  EXPECT_FALSE(save_hot_keys());
  EXPECT_EQ(box, "Save to file failed\r\n\r\n" + dir.file("no_such_folder/keys.txt") + ": No such file or directory");
  // The hook refers to the local string box, so it must be taken out before the test returns.
  plat::set_message_box_hook(old_hook);
  g_hot_key_working_list.clear();
}

}  // namespace
