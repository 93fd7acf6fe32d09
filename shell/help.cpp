/*
 * Turns a help topic number into a page opened in the desktop's browser. A posted topic goes
 * through the main window's message queue; show_help_topic then looks up the page name and has
 * help_page_url check it. The name is checked first as text and then as a resolved path, and only
 * a page that passes both becomes a URL for plat::shell_open. Failures end in a message box.
 */
#include "shell/help.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/core/files.h"
#include "platform/core/profile.h"
#include "platform/gui/common_dialogs.h"
#include "platform/gui/message_loop.h"
#include "platform/core/user_files.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/app_messages.h"
#include "shell/client_base.h"
#include "shell/program.h"

namespace {

constexpr int kMaxPageNameChars = 10000;

std::string install_folder() {
  const char* install = get_string_property(PROP_1);
  // A null property must not reach the std::string constructor, which does not accept null.
  return install ? install : "";
}

// The tail must be given in lower case, since only the text is folded, and only for A to Z.
bool ends_with_ignoring_case(const std::string& text, const std::string& tail) {
  if (text.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = text[text.size() - tail.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

// The real path (symbolic links followed), or empty when it does not exist.
std::string real_path(const std::string& path) {
  char buffer[PATH_MAX];
  if (!::realpath(plat::resolve_path(path).c_str(), buffer)) return {};
  return buffer;
}

}  // namespace

std::string help_file_for_topic(int topic) {
  char key[32];
  // Topic 300 is looked up as HF_300.
  std::snprintf(key, sizeof key, "HF_%d", topic);
  const std::string ini = install_folder() + "\\Data\\help.ini";
  return plat::get_profile_string("HELP", key, "index.html", ini, kMaxPageNameChars);
}

std::string help_folder() { return install_folder() + "\\Data\\help"; }
std::string help_index_path() { return help_folder() + "\\index.html"; }

std::string file_url(const std::string& absolute_path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // The unsigned type keeps bytes above 127 from giving a negative index into kHex. A space, 0x20,
  // becomes %20, and a multi-byte character is encoded byte by byte.
  for (unsigned char c : absolute_path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

std::string help_page_url(const std::string& page, std::string& error) {
  error.clear();
  std::string name = page;
  for (char& c : name)
    if (c == '\\') c = '/';
  // A colon anywhere refuses the name, which covers drive letters and URL schemes.
  bool leaves = name.empty() || name.front() == '/' || name.find(':') != std::string::npos;
  for (std::size_t start = 0; !leaves && start <= name.size();) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    // Only a whole segment counts: "a/../b.html" is refused, "a..b.html" is not.
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) leaves = true;
    start = end + 1;
  }
  if (leaves) {
    // Names can be very long, so the messages quote at most 200 characters.
    error = "The help page \"" + name.substr(0, 200) + "\" lies outside the help folder and is not opened.";
    return {};
  }
  if (!ends_with_ignoring_case(name, ".html") && !ends_with_ignoring_case(name, ".htm")) {
    error = "The help page \"" + name.substr(0, 200) + "\" is not an HTML page and is not opened.";
    return {};
  }
  // Both sides are resolved, so a help folder reached through a link still matches its own pages.
  const std::string folder = real_path(help_folder());
  const std::string target = real_path(plat::join_path(help_folder(), name));
  if (folder.empty() || target.empty()) {
    error = "The help page \"" + name.substr(0, 200) + "\" was not found in " + plat::shown_path(help_folder()) + ".";
    return {};
  }
  // A link inside the folder may still point out of it.
  if (target.compare(0, folder.size() + 1, folder + "/") != 0) {
    // The slash added to the folder matters: without it, a sibling folder named help2 would pass
    // as help.
    error = "The help page \"" + name.substr(0, 200) + "\" lies outside the help folder and is not opened.";
    return {};
  }
  return file_url(target);
}

void post_help_topic(int topic) {
  // Returns before the page opens; without a main window the request is dropped.
  if (g_main_window) plat::post_message(g_main_window, UM_SHOW_HELP_TOPIC, 0, topic);
}

void ClientBase::show_help_topic(int topic) {
  std::string error;
  const std::string url = help_page_url(help_file_for_topic(topic), error);
  if (url.empty()) {
    message_box(error.c_str(), "Help", 0);
    return;
  }
  if (!plat::shell_open(url)) help_association_error();
}

void ClientBase::help_association_error() {
  char text[1200];
  // The path is cut at 900 characters so that it fits the buffer along with the fixed text.
  std::snprintf(text, sizeof text,
                "You do not have HTML files associated properly\r\non your computer for a web browser to "
                "examine.\r\nYou will need to do this, or open the help files\r\ndirectly, at %.900s",
                plat::shown_path(help_index_path()).c_str());
  message_box(text, "File Association Error", 0);
}
