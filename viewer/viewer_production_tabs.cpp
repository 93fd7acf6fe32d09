// The information window's Production and Construction tabs of an own
// producer or constructor: the types it can make, eight rows at a time with a
// scroll bar beyond eight, each with its picture, name, turns and the number
// the displayed player has. Read-only: the row being made is framed.
#include <algorithm>
#include <climits>

#include "Source/order_lookups.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/map_draw.h"
#include "shell/unit_texts.h"
#include "viewer/game_viewer_client.h"

using namespace plat;

namespace {

// Fills, draws and scrolls the lists of types that a producer or constructor can make.
// refresh_type_list rebuilds a list from the shown unit and picks the first visible row, then
// write_type_rows puts texts into the controls and invalidates the drawn ones, which draw_type_row
// later paints. Scrolling moves the first row and writes the rows again without rebuilding the
// list. The two lists share this code and differ in their control ids, and the floating and docked
// windows are kept in step.
constexpr int kRows = 8;

// The controls of one list: Production or Construction.
struct ListIds {
  // The four column members and scroll work as ranges: pictures, names, turns and counts are the
  // ids of the first row, and row k adds k. With 1263 for pictures, the eight rows take 1263 to
  // 1270 and the names start at 1271, so the ids in a column must stay consecutive.
  int name, header, none, pictures, names, turns, counts, scroll;
};
constexpr ListIds kProduction{1253, 1256, 1257, 1263, 1271, 1279, 1287, 1260};
constexpr ListIds kConstruction{1366, 1368, 1369, 1376, 1384, 1392, 1400, 1372};

// A name row: grey, the name in the list font, and a raised frame, heavy
// around the row being made.
void draw_type_name_row(const DrawItemStruct& item, const std::string& text, bool made, Hgdi font) {
  paint_grey_row(item, text, font, made ? 4 : 2,
                 get_color_property(made ? PROP_SEL_TOP_PEN_COLOR : PROP_INFO_TOP_PEN_COLOR),
                 get_color_property(made ? PROP_SEL_BOTTOM_PEN_COLOR : PROP_INFO_BOTTOM_PEN_COLOR));
}

}  // namespace

// The result is capped so the last page stays full. With 20 types and number 10 being made it is
// min(8, 12) = 8, so the made type is the third row; with number 19 it is min(17, 12) = 12 and the
// made type is the last row.
int viewer_first_row(int made, int rows, int count) {
  // The type being made opens as the third row when it lies past the first eight.
  if (rows == kRows && made >= kRows) return std::min(made - 2, count - kRows);
  return 0;
}

GameViewerClient::TypeList& GameViewerClient::type_list(bool production) {
  return production ? m_prod_list : m_const_list;
}

void GameViewerClient::refresh_type_list(bool production) {
  TypeList& list = type_list(production);
  // The list is emptied before the checks, so a missing unit, an unknown type or a unit of another
  // player leaves no rows from an earlier unit.
  list.types.clear();
  list.rows = list.first = 0;
  const GameUnit* unit = info_unit();
  const UnitType* t = unit ? unit->m_type_rec : nullptr;
  if (!t || unit->m_owner != m_player_position) return;
  if (production) {
    // Types that are not allowed are left out here, so indexes into this list differ from those in
    // the unit type's own table. The made index is therefore looked up in the filtered list.
    for (const TypeValuePair& p : t->production)
      if (is_type_allowed(p.type)) list.types.push_back(p.type);
  } else {
    for (const TypeValue& v : t->construction)
      if (is_type_allowed(v.type)) list.types.push_back(v.type);
  }
  const ListIds& ids = production ? kProduction : kConstruction;
  const int count = static_cast<int>(list.types.size());
  list.rows = std::min(count, kRows);
  list.made = production ? current_production_type_index(unit, list.types) : current_build_type_index(unit, list.types);
  list.first = viewer_first_row(list.made, list.rows, count);
  set_info_text(ids.name, unit->m_name.get() ? unit->m_name.get() : "");
  if (production) {
    set_info_text(1254, describe_unit_efficiency(*unit));
    // The count of the current Producing order; unlimited ticks "U".
    const int limit = current_production_count(unit);
    // Two values mean no limit, INT_MAX and -1; neither is written to the count field.
    const bool unlimited = limit == INT_MAX || limit == -1;
    if (!unlimited) set_info_text(1336, std::to_string(limit));
    for (Hwnd w : {m_info_floating, m_info_docked})
      if (w) {
        button_set_check(dialog_item(w, 1338), unlimited ? BST_CHECKED : BST_UNCHECKED);
        enable_window(dialog_item(w, 1336), false);
        enable_window(dialog_item(w, 1338), false);
      }
  }
  // The range ends at count - 1 and the page is eight rows, so the furthest thumb position is
  // count - 8: for 12 types, 11 - 7 = 4. That equals the top limit in scroll_type_list, and the
  // two must change together.
  for (Hwnd w : {m_info_floating, m_info_docked})
    if (w && count > kRows)
      scroll_set_info(dialog_item(w, ids.scroll), ScrollInfo{0, count - 1, kRows, list.first, list.first});
  write_type_rows(production);
}

