// The production question: dialog 139 for one producer or a group of idle
// producers of one type, and the orders and commands its answers become.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Source/commands.h"
#include "Source/game_unit.h"
#include "Source/order_lookups.h"
#include "Source/unit_order.h"
#include "playclient/game_play_client.h"
#include "playclient/production_choice.h"
#include "playclient/row_scroll.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "shell/client_base.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/layout_manager.h"
#include "shell/program.h"
#include "shell/sound.h"
#include "shell/unit_icon_key.h"

using namespace plat;

namespace {

// Asks the player what producers shall make and turns the answers into orders.
// ask_production_for_idle gathers idle producers by type and puts one group question or hands them
// to ask_production, which goes through them one at a time and is also what a finished producer
// reaches from unit processing. The sign of the request's current_index tells the dialog which
// kind of question it is. The dialog's state sits in g_dialog, so only one can be open; its result
// carries the type, while the count travels back in the request and the alert choice in two
// globals.
constexpr int kRowTop = 84;
constexpr int kRowStep = 15;

// One list row: picture, name, turns and number in production. The ids count up from four bases,
// so a row number is found by subtracting the base, as is_row and the handlers do. Rows 0 to 7 are
// written out below while the other code goes by kProductionRows, so both must change together.
#define PROD_ROW(i)                                                                                          \
  {"Button", IDC_PROD_PICTURE0 + (i), 4, kRowTop + (i) * kRowStep, 14, 14, BS_OWNERDRAW, ""},                \
      {"Button", IDC_PROD_ROW0 + (i), 20, kRowTop + (i) * kRowStep, 66, 14, BS_OWNERDRAW | WS_TABSTOP, ""}, \
      {"Static", IDC_PROD_TURNS0 + (i), 90, kRowTop + (i) * kRowStep + 3, 16, 9, SS_CENTER, ""},             \
      {"Static", IDC_PROD_IN_PROD0 + (i), 112, kRowTop + (i) * kRowStep + 3, 16, 9, SS_CENTER, ""}

// Some controls lie on top of each other on purpose: the group text covers the name frame, and the
// single button sits across the two group buttons. WM_INITDIALOG shows the set that fits the mode
// and fills in the texts left empty here.
constexpr DialogControl kProductionControls[] = {
    {"Button", IDC_PROD_FRAME, 4, 2, 134, 30, BS_GROUPBOX, ""},
    {"Static", IDC_PROD_NAME, 8, 10, 126, 10, SS_LEFT, ""},
    {"Static", IDC_PROD_EFF, 8, 20, 126, 10, SS_LEFT, ""},
    {"Edit", IDC_PROD_GROUP_TEXT, 4, 2, 134, 30, ES_MULTILINE | ES_READONLY | WS_BORDER, ""},
    {"Button", IDC_PROD_NONE_PICTURE, 4, 36, 14, 14, BS_OWNERDRAW, ""},
    {"Button", IDC_PROD_NONE, 20, 36, 66, 14, BS_OWNERDRAW | WS_TABSTOP, ""},
    {"Button", IDC_PROD_ALERT, 4, 54, 40, 13, BS_OWNERDRAW | WS_TABSTOP, "Alert"},
    {"Edit", IDC_PROD_ALERT_VALUE, 48, 54, 30, 13, ES_NUMBER | WS_BORDER | WS_TABSTOP, ""},
    {"Static", IDC_PROD_TURNS_HEAD, 88, 64, 20, 17, SS_CENTER, ""},
    {"Static", IDC_PROD_COUNT_HEAD, 110, 64, 20, 17, SS_CENTER, ""},
    {"Button", IDC_PROD_TURNS_FRAME, 88, 81, 20, 123, BS_GROUPBOX, ""},
    {"Button", IDC_PROD_COUNT_FRAME, 110, 81, 20, 123, BS_GROUPBOX, ""},
    {"ScrollBar", IDC_PROD_SCROLL, 132, kRowTop, 8, kProductionRows * kRowStep - 1, SBS_VERT, ""},
    PROD_ROW(0), PROD_ROW(1), PROD_ROW(2), PROD_ROW(3), PROD_ROW(4), PROD_ROW(5), PROD_ROW(6), PROD_ROW(7),
    {"Static", IDC_PROD_NUMBER_LABEL, 4, 209, 32, 10, SS_LEFT, ""},
    {"Edit", IDC_PROD_NUMBER, 38, 207, 34, 13, ES_NUMBER | WS_BORDER | WS_TABSTOP, ""},
    {"Button", IDC_PROD_UNLIMITED, 78, 208, 30, 11, BS_AUTOCHECKBOX | WS_TABSTOP, ""},
    {"Button", IDC_PROD_PAUSE, 4, 222, 134, 10, BS_AUTOCHECKBOX | WS_TABSTOP, ""},
    {"Button", IDC_PROD_SET_GROUP, 4, 234, 64, 14, BS_OWNERDRAW | WS_TABSTOP, ""},
    {"Button", IDC_PROD_SET_INDIVIDUALLY, 74, 234, 64, 14, BS_OWNERDRAW | WS_TABSTOP, ""},
    {"Button", IDC_PROD_SET_SINGLE, 39, 234, 64, 14, BS_OWNERDRAW | WS_TABSTOP, ""},
};
#undef PROD_ROW
constexpr DialogTemplate kProduction{IDD_PRODUCTION, 142, 250, "Arial Bold", 10,
                                     WS_POPUP | WS_CAPTION | DS_MODALFRAME, "Production", kProductionControls};

// One production dialog at a time.
struct DialogState {
  std::vector<BasicId> types;
  int selected = -1;
  int top = 0;
  int rows = 0;
  bool unlimited = true;
  ProductionRequest* request = nullptr;
  std::unique_ptr<LayoutManager> layout;
  Hwnd window = nullptr;
  Hgdi font = nullptr;
};
DialogState g_dialog;
// The alert choice of the last confirmation with "None".
bool g_alert_set = false;
int g_alert_value = 0;

// A negative index means one question for all producers of the request; otherwise the index names
// the producer being asked about.
bool group_mode(const ProductionRequest& r) { return r.current_index < 0; }

// In a group the first producer stands for all, so the turns shown are reckoned for that one. An
// empty list or an index past the end gives NO_UNIT_ID.
int32_t request_producer_id(const ProductionRequest& r) {
  const size_t i = r.current_index < 0 ? 0 : static_cast<size_t>(r.current_index);
  return i < r.producer_ids.size() ? r.producer_ids[i] : NO_UNIT_ID;
}

const UnitOrder* current_order(const GameUnit& u) {
  if (u.m_orders.empty() || u.m_cur_order < 0 || static_cast<size_t>(u.m_cur_order) >= u.m_orders.size())
    return nullptr;
  return u.m_orders[static_cast<size_t>(u.m_cur_order)].get();
}

// With a specialty the text reads like "80% Eff., Tank Spec.", without one "Efficiency 80%".
std::string efficiency_text(const GameUnit& u, const UnitDB* db) {
  char text[200];
  const UnitType* specialty = db && !u.m_specialty.IsNone() ? db->find_type(u.m_specialty) : nullptr;
  if (!u.m_type_rec || !u.m_type_rec->is_producer) return "Not Applicable";
  if (specialty)
    std::snprintf(text, sizeof text, "%d%% %s, %s %s", static_cast<int>(u.m_prod_eff), "Eff.",
                  specialty->long_name ? specialty->long_name : "", "Spec.");
  else
    std::snprintf(text, sizeof text, "%s %d%%", "Efficiency", static_cast<int>(u.m_prod_eff));
  return text;
}

// A whole positive decimal number; false for an empty, broken or non-positive text.
bool parse_count(const std::string& text, int& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The end test refuses trailing characters such as "12a", and errno catches numbers too large
  // for a long. INT_MAX itself is refused because as a count it means unlimited. On failure value
  // is left untouched.
  if (errno != 0 || !end || *end != '\0' || v < 1 || v > INT_MAX - 1) return false;
  value = static_cast<int>(v);
  return true;
}

bool is_row(int id, int first) { return id >= first && id < first + kProductionRows; }

// A plain function for the dialog code to call, passing each message on to the client object; with
// no client the message counts as not handled.
LResult production_dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  GamePlayClient* client = GamePlayClient::instance();
  return client ? client->production_dialog(d, msg, wp, lp) : 0;
}

