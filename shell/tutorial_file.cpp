#include "shell/tutorial_file.h"

#include <utility>

namespace {

// Lines of the bytes: a line feed ends a line, a carriage return before it is
// dropped, a last line without one still counts. Lines are cut to the limit.
template <typename Each>
void for_each_line(std::string_view bytes, Each each) {
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    const std::size_t stop = end == std::string_view::npos ? bytes.size() : end;
    std::string_view line = bytes.substr(start, stop - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxTutorialLineChars) line = line.substr(0, kMaxTutorialLineChars);
    if (!each(line)) return;
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

}  // namespace

bool parse_tutorial(std::string_view bytes, TutorialText& out) {
  out = {};
  bool have_title = false;
  std::string page;
  for_each_line(bytes, [&](std::string_view line) {
    if (!have_title) {
      out.title.assign(line.substr(0, kMaxTutorialTitleChars));
      have_title = true;
      return true;
    }
    if (line == "TUT_END" || line == "TUT_LINE") {
      out.pages.push_back(std::move(page));
      page.clear();
      if (line == "TUT_END" || out.pages.size() >= kMaxTutorialPages) return false;
      return true;
    }
    if (!page.empty()) page += "\r\n";
    if (page.size() + line.size() <= kMaxTutorialBytes) page.append(line);
    return true;
  });
  return have_title;
}