void GameViewerClient::write_type_rows(bool production) {
  TypeList& list = type_list(production);
  const ListIds& ids = production ? kProduction : kConstruction;
  const GameUnit* unit = info_unit();
  // All eight rows are written even for a short list, so rows past its end are blanked and keep
  // nothing from an earlier unit.
  for (int k = 0; k < kRows; ++k) {
    const int i = list.first + k;
    const bool in_list = unit && i < static_cast<int>(list.types.size());
    const BasicId type = in_list ? list.types[static_cast<std::size_t>(i)] : BasicId(BasicId::kNone);
    const UnitType* t = in_list && m_unit_db ? m_unit_db->find_type(type) : nullptr;
    set_info_text(ids.names + k, t && t->short_name ? t->short_name : "");
    std::string turns, have;
    if (in_list) {
      const int32_t n = production ? production_turns(*unit, type) : construction_turns(*unit, type);
      // A turn count of -1 is shown as a dash.
      turns = n == -1 ? "-" : std::to_string(n);
      have = std::to_string(production ? type_count(type) : type_count_table1(type));
    }
    set_info_text(ids.turns + k, turns);
    set_info_text(ids.counts + k, have);
    for (Hwnd w : {m_info_floating, m_info_docked})
      if (w) {
        // Pictures and names are painted by draw_type_row, so they need a repaint to follow the
        // new contents; the turns and counts are plain texts.
        invalidate(dialog_item(w, ids.pictures + k));
        invalidate(dialog_item(w, ids.names + k));
      }
  }
  for (Hwnd w : {m_info_floating, m_info_docked})
    if (w)
      for (int id : {ids.header, ids.none}) invalidate(dialog_item(w, id));
}

// Rewrites the rows without rebuilding the list, so the scroll position survives a change in the
// counts. Units that are not the displayed player's own producers are ignored.
void GameViewerClient::update_production_counts() {
  const GameUnit* unit = info_unit();
  if (!unit || unit->m_owner != m_player_position || !unit->m_type_rec || !unit->m_type_rec->is_producer) return;
  write_type_rows(true);
}