void set_visible(Hwnd d, int id, bool on) { show_window(dialog_item(d, id), on ? SW_SHOW : SW_HIDE); }

// Centred on the main window, kept on the screen.
void center_on_parent(Hwnd d) {
  const Rect w = window_rect(d);
  const Rect p = g_main_window ? window_rect(g_main_window) : Rect{0, 0, screen_size().cx, screen_size().cy};
  const Size screen = screen_size();
  const int width = w.right - w.left, height = w.bottom - w.top;
  int x = p.left + (p.right - p.left - width) / 2;
  int y = p.top + (p.bottom - p.top - height) / 2;
  // The inner max keeps the upper limit from falling below 0 when the dialog is larger than the
  // screen, as std::clamp needs its limits in order. Such a window starts at 0.
  x = std::clamp(x, 0, std::max(0, static_cast<int>(screen.cx) - width));
  y = std::clamp(y, 0, std::max(0, static_cast<int>(screen.cy) - height));
  move_window(d, x, y, width, height, true);
}

}  // namespace

// Runs before every opening of the dialog, not once at startup, and passes the same static
// template each time.
void register_production_dialog_template() { register_dialog_template(&kProduction); }
// Null while no production dialog is open, as WM_DESTROY clears it.
Hwnd production_dialog_window() { return g_dialog.window; }

