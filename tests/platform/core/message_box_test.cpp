/*
 * Checks how a message box gets its answer: with no hook set it writes text and caption to stderr
 * and returns the button the flags make the default, and with a hook set the hook's return value
 * is the answer. The hook is shared state, so the tests keep what the setter hands back and put it
 * in place again at the end. The assert switch is treated the same way.
 */
#include "platform/core/message_box.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MessageBox, FallbackPrintsAndAnswersTheDefaultButton) {
  const plat::MessageBoxHook old = plat::set_message_box_hook(nullptr);
  // The answer is the first button unless MB_DEFBUTTON2 moves it to the second: MB_YESNO gives
  // IDYES, and with MB_DEFBUTTON2 it gives IDNO. Icon and modality bits must not disturb that
  // choice.
  const struct {
    unsigned flags;
    int answer;
  } cases[] = {
      {plat::MB_OK | plat::MB_ICONERROR, plat::IDOK},
      {plat::MB_OKCANCEL, plat::IDOK},
      {plat::MB_OKCANCEL | plat::MB_DEFBUTTON2, plat::IDCANCEL},
      {plat::MB_YESNO | plat::MB_ICONQUESTION, plat::IDYES},
      {plat::MB_YESNO | plat::MB_DEFBUTTON2, plat::IDNO},
      {plat::MB_YESNOCANCEL, plat::IDYES},
      {plat::MB_YESNOCANCEL | plat::MB_DEFBUTTON2 | plat::MB_TASKMODAL, plat::IDNO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::message_box(nullptr, "Something failed", "Caption", c.flags), c.answer);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Something failed"), std::string::npos);
    EXPECT_NE(err.find("Caption"), std::string::npos);
  }
  testing::internal::CaptureStderr();
  plat::message_box(nullptr, "text", "", plat::MB_OK);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error"), std::string::npos);  // the default caption
  plat::set_message_box_hook(old);
}

TEST(MessageBox, HookAnswersAndCanBeRestored) {
  int owner_token = 0;
  int calls = 0;
  // The lambda refers to locals of this test, so it has to be out of the hook before the test
  // returns.
  const plat::MessageBoxHook old =
      plat::set_message_box_hook([&](void* owner, const std::string& text, const std::string& caption, unsigned flags) {
        ++calls;
        EXPECT_EQ(owner, &owner_token);
        EXPECT_EQ(text, "Save?");
        EXPECT_EQ(caption, "Quit");
        EXPECT_EQ(flags, plat::MB_YESNO | plat::MB_ICONQUESTION);
        return plat::IDNO;
      });
  EXPECT_EQ(plat::message_box(&owner_token, "Save?", "Quit", plat::MB_YESNO | plat::MB_ICONQUESTION), plat::IDNO);
  EXPECT_EQ(calls, 1);

  const plat::MessageBoxHook mine = plat::set_message_box_hook(old);
  ASSERT_TRUE(static_cast<bool>(mine));  // the previous hook comes back
  testing::internal::CaptureStderr();
  // The fallback answers only if no hook was set before; a restored hook could answer anything.
  if (!old) {
    EXPECT_EQ(plat::message_box(nullptr, "x", "y", plat::MB_YESNO), plat::IDYES);
  }
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(calls, 1);
}

TEST(MessageBox, AssertSwitch) {
  const bool was = plat::assert_switch();
  plat::set_assert_switch(true);
  EXPECT_TRUE(plat::assert_switch());
  plat::set_assert_switch(false);
  EXPECT_FALSE(plat::assert_switch());
  plat::set_assert_switch(was);
}

}  // namespace
