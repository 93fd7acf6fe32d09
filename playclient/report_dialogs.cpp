/*
 * Runs three modeless dialogs: a list of order points, and two made from one template for proposed
 * treaties and pending gifts. The fill and refresh functions rebuild a list from the client's
 * model and store an id or index with each row, which ties a row back to its entry. The treaty and
 * gift windows share one dialog procedure, which tells them apart by handle. The procedures reach
 * the model through a shared client pointer, set when a window is requested and cleared at
 * teardown. Treaty events are also put into words here.
 */
#include "playclient/report_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Source/command.h"
#include "Source/commands.h"
#include "Source/player_events.h"
#include "playclient/game_play_client.h"
#include "playclient/order_points.h"
#include "playclient/report_window_base.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/window.h"
#include "settings/unit_type.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"
#include "shell/unit_texts.h"

using namespace plat;

namespace {

constexpr DialogControl kOrderPointControls[] = {
    {"ListBox", IDC_ORDER_POINT_LIST, 6, 6, 188, 112, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {"Button", IDC_ORDER_POINTS_CLOSE, 73, 124, 54, 14, BS_OWNERDRAW | WS_TABSTOP, "Close"},
};
constexpr DialogTemplate kOrderPoints{IDD_ORDER_POINTS, 200, 144, "MS Sans Serif", 8,
                                      WS_POPUP | WS_CAPTION | WS_SYSMENU, "Order Points", kOrderPointControls};

constexpr unsigned kButton = BS_OWNERDRAW | WS_TABSTOP;
// Both windows made from this template carry the same control ids, so a control must be looked up
// through its own dialog's handle. The captions here are replaced after creation.
constexpr DialogControl kProposalControls[] = {
    {"Button", IDC_PROPOSAL_GROUP, 4, 4, 252, 112, BS_GROUPBOX, "Proposed Treaties"},
    {"ListBox", IDC_PROPOSAL_LIST, 10, 16, 240, 94, LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL | WS_BORDER, ""},
    {"Button", IDC_ACCEPT_SELECTED, 4, 120, 60, 14, kButton, "Accept Selected"},
    {"Button", IDC_ACCEPT_ALL, 68, 120, 60, 14, kButton, "Accept All"},
    {"Button", IDC_REJECT_SELECTED, 132, 120, 60, 14, kButton, "Reject Selected"},
    {"Button", IDC_REJECT_ALL, 196, 120, 60, 14, kButton, "Reject All"},
    {"Button", IDOK, 103, 138, 54, 14, kButton, "Close"},
};
constexpr DialogTemplate kProposals{IDD_PROPOSALS, 260, 158, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                    "Proposed Treaties", kProposalControls};

// This list has two uses: the buttons to enable or disable, and the only command ids on which the
// dialog procedure acts.
constexpr int kProposalButtons[] = {IDC_ACCEPT_SELECTED, IDC_REJECT_SELECTED, IDC_ACCEPT_ALL, IDC_REJECT_ALL};
constexpr const char* kTreatyNames[] = {"Sight", "Reveal", "Explore", "Supply", "Stack", "Teams"};
// The upper bound must match the table: kind 3 gives "Supply", while 6 or -1 gives "?".
const char* treaty_kind_name(int32_t kind) { return kind >= 0 && kind <= 5 ? kTreatyNames[kind] : "?"; }

Hwnd g_order_points = nullptr;
Hwnd g_proposals = nullptr;
Hwnd g_gifts = nullptr;
// Not owned. Dialog procedures receive no client argument, so they use the client that last
// requested one of the windows.
GamePlayClient* g_client = nullptr;

// An index out of range or an unset name gives an empty string, so the result can go straight to
// %s. Otherwise the pointer belongs to the player record and is valid only as long as that name
// is.
const char* player_name(const GamePlayClient& c, int32_t p) {
  if (p < 0 || static_cast<size_t>(p) >= c.m_players.size()) return "";
  const char* name = c.m_players[static_cast<size_t>(p)].m_name.get();
  return name ? name : "";
}

// Level 3 has no case of its own and reads as "Ground", like every other unlisted value.
const char* gift_level_name(int32_t level) {
  switch (level) {
    case 0: return "Orbital";
    case 1: return "Reentry";
    case 2: return "Overflight";
    case 4: return "Sub-Ground";
    default: return "Ground";
  }
}

void enable_proposal_controls(Hwnd d, bool on) {
  for (int id : kProposalButtons) enable_window(dialog_item(d, id), on);
  enable_window(dialog_item(d, IDC_PROPOSAL_LIST), on);
}

// Sends the treaty answers for the proposals at the indexes.
void answer_treaties(GamePlayClient& c, const std::vector<int>& indexes, bool accept) {
  for (int i : indexes) {
    // An index outside the current list is passed over instead of reading beyond the vector.
    if (i < 0 || static_cast<size_t>(i) >= c.m_proposed_treaties.size()) continue;
    TreatyRecord& t = c.m_proposed_treaties[static_cast<size_t>(i)];
    // The answer is kept in m_player_b. For player 2, accepting stores 2 and rejecting stores -1,
    // and the list text is worked out from that value.
    const int32_t answer = accept ? c.player() : -1;
    // A proposal that already holds this answer sends nothing, so a repeated Accept All does not
    // send its commands again.
    if (t.m_player_b == answer) continue;
    PairCommand command(accept ? CMD_ACCEPT_TREATY : CMD_REFUSE_TREATY, c.player(), t.m_treaty_kind, t.m_player_a);
    // The record changes only when send_command returns 0; otherwise the list goes on showing the
    // earlier answer.
    if (c.send_command(command, false) == 0) t.m_player_b = answer;
    // Accepting rebuilds the list after each command sent, whereas rejecting rebuilds it once at
    // the end. A rebuild loses the list's selection, which does not disturb the loop because the
    // indexes were copied beforehand.
    if (accept) refresh_proposed_treaties(c);
  }
  if (!accept) refresh_proposed_treaties(c);
}

// Three entries give 0, 1, 2; an empty list gives no rows.
std::vector<int> all_rows(size_t n) {
  std::vector<int> rows(n);
  for (size_t i = 0; i < n; ++i) rows[i] = static_cast<int>(i);
  return rows;
}

// Unit ids are gathered before anything is done, because rejecting gifts changes the list that the
// row positions refer to.
void gift_command(GamePlayClient& c, int id) {
  Hwnd list = dialog_item(g_gifts, IDC_PROPOSAL_LIST);
  const std::vector<int> rows = id == IDC_ACCEPT_ALL || id == IDC_REJECT_ALL ? all_rows(c.m_pending_gifts.size())
                                                                             : list_box_selected_items(list);
  std::vector<int32_t> ids;
  for (int r : rows) {
    // A selected row names its gift through the index stored at the last refresh. If only the
    // placeholder text is listed, the range test below drops it, since no index is less than a
    // size of 0.
    const auto i = static_cast<size_t>(list_box_item_data(list, r));
    if (id == IDC_ACCEPT_ALL || id == IDC_REJECT_ALL) {
      if (static_cast<size_t>(r) < c.m_pending_gifts.size()) ids.push_back(c.m_pending_gifts[static_cast<size_t>(r)]->m_unit_id);
    } else if (i < c.m_pending_gifts.size()) {
      ids.push_back(c.m_pending_gifts[i]->m_unit_id);
    }
  }
  switch (id) {
    case IDC_ACCEPT_SELECTED:
    case IDC_ACCEPT_ALL:
      if (ids.empty()) return;
      {
        // One command carries all the gathered ids. Accepting leaves the list as it stands, while
        // both reject cases change it and refill the window.
        IdListCommand command(CMD_ACCEPT_GIFTS, c.player(), ids);
        c.send_command(command, false);
      }
      return;
    case IDC_REJECT_SELECTED:
      for (int32_t unit : ids) c.remove_pending_gift(unit);
      refresh_pending_gifts(c);
      return;
    case IDC_REJECT_ALL:
      // The qualified call runs the base class version whatever GamePlayClient overrides, so the
      // window has to be refreshed separately.
      c.GamePlayInterface::clear_pending_gifts();
      refresh_pending_gifts(c);
      return;
  }
}

LResult proposals_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  LResult answer = 0;
  // No extra close id is needed, because this template's Close button is IDOK, which is already
  // handled there.
  if (report_window_answer(d, msg, wp, lp, 0, answer)) return answer;
  switch (msg) {
    case WM_INITDIALOG: register_modeless_dialog(d); return 1;
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      // The list box also reports through WM_COMMAND because of LBS_NOTIFY; those messages stop
      // here along with any other id that is not an answer button.
      if (!g_client || std::find(std::begin(kProposalButtons), std::end(kProposalButtons), id) == std::end(kProposalButtons))
        return 0;
      // The handle alone decides: a dialog that is not the gifts window is treated as the treaties
      // window.
      if (d == g_gifts) {
        gift_command(*g_client, id);
        return 1;
      }
      const bool accept = id == IDC_ACCEPT_SELECTED || id == IDC_ACCEPT_ALL;
      // Row numbers serve directly as treaty indexes. That holds because the refresh adds one row
      // per treaty in order and the list box has no sorting style.
      std::vector<int> rows = id == IDC_ACCEPT_ALL || id == IDC_REJECT_ALL
                                  ? all_rows(g_client->m_proposed_treaties.size())
                                  : list_box_selected_items(dialog_item(d, IDC_PROPOSAL_LIST));
      answer_treaties(*g_client, rows, accept);
      return 1;
    }
    case WM_DESTROY:
      unregister_modeless_dialog(d);
      // Clearing the handle lets the next request create a new window instead of using a destroyed
      // one.
      if (g_proposals == d) g_proposals = nullptr;
      if (g_gifts == d) g_gifts = nullptr;
      return 0;
  }
  return 0;
}

