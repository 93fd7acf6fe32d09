// The battle odds calculator: a modeless tool window (dialog 242) over a unit and
// a terrain database it does not own, and its "Battle Results" report (243).
#pragma once
#include <string>

#include "platform/gui/types.h"
#include "shell/tool_window.h"

class UnitDB;
class TerrDB;

class BattleOddsCalculator : public ToolWindow {
 public:
  BattleOddsCalculator(UnitDB* units, TerrDB* terrain);
  BattleOddsCalculator(const BattleOddsCalculator&) = delete;
  BattleOddsCalculator& operator=(const BattleOddsCalculator&) = delete;
  ~BattleOddsCalculator() override;

  void show() override;
  void hide();
  void refresh_types();
  void refresh_attack_types();
  void refresh_terrains();
  // Shows the odds; with results, also simulates the battles and shows the report.
  void calculate(bool show_results);

  plat::Hwnd window() const override { return m_window; }
  // The last report shown (for the tests and the report dialog).
  const std::string& last_report() const { return m_report; }
  plat::LResult dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);

 private:
  void init_dialog(plat::Hwnd d);
  int selected_data(int id, int none) const;

  plat::Hwnd m_window = nullptr;
  UnitDB* m_units;
  TerrDB* m_terrain;
  std::string m_report;
};

BattleOddsCalculator* current_battle_calculator();
