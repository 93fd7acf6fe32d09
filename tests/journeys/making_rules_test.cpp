// Making rules: the unit database editor copies the default database into a
// folder of its own, a new unit type is made through the entry editor's pads
// and saved; a game on the new database has a city produce that type.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "dbeditors/entry_editor.h"
#include "dbeditors/list_pad.h"
#include "dbeditors/pad_ids.h"
#include "dbeditors/templates.h"
#include "dbeditors/unit_db_editor.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "playclient/game_play_client.h"
#include "playclient/production_choice.h"
#include "settings/unit_db_file.h"
#include "shell/main_menu.h"
#include "shell/map_draw.h"
#include "shell/program.h"
#include "tests/journeys/journey.h"
#include "tests/journeys/play_steps.h"
#include "tests/support/temp_install.h"

namespace {

using namespace plat;
using journeys::Journey;
namespace fs = std::filesystem;

UnitDBEditor* units_screen() { return dynamic_cast<UnitDBEditor*>(g_current_screen); }
Hwnd entry_editor() {
  const EntryContext& c = entry_context();
  return c.state == ENTRY_OPEN && c.editor_window && is_visible(c.editor_window) ? c.editor_window : nullptr;
}
Hwnd pad(int subject) {
  auto it = entry_context().pads.find(subject);
  return it == entry_context().pads.end() ? nullptr : it->second;
}
bool no_box() { return shown_message_box_text().empty(); }

// A pad's subject button pressed in the entry editor; the next step waits for the pad.
void open_pad(Journey& j, const std::string& name, int subject, std::function<void(Hwnd)> fill) {
  j.step(name, [] { return entry_editor() != nullptr && no_box(); },
         [subject] { simulate_click(dialog_item(entry_editor(), subject)); });
  j.step(name + "_filled", [subject] { return pad(subject) && is_visible(pad(subject)); },
         [subject, fill] { fill(pad(subject)); });
}

void type_in(Hwnd pad, int id, const std::string& text) { journeys::type_over(dialog_item(pad, id), text); }

// The production dialog's rows show eight types; the one wanted is scrolled to
// by the bar's lower arrow and clicked; the others answer with the first row.
void produce_type(Journey& j, Hwnd d, const std::vector<BasicId>& offered, BasicId wanted) {
  int row = 0;
  for (std::size_t k = 0; k < offered.size(); ++k)
    if (offered[k] == wanted) row = static_cast<int>(k);
  Hwnd bar = dialog_item(d, IDC_PROD_SCROLL);
  const Rect r = client_rect(bar);
  int top = 0;
  for (; row - top >= kProductionRows; ++top) {
    simulate_click(bar, {r.width() / 2, r.height() - 4});
    journeys::settle();
  }
  simulate_click(dialog_item(d, IDC_PROD_ROW0 + row - top));
  journeys::settle();
  if (offered.size() > 0 && offered[static_cast<std::size_t>(row)] == wanted) j.picture(d, "production_chosen.png");
  simulate_click(dialog_item(d, IDC_PROD_SET_SINGLE));
}

TEST(Journeys, ANewUnitTypeIsMadeInTheDatabaseEditorAndACityProducesIt) {
  Journey j("making_rules");
  const std::string veldmark = j.install_dir() + "/Data/DB/Unit/Veldmark/UnitDB.ini";
  // The copy is the player's own; the installation is only read.
  const std::string watch = j.mine("Data/DB/Unit/Watch/UnitDB.ini");
  j.file_answer = [&](const FileDialogRequest&) -> std::optional<std::string> { return veldmark; };
  j.answer_boxes(IDYES);

  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(198); });
  j.step("unit_database_screen", [] { return units_screen() != nullptr; }, [] { journeys::choose_menu_item(201); });
  std::size_t types = 0;
  j.step("default_database", [] { return units_screen() && units_screen()->database().types.size() > 10; }, [&] {
    types = units_screen()->database().types.size();
    journeys::choose_menu_item(204);  // Save As: a copy in a folder of its own
  });
  j.step("folder_dialog", [] { return journeys::active_dialog_of_template(IDD_DATABASE_DIRECTORY) != nullptr; }, [] {
    Hwnd d = journeys::active_dialog_of_template(IDD_DATABASE_DIRECTORY);
    journeys::type_over(dialog_item(d, IDC_DIR_NAME), "Watch");
    simulate_click(dialog_item(d, IDOK));
  });
  j.step("copied", [&] { return fs::exists(watch) && no_box() && !journeys::active_dialog_of_template(IDD_DATABASE_DIRECTORY); },
         [] { simulate_click(dialog_item(units_screen()->pad_window(), IDC_PAD_NEW)); });
  open_pad(j, "basic_pad", SUBJECT_BASIC, [](Hwnd p) {
    type_in(p, IDC_BA_FIRST, "N");
    type_in(p, IDC_BA_SECOND, "W");
    type_in(p, IDC_BA_LONG, "Night Watch");
    type_in(p, IDC_BA_SHORT, "Watch");
    type_in(p, IDC_BA_ABBREVIATION, "NW");
    type_in(p, IDC_BA_BUYPOINTS, "7");
    simulate_click(dialog_item(p, IDC_BA_CLASS_FIRST + static_cast<int>(UC_LAND_ONLY)));
    journeys::choose_by_keys(dialog_item(p, IDC_BA_ICON_SET), "Icon Set # 3");
  });
  // Cities and spaceports carry it and make it.
  open_pad(j, "transported_by_pad", SUBJECT_TRANSPORTED_BY, [](Hwnd p) {
    for (const char* carrier : {"[CI]", "[SP]"}) {
      journeys::choose_by_keys(dialog_item(p, IDC_TPB_TYPES), carrier);
      simulate_click(dialog_item(p, IDC_TP_SET));
    }
  });
  std::string made_by;
  open_pad(j, "made_by_pad", SUBJECT_PROD_CONST_BY, [&](Hwnd p) {
    for (const char* producer : {"[CI]", "[SP]"}) {
      journeys::choose_by_keys(dialog_item(p, IDC_PCB_PROD_TYPES), producer);
      type_in(p, IDC_PC_INIT, "2");
      type_in(p, IDC_PC_REP, "3");
      simulate_click(dialog_item(p, IDC_PC_PROD_ADD));
    }
    Hwnd list = dialog_item(p, IDC_PC_PROD_LIST);
    for (int i = 0; i < list_box_count(list); ++i) made_by += list_box_text(list, i) + ";";
  });
  j.step("save_type", [] { return entry_editor() != nullptr && no_box(); },
         [] { simulate_click(dialog_item(entry_editor(), IDC_EE_SAVE_CLOSE)); });
  std::size_t types_after = 0;
  j.step("type_made", [] { return entry_context().state == ENTRY_IDLE && units_screen() && no_box(); }, [&] {
    types_after = units_screen()->database().types.size();
    journeys::choose_menu_item(203);  // Save
  });
  j.step("saved", [&] { return no_box() && testsupport::read_file(watch).find("Night Watch") != std::string::npos; },
         [] { journeys::choose_menu_item(107); });  // the main menu, answered Yes
  // A game on the new database: the local player and a computer player.
  j.step("main_menu_again", journeys::at_main_menu,
         [] { journeys::choose_menu_item(106); });
  // The default configuration seats a local player and a computer player;
  // each starts here with one city, the one told to make the new type.
  journeys::edit_seat(j, "local_player", 0, "Human - Local", "Ivo", "1");
  journeys::edit_seat(j, "computer_player", 1, "Brannock", "", "1");
  j.step("units_page", journeys::setup_screen_idle,
         [&] {
           if (!journeys::click_setup_tab("Units")) return j.fail("no Units page");
           j.file_answer = [&](const FileDialogRequest&) -> std::optional<std::string> { return watch; };
           simulate_click(dialog_item(journeys::setup_dialog(), 1028));
         });
  j.step("new_database_chosen", [] { return journeys::setup_dialog() && no_box(); }, [&] {
    journeys::click_setup_tab("Players");
    simulate_click(dialog_item(journeys::setup_dialog(), 1212));  // Begin Play
  });
  // Every city makes the new type.
  journeys::answer_turn_questions(j);
  int asked = 0;
  bool producer_asked = false;
  j.always(IDD_PRODUCTION, [&](Hwnd d) {
    ++asked;
    // The producer is named at the top of the dialog; its type says what is offered.
    const GamePlayClient* c = journeys::play_client();
    const std::string producer = dialog_item_text(d, IDC_PROD_NAME);
    const UnitType* type = nullptr;
    if (c && c->m_unit_db)
      for (const auto& [id, unit] : c->m_units)
        if (unit && unit->m_owner == c->player() && unit->m_name.get() && producer == unit->m_name.get())
          type = c->m_unit_db->find_type(unit->m_type);
    std::vector<BasicId> offered;
    if (type)
      for (const auto& e : type->production) offered.push_back(e.type);
    if (type && std::count(offered.begin(), offered.end(), BasicId("NW"))) {
      if (!producer_asked) j.picture(d, "production_question.png");
      producer_asked = true;
    }
    produce_type(j, d, offered, BasicId("NW"));
  });
  // A city in view is told to make it from its menu on the map.
  j.step("city_menu", journeys::my_quiet_turn, [&] {
    GamePlayClient* c = journeys::play_client();
    MapViewInfo info;
    c->describe_map(info);
    const Rect client = client_rect(g_main_window);
    for (const auto& [id, unit] : c->m_units)
      if (unit && unit->m_owner == c->player() && (unit->m_type == BasicId("CI") || unit->m_type == BasicId("SP"))) {
        int x = 0, y = 0;
        square_to_client(unit->m_loc, x, y, info);
        if (x < 0 || y < 0 || x + info.square_size > client.right || y + info.square_size > client.bottom) continue;
        simulate_click(g_main_window, {x + info.square_size / 2, y + info.square_size / 2}, MouseButton::Right);
        return;
      }
    j.fail("the player has no city in view");
  });
  j.step("production_menu", [] { return true; }, [&] {
    if (!choose_popup_item(2005)) j.fail("the city's menu has no Production Menu");
  });
  int turn = 0;
  journeys::play_turns(j, "turn", 8, turn);
  int watchmen = 0;
  j.step("watch_made", [&] {
    GamePlayClient* c = journeys::play_client();
    if (!c || !c->my_turn()) return false;
    for (const auto& [id, unit] : c->m_units)
      if (unit && unit->m_owner == c->player() && unit->m_type == BasicId("NW")) ++watchmen;
    return true;
  }, nullptr, 120000);
  ASSERT_TRUE(j.run()) << j.failure();

  EXPECT_EQ(types_after, types + 1);
  EXPECT_EQ(made_by, "[CI]: (2, 3);[SP]: (2, 3);");
  UnitDB reread;
  load_unit_db(watch.c_str(), reread);
  ASSERT_NE(reread.find_type(BasicId("NW")), nullptr);
  EXPECT_TRUE(reread.can_carry(BasicId("CI"), BasicId("NW")));
  EXPECT_TRUE(reread.can_carry(BasicId("SP"), BasicId("NW")));
  EXPECT_GE(asked, 1);
  EXPECT_TRUE(producer_asked);
  EXPECT_GE(watchmen, 1);
}

}  // namespace
