/*
 * Checks leadingDecimal on a table of texts, a null pointer and a string object.
 */
#include "bspf.hpp"

#include <gtest/gtest.h>

namespace {

// The one reader of a leading number (settings, key files, properties).
TEST(LeadingDecimal, ReadsLikeTheFileFormatsNeed)
{
  // Reading stops at the first character that does not fit, so "0x1F" gives 0. Numbers beyond the
  // int range are clamped: 2147483648 reads as 2147483647.
  struct Case { const char* text; int value; } cases[] = {
    { "12", 12 }, { "  7", 7 }, { "\t\n 9", 9 }, { "-3", -3 }, { "+4", 4 }, { "5x", 5 },
    { "12px", 12 }, { "", 0 }, { "x5", 0 }, { "-", 0 }, { "+-5", 0 }, { "0x1F", 0 },
    { "2147483647", 2147483647 }, { "-2147483648", -2147483647 - 1 },
    { "2147483648", 2147483647 },
    { "99999999999999999999", 2147483647 }, { "-99999999999999999999", -2147483647 - 1 },
  };
  for(const Case& c : cases)
    EXPECT_EQ(leadingDecimal(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(leadingDecimal(nullptr), 0);
  EXPECT_EQ(leadingDecimal(string("250 lines")), 250);
}

}  // namespace
