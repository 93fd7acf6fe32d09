#include "shell/dialog_pages.h"

#include <algorithm>
#include <map>

namespace {

std::map<int, DialogPagesFunction>& page_functions() {
  static std::map<int, DialogPagesFunction> functions;
  return functions;
}

}  // namespace

void add_dialog_page(std::vector<DialogPage>& pages, std::string name, std::vector<int> controls) {
  std::vector<int> sorted = controls;
  std::sort(sorted.begin(), sorted.end());
  for (const DialogPage& p : pages) {
    std::vector<int> other = p.controls;
    std::sort(other.begin(), other.end());
    if (other == sorted) return;
  }
  pages.push_back({std::move(name), std::move(controls)});
}

void register_dialog_pages(int dialog_id, DialogPagesFunction pages) { page_functions()[dialog_id] = pages; }

std::vector<DialogPage> dialog_pages(int dialog_id) {
  auto it = page_functions().find(dialog_id);
  return it == page_functions().end() || !it->second ? std::vector<DialogPage>{} : it->second();
}
