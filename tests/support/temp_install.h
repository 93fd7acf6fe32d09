// A temporary installation folder for tests: a copy of the small installation
// under tests/support/install (Data/Properties.ini, a small unit and terrain
// database, AI.ini), with QUORVALE_INSTALL_DIR, XDG_CONFIG_HOME and XDG_DATA_HOME
// pointing into it for the life of the object. Removed again on destruction.
#pragma once
#include <string>

namespace testsupport {

class TempInstall {
 public:
  // copy_data false gives an empty folder (with an empty Data/), for tests that
  // build their own files.
  explicit TempInstall(bool copy_data = true);
  ~TempInstall();
  TempInstall(const TempInstall&) = delete;
  TempInstall& operator=(const TempInstall&) = delete;

  const std::string& root() const { return m_root; }        // the installation folder
  std::string data() const { return m_root + "/Data"; }       // its Data folder
  std::string path(const std::string& relative) const { return m_root + "/" + relative; }

  // Writes a file below the installation folder, creating folders as needed.
  void write(const std::string& relative, const std::string& contents) const;
  std::string read(const std::string& relative) const;
  // Where the program keeps the player's copy of a file of the installation
  // (what it writes in place of that file).
  std::string mine(const std::string& relative) const;

 private:
  std::string m_root;
  std::string m_old_install, m_old_xdg, m_old_data;
  bool m_had_install = false, m_had_xdg = false, m_had_data = false;
};

// A fresh empty temporary folder, removed on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return m_path; }
  std::string file(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// The source folder's small installation template.
std::string install_template_dir();

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& contents);

}  // namespace testsupport