LResult order_points_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  LResult answer = 0;
  if (report_window_answer(d, msg, wp, lp, IDC_ORDER_POINTS_CLOSE, answer)) return answer;
  switch (msg) {
    case WM_INITDIALOG:
      register_modeless_dialog(d);
      // The rows are asked for at each right press, so the menu depends on the selection at that
      // moment; without one the empty result means no menu. The entry with command 0 is the
      // separator.
      attach_list_popup(dialog_item(d, IDC_ORDER_POINT_LIST), [](Hwnd) -> std::vector<PopupItem> {
        if (!g_client || !selected_order_point(*g_client)) return {};
        return {{2556, "Edit Order Point"}, {2557, "Delete Order Point"}, {0, ""}, {2558, "Center on Location"}};
      });
      return 1;
    case WM_DESTROY:
      unregister_modeless_dialog(d);
      if (g_order_points == d) g_order_points = nullptr;
      return 0;
  }
  return 0;
}

// w refers to one of the global handles, so a successful creation is remembered there. The result
// is null when creation fails, and callers must test it.
Hwnd ensure_proposals(GamePlayClient& c, Hwnd& w, const char* title) {
  g_client = &c;
  if (!w) {
    register_report_dialog_templates();
    w = create_dialog(IDD_PROPOSALS, g_main_window, proposals_proc, 0);
    if (w) {
      set_window_text(w, title);
      set_dialog_item_text(w, IDC_PROPOSAL_GROUP, title);
    }
  }
  return w;
}

