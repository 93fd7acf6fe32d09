/*
 * Turns fatal signals into either a false return from a guarded call or a crash report followed by
 * process exit. Both ways share one handler: it looks for the faulting thread's current GuardFrame
 * and jumps back into run_guarded if there is one and the plug-in guard is on. Otherwise the outer
 * guard, if installed, reports and exits, and without it the signal's default action runs. Frames
 * and alternate stacks belong to a thread, while the handlers, switches, reporter and exit code
 * are shared by the process.
 */
#include "platform/core/crash_guard.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace plat {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};

// Lives on run_guarded's stack for one call. The handler fills info before it jumps to env, and
// outer links to the frame of an enclosing guarded call.
struct GuardFrame {
  sigjmp_buf env;
  CrashInfo info;
  GuardFrame* outer = nullptr;
};

thread_local GuardFrame* t_frame = nullptr;
std::atomic<bool> g_plugin_guard{true};
std::atomic<bool> g_outer_installed{false};
int g_exit_code = 3;
CrashReporter g_reporter = nullptr;
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];

// A thread's alternate signal stack: a stack overflow faults with no room left
// on the thread's own stack, so the handler runs on this one.
class AltStack {
 public:
  AltStack() {
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;  // one is in place
    // Left uncleared: a new thread of every turn call takes one.
    m_memory = std::make_unique_for_overwrite<char[]>(kSize);
    stack_t ss;
    std::memset(&ss, 0, sizeof ss);
    ss.ss_sp = m_memory.get();
    ss.ss_size = kSize;
    if (sigaltstack(&ss, nullptr) != 0) m_memory.reset();
  }
  // The kernel must let go of the stack before m_memory is freed, which happens after this body. A
  // thread that found a stack already in place owns no memory and leaves that one alone.
  ~AltStack() {
    if (!m_memory) return;
    stack_t ss;
    std::memset(&ss, 0, sizeof ss);
    ss.ss_flags = SS_DISABLE;
    sigaltstack(&ss, nullptr);
  }
  AltStack(const AltStack&) = delete;
  AltStack& operator=(const AltStack&) = delete;

 private:
  static constexpr std::size_t kSize = 256 * 1024;  // room for the reporter as well
  std::unique_ptr<char[]> m_memory;
};

void ensure_alt_stack() { thread_local AltStack stack; }

void write_all(const char* s) {
  std::size_t n = std::strlen(s);
  while (n > 0) {
    ssize_t w = ::write(2, s, n);
    if (w <= 0) return;
    s += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Digits come out lowest first and are then reversed: 26 in base 16 stores 'A', then '1', and
// gives "1A". The do loop makes 0 print as "0". Nothing here allocates, since it can run inside
// the signal handler.
void format_unsigned(char* out, std::uintptr_t v, int base) {
  char tmp[32];
  int i = 0;
  do {
    int d = static_cast<int>(v % static_cast<unsigned>(base));
    tmp[i++] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
    v /= static_cast<unsigned>(base);
  } while (v && i < 31);
  int j = 0;
  while (i > 0) out[j++] = tmp[--i];
  out[j] = 0;
}

void handler(int sig, siginfo_t* si, void*) {
  CrashInfo info;
  info.kind = crash_kind(sig, si ? si->si_code : 0);
  info.address = si ? reinterpret_cast<std::uintptr_t>(si->si_addr) : 0;
  // The switch is read again here, so a guard turned off during a guarded call sends its fault
  // down the outer path.
  if (GuardFrame* f = t_frame; f && g_plugin_guard.load()) {
    f->info = info;
    siglongjmp(f->env, 1);
  }
  if (!g_outer_installed.load()) {
    // No guard for this fault: let the default action happen.
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  if (g_reporter) g_reporter(info);
  else print_crash_report(info, "Server", "Mar 30 2005");
  _exit(g_exit_code);
}

void install_handlers() {
  static std::atomic<bool> done{false};
  if (done.exchange(true)) return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = handler;
  // SA_ONSTACK puts the handler on the alternate stack, and SA_NODEFER keeps the signal unblocked
  // while it runs, so raise() in the handler acts at once.
  sa.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) sigaction(kSignals[i], &sa, &g_previous[i]);
}

}  // namespace

int crash_kind(int sig, int code) {
  switch (sig) {
    case SIGSEGV: return CRASH_ACCESS_VIOLATION;
    case SIGBUS: return code == BUS_ADRALN ? CRASH_DATATYPE_MISALIGNMENT : CRASH_ACCESS_VIOLATION;
    case SIGTRAP: return code == TRAP_TRACE ? CRASH_SINGLE_STEP : CRASH_BREAKPOINT;
    case SIGILL: return (code == ILL_PRVOPC || code == ILL_PRVREG) ? CRASH_PRIV_INSTRUCTION : CRASH_OTHER;
    case SIGFPE:
      switch (code) {
        case FPE_INTDIV: return CRASH_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return CRASH_INT_OVERFLOW;
        case FPE_FLTDIV: return CRASH_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return CRASH_FLT_OVERFLOW;
        case FPE_FLTUND: return CRASH_FLT_UNDERFLOW;
        case FPE_FLTINV: return CRASH_FLT_INVALID_OPERATION;
        case FPE_FLTRES: return CRASH_FLT_INEXACT_RESULT;
        case FPE_FLTSUB: return CRASH_ARRAY_BOUNDS_EXCEEDED;
        default: return CRASH_OTHER;
      }
    default: return CRASH_OTHER;
  }
}

void set_crash_reporter(CrashReporter r) { g_reporter = r; }

void print_crash_report(const CrashInfo& info, const char* build_kind, const char* build_date) {
  char kind[32], addr[32];
  format_unsigned(kind, static_cast<std::uintptr_t>(info.kind), 10);
  format_unsigned(addr, info.address, 16);
  write_all("Quorvale has experienced an unrecoverable error.\r\nPlease report the following to Harrowmoth:\r\n\r\n");
  write_all(build_kind);
  write_all("\r\nCODE A: ");
  write_all(kind);
  write_all("\r\nCODE B: ");
  write_all(addr);
  write_all("\r\nCODE C: ");
  write_all(build_date);
  write_all("\n");
}

void install_outer_guard(int exit_code) {
  g_exit_code = exit_code == 0 ? 3 : exit_code;  // a crash never ends with success
  g_outer_installed = true;
  ensure_alt_stack();
  install_handlers();
}

void remove_outer_guard() { g_outer_installed = false; }

void set_plugin_guard_enabled(bool on) { g_plugin_guard = on; }
bool plugin_guard_enabled() { return g_plugin_guard.load(); }

bool run_guarded(const std::function<void()>& fn, CrashInfo* info) {
  if (!g_plugin_guard.load()) {
    fn();
    return true;
  }
  ensure_alt_stack();
  install_handlers();
  GuardFrame frame;
  frame.outer = t_frame;
  // However fn leaves (return, exception, fault), this frame stops being the
  // thread's: a later fault must never jump into it.
  struct Restore {
    GuardFrame* outer;
    ~Restore() { t_frame = outer; }
  } restore{frame.outer};
  // Zero on the direct call; a second return with 1 comes from the handler's jump, which also
  // restores the signal mask saved here.
  if (sigsetjmp(frame.env, 1) != 0) {
    t_frame = frame.outer;
    if (info) *info = frame.info;
    return false;
  }
  // Published only now: env must be filled before a fault can use it.
  t_frame = &frame;
  fn();
  return true;
}

}  // namespace plat
