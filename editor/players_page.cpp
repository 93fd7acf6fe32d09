/*
 * Adds, removes and switches the players of a scenario document, and runs the tool panel page
 * through which the user does so. A player is known by his zero-based place in m_players, and
 * units, treaties and the two colour maps hold that same number, so a change of numbers has to be
 * carried through all of them. players_page_command turns control messages into such changes and
 * then calls the fill and refresh methods, which read the document back into the controls.
 * m_current_player, -1 for none, decides what the page shows, and g_page_filling marks writes made
 * by the page itself.
 */
#include "editor/players_page.h"

#include <algorithm>
#include <memory>

#include "editor/editor_document.h"
#include "settings/property_store.h"

namespace {

// The casts keep the low eight bits, so a component has to lie within 0 to 255; 256 would turn
// into 0.
SeatColor seat_colour(int red, int green, int blue) {
  return SeatColor{static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)};
}

}  // namespace

std::string player_label(int player) { return "Player # " + std::to_string(player + 1); }

// The new number is the size before the append: with two players n is 2, the label reads "Player #
// 3" and the colours go under key 2. Side and maps receive the same colours, and the maps have to
// be written before std::move, which leaves side null.
int add_player(MapEditorDocument& doc) {
  const int n = static_cast<int>(doc.m_players.size());
  auto side = std::make_unique<ScenarioSide>();
  // Components 0 to 2 are red, green and blue of the primary colour, 3 to 5 those of the
  // secondary.
  if (has_player_color(n)) {
    side->primary = seat_colour(get_player_color_component(0, n), get_player_color_component(1, n),
                                get_player_color_component(2, n));
    side->secondary = seat_colour(get_player_color_component(3, n), get_player_color_component(4, n),
                                  get_player_color_component(5, n));
  } else {
    PropertyColor first, second;
    make_random_color_pair(first, second);
    side->primary = seat_colour(first.red, first.green, first.blue);
    side->secondary = seat_colour(second.red, second.green, second.blue);
  }
  doc.m_primary_colours[n] = side->primary;
  doc.m_secondary_colours[n] = side->secondary;
  doc.m_players.push_back(std::move(side));
  doc.m_current_player = n;
  return n;
}

bool remove_player(MapEditorDocument& doc, int p) {
  const int count = static_cast<int>(doc.m_players.size());
  if (p < 0 || p >= count) return false;
  // Collected before the owners are lowered. Removing player 1 turns owner 2 into 1, so a later
  // search would also find the next player's units and delete them. The deletion waits because it
  // changes the maps this loop walks.
  std::vector<EditorUnit*> doomed;
  for (const auto& level : doc.m_units_by_level)
    for (const auto& [key, unit] : level)
      if (unit->m_owner == p) doomed.push_back(unit);
  for (auto& [id, unit] : doc.m_units)
    if (unit->m_owner > p) --unit->m_owner;
  auto& treaties = doc.m_alliances;
  // Treaties naming p go before the lowering; afterwards a treaty of player p + 1 would carry the
  // number p and be erased too.
  treaties.erase(std::remove_if(treaties.begin(), treaties.end(),
                                [p](const TreatyRecord& t) { return t.m_player_a == p || t.m_player_b == p; }),
                 treaties.end());
  for (TreatyRecord& t : treaties) {
    if (t.m_player_a > p) --t.m_player_a;
    if (t.m_player_b > p) --t.m_player_b;
  }
  for (EditorUnit* unit : doomed) {
    auto& level = doc.m_units_by_level[static_cast<std::size_t>(MapEditorDocument::level_class(unit->m_level))];
    // The level entry goes while the unit still exists, since its own level and square lead to
    // that entry.
    level.erase(unit->m_loc.key());
    doc.delete_units({unit->m_id});
  }
  // Ascending order reads each colour before it is overwritten. Removing player 1 of 4 copies 2 to
  // 1 and 3 to 2, then erases key 3, leaving keys 0 to 2 for the three players that remain.
  for (int i = p + 1; i < count; ++i) {
    doc.m_primary_colours[i - 1] = doc.m_primary_colours[i];
    doc.m_secondary_colours[i - 1] = doc.m_secondary_colours[i];
  }
  doc.m_primary_colours.erase(count - 1);
  doc.m_secondary_colours.erase(count - 1);
  doc.m_players.erase(doc.m_players.begin() + p);
  doc.m_current_player = -1;
  return true;
}

