// Starts the window system once for the whole shell test program (gtest_main is
// linked); listing the tests needs no window system.
#include <gtest/gtest.h>

#include "platform/gui/window.h"

namespace {

class ShellEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { plat::init_window_system(); }
};

[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new ShellEnvironment);

}  // namespace

// Font configuration and the X session's bus connection keep caches for the
// life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
