// Tutorial files (.qtu), which anyone may drop into the tutorials folder. The
// reader must stay inside its bounds, never keep a page-end marker as text, and
// read the same pages again from a file written back from what it read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/tutorial_file.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TutorialText text;
  const bool ok = parse_tutorial(bytes, text);
  FUZZ_CHECK(ok == !bytes.empty());
  FUZZ_CHECK(text.title.size() <= kMaxTutorialTitleChars);
  FUZZ_CHECK(text.pages.size() <= kMaxTutorialPages);
  if (!ok) return 0;
  // A carriage return that ends no line would be read back as a line end.
  for (const std::string& page : text.pages)
    for (std::size_t at = page.find('\r'); at != std::string::npos; at = page.find('\r', at + 1))
      if (at + 1 >= page.size() || page[at + 1] != '\n') return 0;
  // Lines holding only the markers never become page text; written back, the
  // pages read as they were.
  std::string again = text.title.find_first_of("\r\n") == std::string::npos ? text.title : "T";
  again += "\n";
  for (const std::string& page : text.pages) {
    FUZZ_CHECK(page.find("\r\nTUT_END\r\n") == std::string::npos && page != "TUT_END" && page != "TUT_LINE");
    if (!page.empty()) again += page + "\n";
    again += "TUT_LINE\n";
  }
  TutorialText back;
  FUZZ_CHECK(parse_tutorial(again, back));
  FUZZ_CHECK(back.pages == text.pages);
  return 0;
}