// Picks the first row so that the selected type is visible. With 8 rows and 20 types, selection 3
// gives 0, 10 gives 10, and 15 gives 12, since starting at 15 would leave empty rows at the end.
int production_first_row(int selected, int n) {
  if (selected < 0) return 0;
  if (n < selected + kProductionRows) return std::max(0, n - kProductionRows);
  return selected >= kProductionRows ? selected : 0;
}

// ---- asking

void GamePlayClient::ask_production(GameUnit& producer) {
  // Units that produce nothing are passed over without a question; a real producer becomes a
  // request with a single id.
  if (!producer.m_type_rec || !producer.m_type_rec->is_producer) return;
  ProductionRequest request;
  request.producer_type = producer.m_type;
  request.producer_ids.push_back(producer.m_unit_id);
  ask_production(request);
}

void GamePlayClient::ask_production(ProductionRequest& request) {
  register_production_dialog_template();
  // Paired with leave_busy after the loop. Skips inside the loop use continue, never return, so
  // the pair stays matched.
  enter_busy();
  for (size_t i = 0; i < request.producer_ids.size(); ++i) {
    if (!find_unit(request.producer_ids[i])) continue;  // gone: nothing to ask
    // An index of 0 or more puts the dialog into its single-producer form.
    request.current_index = static_cast<int>(i);
    // Windows that answer the question themselves come first; otherwise the dialog asks.
    BasicId product;
    int result = kProductionNone;
    if (m_panels->choose_production(*this, *find_unit(request.producer_ids[i]), product)) {
      result = product.Value();
      // A window that answers gives a type but no number, so production is unlimited.
      request.count = INT_MAX;
    } else {
      result = static_cast<int>(show_modal_dialog(IDD_PRODUCTION, g_main_window, production_dialog_proc,
                                                  reinterpret_cast<LParam>(&request)));
      // Belongs to the dialog's place_window_beside_square and is therefore needed only when the
      // dialog was shown.
      end_window_beside_square();
    }
    // Looked up again, because the unit can disappear while the modal dialog is open.
    GameUnit* producer = find_unit(request.producer_ids[i]);
    if (!producer) continue;
    if (result == kProductionNone) {
      // None for a producer that has no orders, with no alert wanted, changes nothing, so no
      // command is sent.
      if (g_alert_set || !producer->m_orders.empty()) {
        OrderList none;
        OrdersCommand command(m_player_position, producer->m_unit_id, none, -1, false);
        if (g_alert_set) {
          // An alert at 90 becomes two orders: work on efficiency up to 90, then ORDER_ALERT, at
          // which unit processing asks for production again. The current index moves from -1 to 0
          // because the list is no longer empty.
          command.m_orders.push_back(std::make_unique<ValueOrder>(ORDER_PROD_EFF_TO, g_alert_value));
          command.m_orders.push_back(std::make_unique<ValueOrder>(ORDER_ALERT, -1));
          command.m_cur_order = 0;
        }
        send_command(command, true);
      }
    } else if (result >= 0) {
      if (!producer->m_orders.empty()) {
        producer->m_orders.clear();
        producer->m_cur_order = -1;
      }
      OrderList orders;
      orders.push_back(std::make_unique<ProductionOrder>(ORDER_PRODUCING, BasicId(result), -1, -1, request.count,
                                                         request.count));
      // A limited run is followed by an alert so that the question returns when it is done: a
      // count of 3 gives the production order and then the alert. An unlimited run never finishes,
      // so it needs none.
      if (request.count != INT_MAX) orders.push_back(std::make_unique<ValueOrder>(ORDER_ALERT, -1));
      OrdersCommand command(m_player_position, producer->m_unit_id, orders, 0, false);
      send_command(command, true);
    }
    stop_cursor_blink();
    request_unit_processing();
  }
  leave_busy();
}

