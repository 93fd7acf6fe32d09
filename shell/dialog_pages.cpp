/*
 * Keeps, per dialog number, the functions that list its pages and set its captions, and calls them
 * only when asked.
 */
#include "shell/dialog_pages.h"

#include <algorithm>
#include <map>

namespace {

struct Registered {
  DialogPagesFunction pages = nullptr;
  DialogCaptionsFunction captions = nullptr;
};

// Created on first use, so registrations made during static initialisation find a constructed map.
std::map<int, Registered>& registered() {
  static std::map<int, Registered> functions;
  return functions;
}

}  // namespace

void add_dialog_page(std::vector<DialogPage>& pages, std::string name, std::vector<int> controls) {
  // Sorted copies make the comparison ignore order: {3, 1} equals {1, 3}. The first page keeps its
  // name, and its controls stay in the order given.
  std::vector<int> sorted = controls;
  std::sort(sorted.begin(), sorted.end());
  for (const DialogPage& p : pages) {
    std::vector<int> other = p.controls;
    std::sort(other.begin(), other.end());
    if (other == sorted) return;
  }
  pages.push_back({std::move(name), std::move(controls)});
}

void register_dialog_pages(int dialog_id, DialogPagesFunction pages, DialogCaptionsFunction captions) {
  registered()[dialog_id] = {pages, captions};
}

std::vector<DialogPage> dialog_pages(int dialog_id) {
  auto it = registered().find(dialog_id);
  return it == registered().end() || !it->second.pages ? std::vector<DialogPage>{} : it->second.pages();
}

void set_dialog_page_captions(int dialog_id, plat::Hwnd dialog) {
  auto it = registered().find(dialog_id);
  if (it != registered().end() && it->second.captions) it->second.captions(dialog);
}
