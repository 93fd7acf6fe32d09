/*
 * Keeps a numbered list of views in one section of an ini file, as pairs of ViewN and SquaresN
 * keys. Writing clears the section and numbers the entries from 1 without gaps; reading counts up
 * from 1 until a header is missing. An empty file name, which is what a missing state folder
 * gives, reads as no views and makes a write fail.
 */
#include "playclient/counted_views.h"

#include <algorithm>
#include <sstream>

#include "platform/core/files.h"
#include "platform/core/profile.h"
#include "platform/core/user_files.h"

namespace {

constexpr int kMaxViewText = 8192;
const char kCountedSection[] = "Counted First Views";

// "x.y.t x.y.t ..."; false when any entry is no such triple or there are too many.
bool parse_squares(const std::string& text, std::vector<std::array<int32_t, 3>>& out) {
  std::istringstream in(text);
  std::string item;
  while (in >> item) {
    std::array<int32_t, 3> sq{};
    char dot1 = 0, dot2 = 0;
    std::istringstream one(item);
    // Takes "3.4.1" as {3, 4, 1}. "3.4" fails at the second dot, and "3.4.1x" fails because the
    // peek finds a character left over.
    if (!(one >> sq[0] >> dot1 >> sq[1] >> dot2 >> sq[2]) || dot1 != '.' || dot2 != '.' || one.peek() != EOF)
      return false;
    // A 33rd triple rejects the whole text; the squares already in out are then dropped with the
    // caller's view.
    if (out.size() >= static_cast<std::size_t>(kSampledSquares)) return false;
    out.push_back(sq);
  }
  return true;
}

}  // namespace

std::string counted_views_file() {
  const std::string folder = plat::user_state_folder();
  return folder.empty() ? std::string() : plat::join_path(folder, "first_views.ini");
}

std::vector<CountedView> read_counted_views(const std::string& file) {
  std::vector<CountedView> views;
  if (file.empty()) return views;
  plat::ProfileReadScope scope(file);
  for (int i = 1; i <= kMaxCountedViews; ++i) {
    const std::string n = std::to_string(i);
    CountedView v;
    v.header = plat::get_profile_string(kCountedSection, ("View" + n).c_str(), "", file, kMaxViewText);
    // The first empty header ends the list, so entries after a gap in the numbers are not reached.
    if (v.header.empty()) break;
    // No header we write holds a control character (names are plain).
    if (std::any_of(v.header.begin(), v.header.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }))
      continue;
    const std::string squares =
        plat::get_profile_string(kCountedSection, ("Squares" + n).c_str(), "", file, kMaxViewText);
    if (parse_squares(squares, v.squares)) views.push_back(std::move(v));
  }
  return views;
}

bool write_counted_views(const std::string& file, const std::vector<CountedView>& views) {
  if (file.empty()) return false;
  plat::ProfileWriteScope scope(file);
  // A null key deletes the whole section; otherwise a shorter list would leave old higher-numbered
  // entries behind it.
  bool ok = plat::write_profile_string(kCountedSection, nullptr, nullptr, file);
  int i = 0;
  for (const CountedView& v : views) {
    const std::string n = std::to_string(++i);
    std::string squares;
    for (const auto& sq : v.squares)
      squares += (squares.empty() ? "" : " ") + std::to_string(sq[0]) + "." + std::to_string(sq[1]) + "." +
                 std::to_string(sq[2]);
    // The write stands before "&& ok" so that it is still tried after an earlier one failed.
    ok = plat::write_profile_string(kCountedSection, ("View" + n).c_str(), v.header.c_str(), file) && ok;
    ok = plat::write_profile_string(kCountedSection, ("Squares" + n).c_str(), squares.c_str(), file) && ok;
  }
  // The commit comes first for the same reason: it runs even when ok is already false.
  return scope.commit() && ok;
}
