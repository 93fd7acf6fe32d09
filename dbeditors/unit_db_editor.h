// The unit database screen: unit types as rows with every field formatted, icon
// sets as the sub-list, the database name and folder; New, Load, Save, Save As,
// Merge, Delete, the lock code, the terrain reference window and the battle odds
// calculator from its Data menu.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "dbeditors/battle_odds.h"
#include "dbeditors/list_pad.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"

class UnitDBEditor : public ListPad {
 public:
  UnitDBEditor();
  ~UnitDBEditor() override;

  int activate() override;
  void deactivate() override;
  int on_command(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_close(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  bool may_exit() override;
  void after_layout(const plat::Rect&) override {}
  CellValue cell_value(int entry, int key) override;
  int entry_count() override { return static_cast<int>(m_unit_db.types.size()); }
  std::string entry_caption(int entry) override;
  std::string subentry_caption(int number) override;
  bool open_entry(int entry) override;
  bool delete_entry(int entry) override;
  int new_entry() override;
  int copy_entry(int entry) override;
  bool open_subentry(int number) override;
  bool delete_subentry(int number) override;
  int subentry_count() override;
  int new_subentry() override;
  int copy_subentry(int number) override;
  void add_subitem(int number, bool select) override;
  void fill_sublist(int select) override;
  int on_pad_command(plat::Hwnd pad, unsigned command, plat::Hwnd control) override;
  int init_pad(plat::Hwnd pad) override;
  void after_refresh() override;

  UnitDB& database() { return m_unit_db; }
  BattleOddsCalculator* battle_calculator() { return m_battle_calculator.get(); }
  plat::Hwnd terrain_reference_window() const { return m_terrain_ref_window; }
  int icon_side() const { return m_icon_side; }

  // The unit type entry editor: true when the type was saved. Until the entry
  // editor exists nothing is saved.
  std::function<bool(UnitType&, int row)> edit_entry;

  void new_database();
  void load_database();
  void save_database();
  void save_database_as();
  void merge_database();
  void delete_database();
  void battle_odds();

  // Dialogs 208 and 209 (unit_db_dialogs.cpp).
  bool icon_set_editor(IconSet& set);
  void basic_settings_editor();
  bool choose_icon_image(char*& name);
  // A sound file for a unit type, copied into the database folder unless it
  // lies there; the field takes the bare file name. True when it changed.
  bool import_sound_file(char*& field);

 private:
  std::string choose_database_file(const char* title);
  void report_missing_pictures(const UnitDB& db);
  int add_edited_type(UnitType* type);

  UnitDB m_unit_db;
  TerrDB m_terr_db;
  std::unique_ptr<BattleOddsCalculator> m_battle_calculator;
  plat::Hwnd m_terrain_ref_window = nullptr;
  bool m_new_entry = false;
  int m_icon_side = 32;
  plat::Himagelist m_images = nullptr;
};

UnitDBEditor* current_unit_db_editor();