// Changes nothing and returns false when a number is out of range or both are the same.
// m_current_player is left alone, so the same number stays current but now shows the other
// player's settings.
bool switch_players(MapEditorDocument& doc, int p, int q) {
  const int count = static_cast<int>(doc.m_players.size());
  if (p < 0 || q < 0 || p >= count || q >= count || p == q) return false;
  for (auto& [id, unit] : doc.m_units) {
    // The else matters: two separate tests would turn q into p and then straight back into q.
    if (unit->m_owner == q)
      unit->m_owner = p;
    else if (unit->m_owner == p)
      unit->m_owner = q;
  }
  // Exchanges the contents of the two sides, not the pointers, so each ScenarioSide object keeps
  // its address.
  std::swap(*doc.m_players[static_cast<std::size_t>(p)], *doc.m_players[static_cast<std::size_t>(q)]);
  std::swap(doc.m_primary_colours[p], doc.m_primary_colours[q]);
  std::swap(doc.m_secondary_colours[p], doc.m_secondary_colours[q]);
  for (TreatyRecord& t : doc.m_alliances)
    for (int32_t* party : {&t.m_player_a, &t.m_player_b}) {
      // A treaty between p and q themselves just has its parties exchanged.
      if (*party == q)
        *party = p;
      else if (*party == p)
        *party = q;
    }
  return true;
}

// ---- the page

#include <cstdio>

#include "editor/map_editor.h"
#include "editor/scenario_dialogs.h"
#include "editor/tool_panel.h"
#include "platform/gui/controls.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/util.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"

using namespace plat;

namespace {

// The colours the swatches offer, made once per run.
std::vector<ColorRef> g_primary_choices, g_secondary_choices;
// True while the page writes its own controls, so that the change notices this causes are not
// stored as if the user had typed or clicked.
bool g_page_filling = false;

// Null names become empty text because %s needs a string, and a row is cut after 127 characters.
std::string type_row(const UnitType& type) {
  char text[128];
  std::snprintf(text, sizeof text, "[%s] %s", type.abbreviation ? type.abbreviation : "",
                type.short_name ? type.short_name : "");
  return text;
}

}  // namespace

// Returns at once when the choices exist, so a random pair drawn for a number without table
// colours stays the same for the rest of the run. Both lists grow together: entry i of each comes
// from the same pair.
void MapEditor::fill_colour_choices() {
  if (!g_primary_choices.empty()) return;
  const int count = static_cast<int>(player_colors().size());
  for (int i = 0; i < count; ++i) {
    if (has_player_color(i)) {
      g_primary_choices.push_back(rgb(static_cast<uint8_t>(get_player_color_component(0, i)),
                                      static_cast<uint8_t>(get_player_color_component(1, i)),
                                      static_cast<uint8_t>(get_player_color_component(2, i))));
      g_secondary_choices.push_back(rgb(static_cast<uint8_t>(get_player_color_component(3, i)),
                                        static_cast<uint8_t>(get_player_color_component(4, i)),
                                        static_cast<uint8_t>(get_player_color_component(5, i))));
    } else {
      PropertyColor a, b;
      make_random_color_pair(a, b);
      g_primary_choices.push_back(rgb(a.red, a.green, a.blue));
      g_secondary_choices.push_back(rgb(b.red, b.green, b.blue));
    }
  }
}