// The list must have been reset first, since the placeholder is simply appended. It is added even
// though the window is being hidden, so that opening it from the menu shows the text.
void show_or_hide(Hwnd d, bool any, const char* empty_text) {
  enable_proposal_controls(d, any);
  if (any) {
    show_window(d, SW_SHOW);
  } else {
    show_window(d, SW_HIDE);
    list_box_add_string(dialog_item(d, IDC_PROPOSAL_LIST), empty_text);
  }
}

}  // namespace

void register_report_dialog_templates() {
  register_dialog_template(&kOrderPoints);
  register_dialog_template(&kProposals);
}

// Only creates or returns the window; filling and showing it are left to the caller.
Hwnd create_order_point_window(GamePlayClient& c) {
  g_client = &c;
  if (!g_order_points) {
    register_report_dialog_templates();
    g_order_points = create_dialog(IDD_ORDER_POINTS, g_main_window, order_points_proc, 0);
  }
  return g_order_points;
}

void fill_order_point_list(GamePlayClient& c) {
  if (!g_order_points) return;
  Hwnd list = dialog_item(g_order_points, IDC_ORDER_POINT_LIST);
  list_box_reset(list);
  for (const auto& p : c.m_order_points) {
    if (!p) continue;
    char text[300];
    std::snprintf(text, sizeof text, "[%d, %d] %s", static_cast<int>(p->m_op_loc.x), static_cast<int>(p->m_op_loc.y),
                  p->m_op_name.get() ? p->m_op_name.get() : "");
    const int i = list_box_add_string(list, text);
    // The id is stored, not the position, because null entries are skipped: with a point, a null
    // and a point, the last is on row 1 but at position 2.
    list_box_set_item_data(list, i, static_cast<LParam>(p->m_op_id));
  }
}

