// Help pages by topic number: Data/help.ini maps each topic to an HTML page in
// Data/help, which opens in the desktop's browser. Only .htm and .html files
// inside that folder are ever opened.
#pragma once
#include <string>

inline constexpr int HELP_TOPIC_MANUAL = 1;
inline constexpr int HELP_TOPIC_INTRODUCTION = 300;  // the banner; hints are 300 to 308

// The page file of a topic as help.ini names it (relative to Data/help);
// "index.html" when the topic has none.
std::string help_file_for_topic(int topic);
// The installation's help folder and index page.
std::string help_folder();
std::string help_index_path();

// The file URL of a page named relative to the help folder, or empty with the
// reason in `error` when the name leaves the folder, is no HTML page or does not exist.
std::string help_page_url(const std::string& page, std::string& error);
// A file URL of an absolute path, with the characters that need it percent-encoded.
std::string file_url(const std::string& absolute_path);

// Posts UM_SHOW_HELP_TOPIC to the main window; the current screen opens the page.
void post_help_topic(int topic);