// Scroll places, selections and current player are reset before the test for the panel, so they
// are cleared even when no panel is open. Without a unit database the player buttons are disabled
// and the method stops before anything reads the type list.
void MapEditor::refresh_unit_palettes() {
  m_neutral_palette_scroll = m_player_palette_scroll = 0;
  m_doc.m_selected_neutral_unit = m_doc.m_selected_player_unit = -1;
  m_doc.m_current_player = -1;
  if (!m_tool_panel) return;
  Hwnd d = m_tool_panel;
  repaint_palettes();
  if (!m_doc.m_unit_db) {
    for (int id : {IDC_TP_ADD, IDC_TP_REMOVE, IDC_TP_SWITCH}) enable_window(dialog_item(d, id), false);
    set_dialog_item_text(d, IDC_TP_UNIT_DB, "No Database");
    if (current_tool_tab() == 1) collapse_tool_panel();
    return;
  }
  enable_window(dialog_item(d, IDC_TP_ADD), true);
  enable_window(dialog_item(d, IDC_TP_REMOVE), true);
  enable_window(dialog_item(d, IDC_TP_SWITCH), m_doc.m_players.size() >= 2);
  set_dialog_item_text(d, IDC_TP_UNIT_DB, m_doc.m_unit_db->db_name ? m_doc.m_unit_db->db_name : "");
  const int types = static_cast<int>(m_doc.m_unit_db->types.size());
  // With 20 types the range ends at 19, and by the Win32 rule of max - page + 1 the thumb stops at
  // 12, where types 12 to 19 fill the 8 places. std::max keeps the range at 0 for an empty
  // database.
  for (int bar : {IDC_TP_NEUTRAL_SCROLL, IDC_TP_PLAYER_SCROLL}) {
    ScrollInfo info;
    info.max = std::max(0, types - 1);
    info.page = 8;
    scroll_set_info(dialog_item(d, bar), info);
  }
  fill_player_list();
  // A loaded scenario keeps the builds its players may not make.
  m_allowed_list_scroll = 0;
  ScrollInfo rows;
  rows.max = std::max(0, types - 1);
  rows.page = 5;
  scroll_set_info(dialog_item(d, IDC_TP_ALLOWED_SCROLL), rows);
  // Comes last because it has the final word on Remove and Switch: with no player current it
  // disables both again.
  refresh_player_page();
}

// Row 0 is the neutral player with data -1 and player i sits in row i + 1. The selection is
// therefore the current number plus one: 2 selects row 3, and -1 selects the neutral row.
void MapEditor::fill_player_list() {
  Hwnd list = dialog_item(m_tool_panel, IDC_TP_CURRENT);
  combo_reset(list);
  combo_insert_string(list, 0, "Neutral Player");
  combo_set_item_data(list, 0, static_cast<LParam>(-1));
  for (std::size_t i = 0; i < m_doc.m_players.size(); ++i) {
    const int row = combo_insert_string(list, static_cast<int>(i) + 1, player_label(static_cast<int>(i)));
    combo_set_item_data(list, row, static_cast<LParam>(i));
  }
  combo_set_cur_sel(list, m_doc.m_current_player + 1);
}

// Shows the five types starting at m_allowed_list_scroll. The side stores the types it may not
// build, so a box is checked when its type is absent from excluded_types. Without a player the
// rows read "N/A"; rows past the last type read "-".
void MapEditor::fill_allowed_rows() {
  Hwnd d = m_tool_panel;
  const ScenarioSide* side = m_doc.m_current_player >= 0 &&
                                     m_doc.m_current_player < static_cast<int>(m_doc.m_players.size())
                                 ? m_doc.m_players[static_cast<std::size_t>(m_doc.m_current_player)].get()
                                 : nullptr;
  const int types = m_doc.m_unit_db ? static_cast<int>(m_doc.m_unit_db->types.size()) : 0;
  for (int r = 0; r < 5; ++r) {
    Hwnd row = dialog_item(d, IDC_TP_ALLOWED_FIRST + r);
    const int t = m_allowed_list_scroll + r;
    if (!side) {
      enable_window(row, false);
      set_window_text(row, "N/A");
      continue;
    }
    if (t >= types) {
      enable_window(row, false);
      set_window_text(row, "-");
      continue;
    }
    const UnitType& type = *m_doc.m_unit_db->types[static_cast<std::size_t>(t)];
    enable_window(row, true);
    set_window_text(row, type_row(type));
    const bool excluded = std::find(side->excluded_types.begin(), side->excluded_types.end(), type.basic_id) !=
                          side->excluded_types.end();
    button_set_check(row, excluded ? BST_UNCHECKED : BST_CHECKED);
  }
}

