#include "platform/core/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/files.h"
#include "platform/core/profile.h"
#include "tests/support/temp_install.h"

namespace {

// Sets or clears an environment variable for one scope.
class ScopedEnv {
 public:
  // A null value clears the variable. The old text is copied before the change, since setenv may
  // invalidate the pointer getenv returned. The name is kept as a pointer only, so it must outlive
  // the object, as a literal does.
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old, m_had = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_had)
      setenv(m_name, m_old.c_str(), 1);
    else
      unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::string m_old;
  // Tells a variable that was unset from one set to an empty string; m_old is empty in both cases,
  // but only the second may be set again.
  bool m_had = false;
};

TEST(Registry, FileUnderTheConfigFolder) {
  testsupport::TempDir dir;
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", dir.path().c_str());
    EXPECT_EQ(plat::registry_file_path(), dir.path() + "/Harrowmoth/Quorvale/registry.ini");
  }
  // Without XDG_CONFIG_HOME the path falls back to .config below HOME, so both variables need
  // control here.
  ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
  ScopedEnv home("HOME", dir.path().c_str());
  EXPECT_EQ(plat::registry_file_path(), dir.path() + "/.config/Harrowmoth/Quorvale/registry.ini");
}

TEST(Registry, SetGetDeleteOneSectionPerKeyPath) {
  testsupport::TempDir dir;
  ScopedEnv xdg("XDG_CONFIG_HOME", dir.path().c_str());
  ScopedEnv install("QUORVALE_INSTALL_DIR", nullptr);
  const std::string key = "SOFTWARE\\Harrowmoth\\Other";

  EXPECT_FALSE(plat::registry_get(key, "Value").has_value());
  ASSERT_TRUE(plat::registry_set(key, "Value", "abc"));  // creates the folders and the file
  ASSERT_TRUE(plat::registry_set(key, "Empty", ""));
  EXPECT_EQ(plat::registry_get(key, "value"), "abc");
  EXPECT_EQ(plat::registry_get(key, "Empty"), "");  // set but empty is not absent
  // Reading the file directly shows the layout: the full key path, backslashes included, is the
  // section name.
  EXPECT_EQ(plat::get_profile_string(key.c_str(), "Value", "", plat::registry_file_path()), "abc");
  EXPECT_FALSE(plat::registry_get("SOFTWARE\\Harrowmoth\\Third", "Value").has_value());

  ASSERT_TRUE(plat::registry_delete(key, "Value"));
  EXPECT_FALSE(plat::registry_get(key, "Value").has_value());
}

TEST(Registry, EnvironmentOverridesTheProductValues) {
  testsupport::TempDir dir;
  ScopedEnv xdg("XDG_CONFIG_HOME", dir.path().c_str());
  // Both values are stored before the overrides are set, so the checks at the end can tell that
  // the environment only hid them and did not overwrite them.
  ASSERT_TRUE(plat::registry_set(plat::kProductKey, "INSTALL_DIR", "/from/registry"));
  ASSERT_TRUE(plat::registry_set(plat::kProductKey, "NTW_DBG_DIR", "/log/registry"));
  {
    ScopedEnv install("QUORVALE_INSTALL_DIR", "/from/env");
    ScopedEnv dbg("QUORVALE_NTW_DBG_DIR", "/log/env");
    EXPECT_EQ(plat::registry_get(plat::kProductKey, "INSTALL_DIR"), "/from/env");
    EXPECT_EQ(plat::registry_get("software\\harrowmoth\\quorvale", "install_dir"), "/from/env");
    EXPECT_EQ(plat::registry_get(plat::kProductKey, "NTW_DBG_DIR"), "/log/env");
    // Only the product key's values are overridden.
    ASSERT_TRUE(plat::registry_set("SOFTWARE\\Other", "INSTALL_DIR", "/other"));
    EXPECT_EQ(plat::registry_get("SOFTWARE\\Other", "INSTALL_DIR"), "/other");
  }
  ScopedEnv install("QUORVALE_INSTALL_DIR", nullptr);
  ScopedEnv dbg("QUORVALE_NTW_DBG_DIR", nullptr);
  EXPECT_EQ(plat::registry_get(plat::kProductKey, "INSTALL_DIR"), "/from/registry");
  EXPECT_EQ(plat::registry_get(plat::kProductKey, "NTW_DBG_DIR"), "/log/registry");
  // The override has to be cleared by now, or the lookup after the deletion would still find a
  // value in the environment.
  ASSERT_TRUE(plat::registry_delete(plat::kProductKey, "NTW_DBG_DIR"));
  EXPECT_FALSE(plat::registry_get(plat::kProductKey, "NTW_DBG_DIR").has_value());
}

TEST(Registry, InstallDirSearchedUpwardFromAFolder) {
  testsupport::TempDir dir;
  // The search goes up until a folder holds Data/Properties.ini, matched without regard to case:
  // from Game/bin/deep it passes Game/bin and stops at Game. "Other" has no such file.
  testsupport::write_file(dir.file("Game/Data/Properties.ini"), "[S]\r\n");
  testsupport::write_file(dir.file("Game/bin/deep/x"), "");
  testsupport::write_file(dir.file("Lower/data/properties.INI"), "");
  testsupport::write_file(dir.file("Lower/bin/x"), "");
  testsupport::write_file(dir.file("Other/bin/x"), "");

  EXPECT_EQ(plat::find_install_dir(dir.file("Game/bin/deep")), dir.file("Game"));
  EXPECT_EQ(plat::find_install_dir(dir.file("Game/bin/deep/")), dir.file("Game"));
  EXPECT_EQ(plat::find_install_dir(dir.file("Game")), dir.file("Game"));  // at the folder itself
  EXPECT_EQ(plat::find_install_dir(dir.file("Lower/bin")), dir.file("Lower"));
  // The nearest folder wins over one higher up.
  testsupport::write_file(dir.file("Game/bin/Data/Properties.ini"), "");
  EXPECT_EQ(plat::find_install_dir(dir.file("Game/bin/deep")), dir.file("Game/bin"));
  const auto none = plat::find_install_dir(dir.file("Other/bin"));
  if (none) {
    // A search from position 0 only gives 0 when the found folder is a prefix of the temporary
    // path.
    EXPECT_EQ(dir.path().rfind(*none, 0), 0u);  // only a folder above the temporary one could hold it
  }
}

TEST(Registry, InstallDirWithoutOverridesComesFromTheProgramFolder) {
  testsupport::TempDir dir;
  ScopedEnv xdg("XDG_CONFIG_HOME", dir.path().c_str());
  ScopedEnv install("QUORVALE_INSTALL_DIR", nullptr);
  // Nothing is stored in the fresh configuration folder and the override is cleared, so only the
  // search is left. If that finds nothing, both sides are empty and still equal.
  EXPECT_EQ(plat::registry_get(plat::kProductKey, "INSTALL_DIR"), plat::find_install_dir(plat::program_directory()));
}

}  // namespace
