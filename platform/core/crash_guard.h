// The crash guard. The outer guard maps a fatal signal to the exception kind
// of the crash report, shows the report and ends the program with a non-zero
// exit code. The guard around plug-in calls turns a fault inside the call into
// the caller's fallback result; the caller then stops calling that plug-in.
#pragma once
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>

namespace plat {

// Exception kinds of the crash report (CODE A).
enum CrashKind : int {
  CRASH_ACCESS_VIOLATION = 1,
  CRASH_BREAKPOINT = 2,
  CRASH_DATATYPE_MISALIGNMENT = 3,
  CRASH_SINGLE_STEP = 4,
  CRASH_ARRAY_BOUNDS_EXCEEDED = 5,
  CRASH_FLT_DIVIDE_BY_ZERO = 7,
  CRASH_FLT_INEXACT_RESULT = 8,
  CRASH_FLT_INVALID_OPERATION = 9,
  CRASH_FLT_OVERFLOW = 10,
  CRASH_FLT_UNDERFLOW = 12,
  CRASH_INT_DIVIDE_BY_ZERO = 13,
  CRASH_INT_OVERFLOW = 14,
  CRASH_PRIV_INSTRUCTION = 15,
  CRASH_OTHER = 17,
};

// The kind of a signal and its si_code.
int crash_kind(int signal_number, int si_code);

struct CrashInfo {
  int kind = CRASH_OTHER;
  std::uintptr_t address = 0;
};

// Formats and shows the report. The default prints it to standard error; the
// program installs its message box. Called from the signal handler on the
// faulting thread, so it must not return to the faulting code.
using CrashReporter = void (*)(const CrashInfo&);
void set_crash_reporter(CrashReporter reporter);
// Writes the report text to standard error with only async-signal-safe calls.
void print_crash_report(const CrashInfo& info, const char* build_kind, const char* build_date);

// Installs the outer guard's handlers. After a report the process ends with exit_code.
// The calling thread (and each thread entering run_guarded) gets an alternate
// signal stack, so that a stack overflow still reaches the report.
void install_outer_guard(int exit_code = 3);
void remove_outer_guard();

// Runs fn under the plug-in guard; a fault inside it returns false (and info
// says what happened) instead of ending the program. With the guard disabled
// ("NC") fn simply runs. Nested guarded calls on one thread are allowed.
bool run_guarded(const std::function<void()>& fn, CrashInfo* info = nullptr);
void set_plugin_guard_enabled(bool on);
bool plugin_guard_enabled();

// A guarded call with a fallback result.
template <class R, class F>
R guarded_call(R fallback, F&& fn, CrashInfo* info = nullptr) {
  R result = fallback;
  if (!run_guarded([&] { result = fn(); }, info)) return fallback;
  return result;
}

}  // namespace plat
