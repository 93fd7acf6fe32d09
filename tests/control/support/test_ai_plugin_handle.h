// A test's own handle on one test AI plug-in. It keeps the library loaded, so
// the host loads the same instance and the counts outlive the host's ReleaseAll.
#pragma once
#include <cstdint>

#include "control/ai_interface.h"
#include "platform/core/library.h"
#include "tests/control/plugins/test_ai_plugin.h"

namespace controltest {

class TestPlugin {
 public:
  explicit TestPlugin(const char* dll_name) : m_name(dll_name), m_handle(plat::load_library(dll_name)) {
    if (m_handle) fn<TestAIResetFunc>("TestAIReset")();
  }
  ~TestPlugin() { plat::free_library(m_handle); }
  TestPlugin(const TestPlugin&) = delete;
  TestPlugin& operator=(const TestPlugin&) = delete;

  bool loaded() const { return m_handle != nullptr; }
  const char* name() const { return m_name; }
  TestAICounts counts() const {
    TestAICounts c;
    fn<TestAICountsOfFunc>("TestAICountsOf")(&c);
    return c;
  }
  int calls(AIExport which) const { return counts().calls[which]; }
  void fault_in(AIExport which, std::uintptr_t address) {
    fn<TestAISetFaultFunc>("TestAISetFault")(which, address);
  }
  void set_saved_size(int size) { fn<TestAISetSavedSizeFunc>("TestAISetSavedSize")(size); }
  void refuse_player(int player) { fn<TestAIRefusePlayerFunc>("TestAIRefusePlayer")(player); }

 private:
  template <class F>
  F fn(const char* symbol) const {
    return reinterpret_cast<F>(plat::library_symbol(m_handle, symbol));
  }
  const char* m_name;
  plat::LibraryHandle m_handle;
};

}  // namespace controltest