// Rebuilds the page from m_current_player, treating a number out of range like no player.
// g_page_filling has to be cleared on both ways out, or later typing would be ignored.
void MapEditor::refresh_player_page() {
  if (!m_tool_panel) return;
  Hwnd d = m_tool_panel;
  invalidate(dialog_item(d, IDC_TP_PRIMARY), nullptr, true);
  invalidate(dialog_item(d, IDC_TP_SECONDARY), nullptr, true);
  repaint_palettes();
  const int p = m_doc.m_current_player;
  g_page_filling = true;
  if (p < 0 || p >= static_cast<int>(m_doc.m_players.size())) {
    enable_window(dialog_item(d, IDC_TP_REMOVE), false);
    enable_window(dialog_item(d, IDC_TP_SWITCH), false);
    for (int id : {IDC_TP_BP, IDC_TP_CS}) {
      edit_set_read_only(dialog_item(d, id), true);
      set_dialog_item_text(d, id, "-");
    }
    fill_allowed_rows();
    enable_window(dialog_item(d, IDC_TP_ALLOWED_SCROLL), false);
    g_page_filling = false;
    return;
  }
  const ScenarioSide& side = *m_doc.m_players[static_cast<std::size_t>(p)];
  enable_window(dialog_item(d, IDC_TP_REMOVE), true);
  enable_window(dialog_item(d, IDC_TP_SWITCH), m_doc.m_players.size() >= 2);
  edit_set_read_only(dialog_item(d, IDC_TP_BP), false);
  edit_set_read_only(dialog_item(d, IDC_TP_CS), false);
  fill_allowed_rows();
  enable_window(dialog_item(d, IDC_TP_ALLOWED_SCROLL), true);
  set_dialog_item_int(d, IDC_TP_BP, side.first_value);
  set_dialog_item_int(d, IDC_TP_CS, side.second_value);
  g_page_filling = false;
}

// The fill is guarded because setting the check boxes of the rows must not be taken for clicks,
// which would change the excluded types.
void MapEditor::scroll_allowed_rows(unsigned request, int thumb) {
  if (!m_tool_panel || m_doc.m_current_player < 0 || !m_doc.m_unit_db) return;
  m_allowed_list_scroll = scrolled_position(m_allowed_list_scroll, request, thumb, 5,
                                            static_cast<int>(m_doc.m_unit_db->types.size()));
  scroll_set_pos(dialog_item(m_tool_panel, IDC_TP_ALLOWED_SCROLL), m_allowed_list_scroll);
  g_page_filling = true;
  fill_allowed_rows();
  g_page_filling = false;
}