// Returns true when the control belonged to one of the lists and has been painted, even if its row
// is empty; false tells the caller that nothing was drawn.
bool GameViewerClient::draw_type_row(const DrawItemStruct* item) {
  const int id = static_cast<int>(item->ctl_id);
  const GameUnit* unit = info_unit();
  for (bool production : {true, false}) {
    const ListIds& ids = production ? kProduction : kConstruction;
    const TypeList& list = type_list(production);
    if (id >= ids.pictures && id < ids.pictures + kRows) {
      // The background is painted before the row is checked, so a row past the end of the list
      // turns black and loses its old picture.
      Hgdi black = create_solid_brush(rgb(0, 0, 0));
      fill_rect(item->hdc, item->rc_item, black);
      delete_object(black);
      const int i = list.first + id - ids.pictures;
      if (!unit || i >= static_cast<int>(list.types.size())) return true;
      // The type's picture in the owner's colours, as a unit of it would be drawn.
      GameUnit sample(*unit);
      sample.m_type = list.types[static_cast<std::size_t>(i)];
      sample.m_type_rec = m_unit_db ? m_unit_db->find_type(sample.m_type) : nullptr;
      sample.m_cargo.clear();
      MapViewInfo info;
      describe_map(info);
      const int size = info.square_size;
      // The picture is centred in its cell: a cell 60 wide and a square of 40 give a left offset
      // of 10.
      draw_unit_at(sample, (item->rc_item.width() - size) / 2, (item->rc_item.height() - size) / 2, item->hdc, info);
      return true;
    }
    const bool none = id == ids.none;
    if (none || (id >= ids.names && id < ids.names + kRows)) {
      // Construction rows are drawn only for a shown unit.
      if (!production && !unit) return false;
      // The control for an empty list gets index -1, as it stands for no row.
      const int i = none ? -1 : list.first + id - ids.names;
      std::string text;
      if (none) {
        text = unit_text(production ? 316 : 317);
      } else if (unit && i < static_cast<int>(list.types.size())) {
        const UnitType* t = m_unit_db ? m_unit_db->find_type(list.types[static_cast<std::size_t>(i)]) : nullptr;
        text = t && t->short_name ? t->short_name : "";
      }
      draw_type_name_row(*item, text, i == list.made, m_list_font);
      return true;
    }
  }
  return false;
}

void GameViewerClient::scroll_type_list(Hwnd bar, WParam wp) {
  const int bar_id = bar ? control_id(bar) : kProduction.scroll;
  // A message without a bar scrolls the Production list, and only on its tab.
  if (!bar && m_info_tab != 5) return;
  // Any bar other than the Construction one is taken to mean the Production list.
  const bool production = bar_id != kConstruction.scroll;
  TypeList& list = type_list(production);
  // The highest first row that still fills the page: 12 types give 4, and eight or fewer give 0,
  // which pins the list in place.
  const int top = std::max(0, static_cast<int>(list.types.size()) - kRows);
  int first = list.first;
  switch (low_word(wp)) {
    case SB_LINEUP: --first; break;
    case SB_LINEDOWN: ++first; break;
    case SB_PAGEUP: first -= kRows; break;
    case SB_PAGEDOWN: first += kRows; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: first = static_cast<int>(high_word(wp)); break;
    default: return;
  }
  // Clamping after the switch lets each case move freely: from row 2 a page up gives -6, which
  // becomes 0. A move that ends where it began returns without a repaint.
  first = std::clamp(first, 0, top);
  if (first == list.first) return;
  list.first = first;
  write_type_rows(production);
  const int scroll = production ? kProduction.scroll : kConstruction.scroll;
  // Both windows get the new position, since the message came from at most one of their bars.
  for (Hwnd w : {m_info_floating, m_info_docked})
    if (w) scroll_set_pos(dialog_item(w, scroll), first);
}

bool GameViewerClient::type_row_shown(int id) const {
  for (bool production : {true, false}) {
    const ListIds& ids = production ? kProduction : kConstruction;
    // The member is named directly because type_list is not const and cannot be called from this
    // method.
    const TypeList& list = production ? m_prod_list : m_const_list;
    // Row offsets are compared with the number of visible rows: with three types, offsets 0 to 2
    // are shown and 3 to 7 are hidden.
    for (int base : {ids.pictures, ids.names, ids.turns, ids.counts})
      if (id >= base && id < base + kRows) return id - base < list.rows;
    if (id == ids.scroll) return list.rows == kRows;
  }
  // The column headings go with a list that has rows.
  if (id == 1258 || id == 1259 || id == 1261 || id == 1262) return m_prod_list.rows > 0;
  if (id == 1370 || id == 1371 || id == 1373 || id == 1375) return m_const_list.rows > 0;
  // Controls that belong to neither list are not restricted here and count as shown.
  return true;
}
