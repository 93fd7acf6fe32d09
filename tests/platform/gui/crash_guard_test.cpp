#include "platform/core/crash_guard.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace plat;

// Faults made on purpose; volatile keeps the compiler from removing them.
volatile std::uintptr_t g_bad_address = 16;
int fault_by_null_write() {
  volatile int* p = reinterpret_cast<volatile int*>(g_bad_address);
  *p = 1;
  return 5;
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
      {SIGFPE, FPE_FLTINV, 9},    {SIGILL, ILL_PRVOPC, 15}, {SIGILL, ILL_ILLOPC, 17}, {SIGABRT, 0, 17},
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

}  // namespace
