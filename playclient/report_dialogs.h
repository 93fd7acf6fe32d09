// The Order Points window (254), and the Proposed Treaties and Pending Gifts
// windows (both template 192): modeless windows of the play client, created
// once and then shown, hidden and refilled.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gui/types.h"

class GamePlayClient;
class GamePlayInterface;
class TreatyEvent;
class OrderPoint;

enum ReportDialogId : int {
  IDD_ORDER_POINTS = 254,
  IDC_ORDER_POINT_LIST = 2554,
  IDC_ORDER_POINTS_CLOSE = 2553,
  IDD_PROPOSALS = 192,
  IDC_PROPOSAL_GROUP = 1618,
  IDC_PROPOSAL_LIST = 1617,
  IDC_ACCEPT_SELECTED = 1243,
  IDC_REJECT_SELECTED = 1244,
  IDC_ACCEPT_ALL = 1245,
  IDC_REJECT_ALL = 1246,
};

plat::Hwnd create_order_point_window(GamePlayClient& client);
// "[%d, %d] %s" for each of the player's order points.
void fill_order_point_list(GamePlayClient& client);
OrderPoint* selected_order_point(GamePlayClient& client);
// The Order Points popup's commands 2556 edit, 2557 delete (asked), 2558 centre; true when handled.
bool order_point_list_command(GamePlayClient& client, int command);

// Proposals with the answer each would get: refilled, shown when there are any, hidden otherwise.
void refresh_proposed_treaties(GamePlayClient& client);
// What the player is told of a treaty broken, entered or refused (events 35
// to 37); empty for any other event.
std::string treaty_event_text(const GamePlayInterface& model, const TreatyEvent& event);
void clear_proposed_treaties(GamePlayClient& client);
void refresh_pending_gifts(GamePlayClient& client);
void clear_pending_gifts(GamePlayClient& client);
plat::Hwnd proposals_window();
plat::Hwnd gifts_window();
plat::Hwnd order_points_window();
void destroy_report_dialogs();
void register_report_dialog_templates();
