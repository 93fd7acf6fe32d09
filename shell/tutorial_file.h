// The tutorial file (.qtu), read in text mode: the title on the first line,
// then the lines of each page; a line "TUT_LINE" ends a page and starts the
// next, "TUT_END" ends the last page and the tutorial.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What is read of tutorials: files beyond these sizes are cut or refused.
inline constexpr std::size_t kMaxTutorialFiles = 100;
inline constexpr std::size_t kMaxTutorialBytes = 1u << 20;
inline constexpr std::size_t kMaxTutorialLineChars = 4000;
inline constexpr std::size_t kMaxTutorialPages = 500;
inline constexpr std::size_t kMaxTutorialTitleChars = 200;

struct TutorialText {
  std::string title;
  std::vector<std::string> pages;  // page texts, lines joined with "\r\n"
};
// Splits a tutorial's bytes; false when there is not even a title line. A last
// line without a line feed counts; a page not closed by TUT_LINE or TUT_END is not used.
bool parse_tutorial(std::string_view bytes, TutorialText& out);
