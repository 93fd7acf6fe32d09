// Help pages by topic, what help refuses to open, every topic of the program
// resolving to a page, and tutorials: reading .qtu files, the chooser and the
// viewer as a person clicks through them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/profile.h"
#include "platform/gui/common_dialogs.h"
#include "platform/gui/controls.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "shell/dialog_toolkit.h"
#include "shell/help.h"
#include "shell/program.h"
#include "shell/tutorials.h"
#include "tests/shell/shell_test_util.h"
#include "tests/support/temp_install.h"

namespace {

using namespace plat;
namespace fs = std::filesystem;

// canonical follows symbolic links, so the expected URLs still match when the temporary folder is
// itself reached through a link. It throws if the path does not exist.
std::string real(const std::string& path) { return fs::canonical(path).string(); }

// Builds a small help folder and replaces the shell's open call with a recorder, so no browser
// starts. Tests read the requested targets from opened and choose the reported result through
// open_answer.
class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install.write("Data/help/index.html", "<html></html>");
    install.write("Data/help/rules.htm", "<html></html>");
    install.write("Data/help/sub/deep.html", "<html></html>");
    install.write("Data/help/notes.txt", "text");
    // A second temporary folder, so that its page truly lies outside the installation.
    outside.reset(new testsupport::TempDir);
    testsupport::write_file(outside->file("secret.html"), "<html></html>");
    // By its name link.html is a plain page of the help folder; only following the link shows that
    // it leads out.
    ASSERT_EQ(symlink(outside->file("secret.html").c_str(), install.path("Data/help/link.html").c_str()), 0);
    reset_property_store();
    load_properties();
    // The lambda reads open_answer at call time, so a test can switch it halfway through.
    old_hook = set_shell_open_hook([this](const std::string& target) {
      opened.push_back(target);
      return open_answer;
    });
  }
  // The hook captures this, so it has to be taken out before the fixture is destroyed.
  void TearDown() override { set_shell_open_hook(old_hook); }

  testsupport::TempInstall install;
  std::unique_ptr<testsupport::TempDir> outside;
  std::vector<std::string> opened;
  bool open_answer = true;
  ShellOpenHook old_hook;
};

TEST_F(HelpTest, PagesInsideTheHelpFolderOpenAsFileUrls) {
  std::string error;
  EXPECT_EQ(help_page_url("index.html", error), "file://" + real(install.path("Data/help/index.html")));
  EXPECT_EQ(error, "");
  // The name is matched without regard to case, and the URL carries the spelling found on disk:
  // RULES.HTM becomes rules.htm.
  EXPECT_EQ(help_page_url("RULES.HTM", error), "file://" + real(install.path("Data/help/rules.htm")));
  // Backslashes count as separators, as names in help.ini may be written that way.
  EXPECT_EQ(help_page_url("sub\\deep.html", error), "file://" + real(install.path("Data/help/sub/deep.html")));
  // A bare # would start a fragment and a bare % an escape, so both are encoded along with the
  // space. The slashes stay.
  EXPECT_EQ(file_url("/a b/c#d%.html"), "file:///a%20b/c%23d%25.html");
}

