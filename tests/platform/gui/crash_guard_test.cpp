#include "platform/core/crash_guard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

using namespace plat;

// Faults made on purpose; volatile keeps the compiler from removing them.
volatile std::uintptr_t g_bad_address = 16;
int fault_by_null_write() {
  volatile int* p = reinterpret_cast<volatile int*>(g_bad_address);
  *p = 1;
  return 5;
}
// Recursion that only ends when the stack does; the use of the result after the
// call and the volatile buffer keep it from becoming a loop.
volatile int g_depth_sink = 0;
volatile int g_never = -1;  // a depth that is never reached
__attribute__((noinline)) int recurse_forever(int depth) {
  if (depth == g_never) return 0;
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  int below = recurse_forever(depth + 1);
  g_depth_sink = g_depth_sink + frame[0];
  return below + frame[0];
}
int fault_by_signal(int sig) {
  std::raise(sig);
  return 5;
}

TEST(CrashGuard, SignalsMapToTheReportKinds) {
  struct Row {
    int sig, code, kind;
  } rows[] = {
      {SIGSEGV, SEGV_MAPERR, 1},  {SIGBUS, BUS_ADRALN, 3},  {SIGBUS, BUS_ADRERR, 1}, {SIGTRAP, TRAP_BRKPT, 2},
      {SIGTRAP, TRAP_TRACE, 4},   {SIGFPE, FPE_INTDIV, 13}, {SIGFPE, FPE_INTOVF, 14}, {SIGFPE, FPE_FLTDIV, 7},
      {SIGFPE, FPE_FLTINV, 9},    {SIGFPE, FPE_FLTRES, 8},   {SIGFPE, FPE_FLTSUB, 5},  {SIGFPE, FPE_FLTOVF, 10}, {SIGFPE, FPE_FLTUND, 12},    {SIGILL, ILL_PRVOPC, 15}, {SIGILL, ILL_ILLOPC, 17}, {SIGABRT, 0, 17},
  };
  for (const Row& r : rows) EXPECT_EQ(crash_kind(r.sig, r.code), r.kind) << r.sig << "/" << r.code;
}

TEST(CrashGuard, AFaultInAGuardedCallGivesTheFallbackAndTheProgramGoesOn) {
  CrashInfo info;
  EXPECT_EQ(guarded_call(-1, [] { return fault_by_signal(SIGSEGV); }, &info), -1);
  EXPECT_EQ(info.kind, CRASH_ACCESS_VIOLATION);
  EXPECT_EQ(guarded_call(-1, [] { return fault_by_signal(SIGFPE); }, &info), -1);
  EXPECT_EQ(guarded_call(-1, [] { return fault_by_null_write(); }, &info), -1);
  EXPECT_EQ(info.kind, CRASH_ACCESS_VIOLATION);
  EXPECT_EQ(info.address, 16u);
  // A call that does not fault returns its own result, also after faults.
  EXPECT_EQ(guarded_call(-1, [] { return 42; }), 42);
  // Nested guards: the inner fault is the inner call's.
  int outer = guarded_call(-1, [] { return guarded_call(-2, [] { return fault_by_signal(SIGSEGV); }) * 10; });
  EXPECT_EQ(outer, -20);
}

TEST(CrashGuardDeathTest, TheOuterGuardPrintsTheReportAndExitsNonZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        install_outer_guard(3);
        fault_by_null_write();
      },
      ::testing::ExitedWithCode(3), "unrecoverable error(.|\\s)*CODE A: 1(.|\\s)*CODE B: 10(.|\\s)*CODE C: Mar 30 2005");
}

TEST(CrashGuardDeathTest, WithoutTheGuardAFaultIsNotCaught) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        set_plugin_guard_enabled(false);
        guarded_call(0, [] { return fault_by_signal(SIGSEGV); });
      },
      "");
}

TEST(CrashGuardDeathTest, AnExceptionThroughAGuardLeavesNoStaleFrameBehind) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // After the throw a fault outside any guard is the outer guard's; it must
  // not jump back into the finished guarded call.
  EXPECT_EXIT(
      {
        alarm(20);  // a jump into the finished frame would spin; end the child instead
        install_outer_guard(3);
        try {
          run_guarded([] { throw 7; });
        } catch (int) {
        }
        fault_by_null_write();
      },
      ::testing::ExitedWithCode(3), "CODE A: 1(.|\\s)*CODE B: 10");
}

TEST(CrashGuardDeathTest, AStackOverflowInAGuardedCallGivesTheFallback) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CrashInfo info;
        int r = guarded_call(-1, [] { return recurse_forever(0); }, &info);
        std::_Exit(r == -1 && info.kind == CRASH_ACCESS_VIOLATION ? 9 : 1);
      },
      ::testing::ExitedWithCode(9), "");
}

TEST(CrashGuardDeathTest, AStackOverflowOutsideAGuardReachesTheReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        install_outer_guard(3);
        recurse_forever(0);
      },
      ::testing::ExitedWithCode(3), "unrecoverable error(.|\\s)*CODE A: 1");
}

}  // namespace