// Puts one question for the whole request. The result is a type's value, kProductionNone or
// kProductionIndividually; the number wanted is left in request.count.
int GamePlayClient::run_production_dialog(ProductionRequest& request) {
  register_production_dialog_template();
  request.current_index = -1;
  return static_cast<int>(
      show_modal_dialog(IDD_PRODUCTION, g_main_window, production_dialog_proc, reinterpret_cast<LParam>(&request)));
}

void GamePlayClient::ask_production_for_idle() {
  // Cleared first so that only a tick made during these questions can pause the processing
  // afterwards.
  m_pause_when_done = false;
  std::vector<std::unique_ptr<ProductionRequest>> requests;
  for (const auto& [id, unit] : m_units) {
    // Idle means having no orders at all; a producer that holds an order of some other kind is not
    // asked about.
    if (!unit || unit->m_owner != m_player_position || !m_unit_db || !m_unit_db->is_producer(unit->m_type) ||
        !unit->m_orders.empty())
      continue;
    ProductionRequest* request = nullptr;
    // Requests are matched by type, so each type gets one request however its producers are spread
    // through m_units.
    for (auto& r : requests)
      if (r->producer_type == unit->m_type) request = r.get();
    if (!request) {
      requests.push_back(std::make_unique<ProductionRequest>());
      request = requests.back().get();
      request->producer_type = unit->m_type;
    }
    request->producer_ids.push_back(unit->m_unit_id);
  }
  const int tolerance = get_int_property(PROP_AUTO_PROD_TOLERANCE);
  for (auto& request : requests) {
    BasicId product;
    const GameUnit* first = find_unit(request->producer_ids.front());
    // Only tells whether a window answers for this type; the product is not used here. If one
    // does, the group question is skipped and ask_production lets the window answer for each
    // producer.
    const bool answered = first && m_panels->choose_production(*this, *first, product);
    // The group question comes only above the tolerance: at 3, three producers are asked about one
    // by one and four are asked about together.
    if (!answered && static_cast<int>(request->producer_ids.size()) > tolerance) {
      const int result = run_production_dialog(*request);
      // Every answer but "individually", None included, goes out as one command for the whole
      // group. "Individually" falls through to ask_production, which puts the single question to
      // each producer.
      if (result != kProductionIndividually) {
        ProductionCommand command(m_player_position, request->producer_type, request->producer_ids, result,
                                  request->count);
        send_command(command, true);
        continue;
      }
    }
    ask_production(*request);
  }
  requests.clear();
  GameUnit* first = nullptr;
  for (const auto& [id, unit] : m_units) {
    if (!unit || unit->m_owner != m_player_position) continue;
    // The capital is preferred wherever it comes in the map; without one, the player's first unit
    // in map order is shown.
    if (unit->m_capital) {
      first = unit.get();
      break;
    }
    if (!first) first = unit.get();
  }
  if (first) {
    // The questions left the cursor on the last city asked about; the view
    // centres where the information window points, with the cursor there too,
    // so that the unit shown is the one on the cursor square.
    set_cursor_square(first->m_loc);
    show_unit_info(first, 40);
    center_on_cursor();
  }
}

