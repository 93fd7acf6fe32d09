#include "Source/owned_string.h"

#include <gtest/gtest.h>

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
