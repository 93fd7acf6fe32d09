#include "platform/core/mail.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "platform/core/files.h"

namespace plat {
namespace {

std::mutex g_hook_lock;
MailHook g_hook;

// Only async-signal-safe calls between fork and exec: the parent may run threads.
[[noreturn]] void report_and_exit(int fd, int code) {
  const int error = errno;
  ssize_t written = write(fd, &error, sizeof error);
  (void)written;
  _exit(code);
}

}  // namespace

bool start_detached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  // The pipe closes without a byte when exec succeeds; a failed exec writes errno.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (child == 0) {
    close(fds[0]);
    // The grandchild runs the program; the child ends at once, so that nobody
    // has to wait for the program and it leaves no zombie behind.
    const pid_t grandchild = fork();
    if (grandchild < 0) report_and_exit(fds[1], 1);
    if (grandchild == 0) {
      execvp(args[0], args.data());
      report_and_exit(fds[1], 127);
    }
    _exit(0);
  }
  close(fds[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got;
  do {
    got = read(fds[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(fds[0]);
  if (got != 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool send_mail(const std::string& attachment, const std::string& subject) {
  MailHook hook;
  {
    std::lock_guard<std::mutex> g(g_hook_lock);
    hook = g_hook;
  }
  if (hook) return hook(attachment, subject);
  std::vector<std::string> argv = {"xdg-email", "--utf8", "--subject", subject};
  if (!attachment.empty()) {
    const std::string file = resolve_path(attachment);
    if (path_exists(file) && !is_directory(file)) {
      argv.emplace_back("--attach");
      argv.push_back(file);
    }
  }
  const bool started = start_detached(argv);
  if (!started) std::fprintf(stderr, "quorvale: no mail program could be started (xdg-email)\n");
  return started;
}

MailHook set_mail_hook(MailHook hook) {
  std::lock_guard<std::mutex> g(g_hook_lock);
  MailHook old = std::move(g_hook);
  g_hook = std::move(hook);
  return old;
}

}  // namespace plat