// ---- the dialog

void GamePlayClient::fill_production_list(const ProductionRequest& request, int top, int selected, int rows,
                                          Hwnd dialog) {
  const GameUnit* producer = find_unit(request_producer_id(request));
  for (int i = 0; i < rows; ++i) {
    const size_t k = static_cast<size_t>(top + i);
    // Rows past the end of the list keep their text; WM_INITDIALOG has hidden them.
    if (k >= g_dialog.types.size()) break;
    const BasicId type = g_dialog.types[k];
    int count = type_count(type);
    // The selected type is counted as if the answer were already given: with 2 in production it
    // shows 3 for one producer and 7 for a group of five.
    if (selected >= 0 && top + i == selected)
      count += group_mode(request) ? static_cast<int>(request.producer_ids.size()) : 1;
    set_dialog_item_text(dialog, IDC_PROD_IN_PROD0 + i, std::to_string(count));
    // A value of -1, also used when the producer is gone, is shown as a dash.
    const int turns = producer ? production_turns(*producer, type) : -1;
    set_dialog_item_text(dialog, IDC_PROD_TURNS0 + i, turns == -1 ? "-" : std::to_string(turns));
  }
}

namespace {

void draw_name_row(const DrawItemStruct& item, const std::string& text, bool selected) {
  // Selection is tested before focus, so a selected row looks selected even while it holds the
  // keyboard focus.
  if (selected)
    paint_grey_row(item, text, g_dialog.font, 4, get_color_property(PROP_SEL_TOP_PEN_COLOR),
                   get_color_property(PROP_SEL_BOTTOM_PEN_COLOR));
  else if (item.item_state & ODS_FOCUS)
    paint_grey_row(item, text, g_dialog.font, 4, rgb(255, 255, 255), 0);
  else
    paint_grey_row(item, text, g_dialog.font, 2, get_color_property(PROP_INFO_TOP_PEN_COLOR),
                   get_color_property(PROP_INFO_BOTTOM_PEN_COLOR));
}

}  // namespace

