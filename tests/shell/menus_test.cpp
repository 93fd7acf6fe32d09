/*
 * Builds menus from their ids and tables and reads them back through the plat calls, by position
 * or by command id. Captions depend on global state: the loaded texts, the key bindings, the hot
 * key lookup and the recent-game properties. The fixture saves and neutralises the last three
 * before each test and puts them back afterwards. A test therefore sets the globals first, then
 * builds a menu, checks it and destroys it before the next build. A changed global is expected to
 * show only in a menu built after the change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/menu.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/texts.h"
#include "shell/hot_keys.h"
#include "shell/menus.h"

namespace {

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before any build, since captions such as that of command 2271 are message texts.
    load_texts();
    m_bindings = g_key_bindings;
    m_lookup = g_menu_hot_key_lookup;
    // A build finds key names through this pointer, so it is set for every test; the old value is
    // already kept in m_lookup.
    g_menu_hot_key_lookup = hot_key_for_command;
    g_key_bindings.clear();
    for (int i = 0; i < 4; ++i) {
      // The value goes into a std::string before the next line clears the property, so the saved
      // copy does not depend on the returned pointer. An unset property is kept as "".
      const char* v = get_string_property(PROP_RECENT_FN1 + i);
      m_recent[i] = v ? v : "";
      set_string_property(PROP_RECENT_FN1 + i, nullptr);
    }
  }
  void TearDown() override {
    g_key_bindings = m_bindings;
    g_menu_hot_key_lookup = m_lookup;
    // Unset and empty were both saved as "", so both are written back as null. The loop relies on
    // the four recent-game ids being consecutive from PROP_RECENT_FN1.
    for (int i = 0; i < 4; ++i)
      set_string_property(PROP_RECENT_FN1 + i, m_recent[i].empty() ? nullptr : m_recent[i].c_str());
  }

  std::vector<KeyBinding> m_bindings;
  MenuHotKeyLookup m_lookup = nullptr;
  std::string m_recent[4];
};

// Every item of a menu and its sub-menus: id and text.
void walk(plat::Hmenu m, std::vector<std::pair<unsigned, std::string>>& items, int& popups) {
  // Items are appended depth first, so one list covers the whole tree. A popup adds to the count
  // and not to the list, and separators, which report id 0xFFFFFFFF, are left out of both.
  for (int i = 0; i < plat::menu_item_count(m); ++i) {
    if (plat::Hmenu sub = plat::sub_menu(m, i)) {
      ++popups;
      // A popup is found by its index, hence MF_BYPOSITION; ordinary items below are looked up by
      // command id.
      EXPECT_FALSE(plat::menu_item_text(m, static_cast<unsigned>(i), plat::MF_BYPOSITION).empty());
      walk(sub, items, popups);
    } else if (plat::menu_item_id(m, i) != 0xFFFFFFFF) {
      unsigned id = plat::menu_item_id(m, i);
      items.emplace_back(id, plat::menu_item_text(m, id));
    }
  }
}

TEST_F(MenuTest, EveryBuiltInMenuBuilds) {
  // Menu id, top-level popups, first caption, a command it holds.
  struct Row {
    int id;
    int popups;
    const char* first;
    unsigned command;
    const char* command_text;
  } rows[] = {
      {104, 6, "Program", 2673, "Key Bind Settings"}, {105, 7, "Program", 2352, "Choose Default Configuration"},
      {128, 9, "Program", 2390, "Auto Save - By Turn"}, {161, 5, "Program", 160, "Change Perspective..."},
      {237, 7, "Program", 2292, "Run Blind..."},       {238, 6, "Program", 2291, "Go To End"},
      {148, 4, "Program", 106, "Remote Connect"},       {151, 4, "Program", 2667, "Save Sound Preferences"},
      {171, 4, "Program", 2919, "Convert QRIX Scenario"}, {205, 3, "Program", 212, "Terrain Reference Window"},
      {214, 3, "Program", 202, "New Terrain DB"},       {2433, 1, "Program", 107, "Back to Main Menu"},
      {2946, 1, "Strategic Map", 2945, "Show Units"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    plat::Hmenu m = create_menu_by_id(r.id);
    // An assertion here ends the whole test, so the rows after a menu that fails to build are not
    // checked.
    ASSERT_NE(m, nullptr);
    // This counts top-level entries alone. Menu 104 must have exactly 6, however many popups are
    // nested below them.
    EXPECT_EQ(plat::menu_item_count(m), r.popups);
    EXPECT_EQ(plat::menu_item_text(m, 0, plat::MF_BYPOSITION), r.first);
    std::vector<std::pair<unsigned, std::string>> items;
    int popups = 0;
    walk(m, items, popups);
    bool found = false;
    for (const auto& [id, text] : items) {
      EXPECT_FALSE(text.empty()) << id;
      // Assigned, not accumulated: if a command occurs twice in a menu, the text of its last
      // occurrence decides.
      if (id == r.command) found = text == r.command_text;
    }
    EXPECT_TRUE(found) << r.command;
    plat::destroy_menu(m);
  }
  // An unknown id and a null table both give a null menu, so callers can test the result.
  EXPECT_EQ(create_menu_by_id(999), nullptr);
  EXPECT_EQ(create_menu_bar(nullptr), nullptr);
}

TEST_F(MenuTest, HelpPopupAndNestedPopups) {
  plat::Hmenu m = create_menu_by_id(104);
  ASSERT_NE(m, nullptr);
  // Positions count from zero, so 5 is the last of the six popups that menu 104 has.
  plat::Hmenu help = plat::sub_menu(m, 5);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(plat::menu_item_text(m, 5, plat::MF_BYPOSITION), "Help");
  EXPECT_EQ(plat::menu_item_count(help), 6);  // About, Tutorials, Manual, Rules, Units, User's Guide
  // About, Tutorials and Manual take positions 0 to 2, which puts Rules at 3.
  plat::Hmenu rules = plat::sub_menu(help, 3);
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(plat::menu_item_count(rules), 11);
  EXPECT_EQ(plat::menu_item_id(rules, 0), 2879u);
  EXPECT_EQ(plat::menu_item_id(rules, 1), 0xFFFFFFFFu);  // separator
  plat::destroy_menu(m);

  // The queue rules item takes its text from message text 675.
  m = create_menu_by_id(128);
  EXPECT_EQ(plat::menu_item_text(m, 2271), "Ignore \"Ignored Types\"");
  plat::destroy_menu(m);
}

// The key name follows a tab in the caption. Modifiers are named in the fixed order Alt, Ctrl,
// Shift. A key without a name drops the whole suffix: key 96 with Ctrl gives no tab and no "Ctrl+"
// either.
TEST_F(MenuTest, ItemsShowTheBoundKey) {
  struct Row {
    KeyBinding binding;
    const char* text;
  } rows[] = {
      {{116, 2436, KEY_MOD_CTRL | KEY_MOD_SHIFT}, "Game Summary...\tCtrl+Shift+F5"},
      {{146, 2436, KEY_MOD_ALT | KEY_MOD_CTRL | KEY_MOD_SHIFT}, "Game Summary...\tAlt+Ctrl+Shift+Num ="},
      {{'G', 2436, 0}, "Game Summary...\tG"},
      {{96, 2436, KEY_MOD_CTRL}, "Game Summary..."},  // a key without a name
      {{'G', 2437, 0}, "Game Summary..."},            // another command's key
  };
  for (const Row& r : rows) {
    // Replaces the whole list, so each row is tested with a single binding, and it must precede
    // the build that reads it.
    g_key_bindings = {r.binding};
    plat::Hmenu m = create_menu_by_id(128);
    EXPECT_EQ(plat::menu_item_text(m, 2436), r.text);
    plat::destroy_menu(m);
  }
  // Rebinding shows on the next build; without a lookup only the text shows.
  g_key_bindings = {{'H', 2436, 0}};
  plat::Hmenu m = create_menu_by_id(128);
  EXPECT_EQ(plat::menu_item_text(m, 2436), "Game Summary...\tH");
  plat::destroy_menu(m);
  // The binding for H is still in the list, so the missing suffix below comes from the null lookup
  // alone.
  g_menu_hot_key_lookup = nullptr;
  m = create_menu_by_id(128);
  EXPECT_EQ(plat::menu_item_text(m, 2436), "Game Summary...");
  plat::destroy_menu(m);
}

TEST_F(MenuTest, RecentGamesPopupOnlyWithRecentGames) {
  plat::Hmenu m = create_menu_by_id(104);
  plat::Hmenu play = plat::sub_menu(m, 1);
  ASSERT_NE(play, nullptr);
  ASSERT_EQ(plat::menu_item_count(play), 5);  // 106, separator, 155, separator, 2843
  EXPECT_EQ(plat::menu_item_id(play, 2), 155u);
  EXPECT_EQ(plat::menu_item_id(play, 3), 0xFFFFFFFFu);
  // A separator has no sub-menu, so this shows that no empty recent popup was left in the place
  // where it would go.
  EXPECT_EQ(plat::sub_menu(play, 3), nullptr);
  EXPECT_EQ(plat::menu_item_id(play, 4), 2843u);
  plat::destroy_menu(m);

  set_string_property(PROP_RECENT_FN1, "first.qsg");
  set_string_property(PROP_RECENT_FN2, "second.qsg");
  m = create_menu_by_id(104);
  play = plat::sub_menu(m, 1);
  // The popup brings its own separator: 5 + 2 = 7 entries, and 2843 moves from position 4 to 6.
  ASSERT_EQ(plat::menu_item_count(play), 7);  // 106, sep, 155, sep, recent popup, sep, 2843
  plat::Hmenu recent = plat::sub_menu(play, 4);
  ASSERT_NE(recent, nullptr);
  EXPECT_EQ(plat::menu_item_text(play, 4, plat::MF_BYPOSITION), "Recent Games...");
  ASSERT_EQ(plat::menu_item_count(recent), 2);
  // Command ids follow the slot: slot 0 is 2824 and slot 1 is 2825.
  EXPECT_EQ(plat::menu_item_id(recent, 0), 2824u);
  EXPECT_EQ(plat::menu_item_text(recent, 2824), "first.qsg");
  EXPECT_EQ(plat::menu_item_id(recent, 1), 2825u);
  EXPECT_EQ(plat::menu_item_text(recent, 2825), "second.qsg");
  plat::destroy_menu(m);

  // Up to the first empty entry only.
  set_string_property(PROP_RECENT_FN1, nullptr);
  // The second slot still holds "second.qsg", yet the popup disappears: the scan stops at the
  // empty first slot and does not close the gap.
  m = create_menu_by_id(104);
  EXPECT_EQ(plat::menu_item_count(plat::sub_menu(m, 1)), 5);
  plat::destroy_menu(m);
}

TEST_F(MenuTest, PopupTablesUseTheirOwnTexts) {
  std::string long_text(200, 'x');
  // The table is a flat list in which MENU_POPUP opens a level and MENU_END closes one. The first
  // end closes "More" and the second the table itself. Texts are pointers stored as integers, so
  // long_text has to outlive the build.
  const MenuRow rows[] = {
      {MENU_ITEM, reinterpret_cast<intptr_t>("Center"), 140},
      {MENU_SEPARATOR, 0, 0},
      {MENU_POPUP, reinterpret_cast<intptr_t>("More"), 0},
      {MENU_ITEM, reinterpret_cast<intptr_t>(long_text.c_str()), 141},
      {MENU_ITEM, 0, 142},  // no text: no item
      {MENU_END, 0, 0},
      {MENU_END, 0, 0},
  };
  g_key_bindings = {{'C', 140, KEY_MOD_CTRL}};
  plat::Hmenu m = create_popup_menu(rows);
  ASSERT_NE(m, nullptr);
  // Center, the separator and "More" count; the items inside "More" do not.
  ASSERT_EQ(plat::menu_item_count(m), 3);
  EXPECT_EQ(plat::menu_item_text(m, 140), "Center\tCtrl+C");
  plat::Hmenu more = plat::sub_menu(m, 2);
  ASSERT_NE(more, nullptr);
  ASSERT_EQ(plat::menu_item_count(more), 1);
  // Captions are cut: of the 200 characters given, 119 remain.
  EXPECT_EQ(plat::menu_item_text(more, 141), std::string(119, 'x'));
  plat::destroy_menu(m);
}

}  // namespace