// Null means no window, no selected row, or an id no longer among the client's points. Otherwise
// the client still owns the result, so it must not be kept beyond a change to that list.
OrderPoint* selected_order_point(GamePlayClient& c) {
  if (!g_order_points) return nullptr;
  Hwnd list = dialog_item(g_order_points, IDC_ORDER_POINT_LIST);
  const int i = list_box_cur_sel(list);
  if (i < 0) return nullptr;
  const auto id = static_cast<int32_t>(list_box_item_data(list, i));
  for (const auto& p : c.m_order_points)
    if (p && p->m_op_id == id) return p.get();
  return nullptr;
}

bool order_point_list_command(GamePlayClient& c, int command) {
  if (command < 2556 || command > 2558) return false;
  OrderPoint* p = selected_order_point(c);
  // The command belongs to this list even with nothing selected, so it is reported as handled and
  // goes no further.
  if (!p) return true;
  switch (command) {
    case 2556: open_order_point_editor(c, p->m_op_id); break;
    case 2557: {
      char text[300];
      std::snprintf(text, sizeof text, "%s %s?", "Are you sure you want to delete", p->m_op_name.get() ? p->m_op_name.get() : "");
      if (c.message_box(text, "", MB_YESNO) == IDNO) break;
      ValueCommand remove(CMD_REMOVE_ORDER_POINT, c.player(), p->m_op_id);
      // Without a sink nothing is sent. The point is not taken out of the model or the list here
      // in either case.
      if (SendCommandFunc sink = GamePlayClient::command_sink()) sink(&remove);
      break;
    }
    case 2558:
      c.set_cursor_square(p->m_op_loc);
      c.bring_into_view(p->m_op_loc, 2);
      break;
  }
  return true;
}

// Besides refilling, this can create the window and make it appear, so a call made for a model
// change may open it unasked.
void refresh_proposed_treaties(GamePlayClient& c) {
  Hwnd d = ensure_proposals(c, g_proposals, "Proposed Treaties");
  if (!d) return;
  Hwnd list = dialog_item(d, IDC_PROPOSAL_LIST);
  list_box_reset(list);
  for (size_t i = 0; i < c.m_proposed_treaties.size(); ++i) {
    const TreatyRecord& t = c.m_proposed_treaties[i];
    char text[300];
    // Only the player's own number in m_player_b reads as "Accepting"; any other value, including
    // the -1 of a rejection, reads as "Rejecting".
    std::snprintf(text, sizeof text, "[%s] with %s) - %s",
                  treaty_kind_name(t.m_treaty_kind),
                  player_name(c, t.m_player_a), t.m_player_b == c.player() ? "Accepting" : "Rejecting");
    const int row = list_box_add_string(list, text);
    list_box_set_item_data(list, row, static_cast<LParam>(i));
  }
  show_or_hide(d, !c.m_proposed_treaties.empty(), "No Pending Treaties");
}