TEST_F(HelpTest, NamesThatLeaveTheFolderOrAreNoPagesAreRefused) {
  struct Case {
    const char* name;
    const char* reason;
  };
  // The names that leave the folder end in .html, so it is the location and not the file type that
  // refuses them. The type is judged by the last extension, which is why index.html.exe is no
  // page.
  const Case cases[] = {
      {"../Properties.ini.html", "outside the help folder"},
      {"sub/../../index.html", "outside the help folder"},
      {"..\\index.html", "outside the help folder"},
      {"/etc/passwd.html", "outside the help folder"},
      {"C:\\help\\index.html", "outside the help folder"},
      {"link.html", "outside the help folder"},  // a symbolic link out of the folder
      {"notes.txt", "not an HTML page"},
      {"index.html.exe", "not an HTML page"},
      {"", "outside the help folder"},
      {"missing.html", "was not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(help_page_url(c.name, error), "");
    // The reason is searched for as part of the message, since the message may also name the page.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST_F(HelpTest, ATopicOpensItsPageAndARefusedOneIsReportedNotOpened) {
  install.write("Data/help.ini", "[HELP]\r\nHF_119=rules.htm\r\nHF_120=..\\Properties.ini\r\n");
  auto* screen = new shelltest::RecordingScreen;
  shelltest::MainWindow main(screen);
  screen->show_help_topic(119);
  // show_help_topic reaches the hook before it returns, so the result can be checked at once.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "file://" + real(install.path("Data/help/rules.htm")));
  // A topic missing from help.ini opens the index.
  EXPECT_EQ(help_file_for_topic(777), "index.html");
  post_help_topic(777);
  // post_help_topic only queues the request, so messages must be pumped until the second target
  // arrives.
  ASSERT_TRUE(shelltest::pump_until([&] { return opened.size() == 2; }));
  EXPECT_EQ(opened[1], "file://" + real(install.path("Data/help/index.html")));

  screen->show_help_topic(120);
  // The count is still two: the refused page did not reach the open hook and only produced a
  // message box.
  EXPECT_EQ(opened.size(), 2u);
  ASSERT_EQ(screen->boxes.size(), 1u);
  // help.ini names it "..\Properties.ini"; the player reads a path of this system.
  EXPECT_NE(screen->boxes[0].find("Help: The help page \"../Properties.ini\" lies outside"), std::string::npos);

  // No browser: the user is told where the pages are.
  open_answer = false;
  screen->show_help_topic(119);
  ASSERT_EQ(screen->boxes.size(), 2u);
  // The message points to index.html although topic 119 names rules.htm, so the user gets the
  // entry page of the help.
  EXPECT_EQ(screen->boxes[1],
            "File Association Error: You do not have HTML files associated properly\r\non your computer for a web "
            "browser to examine.\r\nYou will need to do this, or open the help files\r\ndirectly, at " +
                install.root() + "/Data/help/index.html");
}

// Every topic the program opens (The Manual, the Rules and User's Guide items,
// the banner) has its own page, and every page's links lead to pages that exist.
TEST(HelpPages, EveryTopicOfTheProgramResolvesToAPageOfTheInstallation) {
  testsupport::TempInstall install;
  const fs::path source = fs::path(QUORVALE_SOURCE_DIR) / "Data";
  // The help pages and help.ini of the source tree are copied into a temporary installation, so
  // the checks below run on the real content.
  fs::copy(source / "help", fs::path(install.data()) / "help", fs::copy_options::recursive);
  fs::copy_file(source / "help.ini", fs::path(install.data()) / "help.ini");
  reset_property_store();
  load_properties();
  const std::string ini = install.path("Data/help.ini");
  // Together with the two loops this makes 2 + 21 + 9 = 32 topics. A new topic in the program has
  // to be added here to be covered.
  std::vector<int> topics = {1, 140};
  for (int t = 119; t <= 139; ++t) topics.push_back(t);
  for (int t = 300; t <= 308; ++t) topics.push_back(t);
  std::set<std::string> pages;
  for (int topic : topics) {
    SCOPED_TRACE("topic " + std::to_string(topic));
    const std::string key = "HF_" + std::to_string(topic);
    // help.ini is asked directly with an empty default. help_file_for_topic would hide a missing
    // key by answering index.html.
    EXPECT_NE(get_profile_string("HELP", key.c_str(), "", ini), "") << "no page of its own";
    std::string error;
    EXPECT_NE(help_page_url(help_file_for_topic(topic), error), "") << error;
    pages.insert(help_file_for_topic(topic));
  }
  // The set drops duplicates, so equal sizes mean that no two topics share a page.
  EXPECT_EQ(pages.size(), topics.size()) << "every topic has a page of its own";
  // Goes through the keys of the file itself, which also catches entries that belong to none of
  // the topics listed above.
  for (const std::string& key : get_profile_keys("HELP", ini)) {
    std::string error;
    EXPECT_NE(help_page_url(get_profile_string("HELP", key.c_str(), "", ini), error), "") << key << ": " << error;
  }
  for (const auto& entry : fs::recursive_directory_iterator(install.data() + "/help")) {
    if (entry.path().extension() != ".html") continue;
    const std::string text = testsupport::read_file(entry.path().string());
    EXPECT_NE(text.find("<title>"), std::string::npos) << entry.path();
    // The search resumes one character after the last hit, so it finds each link in turn until
    // npos.
    for (std::size_t at = text.find("href=\""); at != std::string::npos; at = text.find("href=\"", at + 1)) {
      // href=" is six characters long. With a hit at 10 and the closing quote at 22, the target
      // starts at 16 and is 22 - 6 - 10 = 6 characters long, as in a.html.
      const std::string target = text.substr(at + 6, text.find('"', at + 6) - at - 6);
      // A colon marks a target with a scheme and a leading # a place in the same page. Neither
      // names a file to look for.
      if (target.find(':') != std::string::npos || target.front() == '#') continue;
      EXPECT_TRUE(fs::exists(entry.path().parent_path() / target)) << entry.path() << " links " << target;
    }
  }
}

// ---- reading tutorials

TEST(TutorialFiles, PagesTitleAndTheEndsOfLines) {
  // One input with the expected return value, title and pages. When ok is false the title and
  // pages are still compared, so a failed parse must leave them empty.
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    std::string title;
    std::vector<std::string> pages;
  };
  // The first line is the title. TUT_LINE closes a page and starts the next, and TUT_END closes
  // the last one. Lines inside a page are joined with a carriage return and line feed whatever the
  // file uses, so A and B become "A\r\nB".
  const std::vector<Case> cases = {
      {"three pages", "T\nA\nB\nTUT_LINE\nC\nTUT_LINE\nD\nTUT_END\n", true, "T", {"A\r\nB", "C", "D"}},
      {"last line without a line feed", "T\nA\nTUT_END", true, "T", {"A"}},
      {"a page not closed is lost", "T\nA\nTUT_LINE\nB", true, "T", {"A"}},
      {"carriage returns", "T\r\nA\r\nTUT_LINE\r\nB\r\nTUT_END\r\n", true, "T", {"A", "B"}},
      {"empty pages count", "T\nTUT_LINE\nTUT_END\n", true, "T", {"", ""}},
      {"text after the end is not used", "T\nA\nTUT_END\nB\nTUT_LINE\n", true, "T", {"A"}},
      {"markers only as whole lines", "T\n TUT_END\nTUT_END \nTUT_END\n", true, "T", {" TUT_END\r\nTUT_END "}},
      {"title only", "Just a title", true, "Just a title", {}},
      {"empty file", "", false, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TutorialText t;
    EXPECT_EQ(parse_tutorial(c.bytes, t), c.ok);
    EXPECT_EQ(t.title, c.title);
    EXPECT_EQ(t.pages, c.pages);
  }
}

TEST(TutorialFiles, WhatIsReadIsBounded) {
  // Both limits are exceeded in one input: the first text line by 50 characters, the page count by
  // 20.
  std::string bytes = "T\n" + std::string(kMaxTutorialLineChars + 50, 'x') + "\n";
  // The first marker closes the page with the long line and the rest close empty pages, which
  // count as well.
  for (std::size_t i = 0; i < kMaxTutorialPages + 20; ++i) bytes += "TUT_LINE\n";
  TutorialText t;
  ASSERT_TRUE(parse_tutorial(bytes, t));
  // Input beyond a limit is cut off and the parse still succeeds.
  ASSERT_EQ(t.pages.size(), kMaxTutorialPages);
  EXPECT_EQ(t.pages[0].size(), kMaxTutorialLineChars);
}

// ---- the chooser and the viewer

class TutorialWindows : public ::testing::Test {
 protected:
  // The three files cover what the chooser must tell apart: a good tutorial, an empty one with an
  // upper-case extension, and a text file it must not list.
  void SetUp() override {
    install.write("Data/help/tutorials/three.qtu",
                  "Three Pages\nPage one text\nTUT_LINE\nPage two text\nTUT_LINE\nPage three\ntext\nTUT_END");
    install.write("Data/help/tutorials/broken.QTU", "");
    install.write("Data/help/tutorials/readme.txt", "not a tutorial\n");
    install.write("Data/help.ini", "[HELP]\r\nHF_1=manual.html\r\n");
    install.write("Data/help/manual.html", "<html></html>");
    old_hook = set_shell_open_hook([this](const std::string& target) {
      opened.push_back(target);
      return true;
    });
    reset_property_store();
    load_properties();
    // Templates and colours are set up before the main window exists, since the dialogs opened
    // through it need both.
    register_shell_dialog_templates();
    create_color_scheme();
    main = std::make_unique<shelltest::MainWindow>(screen);
    show_window(g_main_window, SW_SHOW);
  }
  // Takes things down in reverse: the tutorial windows close first, then the main window, and the
  // colours go once no window can paint with them. The hook goes last because it captures this.
  void TearDown() override {
    close_tutorial_windows();
    main.reset();
    delete_color_scheme();
    set_shell_open_hook(old_hook);
  }
  // The click goes through simulated mouse input, and pumping afterwards lets the dialog handle it
  // before the test looks at the result.
  void click(Hwnd dialog, int id) {
    simulate_click(dialog_item(dialog, id));
    pump_pending();
  }
  testsupport::TempInstall install;
  shelltest::RecordingScreen* screen = new shelltest::RecordingScreen;
  std::unique_ptr<shelltest::MainWindow> main;
  std::vector<std::string> opened;
  ShellOpenHook old_hook;
};

TEST_F(TutorialWindows, AThreePageTutorialIsReadPageByPageUntilDone) {
  // Opens the chooser by the main window's command, so the route from the command to the dialog is
  // tested too.
  send_message(g_main_window, WM_COMMAND, 2931, 0);
  Hwnd chooser = tutorial_chooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(window_text(chooser), "GameTutorials");
  Hwnd list = dialog_item(chooser, IDC_TUTORIAL_LIST);
  ASSERT_EQ(list_box_count(list), 2);  // the empty file has an empty title; the .txt is no tutorial

  // The empty tutorial cannot be viewed: the chooser stays.
  const int broken = list_box_find_exact(list, "");
  // Rows are looked up by title, so the test does not depend on the order of the list.
  const int three = list_box_find_exact(list, "Three Pages");
  ASSERT_GE(broken, 0);
  ASSERT_GE(three, 0);
  list_box_set_cur_sel(list, broken);
  click(chooser, IDOK);
  EXPECT_EQ(tutorial_chooser(), chooser);
  EXPECT_EQ(tutorial_viewer(), nullptr);

  list_box_set_cur_sel(list, three);
  click(chooser, IDOK);
  // The viewer is waited for with a pump, as it need not exist when the click has been handled.
  ASSERT_TRUE(shelltest::pump_until([] { return tutorial_viewer() != nullptr; }));
  EXPECT_EQ(tutorial_chooser(), nullptr);
  Hwnd viewer = tutorial_viewer();
  EXPECT_EQ(window_text(viewer), "Three Pages     Page 1");
  // There is nothing before page one, so Back is disabled until the reader moves on.
  EXPECT_FALSE(is_enabled(dialog_item(viewer, IDC_TUTORIAL_BACK)));
  EXPECT_EQ(dialog_item_text(viewer, IDOK), "Next");
  EXPECT_EQ(dialog_item_text(viewer, IDC_TUTORIAL_TEXT), "Page one text");

  click(viewer, IDOK);
  EXPECT_EQ(window_text(viewer), "Three Pages     Page 2");
  EXPECT_TRUE(is_enabled(dialog_item(viewer, IDC_TUTORIAL_BACK)));
  click(viewer, IDC_TUTORIAL_BACK);
  EXPECT_EQ(window_text(viewer), "Three Pages     Page 1");
  click(viewer, IDOK);
  // Two clicks lead from page one to page three, the last, where the same IDOK button changes its
  // text to Done.
  click(viewer, IDOK);
  EXPECT_EQ(window_text(viewer), "Three Pages     Page 3");
  EXPECT_EQ(dialog_item_text(viewer, IDOK), "Done");
  EXPECT_EQ(dialog_item_text(viewer, IDC_TUTORIAL_TEXT), "Page three\r\ntext");

  // Read Manual asks the main window for the manual (command 2900).
  click(viewer, IDC_TUTORIAL_MANUAL);
  ASSERT_TRUE(shelltest::pump_until([&] { return !opened.empty(); }));
  EXPECT_EQ(opened[0], "file://" + real(install.path("Data/help/manual.html")));
  // On the last page IDOK closes the viewer. The global page list has to be emptied with it, or
  // the next tutorial would start from old pages.
  click(viewer, IDOK);
  EXPECT_EQ(tutorial_viewer(), nullptr);
  EXPECT_TRUE(g_tutorial_pages.empty());
}

TEST_F(TutorialWindows, TickingDoNotShowAndClosingStoresFalse) {
  open_tutorials();
  Hwnd chooser = tutorial_chooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(dialog_button_checked(chooser, IDC_TUTORIAL_NO_SHOW), BST_UNCHECKED);
  click(chooser, IDC_TUTORIAL_NO_SHOW);
  EXPECT_EQ(dialog_button_checked(chooser, IDC_TUTORIAL_NO_SHOW), BST_CHECKED);
  // Opening again while the chooser is open only brings it back.
  open_tutorials();
  EXPECT_EQ(tutorial_chooser(), chooser);
  // The tick is stored even when the chooser is left by Cancel.
  click(chooser, IDCANCEL);
  EXPECT_EQ(tutorial_chooser(), nullptr);
  // The box and the property are opposites: ticked means do not show, which stores false. The
  // value also reaches Properties.ini as F, so it outlasts this run.
  EXPECT_FALSE(get_bool_property(PROP_TUTORIAL_SHOW));
  EXPECT_EQ(get_profile_string("TUTORIAL", "PROP_TUTORIAL_SHOW", "", install.path("Data/Properties.ini")), "F");
}

TEST_F(TutorialWindows, NoTutorialsFolderOpensNothing) {
  // Only the path property changes; open_tutorials must cope with a folder that does not exist.
  set_string_property(PROP_QTU_FILE_PATH, install.path("Data/none").c_str());
  open_tutorials();
  EXPECT_EQ(tutorial_chooser(), nullptr);
}

TEST(TutorialFilesShipped, TheInstalledTutorialsReadWithSeveralPages) {
  const fs::path folder = fs::path(QUORVALE_SOURCE_DIR) / "Data/help/tutorials";
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // The comparison is exact, so a shipped file has to use the lower-case extension to be
    // counted, although the chooser also accepts .QTU.
    if (entry.path().extension() != ".qtu") continue;
    ++count;
    TutorialText t;
    ASSERT_TRUE(parse_tutorial(testsupport::read_file(entry.path().string()), t)) << entry.path();
    EXPECT_FALSE(t.title.empty());
    EXPECT_GE(t.pages.size(), 3u) << entry.path();
    for (const std::string& p : t.pages) EXPECT_FALSE(p.empty()) << entry.path();
  }
  // Without this count an empty folder would pass, since the loop would check nothing.
  EXPECT_GE(count, 3);
}

}  // namespace
