// Starts the window system once for the whole test program.
#include <gtest/gtest.h>

#include "platform/gui/window.h"

namespace {

class ViewerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { plat::init_window_system(); }
};

[[maybe_unused]] ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new ViewerEnvironment);

}  // namespace

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
