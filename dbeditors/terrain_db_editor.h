// The terrain database screen: categories of the open TerrDB as rows and as
// pictures, the database name and folder; New, Load, Save, Save As, Merge,
// Delete and the lock code from its Data menu; categories edited in the
// Terrain Category Editor (dialog 216).
#pragma once
#include <memory>
#include <string>

#include "dbeditors/list_pad.h"
#include "settings/terrain_db.h"

class TerrainDBEditor : public ListPad {
 public:
  TerrainDBEditor();
  ~TerrainDBEditor() override;

  int activate() override;
  void deactivate() override;
  int on_command(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_close(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  bool may_exit() override;
  void after_layout(const plat::Rect&) override {}
  CellValue cell_value(int entry, int key) override;
  int entry_count() override;
  std::string entry_caption(int entry) override;
  std::string subentry_caption(int entry) override;
  bool open_entry(int entry) override;
  bool delete_entry(int entry) override;
  int new_entry() override;
  int copy_entry(int entry) override;
  bool open_subentry(int entry) override;
  int subentry_count() override { return entry_count(); }
  void add_subitem(int entry, bool select) override;
  void fill_sublist(int select) override;
  int on_pad_command(plat::Hwnd pad, unsigned command, plat::Hwnd control) override;
  int init_pad(plat::Hwnd pad) override;
  void after_refresh() override;

  TerrDB* database() { return m_db.get(); }
  // The pictures the sub-list shows, kept for the pad's life.
  plat::Himagelist image_list() const { return m_images; }

  void new_database();
  void load_database();
  void save_database();
  void save_database_as();
  void merge_database();
  void delete_database();

 private:
  std::string caption(int entry, const char* word, bool sub);
  // Runs the category editor on a new or copied category; the index added or -1.
  int add_edited_category(TerrainCategory* category);
  // Chooses a TerrDB.ini in the terrain database folder; "" when cancelled or missing.
  std::string choose_database_file();
  void report_missing_pictures(const TerrDB& db);

  std::unique_ptr<TerrDB> m_db;
  int m_icon_side = 32;
  plat::Himagelist m_images = nullptr;
  bool m_selecting = false;  // one list selects the other's item; no selecting back
};

// Dialog 216 on a category of the database; true when saved.
bool edit_terrain_category(TerrainCategory& category, TerrDB& db);