// Empties the list only if the window exists and leaves its visibility alone; the model is cleared
// through the base class.
void clear_proposed_treaties(GamePlayClient& c) {
  if (g_proposals) list_box_reset(dialog_item(g_proposals, IDC_PROPOSAL_LIST));
  c.GamePlayInterface::clear_proposed_treaties();
}

void refresh_pending_gifts(GamePlayClient& c) {
  Hwnd d = ensure_proposals(c, g_gifts, "Pending Gifts");
  if (!d) return;
  Hwnd list = dialog_item(d, IDC_PROPOSAL_LIST);
  list_box_reset(list);
  for (size_t i = 0; i < c.m_pending_gifts.size(); ++i) {
    const GameUnit& u = *c.m_pending_gifts[i];
    const UnitType* t = u.m_type_rec;
    char text[300];
    // A missing type record or name prints as empty text, so the gift still gets its row and its
    // index.
    std::snprintf(text, sizeof text, "[%s] @ ( %d , %d -%s) - %s", t && t->abbreviation ? t->abbreviation : "",
                  static_cast<int>(u.m_loc.x), static_cast<int>(u.m_loc.y), gift_level_name(u.m_level),
                  t && t->short_name ? t->short_name : "");
    const int row = list_box_add_string(list, text);
    list_box_set_item_data(list, row, static_cast<LParam>(i));
  }
  show_or_hide(d, !c.m_pending_gifts.empty(), "No Pending Gifts");
}

// Unlike its treaty counterpart this creates the window if needed, then leaves the placeholder and
// disabled controls in it without showing or hiding it.
void clear_pending_gifts(GamePlayClient& c) {
  c.GamePlayInterface::clear_pending_gifts();
  Hwnd d = ensure_proposals(c, g_gifts, "Pending Gifts");
  if (!d) return;
  list_box_reset(dialog_item(d, IDC_PROPOSAL_LIST));
  list_box_add_string(dialog_item(d, IDC_PROPOSAL_LIST), "No Pending Gifts");
  enable_proposal_controls(d, false);
}

Hwnd proposals_window() { return g_proposals; }
Hwnd gifts_window() { return g_gifts; }
Hwnd order_points_window() { return g_order_points; }

void destroy_report_dialogs() {
  // Destroying a window makes its procedure clear the same global, so the handle is tested before
  // the call and set to null again afterwards.
  for (Hwnd* w : {&g_order_points, &g_proposals, &g_gifts}) {
    if (*w) destroy_window(*w);
    *w = nullptr;
  }
  // The client pointer goes last, once the windows whose procedures read it are gone.
  g_client = nullptr;
}

std::string treaty_event_text(const GamePlayInterface& model, const TreatyEvent& e) {
  // The qualified name selects the global function that takes the model interface; the helper
  // above needs a GamePlayClient.
  const std::string other = ::player_name(model, e.m_party);
  // Long names are cut to fit, and each return copies the buffer into the resulting string.
  char text[300];
  switch (e.m_event_type) {
    case EVENT_TREATY_BROKEN:
      std::snprintf(text, sizeof text, "The %s treaty with %s has been broken", treaty_kind_name(e.m_treaty_kind),
                    other.c_str());
      return text;
    case EVENT_TREATY_ENTERED:
      std::snprintf(text, sizeof text, "You have entered the %s treaty with %s", treaty_kind_name(e.m_treaty_kind),
                    other.c_str());
      return text;
    case EVENT_TREATY_REFUSED:
      std::snprintf(text, sizeof text, "%s refuses to enter into the  %s treaty", other.c_str(),
                    treaty_kind_name(e.m_treaty_kind));
      return text;
  }
  return {};
}
