// Starts the window system once for the whole test program (gtest_main is linked).
#include <gtest/gtest.h>

#include "platform/gui/window.h"

namespace {

class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { plat::init_window_system(); }
};

[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

}  // namespace

// Font configuration keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
