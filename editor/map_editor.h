// The map and scenario editor screen: a screen and a map view in one object,
// showing a MapEditorDocument. Clicks and drags on the map apply the armed tool,
// the right button erases layer squares or opens the square's menu, and the
// menu and hot keys load, save, zoom, undo and redo.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "editor/editor_document.h"
#include "shell/client_base.h"
#include "shell/map_draw.h"
#include "shell/map_view.h"

class MapEditor;
// The one live editor, set by its constructor.
extern MapEditor* g_map_editor;

class MapEditor : public ClientBase, public MapView {
 public:
  MapEditor();
  ~MapEditor() override;

  // Screen slots.
  int activate() override;
  void deactivate() override;
  int on_paint(plat::Hdc dc, plat::WParam wp, plat::LParam lp) override;
  int on_command(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_size(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_left_down(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_left_double_click(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_left_up(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_right_down(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_right_up(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_middle_down(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_mouse_move(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_timer(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_close(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_mouse_wheel(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) override;
  bool handle_key(unsigned virtual_key, plat::LParam key_data) override;
  void load_default_hot_keys() override;
  void add_hot_key(const char* command, const char* key, const char* modifiers) override;
  bool may_exit() override;

  // View slots.
  void draw_turn_pane(const plat::DrawItemStruct* item) override;
  void draw_picture_pane(const plat::DrawItemStruct* item) override;
  void select_square(MapLoc square) override;
  void activate_square(MapLoc square) override;
  void hover_square(MapLoc square) override;
  bool release_square(int x, int y) override { return false; }
  void set_cursor_square(MapLoc square) override;
  void on_resize() override;
  void describe_map(MapViewInfo& info) override;
  void set_bottom_margin(int height) override;
  void set_left_margin(int width) override;
  void draw_squares(MapLoc from, MapLoc to, plat::Hdc memory_dc, plat::Hdc window_dc, MapViewInfo& info,
                    plat::Rect& dirty) override;
  void draw_orders(plat::Hdc dc, MapViewInfo& info, int x0, int y0, int width, int height) override;
  void clear_owner_key_latch() override { clear_key_latch(); }

  // A palette or tool picture at the image size, stretched over the item,
  // framed in the selection colour when selected.
  enum ToolPicture { PICTURE_NONE, PICTURE_TERRAIN, PICTURE_UNIT, PICTURE_LAYER };
  void draw_tool_picture(const plat::DrawItemStruct* item, ToolPicture kind, int entry, int owner, bool selected);

  // Editor operations.
  void show_location(MapLoc square);
  int popup_menu_index(bool resource, bool units, bool label) const;
  void open_square_menu(MapLoc square, plat::Point client_point);
  // Loads and saves without the file dialogs (the commands choose the file first).
  bool load_document(const std::string& path, bool scenario);
  bool save_document(const std::string& folder, const std::string& name, bool scenario);
  // Opens a map or scenario of the older format as a new document on the default databases.
  bool import_old_document(const std::string& path, bool scenario);
  // After a load or a new map: graphics, cursor and the document state.
  void show_document();
  void show_start_panel();

  // New maps through the world builder: 189 with the default databases, 173
  // with chosen ones; "Make It" of the New Map dialog.
  void new_map(bool use_defaults);
  bool make_new_map(plat::Hwnd dialog);
  // New units on the open map (command 2633): "Add Units" of its dialog.
  void ask_new_units();
  bool add_new_units(plat::Hwnd dialog);
  // The start panel: a child dialog over the map area while no map is open.
  void create_start_panel();
  void destroy_start_panel();
  void place_start_panel();
  void show_default_databases();
  plat::Hwnd start_panel() const { return m_start_panel; }
  plat::LResult start_panel_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
  // The tool panel at the right of the map: frame, tabs and pages.
  void create_tool_panel();
  void destroy_tool_panel();
  void place_tool_panel();
  void update_tab_access();
  void select_tool_tab(int tab);
  void show_tab_controls();
  void collapse_tool_panel();
  void open_tool_panel();
  void hide_tool_panel();
  void fold_tool_panel_for_document();
  plat::Hwnd tool_panel() const { return m_tool_panel; }
  bool tab_allowed(int tab) const { return tab >= 0 && tab < 4 && m_tab_access[static_cast<std::size_t>(tab)]; }
  plat::LResult tool_panel_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
  void refresh_terrain_palette();
  void refresh_unit_palettes();
  void refresh_player_page();
  void clear_tool_selection();
  void show_current_level();
  void show_area_corners();
  void update_unit_paste();
  void release_pick_buttons();
  void edit_description();
  void edit_alliances();
  int choose_switch_partner(int player);
  void open_unit_group_list();
  plat::LResult group_list_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
  void group_list_command(int command);
  std::vector<int> selected_group_units() const;
  void show_group_menu(plat::Point screen);
  // The popup square's dialogs.
  void edit_resource();
  void edit_label();
  void edit_square_units();
  plat::LResult square_units_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
  int square_unit() const { return m_square_unit; }
  int allowed_list_scroll() const { return m_allowed_list_scroll; }
  int palette_scroll(int palette) const {
    return palette == 0 ? m_terrain_palette_scroll : palette == 1 ? m_neutral_palette_scroll : m_player_palette_scroll;
  }
  bool include_units() const { return m_terrain_area_flag1; }
  bool include_terrain() const { return m_terrain_area_flag2; }

  // The database folders in use.
  std::string terrain_root() const;
  std::string unit_root() const;
  int ask_user(const char* text, const char* caption, unsigned type) { return ask(text, caption, type); }

  // The folders of the terrain and unit databases; empty: the settings' folders.
  void set_database_folders(const std::string& terrain, const std::string& units) {
    m_terr_root = terrain;
    m_unit_root = units;
  }
  MapEditorDocument& document() { return m_doc; }
  // The next click on a square sets that corner instead of applying a tool.
  bool m_picking_terrain_upper_left = false, m_picking_terrain_lower_right = false;
  bool m_picking_unit_upper_left = false, m_picking_unit_lower_right = false;
  bool left_dragging() const { return m_dragging; }
  bool right_dragging() const { return m_right_drag; }
  MapLoc popup_square() const { return m_popup_square; }
  const std::vector<std::string>& shown_errors() const { return m_errors; }
  int display_view() const { return m_display_view; }

 private:
  void draw_square_layers(MapLoc square, int x, int y, plat::Hdc reference, plat::Hdc target, bool scale,
                          const MapViewInfo& info);
  void draw_top_unit(MapLoc square, int x, int y, plat::Hdc reference, plat::Hdc target, const MapViewInfo& info);
  void report(const EditorFileResult& result);
  bool pick_corner(MapLoc square);
  int ask(const char* text, const char* caption, unsigned type) {
    ClientBase* base = this;
    return base->message_box(text, caption, type);
  }
  void file_command(int id);
  void old_file_command(int id);
  void zoom(int index);
  void refresh_columns();
  void build_unit_images();
  // Empties the zoom strips, the unit master bitmaps and the icon-set index.
  void free_database_pictures();
  void free_unit_pictures();
  // The status bar's wheel, turn and picture panes, shown only with a document.
  void show_status_panes(bool shown);

  MapEditorDocument m_doc;
  std::string m_terr_root, m_unit_root;
  std::vector<const uint16_t*> m_columns;
  bool m_right_drag = false;
  MapLoc m_popup_square{0, 0};
  plat::Hmenu m_popup_menus = nullptr;
  bool m_exit_flag = false;
  bool m_show_labels = true;
  std::vector<std::string> m_errors;  // titles of the errors shown, for the record
  plat::Hwnd m_start_panel = nullptr;
  // The tool panel's pages.
  void set_tool_panel_texts();
  void fill_brush_sizes();
  void fill_colour_choices();
  void fill_player_list();
  void fill_allowed_rows();
  void repaint_palettes();
  void arm_palette_entry(int palette, int k);
  void replace_unit_database();
  bool terrain_page_command(int id, unsigned code);
  bool players_page_command(int id, unsigned code);
  bool area_page_command(int id, unsigned code);
  bool draw_page_item(const plat::DrawItemStruct* item);
  void scroll_palette(int bar, unsigned request, int thumb);
  void scroll_allowed_rows(unsigned request, int thumb);
  MapLoc& corner_of(bool unit_area, bool lower_right);
  void set_picking(int button);
  void run_area_action(int action, bool units, bool enable_paste = true);
  plat::Hgdi unit_icon_bitmap(const EditorUnit& unit, int size);
  void add_unit_tree_items(plat::Hwnd tree, plat::Htreeitem parent, const std::vector<EditorUnit*>& units);
  void fill_square_unit_tree(plat::Hwnd d, bool reset);
  void show_square_unit_details(plat::Hwnd d);
  void close_square_units(plat::Hwnd d);
  void delete_square_unit(plat::Hwnd d, EditorUnit& unit);
  void fill_group_rows();
  void refresh_group_rows();
  int m_square_unit = -1;
  plat::Himagelist m_square_units_images = nullptr;
  bool m_filling_square_tree = false;
  plat::Hwnd m_tool_panel = nullptr;
  plat::Himagelist m_tab_images = nullptr;
  std::array<bool, 4> m_tab_access{};
  int m_terrain_palette_scroll = 0, m_neutral_palette_scroll = 0, m_player_palette_scroll = 0;
  int m_allowed_list_scroll = 0;
  bool m_terrain_area_flag1 = false, m_terrain_area_flag2 = false;
};

// Registers the editor as the main menu's screen for command 172.
void register_map_editor_screen();

// Every dialog template of the map editor (registered once).
void register_editor_templates();