// Returns true for an id that belongs to this page, even when there was nothing to do, and false
// for other ids. p and chosen are read once at the top, so after a call that changes the current
// player they still describe the old one.
bool MapEditor::players_page_command(int id, unsigned code) {
  Hwnd d = m_tool_panel;
  const int p = m_doc.m_current_player;
  const bool chosen = p >= 0 && p < static_cast<int>(m_doc.m_players.size());
  switch (id) {
    case IDC_TP_ADD:
      if (!m_doc.m_unit_db) return true;
      add_player(m_doc);
      fill_player_list();
      refresh_player_page();
      return true;
    case IDC_TP_REMOVE:
      if (!chosen || ask("Proceed with removing player and his units fromt the map?", "Are you sure?", MB_YESNO) ==
                         IDNO)
        return true;
      // Leaves no player current, so the list is refilled to select the neutral row and to drop
      // the last label.
      remove_player(m_doc, p);
      fill_player_list();
      refresh_player_page();
      rebuild_map();
      return true;
    case IDC_TP_SWITCH: {
      if (!chosen || m_doc.m_players.size() < 2) return true;
      const int q = choose_switch_partner(p);
      // A negative answer means the dialog was cancelled or had no row selected.
      if (q < 0 || q == p) return true;
      // The player list needs no refill, as its labels hold nothing but numbers and those stay.
      switch_players(m_doc, p, q);
      refresh_player_page();
      rebuild_map();
      return true;
    }
    case IDC_TP_CURRENT:
      if (code == CBN_SELCHANGE) {
        Hwnd list = dialog_item(d, IDC_TP_CURRENT);
        const int row = combo_cur_sel(list);
        if (row >= 0) {
          // The row's data is the player number itself, -1 for the neutral row.
          m_doc.m_current_player = static_cast<int>(combo_item_data(list, row));
          refresh_player_page();
        }
      }
      return true;
    case IDC_TP_PRIMARY:
    case IDC_TP_SECONDARY: {
      if (!chosen) return true;
      const bool primary = id == IDC_TP_PRIMARY;
      auto& colours = primary ? m_doc.m_primary_colours : m_doc.m_secondary_colours;
      const SeatColor now = colours[p];
      const ColorRef picked = quick_pick_color(rgb(now.red, now.green, now.blue),
                                               primary ? g_primary_choices : g_secondary_choices, g_main_window);
      const SeatColor c{static_cast<uint8_t>(red_of(picked)), static_cast<uint8_t>(green_of(picked)),
                          static_cast<uint8_t>(blue_of(picked))};
      // The colour is kept twice, in the map by player number and in the side, and both have to be
      // written to stay equal.
      colours[p] = c;
      (primary ? m_doc.m_players[static_cast<std::size_t>(p)]->primary
               : m_doc.m_players[static_cast<std::size_t>(p)]->secondary) = c;
      refresh_player_page();
      rebuild_map();
      return true;
    }
    case IDC_TP_BP:
    case IDC_TP_CS:
      // Stores the number at each change of the text, with no separate confirmation.
      if (code == EN_CHANGE && chosen && !g_page_filling) {
        const int value = parse_decimal(dialog_item_text(d, id).c_str());
        (id == IDC_TP_BP ? m_doc.m_players[static_cast<std::size_t>(p)]->first_value
                         : m_doc.m_players[static_cast<std::size_t>(p)]->second_value) = value;
      }
      return true;
    case IDC_TP_DESCRIPTION: edit_description(); return true;
    case IDC_TP_ALLIANCES: edit_alliances(); return true;
  }
  if (id >= IDC_TP_PLAYER_FIRST && id < IDC_TP_PLAYER_FIRST + 8) {
    arm_palette_entry(2, id - IDC_TP_PLAYER_FIRST);
    return true;
  }
  if (id >= IDC_TP_ALLOWED_FIRST && id < IDC_TP_ALLOWED_FIRST + 5) {
    if (!chosen || g_page_filling || !m_doc.m_unit_db) return true;
    // With the list scrolled to 7, the third row has offset 2 and stands for type 9.
    const int t = m_allowed_list_scroll + id - IDC_TP_ALLOWED_FIRST;
    if (t >= static_cast<int>(m_doc.m_unit_db->types.size())) return true;
    const BasicId type = m_doc.m_unit_db->types[static_cast<std::size_t>(t)]->basic_id;
    auto& excluded = m_doc.m_players[static_cast<std::size_t>(p)]->excluded_types;
    // Looking the type up first keeps it from being listed twice, so erasing one entry is enough
    // to allow it again.
    auto it = std::find(excluded.begin(), excluded.end(), type);
    if (dialog_button_checked(d, id) == BST_CHECKED) {
      if (it != excluded.end()) excluded.erase(it);
    } else if (it == excluded.end()) {
      excluded.push_back(type);
    }
    return true;
  }
  return false;
}
