/*
 * Checks how a plug-in name becomes the path of a shared object, which names are refused, and how
 * loading and symbol lookup report failure. The plug-in folder outlives a single call, so tests
 * that change it do so through PluginFolder. The last test goes the whole way with a real library:
 * name, folder, handle, symbol, call.
 */
#include "platform/core/library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/core/files.h"
#include "tests/support/temp_install.h"

namespace {

// Points the plug-in folder elsewhere for one test.
class PluginFolder {
 public:
  explicit PluginFolder(const std::string& folder) { plat::set_plugin_directory(folder); }
  // Clears the setting instead of restoring the earlier folder, so nesting two of these would lose
  // the outer one.
  ~PluginFolder() { plat::set_plugin_directory(""); }
};

// Only a final .dll, in any case, turns into .so: x.dll.dll keeps its first one and a.dllx stays
// as it is.
TEST(Library, NamesMapToSharedObjectsInThePluginFolder) {
  PluginFolder folder("/plug/ins");
  const struct {
    const char* name;
    const char* path;
  } cases[] = {
      {"Brannock.dll", "/plug/ins/Brannock.so"}, {"Oskelund.DLL", "/plug/ins/Oskelund.so"},
      {"Terravane.Dll", "/plug/ins/Terravane.so"}, {"Plain", "/plug/ins/Plain"},
      {"x.dll.dll", "/plug/ins/x.dll.so"},        {"lib.so", "/plug/ins/lib.so"},
      {"a.dllx", "/plug/ins/a.dllx"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::library_path_for(c.name), c.path) << c.name;
}

// Refused are separators of both kinds, a colon, control characters, the empty name, a lone dot,
// and two dots in a row even inside a name, as in a..b.dll.
TEST(Library, RefusesNamesThatAreNotPlain) {
  PluginFolder folder("/plug/ins");
  for (const char* name : {"", "..", ".", "../Brannock.dll", "sub/Brannock.dll", "sub\\Brannock.dll",
                           "/usr/lib/libc.so.6", "C:Brannock.dll", "a..b.dll", "Bran\nnock.dll", "Bran\x7f.dll"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(plat::library_path_for(name), "");
    EXPECT_EQ(plat::load_library(name), nullptr);
    EXPECT_NE(plat::library_error().find("plain"), std::string::npos);
  }
}

TEST(Library, DefaultFolderIsTheProgramFolder) {
  EXPECT_EQ(plat::plugin_directory(), plat::program_directory());
  EXPECT_EQ(plat::library_path_for("Brannock.dll"), plat::program_directory() + "/Brannock.so");
}

TEST(Library, MissingLibraryReportsAnError) {
  testsupport::TempDir dir;
  PluginFolder folder(dir.path());
  EXPECT_EQ(plat::load_library("Nothing.dll"), nullptr);
  EXPECT_NE(plat::library_error().find("Nothing.so"), std::string::npos);
  // A system library is not found by name: loading is from the plug-in folder only.
  EXPECT_EQ(plat::load_library("libc.so.6"), nullptr);
  // On Linux dlsym takes a null handle to mean a search of the whole program, so the null has to
  // be caught before it.
  EXPECT_EQ(plat::library_symbol(nullptr, "x"), nullptr);
  EXPECT_FALSE(plat::library_error().empty());
}

TEST(Library, LoadsFromThePluginFolderAndBindsSymbols) {
  // Any real shared object will do: the one holding cos, copied in under a plug-in's name.
  Dl_info info{};
  // The typed pointer picks the double overload of std::cos; dladdr then tells which file holds
  // it.
  double (*cosine)(double) = &std::cos;
  if (!::dladdr(reinterpret_cast<void*>(cosine), &info) || !info.dli_fname || info.dli_fname[0] != '/')
    GTEST_SKIP() << "no shared object to copy";
  testsupport::TempDir dir;
  std::filesystem::copy_file(info.dli_fname, dir.file("Terravane.so"));
  PluginFolder folder(dir.path());

  plat::LibraryHandle lib = plat::load_library("terravane.DLL");  // the name as data writes it, any case
  ASSERT_NE(lib, nullptr) << plat::library_error();
  auto fn = reinterpret_cast<double (*)(double)>(plat::library_symbol(lib, "cos"));
  ASSERT_NE(fn, nullptr);
  EXPECT_DOUBLE_EQ(fn(0.0), 1.0);
  EXPECT_EQ(plat::library_symbol(lib, "NoSuchExport"), nullptr);
  EXPECT_NE(plat::library_error().find("NoSuchExport"), std::string::npos);
  // fn points into the library and must not be called after this.
  plat::free_library(lib);
}

}  // namespace
