// Starts the window system once for the whole program (gtest_main is linked).
#include <gtest/gtest.h>

#include "platform/gui/window.h"

namespace {

class DialogsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { plat::init_window_system(); }
};

[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new DialogsEnvironment);

}  // namespace

// Font configuration and the X session's bus connection keep caches for the
// life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
