// ListPad: the base of the three full-window database screens. One modeless
// child dialog (the pad window) covers the main window; it holds the entry list,
// an optional sub-list, their captions and the standard buttons. The base lays
// it out on a 320 by 240 grid, fills and sorts the rows from the column table and
// turns buttons and list events into the screens' virtual operations.
#pragma once
#include <string>

#include "dbeditors/db_texts.h"
#include "platform/gui/dialog.h"
#include "platform/gui/types.h"
#include "shell/client_base.h"

// Control ids of the pad windows.
enum : int {
  IDC_PAD_COLUMNS = 1243,
  IDC_PAD_OPEN = 1244,
  IDC_PAD_DELETE = 1245,
  IDC_PAD_NEW = 1246,
  IDC_PAD_COPY = 1247,
  IDC_PAD_OPEN_SUB = 1248,
  IDC_PAD_DELETE_SUB = 1249,
  IDC_PAD_NEW_SUB = 1250,
  IDC_PAD_COPY_SUB = 1251,
  IDC_PAD_BASIC_DATA = 1252,
  IDC_PAD_ENTRY_LIST = 1636,
  IDC_PAD_ENTRY_CAPTION = 1639,
  IDC_PAD_SUB_CAPTION = 1640,
  IDC_PAD_FOLDER = 1641,
  IDC_PAD_SUB_LIST = 1650,
  IDC_PAD_NAME = 1664,
  IDC_PAD_NAME_GROUP = 1684,
  IDC_PAD_MOVE_UP = 2954,
  IDC_PAD_MOVE_DOWN = 2955,
};

// One control's place on the 320 by 240 grid; a negative id ends a table.
struct LayoutRow {
  int id, x, y, width, height;
};

class ListPad : public ClientBase {
 public:
  ListPad();
  ~ListPad() override;

  int activate() override;
  void deactivate() override;
  int on_size(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;

  void layout();
  void refresh();
  void add_row(int entry, bool select);
  void fill_row(int item);
  void fill_rows();
  int compare_rows(int a, int b, int column) const;

  virtual int compare_entries(int a, int b, int column) { return 0; }  // 38
  virtual void after_layout(const plat::Rect& client) = 0;               // 39
  virtual CellValue cell_value(int entry, int key) { return {}; }        // 40
  virtual int entry_count() { return 0; }                                // 41
  virtual std::string entry_caption(int entry) { return ""; }            // 42
  virtual std::string subentry_caption(int entry) { return ""; }         // 43
  virtual bool open_entry(int entry) { return false; }                   // 44
  virtual bool delete_entry(int entry) { return false; }                 // 45
  virtual int new_entry() { return -1; }                                 // 46
  virtual int copy_entry(int entry) { return -1; }                       // 47
  virtual bool open_subentry(int entry) { return false; }                // 48
  virtual bool delete_subentry(int entry) { return false; }              // 49
  virtual int subentry_count() { return 0; }                             // 50
  virtual int new_subentry() { return -1; }                              // 51
  virtual int copy_subentry(int entry) { return -1; }                    // 52
  virtual void add_subitem(int entry, bool select) {}                    // 53
  virtual void fill_sublist(int select);                                 // 54
  virtual int on_pad_command(plat::Hwnd pad, unsigned command, plat::Hwnd control) { return 0; }  // 55
  virtual int init_pad(plat::Hwnd pad) { return 0; }                     // 56
  virtual void after_refresh() {}                                        // 57

  plat::Hwnd pad_window() const { return m_pad_window; }
  plat::Hwnd entry_list() const;
  plat::Hwnd sub_list() const;
  // The entry of the selected row, or -1.
  int selected_entry() const;
  int selected_subentry() const;
  // The pad window's procedure and its handlers.
  plat::LResult pad_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
  void sort_by_column(int column);
  // The "Column Names" chooser (dialog 1243); true when the order was taken.
  bool choose_columns();

 protected:
  plat::Hwnd m_pad_window = nullptr;
  const LayoutRow* m_layout = nullptr;
  int m_dialog_id = 0;
  ListColumn* m_columns = nullptr;
  const char* m_sub_heading = "";  // the sub-list's one column

 private:
  void pad_button(int id);
  void remember_column_widths();
};

// The current list pad, which the static procedures reach.
ListPad* current_list_pad();

// Selects and shows the item whose data is value; nothing for a negative value.
void select_item_with_data(plat::Hwnd list, plat::LParam value);

// Registers the templates of the pads and of every database editor dialog.
void register_dbeditor_dialog_templates();

// The database editors' modal dialog that is open (for the tests), or null.
plat::Hwnd open_dbeditor_dialog();
// The common first step of every dialog procedure here: the colour answers and
// the owner-drawn buttons; non-zero when the message was answered. It also keeps
// the open dialog for open_dbeditor_dialog.
plat::LResult dbeditor_dialog_prelude(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);

// The screens the main menu opens (commands 198, 199, 200).
ClientBase* make_unit_db_editor();
ClientBase* make_terrain_db_editor();
ClientBase* make_ai_registry_pad();
