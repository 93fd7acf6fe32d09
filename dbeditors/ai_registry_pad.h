// The AI registry screen: the computer-player plug-ins of AI.ini, reordered,
// removed and registered by dropping a plug-in onto the list. The file is
// written after every change.
#pragma once
#include <string>
#include <vector>

#include "dbeditors/list_pad.h"
#include "settings/ai_registry.h"

class AIRegistryPad : public ListPad {
 public:
  AIRegistryPad();
  ~AIRegistryPad() override;

  int activate() override;
  int on_command(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  void after_layout(const plat::Rect&) override {}
  CellValue cell_value(int entry, int key) override;
  int entry_count() override { return static_cast<int>(m_registry.entries.size()); }
  bool delete_entry(int entry) override;
  int on_pad_command(plat::Hwnd pad, unsigned command, plat::Hwnd control) override;
  int init_pad(plat::Hwnd pad) override;

  void save_registry();
  // Registers the dropped files in order, then saves and refreshes.
  void register_dropped(const std::vector<std::string>& paths);
  const AIRegistry& registry() const { return m_registry; }

 private:
  void register_one(const std::string& path);
  std::string registry_path() const;

  AIRegistry m_registry;
  plat::WndProc m_list_proc = nullptr;
};
