/*
 * Checks that the caption text shows a digit zero as byte 216 and passes other characters, the
 * letter O included, through unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "caption.h"

namespace {

TEST(Caption, EveryZeroIsSlashedAndNothingElse) {
  const std::string slashed(1, static_cast<char>(216));
  EXPECT_EQ(caption::SlashedZeros("QZ0TRX"), "QZ" + slashed + "TRX");
  EXPECT_EQ(caption::SlashedZeros("0000"), slashed + slashed + slashed + slashed);
  EXPECT_EQ(caption::SlashedZeros("OoO 123"), "OoO 123");
  EXPECT_EQ(caption::SlashedZeros(""), "");
}

}  // namespace
