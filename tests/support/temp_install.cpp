/*
 * Makes temporary folders and points the process's environment into them while a test runs.
 * TempInstall saves each variable before overwriting it, and its destructor puts the old values
 * back before deleting the tree. The environment is shared by the whole process, so objects whose
 * lives overlap must end in reverse order of creation, or an outdated value is restored.
 */
#include "tests/support/temp_install.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/core/user_files.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace {

std::string make_temp_dir(const char* prefix) {
  std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  // mkdtemp replaces the six X's in place, so tmpl then holds the real name. A throw here comes
  // before TempInstall has changed any variable.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

// had tells an unset variable from one set to an empty string, so that restore_env can unset the
// former again.
void save_env(const char* name, std::string& old, bool& had) {
  const char* v = std::getenv(name);
  had = v != nullptr;
  if (had) old = v;
}

void restore_env(const char* name, const std::string& old, bool had) {
  if (had)
    setenv(name, old.c_str(), 1);
  else
    unsetenv(name);
}

}  // namespace

std::string install_template_dir() { return std::string(QUORVALE_SOURCE_DIR) + "/tests/support/install"; }

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::string& path, const std::string& contents) {
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

TempInstall::TempInstall(bool copy_data) {
  m_root = make_temp_dir("quorvale-install-");
  // Without a template folder the result is the same as with copy_data false.
  if (copy_data && fs::exists(install_template_dir()))
    fs::copy(install_template_dir(), m_root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::create_directories(m_root + "/Data");
  fs::create_directories(m_root + "/config");
  save_env("QUORVALE_INSTALL_DIR", m_old_install, m_had_install);
  save_env("XDG_CONFIG_HOME", m_old_xdg, m_had_xdg);
  setenv("QUORVALE_INSTALL_DIR", m_root.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (m_root + "/config").c_str(), 1);
  save_env("XDG_DATA_HOME", m_old_data, m_had_data);
  // This folder is only named here, not created.
  setenv("XDG_DATA_HOME", (m_root + "/user-data").c_str(), 1);
}

TempInstall::~TempInstall() {
  restore_env("QUORVALE_INSTALL_DIR", m_old_install, m_had_install);
  restore_env("XDG_CONFIG_HOME", m_old_xdg, m_had_xdg);
  restore_env("XDG_DATA_HOME", m_old_data, m_had_data);
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  fs::remove_all(m_root, ec);
}

void TempInstall::write(const std::string& relative, const std::string& contents) const {
  write_file(path(relative), contents);
}

std::string TempInstall::read(const std::string& relative) const { return read_file(path(relative)); }

std::string TempInstall::mine(const std::string& relative) const { return plat::user_path(path(relative)); }

TempDir::TempDir() : m_path(make_temp_dir("quorvale-test-")) {}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(m_path, ec);
}

}  // namespace testsupport
