// A write cut short as a full disk cuts it: while one of these lives, no file
// of this process grows past `bytes` (the write fails with EFBIG instead of the
// signal ending the process).
#pragma once
#include <sys/resource.h>

#include <csignal>
#include <cstddef>

namespace testsupport {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::size_t bytes) {
    m_ok = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = m_old;
    small.rlim_cur = bytes;
    m_ok = m_ok && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_handler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool ok() const { return m_ok; }

 private:
  rlimit m_old{};
  void (*m_handler)(int) = nullptr;
  bool m_ok = false;
};

}  // namespace testsupport
