// A tool window that a screen above the shell makes for the screen that asks
// for it (the battle odds calculator of a game): the screen keeps it, and
// deleting it closes the window, so that nothing outlives the databases the
// window reads.
#pragma once
#include "platform/gui/types.h"

class ToolWindow {
 public:
  virtual ~ToolWindow() = default;
  virtual void show() = 0;
  virtual plat::Hwnd window() const = 0;
};