LResult GamePlayClient::production_dialog(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  // Colour messages are answered first; a brush of 0 means the message was something else and goes
  // on to the switch.
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  DialogState& s = g_dialog;
  switch (msg) {
    case WM_INITDIALOG: {
      s.layout.reset();
      std::vector<int> ids;
      for (const DialogControl& c : kProduction.controls) ids.push_back(c.id);
      ids.push_back(-1);
      // Made before move_window below, so that the resize which that call causes finds a layout to
      // work with. The id list ends with -1.
      s.layout = std::make_unique<LayoutManager>(d, ids.data());
      s.unlimited = true;
      s.selected = -1;
      s.top = 0;
      s.request = reinterpret_cast<ProductionRequest*>(lp);
      s.window = d;
      ProductionRequest& request = *s.request;
      const bool group = group_mode(request);
      GameUnit* producer = find_unit(request_producer_id(request));
      int alert_value = get_int_property(PROP_PROD_DEFAULT_ALERT);
      // The proposed alert must lie above what the producer has already reached: with a default of
      // 80 and an efficiency of 85 it becomes 86.
      if (producer && producer->m_prod_eff >= alert_value) alert_value = producer->m_prod_eff + 1;
      bool alert = false;
      BasicId preselected;
      // The class test must come before the cast, as the kind alone does not prove that the order
      // is a ProductionOrder.
      if (const UnitOrder* o = producer ? current_order(*producer) : nullptr)
        if (o->m_kind == ORDER_PRODUCING && o->has_members_of(OrderClass::PRODUCTION))
          preselected = static_cast<const ProductionOrder*>(o)->m_product;
      // An efficiency target already in the unit's orders takes the place of the proposed value
      // and switches the alert on.
      if (const int target = prod_eff_target(producer); target != -1) {
        alert = true;
        alert_value = target;
      }
      s.types.clear();
      const UnitType* type = m_unit_db ? m_unit_db->find_type(request.producer_type) : nullptr;
      if (type)
        for (const TypeValuePair& p : type->production)
          if (is_type_allowed(p.type)) {
            // The index is taken before the push, so it is the place the type is about to get. A
            // current product that is no longer allowed is not listed, and the selection stays at
            // None.
            if (!preselected.IsNone() && p.type == preselected) s.selected = static_cast<int>(s.types.size());
            s.types.push_back(p.type);
          }
      const int n = static_cast<int>(s.types.size());
      s.top = production_first_row(s.selected, n);
      s.rows = n;
      Hwnd bar = dialog_item(d, IDC_PROD_SCROLL);
      // The bar is set up only when the types do not fit. With 20 types and a page of 8 the range
      // is 0 to 19, so the last position is 12, the same limit that WM_VSCROLL applies.
      if (n >= kProductionRows + 1) {
        s.rows = kProductionRows;
        ScrollInfo info;
        info.min = 0;
        info.max = n - 1;
        info.page = kProductionRows;
        info.pos = s.top;
        scroll_set_info(bar, info);
      }
      set_dialog_item_text(d, IDC_PROD_PAUSE, "Pause Processing When Done");
      int font_height = get_int_property(PROP_INFO_PROD_FONT_SIZE);
      font_height = std::max(font_height, 13);  // readable at 96 dpi
      // WM_DESTROY normally frees the font; this covers one still held from before, so that it is
      // not lost when the new one is stored.
      if (s.font) delete_object(s.font);
      s.font = create_bold_font(font_height, "Arial");
      move_window(d, 200, 200, 300, 560, true);
      for (const DialogControl& c : kProduction.controls) {
        const int id = c.id;
        // The tests below run in order and a later one overrides an earlier one, so each control
        // ends with the answer of the last test that names it.
        bool on = true;
        if (group && (id == IDC_PROD_NAME || id == IDC_PROD_EFF || id == IDC_PROD_FRAME || id == IDC_PROD_ALERT ||
                      id == IDC_PROD_ALERT_VALUE))
          on = false;
        for (int first : {IDC_PROD_PICTURE0, IDC_PROD_ROW0, IDC_PROD_TURNS0, IDC_PROD_IN_PROD0})
          if (is_row(id, first)) on = id - first < s.rows;
        if (id == IDC_PROD_SCROLL) on = n >= kProductionRows + 1;
        if (id == IDC_PROD_GROUP_TEXT || id == IDC_PROD_SET_GROUP || id == IDC_PROD_SET_INDIVIDUALLY) on = group;
        if (id == IDC_PROD_SET_SINGLE) on = !group;
        set_visible(d, id, on);
      }
      if (!group && producer) {
        set_dialog_item_text(d, IDC_PROD_NAME, producer->m_name.get() ? producer->m_name.get() : "");
        set_dialog_item_text(d, IDC_PROD_EFF, efficiency_text(*producer, m_unit_db));
        set_dialog_item_text(d, IDC_PROD_ALERT_VALUE, std::to_string(alert_value));
        // The value can be edited only while the alert is on; the Alert button's handler keeps the
        // same rule.
        edit_set_read_only(dialog_item(d, IDC_PROD_ALERT_VALUE), !alert);
        set_button_state(d, IDC_PROD_ALERT, alert ? 1 : 0);
      }
      if (group) {
        set_dialog_item_text(d, IDC_PROD_GROUP_TEXT, "Set the production for all, or set each individually.");
        set_dialog_item_text(d, IDC_PROD_SET_GROUP, "Set Production");
        set_dialog_item_text(d, IDC_PROD_SET_INDIVIDUALLY, "Set Individually");
      } else {
        set_dialog_item_text(d, IDC_PROD_SET_SINGLE, "Set Production");
      }
      set_dialog_item_text(d, IDC_PROD_TURNS_HEAD, "Turns\r\nComp");
      set_dialog_item_text(d, IDC_PROD_COUNT_HEAD, "In\r\nProd");
      set_dialog_item_text(d, IDC_PROD_NUMBER_LABEL, "Number:");
      set_dialog_item_text(d, IDC_PROD_NUMBER, "1");
      // Goes with the ticked unlimited box and s.unlimited being true: the number cannot be edited
      // until the box is cleared.
      enable_window(dialog_item(d, IDC_PROD_NUMBER), false);
      set_dialog_item_text(d, IDC_PROD_UNLIMITED, "U");
      check_dialog_button(d, IDC_PROD_UNLIMITED, BST_CHECKED);
      fill_production_list(request, s.top, s.selected, s.rows, d);
      if (group) {
        center_on_parent(d);
      } else if (producer) {
        // Makes the producer asked about the current unit and puts the dialog next to its square,
        // so the player sees which one is meant. A group has no single square and is centred
        // instead.
        set_current_unit(producer);
        place_window_beside_square(d, producer->m_loc);
      }
      set_focus(dialog_item(d, IDC_PROD_ROW0));
      // By the Win32 rule, 0 here keeps the focus just set; a nonzero answer would let the dialog
      // manager choose the control.
      return 0;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
      const int id = static_cast<int>(item->ctl_id);
      if (id == IDC_PROD_NONE) {
        draw_name_row(*item, "None", s.selected == -1);
      } else if (is_row(id, IDC_PROD_ROW0)) {
        const size_t k = static_cast<size_t>(s.top + id - IDC_PROD_ROW0);
        // The bounds test protects rows beyond the list; such a row, or a type the database lacks,
        // is drawn with an empty name.
        const UnitType* t = k < s.types.size() && m_unit_db ? m_unit_db->find_type(s.types[k]) : nullptr;
        draw_name_row(*item, t && t->long_name ? t->long_name : "", static_cast<int>(k) == s.selected);
      } else if (id == IDC_PROD_NONE_PICTURE) {
        // Loaded from file at each painting and freed right after, so nothing is kept between
        // paints.
        Hgdi image = load_bitmap_file(get_string_property(PROP_INFO_NO_PROD_BMP));
        if (image) {
          paint_stretched_image(image, item->hwnd_item, item->hdc);
          delete_object(image);
        }
      } else if (is_row(id, IDC_PROD_PICTURE0)) {
        const size_t k = static_cast<size_t>(s.top + id - IDC_PROD_PICTURE0);
        const GameUnit* producer = s.request ? find_unit(request_producer_id(*s.request)) : nullptr;
        if (k < s.types.size()) {
          UnitIconKey key;
          key.type = s.types[k];
          key.owner = producer ? producer->m_owner : m_player_position;
          key.efficiency = 100;
          draw_type_picture(key, item->hwnd_item, item->hdc);
        }
      } else {
        draw_owner_button(d, id, item);
      }
      return 1;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      if (!s.request) return 0;
      // INT_MIN stands for "no row was clicked", because -1 is already the choice None.
      int choice = INT_MIN;
      if (id == IDC_PROD_UNLIMITED) {
        s.unlimited = dialog_button_checked(d, IDC_PROD_UNLIMITED) == BST_CHECKED;
        enable_window(dialog_item(d, IDC_PROD_NUMBER), !s.unlimited);
        return 1;
      }
      if (id == IDC_PROD_ALERT) {
        const int on = toggle_button_state(d, IDC_PROD_ALERT);
        edit_set_read_only(dialog_item(d, IDC_PROD_ALERT_VALUE), on == 0);
        return 1;
      }
      if (id == IDC_PROD_NONE || id == IDC_PROD_NONE_PICTURE) {
        choice = -1;
        // An alert goes only with None, since a product brings its own orders; the row branch
        // below therefore disables both controls.
        enable_window(dialog_item(d, IDC_PROD_ALERT), true);
        enable_window(dialog_item(d, IDC_PROD_ALERT_VALUE), true);
      } else if (is_row(id, IDC_PROD_PICTURE0) || is_row(id, IDC_PROD_ROW0)) {
        const int row = is_row(id, IDC_PROD_ROW0) ? id - IDC_PROD_ROW0 : id - IDC_PROD_PICTURE0;
        choice = s.top + row;
        enable_window(dialog_item(d, IDC_PROD_ALERT), false);
        enable_window(dialog_item(d, IDC_PROD_ALERT_VALUE), false);
      }
      if (choice != INT_MIN) {
        // Only the old and the new name are repainted, and only if they are scrolled into view.
        // The numbers are filled in again because the extra count moves to the new row.
        if (choice != s.selected) {
          auto repaint = [&](int entry) {
            if (entry < 0)
              invalidate(dialog_item(d, IDC_PROD_NONE));
            else if (entry >= s.top && entry < s.top + s.rows)
              invalidate(dialog_item(d, IDC_PROD_ROW0 + entry - s.top));
          };
          repaint(s.selected);
          s.selected = choice;
          repaint(choice);
          fill_production_list(*s.request, s.top, s.selected, s.rows, d);
        }
        return 1;
      }
      if (id == IDCANCEL) return 1;  // Escape does not close the question
      if (id == IDC_PROD_SET_GROUP || id == IDC_PROD_SET_SINGLE) {
        if (!is_visible(dialog_item(d, id))) return 1;  // Enter in the other mode
        int count = INT_MAX;
        // The number is read only when unlimited is off; a text that is refused leaves the dialog
        // open for another try.
        if (!s.unlimited && !parse_count(dialog_item_text(d, IDC_PROD_NUMBER), count)) {
          // A count of none would be a production that never ends nor starts.
          show_status("Enter how many to produce (a whole number of 1 or more)", false);
          play_error_sound();
          return 1;
        }
        // Only ever switched on here, so in a run of questions one tick is enough. The flag is
        // taken back by process_units when it pauses.
        if (dialog_button_checked(d, IDC_PROD_PAUSE) == BST_CHECKED) m_pause_when_done = true;
        // Stored before end_dialog, whose result has room for the type alone.
        s.request->count = count;
        int result = kProductionNone;
        if (s.selected >= 0) {
          result = s.types[static_cast<size_t>(s.selected)].Value();
        } else {
          g_alert_set = button_state(d, IDC_PROD_ALERT) != 0;
          if (g_alert_set) {
            int value = 0;
            g_alert_value = parse_count(dialog_item_text(d, IDC_PROD_ALERT_VALUE), value) ? value : 0;
          }
        }
        // The layout goes first, so a size message that arrives while the dialog closes is
        // ignored.
        s.layout.reset();
        end_dialog(d, result);
        return 1;
      }
      if (id == IDC_PROD_SET_INDIVIDUALLY) {
        if (dialog_button_checked(d, IDC_PROD_PAUSE) == BST_CHECKED) m_pause_when_done = true;
        s.layout.reset();
        end_dialog(d, kProductionIndividually);
        return 1;
      }
      return 0;
    }
    case WM_VSCROLL: {
      const int n = static_cast<int>(s.types.size());
      Hwnd bar = dialog_item(d, IDC_PROD_SCROLL);
      int top = scrolled_first_row(wp, bar, s.top, kProductionRows);
      // INT_MIN from scrolled_first_row means the message moves nothing.
      if (top == INT_MIN) return 1;
      top = std::max(top, 0);
      // The last page stays full: with 20 types and 8 rows, a wish for 18 becomes 12.
      if (top + kProductionRows > n) top = std::max(0, n - kProductionRows);
      if (top != s.top && s.request) {
        s.top = top;
        for (int i = 0; i < kProductionRows; ++i) {
          invalidate(dialog_item(d, IDC_PROD_PICTURE0 + i));
          invalidate(dialog_item(d, IDC_PROD_ROW0 + i));
        }
        // The names and pictures draw themselves from s.top when repainted, but the two number
        // columns are plain texts and have to be set again.
        fill_production_list(*s.request, s.top, s.selected, s.rows, d);
        scroll_set_pos(bar, s.top);
      }
      return 1;
    }
    case WM_SIZE:
      if (s.layout) s.layout->resize(d, static_cast<int>(low_word(static_cast<std::uintptr_t>(lp))),
                                     static_cast<int>(high_word(static_cast<std::uintptr_t>(lp))));
      return 0;
    case WM_DESTROY:
      // Only the window that owns the state may clear it.
      if (s.window == d) {
        s.window = nullptr;
        s.layout.reset();
        if (s.font) {
          delete_object(s.font);
          s.font = nullptr;
        }
      }
      return 0;
  }
  return 0;
}
