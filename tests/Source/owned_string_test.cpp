#include "Source/owned_string.h"

#include <gtest/gtest.h>

#include <string>

TEST(OwnedStringTest, NullAndEmptyStayDistinctThroughCopies) {
  OwnedString null_text;
  OwnedString empty("");
  EXPECT_TRUE(null_text.is_null());
  EXPECT_FALSE(empty.is_null());
  EXPECT_EQ(null_text.wire_size(), 0u);
  EXPECT_EQ(empty.wire_size(), 1u);
  EXPECT_FALSE(null_text == empty);

  OwnedString a = null_text, b = empty;
  EXPECT_TRUE(a.is_null());
  EXPECT_FALSE(b.is_null());
  EXPECT_EQ(a, null_text);
  EXPECT_EQ(b, empty);
}

TEST(OwnedStringTest, CopiesAreIndependent) {
  OwnedString a("abc");
  OwnedString b = a;
  a = "x";
  EXPECT_STREQ(b.get(), "abc");
  a = a.get();  // assigning its own text must not read freed bytes
  EXPECT_STREQ(a.get(), "x");
  b.set_bytes("hi!", 2);
  EXPECT_STREQ(b.get(), "hi");
  b.set_bytes("", 0);
  EXPECT_FALSE(b.is_null());
  EXPECT_STREQ(b.get(), "");
}

// Texts of every length around the size held inside the object: each way of
// setting, copying, moving and handing over keeps the bytes and the null state.
TEST(OwnedStringTest, TextsAroundTheInlineSizeSurviveEveryHandOver) {
  const std::size_t limit = OwnedString::kInlineSize;
  for (std::size_t len : {std::size_t{0}, std::size_t{1}, limit - 2, limit - 1, limit, limit + 1, std::size_t{300}}) {
    SCOPED_TRACE(len);
    const std::string text(len, 'a');
    std::string other_text(len, 'b');
    if (len) other_text[len - 1] = 'c';

    OwnedString a(text.c_str());
    EXPECT_EQ(a.length(), len);
    EXPECT_STREQ(a.get(), text.c_str());
    OwnedString from_bytes;
    from_bytes.set_bytes(text.c_str(), len);
    EXPECT_EQ(from_bytes, a);

    OwnedString copy = a;
    copy = other_text.c_str();  // the copy is its own
    EXPECT_STREQ(a.get(), text.c_str());
    EXPECT_STREQ(copy.get(), other_text.c_str());

    const OwnedString& same = a;
    a = same;  // assigning itself keeps the text
    a = a.get();
    a.set_bytes(a.get(), len);
    EXPECT_STREQ(a.get(), text.c_str());

    OwnedString moved(std::move(a));
    EXPECT_TRUE(a.is_null());
    EXPECT_STREQ(moved.get(), text.c_str());
    copy = std::move(moved);
    EXPECT_TRUE(moved.is_null());
    EXPECT_STREQ(copy.get(), text.c_str());
    OwnedString& self = copy;
    copy = std::move(self);
    EXPECT_STREQ(copy.get(), text.c_str());

    // Long and short texts replace each other in both directions.
    OwnedString swapped("a text longer than what is held inside the object");
    swapped = copy;
    EXPECT_STREQ(swapped.get(), text.c_str());
    swapped = "a text longer than what is held inside the object";
    EXPECT_STREQ(swapped.get(), "a text longer than what is held inside the object");

    char* handed = copy.release();
    EXPECT_TRUE(copy.is_null());
    ASSERT_NE(handed, nullptr);
    EXPECT_STREQ(handed, text.c_str());
    OwnedString adopted;
    adopted.adopt(handed);
    EXPECT_STREQ(adopted.get(), text.c_str());
    OwnedString adopted_copy = adopted;
    EXPECT_EQ(adopted_copy, adopted);
    adopted.adopt(nullptr);
    EXPECT_TRUE(adopted.is_null());
    EXPECT_EQ(OwnedString().release(), nullptr);
  }
}
