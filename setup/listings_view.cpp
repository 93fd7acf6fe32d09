// The games the listing service reported, as rows of list view 2323 of the
// remote-connect screen: the columns, the cell texts, merging a game reported
// again, ping results and sorting by a column.
#include <cstdio>
#include <cstring>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/window.h"
#include "settings/property_store.h"
#include "setup/remote_connect.h"
#include "setup/setup_lists.h"
#include "shell/dialog_toolkit.h"

using namespace plat;

namespace {

// Process-wide, every one cleared at the start: the first click sorts ascending.
bool g_sort_ascending[13] = {};

// Compares and does not subtract, so large values of opposite sign cannot overflow.
int number_order(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }

// Null counts as empty text and so sorts first. The result is reduced to -1, 0 or 1, which the
// sort can negate; merge_listing uses 0 as its test for equal addresses.
int text_order(const char* a, const char* b) {
  const int r = std::strcmp(a ? a : "", b ? b : "");
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// Carries the clicked column into the comparison function, which cannot capture anything.
struct SortContext {
  int column;
};

}  // namespace

// The place in this table is the column number used by listing_cell_text, listing_order and
// g_sort_ascending, so a new column has to be added in all four. The text numbers do not run in
// order: 784 stands at place 5.
const std::vector<ListingColumn>& listing_columns() {
  static const std::vector<ListingColumn> columns = {
      {772, 0, 128}, {773, 0, 80}, {774, 0, 112}, {775, 0, 112}, {776, 2, 64}, {784, 2, 64}, {777, 2, 80},
      {778, 2, 80},  {779, 2, 96}, {780, 2, 80},  {781, 2, 64},  {782, 2, 80}, {783, 2, 80}};
  return columns;
}

std::string listing_cell_text(const ListingEntry& e, int column) {
  char text[128];
  switch (column) {
    case 0: return e.m_title.get() ? e.m_title.get() : "";
    case 1: return e.m_status == 1 ? "Accepting" : "Offline";
    case 2: return e.m_description.get() ? e.m_description.get() : "";
    case 3: return e.m_ip.get() ? e.m_ip.get() : "";
    case 4: return std::to_string(e.m_port);
    case 5: return std::to_string(e.m_version);
    // The age is in seconds: 125 gives "2 mins, 5 secs." and 45 gives "45 secs.".
    case 6: {
      const int minutes = e.m_age / 60, seconds = e.m_age % 60;
      if (minutes != 0)
        std::snprintf(text, sizeof text, "%d mins, %d secs.", minutes, seconds);
      else
        std::snprintf(text, sizeof text, "%d secs.", seconds);
      return text;
    }
    case 7: return std::to_string(e.m_players_needed);
    case 8: return std::to_string(e.m_players_in);
    case 9: return std::to_string(e.m_players_assigned);
    case 10: return e.m_password ? "Req." : "No";
    case 11: return e.m_new_game == 1 ? "New" : e.m_new_game == 2 ? "In-Progress" : "Restart";
    // A negative ping stands for no result yet.
    case 12: return e.m_ping < 0 ? "--" : std::to_string(e.m_ping);
    default: return {};
  }
}

// Compares the stored values and not the cell texts, so 9 comes before 10, and ages sort by length
// of time.
int listing_order(const ListingEntry& a, const ListingEntry& b, int column) {
  switch (column) {
    case 0: return text_order(a.m_title.get(), b.m_title.get());
    case 1: return number_order(a.m_status, b.m_status);
    case 2: return text_order(a.m_description.get(), b.m_description.get());
    case 3: return text_order(a.m_ip.get(), b.m_ip.get());
    case 4: return number_order(a.m_port, b.m_port);
    case 5: return number_order(a.m_version, b.m_version);
    case 6: return number_order(a.m_age, b.m_age);
    case 7: return number_order(a.m_players_needed, b.m_players_needed);
    case 8: return number_order(a.m_players_in, b.m_players_in);
    case 9: return number_order(a.m_players_assigned, b.m_players_assigned);
    case 10: return number_order(a.m_password ? 1 : 0, b.m_password ? 1 : 0);
    case 11: return number_order(a.m_new_game, b.m_new_game);
    // An entry without a ping result counts as 100000, which puts it after the answered ones in
    // ascending order.
    case 12: return number_order(a.m_ping < 0 ? 100000 : a.m_ping, b.m_ping < 0 ? 100000 : b.m_ping);
    default: return 0;
  }
}

// The row's item data is the address of its entry, so an entry must not be freed while its row
// exists.
void RemoteSetupClient::fill_listing_row(int row) {
  Hwnd view = dialog_item(m_dialog, 2323);
  auto* entry = reinterpret_cast<const ListingEntry*>(list_view_item_data(view, row));
  if (!entry) return;
  for (int column = 0; column < static_cast<int>(listing_columns().size()); ++column) {
    std::string text = listing_cell_text(*entry, column);
    // A cell shows at most 99 characters; the entry keeps the full text.
    if (text.size() > 99) text.resize(99);
    list_view_set_item_text(view, row, column, text);
  }
}

// The address is taken before ownership moves into m_listings. It stays good when the vector
// grows, because the vector holds pointers and not the entries themselves.
void RemoteSetupClient::add_listing(std::unique_ptr<ListingEntry> entry) {
  ListingEntry* e = entry.get();
  m_listings.push_back(std::move(entry));
  Hwnd view = dialog_item(m_dialog, 2323);
  const int row = list_view_insert_item(view, 0, listing_cell_text(*e, 0), reinterpret_cast<LParam>(e));
  fill_listing_row(row);
}

// Looks the row up by address, since sorting and inserting at the top change row numbers.
void RemoteSetupClient::refresh_listing(const ListingEntry* entry) {
  const int row = list_view_find_data(dialog_item(m_dialog, 2323), reinterpret_cast<LParam>(entry));
  if (row >= 0) fill_listing_row(row);
}

// The serial ties a late result to its entry; if a new scan has removed that entry, nothing
// matches and the result is dropped.
void RemoteSetupClient::set_listing_ping(int ping, int serial) {
  for (const auto& e : m_listings)
    if (e->m_serial == serial) {
      e->m_ping = ping;
      refresh_listing(e.get());
    }
}

// Two reports are the same game when address and port both agree. The existing entry keeps its
// serial, so a ping result still on its way finds it.
void RemoteSetupClient::merge_listing(int host, const char* item) {
  if (!item) return;
  auto fresh = std::make_unique<ListingEntry>(host, item);
  for (const auto& e : m_listings) {
    if (text_order(e->m_ip.get(), fresh->m_ip.get()) != 0 || e->m_port != fresh->m_port) continue;
    // The same game from another answer: its values change, its row stays.
    e->m_age = fresh->m_age;
    e->m_status = fresh->m_status;
    e->m_players_needed = fresh->m_players_needed;
    e->m_players_in = fresh->m_players_in;
    e->m_players_assigned = fresh->m_players_assigned;
    e->m_title = fresh->m_title;
    e->m_description = fresh->m_description;
    e->m_password = fresh->m_password;
    e->m_new_game = fresh->m_new_game;
    refresh_listing(e.get());
    queue_ping(*e);
    return;
  }
  // The reference is taken before the move, which leaves fresh empty; the entry itself now belongs
  // to m_listings.
  const ListingEntry& added = *fresh;
  add_listing(std::move(fresh));
  queue_ping(added);
}

// The direction flips before sorting, so a second click on the same column gives descending order.
// The context may sit on the stack because it is needed just while the sort runs.
void RemoteSetupClient::sort_listings(int column) {
  if (column < 0 || column >= static_cast<int>(listing_columns().size())) return;
  g_sort_ascending[column] = !g_sort_ascending[column];
  SortContext context{column};
  list_view_sort(
      dialog_item(m_dialog, 2323),
      [](LParam a, LParam b, LParam param) -> int {
        const int column = reinterpret_cast<const SortContext*>(param)->column;
        const int order = listing_order(*reinterpret_cast<const ListingEntry*>(a),
                                        *reinterpret_cast<const ListingEntry*>(b), column);
        return g_sort_ascending[column] ? order : -order;
      },
      reinterpret_cast<LParam>(&context));
}

void RemoteSetupClient::start_scan() {
  // The rows go before the entries they point to, and the listing threads of the previous scan are
  // stopped before the entries are cleared.
  list_view_delete_all(dialog_item(m_dialog, 2323));
  if (m_scanner) m_scanner->stop_listing_threads();
  m_listings.clear();
  std::vector<int32_t> hosts;
  Hwnd list = dialog_item(m_dialog, 2493);
  for (int index : list_box_selected_items(list)) hosts.push_back(static_cast<int32_t>(list_box_item_data(list, index)));
  // Without a scanner the outcome is the same as with no host selected, and the user sees that
  // text.
  const ScanStart started = m_scanner ? m_scanner->start_scan(hosts) : ScanStart::no_hosts;
  set_dialog_item_text(m_dialog, 2494, started == ScanStart::started ? kStartingScanText : kNoScanHostsText);
}

void RemoteSetupClient::connect_to_selected_listing() {
  Hwnd view = dialog_item(m_dialog, 2323);
  const int row = list_view_next_selected(view);
  if (row < 0) return;
  auto* entry = reinterpret_cast<const ListingEntry*>(list_view_item_data(view, row));
  if (!entry) return;
  // The address and port fields are filled even when the connect button is already down; in that
  // case nothing is toggled, since toggling would act as a second press.
  set_dialog_item_text(m_dialog, 1446, entry->m_ip.get() ? entry->m_ip.get() : "");
  set_dialog_item_text(m_dialog, 1452, std::to_string(entry->m_port));
  // As if the button had been pressed.
  if (!button_state(m_dialog, 1243)) on_connect_toggled();
}
