/*
 * Colours list rows in stripes, fills the service host pickers, opens a host's page and wraps text
 * into lines. The host index stored as item data is the number open_service_host_page takes.
 */
#include "shell/list_utils.h"

#include "platform/gui/common_dialogs.h"
#include "platform/gui/controls.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_store.h"
#include "settings/texts.h"

using namespace plat;

LResult draw_list_stripes(LParam lp) {
  auto* cd = reinterpret_cast<NotifyListViewCustomDraw*>(lp);
  // Custom draw goes step by step: this answer asks for a notification per row, without which the
  // colours below would not be set.
  if (cd->draw_stage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (cd->draw_stage == CDDS_ITEMPREPAINT || cd->draw_stage == CDDS_SUBITEMPREPAINT) {
    cd->text_color = 0;
    cd->back_color = (cd->item % 2) ? rgb(255, 255, 255) : rgb(240, 240, 240);
  }
  // The owner may colour single cells: every row asks for its cells too.
  return cd->draw_stage == CDDS_ITEMPREPAINT ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
}

int fill_service_host_lists(Hwnd dialog, int list_id, int combo_id) {
  const ServiceHostLists& hosts = service_host_lists();
  Hwnd list = dialog_item(dialog, list_id);
  Hwnd combo = combo_id == -1 ? nullptr : dialog_item(dialog, combo_id);
  for (int i = 0; i < hosts.count(); ++i) {
    const std::string& name = hosts.hosts[static_cast<std::size_t>(i)];
    if (list) list_box_set_item_data(list, list_box_add_string(list, name), i);
    if (combo) combo_set_item_data(combo, combo_add_string(combo, name), i);
  }
  if (hosts.count() == 0) return 0;
  if (list) list_box_set_cur_sel(list, 0);
  if (combo) combo_set_cur_sel(combo, 0);
  return hosts.count();
}

void open_service_host_page(int host) {
  const ServiceHostLists& hosts = service_host_lists();
  // The bound is the number of pages, not of hosts, so a host without a page entry opens nothing.
  if (host >= 0 && static_cast<std::size_t>(host) < hosts.pages.size()) shell_open(hosts.pages[static_cast<std::size_t>(host)]);
}

std::vector<std::string> wrap_chat_text(const std::string& text, int width) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::size_t pos = 0;
  // A width below 1 counts as 1, so that each pass moves pos forward and the loop ends.
  const std::size_t w = static_cast<std::size_t>(width > 0 ? width : 1);
  while (pos < text.size()) {
    if (text.size() - pos <= w) {
      lines.push_back(text.substr(pos));
      break;
    }
    // The search runs back from the last character that fits; a blank before pos belongs to an
    // earlier line. Width 5 cuts "ab cdefgh" into "ab", "cdefg" and "h", dropping the blank.
    std::size_t blank = text.rfind(' ', pos + w - 1);
    if (blank != std::string::npos && blank >= pos) {
      lines.push_back(text.substr(pos, blank - pos));
      pos = blank + 1;
    } else {
      lines.push_back(text.substr(pos, w));
      pos += w;
    }
  }
  return lines;
}
